#pragma once
// The ICU side of TimeZone, for code that hands zones to ICU itself (date formatters).
// Including this header pulls in ICU; the plain TimeZone.h does not.
#include "platform/core/TimeZone.h"

#include <unicode/timezone.h>

#include <memory>
#include <optional>
#include <string>

namespace tarvo {

class SystemTimeZone;

struct TimeZone::Impl {
    // Never mutated after construction; ICU allows concurrent use of a zone's const methods.
    std::unique_ptr<const icu::TimeZone> zone;
    std::string id;
    // Set when the zone never changes its offset (GMT, Etc/GMT+5, fixed offsets): lets
    // calendars use plain arithmetic.
    std::optional<int> fixedOffsetSeconds;
    // The same object as `zone` when the rules come from the system's tz database (the usual case);
    // null for zones only ICU knows.
    const SystemTimeZone* system = nullptr;
};

// The ICU zone behind a TimeZone (valid for as long as the TimeZone or a copy of it lives).
inline const icu::TimeZone& icuTimeZone(const TimeZone& zone) { return *zone.impl().zone; }

} // namespace tarvo
