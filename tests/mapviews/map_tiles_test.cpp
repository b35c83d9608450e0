// Where the map's pictures come from: a tile server (here one of the test's own on the loopback
// address) with an on-disk cache that follows the server's expiry headers, an MBTiles file, and the
// vector basemap wherever neither answers.
#include "platform/map/MBTilesTileSource.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/map/MapView.h"
#include "platform/map/NetworkTileSource.h"
#include "platform/map/VectorBasemap.h"
#include "platform/system/PreferenceStore.h"
#include "tests/mapviews/map_tile_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QFile>
#include <QPainter>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tarvo {
namespace {

using maptest::TileServer;

// Polls `done`, running the event loop in slices of up to 10 ms between checks so that network
// replies and timers are delivered. It returns true as soon as `done` holds, and false once more
// than `ms` milliseconds have passed without it.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Results of one source, by tile.
struct Answers {
    // Every answer the source signals is recorded under the tile's packed key. A test can then
    // wait for a number of answers and check which tiles loaded and which failed. Both connections
    // capture `this`, so each Answers is declared after its source and goes out of scope first.
    explicit Answers(TileSource& source)
    {
        QObject::connect(&source, &TileSource::tileLoaded, [this](TileKey key, const QImage& image) {
            loaded.insert(key.packed(), image);
        });
        QObject::connect(&source, &TileSource::tileFailed, [this](TileKey key) { failed.insert(key.packed()); });
    }
    // A tile answered twice in the same way counts once, because its packed key collapses in the
    // hash or the set. A tile that both loaded and failed counts twice.
    std::size_t count() const { return static_cast<std::size_t>(loaded.size()) + failed.size(); }
    QHash<quint64, QImage> loaded;
    std::set<quint64> failed;
};

class MapTilesTest : public ::testing::Test {
protected:
    // Each call builds a new source over the test's server and the same cache folder. A second
    // call therefore stands for a restart of the program with the cache kept on disk.
    std::unique_ptr<NetworkTileSource> source()
    {
        return std::make_unique<NetworkTileSource>(server.urlTemplate(), cache.path());
    }
    TileServer server;
    QTemporaryDir cache;
};

TEST_F(MapTilesTest, FetchesTilesNamingTheProgramWithAtMostTwoConnections)
{
    // A delay of 15 ms per response keeps requests open long enough to overlap, so the connection
    // limit is actually exercised.
    server.delayMs = 15;
    auto tiles = source();
    Answers answers(*tiles);
    // Four columns by three rows at zoom 3 gives 12 tiles, all inside that zoom's 8-by-8 grid.
    std::vector<TileKey> wanted;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            wanted.push_back({3, x, y});
    tiles->setWantedTiles(wanted);
    // Checked right after asking and before any event is processed, when the queue of waiting
    // tiles is at its longest.
    EXPECT_LE(tiles->requestsInFlight(), 2);
    ASSERT_TRUE(waitFor([&] { return answers.count() == wanted.size(); }));
    EXPECT_EQ(answers.loaded.size(), 12);
    // The server's peak count of open connections is read after all 12 answers have arrived.
    EXPECT_LE(server.peakOpenConnections(), 2);
    EXPECT_TRUE(server.lastUserAgent.startsWith("Tarvo/")) << server.lastUserAgent.constData();
    // The test server paints each tile in a colour derived from its key, so one pixel tells which
    // tile an image is.
    const QImage image = answers.loaded.value(TileKey{3, 2, 1}.packed());
    EXPECT_EQ(image.pixelColor(100, 100), TileServer::colourOf(3, 2, 1));
}

TEST_F(MapTilesTest, FreshTilesComeFromTheCacheAfterARestartAndExpiredOnesAreFetchedAgain)
{
    const TileKey fresh{4, 5, 6};
    const TileKey expired{4, 7, 8};
    {
        // The first source lives only inside this block, so it is destroyed before the restarted
        // one opens the same cache folder.
        auto tiles = source();
        Answers answers(*tiles);
        tiles->setWantedTiles({fresh});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
        // already expired when it arrives
        server.cacheHeaders = "Date: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
                              " GMT\r\nExpires: Sat, 12 Dec 2026 11:00:00 GMT\r\n";
        // Only this second response carries the cache headers set just above, because the first
        // tile was answered before they were set.
        tiles->setWantedTiles({expired});
        ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
    }
    // So far there has been one server request per tile.
    EXPECT_EQ(server.requests, 2);

    // The restarted source gets its own Answers, so the counts below start again from zero.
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

TEST_F(MapTilesTest, MissingTilesAndADeadServerFailAtOnceAndTheMapShowsTheBasemap)
{
    // The server answers this path as missing, while the neighbouring (2, 2, 1) is served
    // normally.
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
        // Listening on port 0 lets the system pick a free port. The server closes when the block
        // ends, leaving a port on which the test itself no longer listens.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        deadPort = closed.serverPort();
    }
    MapView map;
    // A 300-pixel square map centred on a point at zoom 5, so that several tiles are visible.
    map.resize(300, 300);
    map.setCenterCoordinate({48.85, 2.35}, false);
    map.setZoomLevel(5);
    QElapsedTimer timer;
    timer.start();
    // The timer starts before the source is set, so the elapsed time covers every failed request
    // and the fall-back to the basemap.
    map.setTileSource(std::make_unique<NetworkTileSource>(
        QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(deadPort), cache.path()));
    QImage frame(300, 300, QImage::Format_ARGB32_Premultiplied);
    // The map is drawn on every poll, and waiting ends when a frame reports that no tile is still
    // loading.
    ASSERT_TRUE(waitFor([&] {
        QPainter painter(&frame);
        map.drawMap(painter, QRectF(0, 0, 300, 300));
        return map.lastFrame().loadingTiles == 0;
    }));
    // Waiting on the dead server would take the network timeout (30 s); failing at once takes far less,
    // even on a loaded machine.
    EXPECT_LT(timer.elapsed(), 15000);
    // With every raster tile failed, the frame is covered by basemap tiles instead, and the
    // attribution is the basemap's.
    EXPECT_GT(map.lastFrame().vectorTiles, 0);
    EXPECT_EQ(map.lastFrame().rasterTiles, 0);
    EXPECT_EQ(map.attributionText(), QStringLiteral("Natural Earth"));
}

TEST_F(MapTilesTest, TheMapDrawsLoadedTilesAndTheirAttribution)
{
    MapView map;
    map.resize(300, 300);
    map.setCenterCoordinate({0.0, 0.0}, false);
    map.setZoomLevel(2);
    // This time the source is the test's live server, so raster tiles should cover the whole
    // frame.
    map.setTileSource(source());
    QImage frame(300, 300, QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(waitFor([&] {
        QPainter painter(&frame);
        map.drawMap(painter, QRectF(0, 0, 300, 300));
        return map.lastFrame().loadingTiles == 0;
    }));
    // Once raster tiles are loaded, no basemap tile is drawn, and the attribution comes from the
    // network source.
    EXPECT_GT(map.lastFrame().rasterTiles, 0);
    EXPECT_EQ(map.lastFrame().vectorTiles, 0);
    EXPECT_EQ(map.attributionText(), QStringLiteral("\u00A9 OpenStreetMap contributors"));
    // the tile just up and left of the centre at zoom 2 is (1, 1)
    EXPECT_EQ(frame.pixelColor(140, 140), TileServer::colourOf(2, 1, 1));
    // only the visible tiles and one ring around them are asked for
    EXPECT_LE(server.requests, 16);
}

// An MBTiles file with one tile at (2, 1, 1) and markup in its attribution.
std::string makeMBTiles(const QString& folder)
{
    // The database is created inside the given folder, and its path is returned for the tests to
    // open.
    const std::string path = (folder + QStringLiteral("/tiles.mbtiles")).toStdString();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Builds the two MBTiles tables and the metadata rows. The attribution wraps its text in a
    // link, which the reader must remove (see the test below).
    sqlite3_exec(db,
                 "CREATE TABLE metadata (name text, value text);"
                 "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
                 "INSERT INTO metadata VALUES ('attribution', '<a href=\"x\">\u00A9 Test Maps</a>');"
                 "INSERT INTO metadata VALUES ('maxzoom', '6');",
                 nullptr, nullptr, nullptr);
    // A solid 256-pixel tile in one colour is encoded as PNG in memory through a QBuffer, so any
    // pixel read back can be compared with that colour.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    sqlite3_stmt* insert = nullptr;
    // MBTiles counts rows from the south. Zoom 2 has 4 rows, so y = 4 - 1 - row, and row 2 gives y
    // 1.
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (2, 1, 2, ?1)", -1, &insert, nullptr); // row 2 from the south = y 1
    // SQLITE_TRANSIENT makes SQLite copy the blob at once, so the PNG buffer need not outlive the
    // statement.
    sqlite3_bind_blob(insert, 1, png.constData(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return path;
}

TEST(MapMBTiles, ReadsTilesCountedFromTheSouthReadOnly)
{
    QTemporaryDir folder;
    const std::string path = makeMBTiles(folder.path());
    MBTilesTileSource tiles(QString::fromStdString(path));
    ASSERT_TRUE(tiles.isOpen()) << tiles.error().toStdString();
    // The link markup around the attribution has been removed, leaving only its text.
    EXPECT_EQ(tiles.attribution(), QStringLiteral("\u00A9 Test Maps"));
    EXPECT_EQ(tiles.maximumZoom(), 6);
    const auto tile = tiles.tile({2, 1, 1});
    ASSERT_TRUE(tile.has_value());
    EXPECT_EQ(tile->pixelColor(5, 5), QColor(10, 200, 30));
    // Tile (2, 1, 2) would be stored as row 1, which the file lacks. Column 9 lies outside the 4
    // columns of zoom 2.
    EXPECT_FALSE(tiles.tile({2, 1, 2}).has_value());
    EXPECT_FALSE(tiles.tile({2, 9, 1}).has_value());

    // The same source also answers through the signals: it loads the tile it has and reports a
    // failure for the one it lacks.
    Answers answers(tiles);
    tiles.setWantedTiles({{2, 1, 1}, {2, 0, 0}});
    ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
    EXPECT_TRUE(answers.loaded.contains(TileKey{2, 1, 1}.packed()));
    EXPECT_TRUE(answers.failed.count(TileKey{2, 0, 0}.packed()));

    // The preferences pick the file before any tile server (the template here is a dead address).
    PreferenceStore preferences(folder.path().toStdString() + "/preferences.plist");
    preferences.setString(TRMapTileURLTemplatePreferenceKey, "http://127.0.0.1:9/{z}/{x}/{y}.png");
    preferences.setString(TRMapMBTilesPathPreferenceKey, path);
    // With both preferences set, the file wins. Clearing its path falls back to the URL template,
    // and clearing both yields no source at all.
    EXPECT_NE(dynamic_cast<MBTilesTileSource*>(makeMapTileSource(preferences).get()), nullptr);
    preferences.setString(TRMapMBTilesPathPreferenceKey, "");
    EXPECT_NE(dynamic_cast<NetworkTileSource*>(makeMapTileSource(preferences).get()), nullptr);
    preferences.setString(TRMapTileURLTemplatePreferenceKey, "");
    EXPECT_EQ(makeMapTileSource(preferences), nullptr);
}

TEST(MapMBTiles, AFileThatIsNoDatabaseIsRefusedWithAReason)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/broken.mbtiles");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain text that is not an SQLite database at all.
    file.write("this is not a database, just some text that fills a page of bytes");
    file.close();
    MBTilesTileSource tiles(path);
    EXPECT_FALSE(tiles.isOpen());
    EXPECT_FALSE(tiles.error().isEmpty());
    EXPECT_FALSE(tiles.tile({0, 0, 0}).has_value());
    // A path that does not exist is refused as well.
    EXPECT_FALSE(MBTilesTileSource(folder.path() + QStringLiteral("/missing.mbtiles")).isOpen());
}

TEST(MapBasemap, LandAndSeaFallWhereTheyShould)
{
    const VectorBasemap& basemap = VectorBasemap::shared();
    ASSERT_FALSE(basemap.isEmpty()) << basemap.error().toStdString();
    EXPECT_FALSE(basemap.borders().empty());
    // zoom 6 tiles: one over France (land), one in the middle of the Atlantic (sea)
    auto tileAt = [](double lat, double lon, int z) {
        const MapPoint p = mapPointForCoordinate({lat, lon});
        // At zoom z each side has 2^z tiles, so at zoom 6 a tile spans 1/64 of the world size. The
        // tile index is the map point divided by that span, truncated.
        const double span = kMapWorldSize / (1 << z);
        return TileKey{z, static_cast<int>(p.x / span), static_cast<int>(p.y / span)};
    };
    // Both tiles are rendered at scale 1.0, and their centre pixels are compared with the
    // basemap's land and water colours.
    const QImage land = basemap.renderTile(tileAt(46.5, 2.5, 6), 1.0);
    const QImage sea = basemap.renderTile(tileAt(35.0, -40.0, 6), 1.0);
    EXPECT_EQ(land.pixelColor(128, 128), VectorBasemap::landColor());
    EXPECT_EQ(sea.pixelColor(128, 128), VectorBasemap::waterColor());
    // a high zoom inside a continent is all land
    EXPECT_EQ(basemap.renderTile(tileAt(50.0, 20.0, 15), 1.0).pixelColor(20, 200), VectorBasemap::landColor());

    // Two malformed buffers: the first must report a reason, and the second must leave the basemap
    // empty.
    EXPECT_FALSE(VectorBasemap(QByteArray("TNE1\x05")).error().isEmpty());
    EXPECT_TRUE(VectorBasemap(QByteArray("nonsense")).isEmpty());
}

} // namespace
} // namespace tarvo
