// One frame of the camera sky view at 390 x 844 points, device pixel ratio 2: the device attitude
// becomes the camera matrix, every marker and path sample is projected, and the overlay (paths,
// dots, horizon, 108 labels) and the markers are painted into an image.
#include "CameraTestSupport.h"
#include "astronomy/SunObject.h"
#include "bench/HeadlessBenchmarks.h"
#include "platform/core/Angles.h"
#include "platform/ui/Animation.h"
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>
#include <benchmark/benchmark.h>

namespace tarvo {
namespace {

// The fastest repetition: the machine's own cost of a frame, least disturbed by other work.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_CameraFrame(benchmark::State& state) {
    test::CameraRig rig;
    ARView& view = *rig.view;
    view.configureProjection(0.0f, 0.5);
    view.displaySwitches().setShows(DisplaySwitch::Horizon, true);
    view.displaySwitches().setShows(DisplaySwitch::EquinoxPath, true);
    view.displaySwitches().setShows(DisplaySwitch::SummerSolsticePath, true);
    view.displaySwitches().setShows(DisplaySwitch::WinterSolsticePath, true);
    view.displaySwitches().setShows(DisplaySwitch::EquinoxSolsticeDates, true);
    view.setSelectedLocation(test::placeIn("Europe/Paris", 48.8566, 2.3522));
    view.setSkyObject(std::make_shared<SunObject>());
    view.setDate(test::at("Europe/Paris", 2024, 6, 10, 12));
    test::selectTime(view, test::at("Europe/Paris", 2024, 6, 10, 16, 30));
    view.setInForeground(true);
    rig.frameAt({225, 30, 0});

    const double dpr = 2;
    QImage image(static_cast<int>(390 * dpr), static_cast<int>(844 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    const QRectF rect(0, 0, 390, 844);
    double yaw = 225;
    double swing = 0;
    for (auto _ : state) {
        yaw = yaw > 235 ? 215 : yaw + 0.5; // the device keeps moving a little
        // roll: held still at the argument's angle, or (99) swinging by 0.4 degrees every frame
        swing = swing > 4 ? -4 : swing + 0.4;
        const double roll = state.range(1) == 99 ? swing : static_cast<double>(state.range(1));
        rig.device->setPose({yaw, 30, roll});
        rig.clock->step(1); // tick: attitude -> camera matrix -> markers and overlay matrix
        std::memset(image.bits(), 0, static_cast<std::size_t>(image.sizeInBytes()));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (state.range(0) & 1)
            view.arDrawingView()->drawRect(painter, rect);
        if (state.range(0) & 2)
            view.markerLayer()->paintSubviews(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Arguments: what is painted (3 = the whole frame; 1 = the overlay only; 2 = the markers only; 0 = tick
// and clear only), and the roll (degrees; 99 = a device turning about its axis all the time).
BENCHMARK(BM_CameraFrame)
    ->Args({3, 0})
    ->Args({3, 3})
    ->Args({3, 99})
    ->Args({1, 99})
    ->Args({2, 99})
    ->Args({0, 99})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The sun's day over Paris on 10 June 2024, the device facing south-west 30 degrees up: one frame made.
void showTheSunOverParis(test::CameraRig& rig) {
    ARView& view = *rig.view;
    view.setSelectedLocation(test::placeIn("Europe/Paris", 48.8566, 2.3522));
    view.setSkyObject(std::make_shared<SunObject>());
    view.setDate(test::at("Europe/Paris", 2024, 6, 10, 12));
    view.setInForeground(true);
    rig.frameAt({225, 30, 0});
}

// The overlay's parts on their own: the four paths with their dots, and the 108 labels.
void BM_OverlayParts(benchmark::State& state) {
    test::CameraRig rig;
    rig.view->configureProjection(0.0f, 0.5);
    showTheSunOverParis(rig);
    const ARDrawingView& overlay = *rig.view->arDrawingView();
    std::vector<TRAROverlayPath> paths{overlay.skyObjectPath(), overlay.equinoxPath(), overlay.summerSolsticePath(),
                                       overlay.winterSolsticePath()};
    std::vector<TRAROverlayText> labels = overlay.horizonLabels();
    for (const auto* l : {&overlay.skyObjectLabels(), &overlay.equinoxLabels(), &overlay.summerSolsticeLabels(),
                          &overlay.winterSolsticeLabels()})
        labels.insert(labels.end(), l->begin(), l->end());
    const ARMatrix4 m = overlay.projectionCameraTransform();
    QImage image(780, 1688, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const QRectF rect(0, 0, 390, 844);
    const float rotation = static_cast<float>(static_cast<double>(state.range(1)) * kRadiansPerDegree);
    for (auto _ : state) {
        std::memset(image.bits(), 0, static_cast<std::size_t>(image.sizeInBytes()));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (state.range(0) == 0)
            for (auto& p : paths)
                p.draw(painter, rect, m);
        else
            for (auto& l : labels)
                l.draw(painter, rect, m, rotation, 0, 20);
    }
}
BENCHMARK(BM_OverlayParts)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 3})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The projection alone: every sample of the four paths, the horizon and the labels.
void BM_ProjectAllSamples(benchmark::State& state) {
    test::CameraRig rig;
    showTheSunOverParis(rig);
    const ARDrawingView& overlay = *rig.view->arDrawingView();
    const ARMatrix4& m = overlay.projectionCameraTransform();
    for (auto _ : state) {
        double sum = 0;
        for (const auto* path :
             {&overlay.skyObjectPositions(), &overlay.equinoxSkyObjectPositions(),
              &overlay.summerSolsticeSkyObjectPositions(), &overlay.winterSolsticeSkyObjectPositions()})
            for (const auto& s : *path)
                sum += ARUtilities::getViewLocationOfHorizontalCoordinate(*s.coordinate(), QRectF(0, 0, 390, 844), m,
                                                                          false)
                           .x();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ProjectAllSamples)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
} // namespace tarvo

int main(int argc, char** argv) { return tarvo::bench::runBenchmarksHeadless(argc, argv); }
