#pragma once
// One display year of the year calendar: the rise, transit and set of every day for one body and
// place, and, for the moon, the phase picture of every day. Pure computation with no Qt, safe to
// run on any thread.
#include "astronomy/SkyObject.h"
#include "astronomy/TRRiseSetTimes.h"
#include "platform/core/Calendar.h"
#include "platform/core/Location.h"

#include <string>
#include <vector>

namespace tarvo {

struct CalendarDay {
    TRRiseSetTimes times;
    std::string phaseImage; // moon years only: the asset name of the day's phase picture
    // A day with neither a rise nor a set: whether the body stays above the horizon all day
    // (else below it all day), told by its altitude at the transit (else at 12:00 GMT of the date).
    enum class AllDay { No, Up, Down };
    AllDay allDay = AllDay::No;
};

class CalendarYear {
public:
    // Days of `year` (365 or 366) in the proleptic Gregorian calendar.
    static int daysInYear(int year);

    // The days of `year`, index 0 being 1 January. Each day's events are searched for 12:00 GMT of
    // its date (so zones more than 12 hours ahead of GMT keep their own day), at the offset of the
    // zone the coordinate-to-zone lookup gives for the place, asked once for the year. With
    // `withPhases` each day also gets the moon's phase picture at its reference instant, the start
    // of a day being read in `calendar` (the screen's).
    static std::vector<CalendarDay> compute(const SkyObject& body, int year, const Location& location,
                                            const Calendar& calendar, bool withPhases);

    // The phase picture of a day: at the transit, else the middle of rise and set (Moon rules),
    // `dayStart` being 00:00 of the day.
    static std::string phaseImageForDay(const TRRiseSetTimes& times, Instant dayStart);
};

} // namespace tarvo
