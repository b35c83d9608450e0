#pragma once
// An instant named by the clock reading of a zone, as the tests write their times.
#include "platform/core/Calendar.h"
#include "platform/core/TimeZone.h"

namespace tarvo::test {

inline Instant instantIn(const char* zone, int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return Calendar(*TimeZone::named(zone)).dateFromComponents({year, month, day, hour, minute, second});
}

} // namespace tarvo::test
