// The panorama service: the photo index, the camera's projection, the view's moves and walks.
#include "tests/mapviews/PanoramaTestSupport.h"

#include "platform/panorama/PanoramaIndex.h"
#include "platform/panorama/PanoramaRenderer.h"
#include "platform/panorama/PanoramaTags.h"
#include "platform/panorama/PanoramaTagsModule.h"

#include <QImage>
#include <exiv2/exiv2.hpp>
#include <QTest>
#include <QThread>
#include <fstream>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using panoramatest::PanoramaFolder;
using panoramatest::settleLookups;
using panoramatest::waitUntil;

std::vector<std::string> captured;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        captured.push_back(text.toStdString());
}

void touchLater(const std::filesystem::path& file, int seconds) {
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
}

TEST(PanoramaIndex, ReadsPositionAndHeadingSkipsPhotosWithoutThemAndKeepsUpWithChanges) {
    PanoramaFolder f;
    const auto tagged = f.photo("tagged.jpg", -33.8568, 151.2153, 200.0);
    // A photo with no GPS tags, and a file that only claims to be a JPEG.
    QImage plain(64, 32, QImage::Format_RGB32);
    plain.fill(Qt::gray);
    ASSERT_TRUE(plain.save(QString::fromStdString((f.folder() / "untagged.jpg").string()), "JPG"));
    { std::ofstream((f.folder() / "broken.JPG").string()) << "this is not a picture"; }
    { std::ofstream((f.folder() / "notes.txt").string()) << "ignored"; }

    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    PanoramaIndex index(f.dir.path() / "index.sqlite");
    PanoramaIndexResult first = index.update(f.folder());
    qInstallMessageHandler(previous);

    ASSERT_EQ(first.panoramas.size(), 1u);
    const PanoramaTags& tags = first.panoramas[0].tags;
    EXPECT_NEAR(tags.latitude, -33.8568, 1e-6);
    EXPECT_NEAR(tags.longitude, 151.2153, 1e-6);
    EXPECT_TRUE(tags.hasHeading);
    EXPECT_DOUBLE_EQ(tags.centreHeading, 200.0);
    EXPECT_EQ(tags.width, 512);
    EXPECT_EQ(tags.height, 256);
    ASSERT_EQ(first.skipped.size(), 2u);
    EXPECT_NE(first.skipped[0].path.find("broken.JPG"), std::string::npos);
    EXPECT_FALSE(first.skipped[0].reason.empty());
    EXPECT_NE(first.skipped[1].path.find("untagged.jpg"), std::string::npos);
    EXPECT_EQ(first.skipped[1].reason, "no position");
    EXPECT_EQ(first.tagsRead, 3u);
    // Only the unreadable file is worth a warning, and it names the file.
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_NE(captured[0].find("broken.JPG"), std::string::npos);

    // Nothing changed: nothing is read again, also by a new index on the same file.
    EXPECT_EQ(index.update(f.folder()).tagsRead, 0u);
    PanoramaIndex reopened(f.dir.path() / "index.sqlite");
    EXPECT_TRUE(reopened.isPersistent());
    PanoramaIndexResult again = reopened.update(f.folder());
    EXPECT_EQ(again.tagsRead, 0u);
    ASSERT_EQ(again.panoramas.size(), 1u);
    EXPECT_NEAR(again.panoramas[0].tags.latitude, -33.8568, 1e-6);

    // A photo replaced by another is read again; a removed one is dropped.
    f.photo("tagged.jpg", 48.8584, 2.2945, 10.0);
    touchLater(tagged, 5);
    std::filesystem::remove(f.folder() / "untagged.jpg");
    PanoramaIndexResult changed = reopened.update(f.folder());
    EXPECT_EQ(changed.tagsRead, 1u);
    ASSERT_EQ(changed.panoramas.size(), 1u);
    EXPECT_NEAR(changed.panoramas[0].tags.latitude, 48.8584, 1e-6);
    EXPECT_DOUBLE_EQ(changed.panoramas[0].tags.centreHeading, 10.0);
    EXPECT_EQ(changed.skipped.size(), 1u);
}

TEST(PanoramaIndex, AnUnreadableIndexFileIsSetAsideAndANewOneStarted) {
    PanoramaFolder f;
    f.photo("a.jpg", 10, 20);
    const auto file = f.dir.path() / "index.sqlite";
    { std::ofstream(file.string()) << std::string(4096, 'x'); }
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    PanoramaIndex index(file);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(index.isPersistent());
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
    EXPECT_EQ(index.update(f.folder()).panoramas.size(), 1u);
}

TEST(PanoramaIndex, WithoutItsTagModuleAPhotoIsSkippedWithTheReasonAndReadOnceTheModuleIsBack) {
    PanoramaFolder f;
    const auto photo = f.photo("a.jpg", 10, 20);
    PanoramaIndex index(f.dir.path() / "index.sqlite");
    const std::filesystem::path missing = f.dir.path() / kPanoramaTagsModuleFileName;
    const std::filesystem::path broken = f.dir.path() / "not-a-module.so";
    { std::ofstream(broken.string()) << "not a shared library"; }
    for (const auto& module : {missing, broken}) {
        SCOPED_TRACE(module.string());
        setPanoramaTagsModuleFile(module);
        const PanoramaIndexResult without = index.update(f.folder());
        EXPECT_TRUE(without.panoramas.empty());
        ASSERT_EQ(without.skipped.size(), 1u);
        EXPECT_NE(without.skipped[0].reason.find("The panorama tag reader cannot be loaded"), std::string::npos)
            << without.skipped[0].reason;
        std::string error;
        EXPECT_FALSE(writePanoramaTags(photo, 1, 2, 0, 512, 256, &error));
        EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
    }
    // nothing was kept of the photo while its tags could not be read
    setPanoramaTagsModuleFile({});
    const PanoramaIndexResult with = index.update(f.folder());
    ASSERT_EQ(with.panoramas.size(), 1u);
    EXPECT_NEAR(with.panoramas[0].tags.latitude, 10, 1e-6);
}

TEST(PanoramaService, FindsTheNearestWithinARadiusWithNeighboursWithin100Metres) {
    PanoramaFolder f;
    const double lat = 51.5, lon = -0.1;
    const auto [nLat, nLon] = panoramatest::offset(lat, lon, 0, 40);
    const auto [eLat, eLon] = panoramatest::offset(lat, lon, 90, 90);
    const auto [farLat, farLon] = panoramatest::offset(lat, lon, 180, 300);
    f.photo("here.jpg", lat, lon);
    f.photo("north.jpg", nLat, nLon);
    f.photo("east.jpg", eLat, eLon);
    f.photo("far.jpg", farLat, farLon);

    const auto here = f.service.nearestPanorama(f.folder(), lat, lon, 10);
    ASSERT_TRUE(here);
    EXPECT_NE(here->panoramaID.find("here.jpg"), std::string::npos);
    ASSERT_EQ(here->links.size(), 2u); // the far one is beyond 100 m
    EXPECT_NE(here->links[0].panoramaID.find("north.jpg"), std::string::npos);
    EXPECT_NEAR(here->links[0].heading, 0.0, 0.5);
    EXPECT_NEAR(here->links[0].distance, 40.0, 0.5);
    EXPECT_NEAR(here->links[1].heading, 90.0, 0.5);

    const auto [qLat, qLon] = panoramatest::offset(lat, lon, 180, 200);
    EXPECT_FALSE(f.service.nearestPanorama(f.folder(), qLat, qLon, 50));
    const auto found = f.service.nearestPanorama(f.folder(), qLat, qLon, 500);
    ASSERT_TRUE(found);
    EXPECT_NE(found->panoramaID.find("far.jpg"), std::string::npos);
    EXPECT_FALSE(f.service.nearestPanorama(f.folder(), std::nan(""), lon, 500));
    EXPECT_FALSE(f.service.nearestPanorama(f.folder(), 95, lon, 500));
}

// With its pictures folder named in TARVO_PICTURES_DIR, a first run writes its sample photos there and
// nothing into the home folder's Pictures.
TEST(PanoramaService, TheSampleSetFollowsThePicturesFolderVariable) {
    testing::TempDir home;
    testing::TempDir pictures;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldPictures = qgetenv("TARVO_PICTURES_DIR");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    qputenv("TARVO_PICTURES_DIR", QByteArray::fromStdString(pictures.path().string()));
    {
        PreferenceStore preferences(pictures.path() / "preferences.plist");
        PanoramaService service(&preferences, pictures.path() / "cache.sqlite");
        service.setWritesSampleSet(true, QSize(256, 128));
        EXPECT_EQ(service.folder(), pictures.path() / "Panoramas");
        EXPECT_EQ(service.update(service.folder()).panoramas.size(), std::size(kSamplePanoramas));
        EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    }
    qputenv("HOME", oldHome);
    if (oldPictures.isNull())
        qunsetenv("TARVO_PICTURES_DIR");
    else
        qputenv("TARVO_PICTURES_DIR", oldPictures);
}

TEST(PanoramaService, AFirstRunFindsTheGeneratedSampleSetInTheEmptyDefaultFolder) {
    testing::TempDir home;
    const std::string oldHome = qEnvironmentVariable("HOME").toStdString();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / "config").string()));
    {
        PreferenceStore preferences(home.path() / "preferences.plist");
        PanoramaService service(&preferences, home.path() / "cache.sqlite");
        service.setWritesSampleSet(true, QSize(256, 128));
        EXPECT_EQ(service.folder(), home.path() / "Pictures" / "Panoramas");
        const PanoramaIndexResult result = service.update(service.folder());
        ASSERT_EQ(result.panoramas.size(), std::size(kSamplePanoramas));
        for (const SamplePanorama& sample : kSamplePanoramas) {
            const auto p = service.nearestPanorama(service.folder(), sample.latitude, sample.longitude, 1);
            ASSERT_TRUE(p) << sample.fileName;
            EXPECT_DOUBLE_EQ(p->centreHeading, sample.centreHeading);
            EXPECT_EQ(p->links.size(), std::size(kSamplePanoramas) - 1); // all within 100 m of each other
            // a clean picture: no magenta grid lines (nor anything else of that colour)
            const QImage image(QString::fromStdString((service.folder() / sample.fileName).string()));
            ASSERT_FALSE(image.isNull());
            int magenta = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    magenta += qRed(c) - qGreen(c) > 70 && qBlue(c) - qGreen(c) > 70;
                }
            EXPECT_EQ(magenta, 0) << sample.fileName;
        }
        // Another folder chosen in the settings is never filled.
        service.setFolder(home.path() / "Elsewhere");
        EXPECT_TRUE(service.update(service.folder()).panoramas.empty());
        EXPECT_FALSE(std::filesystem::exists(home.path() / "Elsewhere"));
    }
    qputenv("HOME", QByteArray::fromStdString(oldHome));
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(PanoramaService, TheAPIKeyComesFromItsSettingAndIsKeptInMemoryOnly) {
    PanoramaFolder f;
    EXPECT_EQ(PanoramaService::apiKeyFromPreferences(f.preferences), "");
    EXPECT_FALSE(f.service.hasAPIKey());
    f.preferences.setString(TRSVPanoramaAPIKeyPreferenceKey, "k-123");
    f.service.provideAPIKey(PanoramaService::apiKeyFromPreferences(f.preferences));
    EXPECT_TRUE(f.service.hasAPIKey());
}

TEST(PanoramaCamera, DirectionsInFrontHaveAPointEvenOutsideTheViewAndOnlyThoseBehindHaveNone) {
    PanoramaCamera camera;
    camera.heading = 30;
    camera.pitch = 0;
    camera.fieldOfView = 90;
    const QSizeF size(400, 300);
    struct Case {
        double heading, pitch;
        bool shown;
        bool insideView;
    };
    const Case cases[] = {
        {30, 0, true, true},     // straight ahead: the centre
        {60, 10, true, true},    // in view
        {110, 0, true, false},   // 80 degrees right: in front, off the right edge
        {30, 70, true, false},   // high above the view, still in front
        {-40, -20, true, false}, // off the left edge
        {210, 0, false, false},  // straight behind
        {125, 0, false, false},  // 95 degrees right: behind
    };
    for (const Case& c : cases) {
        const QPointF p = camera.pointForOrientation({c.heading, c.pitch}, size);
        EXPECT_EQ(!std::isnan(p.x()) && !std::isnan(p.y()), c.shown) << c.heading << "," << c.pitch;
        if (c.shown) {
            EXPECT_EQ(QRectF(QPointF(0, 0), size).contains(p), c.insideView) << c.heading << "," << c.pitch;
            const PanoramaOrientation back = camera.orientationForPoint(p, size);
            EXPECT_NEAR(std::remainder(back.heading - c.heading, 360.0), 0.0, 1e-6);
            EXPECT_NEAR(back.pitch, c.pitch, 1e-6);
        }
    }
    EXPECT_EQ(camera.pointForOrientation({30, 0}, size), QPointF(200, 150));
    const QPointF nanPoint = camera.pointForOrientation({std::nan(""), 0}, size);
    EXPECT_TRUE(std::isnan(nanPoint.x()) && std::isnan(nanPoint.y()));
}

// Records what a panorama view reports, and on which thread.
struct Recorder : PanoramaViewDelegate {
    std::vector<std::string> events;
    bool offGuiThread = false;
    std::optional<Panorama> last;
    void note(const std::string& e) {
        offGuiThread |= QThread::currentThread() != qApp->thread();
        events.push_back(e);
    }
    void panoramaView(PanoramaView*, const PanoramaCamera&) override { note("camera"); }
    void panoramaView(PanoramaView*, const Panorama& p) override {
        last = p;
        note("moved:" + std::filesystem::path(p.panoramaID).filename().string());
    }
    void panoramaView(PanoramaView*, const PanoramaError&, const PanoramaCoordinate&) override { note("failed"); }
    void panoramaView(PanoramaView*, QPointF) override { note("tap"); }
};

TEST(PanoramaViewMoves, EachMoveReportsOnceLaterOnTheGuiThreadAndAReplacedMoveReportsNothing) {
    PanoramaFolder f;
    const double lat = 51.5, lon = -0.1;
    const auto [aLat, aLon] = panoramatest::offset(lat, lon, 45, 30);
    f.photo("a.jpg", aLat, aLon);
    PanoramaView view(&f.service);
    view.resize(390, 500);
    Recorder r;
    view.setDelegate(&r);

    view.moveNearCoordinate(lat, lon); // outdoor: within 50 m
    EXPECT_TRUE(r.events.empty()) << "reported inside the call";
    // the seconds of reading a photo show a loading notice, gone with the answer
    EXPECT_TRUE(view.isLoading());
    EXPECT_TRUE(view.loadingIndicator()->isVisibleTo(&view));
    settleLookups();
    EXPECT_EQ(r.events, std::vector<std::string>{"moved:a.jpg"});
    EXPECT_FALSE(view.isLoading());
    EXPECT_FALSE(view.loadingIndicator()->isVisibleTo(&view));
    EXPECT_FALSE(r.offGuiThread);

    r.events.clear();
    const auto [fLat, fLon] = panoramatest::offset(lat, lon, 0, 2000);
    view.moveNearCoordinate(fLat, fLon, 100);
    settleLookups();
    EXPECT_EQ(r.events, std::vector<std::string>{"failed"});

    // Two moves in a row: only the second answers.
    r.events.clear();
    view.moveNearCoordinate(fLat, fLon, 500);
    view.moveNearCoordinate(lat, lon, 100);
    settleLookups();
    EXPECT_EQ(r.events, std::vector<std::string>{"moved:a.jpg"});
}

// A view put away (another module in front) gives its photo back and reads it again when shown,
// showing the same picture and reporting no move; a photo gone meanwhile is looked for again where
// it was.
TEST(PanoramaViewMoves, AViewPutAwayGivesItsPhotoBackAndReadsItAgainWhenShown) {
    PanoramaFolder f;
    const double lat = 51.5, lon = -0.1;
    const auto [aLat, aLon] = panoramatest::offset(lat, lon, 45, 10);
    const auto [bLat, bLon] = panoramatest::offset(lat, lon, 90, 40);
    const auto a = f.photo("a.jpg", aLat, aLon);
    f.photo("b.jpg", bLat, bLon, 0, 2);
    QWidget window;
    window.resize(390, 500);
    auto* view = new PanoramaView(&f.service, &window);
    view->resize(390, 500);
    Recorder r;
    view->setDelegate(&r);
    window.show();
    view->moveNearCoordinate(lat, lon);
    settleLookups();
    ASSERT_EQ(r.events, std::vector<std::string>{"moved:a.jpg"});
    const QImage before = view->renderPanorama(1.0).copy();

    view->hide();
    EXPECT_FALSE(view->renderer().hasSource());
    view->show();
    EXPECT_TRUE(view->isLoading());
    settleLookups();
    EXPECT_TRUE(view->renderer().hasSource());
    EXPECT_EQ(view->renderPanorama(1.0), before);
    EXPECT_EQ(r.events, std::vector<std::string>{"moved:a.jpg"});

    view->hide();
    std::filesystem::remove(a);
    view->show();
    settleLookups();
    EXPECT_EQ(r.events.back(), "moved:b.jpg");
    EXPECT_TRUE(view->renderer().hasSource());
}

TEST(PanoramaViewMoves, ClickingANeighboursArrowWalksThereAndDraggingTurnsTheCamera) {
    PanoramaFolder f;
    const double lat = 51.5, lon = -0.1;
    const auto [nLat, nLon] = panoramatest::offset(lat, lon, 60, 40);
    f.photo("here.jpg", lat, lon);
    f.photo("there.jpg", nLat, nLon);
    PanoramaView view(&f.service);
    view.resize(390, 500);
    view.show();
    Recorder r;
    view.setDelegate(&r);
    view.moveNearCoordinate(lat, lon);
    settleLookups();
    ASSERT_TRUE(r.last);
    ASSERT_EQ(r.last->links.size(), 1u);

    PanoramaCamera camera = view.camera();
    camera.heading = r.last->links[0].heading;
    view.setCamera(camera);
    const QPointF arrow = view.arrowCentre(r.last->links[0]);
    ASSERT_FALSE(std::isnan(arrow.x()));
    r.events.clear();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, arrow.toPoint());
    settleLookups();
    EXPECT_EQ(r.events, std::vector<std::string>{"moved:there.jpg"});

    // A drag to the left turns the camera right by about the dragged share of the field of view.
    r.events.clear();
    const double before = view.camera().heading;
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    QTest::mouseMove(&view, QPoint(250, 100));
    QTest::mouseMove(&view, QPoint(200, 100));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_NEAR(std::remainder(view.camera().heading - before, 360.0), 100.0 * 90.0 / 390.0, 1e-6);
    EXPECT_FALSE(r.events.empty());
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "tap"), 0);
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

// A picture of scattered colours (every channel varies on its own), quick to make at any size.
QImage noiseImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (state >> 8);
        }
    }
    return image;
}

TEST(PanoramaRenderer, TheVectorAndPlainPassesAndAnyNumberOfThreadsDrawTheSameFrame) {
    // The sizes give the lookup 8, 6 and 4 bits of a pixel's fraction.
    for (const QSize size : {QSize(256, 128), QSize(1024, 512), QSize(4096, 1024)}) {
        SCOPED_TRACE(size.width());
        const QImage source = size.width() == 1024 ? generatePanoramaImage(size, 200, 1) : noiseImage(size);
        PanoramaCamera camera;
        camera.heading = 357; // the photo's seam in view
        camera.pitch = -20;
        camera.fieldOfView = 100;
        PanoramaRenderer plain(1);
        plain.setUsesVectorPass(false);
        plain.setSource(source, 200);
        const QImage expected = plain.render(camera, QSize(203, 317), 2.0).copy();
        for (int threads : {1, 3}) {
            PanoramaRenderer renderer(threads);
            renderer.setSource(source, 200);
            EXPECT_EQ(renderer.render(camera, QSize(203, 317), 2.0), expected) << threads;
            camera.heading += 90;
            renderer.render(camera, QSize(203, 317), 2.0);
            camera.heading -= 90;
            EXPECT_EQ(renderer.lookupBuilds(), 1); // turning reuses the lookup
        }
    }
}

TEST(PanoramaRenderer, AnEvenColourStaysExactlyThatColour) {
    // the blend's weights add up to one at every fraction, in both passes
    QImage source(512, 256, QImage::Format_RGB32);
    source.fill(QColor(0x12, 0xA7, 0xFE));
    for (bool vector : {false, true}) {
        PanoramaRenderer renderer(2);
        renderer.setUsesVectorPass(vector);
        renderer.setSource(source, 0);
        PanoramaCamera camera;
        camera.heading = 33.3;
        camera.pitch = 17;
        const QImage frame = renderer.render(camera, QSize(101, 77), 2.0);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                ASSERT_EQ(frame.pixel(x, y), qRgb(0x12, 0xA7, 0xFE)) << vector << " " << x << "," << y;
    }
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

// A JPEG of any size, a sky above a ground, written a strip at a time (a full-size photo is
// far larger than one would hold as one picture in a test).
bool writePlainJpeg(const std::filesystem::path& file, int width, int height) {
    return writeJpegInStrips(file, QSize(width, height), 40, [height](QImage& strip, int top) {
        for (int y = 0; y < strip.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(strip.scanLine(y)), strip.width(),
                        top + y < height / 2 ? qRgb(0x60, 0x90, 0xD0) : qRgb(0x50, 0x60, 0x30));
    });
}

// A photo of any size is shown: one larger than the image reader's allocation limit allows whole
// (a full-size 360-degree photo, 11968 x 5984, 273 MiB decoded) is decoded straight to the size
// the view keeps, as is one just over that size; smaller photos keep their own size.
TEST(PanoramaPhotos, PhotosOfEverySizeAreShownAtMostAtTheSizeTheViewKeeps) {
    struct Case {
        QSize photo;
        QSize shown;
    };
    const Case cases[] = {
        {QSize(11968, 5984), QSize(4096, 2048)},
        {QSize(4100, 2050), QSize(4096, 2048)},
        {QSize(2000, 1000), QSize(2000, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.photo.width() << "x" << c.photo.height());
        PanoramaFolder f;
        const double lat = 60.17, lon = 24.94;
        std::filesystem::create_directories(f.folder());
        const auto file = f.folder() / "large.jpg";
        ASSERT_TRUE(writePlainJpeg(file, c.photo.width(), c.photo.height()));
        ASSERT_TRUE(writePanoramaTags(file, lat, lon, 0, c.photo.width(), c.photo.height()));

        PanoramaView view(&f.service);
        view.resize(100, 200);
        Recorder r;
        view.setDelegate(&r);
        view.moveNearCoordinate(lat, lon);
        ASSERT_TRUE(panoramatest::waitUntil([&] { return !r.events.empty(); }));
        EXPECT_EQ(r.events, std::vector<std::string>{"moved:large.jpg"});
        EXPECT_EQ(view.renderer().sourceSize(), c.shown);
        // the sky stands above the horizon and the ground below it
        const QImage frame = view.renderPanorama(1.0);
        EXPECT_GT(qBlue(frame.pixel(50, 40)), 0xB0);
        EXPECT_LT(qBlue(frame.pixel(50, 160)), 0x50);
        if (c.photo == c.shown) {
            // read straight into the renderer's layout, it draws what the decoded photo draws
            PanoramaRenderer plain(1);
            plain.setSource(QImage(QString::fromStdString(file.string())), 0);
            EXPECT_EQ(plain.render(view.camera(), view.size(), 1.0), frame);
        }
    }
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

// Replaces the GPS tags of `file` with the given values as the camera would have stored them.
void writeGps(const std::filesystem::path& file, Exiv2::TypeId type, const std::string& latitude,
              const std::string& latitudeRef, const std::string& longitude, const std::string& longitudeRef) {
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const char* key : {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLatitudeRef",
                            "Exif.GPSInfo.GPSLongitudeRef"}) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end())
            exif.erase(it);
    }
    exif["Exif.GPSInfo.GPSLatitudeRef"] = latitudeRef;
    exif["Exif.GPSInfo.GPSLongitudeRef"] = longitudeRef;
    for (const auto& [key, text] :
         {std::pair{"Exif.GPSInfo.GPSLatitude", latitude}, std::pair{"Exif.GPSInfo.GPSLongitude", longitude}}) {
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
        value->read(text);
        exif.add(Exiv2::ExifKey(key), value.get());
    }
    image->writeMetadata();
}

} // namespace

// GPS tags that do not fit the globe are refused, not stored as a position: angles past 90 or
// 180 degrees, negative or wrapped rationals, minutes past 60, unknown hemispheres.
TEST(PanoramaIndex, GpsTagsThatDoNotFitTheGlobeAreRefused) {
    struct Case {
        const char* name;
        Exiv2::TypeId type;
        const char* latitude;
        const char* latitudeRef;
        const char* longitude;
        const char* longitudeRef;
        bool kept;
        double lat = 0, lon = 0;
    };
    const Case cases[] = {
        {"a fitting position", Exiv2::unsignedRational, "48/1 51/1 30/1", "N", "2/1 17/1 24/1", "W", true, 48.858333,
         -2.29},
        {"latitude past 90", Exiv2::unsignedRational, "100/1 0/1 0/1", "S", "2/1 0/1 0/1", "E", false},
        {"longitude past 180", Exiv2::unsignedRational, "10/1 0/1 0/1", "N", "1000/1 0/1 0/1", "W", false},
        {"a numerator that wraps when read as signed", Exiv2::unsignedRational, "4294967295/1 0/1 0/1", "N",
         "2/1 0/1 0/1", "E", false},
        {"negative rationals", Exiv2::signedRational, "-100/1 0/1 0/1", "N", "-1000/1 0/1 0/1", "E", false},
        {"minutes past 60", Exiv2::unsignedRational, "10/1 75/1 0/1", "N", "2/1 0/1 0/1", "E", false},
        {"a zero denominator", Exiv2::unsignedRational, "10/0 0/1 0/1", "N", "2/1 0/1 0/1", "E", false},
        {"an unknown hemisphere", Exiv2::unsignedRational, "10/1 0/1 0/1", "Q", "2/1 0/1 0/1", "E", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanoramaFolder f;
        const auto file = f.photo("p.jpg", 1, 1);
        writeGps(file, c.type, c.latitude, c.latitudeRef, c.longitude, c.longitudeRef);
        PanoramaIndex index(f.dir.path() / "index.sqlite");
        const PanoramaIndexResult result = index.update(f.folder());
        if (c.kept) {
            ASSERT_EQ(result.panoramas.size(), 1u);
            EXPECT_NEAR(result.panoramas[0].tags.latitude, c.lat, 1e-6);
            EXPECT_NEAR(result.panoramas[0].tags.longitude, c.lon, 1e-6);
        } else {
            EXPECT_TRUE(result.panoramas.empty());
            ASSERT_EQ(result.skipped.size(), 1u);
            EXPECT_EQ(result.skipped[0].reason, "position out of range");
        }
    }
}

// A photo whose file name is not UTF-8 is indexed under its own bytes and opens.
TEST(PanoramaViewMoves, APhotoWhoseNameIsNotUtf8Opens) {
    PanoramaFolder f;
    const double lat = 51.5, lon = -0.1;
    const auto written = f.photo("plain.jpg", lat, lon);
    const std::filesystem::path odd = f.folder() / std::string("caf\xe9 \xff.jpg");
    std::filesystem::rename(written, odd);
    PanoramaView view(&f.service);
    view.resize(390, 500);
    Recorder r;
    view.setDelegate(&r);
    view.moveNearCoordinate(lat, lon);
    settleLookups();
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], "moved:" + odd.filename().string());
    ASSERT_TRUE(r.last);
    EXPECT_EQ(r.last->panoramaID, odd.string());
}

} // namespace tarvo
