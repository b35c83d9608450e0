// The cost of one local day's events, per day record, over a year of days at four places (a
// mid-latitude city east and west of Greenwich, one above the polar circle, one near the date
// line): the sun's and the moon's rise, transit and set, and the lunar day record.
//
// Each benchmark prints its time per day ("per_day") beside the figure measured on the engine
// before the rise and set search reused its culminations ("before_per_day", CPU time with
// `taskset -c 0,1` on the development machine) and the goal ("goal_per_day"): the sun's day 1.46
// times, the moon's 1.27 times and the lunar record 1.07 times faster than before, which puts
// them back at 0.10, 0.20 and 0.10 of the time of the reference engine they were compared with.
// Run: taskset -c 0,1 build/bench/astronomy/tarvo_astronomy_bench --benchmark_filter=BM_Day
// or scripts/bench-engine.sh, which prints each figure beside its goal (and measures a build of the
// earlier engine in the same run when given one).
#include "astronomy/GmtCalendar.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace tarvo {
namespace {

struct DayPlace {
    Location location;
    int offsetHours;
};

const DayPlace kDayPlaces[] = {
    {Location(40.7128, -74.0060), -5},   // New York
    {Location(59.9139, 10.7522), 1},     // Oslo
    {Location(69.6492, 18.9553), 1},     // Tromso
    {Location(-21.1394, -175.2018), 13}, // Nuku'alofa
};
constexpr int kPlaceCount = 4;
constexpr int kDays = 365;

// Every coordinate gets the fixed zone of the place being measured, made in advance.
template <typename Day> void perDay(benchmark::State& state, double beforeNs, double goalFactor, Day day) {
    std::vector<TimeZone> zones;
    for (int p = 0; p < kPlaceCount; ++p)
        zones.push_back(TimeZone::fixedOffset(kDayPlaces[p].offsetHours * 3600));
    const double start = GmtCalendar::dateFromComponents(2027, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        for (int p = 0; p < kPlaceCount; ++p) {
            for (int d = 0; d < kDays; ++d) {
                const Instant t(start + d * 86400.0);
                day(t, kDayPlaces[p].location, DayOffsets::forZone(zones[static_cast<std::size_t>(p)], t));
            }
        }
    }
    const double days = static_cast<double>(state.iterations()) * kPlaceCount * kDays;
    state.counters["per_day"] = benchmark::Counter(days, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["before_per_day"] = beforeNs * 1e-9;
    state.counters["goal_per_day"] = beforeNs / goalFactor * 1e-9;
}

void BM_DaySunRiseTransitSet(benchmark::State& state) {
    const SunObject sun;
    perDay(state, 2360.0, 1.46, [&sun](Instant t, const Location& place, DayOffsets offsets) {
        benchmark::DoNotOptimize(sun.riseSetTimesForDate(t, place, offsets));
    });
}
BENCHMARK(BM_DaySunRiseTransitSet)->Unit(benchmark::kMillisecond);

void BM_DayMoonRiseTransitSet(benchmark::State& state) {
    const MoonObject moon;
    perDay(state, 6350.0, 1.27, [&moon](Instant t, const Location& place, DayOffsets offsets) {
        benchmark::DoNotOptimize(moon.riseSetTimesForDate(t, place, offsets));
    });
}
BENCHMARK(BM_DayMoonRiseTransitSet)->Unit(benchmark::kMillisecond);

void BM_DayLunarRecord(benchmark::State& state) {
    const MoonObject moon;
    perDay(state, 22300.0, 1.07, [&moon](Instant t, const Location& place, DayOffsets offsets) {
        benchmark::DoNotOptimize(moon.fullEphemerisForDate(t, place, offsets));
    });
}
BENCHMARK(BM_DayLunarRecord)->Unit(benchmark::kMillisecond);

void BM_DaySolarRecord(benchmark::State& state) {
    const SunObject sun;
    perDay(state, 11500.0, 1.0, [&sun](Instant t, const Location& place, DayOffsets offsets) {
        benchmark::DoNotOptimize(sun.fullEphemerisForDate(t, place, offsets));
    });
}
BENCHMARK(BM_DaySolarRecord)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo
