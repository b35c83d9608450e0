// The side menu over the real modules, as a new user meets them (simulated camera and position,
// no tile server): BM_SwitchModules is one switch between two modules already visited (the row's
// tap to the new module painted); BM_VisitEveryModule visits all seven modules once and reports the
// process's resident memory afterwards (counter rss_MB).
#include "platform/assets/SceneIdentifiers.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/NavigationMenuTableViewController.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>

namespace tarvo {
namespace {

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct MenuFixture {
    std::unique_ptr<PhoneWindow> window;
    NavigationMenuTableViewController* menu = nullptr;
    RevealViewController* reveal = nullptr;

    MenuFixture() {
        PreferenceStore::standard().setString(TRMapTileURLTemplatePreferenceKey, ""); // no network
        CustomWalkthroughView::setAllWalkthroughFlags(true);
        Storyboard* main = Storyboard::named(kStoryboardMain);
        menu = main->instantiate<NavigationMenuTableViewController>(kSceneNavigationMenuTableViewController);
        reveal = new RevealViewController(menu, main->instantiateViewControllerWithIdentifier(kSceneARViewController));
        window = UiHarness::showInWindow(reveal);
        UiHarness::settle();
    }
    // A row's tap, and the window painted as it then stands.
    void choose(int row) {
        reveal->setRearOpen(true, false);
        menu->tableViewDidSelectRowAtIndexPath(row);
        UiHarness::settle();
        window->repaint();
    }
};

void visitAll(MenuFixture& f) {
    for (int row : {NavigationMenuTableViewController::RowMap, NavigationMenuTableViewController::RowStreetView,
                    NavigationMenuTableViewController::RowCalendar, NavigationMenuTableViewController::RowNotifications,
                    NavigationMenuTableViewController::RowShadowLength, NavigationMenuTableViewController::RowFeedback,
                    NavigationMenuTableViewController::RowARView})
        f.choose(row);
}

void BM_SwitchModules(benchmark::State& state) {
    MenuFixture f;
    visitAll(f);
    const int a = static_cast<int>(state.range(0));
    const int b = static_cast<int>(state.range(1));
    bool first = true;
    for (auto _ : state) {
        f.choose(first ? a : b);
        first = !first;
    }
}
// Map <-> calendar, camera <-> map, panorama <-> shadow length.
BENCHMARK(BM_SwitchModules)
    ->Args({NavigationMenuTableViewController::RowMap, NavigationMenuTableViewController::RowCalendar})
    ->Args({NavigationMenuTableViewController::RowARView, NavigationMenuTableViewController::RowMap})
    ->Args({NavigationMenuTableViewController::RowStreetView, NavigationMenuTableViewController::RowShadowLength})
    ->Unit(benchmark::kMillisecond);

void BM_VisitEveryModule(benchmark::State& state) {
    double rss = 0;
    for (auto _ : state) {
        MenuFixture f;
        visitAll(f);
        rss = std::max(rss, residentMegabytes());
    }
    state.counters["rss_MB"] = rss;
}
BENCHMARK(BM_VisitEveryModule)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvo

int main(int argc, char** argv) {
    // A new user's folders, none of the machine's own: the panorama sample set, the reminders'
    // store and the map's cache go to a temporary home.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + "/" + name).toUtf8());
    qputenv("TARVO_SIMULATED_CAMERA", "1");
    return tarvo::UiHarness::runHeadless(argc, argv, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
