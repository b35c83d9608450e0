// The saved-place store: listing reads every place file; saving and deleting find a place's own
// file by coordinate through an index of the folder, so their cost should not grow with the number
// of places. These show both for a folder of N places.
#include "services/TRLocationPersistenceManager.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace tarvo;
namespace fs = std::filesystem;

std::shared_ptr<TRLocation> placeNumber(int i) {
    auto placemark = std::make_shared<Placemark>(Location(-60.0 + i * 0.01, 10.0 + i * 0.013));
    placemark->locality = "Town " + std::to_string(i);
    placemark->formattedAddressLines = {"Town " + std::to_string(i), "Region", "Country"};
    placemark->timeZone = TimeZone::named("Europe/Berlin");
    auto place = TRLocation::initWithPlacemark(placemark);
    place->setNickname("Place " + std::to_string(i));
    place->setNotes("Notes of place " + std::to_string(i));
    return place;
}

struct Folder {
    explicit Folder(int places)
        : path(fs::temp_directory_path() /
               ("tarvo-services-bench-" + std::to_string(::getpid()) + "-" + std::to_string(places))),
          store(path) {
        fs::remove_all(path);
        for (int i = 0; i < places; ++i)
            store.persistLocation(placeNumber(i), false);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
    TRLocationPersistenceManager store;
};

void BM_ListSavedPlaces(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(folder.store.savedLocations());
}
BENCHMARK(BM_ListSavedPlaces)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RewriteOnePlace(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    auto place = placeNumber(static_cast<int>(state.range(0)) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(folder.store.persistLocation(place, true));
}
BENCHMARK(BM_RewriteOnePlace)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Saving a place that is not saved yet (and deleting it again, untimed): the store must make sure
// no file holds its coordinate. Goal: the same cost at 10, 100 and 1000 places.
void BM_SaveNewPlace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Folder folder(count);
    int next = count;
    for (auto _ : state) {
        auto place = placeNumber(next++);
        benchmark::DoNotOptimize(folder.store.persistLocation(place, false));
        state.PauseTiming();
        folder.store.deleteLocation(place);
        state.ResumeTiming();
    }
    state.SetLabel("goal: the same at every count");
}
BENCHMARK(BM_SaveNewPlace)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PlaceHashAndAddress(benchmark::State& state) {
    auto place = placeNumber(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(place->hash());
        benchmark::DoNotOptimize(place->formattedAddress());
    }
}
BENCHMARK(BM_PlaceHashAndAddress);

} // namespace
