#pragma once
// The time-of-day slider of every time screen (camera, map, panorama, shadow tool): whole minutes
// from 00:00 (0) to the day's end (1440, 24:00), one minute per arrow key or wheel notch, an hour
// per Page Up/Down, Home and End the ends, named "Time of day" for assistive tools. The day's end
// reads as the day's last minute, so a drag to the end never names the next day.
#include "platform/ui/Slider.h"

namespace tarvo {

class TimeOfDaySlider : public Slider {
    Q_OBJECT
public:
    static constexpr int kDayEnd = 24 * 60;
    static constexpr int kLastMinute = kDayEnd - 1;
    static constexpr int kPageStepMinutes = 60;

    explicit TimeOfDaySlider(QWidget* parent = nullptr);

    // The slider's whole minute, 0 ... kDayEnd.
    int minute() const;
    // The minute of the day it stands for, 0 ... kLastMinute (the day's end is the last minute).
    int minuteOfDay() const;
    // Sets the minute (clamped into 0 ... kDayEnd) without a signal.
    void setMinute(int minute);

    // The minute of the day a slider value stands for: rounded to the nearest minute and kept inside
    // the day (the end is the last minute); a non-finite value gives 0.
    static int minuteOfDayForValue(double minutes);

signals:
    // The user moved the slider (drag, tap, wheel or keys) to another minute.
    void minuteChanged(int minute);
};

} // namespace tarvo
