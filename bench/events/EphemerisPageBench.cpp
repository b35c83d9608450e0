// One step of a day on the solar and the lunar page at 390 x 844 points, device pixel ratio 2: the
// day's record is computed again for London (zones from the gazetteer, as the program runs) and the
// whole page, bar and panels, is painted into an image.
#include "events/LunarEphemerisViewController.h"
#include "events/SolarEphemerisViewController.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "platform/core/TimeZone.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/UiHarness.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "services/TRSettingsManager.h"
#include "shell/LocationScreenServices.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace tarvo {
namespace {

// The services of one run over a private folder, with London selected.
struct Bench {
    Bench()
        : folder(), path(folder.path().toStdString()), standard(path / "preferences.plist"),
          group(path / "group.preferences.plist"), settings(standard, group),
          device(std::make_shared<FakeLocationDevice>()), manager(device, &settings), store(path / "SavedLocations") {
        TimeZoneLookup::setShared(std::make_shared<GazetteerTimeZoneLookup>());
        LocationScreenServices::install(&manager, &store, &settings);
        auto placemark = std::make_shared<Placemark>(Location(51.5074, -0.1278));
        placemark->locality = "London";
        placemark->timeZone = TimeZone::named("Europe/London");
        manager.setSelectedLocation(TRLocation::initWithPlacemark(placemark));
    }
    ~Bench() {
        LocationScreenServices::reset();
        TimeZoneLookup::setShared(nullptr);
    }
    QTemporaryDir folder;
    std::filesystem::path path;
    PreferenceStore standard;
    PreferenceStore group;
    TRSettingsManager settings;
    std::shared_ptr<FakeLocationDevice> device;
    TRLocationManager manager;
    TRLocationPersistenceManager store;
};

void BM_StepDay(benchmark::State& state) {
    Bench bench;
    EphemerisPageViewController* page = nullptr;
    if (state.range(0) == 0)
        page = new SolarEphemerisViewController;
    else
        page = new LunarEphemerisViewController;
    page->setSelectedDate(Instant(1718967600)); // 2024-06-21 12:00 in London
    auto window = UiHarness::showInWindow(page);
    UiHarness::settle();

    const double dpr = 2;
    QImage image(QSize(page->width(), page->height()) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    int direction = 1;
    for (auto _ : state) {
        page->stepDay(direction); // forth and back, so every step is an ordinary summer day
        direction = -direction;
        if (state.range(1) == 0)
            continue;
        QPainter painter(&image);
        page->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::string(state.range(0) == 0 ? "solar" : "lunar") +
                   (state.range(1) == 0 ? ", texts only" : ", texts and painting"));
}
// Arguments: the page (0 solar, 1 lunar), whether the page is painted after the step.
BENCHMARK(BM_StepDay)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tarvo
