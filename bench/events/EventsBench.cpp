// A whole display year of the year calendar (2024, 366 days) in London: the rise, transit and set
// of every day, and for the moon also every day's phase picture, as the screen computes it when the
// place, the body or the year changes.
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "events/CalendarYear.h"
#include "platform/core/TimeZoneLookup.h"

#include <benchmark/benchmark.h>

namespace tarvo {
namespace {

class LondonLookup : public TimeZoneLookup {
public:
    std::optional<TimeZone> timeZoneForCoordinate(double, double) const override {
        return TimeZone::named("Europe/London");
    }
};

const Location kLondon(Coordinate2D{51.5072, -0.1276}, 11.0, 5.0, 5.0, Instant());

void withLondon() {
    TimeZoneLookup::setShared(std::make_shared<LondonLookup>());
    TimeZone::setDefaultZone(*TimeZone::named("Europe/London"));
}

void BM_CalendarYearSun(benchmark::State& state) {
    withLondon();
    const SunObject sun;
    const Calendar calendar;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarYear::compute(sun, 2024, kLondon, calendar, false));
}

void BM_CalendarYearMoon(benchmark::State& state) {
    withLondon();
    const MoonObject moon;
    const Calendar calendar;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarYear::compute(moon, 2024, kLondon, calendar, true));
}

void BM_CalendarYearSunAndMoon(benchmark::State& state) {
    withLondon();
    const SunObject sun;
    const MoonObject moon;
    const Calendar calendar;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalendarYear::compute(sun, 2024, kLondon, calendar, false));
        benchmark::DoNotOptimize(CalendarYear::compute(moon, 2024, kLondon, calendar, true));
    }
}

BENCHMARK(BM_CalendarYearSun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarYearMoon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarYearSunAndMoon)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo
