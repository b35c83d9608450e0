/*
 * Holds the free helpers behind the time screens' readouts: the rise and set of the shown local
 * day, a day path sampled at fixed clock minutes, and an angle formatted in degrees.
 */
#include "services/SkyReadout.h"

#include "astronomy/EventDay.h"
#include "platform/core/Angles.h"
#include "services/TimeSelection.h"

#include <cmath>
#include <cstdio>

namespace tarvo {

TRRiseSetTimes riseSetOfShownDay(const SkyObject& body, const Location& place, Instant shown,
                                 const Calendar& calendar) {
    // The shown instant becomes the instant standing for its local date in the calendar, and the
    // zone's offsets on that day are passed along with it.
    const Instant day = eventDayInstant(shown, calendar);
    return body.riseSetTimesForDate(day, place, DayOffsets::forZone(calendar.timeZone(), day));
}

std::vector<TRARSkyObjectPosition> dayPathSamples(const SkyObject& body, const Location& place,
                                                  const DateComponents& day, const Calendar& calendar, int stepMinutes,
                                                  int lastMinute) {
    std::vector<TRARSkyObjectPosition> samples;
    if (stepMinutes < 1 || lastMinute < 0)
        return samples;
    // For example, step 30 and last minute 1440 give 1440/30+1 = 49 samples, at minutes 0, 30, …,
    // 1440; step 7 and last minute 20 give 3, at 0, 7 and 14.
    samples.reserve(static_cast<std::size_t>(lastMinute / stepMinutes + 1));
    for (int minute = 0; minute <= lastMinute; minute += stepMinutes) {
        const Instant t = instantAtMinuteOfDay(day, minute, calendar);
        samples.emplace_back(body.horizontalCoordinatesForTime(t, place), t);
    }
    return samples;
}

std::string degreesReadout(std::optional<double> radians) {
    if (!radians || !std::isfinite(*radians))
        return kNoReadout;
    char text[32];
    // For example, π/6 radians gives "30.0°".
    std::snprintf(text, sizeof text, "%.1f\u00B0", *radians * kDegreesPerRadian);
    return text;
}

} // namespace tarvo
