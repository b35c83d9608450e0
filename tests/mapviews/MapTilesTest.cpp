// Where the map's pictures come from: a tile server (here one of the test's own on the loopback
// address) with an on-disk cache that follows the server's expiry headers, an MBTiles file, and the
// vector basemap wherever neither answers.
#include "platform/map/MBTilesTileSource.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/map/MapView.h"
#include "platform/map/NetworkTileSource.h"
#include "platform/map/VectorBasemap.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/UiHarness.h"
#include "tests/mapviews/FloodingServer.h"
#include "tests/mapviews/MapTileServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QFile>
#include <QPainter>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <sched.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace tarvo {
namespace {

using maptest::TileServer;

// The map tests' waits are 5 s unless they say otherwise.
bool waitFor(const std::function<bool()>& done, int ms = 5000) { return UiHarness::waitUntil(done, ms); }

// Draws the map into `frame` until no tile is on its way: false when that takes over 5 s.
bool drawUntilSettled(MapView& map, QImage& frame) {
    return waitFor([&] {
        QPainter painter(&frame);
        map.drawMap(painter, QRectF(QPointF(0, 0), frame.deviceIndependentSize()));
        return map.lastFrame().loadingTiles == 0;
    });
}

// Results of one source, by tile.
struct Answers {
    explicit Answers(TileSource& source) {
        QObject::connect(&source, &TileSource::tileLoaded,
                         [this](TileKey key, const QImage& image) { loaded.insert(key.packed(), image); });
        QObject::connect(&source, &TileSource::tileFailed, [this](TileKey key) { failed.insert(key.packed()); });
    }
    std::size_t count() const { return static_cast<std::size_t>(loaded.size()) + failed.size(); }
    QHash<quint64, QImage> loaded;
    std::set<quint64> failed;
};

// A timer on the GUI thread ticking every 10 ms: the longest gap between two ticks tells whether
// the event loop was held up.
class Heartbeat {
public:
    Heartbeat() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        timer_.start(10);
    }
    qint64 longestGapMs() const { return std::max(longest_, clock_.elapsed() - last_); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Well under the seconds a blocked window used to stand still, with room for a loaded machine.
constexpr qint64 kResponsiveMs = 1000;

// A request of a source just gone may still reach the server (the network stack sends one again when
// its connection is shut down): the server has seen all of them once its count holds still for a while.
int requestsOnceStill(const TileServer& server) {
    for (int seen = -1, waited = 0; seen != server.requests && waited < 3000; waited += 300) {
        seen = server.requests;
        QTest::qWait(300);
    }
    return server.requests;
}

class MapTilesTest : public ::testing::Test {
protected:
    std::unique_ptr<NetworkTileSource> source() {
        return std::make_unique<NetworkTileSource>(server.urlTemplate(), cache.path());
    }
    // Once the server is well again, a new source fetches `key` with one request more than the
    // `asked` of those before it.
    void expectANewSourceFetchesAsUsual(TileKey key, int asked) {
        server.hostile = TileServer::Hostile::None;
        auto next = source();
        Answers answers(*next);
        next->setWantedTiles({key});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
        EXPECT_TRUE(answers.loaded.contains(key.packed()));
        EXPECT_EQ(server.requests, asked + 1);
    }
    TileServer server;
    QTemporaryDir cache;
};

TEST_F(MapTilesTest, FetchesTilesNamingTheProgramWithAtMostTwoConnections) {
    server.delayMs = 15;
    auto tiles = source();
    Answers answers(*tiles);
    std::vector<TileKey> wanted;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            wanted.push_back({3, x, y});
    tiles->setWantedTiles(wanted);
    EXPECT_LE(tiles->requestsInFlight(), 2);
    ASSERT_TRUE(waitFor([&] { return answers.count() == wanted.size(); }));
    EXPECT_EQ(answers.loaded.size(), 12);
    EXPECT_LE(server.peakOpenConnections(), 2);
    EXPECT_TRUE(server.lastUserAgent.startsWith("Tarvo/")) << server.lastUserAgent.constData();
    const QImage image = answers.loaded.value(TileKey{3, 2, 1}.packed());
    EXPECT_EQ(image.pixelColor(100, 100), TileServer::colourOf(3, 2, 1));
}

TEST_F(MapTilesTest, FreshTilesComeFromTheCacheAfterARestartAndExpiredOnesAreFetchedAgain) {
    const TileKey fresh{4, 5, 6};
    const TileKey expired{4, 7, 8};
    {
        auto tiles = source();
        Answers answers(*tiles);
        tiles->setWantedTiles({fresh});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
        // already expired when it arrives
        server.cacheHeaders =
            "Date: " +
            QLocale::c()
                .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                .toLatin1() +
            " GMT\r\nExpires: Sat, 12 Dec 2026 11:00:00 GMT\r\n";
        tiles->setWantedTiles({expired});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
    }
    EXPECT_EQ(server.requests, 2);

    auto restarted = source(); // a new run of the program over the same cache folder
    Answers answers(*restarted);
    restarted->setWantedTiles({fresh});
    ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
    EXPECT_TRUE(answers.loaded.contains(fresh.packed()));
    EXPECT_EQ(server.requests, 2) << "a fresh tile is read from the cache";

    restarted->setWantedTiles({expired});
    ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
    EXPECT_TRUE(answers.loaded.contains(expired.packed()));
    EXPECT_EQ(server.requests, 3) << "an expired tile is asked for again";
}

TEST_F(MapTilesTest, MissingTilesAndADeadServerFailAtOnceAndTheMapShowsTheBasemap) {
    server.missing.insert(QStringLiteral("/2/1/1.png"));
    auto tiles = source();
    Answers answers(*tiles);
    tiles->setWantedTiles({{2, 1, 1}, {2, 2, 1}});
    ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
    EXPECT_TRUE(answers.failed.count(TileKey{2, 1, 1}.packed()));
    EXPECT_TRUE(answers.loaded.contains(TileKey{2, 2, 1}.packed()));
    EXPECT_FALSE(tiles->isPausedAfterFailure()) << "a 404 is an answer of a live server";

    quint16 deadPort = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        deadPort = closed.serverPort();
    }
    MapView map;
    map.resize(300, 300);
    map.setCenterCoordinate({48.85, 2.35}, false);
    map.setZoomLevel(5);
    QElapsedTimer timer;
    timer.start();
    map.setTileSource(std::make_unique<NetworkTileSource>(
        QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(deadPort), cache.path()));
    QImage frame(300, 300, QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(drawUntilSettled(map, frame));
    // Waiting on the dead server would take the network timeout (30 s); failing at once takes far less,
    // even on a loaded machine.
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_GT(map.lastFrame().vectorTiles, 0);
    EXPECT_EQ(map.lastFrame().rasterTiles, 0);
    EXPECT_EQ(map.attributionText(), QStringLiteral("Natural Earth"));
}

// Without the module that makes its transfers, a network source fails its tiles at once and says why;
// the map shows the basemap. A source made once the module is there again fetches as usual.
TEST_F(MapTilesTest, WithoutItsModuleANetworkSourceFailsEveryTileAndSaysWhy) {
    const QString missing = cache.filePath(QString::fromLatin1(kNetworkTileModuleFileName));
    const QString broken = cache.filePath(QStringLiteral("not-a-module.so"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a shared library");
    }
    for (const QString& module : {missing, broken}) {
        SCOPED_TRACE(module.toStdString());
        setNetworkTileModuleFile(module.toStdString());
        auto tiles = source();
        Answers answers(*tiles);
        tiles->setWantedTiles({{2, 1, 1}, {2, 2, 1}});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
        EXPECT_EQ(answers.failed.size(), 2u);
        EXPECT_TRUE(tiles->problem().startsWith(QStringLiteral("The network tile source cannot be loaded: ")))
            << tiles->problem().toStdString();
    }
    EXPECT_EQ(server.requests, 0);
    setNetworkTileModuleFile({});
    auto tiles = source();
    Answers answers(*tiles);
    tiles->setWantedTiles({{2, 1, 1}});
    ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
    EXPECT_EQ(answers.loaded.size(), 1);
    EXPECT_TRUE(tiles->problem().isEmpty());
}

// A hostile or broken server fails its tiles within the deadlines, with the window answering
// meanwhile; one that cannot be reached in time counts as offline. An answer the size cap or the
// decoder ends is given the program's own deadlines, so only the cap or the decoder can end it, however
// slowly the machine runs. What it sent is not kept: the next run asks the server again and gets the tile.
TEST_F(MapTilesTest, AHostileServerFailsItsTilesInTimeWithoutHoldingTheWindow) {
    using Hostile = TileServer::Hostile;
    const struct {
        const char* name;
        Hostile hostile;
        bool offline;
    } cases[] = {
        {"never answers", Hostile::Silent, true},
        {"trickles a byte at a time", Hostile::Trickle, true},
        {"sends headers without end", Hostile::EndlessHeaders, true},
        {"sends a body without end", Hostile::EndlessBody, false},
        {"answers with a login page", Hostile::HtmlPage, false},
        {"answers with a login page said to be a PNG", Hostile::HtmlAsPicture, false},
        {"answers with a 5000x5000 picture", Hostile::HugePicture, false},
    };
    maptest::hugePng(); // made before the clock runs
    int zoom = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++zoom; // tiles of their own: none is in the cache yet
        const std::vector<TileKey> wanted{{zoom, 1, 1}, {zoom, 2, 1}, {zoom, 3, 1}};
        server.hostile = c.hostile;
        {
            auto tiles = source();
            if (c.offline)
                tiles->setTimeouts(800, 1600);
            Answers answers(*tiles);
            Heartbeat heartbeat;
            tiles->setWantedTiles(wanted);
            ASSERT_TRUE(waitFor([&] { return answers.count() == wanted.size(); }, 15000));
            EXPECT_EQ(answers.failed.size(), wanted.size());
            EXPECT_EQ(tiles->isPausedAfterFailure(), c.offline);
            EXPECT_EQ(!tiles->problem().isEmpty(), c.offline);
            EXPECT_LT(heartbeat.longestGapMs(), kResponsiveMs);
        }
        server.hostile = Hostile::None;
        expectANewSourceFetchesAsUsual(wanted.front(), requestsOnceStill(server));
    }
}

// A tile is followed through a few redirects; a server that redirects in a loop costs a handful of
// requests per tile, not the fifty Qt follows by default, and counts as one that cannot be reached:
// the map's other tiles are not asked for, and the next source fetches as usual.
TEST_F(MapTilesTest, ARedirectLoopCostsAHandfulOfRequestsAndCountsAsTheServerFailing) {
    server.hostile = TileServer::Hostile::RedirectOnce;
    {
        auto tiles = source();
        Answers answers(*tiles);
        tiles->setWantedTiles({{3, 1, 1}});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
        EXPECT_TRUE(answers.loaded.contains(TileKey{3, 1, 1}.packed()));
        // The tile and its new address; on a loaded machine the network stack may send the first
        // once more on a new connection.
        EXPECT_GE(server.requests, 2);
        EXPECT_LE(server.requests, 3);
    }

    server.hostile = TileServer::Hostile::RedirectLoop;
    server.requests = 0;
    std::vector<TileKey> wanted; // about a map view's worth
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y)
            wanted.push_back({5, x, y});
    {
        auto tiles = source();
        Answers answers(*tiles);
        tiles->setWantedTiles(wanted);
        ASSERT_TRUE(waitFor([&] { return answers.count() == wanted.size(); }));
        EXPECT_EQ(answers.failed.size(), wanted.size());
        EXPECT_TRUE(tiles->isPausedAfterFailure());
        EXPECT_FALSE(tiles->problem().isEmpty());
    }
    // Two tiles under way at once, each asked for and followed through its redirects, and a few sent
    // again by the network stack when a connection they share is closed.
    const int asked = requestsOnceStill(server);
    EXPECT_LE(asked, 3 * (NetworkTileLimits::kMaximumRedirects + 1));
    expectANewSourceFetchesAsUsual(wanted.front(), asked);
}

// This process's resident memory in MiB (from /proc), and its peak while an object of it lives, sampled
// on a thread of its own (a flooded event loop could not sample).
long residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return 0;
}
class PeakMemory {
public:
    PeakMemory() : start_(residentMiB()), peak_(start_) {
        sampler_ = std::thread([this] {
            while (!done_) {
                peak_ = std::max(peak_.load(), residentMiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PeakMemory() {
        done_ = true;
        sampler_.join();
    }
    long growthMiB() const { return peak_ - start_; }

private:
    long start_;
    std::atomic<long> peak_;
    std::atomic<bool> done_{false};
    std::thread sampler_;
};

// A server that floods as fast as the loopback takes it (a chunked tile body without end, header lines
// without end) costs little memory and little time: the body is cut at the tile's size cap, the headers
// at the deadline, and the connection is then closed, not read on.
TEST_F(MapTilesTest, AFloodingServerIsCutOffAndItsConnectionClosed) {
    using Flood = maptest::FloodingServer::Flood;
    const struct {
        const char* name;
        Flood flood;
        int totalMs;                 // the deadline: the program's own for the body, which the cap must end first
        std::optional<bool> offline; // a deadline passed (header lines: the deadline, or the bytes taken in)
    } cases[] = {
        {"a chunked body without end", Flood::ChunkedBody, NetworkTileSource::kTotalTimeoutMs, false},
        {"headers without end", Flood::Headers, 1600, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        maptest::FloodingServer flooding(c.flood);
        ASSERT_NE(flooding.port(), 0);
        NetworkTileSource tiles(flooding.urlTemplate(), cache.path());
        tiles.setTimeouts(std::min(c.totalMs, NetworkTileSource::kIdleTimeoutMs), c.totalMs);
        Answers answers(tiles);
        PeakMemory memory;
        tiles.setWantedTiles({{6, 1, 1}});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }, 10000));
        EXPECT_EQ(answers.failed.size(), 1u);
        // the body ends at the size cap, before any deadline (a passed deadline pauses the source)
        if (c.offline) {
            EXPECT_EQ(tiles.isPausedAfterFailure(), *c.offline);
        }
        EXPECT_LT(memory.growthMiB(), 64) << flooding.bytesSent() / (1 << 20) << " MiB sent";
        // given up: the connection is closed and nothing more is read
        EXPECT_TRUE(waitFor([&] { return flooding.closedByClient() == flooding.connections(); }, 2000))
            << flooding.closedByClient() << " of " << flooding.connections() << " connections closed";
        const qint64 sent = flooding.bytesSent();
        waitFor([] { return false; }, 300);
        EXPECT_EQ(flooding.bytesSent(), sent);
    }
}

// Qt's network thread reads a chunked body for as long as bytes are there: with the server faster
// than that thread (the process on one core is enough), no byte reaches the reply, which then
// neither counts to the cap nor sees its abort, and the thread piled up GBs. The bytes taken in from
// the server are weighed against those handed on, and such a flood is cut off and its connections
// closed.
TEST_F(MapTilesTest, AFloodFasterThanTheNetworkThreadReadsIsCutOffOnOneCore) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0); // the network and server threads made now share it
    {
        maptest::FloodingServer flooding(maptest::FloodingServer::Flood::ChunkedBody);
        ASSERT_NE(flooding.port(), 0);
        NetworkTileSource tiles(flooding.urlTemplate(), cache.path());
        Answers answers(tiles);
        PeakMemory memory;
        std::vector<TileKey> wanted; // a screenful, as the map asks
        for (int x = 0; x < 30; ++x)
            wanted.push_back({10, x, 5});
        tiles.setWantedTiles(wanted);
        ASSERT_TRUE(waitFor([&] { return answers.count() == wanted.size(); }, 60000));
        EXPECT_EQ(answers.failed.size(), wanted.size());
#ifdef __SANITIZE_ADDRESS__
        constexpr long kFreedButHeldMiB = 256; // AddressSanitizer's quarantine keeps freed blocks
#else
        constexpr long kFreedButHeldMiB = 0;
#endif
        EXPECT_LT(memory.growthMiB(), 128 + kFreedButHeldMiB) << flooding.bytesSent() / (1 << 20) << " MiB sent";
        // nothing more is read (a connection Qt opened and left idle may stay open)
        bool stopped = false;
        for (int look = 0; look < 10 && !stopped; ++look) {
            const qint64 sent = flooding.bytesSent();
            waitFor([] { return false; }, 300);
            stopped = flooding.bytesSent() == sent;
        }
        EXPECT_TRUE(stopped) << flooding.bytesSent() / (1 << 20) << " MiB sent";
    }
    sched_setaffinity(0, sizeof before, &before);
}

// Tiles on their way show the basemap at once (not an empty field); a server that cannot be reached
// is said on the map, with the basemap shown instead.
TEST_F(MapTilesTest, TheBasemapShowsUnderTilesOnTheirWayAndAnOfflineServerIsSaid) {
    server.hostile = TileServer::Hostile::Silent;
    MapView map;
    map.resize(300, 300);
    map.setCenterCoordinate({46.5, 2.5}, false);
    map.setZoomLevel(5);
    auto tiles = source();
    tiles->setTimeouts(800, 1600);
    map.setTileSource(std::move(tiles));
    QImage frame(300, 300, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&frame);
        map.drawMap(painter, QRectF(0, 0, 300, 300));
    }
    EXPECT_GT(map.lastFrame().loadingTiles, 0);
    EXPECT_EQ(frame.pixelColor(150, 150), VectorBasemap::landColor());
    EXPECT_TRUE(map.noticeText().isEmpty());
    ASSERT_TRUE(drawUntilSettled(map, frame));
    EXPECT_TRUE(map.noticeText().startsWith(QStringLiteral("Offline"))) << map.noticeText().toStdString();
    EXPECT_TRUE(map.noticeText().contains(QStringLiteral("Natural Earth")));
}

// The attribution is the one the settings give for the chosen server; OpenStreetMap's only on its tiles.
TEST(MapTileSettings, TheAttributionIsTheOneOfTheChosenServer) {
    QTemporaryDir folder;
    PreferenceStore preferences(folder.path().toStdString() + "/preferences.plist");
    const struct {
        std::optional<std::string> url;
        std::optional<std::string> attribution;
        QString shown;
    } cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("\u00A9 OpenStreetMap contributors")},
        {TRMapDefaultTileURLTemplate, "Something else", QStringLiteral("\u00A9 OpenStreetMap contributors")},
        {"http://127.0.0.1:9/{z}/{x}/{y}.png", std::nullopt, QString()},
        {"http://127.0.0.1:9/{z}/{x}/{y}.png", "  \u00A9 My  Tiles ", QStringLiteral("\u00A9 My Tiles")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.value_or("<default>") + " / " + c.attribution.value_or("<none>"));
        for (const auto& [key, value] : {std::pair{TRMapTileURLTemplatePreferenceKey, c.url},
                                         std::pair{TRMapTileAttributionPreferenceKey, c.attribution}}) {
            if (value)
                preferences.setString(key, *value);
            else if (preferences.stringForKey(key))
                preferences.removeObjectForKey(key);
        }
        const auto source = makeMapTileSource(preferences);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->attribution(), c.shown);
    }
}

TEST_F(MapTilesTest, TheMapDrawsLoadedTilesAndTheirAttribution) {
    MapView map;
    map.resize(300, 300);
    map.setCenterCoordinate({0.0, 0.0}, false);
    map.setZoomLevel(2);
    map.setTileSource(
        std::make_unique<NetworkTileSource>(server.urlTemplate(), cache.path(), QStringLiteral("\u00A9 Test Tiles")));
    QImage frame(300, 300, QImage::Format_ARGB32_Premultiplied);
    {
        // while the tiles load, the built-in map is what is drawn, and what is credited
        QPainter painter(&frame);
        map.drawMap(painter, QRectF(QPointF(0, 0), frame.deviceIndependentSize()));
    }
    if (map.lastFrame().rasterTiles == 0) {
        EXPECT_GT(map.lastFrame().basemapTiles, 0);
        EXPECT_EQ(map.attributionText(), QStringLiteral("Natural Earth"));
    }
    ASSERT_TRUE(drawUntilSettled(map, frame));
    EXPECT_GT(map.lastFrame().rasterTiles, 0);
    EXPECT_EQ(map.lastFrame().vectorTiles, 0);
    EXPECT_EQ(map.attributionText(), QStringLiteral("\u00A9 Test Tiles"));
    EXPECT_TRUE(map.noticeText().isEmpty());
    // the tile just up and left of the centre at zoom 2 is (1, 1)
    EXPECT_EQ(frame.pixelColor(140, 140), TileServer::colourOf(2, 1, 1));
    // only the visible tiles and one ring around them are asked for
    EXPECT_LE(server.requests, 16);
}

constexpr const char* kPlainSchema =
    "CREATE TABLE metadata (name text, value text);"
    "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);";

// An MBTiles file `name` in `folder` made by the SQL `schema`, with `data` as the tile at `key`
// (inserted into a table `tiles`, rows counted from the south) unless `data` is empty.
std::string makeMBTilesFile(const QString& folder, const QString& name, const char* schema, TileKey key = {},
                            const QByteArray& data = {}) {
    const std::string path = (folder + QLatin1Char('/') + name).toStdString();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (!data.isEmpty()) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr);
        sqlite3_bind_int(insert, 1, key.z);
        sqlite3_bind_int(insert, 2, key.x);
        sqlite3_bind_int(insert, 3, (1 << key.z) - 1 - key.y);
        sqlite3_bind_blob(insert, 4, data.constData(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
    return path;
}

// An MBTiles file with one tile at (2, 1, 1) and markup in its attribution.
std::string makeMBTiles(const QString& folder) {
    const std::string schema = std::string(kPlainSchema) +
                               "INSERT INTO metadata VALUES ('attribution', '<a href=\"x\">\u00A9 Test Maps</a>');"
                               "INSERT INTO metadata VALUES ('maxzoom', '6');";
    return makeMBTilesFile(folder, QStringLiteral("tiles.mbtiles"), schema.c_str(), {2, 1, 1},
                           maptest::pngOf(256, 256, QColor(10, 200, 30)));
}

TEST(MapMBTiles, ReadsTilesCountedFromTheSouthReadOnly) {
    QTemporaryDir folder;
    const std::string path = makeMBTiles(folder.path());
    MBTilesTileSource tiles(QString::fromStdString(path));
    ASSERT_TRUE(tiles.isOpen()) << tiles.error().toStdString();
    EXPECT_EQ(tiles.attribution(), QStringLiteral("\u00A9 Test Maps"));
    EXPECT_EQ(tiles.maximumZoom(), 6);
    const auto tile = tiles.tile({2, 1, 1});
    ASSERT_TRUE(tile.has_value());
    EXPECT_EQ(tile->pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_FALSE(tiles.tile({2, 1, 2}).has_value());
    EXPECT_FALSE(tiles.tile({2, 9, 1}).has_value());

    Answers answers(tiles);
    tiles.setWantedTiles({{2, 1, 1}, {2, 0, 0}});
    ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
    EXPECT_TRUE(answers.loaded.contains(TileKey{2, 1, 1}.packed()));
    EXPECT_TRUE(answers.failed.count(TileKey{2, 0, 0}.packed()));

    // The preferences pick the file before any tile server (the template here is a dead address).
    PreferenceStore preferences(folder.path().toStdString() + "/preferences.plist");
    preferences.setString(TRMapTileURLTemplatePreferenceKey, "http://127.0.0.1:9/{z}/{x}/{y}.png");
    preferences.setString(TRMapMBTilesPathPreferenceKey, path);
    EXPECT_NE(dynamic_cast<MBTilesTileSource*>(makeMapTileSource(preferences).get()), nullptr);
    preferences.setString(TRMapMBTilesPathPreferenceKey, "");
    EXPECT_NE(dynamic_cast<NetworkTileSource*>(makeMapTileSource(preferences).get()), nullptr);
    preferences.setString(TRMapTileURLTemplatePreferenceKey, "");
    EXPECT_EQ(makeMapTileSource(preferences), nullptr);
}

// The file the settings name is used even when it cannot be read: the map stays on the basemap,
// says why, and never turns to the tile server instead.
TEST(MapMBTiles, AFileThatCannotBeReadKeepsTheMapOfflineAndSaysWhy) {
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/broken.mbtiles");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a database, just some text that fills a page of bytes");
    file.close();
    MBTilesTileSource tiles(path);
    EXPECT_FALSE(tiles.isOpen());
    EXPECT_FALSE(tiles.error().isEmpty());
    EXPECT_FALSE(tiles.tile({0, 0, 0}).has_value());
    // Each says what is wrong with the path: missing, or there but no regular file (a folder, a pipe).
    const QString pipe = folder.path() + QStringLiteral("/pipe.mbtiles");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        QString error;
    } unusable[] = {
        {folder.path() + QStringLiteral("/missing.mbtiles"),
         QStringLiteral("The offline map file missing.mbtiles is missing")},
        {pipe, QStringLiteral("The offline map file pipe.mbtiles is not a regular file")},
        {folder.path(), QStringLiteral("is not a regular file")},
    };
    for (const auto& u : unusable) {
        SCOPED_TRACE(u.path.toStdString());
        const MBTilesTileSource source(u.path);
        EXPECT_FALSE(source.isOpen());
        EXPECT_TRUE(source.error().startsWith(u.error) || source.error().endsWith(u.error))
            << source.error().toStdString();
    }

    TileServer server;
    PreferenceStore preferences(folder.path().toStdString() + "/preferences.plist");
    preferences.setString(TRMapTileURLTemplatePreferenceKey, server.urlTemplate().toStdString());
    for (const QString& chosen : {path, folder.path() + QStringLiteral("/missing.mbtiles"), folder.path()}) {
        SCOPED_TRACE(chosen.toStdString());
        preferences.setString(TRMapMBTilesPathPreferenceKey, chosen.toStdString());
        auto source = makeMapTileSource(preferences);
        ASSERT_NE(dynamic_cast<MBTilesTileSource*>(source.get()), nullptr);
        EXPECT_FALSE(source->problem().isEmpty());
        MapView map;
        map.resize(300, 300);
        map.setCenterCoordinate({46.5, 2.5}, false);
        map.setZoomLevel(5);
        map.setTileSource(std::move(source));
        QImage frame(300, 300, QImage::Format_ARGB32_Premultiplied);
        ASSERT_TRUE(drawUntilSettled(map, frame));
        EXPECT_GT(map.lastFrame().vectorTiles, 0);
        EXPECT_TRUE(map.noticeText().contains(QStringLiteral("offline map file"))) << map.noticeText().toStdString();
        EXPECT_TRUE(map.noticeText().contains(QStringLiteral("Natural Earth"))) << map.noticeText().toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 0) << "the tile server is not used in the file's place";
}

// Hostile files fail their tiles (or are given up) quickly, with the window answering meanwhile;
// ordinary files, also those whose `tiles` is a view over two tables, still give theirs.
TEST(MapMBTiles, AHostileFileFailsItsTilesWithoutHoldingTheWindow) {
    const std::string plain = kPlainSchema;
    const QByteArray green = maptest::pngOf(256, 256, QColor(10, 200, 30));
    struct Case {
        const char* name;
        std::string schema;
        QByteArray data;
        bool loads;
        bool givenUp;
    };
    const Case cases[] = {
        {"a plain table", plain, green, true, false},
        {"a view over a map and an images table",
         "CREATE TABLE metadata (name text, value text);"
         "CREATE TABLE map (zoom_level integer, tile_column integer, tile_row integer, tile_id text);"
         "CREATE TABLE images (tile_id text, tile_data blob);"
         "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);" // filled,
                                                                                                           // then
                                                                                                           // swapped
         "CREATE TRIGGER fill AFTER INSERT ON tiles BEGIN"
         " INSERT INTO map VALUES (NEW.zoom_level, NEW.tile_column, NEW.tile_row, 'a');"
         " INSERT INTO images VALUES ('a', NEW.tile_data); END;",
         green, true, false},
        {"a view over an endless recursive query",
         "CREATE TABLE metadata (name text, value text);"
         "CREATE VIEW tiles AS WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r)"
         " SELECT 2 AS zoom_level, 1 AS tile_column, 2 AS tile_row, x'00' AS tile_data FROM r WHERE n < 0;",
         {},
         false,
         true},
        {"a 32 MiB blob", plain + "INSERT INTO tiles VALUES (2, 1, 2, zeroblob(33554432));", {}, false, false},
        {"a 5000x5000 picture", plain, maptest::hugePng(), false, false},
        {"text in place of a picture", plain, QByteArray("<html>not a picture</html>"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        std::string path =
            makeMBTilesFile(folder.path(), QStringLiteral("tiles.mbtiles"), c.schema.c_str(), {2, 1, 1}, c.data);
        if (c.schema.find("TRIGGER fill") != std::string::npos) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(
                sqlite3_exec(db,
                             "DROP TABLE tiles; CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level,"
                             " map.tile_column AS tile_column, map.tile_row AS tile_row, images.tile_data AS tile_data"
                             " FROM map JOIN images ON images.tile_id = map.tile_id;",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
        MBTilesTileSource tiles(QString::fromStdString(path));
        ASSERT_TRUE(tiles.isOpen()) << tiles.error().toStdString();
        Answers answers(tiles);
        Heartbeat heartbeat;
        sqlite3_memory_highwater(1);
        tiles.setWantedTiles({{2, 1, 1}});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
        EXPECT_EQ(answers.loaded.contains(TileKey{2, 1, 1}.packed()), c.loads);
        EXPECT_EQ(!tiles.problem().isEmpty(), c.givenUp) << tiles.problem().toStdString();
        EXPECT_LT(sqlite3_memory_highwater(0), 16 * 1024 * 1024) << "a tile's bytes are measured before they are read";
        EXPECT_LT(heartbeat.longestGapMs(), kResponsiveMs);
    }
}

// Zoomed far past the file's deepest level, the map shows the part of the tile in view (each half of
// a zoom-0 tile here), also turned, without a scaled copy of the whole tile.
TEST(MapMBTiles, ZoomedFarPastTheDeepestLevelTheMapShowsThePartInView) {
    QTemporaryDir folder;
    QImage halves(256, 256, QImage::Format_RGB32);
    halves.fill(QColor(220, 30, 30));
    QPainter(&halves).fillRect(128, 0, 128, 256, QColor(30, 30, 220));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    halves.save(&out, "PNG");
    const std::string schema = std::string(kPlainSchema) + "INSERT INTO metadata VALUES ('maxzoom', '0');";
    const std::string path =
        makeMBTilesFile(folder.path(), QStringLiteral("world.mbtiles"), schema.c_str(), {0, 0, 0}, png);
    MapView map;
    map.resize(300, 300);
    map.setTileSource(std::make_unique<MBTilesTileSource>(QString::fromStdString(path)));
    QImage frame(600, 600, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2.0);
    for (double heading : {0.0, 30.0}) {
        for (double zoom : {8.0, MapView::kMaximumZoom}) {
            for (const auto& [longitude, colour] :
                 {std::pair{-90.0, QColor(220, 30, 30)}, std::pair{90.0, QColor(30, 30, 220)}}) {
                SCOPED_TRACE(::testing::Message()
                             << "heading " << heading << " zoom " << zoom << " longitude " << longitude);
                map.setCameraHeading(heading);
                map.setCenterCoordinate({10.0, longitude}, false);
                map.setZoomLevel(zoom);
                ASSERT_TRUE(waitFor([&] {
                    QPainter painter(&frame);
                    map.drawMap(painter, QRectF(0, 0, 300, 300));
                    return map.lastFrame().rasterTiles > 0;
                }));
                EXPECT_EQ(frame.pixelColor(300, 300), colour);
                EXPECT_EQ(frame.pixelColor(20, 20), colour);
            }
        }
    }
}

TEST(MapBasemap, LandAndSeaFallWhereTheyShould) {
    const VectorBasemap& basemap = VectorBasemap::shared();
    ASSERT_FALSE(basemap.isEmpty()) << basemap.error().toStdString();
    EXPECT_FALSE(basemap.borders().empty());
    // zoom 6 tiles: one over France (land), one in the middle of the Atlantic (sea)
    auto tileAt = [](double lat, double lon, int z) {
        const MapPoint p = mapPointForCoordinate({lat, lon});
        const double span = kMapWorldSize / (1 << z);
        return TileKey{z, static_cast<int>(p.x / span), static_cast<int>(p.y / span)};
    };
    const QImage land = basemap.renderTile(tileAt(46.5, 2.5, 6), 1.0);
    const QImage sea = basemap.renderTile(tileAt(35.0, -40.0, 6), 1.0);
    EXPECT_EQ(land.pixelColor(128, 128), VectorBasemap::landColor());
    EXPECT_EQ(sea.pixelColor(128, 128), VectorBasemap::waterColor());
    // a high zoom inside a continent is all land
    EXPECT_EQ(basemap.renderTile(tileAt(50.0, 20.0, 15), 1.0).pixelColor(20, 200), VectorBasemap::landColor());

    EXPECT_FALSE(VectorBasemap(QByteArray("TNE1\x05")).error().isEmpty());
    EXPECT_TRUE(VectorBasemap(QByteArray("nonsense")).isEmpty());
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {
// Answers every wanted tile at once with a plain picture and keeps what it was asked.
class AnsweringSource : public TileSource {
public:
    void setWantedTiles(const std::vector<TileKey>& tiles) override {
        asked.push_back(tiles);
        for (const TileKey& key : tiles) {
            QImage image(256, 256, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            emit tileLoaded(key, image);
        }
    }
    QString attribution() const override { return {}; }
    std::vector<std::vector<TileKey>> asked;
};
} // namespace

// A map put away gives its tiles back and asks for them again when it is shown.
TEST(MapViewMemory, AHiddenMapDropsItsTilesAndAsksAgainWhenShown) {
    MapView map;
    map.resize(300, 300);
    auto owned = std::make_unique<AnsweringSource>();
    AnsweringSource* source = owned.get();
    map.setTileSource(std::move(owned));
    map.setCenterCoordinate({60.17, 24.94}, false);
    map.setZoomLevel(8);
    map.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(source->asked.empty());
    const std::vector<TileKey> shown = source->asked.back();
    ASSERT_FALSE(shown.empty());
    // while shown, the loaded tiles are kept: nothing is asked again
    const std::size_t before = source->asked.size();
    map.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(source->asked.size(), before);

    map.hide();
    ASSERT_FALSE(source->asked.empty());
    EXPECT_TRUE(source->asked.back().empty()); // nothing is wanted while hidden
    map.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(source->asked.back(), shown);
}

// The basemap is drawn at each tile's size on the screen (no second, scaled picture) and only the
// level in view is kept; during a zoom its pictures are scaled, and the frame at rest is drawn anew,
// the same as a map opened at that zoom.
TEST(MapViewMemory, TheBasemapIsDrawnAtItsSizeAndOnlyTheLevelInViewIsKept) {
    auto view = [](double zoom) {
        auto map = std::make_unique<MapView>();
        map->resize(390, 844);
        map->setCenterCoordinate({60.17, 24.94}, false);
        map->setZoomLevel(zoom);
        return map;
    };
    QImage frame(QSize(390, 844) * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2.0);
    auto draw = [&frame](MapView& map) {
        QPainter painter(&frame);
        map.drawMap(painter, QRectF(0, 0, 390, 844));
        return map.lastFrame();
    };
    // the most the last frame's basemap tiles take, drawn at their size at ratio 2
    auto atSize = [](const MapView& map) {
        const double side = 256 * std::exp2(map.zoomLevel() - std::round(map.zoomLevel()));
        return map.lastFrame().vectorTiles * std::pow(side * 2 + 1, 2) * 4 / 1024;
    };

    std::unique_ptr<MapView> map = view(5.4);
    MapView::FrameStats stats = draw(*map);
    ASSERT_GT(stats.vectorTiles, 0);
    EXPECT_LE(stats.heldKiB, atSize(*map));
    EXPECT_GT(stats.heldKiB, 0.9 * atSize(*map));

    map->setZoomLevel(8.3); // another level: the pictures of level 5 go
    stats = draw(*map);
    EXPECT_LE(stats.heldKiB, atSize(*map));

    for (int step = 1; step <= 5; ++step) { // a pinch: the same level, other sizes
        map->setZoomLevel(8.3 - 0.1 * step);
        stats = draw(*map);
    }
    // Scaled copies while the zoom moves, beside the level's pictures (how many a gesture frame makes
    // hangs on the machine's speed: it draws new ones only for a few milliseconds a frame).
    EXPECT_GT(stats.heldKiB, atSize(*map));
    const QImage moving = frame.copy();
    ASSERT_TRUE(waitFor([&] { return draw(*map).heldKiB <= atSize(*map); }, 3000));
    const QImage rested = frame.copy();
    draw(*view(map->zoomLevel()));
    EXPECT_EQ(rested, frame);
    EXPECT_NE(moving, frame);
}
} // namespace tarvo

namespace tarvo {
// A town's name is drawn at the pixels the painter lays it down at, also when a picture of the map is
// made through a painter scaled beyond the view's own ratio (as a grab of the window is): its letters
// are then finer than the view's pixels, not blocks of them.
TEST(MapBasemap, TownNamesAreDrawnAtThePixelsTheyAreLaidDownAt) {
    MapView map;
    map.resize(300, 200);
    map.setCenterCoordinate({48.8566, 2.3522}, false); // Paris, its name right of the middle
    map.setZoomLevel(5);
    QImage frame(600, 400, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&frame);
        painter.scale(2, 2);
        map.drawMap(painter, QRectF(0, 0, 300, 200));
    }
    ASSERT_GT(map.lastFrame().vectorTiles, 0);
    int fine = 0; // 2x2 blocks within the name that are not of one colour
    for (int y = 190; y < 210; y += 2)
        for (int x = 312; x < 370; x += 2)
            fine += frame.pixel(x, y) != frame.pixel(x + 1, y) || frame.pixel(x, y) != frame.pixel(x, y + 1);
    EXPECT_GT(fine, 20);
}
} // namespace tarvo

namespace tarvo {
// No frame of a gesture waits for the drawing of a basemap tile: the tiles of a level the gesture
// comes to are drawn on the basemap's thread while it goes on, shown meanwhile from the pictures of
// the level before, and laid down by the gesture's later frames.
TEST(MapBasemap, AGestureShowsANewLevelFromTheLastUntilItsTilesAreDrawnAside) {
    MapView map;
    map.resize(390, 844);
    map.setCenterCoordinate({62.5, 25.5}, false);
    double zoom = 5.3;
    map.setZoomLevel(zoom);
    QImage frame(QSize(390, 844) * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2.0);
    auto draw = [&] {
        QPainter painter(&frame);
        map.drawMap(painter, QRectF(0, 0, 390, 844));
        return map.lastFrame();
    };
    ASSERT_EQ(draw().standInTiles, 0); // a frame at rest draws every tile
    MapView::FrameStats stats;
    while (map.tileZoom() == 5) {
        zoom += 0.05;
        map.setZoomLevel(zoom);
        stats = draw();
    }
    ASSERT_GT(stats.basemapTiles, 0);
    EXPECT_EQ(stats.standInTiles, stats.basemapTiles);
    EXPECT_TRUE(waitFor([&] {
        zoom += 0.001; // the gesture goes on
        map.setZoomLevel(zoom);
        stats = draw();
        return stats.standInTiles == 0;
    }));
    EXPECT_EQ(stats.basemapTiles, stats.vectorTiles);
}
} // namespace tarvo
