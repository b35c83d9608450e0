#pragma once
// The sun's marker: the sun picture with an hour label over it (empty for the markers the sun makes,
// which carry no time).
#include "camera/SkyObjectView.h"
#include "services/DateFormatter.h"
#include <QColor>
#include <QFont>
#include <QString>

namespace tarvo {

class SunLabelView : public SkyObjectView {
public:
    explicit SunLabelView(const QRectF& frame);                     // initWithFrame:
    SunLabelView(const QRectF& frame, std::optional<Instant> time); // initWithFrame:time:

    void setTime(std::optional<Instant> time) override;
    void setTimeZone(std::optional<TimeZone> zone) override;

    // The class's formatter for the time-format preference, moved to this view's zone (the process
    // default zone when the view has none).
    DateFormatter& dateFormatter() const;
    void setLabelText();

    const QString& timeLabelText() const { return labelText_; }
    const QString& imageName() const { return imageName_; }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds) const override;
    QImage sharedPicture(qreal dpr) const override;

private:
    QString imageName_;
    QString labelText_;
    QFont labelFont_;
    QColor labelColor_;
};

} // namespace tarvo
