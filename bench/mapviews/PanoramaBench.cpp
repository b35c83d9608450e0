// One reprojected frame of the panorama view (a phone-sized view at ratio 2, on two workers), the
// lookup it reuses, and indexing the tags of a folder of 1000 photos.
#include "platform/panorama/PanoramaGenerator.h"
#include "platform/panorama/PanoramaIndex.h"
#include "platform/panorama/PanoramaRenderer.h"
#include "platform/panorama/PanoramaTags.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace tarvo {
namespace {

const QImage& source() {
    static const QImage image = generatePanoramaImage(QSize(4096, 2048), 200, 1);
    return image;
}

// A drag: every frame turns the camera, which reuses the lookup.
void BM_ReprojectedFrame(benchmark::State& state) {
    PanoramaRenderer renderer(static_cast<int>(state.range(0)));
    renderer.setSource(source(), 200);
    PanoramaCamera camera;
    camera.pitch = 12;
    renderer.render(camera, QSize(390, 844), 2.0);
    for (auto _ : state) {
        camera.heading += 1.7;
        benchmark::DoNotOptimize(renderer.render(camera, QSize(390, 844), 2.0).constBits());
    }
    state.counters["lookups"] = renderer.lookupBuilds();
}
BENCHMARK(BM_ReprojectedFrame)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A change of pitch or zoom: the lookup is built again, then the frame drawn.
void BM_FrameWithNewLookup(benchmark::State& state) {
    PanoramaRenderer renderer(static_cast<int>(state.range(0)));
    renderer.setSource(source(), 200);
    PanoramaCamera camera;
    for (auto _ : state) {
        camera.pitch = camera.pitch > 30 ? -30 : camera.pitch + 1.3;
        benchmark::DoNotOptimize(renderer.render(camera, QSize(390, 844), 2.0).constBits());
    }
}
BENCHMARK(BM_FrameWithNewLookup)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of 1000 tagged photos, made once.
const std::filesystem::path& photoFolder() {
    static QTemporaryDir dir;
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = std::filesystem::path(dir.path().toStdString()) / "Panoramas";
        std::filesystem::create_directories(f);
        const auto model = f / "model.jpg.tmp";
        generatePanoramaImage(QSize(128, 64), 0, 1).save(QString::fromStdString(model.string()), "JPG");
        for (int i = 0; i < 1000; ++i) {
            const auto file = f / ("photo-" + std::to_string(i) + ".jpg");
            std::filesystem::copy_file(model, file);
            writePanoramaTags(file, 40 + i * 1e-4, -3 - i * 1e-4, i % 360, 128, 64);
        }
        std::filesystem::remove(model);
        return f;
    }();
    return folder;
}

// A first look at the folder: every photo's tags are read and stored.
void BM_IndexTags1000(benchmark::State& state) {
    const auto& folder = photoFolder();
    QTemporaryDir cache;
    int run = 0;
    for (auto _ : state) {
        PanoramaIndex index(std::filesystem::path(cache.path().toStdString()) /
                            ("index-" + std::to_string(run++) + ".sqlite"));
        const PanoramaIndexResult result = index.update(folder);
        if (result.tagsRead != 1000 || result.panoramas.size() != 1000)
            state.SkipWithError("not every photo was indexed");
    }
}
BENCHMARK(BM_IndexTags1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Opening the folder again: everything comes from the index file.
void BM_IndexReopen1000(benchmark::State& state) {
    const auto& folder = photoFolder();
    QTemporaryDir cache;
    const auto file = std::filesystem::path(cache.path().toStdString()) / "index.sqlite";
    { PanoramaIndex(file).update(folder); }
    for (auto _ : state) {
        PanoramaIndex index(file);
        const PanoramaIndexResult result = index.update(folder);
        if (result.tagsRead != 0)
            state.SkipWithError("photos were read again");
    }
}
BENCHMARK(BM_IndexReopen1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tarvo
