#pragma once
// The arithmetic behind the camera screen's controls: the time slider's value and the instant it
// stands for, the visual calibration drag and the comparison of version
// texts that decides the what's-new popup. Plain functions, no widgets.
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"

#include <string>

namespace tarvo {

// The slider covers one day in hours: 0 is 00:00, the last minute of the day its end.
inline constexpr double kTimeSliderMaximum = 23.0 + 59.0 / 60.0;

// The minute of the day a slider value stands for, rounded to the nearest minute and kept inside
// the day (0 ... 1439); a non-finite value gives 0.
int minuteOfDayForSliderValue(double value);

// The instant on the local date of `day` in `calendar` at the slider's hour and minute (second 0).
// A time skipped by a change of offset is placed by the calendar.
Instant instantForSliderValue(double value, Instant day, const Calendar& calendar);

// The slider value of the hour and minute of `time` in `calendar` (seconds are dropped).
double sliderValueForInstant(Instant time, const Calendar& calendar);

// The instant at `minuteOfDay` (0 ... 1439) on the local date `day` (its year, month and day) in
// `calendar` (second 0). The time screens rebuild their instant with it after a change of zone, so
// the local day and the clock time shown stay while the instant moves.
Instant instantAtMinuteOfDay(const DateComponents& day, int minuteOfDay, const Calendar& calendar);

// The minute of the day of `time` in `calendar` (seconds are dropped).
int minuteOfDayOf(Instant time, const Calendar& calendar);

// The same wall-clock time `days` calendar days later (earlier when negative).
Instant steppedDay(Instant time, int days, const Calendar& calendar);

// The hour and minute of `time` put on the local date of `day` (second 0).
Instant instantOnDayKeepingTime(Instant day, Instant time, const Calendar& calendar);

// The calibration offset after a drag: `translationX` points on a view `width` points wide turn the
// drawing by 55 degrees per full width. Offsets in radians; the result lies in -180° ... 180° after
// a single wrap. A drag on a view without width changes nothing.
double calibrationOffsetAfterDrag(double offsetRadians, double translationX, double width);

// "Δ: 12.5°": an offset in radians shown in degrees.
std::string calibrationOffsetText(double offsetRadians);

// Compares version texts run by run: runs of digits as numbers (so "1.9" < "1.10"), other
// characters one by one. Negative, zero or positive as for strcmp.
int compareVersionsNumerically(const std::string& a, const std::string& b);

} // namespace tarvo
