#pragma once
// A time zone backed by ICU. Cheap to copy (shares the ICU zone).
#include "platform/core/Instant.h"
#include <memory>
#include <optional>
#include <string>

namespace tarvo {

class TimeZone {
public:
    // GMT (offset 0).
    TimeZone();
    // An Olson identifier ("Europe/Paris") or "GMT", "UTC", "Etc/GMT+5"; nullopt when ICU does not know it.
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
    bool operator==(const TimeZone& other) const;

    struct Impl; // defined in TimeZoneIcu.h, with icuTimeZone() for code that talks to ICU
    const Impl& impl() const { return *impl_; }

private:
    explicit TimeZone(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> impl_;
};

} // namespace tarvo
