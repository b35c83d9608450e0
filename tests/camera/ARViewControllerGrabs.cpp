// Pictures of the camera screen in London on 2024-06-21 with the simulated camera: the sun's day,
// the moon's, the overlay settings popup, and the sun's day on a small phone. Written under
// $TARVO_GRAB_DIR (default out/screens) as camera-*.png.
#include "ARScreenTestSupport.h"
#include "camera/ARSettingsViewController.h"
#include "platform/ui/Slider.h"
#include "services/TRSettingsManager.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::ScreenBench;

// Points the simulated device at the shown body's selected marker, a little below it so the day's
// arc fills the upper part of the picture, and draws a few frames (the camera picture included).
void lookAtSelectedBody(ScreenBench& bench, double pitchBelow = 8) {
    const auto& place = bench.view().selectedLocation();
    ASSERT_TRUE(place);
    const auto c = bench.view().skyObject()->horizontalCoordinatesForTime(*bench.view().selectedPositionTime(),
                                                                          place->clLocation());
    ASSERT_TRUE(c);
    bench.device->setPose({c->azimuth() * 180 / M_PI, c->altitude() * 180 / M_PI - pitchBelow, 0});
    for (int i = 0; i < 4; ++i) {
        bench.clock->step(1);
        UiHarness::settle();
    }
    // the simulated camera's frames come from a timer: wait for the picture of this pose
    ASSERT_TRUE(test::waitUntil([&] { return bench.screen->mostRecentFrame().isValid(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    bench.clock->step(1);
}

void setTime(ScreenBench& bench, int hour, int minute) {
    bench.screen->timeSlider()->setValue(hour + minute / 60.0);
    bench.screen->timeSliderValueChanged();
}

QString grabPath(const char* name) { return QDir(UiHarness::grabDirectory()).filePath(QString::fromLatin1(name)); }

// Every overlay element on, as a new installation has them.
void allOverlaysOn() {
    TRSettingsManager& settings = TRSettingsManager::sharedInstance();
    settings.setArShouldShowHorizon(true);
    settings.setArShouldShowEquinoxPath(true);
    settings.setArShouldShowSummerSolsticePath(true);
    settings.setArShouldShowWinterSolsticePath(true);
    settings.setArShouldShowEquinoxSolsticeDates(true);
}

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

TEST(CameraScreenGrabs, CameraNotAllowed) {
    allOverlaysOn();
    ScreenBench bench;
    setTime(bench, 18, 20);
    bench.screen->arViewDidUpdateCameraAuthStatus(&bench.view(), 2);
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
}

} // namespace
} // namespace tarvo
