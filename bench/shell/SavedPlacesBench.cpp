// The saved places with 10, 100 and 1000 places in the store: opening the list (from making the
// screen to its first painted frame; goal: under 50 ms at 1000) and saving one more place, the
// first save after the program starts and a later one (goal: the same cost at every size). On a
// loaded machine compare the CPU column. The saves' figures hold the file system's own work
// (creating, syncing and removing files in a folder of that size, which grows with it on a disk);
// TMPDIR=/dev/shm leaves it out and shows the store's own.
#include "platform/ui/UiHarness.h"
#include "platform/ui/ViewController.h"
#include "services/TRLocationPersistenceManager.h"
#include "shell/LoadLocationTableViewController.h"
#include "shell/LocationScreenServices.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace tarvo {
namespace {

std::shared_ptr<TRLocation> numberedPlace(int i) {
    auto placemark = std::make_shared<Placemark>(Location(-60.0 + i * 0.01, 10.0 + i * 0.013));
    placemark->locality = "Town " + std::to_string(i);
    placemark->formattedAddressLines = {"Street " + std::to_string(i), "Town " + std::to_string(i), "Country"};
    auto place = TRLocation::initWithPlacemark(placemark);
    place->setNickname("Place " + std::to_string(i));
    return place;
}

std::filesystem::path storeFolder(const QTemporaryDir& folder) {
    return std::filesystem::path(folder.path().toStdString()) / "SavedLocations";
}

void fillStore(TRLocationPersistenceManager& store, int count) {
    for (int i = 0; i < count; ++i)
        store.persistLocation(numberedPlace(i), false);
}

// CPU time of the calling thread, in ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_OpenSavedPlaces(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    TRLocationPersistenceManager store(storeFolder(folder));
    fillStore(store, count);
    LocationScreenServices::install(nullptr, &store, nullptr);
    auto window = UiHarness::showInWindow(new ViewController);
    UiHarness::settle();
    auto open = [&] {
        auto* list = new LoadLocationTableViewController;
        window->rootViewController()->presentViewController(list, false);
        UiHarness::settle();
        benchmark::DoNotOptimize(window->grab());
        return list;
    };
    open()->dismissViewControllerAnimated(false); // fonts and pictures loaded once, as in the program
    UiHarness::settle();
    for (auto _ : state) {
        auto* list = open();
        state.PauseTiming();
        list->dismissViewControllerAnimated(false);
        UiHarness::settle();
        state.ResumeTiming();
    }
    window.reset();
    UiHarness::settle();
    LocationScreenServices::reset();
    state.SetLabel(count == 1000 ? "goal < 50 ms" : "");
}
BENCHMARK(BM_OpenSavedPlaces)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One more place saved, as the save popup does; the store keeps its size (the place is deleted again
// untimed). `afterStart`: each save is the first of a store just opened, as after the program starts.
// Beside the time: the save's CPU time (`save_cpu_ms`), and at 100 and 1000 places that figure
// against the one at 10 (goal: the same, within the noise of the file system).
void saveOneMore(benchmark::State& state, bool afterStart) {
    static std::map<bool, double> atTen;
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    auto store = std::make_unique<TRLocationPersistenceManager>(storeFolder(folder));
    fillStore(*store, count);
    int next = count;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (afterStart)
            store = std::make_unique<TRLocationPersistenceManager>(storeFolder(folder));
        auto place = numberedPlace(next++);
        state.ResumeTiming();
        const double start = threadCpuMs();
        benchmark::DoNotOptimize(store->persistLocation(place, false));
        cpu += threadCpuMs() - start;
        state.PauseTiming();
        store->deleteLocation(place);
        state.ResumeTiming();
    }
    const double perSave = cpu / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["save_cpu_ms"] = perSave;
    if (count == 10) {
        atTen[afterStart] = perSave;
        state.SetLabel("goal: the same at 100 and 1000");
    } else if (atTen.count(afterStart) && atTen[afterStart] > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2fx the save at 10 (goal 1x)", perSave / atTen[afterStart]);
        state.SetLabel(text);
    }
}
void BM_SavePlaceFirstAfterStart(benchmark::State& state) { saveOneMore(state, true); }
void BM_SavePlaceLater(benchmark::State& state) { saveOneMore(state, false); }
BENCHMARK(BM_SavePlaceFirstAfterStart)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SavePlaceLater)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace tarvo
