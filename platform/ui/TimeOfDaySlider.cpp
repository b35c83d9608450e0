/*
 * Configures a Slider as a minute-of-day control from 0 to 1440 and re-emits its value changes as
 * whole minutes. The day's end is mapped to its last minute only when the minute of the day is
 * asked for.
 */
#include "platform/ui/TimeOfDaySlider.h"

#include <cmath>

namespace tarvo {

TimeOfDaySlider::TimeOfDaySlider(QWidget* parent) : Slider(parent) {
    setAccessibleName(QStringLiteral("Time of day"));
    setRange(0, kDayEnd);
    setKeyboardStep(1);
    setPageStep(kPageStepMinutes);
    setSnapsToKeyboardStep(true);
    // Sends the rounded minute, so it can be 1440, while minuteOfDay never goes past 1439.
    connect(this, &Slider::valueChanged, this, [this] { emit minuteChanged(minute()); });
}

int TimeOfDaySlider::minute() const { return static_cast<int>(std::lround(value())); }

int TimeOfDaySlider::minuteOfDay() const { return minuteOfDayForValue(value()); }

void TimeOfDaySlider::setMinute(int minute) { setValue(minute); }

int TimeOfDaySlider::minuteOfDayForValue(double minutes) {
    if (!std::isfinite(minutes))
        return 0;
    const double m = std::round(minutes);
    if (m <= 0)
        return 0;
    // Values trace as follows: 1440 gives 1439, 719.6 rounds to 720, and -3 gives 0.
    return m >= kLastMinute ? kLastMinute : static_cast<int>(m);
}

} // namespace tarvo
