#pragma once
// Helpers shared by the sun tests: GMT instants, the offsets that bound a local day, event-time
// checks, and random search inputs.
#include "platform/core/Angles.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/RiseSetSearch.h"
#include "platform/core/TimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tarvo::testing {

inline constexpr double kDay = 86400.0;
inline constexpr double kHour = 3600.0;

inline Instant gmtInstant(int64_t year, int month, int day, int hour = 0, int minute = 0, double second = 0.0) {
    return GmtCalendar::dateFromComponents(year, month, day, hour, minute, second);
}

// The local day of `date` in the named zone: its offsets at the day's start and end.
inline DayOffsets zoneDay(const char* zone, Instant date) { return DayOffsets::forZone(*TimeZone::named(zone), date); }

// A day of one offset throughout, `seconds` east of GMT.
inline DayOffsets fixedDay(double seconds) { return DayOffsets::constant(seconds); }

inline std::string describe(std::optional<Instant> t) {
    if (!t) {
        return "none";
    }
    const auto c = GmtCalendar::components(*t);
    if (!c) {
        return "invalid instant";
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld-%02d-%02d %02d:%02d:%02d%s GMT", static_cast<long long>(c->year), c->month,
                  c->day, c->hour, c->minute, c->second, c->fraction != 0.0 ? "+fraction" : "");
    return buf;
}

// The event happened within `toleranceSeconds` of the expected instant.
inline ::testing::AssertionResult eventNear(std::optional<Instant> actual, Instant expected,
                                            double toleranceSeconds = 60.0) {
    if (actual && std::fabs(*actual - expected) <= toleranceSeconds) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected)
                                         << " within " << toleranceSeconds << " s";
}

inline bool isWholeSecond(Instant t) { return t.isValid() && std::floor(t.secondsSince1970()) == t.secondsSince1970(); }

// One search of the random-input tests: a place, an instant and the place's zone offset.
struct RandomSearchInput {
    double lat = 0;
    double lon = 0;
    Instant t;
    int offset = 0; // seconds east of GMT
};

// Random places all over the globe, instants from year -1000 to 3000 and zones of whole quarter
// hours from -12 h to +14 h. Input number i is then spoiled by spoils[i % cycle] when there is one
// (an invalid place or instant), before its zone is drawn.
class RandomSearchInputs {
public:
    using Spoil = std::function<void(RandomSearchInput&)>;
    RandomSearchInputs(std::uint64_t seed, int cycle, std::vector<Spoil> spoils)
        : rng_(seed), cycle_(cycle), spoils_(std::move(spoils)) {}

    RandomSearchInput next(int i) {
        RandomSearchInput input;
        input.lat = latitude_(rng_);
        input.lon = longitude_(rng_);
        input.t = Instant(instant_(rng_));
        const auto k = static_cast<std::size_t>(i % cycle_);
        if (k < spoils_.size() && spoils_[k])
            spoils_[k](input);
        input.offset = quarterHours_(rng_) * 900;
        return input;
    }
    // The generator, for a test's own draws between inputs.
    std::mt19937_64& engine() { return rng_; }

private:
    std::mt19937_64 rng_;
    int cycle_;
    std::vector<Spoil> spoils_;
    std::uniform_real_distribution<double> instant_{gmtInstant(-1000, 1, 1).secondsSince1970(),
                                                    gmtInstant(3001, 1, 1).secondsSince1970()};
    std::uniform_real_distribution<double> latitude_{-90.0, 90.0};
    std::uniform_real_distribution<double> longitude_{-180.0, 180.0};
    std::uniform_int_distribution<int> quarterHours_{-48, 56};
};

} // namespace tarvo::testing
