// One frame of the whole camera screen at 390 x 844 points, device pixel ratio 2: the attitude
// becomes the camera matrix and the markers move (a display-link tick), then the screen is painted
// as the window shows it: the camera picture (the simulated camera's backdrop), the overlay with its
// paths and hour labels, the markers, the header, the bars and the controls (also under the tutorial's
// dimmed layer, as a new user first meets it). Its goal: a device
// moving at 60 frames a second keeps under half a core (8.3 ms a frame). And the screen left alone:
// how many times a second it paints while the device lies still (goal: none).
#include "ARScreenTestSupport.h"
#include "bench/HeadlessBenchmarks.h"
#include "platform/core/Angles.h"
#include "platform/ui/TimeOfDaySlider.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace tarvo {
namespace {

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_CameraScreenFrame(benchmark::State& state) {
    const bool tutorial = state.range(1) == 2;
    test::ScreenBench bench(!tutorial);
    ARViewController& screen = *bench.screen;
    screen.timeSlider()->setMinute(17 * 60 + 30);
    screen.timeSliderValueChanged();
    const auto& place = bench.view().selectedLocation();
    const auto sun = bench.view().skyObject()->horizontalCoordinatesForTime(*bench.view().selectedPositionTime(),
                                                                            place->clLocation());
    const double yaw0 = sun ? sun->azimuth() * kDegreesPerRadian : 280;
    const double pitch = sun ? sun->altitude() * kDegreesPerRadian - 12 : 20;
    bench.device->setPose({yaw0, pitch, 0});
    bench.clock->step(1);
    test::waitUntil([&] { return screen.mostRecentFrame().isValid(); });
    UiHarness::settle();

    QWidget* window = bench.window.get();
    const double dpr = 2;
    QImage image(static_cast<int>(window->width() * dpr), static_cast<int>(window->height() * dpr),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    double swing = 0;
    for (auto _ : state) {
        // the device keeps moving a little, so every frame moves the markers and the paths
        swing = swing > 4 ? -4 : swing + 0.4;
        bench.device->setPose({yaw0 + swing, pitch, state.range(0) ? swing : 0});
        bench.clock->step(1);
        QPainter painter(&image);
        QWidget* part = state.range(1) == 1 ? static_cast<QWidget*>(screen.arView()) : window;
        part->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["goal_ms"] = 1000.0 / 60 / 2;
}
// Arguments: the roll (0 = the device held upright, 1 = turning about its axis as well) and what is
// painted (0 = the whole window, 1 = the camera view alone: picture, overlay and markers, 2 = the
// whole window under the tutorial's first bubble). The CPU column is the GUI thread's own time for
// the frame; the capture queue works beside it.
BENCHMARK(BM_CameraScreenFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

// A second of display-link ticks (60) with the device lying still, the camera's own timer running:
// the paints of the camera picture, the overlay and the markers per second.
void BM_CameraScreenStill(benchmark::State& state) {
    test::ScreenBench bench;
    ARView& view = bench.view();
    bench.device->setPose({200, 15, 0});
    bench.clock->step(1);
    test::waitUntil([&] { return bench.screen->mostRecentFrame().isValid(); });
    UiHarness::settle();
    PaintCounter counter;
    for (QWidget* w : {static_cast<QWidget*>(view.captureView()), static_cast<QWidget*>(view.arDrawingView()),
                       static_cast<QWidget*>(view.markerLayer())})
        w->installEventFilter(&counter);
    auto tickFor = [&](int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            bench.clock->step(1);
            QEventLoop wait;
            QTimer::singleShot(1000 / 60, &wait, &QEventLoop::quit);
            wait.exec();
        }
    };
    tickFor(30); // what the pose change above still paints
    counter.paints = 0;
    for (auto _ : state)
        tickFor(60);
    state.counters["repaints_per_s"] = static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    state.counters["goal_repaints_per_s"] = 0;
}
BENCHMARK(BM_CameraScreenStill)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tarvo

int main(int argc, char** argv) { return tarvo::bench::runBenchmarksHeadless(argc, argv); }
