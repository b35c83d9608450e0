// Screenshots saved to the pictures folder, and the simulated camera: its backdrop follows the
// device, and a camera view without a camera still gets a picture.
#include "CaptureTestSupport.h"
#include "astronomy/SunObject.h"
#include "tests/camera/CameraTestSupport.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/core/Angles.h"
#include "platform/motion/DeviceAttitude.h"
#include "platform/motion/SimulatedDeviceMotionSource.h"
#include "platform/recording/PhotoLibrary.h"
#include "platform/ui/UiHarness.h"
#include <QImageReader>
#include <cmath>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using test::filesIn;

struct PicturesFolder {
    QTemporaryDir scratch;
    fs::path folder = fs::path(scratch.path().toStdString()) / "Pictures";
    PicturesFolder() { qputenv("TARVO_PICTURES_DIR", QByteArray::fromStdString(folder.string())); }
    ~PicturesFolder() { qunsetenv("TARVO_PICTURES_DIR"); }
};

TEST(PhotoLibrary, SavesAPngInThePicturesFolderWithoutReplacingOthers) {
    PicturesFolder pictures;
    QImage shot(390 * 2, 844 * 2, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(0x1F, 0x3B, 0x58));

    std::vector<PhotoSaveResult> results;
    for (int i = 0; i < 2; ++i) // two in the same second get two names
        PhotoLibrary::saveImageToPhotosAlbum(shot, [&](const PhotoSaveResult& r) {
            EXPECT_TRUE(isMainThread());
            results.push_back(r);
        });
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return results.size() == 2; }, 5000));
    for (const PhotoSaveResult& r : results) {
        ASSERT_EQ(r.error, std::nullopt);
        EXPECT_EQ(r.file.parent_path(), pictures.folder);
        EXPECT_EQ(r.file.extension(), ".png");
        QImageReader reader(QString::fromStdString(r.file.string()));
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.read().size(), shot.size());
    }
    EXPECT_NE(results[0].file, results[1].file);
    EXPECT_EQ(filesIn(pictures.folder).size(), 2u); // no temporary file left
}

TEST(PhotoLibrary, FailuresSayWhetherAccessIsTheReason) {
    PicturesFolder pictures;
    QTemporaryDir scratch;
    // no picture
    PhotoSaveResult r = PhotoLibrary::saveImageNow(QImage());
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain, kPhotoLibraryErrorDomain);
    EXPECT_EQ(r.error->code, PhotoLibraryErrorInvalidImage);

    QImage shot(40, 40, QImage::Format_RGB32);
    shot.fill(Qt::white);
    // a folder that cannot be written: the access domain, its message naming the folder
    const fs::path unwritable = test::unwritableFolder(scratch);
    qputenv("TARVO_PICTURES_DIR", QByteArray::fromStdString(unwritable.string()));
    r = PhotoLibrary::saveImageNow(shot);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain, kPhotoLibraryAccessErrorDomain);
    EXPECT_NE(r.error->message.find("The folder " + unwritable.string() + " cannot be written"), std::string::npos)
        << r.error->message;
    EXPECT_TRUE(r.file.empty());
    // a file in the folder's place: another failure
    const fs::path file = fs::path(scratch.path().toStdString()) / "not-a-folder";
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("TARVO_PICTURES_DIR", QByteArray::fromStdString(file.string()));
    r = PhotoLibrary::saveImageNow(shot);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain, kPhotoLibraryErrorDomain);
    EXPECT_FALSE(r.error->message.empty());
}

// The row at which a column of the backdrop turns from sky to ground (-1: none).
int horizonRow(const QImage& image, int x) {
    const QColor ground(0x4C, 0x57, 0x3F);
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == ground)
            return y;
    }
    return -1;
}

TEST(SimulatedCamera, TheHorizonFollowsTheDevicesPitchAndRoll) {
    const int W = 540, H = 1170;
    const double f = (H / 2.0) / std::tan(55.7 * M_PI / 360.0);
    QImage image(W, H, QImage::Format_RGB32);
    auto draw = [&](DevicePose pose) {
        SimulatedCamera::drawBackdrop(image, gravityForAttitude(attitudeForPose(pose)));
    };
    for (const double pitch : {0.0, 20.0, -15.0}) {
        SCOPED_TRACE(pitch);
        draw({123, pitch, 0}); // the heading does not matter
        const double expected = H / 2.0 + f * std::tan(pitch * kRadiansPerDegree);
        EXPECT_NEAR(horizonRow(image, 10), expected, 2);
        EXPECT_NEAR(horizonRow(image, W - 10), expected, 2);
    }
    // rolled clockwise, the horizon tilts the other way: it stands higher on the right
    draw({0, 0, 10});
    const int left = horizonRow(image, 10);
    const int right = horizonRow(image, W - 10);
    EXPECT_NEAR(left - right, (W - 20) * std::tan(10 * kRadiansPerDegree), 3);
    // straight up: all sky; straight down: all ground
    draw({0, 89, 0});
    EXPECT_EQ(horizonRow(image, W / 2), -1);
    draw({0, -89, 0});
    EXPECT_EQ(horizonRow(image, W / 2), 0);
    // no gravity yet: a level device
    SimulatedCamera::drawBackdrop(image, Acceleration{});
    EXPECT_NEAR(horizonRow(image, W / 2), H / 2.0, 2);
}

TEST(SimulatedCamera, StandsInForAMissingCameraAndGrabsTheCameraView) {
    qputenv(kSimulatedCameraEnvironmentVariable, "1");
    CaptureDeviceProvider::setShared(nullptr); // the system provider
    test::AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
    auto device = std::make_shared<SimulatedDevice>();
    device->setPose({180, 12, -8});
    DeviceMotionSource::setDefaultFactory([device] { return std::make_shared<SimulatedDeviceMotionSource>(device); });

    const auto cameras = CaptureDeviceProvider::shared().devices();
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0]->deviceType(), CaptureDeviceType::BuiltInWideAngleCamera);
    EXPECT_EQ(cameras[0]->position(), CaptureDevicePosition::Back);
    EXPECT_EQ(cameras[0]->fieldOfView(), 0.0f);

    auto* screen = new test::FakeCameraScreen;
    auto window = UiHarness::showInWindow(screen);
    screen->feed.startCameraPreview();
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return screen->frames.load() >= 1; }, 5000));
    ASSERT_TRUE(
        processMainThreadEventsUntil([&] { return !screen->preview().previewLayer()->currentImage().isNull(); }, 3000));
    const CameraFrame frame = screen->mostRecentFrame.load();
    EXPECT_EQ(frame.size(), QSize(SimulatedCamera::kFrameWidth, SimulatedCamera::kFrameHeight));
    EXPECT_TRUE(screen->failures.empty());

    // A still device makes no new frames; a movement brings the next one.
    processMainThreadEventsUntil([] { return false; }, 200);
    const int still = screen->frames.load();
    processMainThreadEventsUntil([] { return false; }, 400);
    EXPECT_EQ(screen->frames.load(), still);
    device->setPose({180, 20, -8}); // a new pitch: another horizon
    EXPECT_TRUE(processMainThreadEventsUntil([&] { return screen->frames.load() > still; }, 3000));

    window.reset();
    DeviceMotionSource::setDefaultFactory({});
    qunsetenv(kSimulatedCameraEnvironmentVariable);
}

// The simulated picture under the overlay: its horizon lies where the view projects the horizon,
// for a device that is pitched and rolled. Also grabbed with the sun's paths for a look.
TEST(SimulatedCamera, ItsHorizonMeetsTheProjectedHorizon) {
    qputenv(kSimulatedCameraEnvironmentVariable, "1");
    CaptureDeviceProvider::setShared(nullptr);
    test::AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
    test::CameraRig rig;
    ARView& view = *rig.view;
    view.setInForeground(true);
    const DevicePose pose{262, 22, 9};
    rig.frameAt(pose);
    test::FakeCameraScreen screen(&view);
    screen.feed.startCameraPreview(); // the simulated camera reads the rig's device
    ASSERT_TRUE(processMainThreadEventsUntil(
        [&] { return !view.captureView()->previewLayer()->currentImage().isNull(); }, 3000));
    EXPECT_FLOAT_EQ(view.horizontalFOV(), 55.7f);

    const QImage picture = UiHarness::render(&view, 1.0);
    const QColor ground(0x4C, 0x57, 0x3F);
    auto isGround = [&](QPointF p) {
        const QColor c = picture.pixelColor(p.toPoint());
        return std::abs(c.red() - ground.red()) < 12 && std::abs(c.green() - ground.green()) < 12 &&
               std::abs(c.blue() - ground.blue()) < 12;
    };
    int checked = 0;
    for (double azimuth = pose.yaw - 25; azimuth <= pose.yaw + 25; azimuth += 5) {
        const QPointF p =
            view.getViewLocationOfHorizontalCoordinate(HorizontalCoordinate(0, azimuth * kRadiansPerDegree), false);
        if (!ARPointIsShown(p) || p.x() < 5 || p.x() > 385 || p.y() < 10 || p.y() > 834)
            continue;
        SCOPED_TRACE(azimuth);
        EXPECT_FALSE(isGround(p - QPointF(0, 5)));
        EXPECT_TRUE(isGround(p + QPointF(0, 5)));
        ++checked;
    }
    EXPECT_GE(checked, 5);

    view.displaySwitches().setShows(DisplaySwitch::Horizon, true);
    view.displaySwitches().setShows(DisplaySwitch::EquinoxPath, true);
    view.displaySwitches().setShows(DisplaySwitch::SummerSolsticePath, true);
    view.displaySwitches().setShows(DisplaySwitch::WinterSolsticePath, true);
    // a place whose hours read as the process's (UTC), so the labels and the selected time agree
    view.setSelectedLocation(test::placeIn("UTC", 48.8566, 2.3522));
    view.setSkyObject(std::make_shared<SunObject>());
    view.setDate(test::at("UTC", 2024, 6, 10, 12));
    test::selectTime(view, test::at("UTC", 2024, 6, 10, 15, 30));
    rig.clock->step(1);
    EXPECT_TRUE(UiHarness::grab(&view, UiHarness::grabDirectory() + "/camera-simulated.png"));

    qunsetenv(kSimulatedCameraEnvironmentVariable);
}

} // namespace
} // namespace tarvo
