// Pictures of the camera screen in London on 2024-06-21 with the simulated camera: the sun's day,
// the moon's, the overlay settings popup, and the sun's day on a small phone. Written under
// $TARVO_GRAB_DIR (default out/screens) as camera-*.png.
#include "ARScreenTestSupport.h"
#include "camera/ARSettingsViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/core/Angles.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "services/TRSettingsManager.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::allOverlaysOn;
using test::ScreenBench;

// Points the simulated device at the shown body's selected marker, a little below it so the day's
// arc fills the upper part of the picture, and draws a few frames (the camera picture included).
void lookAtSelectedBody(ScreenBench& bench, double pitchBelow = 8) {
    const auto& place = bench.view().selectedLocation();
    ASSERT_TRUE(place);
    const auto c = bench.view().skyObject()->horizontalCoordinatesForTime(*bench.view().selectedPositionTime(),
                                                                          place->clLocation());
    ASSERT_TRUE(c);
    // the simulated camera's frames come from a timer
    ASSERT_TRUE(bench.holdAt({c->azimuth() * kDegreesPerRadian, c->altitude() * kDegreesPerRadian - pitchBelow, 0}, 4));
}

void setTime(ScreenBench& bench, int hour, int minute) {
    bench.screen->timeSlider()->setMinute(hour * 60 + minute);
    bench.screen->timeSliderValueChanged();
}

QString grabPath(const char* name) { return QDir(UiHarness::grabDirectory()).filePath(QString::fromLatin1(name)); }

TEST(CameraScreenGrabs, LondonAtMidsummer) {
    allOverlaysOn();
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    setTime(bench, 18, 20);
    lookAtSelectedBody(bench, 12);
    ASSERT_TRUE(UiHarness::grab(bench.window.get(), grabPath("camera-sun.png")));
    EXPECT_FALSE(screen.cameraDisabledView()->isVisible());

    screen.performSunMoonSwitch();
    setTime(bench, 23, 40);
    lookAtSelectedBody(bench, 3);
    ASSERT_TRUE(UiHarness::grab(bench.window.get(), grabPath("camera-moon.png")));

    screen.performSunMoonSwitch();
    setTime(bench, 18, 20);
    lookAtSelectedBody(bench, 12);
    screen.settingsButtonTapped();
    UiHarness::settle();
    ASSERT_NE(qobject_cast<ARSettingsViewController*>(screen.presentedViewController()), nullptr);
    ASSERT_TRUE(UiHarness::grab(bench.window.get(), grabPath("camera-settings.png")));
    screen.dismissViewControllerAnimated(false);
    UiHarness::settle();

    // calibration open, after a short drag to the right
    screen.visualCalibrationButtonTapped();
    const QPoint start(80, 420);
    QTest::mousePress(screen.arView(), Qt::LeftButton, {}, start);
    QTest::mouseMove(screen.arView(), start + QPoint(32, 0));
    QTest::mouseRelease(screen.arView(), Qt::LeftButton, {}, start + QPoint(32, 0));
    bench.clock->step(1);
    ASSERT_TRUE(UiHarness::grab(bench.window.get(), grabPath("camera-calibration.png")));
    screen.resetCalibration();
    screen.visualCalibrationButtonTapped();
}

// Looking away from the sun: the arrow points to it, and the season labels under its disc make way.
TEST(CameraScreenGrabs, ArrowOverTheSeasonPaths) {
    allOverlaysOn();
    ScreenBench bench;
    setTime(bench, 18, 0);
    ASSERT_TRUE(bench.holdAt({90, -20, 0}, 4)); // (with the camera's picture of that pose)
    ASSERT_FALSE(bench.view().arrowView()->isHidden());
    ASSERT_TRUE(UiHarness::grab(bench.window.get(), grabPath("camera-arrow.png")));
}

TEST(CameraScreenGrabs, CameraNotAllowed) {
    allOverlaysOn();
    ScreenBench bench;
    setTime(bench, 18, 20);
    bench.screen->cameraStateReported(CameraState::Denied);
    // the alert's "Okay" leaves the camera-disabled view
    auto* alert = qobject_cast<AlertController*>(bench.screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    alert->chooseAction(0);
    UiHarness::settle();
    ASSERT_TRUE(UiHarness::grab(bench.window.get(), grabPath("camera-disabled.png")));
}

TEST(CameraScreenGrabs, SmallPhone) {
    allOverlaysOn();
    ScreenBench bench(true, test::london(), false);
    bench.window = UiHarness::showInWindow(bench.screen, QSize(320, 640));
    UiHarness::settle();
    setTime(bench, 18, 20);
    lookAtSelectedBody(bench, 12);
    ASSERT_TRUE(UiHarness::grab(bench.window.get(), grabPath("camera-sun-small.png")));
    // the camera view took the picture's shape, covering the screen, so its drawn horizon meets the
    // picture's (the ground starts just below the projected horizon, the sky just above it)
    const QImage picture = bench.screen->arView()->captureView()->previewLayer()->currentImage();
    EXPECT_NEAR(double(bench.view().width()) / bench.view().height(), double(picture.width()) / picture.height(),
                0.005);
    EXPECT_TRUE(bench.view().geometry().contains(bench.screen->rect()));
    const QImage shown = UiHarness::render(&bench.view(), 1.0);
    const auto& place = bench.view().selectedLocation();
    const auto sun = bench.view().skyObject()->horizontalCoordinatesForTime(*bench.view().selectedPositionTime(),
                                                                            place->clLocation());
    const QPointF h =
        bench.view().getViewLocationOfHorizontalCoordinate(HorizontalCoordinate(0, sun->azimuth() + 0.2), false);
    ASSERT_TRUE(ARPointIsShown(h));
    const QColor above = shown.pixelColor((h - QPointF(0, 8)).toPoint());
    const QColor below = shown.pixelColor((h + QPointF(0, 8)).toPoint());
    EXPECT_GT(above.blue(), above.green()) << "sky above the horizon";
    EXPECT_LT(below.blue(), below.green()) << "ground below the horizon " << below.name().toStdString();
}

} // namespace
} // namespace tarvo
