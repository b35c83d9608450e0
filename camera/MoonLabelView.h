#pragma once
// The moon's marker: the picture of the moon's phase at the marker's time, with an hour label that is
// hidden unless showsTimeLabel is set (nothing sets it).
#include "camera/SkyObjectView.h"
#include "services/DateFormatter.h"
#include <QColor>
#include <QFont>
#include <QString>

namespace tarvo {

class MoonLabelView : public SkyObjectView {
public:
    explicit MoonLabelView(const QRectF& frame);                     // initWithFrame:
    MoonLabelView(const QRectF& frame, std::optional<Instant> time); // initWithFrame:time:

    void setTime(std::optional<Instant> time) override;
    void setTimeZone(std::optional<TimeZone> zone) override;
    DateFormatter& dateFormatter() const;
    void setLabelText();

    bool showsTimeLabel() const { return showsTimeLabel_; }
    void setShowsTimeLabel(bool shows);

    // The day of the lunation, 0 to 29, of an instant (0 at the mean new moon of JD 2451550.1).
    static int phaseDayForDate(Instant date);
    // The phase picture's name for a phase day; any value outside 0 to 29 gives "moon_full".
    static QString moonImageForPhaseDay(long long phaseDay);

    const QString& timeLabelText() const { return labelText_; }
    bool isTimeLabelHidden() const { return labelHidden_; }
    const QString& imageName() const { return imageName_; }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds) const override;
    QImage sharedPicture(qreal dpr) const override;

private:
    bool showsTimeLabel_ = false;
    bool labelHidden_ = false;
    QString imageName_;
    QString labelText_;
    QFont labelFont_;
    QColor labelColor_;
};

} // namespace tarvo
