// Speed of the sun's position, the rise, transit and set search and the solar day record.
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/SunObject.h"
#if __has_include("platform/core/GazetteerTimeZoneLookup.h")
#include "platform/core/GazetteerTimeZoneLookup.h"
#define TARVO_BENCH_GAZETTEER 1
#endif

#include <benchmark/benchmark.h>

#include <memory>

namespace tarvo {
namespace {

const Location kNewYork(40.7128, -74.006);

// New York's day in summer: a zone of one offset, the day's offsets worked out for each query.
DayOffsets newYorkDay(Instant t) { return DayOffsets::forZone(TimeZone::fixedOffset(-4 * 3600), t); }

void BM_SunHorizontalPosition(benchmark::State& state) {
    const SunObject sun;
    double seconds = GmtCalendar::dateFromComponents(2024, 6, 21, 0).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.horizontalCoordinatesForTime(Instant(seconds), kNewYork));
        seconds += 60.0;
    }
}
BENCHMARK(BM_SunHorizontalPosition);

void BM_SunRiseTransitSet(benchmark::State& state) {
    const SunObject sun;
    double seconds = GmtCalendar::dateFromComponents(2024, 6, 21, 16).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.riseSetTimesForDate(Instant(seconds), kNewYork, newYorkDay(Instant(seconds))));
        seconds += 86400.0;
    }
}
BENCHMARK(BM_SunRiseTransitSet);

// A year calendar's worth of queries: noon of every day of 2024 at one place.
void BM_SunRiseSetForAYear(benchmark::State& state) {
    const SunObject sun;
    const double start = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        for (int day = 0; day < 366; ++day) {
            const Instant t(start + day * 86400.0);
            benchmark::DoNotOptimize(sun.riseSetTimesForDate(t, kNewYork, newYorkDay(t)));
        }
    }
    state.SetItemsProcessed(state.iterations() * 366);
}
BENCHMARK(BM_SunRiseSetForAYear)->Unit(benchmark::kMicrosecond);

#ifdef TARVO_BENCH_GAZETTEER
// The same query with the zone looked up in the gazetteer, as the application does it.
void BM_SunRiseTransitSetGazetteerZone(benchmark::State& state) {
    const SunObject sun;
    const GazetteerTimeZoneLookup gazetteer;
    if (Gazetteer::shared().isEmpty()) {
        state.SkipWithError("no gazetteer data");
        return;
    }
    const auto day = [&gazetteer](Instant t) {
        const auto zone = gazetteer.timeZoneForCoordinate(kNewYork.latitude(), kNewYork.longitude());
        return zone ? DayOffsets::forZone(*zone, t) : DayOffsets{};
    };
    double seconds = GmtCalendar::dateFromComponents(2024, 6, 21, 16).secondsSince1970();
    day(Instant(seconds)); // loads the data
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.riseSetTimesForDate(Instant(seconds), kNewYork, day(Instant(seconds))));
        seconds += 86400.0;
    }
}
BENCHMARK(BM_SunRiseTransitSetGazetteerZone);
#endif

void BM_SolarDayRecord(benchmark::State& state) {
    const SunObject sun;
    double seconds = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.fullEphemerisForDate(Instant(seconds), kNewYork, newYorkDay(Instant(seconds))));
        seconds += 86400.0;
    }
}
BENCHMARK(BM_SolarDayRecord);

void BM_SeasonsOfAYear(benchmark::State& state) {
    double seconds = GmtCalendar::dateFromComponents(2024, 6, 1).secondsSince1970();
    for (auto _ : state) {
        const Instant t(seconds);
        benchmark::DoNotOptimize(SunObject::vernalEquinoxForYear(t));
        benchmark::DoNotOptimize(SunObject::summerSolsticeForYear(t));
        benchmark::DoNotOptimize(SunObject::autumnalEquinoxForYear(t));
        benchmark::DoNotOptimize(SunObject::winterSolsticeForYear(t));
        seconds += 86400.0 * 365.0;
    }
}
BENCHMARK(BM_SeasonsOfAYear);

void BM_JulianDateRoundTrip(benchmark::State& state) {
    double seconds = GmtCalendar::dateFromComponents(2024, 6, 1).secondsSince1970();
    for (auto _ : state) {
        const double jd = AstroUtilities::julianDateForDate(Instant(seconds));
        benchmark::DoNotOptimize(AstroUtilities::deltaTForTime(AstroUtilities::dateForJulianDate(jd)));
        seconds += 3607.0;
    }
}
BENCHMARK(BM_JulianDateRoundTrip);

} // namespace
} // namespace tarvo
