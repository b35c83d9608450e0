/*
 * Implements the GMT calendar's out-of-line parts: instant to components, components to instant
 * with roll-over, and whole-day differences, all built on split and the day/civil conversions.
 */
#include "astronomy/GmtCalendar.h"

#include <limits>

namespace tarvo {

std::optional<GmtDateTime> GmtCalendar::components(Instant at) {
    const auto sp = split(at);
    if (!sp) {
        return std::nullopt;
    }
    const CivilDate d = civilFromDays(sp->days);
    GmtDateTime c;
    c.year = d.year;
    c.month = d.month;
    c.day = d.day;
    // Seconds of day 3725.5 give 01:02:05 with fraction 0.5; flooring keeps the fraction in [0,
    // 1).
    const double whole = std::floor(sp->secondsOfDay);
    const int secs = static_cast<int>(whole);
    c.hour = secs / 3600;
    c.minute = (secs % 3600) / 60;
    c.second = secs % 60;
    c.fraction = sp->secondsOfDay - whole;
    return c;
}

Instant GmtCalendar::dateFromComponents(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                                        double second) {
    constexpr int64_t kYearLimit = 6000000;
    // Months roll into years (floor division so that month 0 is December of the year before).
    const int64_t m0 = month - 1;
    // Month 0 gives m0 = -1 and shift -1, so December of the year before; month 13 gives January
    // of the next.
    const int64_t yearShift = m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    const int64_t y = year + yearShift;
    const int m = static_cast<int>(m0 - yearShift * 12 + 1);
    if (y > kYearLimit || y < -kYearLimit) {
        return Instant(std::numeric_limits<double>::quiet_NaN());
    }
    // Days past the month roll over by plain addition, so day 0 is the last day of the month
    // before.
    const double days = static_cast<double>(daysFromCivil(y, m, 1)) + static_cast<double>(day - 1);
    return Instant(days * kSecondsPerDay + static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 +
                   second);
}

// trunc rounds toward zero, so -1.5 days gives -1.
double GmtCalendar::wholeDaysBetween(Instant a, Instant b) { return std::trunc((b - a) / kSecondsPerDay); }

} // namespace tarvo
