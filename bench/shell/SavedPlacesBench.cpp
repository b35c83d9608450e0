// The saved-places list: from making the screen to its first painted frame, with 10, 100 and 1000
// places in the store (goal: under 50 ms at 1000; on a loaded machine compare the CPU column).
#include "platform/ui/UiHarness.h"
#include "platform/ui/ViewController.h"
#include "services/TRLocationPersistenceManager.h"
#include "shell/LoadLocationTableViewController.h"
#include "shell/LocationScreenServices.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace tarvo {
namespace {

void BM_OpenSavedPlaces(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    TRLocationPersistenceManager store(std::filesystem::path(folder.path().toStdString()) / "SavedLocations");
    for (int i = 0; i < count; ++i) {
        auto placemark = std::make_shared<Placemark>(Location(-60.0 + i * 0.01, 10.0 + i * 0.013));
        placemark->locality = "Town " + std::to_string(i);
        placemark->formattedAddressLines = {"Street " + std::to_string(i), "Town " + std::to_string(i), "Country"};
        auto place = TRLocation::initWithPlacemark(placemark);
        place->setNickname("Place " + std::to_string(i));
        store.persistLocation(place, false);
    }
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

} // namespace
} // namespace tarvo
