#pragma once
// A date formatter with a fixed ICU pattern ("HH:mm", "h:mma", ...). Without a zone of its own it
// formats in the process default zone as it is at the time of formatting. Copying gives an
// independent formatter with the same pattern, locale, symbols and zone.
#include "platform/core/Instant.h"
#include "platform/core/TimeZone.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvo {

class DateFormatter {
public:
    // An empty locale means the process default locale.
    explicit DateFormatter(std::string pattern, std::string locale = {});
    // A formatter of the locale's short date style, no time ("12/13/26", "13/12/2026").
    static DateFormatter shortDateStyle(const std::string& locale = {});
    // The locale's full date style, no time ("Monday, December 14, 2026", "Monday, 14 December 2026").
    static DateFormatter fullDateStyle(const std::string& locale = {});
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    ~DateFormatter();

    const std::string& dateFormat() const { return pattern_; }
    const std::string& locale() const { return locale_; }

    // The zone set on this formatter, or the process default zone when none was set.
    TimeZone timeZone() const;
    bool hasOwnTimeZone() const { return zone_.has_value(); }
    void setTimeZone(const TimeZone& zone);
    // Takes the zone set on `previous`, if one was: a formatter that replaces another (after a
    // change of the time-format preference) keeps the zone its screen had given.
    void keepTimeZoneOf(const DateFormatter* previous);

    // Replace the day-period symbols ("am"/"pm"); empty keeps the locale's own.
    void setAMSymbol(const std::string& symbol);
    void setPMSymbol(const std::string& symbol);

    // The text of an instant; empty for an instant that is not finite.
    std::string stringFromDate(Instant date) const;

private:
    void rebuild() const;

    struct Impl;
    std::string pattern_;
    std::string locale_;
    std::optional<TimeZone> zone_;
    std::string am_;
    std::string pm_;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
