#include "platform/core/BoundaryTimeZoneLookup.h"
#include "platform/core/Calendar.h"
#include "platform/core/Gazetteer.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "platform/core/SystemTimeZone.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tarvo {
namespace {

std::vector<std::pair<double, double>> randomCoordinates(std::size_t n, bool nearPlaces) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> lat(-60.0, 70.0), lon(-180.0, 180.0), jitter(-0.5, 0.5);
    std::vector<std::pair<double, double>> out;
    const auto& places = Gazetteer::shared().places();
    for (std::size_t i = 0; i < n; ++i) {
        if (nearPlaces && !places.empty()) {
            const Place& p = places[rng() % places.size()];
            out.emplace_back(std::clamp(p.latitude + jitter(rng), -90.0, 90.0),
                             std::clamp(p.longitude + jitter(rng), -180.0, 180.0));
        } else {
            out.emplace_back(lat(rng), lon(rng));
        }
    }
    return out;
}

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The load as the program's start does it (from the index made at build time; arg 0: from the
// GeoNames text files, as without an index). Page faults are counted per load ("faults"); the
// process's first load ("firstLoadFaults") is the start's figure, as later loads reuse memory the
// earlier ones gave back.
void BM_GazetteerLoad(benchmark::State& state) {
    static long firstLoadFaults[2] = {-1, -1};
    long& firstFaults = firstLoadFaults[state.range(0)];
    long faults = 0;
    const bool fromIndex = state.range(0) != 0;
    for (auto _ : state) {
        const long before = minorFaults();
        const Gazetteer g =
            fromIndex ? Gazetteer::fromIndex(Gazetteer::defaultIndexFile()) : Gazetteer(Gazetteer::defaultDirectory());
        if (g.isEmpty()) {
            state.SkipWithError(g.error().c_str());
            return;
        }
        const long loadFaults = minorFaults() - before;
        faults += loadFaults;
        if (firstFaults < 0)
            firstFaults = loadFaults;
        benchmark::DoNotOptimize(g.size());
    }
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["firstLoadFaults"] = static_cast<double>(firstFaults);
}
BENCHMARK(BM_GazetteerLoad)->Arg(1)->Arg(0)->ArgName("index")->Unit(benchmark::kMillisecond);

// The first search builds the text index.
void BM_GazetteerSearchIndexBuild(benchmark::State& state) {
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Gazetteer g(Gazetteer::defaultDirectory());
        state.ResumeTiming();
        const long before = minorFaults();
        benchmark::DoNotOptimize(g.search("paris", 1));
        faults += minorFaults() - before;
    }
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GazetteerSearchIndexBuild)->Unit(benchmark::kMillisecond);

void BM_GazetteerNearest(benchmark::State& state) {
    const Gazetteer& g = Gazetteer::shared();
    const auto points = randomCoordinates(4096, state.range(0) != 0);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lon] = points[i++ & 4095];
        benchmark::DoNotOptimize(g.nearest(lat, lon));
    }
}
BENCHMARK(BM_GazetteerNearest)->Arg(0)->Arg(1)->ArgName("nearPlaces");

// The zone of a coordinate from the boundary grid, as the engine asks for it. Goal: a few
// microseconds a lookup (goal_ns beside the figure).
void BM_TimeZoneLookup(benchmark::State& state) {
    const BoundaryTimeZoneLookup lookup;
    if (!lookup.preload()) {
        state.SkipWithError(lookup.error().c_str());
        return;
    }
    const auto points = randomCoordinates(4096, state.range(0) != 0);
    for (const auto& [lat, lon] : points) // every zone made once, as in a running program
        benchmark::DoNotOptimize(lookup.timeZoneForCoordinate(lat, lon));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lon] = points[i++ & 4095];
        benchmark::DoNotOptimize(lookup.timeZoneForCoordinate(lat, lon));
    }
    state.counters["goal_ns"] = 3000;
}
BENCHMARK(BM_TimeZoneLookup)->Arg(0)->Arg(1)->ArgName("nearPlaces");

// Reading and checking the boundary grid, as the program does once at start. Goal: 30 ms.
void BM_TimeZoneGridLoad(benchmark::State& state) {
    for (auto _ : state) {
        const BoundaryTimeZoneLookup lookup;
        if (!lookup.preload()) {
            state.SkipWithError(lookup.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(lookup.timeZoneForCoordinate(60.17, 24.94));
    }
    state.counters["goal_ms"] = 30;
}
BENCHMARK(BM_TimeZoneGridLoad)->Unit(benchmark::kMillisecond);

// The stand-in used when the grid is missing: the zone of the nearest town.
void BM_GazetteerTimeZoneLookup(benchmark::State& state) {
    const GazetteerTimeZoneLookup lookup;
    const auto points = randomCoordinates(4096, state.range(0) != 0);
    lookup.timeZoneForCoordinate(0, 0); // loads
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lon] = points[i++ & 4095];
        benchmark::DoNotOptimize(lookup.timeZoneForCoordinate(lat, lon));
    }
}
BENCHMARK(BM_GazetteerTimeZoneLookup)->Arg(0)->Arg(1)->ArgName("nearPlaces");

void BM_GazetteerSearch(benchmark::State& state, const char* query) {
    const Gazetteer& g = Gazetteer::shared();
    g.search("warm-up", 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.search(query, 10));
}
BENCHMARK_CAPTURE(BM_GazetteerSearch, exact, "paris")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GazetteerSearch, accented, "Zürich")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GazetteerSearch, oneLetter, "s")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GazetteerSearch, substringScan, "ngyearbye")->Unit(benchmark::kMicrosecond);

void BM_CalendarComponents(benchmark::State& state) {
    const Calendar cal = state.range(0) ? Calendar(*TimeZone::named("Europe/Paris")) : Calendar(TimeZone::gmt());
    double t = 1.7e9;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cal.components(Instant(t)));
        t += 3607.0;
    }
}
BENCHMARK(BM_CalendarComponents)->Arg(0)->Arg(1)->ArgName("icuZone");

void BM_CalendarDateFromComponents(benchmark::State& state) {
    const Calendar cal = state.range(0) ? Calendar(*TimeZone::named("Europe/Paris")) : Calendar(TimeZone::gmt());
    DateComponents c;
    c.year = 2024;
    c.month = 3;
    int day = 0;
    for (auto _ : state) {
        c.day = day++ % 400;
        benchmark::DoNotOptimize(cal.dateFromComponents(c));
    }
}
BENCHMARK(BM_CalendarDateFromComponents)->Arg(0)->Arg(1)->ArgName("icuZone");

// A zone's offset at a moment, from the system's tz database (steps of an hour through the years,
// so the lookups cross changes). Goal: under a microsecond on average.
void BM_TimeZoneOffset(benchmark::State& state, const char* id) {
    const TimeZone zone = *TimeZone::named(id);
    double t = 1.7e9;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zone.secondsFromGMT(Instant(t)));
        t += 3607.0;
    }
    state.counters["goal_ns"] = 1000;
}
BENCHMARK_CAPTURE(BM_TimeZoneOffset, newYork, "America/New_York");
BENCHMARK_CAPTURE(BM_TimeZoneOffset, almaty, "Asia/Almaty");

// A zone's first use: its TZif file read and checked, and the zone made for ICU. Each round names
// the database folder differently (a link to it, never named twice in the process, repetitions
// included), so that nothing is cached from an earlier round.
// Goal: 2 ms, under 1% of the first frame's budget (cctz lays out 400 years of a zone's summer-time
// rule when it reads the file; that is most of it).
void BM_TimeZoneFirstUse(benchmark::State& state, const char* id) {
    const std::string database = SystemTimeZone::databaseDirectory();
    const auto links = std::filesystem::temp_directory_path() / ("tarvo-zone-links-" + std::to_string(getpid()));
    std::filesystem::create_directories(links);
    const char* previous = std::getenv("TZDIR");
    const std::string restore = previous ? previous : "";
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto link = links / std::to_string(round++);
        std::filesystem::create_directory_symlink(database, link);
        setenv("TZDIR", link.c_str(), 1);
        state.ResumeTiming();
        const auto zone = TimeZone::named(id);
        benchmark::DoNotOptimize(zone->secondsFromGMT(Instant(1.7e9)));
    }
    if (restore.empty())
        unsetenv("TZDIR");
    else
        setenv("TZDIR", restore.c_str(), 1);
    std::filesystem::remove_all(links);
    state.counters["goal_us"] = 2000;
}
BENCHMARK_CAPTURE(BM_TimeZoneFirstUse, paris, "Europe/Paris")->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TimeZoneFirstUse, almaty, "Asia/Almaty")->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tarvo
