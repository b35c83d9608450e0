// Speed of the moon's position and distance, the phase searches and the lunar day record.
#include "astronomy/GmtCalendar.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "bench/astronomy/SteppedQueries.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tarvo {
namespace {

// Oslo's day in winter: one offset, the day's offsets worked out for each query.
DayOffsets osloDay(Instant t) { return DayOffsets::forZone(TimeZone::fixedOffset(3600), t); }

const Location kOslo(59.9139, 10.7522);

void BM_MoonHorizontalPosition(benchmark::State& state) {
    const MoonObject moon;
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 3, 20, 0), 60.0,
                         [&](Instant t) { benchmark::DoNotOptimize(moon.horizontalCoordinatesForTime(t, kOslo)); });
}
BENCHMARK(BM_MoonHorizontalPosition);

void BM_MoonDistance(benchmark::State& state) {
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 3, 20, 0), 60.0,
                         [](Instant t) { benchmark::DoNotOptimize(MoonObject::distanceFromEarthForDate(t)); });
}
BENCHMARK(BM_MoonDistance);

void BM_MoonNextPhases(benchmark::State& state) {
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 3, 20, 12), 86400.0, [](Instant t) {
        benchmark::DoNotOptimize(MoonObject::nextNewMoonForDate(t));
        benchmark::DoNotOptimize(MoonObject::nextFirstQuarterForDate(t));
        benchmark::DoNotOptimize(MoonObject::nextFullMoonForDate(t));
        benchmark::DoNotOptimize(MoonObject::nextLastQuarterForDate(t));
    });
}
BENCHMARK(BM_MoonNextPhases);

void BM_LunarDayRecord(benchmark::State& state) {
    const MoonObject moon;
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 1, 1, 12), 86400.0,
                         [&](Instant t) { benchmark::DoNotOptimize(moon.fullEphemerisForDate(t, kOslo, osloDay(t))); });
}
BENCHMARK(BM_LunarDayRecord)->Unit(benchmark::kMicrosecond);

// A year of daily records for one place: the solar and the lunar record of every day of 2024.
void BM_YearOfSolarAndLunarRecords(benchmark::State& state) {
    const SunObject sun;
    const MoonObject moon;
    const double start = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        for (int day = 0; day < 365; ++day) {
            const Instant noon(start + day * 86400.0);
            benchmark::DoNotOptimize(sun.fullEphemerisForDate(noon, kOslo, osloDay(noon)));
            benchmark::DoNotOptimize(moon.fullEphemerisForDate(noon, kOslo, osloDay(noon)));
        }
    }
}
BENCHMARK(BM_YearOfSolarAndLunarRecords)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo
