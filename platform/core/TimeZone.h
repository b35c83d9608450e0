#pragma once
// A time zone. Its rules come from the system's tz database (TZif files under $TZDIR, else
// /usr/share/zoneinfo), and from the rules built into ICU only for an identifier the system lacks.
// Calendars and formatters are handed the same rules (as an ICU zone). Cheap to copy.
#include "platform/core/Instant.h"
#include <memory>
#include <optional>
#include <string>

namespace tarvo {

class TimeZone {
public:
    // GMT (offset 0).
    TimeZone();
    // An Olson identifier ("Europe/Paris") or "GMT", "UTC", "Etc/GMT+5"; nullopt when neither the tz
    // database nor ICU knows it. A zone's file is read once per database folder and kept.
    static std::optional<TimeZone> named(const std::string& identifier);
    static TimeZone gmt();
    // Held to +-18 hours; identifier "GMT+05:30".
    static TimeZone fixedOffset(int secondsFromGMT);

    // The process default zone (the zone calendars and formatters follow when made without one).
    static TimeZone defaultZone();
    // Also sets ICU's default zone, so ICU formatters made without a zone follow it. Thread-safe.
    static void setDefaultZone(const TimeZone& zone);

    std::string identifier() const;
    int secondsFromGMT(Instant at) const;
    bool isDaylightSavingTime(Instant at) const;
    // The last change of offset at or before `at`; nullopt when there is none.
    std::optional<Instant> lastChangeAtOrBefore(Instant at) const;
    bool operator==(const TimeZone& other) const;

    struct Impl; // defined in TimeZoneIcu.h, with icuTimeZone() for code that talks to ICU
    const Impl& impl() const { return *impl_; }

private:
    explicit TimeZone(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> impl_;
};

} // namespace tarvo
