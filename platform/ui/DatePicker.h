#pragma once
// A date picker in the phone's inline calendar style: a month grid with the month and year above
// and arrows for the previous and next month and year. It holds an instant; picking a day keeps
// that instant's time of day. Days are read in its time zone (the process default zone unless
// one is set). Keys: arrows move a day or a week, Page Up/Down a month (with Shift a year).
#include "platform/core/Instant.h"
#include "platform/core/TimeZone.h"

#include <QDate>
#include <QWidget>
#include <optional>

namespace tarvo {

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    Instant date() const { return date_; }
    // Shows `date` (its day selected, its month displayed). Non-finite instants are ignored.
    void setDate(Instant date, bool animated = false);

    std::optional<TimeZone> timeZone() const { return zone_; }
    void setTimeZone(std::optional<TimeZone> zone);
    TimeZone effectiveTimeZone() const;

    // The selected day and the displayed month (its first day), in the effective zone.
    QDate selectedDay() const;
    QDate displayedMonth() const { return month_; }
    void showMonth(QDate anyDayOfMonth);
    // Picks `day` as a tap on it would: keeps the time of day, shows its month, emits valueChanged.
    void selectDay(QDate day);

    // Where a day of the displayed month is drawn (empty when it is not in that month).
    QRectF dayCellRect(QDate day) const;
    double cellHeight() const; // of each of the six rows of days
    QRectF previousMonthButtonRect() const;
    QRectF nextMonthButtonRect() const;
    QRectF previousYearButtonRect() const;
    QRectF nextYearButtonRect() const;

    QSize sizeHint() const override;
    // The height at which each of the six rows of days is `cellHeight` points tall.
    static int heightForCellHeight(double cellHeight);
    QSize minimumSizeHint() const override;

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QDate today() const;
    QRectF gridRect() const;
    Instant date_;
    std::optional<TimeZone> zone_;
    QDate month_;
    QPointF pressPos_;
    bool pressed_ = false;
    int firstWeekday_ = 1; // the first column: 1 Sunday .. 7 Saturday, as the user's formats say
};

} // namespace tarvo
