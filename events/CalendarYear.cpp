#include "events/CalendarYear.h"

#include "astronomy/EventDay.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/MoonObject.h"

#include <optional>

namespace tarvo {

int CalendarYear::daysInYear(int year) { return GmtCalendar::isLeapYear(year) ? 366 : 365; }

std::string CalendarYear::phaseImageForDay(const TRRiseSetTimes& times, Instant dayStart) {
    return MoonObject::phaseImageForDate(MoonObject::phaseReferenceInstant(times, dayStart));
}

std::vector<CalendarDay> CalendarYear::compute(const SkyObject& body, int year, const Location& location,
                                               const Calendar& calendar, bool withPhases) {
    const int n = daysInYear(year);
    std::vector<CalendarDay> days(static_cast<std::size_t>(n));
    // The days are those of the calendar's zone (the place's, once its address is known); only
    // the zone's offsets change from day to day.
    std::optional<TimeZone> zone;
    if (location.coordinate().isValid())
        zone = calendar.timeZone();
    for (int j = 1; j <= n; ++j) {
        CalendarDay& day = days[static_cast<std::size_t>(j - 1)];
        const Instant t = eventDayInstant(year, 1, j); // the j-th date rolls over into its month
        // A clock-change day is bounded by the offsets at its own start and end.
        const DayOffsets offset = zone ? DayOffsets::forZone(*zone, t) : DayOffsets{};
        day.times = body.riseSetTimesForDate(t, location, offset);
        if (!day.times.riseTime() && !day.times.setTime() && location.coordinate().isValid()) {
            const auto position = body.horizontalCoordinatesForTime(day.times.transit().value_or(t), location);
            day.allDay = position && position->altitude() > 0 ? CalendarDay::AllDay::Up : CalendarDay::AllDay::Down;
        }
        if (withPhases && zone) {
            // Without a transit the picture is read within the place's own day, like the lunar page.
            const Instant midnight = eventDayInstant(year, 1, j) - 12 * 3600.0;
            day.phaseImage = MoonObject::phaseImageForDate(MoonObject::phaseReferenceInstant(
                day.times, midnight - offset.atStart, midnight + 86400.0 - offset.atEnd));
        } else if (withPhases) {
            DateComponents start;
            start.year = year;
            start.day = j;
            day.phaseImage = phaseImageForDay(day.times, calendar.dateFromComponents(start));
        }
    }
    return days;
}

} // namespace tarvo
