#pragma once
// What the time screens read out for a place, a body, a local day and an instant: the body's
// altitude and azimuth at the instant and the rise and set of the instant's local day (in the
// calendar of the place's zone), with the steps the day model (DayModel) computes them with.
#include "astronomy/SkyObject.h"
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"

#include "astronomy/TRRiseSetTimes.h"
#include "services/TRARSkyObjectPosition.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvo {

struct SkyReadout {
    std::optional<HorizontalCoordinate> position; // at the instant; none where it cannot be had
    std::optional<Instant> rise;                  // of the local day; none on a day without one
    std::optional<Instant> set;
};

// The rise, transit and set of the local day on which `shown` falls in `calendar` (asked for with
// 12:00 GMT of that date, which names it in every zone).
TRRiseSetTimes riseSetOfShownDay(const SkyObject& body, const Location& place, Instant shown, const Calendar& calendar);

// The body's path over the local day `day` (its year, month and day) of `calendar`: a sample every
// `stepMinutes` from 00:00 up to `lastMinute` after it, both included (24 * 60 is the next midnight),
// none of them major. A step below one minute gives no samples.
std::vector<TRARSkyObjectPosition> dayPathSamples(const SkyObject& body, const Location& place,
                                                  const DateComponents& day, const Calendar& calendar, int stepMinutes,
                                                  int lastMinute = 24 * 60);

// What a readout shows where there is no value (no position, no rise or set that day).
inline constexpr const char* kNoReadout = "- - -";

// "12.3°": an angle in radians shown in degrees to a tenth; kNoReadout for none or a non-finite angle.
std::string degreesReadout(std::optional<double> radians);

} // namespace tarvo
