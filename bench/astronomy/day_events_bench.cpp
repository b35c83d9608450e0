// The cost of one local day's events, per day record, over a year of days at four places (a
// mid-latitude city east and west of Greenwich, one above the polar circle, one near the date
// line): the sun's and the moon's rise, transit and set, and the lunar day record.
//
// Each benchmark prints its CPU time per day ("per_day"). scripts/bench-engine.sh runs the same days
// through a reference engine (bench/astronomy/reference_day_events.mjs) in the same run and prints
// the ratios beside their goals: the sun's day in 0.10 of the reference's time, the moon's in 0.20
// and the lunar record in 0.10.
// Run: taskset -c 0,1 build/bench/astronomy/tarvo_astronomy_bench --benchmark_filter=BM_Day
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

// Each place has a fixed zone, made in advance; the day's offsets are worked out for each query.
template <typename Day> void perDay(benchmark::State& state, Day day) {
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
}

// One query of a body (a rise/set search or a day record) for every day.
template <typename Body, typename Query> void perDayOf(benchmark::State& state, Query query) {
    const Body body;
    perDay(state, [&body, query](Instant t, const Location& place, DayOffsets offsets) {
        benchmark::DoNotOptimize((body.*query)(t, place, offsets));
    });
}

void BM_DaySunRiseTransitSet(benchmark::State& state) { perDayOf<SunObject>(state, &SunObject::riseSetTimesForDate); }
BENCHMARK(BM_DaySunRiseTransitSet)->Unit(benchmark::kMillisecond);

void BM_DayMoonRiseTransitSet(benchmark::State& state) {
    perDayOf<MoonObject>(state, &MoonObject::riseSetTimesForDate);
}
BENCHMARK(BM_DayMoonRiseTransitSet)->Unit(benchmark::kMillisecond);

void BM_DayLunarRecord(benchmark::State& state) { perDayOf<MoonObject>(state, &MoonObject::fullEphemerisForDate); }
BENCHMARK(BM_DayLunarRecord)->Unit(benchmark::kMillisecond);

void BM_DaySolarRecord(benchmark::State& state) { perDayOf<SunObject>(state, &SunObject::fullEphemerisForDate); }
BENCHMARK(BM_DaySolarRecord)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo
