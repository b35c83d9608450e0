/*
 * Turns ephemeris values into display strings: event times, ranges, periods that may run past
 * midnight or never end, day length, distance, illumination and age. Any absent or invalid
 * instant, or any non-finite number, becomes kMissing instead of a formatted value. Times go
 * through the caller's formatters, so their zone and style are the page's.
 */
#include "events/EphemerisTexts.h"

#include "astronomy/SunObject.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <charconv>

namespace tarvo::ephemeristext {

namespace {

// An instant counts only when it is both present and valid.
bool present(std::optional<Instant> instant) { return instant && instant->isValid(); }

// One decimal, always with a point, whatever the C locale says.
std::string oneDecimal(double value) {
    char text[64];
    // to_chars ignores the locale and rounds to one fixed decimal: 12.345 gives "12.3".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

} // namespace

std::string eventTime(std::optional<Instant> event, const DateFormatter& timeFormat) {
    return present(event) ? timeFormat.stringFromDate(*event) : kMissing;
}

std::string interval(std::optional<Instant> start, std::optional<Instant> end, const DateFormatter& timeFormat) {
    if (!present(start) || !present(end))
        return kMissing;
    return timeFormat.stringFromDate(*start) + " - " + timeFormat.stringFromDate(*end);
}

std::string period(std::optional<Instant> start, std::optional<Instant> end, bool open, bool evening,
                   const DateFormatter& timeFormat, const Calendar& calendar) {
    if (!present(start))
        return kMissing;
    if (!present(end))
        return open ? timeFormat.stringFromDate(*start) + (evening ? " - all night" : " - all day") : kMissing;
    // Start-of-day comparison marks an end on any later date with "+1", even several days later.
    const bool nextDay = calendar.startOfDay(*end) > calendar.startOfDay(*start);
    return interval(start, end, timeFormat) + (nextDay ? " +1" : "");
}

std::string eventTimes(std::optional<Instant> first, std::optional<Instant> later, const DateFormatter& timeFormat) {
    const std::string text = eventTime(first, timeFormat);
    // The later time is appended only when both instants are present.
    return present(first) && present(later) ? text + ", " + timeFormat.stringFromDate(*later) : text;
}

std::string dateAtTime(std::optional<Instant> instant, const DateFormatter& dateFormat,
                       const DateFormatter& timeFormat) {
    if (!present(instant))
        return kMissing;
    return dateFormat.stringFromDate(*instant) + " at " + timeFormat.stringFromDate(*instant);
}

std::string hoursAndMinutes(double seconds) {
    // Hours come from the exact seconds, minutes from the whole seconds: 5430.7 s gives 1h and
    // (5430 / 60) % 60 = 30m, so "1h 30m".
    const double whole = std::trunc(seconds);
    const auto hours = static_cast<long long>(std::trunc(seconds / 3600.0));
    const auto minutes = (static_cast<long long>(whole) / 60) % 60;
    return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

DayLength dayLength(const TRSolarEphemeris& ephemeris, Instant selectedDate, const Calendar& calendar,
                    const SunObject& sun, const Location& location) {
    const auto rise = ephemeris.sunrise();
    const auto set = ephemeris.sunset();
    // With no rise and no set, the sun's altitude at solar noon (else the day's midpoint) decides
    // between "24h" and "0h".
    if (!present(rise) && !present(set)) {
        const Instant dayStart = calendar.startOfDay(selectedDate);
        const Instant noon = present(ephemeris.solarNoon())
                                 ? *ephemeris.solarNoon()
                                 : dayStart + (calendar.startOfDay(calendar.addingDays(dayStart, 1)) - dayStart) / 2;
        const auto position = sun.horizontalCoordinatesForTime(noon, location);
        const bool up = position && position->altitude() > 0;
        return {up ? "24h" : "0h"};
    }
    // A finite daylight figure from the ephemeris takes precedence over computing from rise and
    // set.
    if (const auto daylight = ephemeris.daylight(); daylight && std::isfinite(*daylight))
        return {hoursAndMinutes(*daylight)};
    // A missing rise is read as the start of the day, and a missing set as the start of the
    // following day.
    const Instant start = present(rise) ? *rise : calendar.startOfDay(selectedDate);
    const Instant end = present(set) ? *set : calendar.startOfDay(calendar.addingDays(start, 1));
    double lit = end - start;
    if (lit < 0) {
        // Down just after midnight, up again later the same day: the evening part and the early one.
        const Instant dayStart = calendar.startOfDay(start);
        const Instant nextDayStart = calendar.startOfDay(calendar.addingDays(start, 1));
        // For example, rise 06:00 and set 00:30 give -5.5 h. Then 0.5 h after midnight plus 18 h
        // from the rise to the next midnight gives "18h 30m".
        lit = (end - dayStart) + (nextDayStart - start);
    }
    return {hoursAndMinutes(lit)};
}

std::string distance(double kilometres, long unitType) {
    if (!std::isfinite(kilometres))
        return kMissing;
    // Unit type 0 shows miles; any other value shows kilometres.
    const bool imperial = unitType == 0;
    const double value = imperial ? kilometres * kMilesPerKilometre : kilometres;
    QLocale locale;
    // Rounded to whole units in the locale's digits with no grouping: 384400 km reads "384400 km".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return (locale.toString(value, 'f', 0) + (imperial ? QStringLiteral(" mi") : QStringLiteral(" km"))).toStdString();
}

std::string illumination(double fraction) {
    // A fraction of 0.987 gives "98.7%".
    return std::isfinite(fraction) ? oneDecimal(fraction * 100.0) + "%" : kMissing;
}

// Seconds become days: 1,296,000 s gives "15.0 days".
std::string age(double seconds) { return std::isfinite(seconds) ? oneDecimal(seconds / 86400.0) + " days" : kMissing; }

} // namespace tarvo::ephemeristext
