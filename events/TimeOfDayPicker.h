#pragma once
// A time-of-day picker with an hour wheel and a minute wheel. Its value is today's date at the
// chosen hour and minute in the process default zone (never a date long past, whose zone offsets
// differ from today's). Mouse wheel, drag or the arrow keys turn the wheel under the pointer
// (keys: the focused wheel; Tab switches).
#include "platform/core/Instant.h"

#include <QWidget>

namespace tarvo {

class TimeOfDayPicker : public QWidget {
    Q_OBJECT
public:
    explicit TimeOfDayPicker(QWidget* parent = nullptr);

    int hour() const { return hour_; }
    int minute() const { return minute_; }
    // Today at the shown hour and minute.
    Instant date() const;
    // Today at `hour`:`minute` (seconds 0) in a calendar of the process default zone.
    static Instant todayAt(int hour, int minute);
    // Shows the hour and minute of `date` in the process default zone.
    void setDate(Instant date);
    void setTime(int hour, int minute);
    // Hours are labelled "1 am" ... "12 pm" unless 24-hour.
    void setUses24HourTime(bool uses) {
        uses24Hour_ = uses;
        update();
    }

    // Turns a wheel by `steps` as the user would (emits valueChanged); column 0 hours, 1 minutes.
    void turnWheel(int column, int steps);

    QSize sizeHint() const override { return {240, 150}; }

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int columnAt(double x) const;
    QString hourText(int hour) const;
    int hour_ = 12;
    int minute_ = 0;
    int focusedColumn_ = 0;
    bool uses24Hour_ = false;
};

} // namespace tarvo
