#pragma once
// The texts of the ephemeris pages' rows, made from the day records. Every missing value reads
// "---"; an instant that is not finite counts as missing.
#include "astronomy/TRSolarEphemeris.h"
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include "services/DateFormatter.h"

#include <optional>
#include <string>

namespace tarvo {

class SunObject;

namespace ephemeristext {

inline constexpr char kMissing[] = "---";

// The time of an event, or "---".
std::string eventTime(std::optional<Instant> event, const DateFormatter& timeFormat);
// "start - end" when both ends exist, else "---" (never half an interval).
std::string interval(std::optional<Instant> start, std::optional<Instant> end, const DateFormatter& timeFormat);
// A blue or golden hour of the shown day: "start - end", the end marked "+1" when it falls on the
// next day in `calendar`; an open period (the sun turns back before it ends) reads "start - all
// night" in the evening and "start - all day" in the morning; "---" without a start, or without
// an end that is not open.
std::string period(std::optional<Instant> start, std::optional<Instant> end, bool open, bool evening,
                   const DateFormatter& timeFormat, const Calendar& calendar);
// One event or two of the same kind in a day ("00:01, 23:38"), or "---".
std::string eventTimes(std::optional<Instant> first, std::optional<Instant> later, const DateFormatter& timeFormat);
// "date at time", or "---".
std::string dateAtTime(std::optional<Instant> instant, const DateFormatter& dateFormat,
                       const DateFormatter& timeFormat);

// "%dh %dm" of a span in seconds, hours and minutes truncated (13 h 5 min 59 s is "13h 5m").
std::string hoursAndMinutes(double seconds);

struct DayLength {
    std::string text;
};

// The length of the shown day: the time the sun is above the horizon that day as the record
// gives it; for a record without that figure, from sunrise (or the start of the day of
// `selectedDate` in `calendar`) to sunset (or the start of the following day), a sunset before
// the sunrise counting the two lit parts. With neither a rise nor a set the sun stays up ("24h")
// or down ("0h"), told by its altitude at solar noon (at the middle of the local day when the
// record has no noon).
DayLength dayLength(const TRSolarEphemeris& ephemeris, Instant selectedDate, const Calendar& calendar,
                    const SunObject& sun, const Location& location);

// A distance in kilometres: "%.0f mi" of the miles for the imperial unit type (0), else
// "%.0f km", with the digits of the current locale; "---" for a distance that is not finite.
std::string distance(double kilometres, long unitType);
// "%.1f%%" of the fraction times 100 (0.4567 is "45.7%"), or "---".
std::string illumination(double fraction);
// "%.1f days" of an age in seconds (110000 s is "1.3 days"), or "---".
std::string age(double seconds);

inline constexpr double kMilesPerKilometre = 0.62137119;

} // namespace ephemeristext
} // namespace tarvo
