// The map screen's costs: recomputing the plan paths for a new day (overlay geometry alone, and with
// the sky samples the screen computes), one paint of the overlay, and one full frame of map and
// overlay with the tiles in memory, at device pixel ratio 2.
#include "astronomy/SunObject.h"
#include "mapviews/MapOverlayView.h"
#include "platform/map/MapView.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

namespace tarvo {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
const QSize kOverlaySize(390, 530);
const Location kParis(48.8566, 2.3522);

std::vector<TRARSkyObjectPosition> hourly(double dayStart)
{
    SunObject sun;
    std::vector<TRARSkyObjectPosition> samples;
    for (int h = 0; h <= 24; ++h) {
        const Instant at(dayStart + h * 3600.0);
        TRARSkyObjectPosition p(sun.horizontalCoordinatesForTime(at, kParis), at);
        p.setIsMajorPosition(true);
        samples.push_back(p);
    }
    return samples;
}

// An overlay as the map screen sets it up, with a summer day of Paris.
struct Scene {
    Scene()
    {
        overlay.resize(kOverlaySize);
        applyMapScreenStyle(overlay);
        overlay.setShowsCompassRing(true);
        overlay.setShowsEquinoxPath(true);
        overlay.setShowsSummerSolsticePath(true);
        overlay.setShowsWinterSolsticePath(true);
        day = hourly(1781308800);       // 2026-06-13
        equinox = hourly(1773964800);   // 2026-03-20
        june = hourly(1782000000);      // 2026-06-21
        december = hourly(1797811200);  // 2026-12-21
        setDay();
        overlay.setCurrentAngle(124);
        overlay.setCurrentAltitude(55);
        overlay.setEquinoxCurrentPosition(equinox[15]);
        overlay.setSummerSolsticeCurrentPosition(june[15]);
        overlay.setWinterSolsticeCurrentPosition(december[15]);
    }
    void setDay()
    {
        overlay.setHValue(-0.8333);
        overlay.setAngleAtRise(-36.0);
        overlay.setAngleAtSet(216.0);
        overlay.setSetBeforeRise(false);
        overlay.setSkyObjectPositions(day);
        overlay.setEquinoxRiseAngle(0);
        overlay.setEquinoxSetAngle(180);
        overlay.setSummerSolsticeRiseAngle(-36);
        overlay.setSummerSolsticeSetAngle(216);
        overlay.setWinterSolsticeRiseAngle(36);
        overlay.setWinterSolsticeSetAngle(144);
        overlay.setEquinoxPathPositions(equinox);
        overlay.setSummerSolsticePathPositions(june);
        overlay.setWinterSolsticePathPositions(december);
    }
    MapOverlayView overlay;
    std::vector<TRARSkyObjectPosition> day, equinox, june, december;
};

void BM_PlanPathsForNewDay(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.setDay();
}
BENCHMARK(BM_PlanPathsForNewDay)->Unit(benchmark::kMicrosecond);

// The same with the four days' 100 sky samples and four rise and set searches computed first.
void BM_PlanPathsForNewDayWithSamples(benchmark::State& state)
{
    Scene scene;
    SunObject sun;
    for (auto _ : state) {
        scene.day = hourly(1781308800);
        scene.equinox = hourly(1773964800);
        scene.june = hourly(1782000000);
        scene.december = hourly(1797811200);
        for (double d : {1781308800.0, 1773964800.0, 1782000000.0, 1797811200.0})
            benchmark::DoNotOptimize(sun.riseSetTimesForDate(Instant(d + 43200), kParis));
        scene.setDay();
    }
}
BENCHMARK(BM_PlanPathsForNewDayWithSamples)->Unit(benchmark::kMicrosecond);

void BM_OverlayPaint(benchmark::State& state)
{
    Scene scene;
    QImage image(kOverlaySize * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        scene.overlay.drawRect(painter, QRectF(QPointF(0, 0), QSizeF(kOverlaySize)));
    }
}
BENCHMARK(BM_OverlayPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Tiles handed over at once, as from the memory of an earlier frame.
class ReadyTiles : public TileSource {
public:
    void setWantedTiles(const std::vector<TileKey>& tiles) override
    {
        for (const TileKey& key : tiles) {
            QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor((key.x * 37) % 256, (key.y * 53) % 256, 180));
            emit tileLoaded(key, image);
        }
    }
    QString attribution() const override { return QStringLiteral("\u00A9 OpenStreetMap contributors"); }
};

// Arguments: heading in degrees.
void BM_MapFrameCachedTiles(benchmark::State& state)
{
    Scene scene;
    MapView map;
    map.resize(kOverlaySize);
    map.setTileSource(std::make_unique<ReadyTiles>());
    map.setRegion(map.regionThatFits({{48.8566, 2.3522}, {0.0025, 0.0025}}), false);
    map.setCameraHeading(static_cast<double>(state.range(0)));
    map.setMarkedCoordinate(MapCoordinate{48.8566, 2.3522});
    scene.overlay.setHeading(static_cast<double>(state.range(0)));
    QImage image(kOverlaySize * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    const QRectF rect(QPointF(0, 0), QSizeF(kOverlaySize));
    for (auto _ : state) {
        QPainter painter(&image);
        map.drawMap(painter, rect);
        scene.overlay.drawRect(painter, rect);
    }
    state.counters["tiles"] = map.lastFrame().rasterTiles;
}
BENCHMARK(BM_MapFrameCachedTiles)->Arg(0)->Arg(90)->Arg(30)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A frame in the middle of a zoom gesture: every frame shows the tiles at a new scale.
void BM_MapFrameWhileZooming(benchmark::State& state)
{
    Scene scene;
    MapView map;
    map.resize(kOverlaySize);
    map.setTileSource(std::make_unique<ReadyTiles>());
    map.setRegion(map.regionThatFits({{48.8566, 2.3522}, {0.0025, 0.0025}}), false);
    const double zoom = map.zoomLevel();
    QImage image(kOverlaySize * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    const QRectF rect(QPointF(0, 0), QSizeF(kOverlaySize));
    int step = 0;
    for (auto _ : state) {
        map.setZoomLevel(zoom + 0.01 * (++step % 20));
        QPainter painter(&image);
        map.drawMap(painter, rect);
        scene.overlay.drawRect(painter, rect);
    }
}
BENCHMARK(BM_MapFrameWhileZooming)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace tarvo
