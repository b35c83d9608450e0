// Speed of the sun's position, the rise, transit and set search and the solar day record.
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/SunObject.h"
#include "bench/astronomy/SteppedQueries.h"
#if __has_include("platform/core/GazetteerTimeZoneLookup.h")
#include "platform/core/GazetteerTimeZoneLookup.h"
// Defined only when the gazetteer lookup header is present, so the gazetteer benchmark below is
// built only where that header exists.
#define TARVO_BENCH_GAZETTEER 1
#endif

#include <benchmark/benchmark.h>

#include <memory>

namespace tarvo {
namespace {

const Location kNewYork(40.7128, -74.006);

// New York's day in summer: a zone of one offset, the day's offsets worked out for each query.
DayOffsets newYorkDay(Instant t) { return DayOffsets::forZone(TimeZone::fixedOffset(-4 * 3600), t); }

// Sun position from midnight GMT on 21 June 2024, one minute later each iteration, so every query
// lands at a new instant.
void BM_SunHorizontalPosition(benchmark::State& state) {
    const SunObject sun;
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 6, 21, 0), 60.0,
                         [&](Instant t) { benchmark::DoNotOptimize(sun.horizontalCoordinatesForTime(t, kNewYork)); });
}
BENCHMARK(BM_SunHorizontalPosition);

void BM_SunRiseTransitSet(benchmark::State& state) {
    const SunObject sun;
    // 16:00 GMT is local noon at New York's summer offset of -4 hours; each step moves one whole
    // day, so every query asks about a new date.
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 6, 21, 16), 86400.0, [&](Instant t) {
        benchmark::DoNotOptimize(sun.riseSetTimesForDate(t, kNewYork, newYorkDay(t)));
    });
}
BENCHMARK(BM_SunRiseTransitSet);

// A year calendar's worth of queries: noon of every day of 2024 at one place.
void BM_SunRiseSetForAYear(benchmark::State& state) {
    const SunObject sun;
    // 2024 is a leap year, which is why the loop below runs 366 days from noon GMT on 1 January.
    // newYorkDay keeps the summer offset all year.
    const double start = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        for (int day = 0; day < 366; ++day) {
            const Instant t(start + day * 86400.0);
            benchmark::DoNotOptimize(sun.riseSetTimesForDate(t, kNewYork, newYorkDay(t)));
        }
    }
    // Counting days as items makes the reported rate a rate per day rather than per pass over the
    // year.
    state.SetItemsProcessed(state.iterations() * 366);
}
BENCHMARK(BM_SunRiseSetForAYear)->Unit(benchmark::kMicrosecond);

#ifdef TARVO_BENCH_GAZETTEER
// The same query with the zone looked up in the gazetteer, as the application does it.
void BM_SunRiseTransitSetGazetteerZone(benchmark::State& state) {
    const SunObject sun;
    const GazetteerTimeZoneLookup gazetteer;
    // Without gazetteer data the zone lookup cannot be measured, so the run is reported as skipped
    // instead of timing empty lookups.
    if (Gazetteer::shared().isEmpty()) {
        state.SkipWithError("no gazetteer data");
        return;
    }
    const auto day = [&gazetteer](Instant t) {
        const auto zone = gazetteer.timeZoneForCoordinate(kNewYork.latitude(), kNewYork.longitude());
        // A coordinate with no zone falls back to default-constructed day offsets rather than
        // failing.
        return zone ? DayOffsets::forZone(*zone, t) : DayOffsets{};
    };
    const Instant start = GmtCalendar::dateFromComponents(2024, 6, 21, 16);
    // Called once before timing starts so the first timed iteration does not pay the load.
    day(start); // loads the data
    bench::queryEachStep(state, start, 86400.0,
                         [&](Instant t) { benchmark::DoNotOptimize(sun.riseSetTimesForDate(t, kNewYork, day(t))); });
}
BENCHMARK(BM_SunRiseTransitSetGazetteerZone);
#endif

void BM_SolarDayRecord(benchmark::State& state) {
    const SunObject sun;
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 1, 1, 12), 86400.0, [&](Instant t) {
        benchmark::DoNotOptimize(sun.fullEphemerisForDate(t, kNewYork, newYorkDay(t)));
    });
}
BENCHMARK(BM_SolarDayRecord);

void BM_SeasonsOfAYear(benchmark::State& state) {
    // From 1 June, a step of 365 days lands on 1 June of the next year, so each iteration asks for
    // a new year's four seasons.
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 6, 1), 86400.0 * 365.0, [](Instant t) {
        benchmark::DoNotOptimize(SunObject::vernalEquinoxForYear(t));
        benchmark::DoNotOptimize(SunObject::summerSolsticeForYear(t));
        benchmark::DoNotOptimize(SunObject::autumnalEquinoxForYear(t));
        benchmark::DoNotOptimize(SunObject::winterSolsticeForYear(t));
    });
}
BENCHMARK(BM_SeasonsOfAYear);

void BM_JulianDateRoundTrip(benchmark::State& state) {
    // 3607 seconds is an hour and seven seconds, so the time of day drifts between queries instead
    // of repeating.
    bench::queryEachStep(state, GmtCalendar::dateFromComponents(2024, 6, 1), 3607.0, [](Instant t) {
        const double jd = AstroUtilities::julianDateForDate(t);
        benchmark::DoNotOptimize(AstroUtilities::deltaTForTime(AstroUtilities::dateForJulianDate(jd)));
    });
}
BENCHMARK(BM_JulianDateRoundTrip);

} // namespace
} // namespace tarvo
