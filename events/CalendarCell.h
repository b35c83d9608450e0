#pragma once
// The rows of the year calendar: the date, the rise and the set of the day (the transit label is
// kept for the layout but not shown), and for the moon the day's phase picture. The two prototypes
// of each body ("...One" / "...Two") alternate through a month and differ only in their shade.
#include <QLabel>
#include <QWidget>

namespace tarvo {

class CalendarCell : public QWidget {
    Q_OBJECT
public:
    QLabel* dateLabel() const { return dateLabel_; }
    QLabel* riseLabel() const { return riseLabel_; }
    QLabel* transitLabel() const { return transitLabel_; }
    QLabel* setLabel() const { return setLabel_; }
    // Today's row shows its date in the accent colour.
    void setIsToday(bool today);
    // The rise and set columns' texts; a text wider than its column ("Down all day") is set in a
    // smaller type until it fits, so neither column ever draws into the other.
    void setTimeTexts(const QString& rise, const QString& set);

protected:
    CalendarCell(bool alternate, bool hasPhase);
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QLabel* phaseSlot() const { return phase_; }

private:
    void fitTimeTexts();

    QLabel* dateLabel_ = nullptr;
    QLabel* riseLabel_ = nullptr;
    QLabel* transitLabel_ = nullptr;
    QLabel* setLabel_ = nullptr;
    QLabel* phase_ = nullptr;
    bool alternate_ = false;
};

class SunCalendarCell : public CalendarCell {
    Q_OBJECT
public:
    explicit SunCalendarCell(bool alternate = false) : CalendarCell(alternate, false) {}
};

class MoonCalendarCell : public CalendarCell {
    Q_OBJECT
public:
    explicit MoonCalendarCell(bool alternate = false) : CalendarCell(alternate, true) {}
    QLabel* phaseImageView() const { return phaseSlot(); }
};

// Where the columns of the rows and of the column header stand, for a row of `width` points.
struct CalendarColumns {
    QRect date, phase, rise, set;
    static CalendarColumns forWidth(int width, int height, bool hasPhase);
};

} // namespace tarvo
