/*
 * Turns a civil date, given directly or read in a calendar's zone, into that date's 12:00 GMT
 * instant; the time of day is dropped.
 */
#include "astronomy/EventDay.h"
#include "astronomy/GmtCalendar.h"
#include <cmath>

namespace tarvo {

Instant eventDayInstant(int year, int month, int day) {
    return GmtCalendar::dateFromComponents(year, month, day, 12, 0, 0.0);
}

Instant eventDayInstant(Instant shown, const Calendar& calendar) {
    if (!std::isfinite(shown.secondsSince1970())) {
        return shown;
    }
    const DateComponents c = calendar.components(shown);
    return eventDayInstant(c.year, c.month, c.day);
}

} // namespace tarvo
