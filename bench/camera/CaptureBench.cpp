// Camera capture and recording costs: encoding one recorded frame of the 390 x 844 screen at twice
// its points (780 x 1688: colour conversion and H.264), the simulated camera's backdrop, and a
// frame through the latest-frame slot.
#include "bench/HeadlessBenchmarks.h"
#include "platform/camera/LatestFrameSlot.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/motion/DeviceAttitude.h"
#include "platform/recording/VideoEncoder.h"
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <cstdlib>
#include <algorithm>
#include <vector>
#include <benchmark/benchmark.h>

namespace tarvo {
namespace {

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Screens as a recording sees them: the camera backdrop moving with the device, a bright path and
// a marker over it, different from one frame to the next.
std::vector<QImage> recordedScreens(int count) {
    std::vector<QImage> screens;
    for (int i = 0; i < count; ++i) {
        QImage image(780, 1688, QImage::Format_ARGB32_Premultiplied);
        SimulatedCamera::drawBackdrop(image, gravityForAttitude(attitudeForPose({0, 10 + i * 0.3, i * 0.2 - 3})));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xFB, 0xE8, 0x5D), 6));
        QPainterPath path;
        path.moveTo(0, 1300 - i * 2);
        path.cubicTo(260, 300 + i, 520, 300 - i, 780, 1300 + i * 2);
        painter.drawPath(path);
        painter.setBrush(QColor(0xFB, 0xE8, 0x5D));
        painter.drawEllipse(QPointF(300 + i * 4, 520), 40, 40);
        painter.fillRect(QRect(0, 1500, 780, 188), QColor(0x0F, 0x1C, 0x2C, 220));
        screens.push_back(image);
    }
    return screens;
}

// One recorded frame: colour conversion to YUV and H.264 encoding (libx264, as recordings use),
// written to an MP4 file. Measured in wall time, as the recorder's worker experiences it.
void BM_EncodeRecordedFrame(benchmark::State& state) {
    const std::vector<QImage> screens = recordedScreens(30);
    QTemporaryDir folder;
    VideoEncoder encoder;
    std::string error;
    if (!encoder.open(folder.filePath(QStringLiteral("bench.mp4")).toStdString(), QSize(780, 1688), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (!encoder.encode(screens[static_cast<std::size_t>(n % 30)], n / 30.0, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        ++n;
    }
    encoder.finish(&error);
    state.SetLabel(VideoEncoder::defaultCodecName());
}
BENCHMARK(BM_EncodeRecordedFrame)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond)->UseRealTime();

// One simulated camera frame: the backdrop for a device that keeps moving.
void BM_SimulatedBackdrop(benchmark::State& state) {
    QImage image(SimulatedCamera::kFrameWidth, SimulatedCamera::kFrameHeight, QImage::Format_RGB32);
    double pitch = 0;
    for (auto _ : state) {
        pitch = pitch > 30 ? -30 : pitch + 0.7;
        SimulatedCamera::drawBackdrop(image, gravityForAttitude(attitudeForPose({0, pitch, pitch / 3})));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SimulatedBackdrop)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The capture callback's whole work per frame: one reference swapped into the slot.
void BM_FrameSlotStore(benchmark::State& state) {
    LatestFrameSlot slot;
    QImage pixels(540, 1170, QImage::Format_RGB32);
    const CameraFrame frames[2] = {CameraFrame(pixels), CameraFrame(pixels.copy())};
    int i = 0;
    for (auto _ : state)
        slot.store(frames[i++ & 1]);
}
BENCHMARK(BM_FrameSlotStore)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace tarvo

int main(int argc, char** argv) {
    // the modules of this build tree, unless the caller names another folder
    setenv("TARVO_MODULE_DIR", TARVO_MODULE_BUILD_DIR, 0);
    return tarvo::bench::runBenchmarksHeadless(argc, argv);
}
