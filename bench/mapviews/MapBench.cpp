// The map screen's costs: recomputing the plan paths for a new day (overlay geometry alone, and with
// the sky samples the screen computes), one paint of the overlay, and the map and overlay painted over
// the whole screen at device pixel ratio 2 with real PNG tiles: the first frame read from the tile
// server's disk cache and from an MBTiles file (reading, decoding, scaling), frames with the tiles in
// memory, and frames during a zoom (with the basemap alone: at one level, and a pinch over a country
// across tile levels). Each figure's goal is printed beside it.
#include "platform/core/Angles.h"
#include "astronomy/SunObject.h"
#include "mapviews/MapOverlayView.h"
#include "platform/map/MBTilesTileSource.h"
#include "platform/map/MapView.h"
#include "platform/map/NetworkTileSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <sqlite3.h>

namespace tarvo {
namespace {

const QSize kOverlaySize(390, 530);
const Location kParis(48.8566, 2.3522);

// CPU time of the calling thread (a frame's own work, without the time other processes took the core).
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The figure's goal, printed beside it.
void setGoal(benchmark::State& state, const char* goal) { state.SetLabel(std::string("goal ") + goal); }

std::vector<TRARSkyObjectPosition> hourly(double dayStart) {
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
    Scene() {
        overlay.resize(kOverlaySize);
        applyMapScreenStyle(overlay);
        overlay.displaySwitches().setShows(DisplaySwitch::CompassRing, true);
        overlay.displaySwitches().setShows(DisplaySwitch::EquinoxPath, true);
        overlay.displaySwitches().setShows(DisplaySwitch::SummerSolsticePath, true);
        overlay.displaySwitches().setShows(DisplaySwitch::WinterSolsticePath, true);
        day = hourly(1781308800);      // 2026-06-13
        equinox = hourly(1773964800);  // 2026-03-20
        june = hourly(1782000000);     // 2026-06-21
        december = hourly(1797811200); // 2026-12-21
        setDay();
        overlay.setCurrentAngle(124);
        overlay.setCurrentAltitude(55);
        overlay.setEquinoxCurrentPosition(equinox[15]);
        overlay.setSummerSolsticeCurrentPosition(june[15]);
        overlay.setWinterSolsticeCurrentPosition(december[15]);
    }
    void setDay() {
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

void BM_PlanPathsForNewDay(benchmark::State& state) {
    setGoal(state, "< 2 ms");
    Scene scene;
    for (auto _ : state)
        scene.setDay();
}
BENCHMARK(BM_PlanPathsForNewDay)->Unit(benchmark::kMicrosecond);

// The same with the four days' 100 sky samples and four rise and set searches computed first.
void BM_PlanPathsForNewDayWithSamples(benchmark::State& state) {
    setGoal(state, "< 5 ms");
    Scene scene;
    SunObject sun;
    for (auto _ : state) {
        scene.day = hourly(1781308800);
        scene.equinox = hourly(1773964800);
        scene.june = hourly(1782000000);
        scene.december = hourly(1797811200);
        for (double d : {1781308800.0, 1773964800.0, 1782000000.0, 1797811200.0})
            benchmark::DoNotOptimize(sun.riseSetTimesForDate(Instant(d + 43200), kParis, DayOffsets{}));
        scene.setDay();
    }
}
BENCHMARK(BM_PlanPathsForNewDayWithSamples)->Unit(benchmark::kMicrosecond);

void BM_OverlayPaint(benchmark::State& state) {
    setGoal(state, "< 4 ms");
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

// --- the map over the whole screen ---------------------------------------------------------------

const QSize kScreenSize(390, 844);
const MapCoordinateRegion kParisStreets{{48.8566, 2.3522}, {0.0025, 0.0025}};

// A street-map-like PNG tile (roads, blocks, a label): about the size and the decoding work of a real one.
QByteArray streetTilePng(const TileKey& key) {
    QRandomGenerator random(static_cast<quint32>(key.packed() ^ (key.packed() >> 32)));
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 14; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xD9, 0xD0, 0xC9 + random.bounded(20)));
        painter.drawRect(
            QRectF(random.bounded(256), random.bounded(256), 20 + random.bounded(60), 20 + random.bounded(60)));
    }
    for (int i = 0; i < 24; ++i) {
        painter.setPen(QPen(i % 5 == 0 ? QColor(0xF7, 0xCA, 0x8C) : Qt::white, 2 + random.bounded(8), Qt::SolidLine,
                            Qt::RoundCap));
        painter.drawLine(QPointF(random.bounded(256), random.bounded(256)),
                         QPointF(random.bounded(256), random.bounded(256)));
    }
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.drawText(QPointF(40 + random.bounded(100), 40 + random.bounded(180)), QStringLiteral("Rue de Rivoli"));
    painter.end();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

// The tiles the whole screen wants over central Paris.
std::vector<TileKey> screenTiles() {
    MapView map;
    map.resize(kScreenSize);
    map.setRegion(map.regionThatFits(kParisStreets), false);
    return map.wantedTiles();
}

// A tile server on the loopback address answering GET /{z}/{x}/{y}.png with street tiles, cacheable
// for a day; it lives only while the disk cache is filled.
class StreetTileServer : public QObject {
public:
    StreetTileServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
    }
    QString urlTemplate() const {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server_.serverPort());
    }

private:
    static void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        static const QRegularExpression path(QStringLiteral("^GET /(\\d+)/(\\d+)/(\\d+)\\.png "));
        const auto match = path.match(QString::fromLatin1(request));
        if (!match.hasMatch()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const QByteArray png =
            streetTilePng({match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()});
        const QByteArray date =
            QLocale::c()
                .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                .toLatin1() +
            " GMT";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=86400\r\nDate: " + date +
                      "\r\nLast-Modified: Sat, 12 Dec 2026 10:00:00 GMT\r\nContent-Length: " +
                      QByteArray::number(png.size()) + "\r\n\r\n" + png);
    }
    QTcpServer server_;
};

// A tile server's disk cache (filled by fetching from a loopback server, then closed) and an MBTiles
// file holding every tile the screen wants, made once.
struct TileStores {
    TileStores() {
        const std::vector<TileKey> tiles = screenTiles();
        {
            StreetTileServer server;
            cachedTemplate = server.urlTemplate();
            auto fetching = diskCache();
            int answered = 0;
            QObject::connect(fetching.get(), &TileSource::tileLoaded, [&] { ++answered; });
            QObject::connect(fetching.get(), &TileSource::tileFailed, [&] { ++answered; });
            fetching->setWantedTiles(tiles);
            QElapsedTimer timer;
            timer.start();
            while (answered < static_cast<int>(tiles.size()) && timer.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        mbtiles = folder.filePath(QStringLiteral("paris.mbtiles"));
        sqlite3* db = nullptr;
        sqlite3_open(mbtiles.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE metadata (name text, value text);"
                     "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
                     "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
                     "INSERT INTO metadata VALUES ('maxzoom', '19');",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr);
        for (const TileKey& key : tiles) {
            const QByteArray png = streetTilePng(key);
            bytes += png.size();
            sqlite3_reset(insert);
            sqlite3_bind_int(insert, 1, key.z);
            sqlite3_bind_int(insert, 2, key.x);
            sqlite3_bind_int(insert, 3, (1 << key.z) - 1 - key.y);
            sqlite3_bind_blob(insert, 4, png.constData(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    static TileStores& shared() {
        static TileStores stores;
        return stores;
    }
    std::unique_ptr<TileSource> diskCache() const {
        return std::make_unique<NetworkTileSource>(cachedTemplate, folder.filePath(QStringLiteral("cache")),
                                                   QStringLiteral("\u00A9 OpenStreetMap contributors"));
    }
    std::unique_ptr<TileSource> file() const { return std::make_unique<MBTilesTileSource>(mbtiles); }

    QTemporaryDir folder;
    QString cachedTemplate; // the closed server's: a tile missing from the cache fails at once
    QString mbtiles;
    qint64 bytes = 0;
};

// The whole screen: the map as the screen shows it, and the overlay over its square part.
struct Screen {
    explicit Screen(std::unique_ptr<TileSource> source, double heading = 0) {
        map.resize(kScreenSize);
        map.setRegion(map.regionThatFits(kParisStreets), false);
        map.setCameraHeading(heading);
        map.setTileSource(std::move(source));
        map.setMarkedCoordinate(MapCoordinate{48.8566, 2.3522});
        scene.overlay.setHeading(heading);
        image.setDevicePixelRatio(2.0);
    }
    // A frame; `mapNs`, when given, receives the nanoseconds the map took (without the overlay).
    void paint(qint64* mapNs = nullptr) {
        QPainter painter(&image);
        QElapsedTimer timer;
        timer.start();
        map.drawMap(painter, QRectF(QPointF(0, 0), QSizeF(kScreenSize)));
        if (mapNs)
            *mapNs = timer.nsecsElapsed();
        const double top = (kScreenSize.height() - kOverlaySize.height()) / 2.0;
        painter.translate(0, top);
        scene.overlay.drawRect(painter, QRectF(QPointF(0, 0), QSizeF(kOverlaySize)));
    }
    // Paints until no tile is on its way (every tile drawn, none failed): false after 5 s.
    bool paintUntilComplete() {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            paint();
            const MapView::FrameStats frame = map.lastFrame();
            if (frame.loadingTiles == 0)
                return frame.vectorTiles == 0;
            if (timer.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    Scene scene;
    MapView map;
    QImage image{kScreenSize * 2, QImage::Format_ARGB32_Premultiplied};
};

// The first complete frame of the screen after the map opens: every tile read and decoded.
void firstFrame(benchmark::State& state, const std::function<std::unique_ptr<TileSource>()>& source) {
    const TileStores& stores = TileStores::shared();
    int tiles = 0;
    for (auto _ : state) {
        Screen screen(source());
        if (!screen.paintUntilComplete()) {
            state.SkipWithError("some tiles did not come from the store");
            return;
        }
        tiles = screen.map.lastFrame().rasterTiles;
    }
    state.counters["tiles"] = tiles;
    state.counters["KiB"] = static_cast<double>(stores.bytes) / 1024.0;
}

void BM_MapFirstFrameFromDiskCache(benchmark::State& state) {
    setGoal(state, "< 150 ms");
    firstFrame(state, [] { return TileStores::shared().diskCache(); });
}
BENCHMARK(BM_MapFirstFrameFromDiskCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_MapFirstFrameFromMBTiles(benchmark::State& state) {
    setGoal(state, "< 100 ms");
    firstFrame(state, [] { return TileStores::shared().file(); });
}
BENCHMARK(BM_MapFirstFrameFromMBTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Later frames, with the tiles in memory. Arguments: heading in degrees.
void BM_MapFrameTilesInMemory(benchmark::State& state) {
    setGoal(state, state.range(0) == 0 ? "< 8 ms" : "< 12 ms");
    Screen screen(TileStores::shared().file(), static_cast<double>(state.range(0)));
    if (!screen.paintUntilComplete()) {
        state.SkipWithError("some tiles did not come from the file");
        return;
    }
    for (auto _ : state)
        screen.paint();
    state.counters["tiles"] = screen.map.lastFrame().rasterTiles;
}
BENCHMARK(BM_MapFrameTilesInMemory)->Arg(0)->Arg(90)->Arg(30)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A frame in the middle of a zoom gesture: every frame shows the tiles at a new scale.
void BM_MapFrameWhileZooming(benchmark::State& state) {
    setGoal(state, "< 16 ms");
    Screen screen(TileStores::shared().file());
    if (!screen.paintUntilComplete()) {
        state.SkipWithError("some tiles did not come from the file");
        return;
    }
    const double zoom = screen.map.zoomLevel();
    int step = 0;
    for (auto _ : state) {
        screen.map.setZoomLevel(zoom + 0.01 * (++step % 20));
        screen.paint();
    }
}
BENCHMARK(BM_MapFrameWhileZooming)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The built-in basemap alone (no tile source, as offline) over Helsinki. Argument: the zoom level
// (5: countries, 16: streets).
struct BasemapScreen : Screen {
    explicit BasemapScreen(double zoom) : Screen(nullptr) {
        map.setZoomLevel(zoom);
        map.setCenterCoordinate(MapCoordinate{60.1699, 24.9384}, false);
    }
};

// The first frame: every tile in view drawn from the basemap.
void BM_BasemapFirstFrame(benchmark::State& state) {
    setGoal(state, "< 100 ms");
    for (auto _ : state) {
        BasemapScreen screen(static_cast<double>(state.range(0)));
        screen.paint();
    }
}
BENCHMARK(BM_BasemapFirstFrame)->Arg(5)->Arg(16)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The basemap's own share of a frame (the map drawn, without the overlay above it), in ms a frame.
struct MapShare {
    void paint(BasemapScreen& screen) {
        qint64 ns = 0;
        screen.paint(&ns);
        const double ms = static_cast<double>(ns) / 1e6;
        total += ms;
        worst = std::max(worst, ms);
        ++frames;
    }
    void report(benchmark::State& state) const {
        state.counters["basemap_ms"] = frames ? total / frames : 0;
        state.counters["basemap_worst_ms"] = worst;
    }
    double total = 0, worst = 0;
    int frames = 0;
};

// A frame in the middle of a zoom gesture over the basemap: the whole screen, and the map's own share
// beside it. Argument: the zoom level (5: a country, 16: streets).
void BM_BasemapFrameWhileZooming(benchmark::State& state) {
    setGoal(state, "< 10 ms");
    BasemapScreen screen(static_cast<double>(state.range(0)));
    screen.paint();
    MapShare share;
    int step = 0;
    for (auto _ : state) {
        screen.map.setZoomLevel(static_cast<double>(state.range(0)) + 0.01 * (++step % 20));
        share.paint(screen);
    }
    share.report(state);
}
BENCHMARK(BM_BasemapFrameWhileZooming)->Arg(5)->Arg(16)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A pinch over a country as a user makes it: from the whole of Finland (zoom 4.6) in to its south
// (6.4) and back out, 0.03 a frame, so the gesture crosses tile levels both ways (a frame of 60 a
// second each); the figure is a frame's mean, with the worst frame beside it (on the clock, and in
// the CPU time of the painting thread, which a loaded machine does not stretch).
void BM_BasemapZoomGestureOverCountry(benchmark::State& state) {
    setGoal(state, "< 10 ms (worst < 16 ms)");
    BasemapScreen screen(4.6);
    screen.map.setCenterCoordinate(MapCoordinate{62.5, 25.5}, false);
    screen.paint();
    std::vector<double> zooms;
    for (int i = 0; i <= 60; ++i)
        zooms.push_back(4.6 + 0.03 * i);
    for (int i = 59; i > 0; --i)
        zooms.push_back(4.6 + 0.03 * i);
    MapShare share;
    std::size_t step = 0;
    double worst = 0, worstCpu = 0;
    QElapsedTimer frame;
    for (auto _ : state) {
        frame.start();
        const double cpuStart = threadCpuMs();
        screen.map.setZoomLevel(zooms[step++ % zooms.size()]);
        share.paint(screen);
        worst = std::max(worst, static_cast<double>(frame.nsecsElapsed()) / 1e6);
        worstCpu = std::max(worstCpu, threadCpuMs() - cpuStart);
    }
    share.report(state);
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
}
BENCHMARK(BM_BasemapZoomGestureOverCountry)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(240);

} // namespace
} // namespace tarvo
