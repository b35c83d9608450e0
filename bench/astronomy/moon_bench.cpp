// Speed of the moon's position and distance, the phase searches and the lunar day record.
#include "astronomy/GmtCalendar.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "platform/core/TimeZoneLookup.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tarvo {
namespace {

// A lookup that answers at once with one zone made in advance, so that the figures show the
// engine rather than the zone data.
class FixedZoneLookup : public TimeZoneLookup {
public:
    explicit FixedZoneLookup(int secondsFromGMT) : zone_(TimeZone::fixedOffset(secondsFromGMT)) {}
    std::optional<TimeZone> timeZoneForCoordinate(double, double) const override { return zone_; }

private:
    TimeZone zone_;
};

void installLookup() {
    static const bool installed = [] {
        TimeZoneLookup::setShared(std::make_shared<FixedZoneLookup>(3600));
        return true;
    }();
    (void)installed;
}

const Location kOslo(59.9139, 10.7522);

void BM_MoonHorizontalPosition(benchmark::State& state) {
    const MoonObject moon;
    double seconds = GmtCalendar::dateFromComponents(2024, 3, 20, 0).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(moon.horizontalCoordinatesForTime(Instant(seconds), kOslo));
        seconds += 60.0;
    }
}
BENCHMARK(BM_MoonHorizontalPosition);

void BM_MoonDistance(benchmark::State& state) {
    double seconds = GmtCalendar::dateFromComponents(2024, 3, 20, 0).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MoonObject::distanceFromEarthForDate(Instant(seconds)));
        seconds += 60.0;
    }
}
BENCHMARK(BM_MoonDistance);

void BM_MoonNextPhases(benchmark::State& state) {
    double seconds = GmtCalendar::dateFromComponents(2024, 3, 20, 12).secondsSince1970();
    for (auto _ : state) {
        const Instant t(seconds);
        benchmark::DoNotOptimize(MoonObject::nextNewMoonForDate(t));
        benchmark::DoNotOptimize(MoonObject::nextFirstQuarterForDate(t));
        benchmark::DoNotOptimize(MoonObject::nextFullMoonForDate(t));
        benchmark::DoNotOptimize(MoonObject::nextLastQuarterForDate(t));
        seconds += 86400.0;
    }
}
BENCHMARK(BM_MoonNextPhases);

void BM_LunarDayRecord(benchmark::State& state) {
    installLookup();
    const MoonObject moon;
    double seconds = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        benchmark::DoNotOptimize(moon.fullEphemerisForDate(Instant(seconds), kOslo));
        seconds += 86400.0;
    }
}
BENCHMARK(BM_LunarDayRecord)->Unit(benchmark::kMicrosecond);

// A year of daily records for one place: the solar and the lunar record of every day of 2024.
void BM_YearOfSolarAndLunarRecords(benchmark::State& state) {
    installLookup();
    const SunObject sun;
    const MoonObject moon;
    const double start = GmtCalendar::dateFromComponents(2024, 1, 1, 12).secondsSince1970();
    for (auto _ : state) {
        for (int day = 0; day < 365; ++day) {
            const Instant noon(start + day * 86400.0);
            benchmark::DoNotOptimize(sun.fullEphemerisForDate(noon, kOslo));
            benchmark::DoNotOptimize(moon.fullEphemerisForDate(noon, kOslo));
        }
    }
}
BENCHMARK(BM_YearOfSolarAndLunarRecords)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo
