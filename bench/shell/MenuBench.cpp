// The side menu over the real modules, as a new user meets them (simulated camera and position,
// no tile server), painted as the window shows them: into the window's own surface at device pixel
// ratio 2 (QT_SCALE_FACTOR=2 unless the environment sets a ratio). BM_FirstVisit is a row's tap to
// the module painted when that module was never opened; BM_SwitchModules is one switch between two
// modules already visited; BM_PanoramaDrag is one frame of a drag across the panorama screen (the
// camera turned, the whole window painted: picture, overlay, labels, controls); BM_VisitEveryModule
// visits all seven modules once and reports the process's resident memory and its high-water mark.
// Each figure carries its goal (goal_ms, goal_MB) so that a regression shows.
#include "bench/HeadlessBenchmarks.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/panorama/PanoramaView.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/NavigationMenuTableViewController.h"

#include <QCoreApplication>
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

// A line of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix(key);
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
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

using Menu = NavigationMenuTableViewController;

// First, so that its high-water mark is the tour's own.
void BM_VisitEveryModule(benchmark::State& state) {
    double rss = 0;
    for (auto _ : state) {
        MenuFixture f;
        visitAll(f);
        rss = std::max(rss, statusMegabytes("VmRSS:"));
    }
    state.counters["rss_MB"] = rss;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
    state.counters["goal_MB"] = 150;
}
BENCHMARK(BM_VisitEveryModule)->Iterations(1)->Unit(benchmark::kMillisecond);

// A first visit: a new menu over the camera screen, then the row's tap to the module painted.
void BM_FirstVisit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<MenuFixture>();
        state.ResumeTiming();
        f->choose(static_cast<int>(state.range(0)));
        state.PauseTiming();
        f.reset();
        UiHarness::settle();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 250;
}
BENCHMARK(BM_FirstVisit)
    ->Arg(Menu::RowMap)
    ->Arg(Menu::RowStreetView)
    ->Arg(Menu::RowCalendar)
    ->Arg(Menu::RowShadowLength)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    state.counters["goal_ms"] = 100;
}
// Map <-> calendar, camera <-> map, panorama <-> shadow length.
BENCHMARK(BM_SwitchModules)
    ->Args({Menu::RowMap, Menu::RowCalendar})
    ->Args({Menu::RowARView, Menu::RowMap})
    ->Args({Menu::RowStreetView, Menu::RowShadowLength})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One frame of a drag on the panorama screen: 0 turns the camera (a sideways drag), 1 tilts it (an
// upward or downward drag), 2 both; then the whole window is painted into its surface.
void BM_PanoramaDrag(benchmark::State& state) {
    MenuFixture f;
    f.choose(Menu::RowStreetView);
    auto* view = f.window->findChild<PanoramaView*>();
    QElapsedTimer waited;
    waited.start();
    while (view && !view->panorama() && waited.elapsed() < 20000) {
        PanoramaView::waitForPendingWork();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!view || !view->panorama()) {
        state.SkipWithError("the panorama screen showed no panorama");
        return;
    }
    UiHarness::settle();
    const int direction = static_cast<int>(state.range(0));
    double step = 0;
    for (auto _ : state) {
        step = step > 40 ? -40 : step + 1.3;
        PanoramaCamera camera = view->camera();
        if (direction != 1)
            camera.heading += 1.7;
        if (direction != 0)
            camera.pitch = step / 2;
        view->setCamera(camera);
        f.window->repaint();
    }
    state.counters["goal_ms"] = 8;
    state.counters["ratio"] = f.window->devicePixelRatio();
}
BENCHMARK(BM_PanoramaDrag)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tarvo

int main(int argc, char** argv) {
    // A new user's folders, none of the machine's own: the panorama sample set, the reminders'
    // store and the map's cache go to a temporary home.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + "/" + name).toUtf8());
    qputenv("TARVO_SIMULATED_CAMERA", "1");
    // the ratio of a phone's screen, unless the run asks for another
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR") && !qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"))
        qputenv("QT_SCALE_FACTOR", "2");
    return tarvo::bench::runBenchmarksHeadless(argc, argv);
}
