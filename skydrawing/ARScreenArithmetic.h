#pragma once
// The arithmetic behind the camera screen's controls: the minute of the day of an instant, the
// visual calibration drag and the comparison of version texts that decides the what's-new popup.
// Plain functions, no widgets.
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"

#include <string>

namespace tarvo {

// The minute of the day of `time` in `calendar` (seconds are dropped).
int minuteOfDayOf(Instant time, const Calendar& calendar);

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
