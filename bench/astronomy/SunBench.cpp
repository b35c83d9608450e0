// Speed of the sun's position, the rise, transit and set search and the solar day record.
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/SunObject.h"
#include "platform/core/TimeZoneLookup.h"
#if __has_include("platform/core/GazetteerTimeZoneLookup.h")
#include "platform/core/GazetteerTimeZoneLookup.h"
#define TARVO_BENCH_GAZETTEER 1
#endif

#include <benchmark/benchmark.h>

#include <memory>

namespace tarvo {
namespace {

// A lookup that answers at once with one zone made in advance, so that the figures show the
// engine rather than the zone data.
class OneZoneLookup : public TimeZoneLookup {
public:
    explicit OneZoneLookup(int secondsFromGMT) : zone_(TimeZone::fixedOffset(secondsFromGMT)) {}
    std::optional<TimeZone> timeZoneForCoordinate(double, double) const override { return zone_; }

private:
    TimeZone zone_;
};

struct InstallLookup {
    InstallLookup() { TimeZoneLookup::setShared(std::make_shared<OneZoneLookup>(-4 * 3600)); }
};

const Location kNewYork(40.7128, -74.006);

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
    static InstallLookup install;
    const SunObject sun;
    double seconds = GmtCalendar::dateFromComponents(2024, 6, 21, 16).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.riseSetTimesForDate(Instant(seconds), kNewYork));
        seconds += 86400.0;
    }
}
BENCHMARK(BM_SunRiseTransitSet);

// A year calendar's worth of queries: noon of every day of 2024 at one place.
void BM_SunRiseSetForAYear(benchmark::State& state) {
    static InstallLookup install;
    const SunObject sun;
    const double start = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        for (int day = 0; day < 366; ++day) {
            benchmark::DoNotOptimize(sun.riseSetTimesForDate(Instant(start + day * 86400.0), kNewYork));
        }
    }
    state.SetItemsProcessed(state.iterations() * 366);
}
BENCHMARK(BM_SunRiseSetForAYear)->Unit(benchmark::kMicrosecond);

#ifdef TARVO_BENCH_GAZETTEER
// The same query with the zone looked up in the gazetteer, as the application does it.
void BM_SunRiseTransitSetGazetteerZone(benchmark::State& state) {
    const SunObject sun;
    const auto gazetteer = std::make_shared<GazetteerTimeZoneLookup>();
    if (Gazetteer::shared().isEmpty()) {
        state.SkipWithError("no gazetteer data");
        return;
    }
    TimeZoneLookup::setShared(gazetteer);
    double seconds = GmtCalendar::dateFromComponents(2024, 6, 21, 16).secondsSince1970();
    sun.riseSetTimesForDate(Instant(seconds), kNewYork); // loads the data
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.riseSetTimesForDate(Instant(seconds), kNewYork));
        seconds += 86400.0;
    }
    TimeZoneLookup::setShared(std::make_shared<OneZoneLookup>(-4 * 3600));
}
BENCHMARK(BM_SunRiseTransitSetGazetteerZone);
#endif

void BM_SolarDayRecord(benchmark::State& state) {
    static InstallLookup install;
    const SunObject sun;
    double seconds = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.fullEphemerisForDate(Instant(seconds), kNewYork));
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
