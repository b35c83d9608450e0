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
#include "platform/core/TimeZoneLookup.h"

#include <benchmark/benchmark.h>

#include <memory>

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
class FixedZoneLookup : public TimeZoneLookup {
public:
    explicit FixedZoneLookup(int hours) : zone_(TimeZone::fixedOffset(hours * 3600)) {}
    std::optional<TimeZone> timeZoneForCoordinate(double, double) const override { return zone_; }

private:
    TimeZone zone_;
};

template <typename Day> void perDay(benchmark::State& state, Day day) {
    std::shared_ptr<const TimeZoneLookup> lookups[kPlaceCount];
    for (int p = 0; p < kPlaceCount; ++p)
        lookups[p] = std::make_shared<FixedZoneLookup>(kDayPlaces[p].offsetHours);
    const auto previous = TimeZoneLookup::shared();
    const double start = GmtCalendar::dateFromComponents(2027, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        for (int p = 0; p < kPlaceCount; ++p) {
            TimeZoneLookup::setShared(lookups[p]);
            for (int d = 0; d < kDays; ++d)
                day(Instant(start + d * 86400.0), kDayPlaces[p].location);
        }
    }
    TimeZoneLookup::setShared(previous);
    const double days = static_cast<double>(state.iterations()) * kPlaceCount * kDays;
    state.counters["per_day"] = benchmark::Counter(days, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DaySunRiseTransitSet(benchmark::State& state) {
    const SunObject sun;
    perDay(state,
           [&sun](Instant t, const Location& place) { benchmark::DoNotOptimize(sun.riseSetTimesForDate(t, place)); });
}
BENCHMARK(BM_DaySunRiseTransitSet)->Unit(benchmark::kMillisecond);

void BM_DayMoonRiseTransitSet(benchmark::State& state) {
    const MoonObject moon;
    perDay(state,
           [&moon](Instant t, const Location& place) { benchmark::DoNotOptimize(moon.riseSetTimesForDate(t, place)); });
}
BENCHMARK(BM_DayMoonRiseTransitSet)->Unit(benchmark::kMillisecond);

void BM_DayLunarRecord(benchmark::State& state) {
    const MoonObject moon;
    perDay(state, [&moon](Instant t, const Location& place) {
        benchmark::DoNotOptimize(moon.fullEphemerisForDate(t, place));
    });
}
BENCHMARK(BM_DayLunarRecord)->Unit(benchmark::kMillisecond);

void BM_DaySolarRecord(benchmark::State& state) {
    const SunObject sun;
    perDay(state,
           [&sun](Instant t, const Location& place) { benchmark::DoNotOptimize(sun.fullEphemerisForDate(t, place)); });
}
BENCHMARK(BM_DaySolarRecord)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo
