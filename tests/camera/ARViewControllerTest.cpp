// The camera screen: the time slider and the day steps, the labels, the lifecycle, the camera
// reports, calibration, screenshots, recording and the settings popup.
#include "ARScreenTestSupport.h"
#include "skydrawing/ARScreenArithmetic.h"
#include "camera/ARSettingsViewController.h"
#include "platform/camera/CameraAuthorization.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/core/Angles.h"
#include "platform/recording/PhotoLibrary.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/recording/VideoFileReader.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/MinuteTicker.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "platform/ui/Switch.h"
#include "services/TRSettingsManager.h"
#include "shell/TRDesignableButton.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>

namespace tarvo {
namespace {

using test::at;
using test::ScreenBench;

// Converts an instant into London's calendar fields, so every check here reads the wall clock that
// the London bench shows rather than UTC.
DateComponents londonComponents(Instant t) { return Calendar(*TimeZone::named("Europe/London")).components(t); }

// ---------------------------------------------------------------------------------------------
// Time slider

TEST(ARScreenSlider, MovingTheSliderChoosesTheInstantOnTheShownDay) {
    // With no arguments the bench follows the current time; the checks below show the drawn day is
    // the 21st and the slider starts at 12:00.
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    EXPECT_TRUE(screen.usingCurrentTime());
    ASSERT_TRUE(bench.view().date());
    EXPECT_EQ(*bench.view().selectedPositionTime(), bench.now);
    EXPECT_EQ(screen.timeSlider()->minute(), 12 * 60);

    // Kept so each case can confirm that moving the slider changes only the selected instant and
    // never the day whose path is drawn.
    const Instant drawnDay = *bench.view().date();
    struct Case {
        double value;
        int hour, minute, dayOfMonth;
    } cases[] = {{13 * 60 + 30, 13, 30, 21}, {0, 0, 0, 21}, {24 * 60, 23, 59, 21}, {61, 1, 1, 21}};
    for (const auto& c : cases) {
        // Setting the value does not notify the screen by itself, so the test calls the change
        // handler directly, as the control's signal would.
        screen.timeSlider()->setValue(c.value);
        screen.timeSliderValueChanged();
        const DateComponents got = londonComponents(*bench.view().selectedPositionTime());
        EXPECT_EQ(got.hour, c.hour) << c.value;
        EXPECT_EQ(got.minute, c.minute) << c.value;
        EXPECT_EQ(got.day, c.dayOfMonth) << c.value;
        EXPECT_EQ(got.second, 0);
        // Any slider choice, including 0 and the top end, must leave follow-now mode.
        EXPECT_FALSE(screen.usingCurrentTime());
        EXPECT_EQ(*bench.view().date(), drawnDay); // the drawn day stays
    }
    // the labels follow: 01:01 in the 24-hour or 12-hour form
    const QString shown = screen.selectedTimeLabel()->text();
    EXPECT_TRUE(shown == QStringLiteral("01:01") || shown == QStringLiteral("1:01am")) << shown.toStdString();

    // the keyboard moves the slider a minute at a time
    QTest::keyClick(screen.timeSlider(), Qt::Key_Right);
    EXPECT_EQ(londonComponents(*bench.view().selectedPositionTime()).minute, 2);

    // an address arriving re-reads the slider: the minute shown stays 01:02 (no minute lost)
    TRLocationManager::sharedInstance().setSelectedLocation(test::london());
    EXPECT_EQ(londonComponents(*bench.view().selectedPositionTime()).minute, 2);
    EXPECT_EQ(londonComponents(*bench.view().selectedPositionTime()).hour, 1);
}

// A day step keeps the wall-clock hour and minute, not a fixed 24-hour span. Across a
// daylight-saving change that span would land an hour off.
TEST(ARScreenSlider, DayStepsKeepTheWallClockAcrossDaylightSavingChanges) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    struct Case {
        int y, mo, d, h, mi;
        int step;
        int wantDay, wantMonth;
    } cases[] = {
        {2024, 3, 30, 23, 30, 1, 31, 3},  // into the spring-forward day
        {2024, 3, 31, 23, 30, -1, 30, 3}, // back out of it
        {2024, 10, 26, 1, 30, 1, 27, 10}, // onto the repeated hour (its first occurrence)
        {2024, 10, 27, 12, 0, 1, 28, 10}, {2024, 12, 31, 23, 30, 1, 1, 1}, // into the next year
    };
    // The cases share one screen, so each starts by jumping to its own instant.
    for (const auto& c : cases) {
        const Instant t = at("Europe/London", c.y, c.mo, c.d, c.h, c.mi);
        screen.showInstant(t);
        const double slider = screen.timeSlider()->value();
        // A positive step increments the date; the single negative case decrements it.
        c.step > 0 ? screen.incrementDate() : screen.decrementDate();
        const DateComponents got = londonComponents(*bench.view().selectedPositionTime());
        EXPECT_EQ(got.day, c.wantDay) << c.d;
        EXPECT_EQ(got.month, c.wantMonth) << c.d;
        EXPECT_EQ(got.hour, c.h) << c.d;
        EXPECT_EQ(got.minute, c.mi) << c.d;
        // After a day step, the drawn day and the selected instant coincide.
        EXPECT_EQ(*bench.view().date(), *bench.view().selectedPositionTime());
        // Day steps move only the date. The slider's minute-of-day reading must stay equal to the
        // value read before the step.
        EXPECT_EQ(screen.timeSlider()->value(), slider); // the slider is not touched
    }
    // Four cases step forward and one steps back, so exactly four increment events and one
    // decrement event are logged. The screen name attribute identifies which screen sent them.
    EXPECT_EQ(bench.count("Incremented_date"), 4);
    EXPECT_EQ(bench.count("Decremented_date"), 1);
    EXPECT_EQ(bench.last("Incremented_date")->attributes.at(TRAnalyticsScreenNameKey), "AR_view");
}

TEST(ARScreenSlider, APickedDayKeepsTheTimeShownAndNowJumpsBack) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    // 19 × 60 + 45 = 1185 minutes. The picked day below is midnight of 24 December, yet the result
    // must be 19:45 on that day, so the picker supplies only the date.
    screen.timeSlider()->setMinute(19 * 60 + 45);
    screen.timeSliderValueChanged();
    screen.dateSelectionViewController(nullptr, at("Europe/London", 2024, 12, 24, 0));
    DateComponents got = londonComponents(*bench.view().selectedPositionTime());
    EXPECT_EQ(got.month, 12);
    EXPECT_EQ(got.day, 24);
    EXPECT_EQ(got.hour, 19);
    EXPECT_EQ(got.minute, 45);
    EXPECT_EQ(got.second, 0);
    ASSERT_NE(bench.last("Selected_new_date"), nullptr);
    // The analytics event must carry a non-empty New_date attribute.
    EXPECT_FALSE(bench.last("Selected_new_date")->attributes.at("New_date").empty());

    // after the slider moved, a return from the background keeps the chosen instant
    const Instant chosen = *bench.view().selectedPositionTime();
    // An hour of clock time passes while the screen is away. A resume must not snap a chosen time
    // back to now.
    bench.now = bench.now + 3600;
    screen.resumedFromBackground();
    EXPECT_EQ(*bench.view().selectedPositionTime(), chosen);
    // after "now" it follows the clock again
    screen.nowButtonPressed();
    EXPECT_EQ(*bench.view().selectedPositionTime(), bench.now);
    bench.now = bench.now + 7200;
    screen.resumedFromBackground();
    EXPECT_EQ(*bench.view().selectedPositionTime(), bench.now);
    EXPECT_EQ(bench.count("Jumped_to_'now'"), 1);
}

// Following the current time: one timer to the next minute boundary moves the screen on; day steps
// and a picked day keep following, so tomorrow and back never leaves a past minute on the screen.
TEST(ARScreenSlider, FollowingNowMovesOnAtEachMinuteThroughDayStepsAndPickedDays) {
    // The bench's now is 12:00:00, so the ticker's next boundary is a full minute away. More than
    // 50 s remaining shows it was armed for that boundary.
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    ASSERT_TRUE(screen.usingCurrentTime());
    MinuteTicker& ticker = *screen.minuteTicker();
    EXPECT_GT(ticker.remainingMilliseconds(), 50000) << "12:00:00: the next boundary is a minute away";
    // Advances the bench clock, then fires the ticker's boundary handler by hand instead of
    // waiting for the real timer.
    auto tick = [&](double seconds) {
        bench.now = bench.now + seconds;
        ticker.minuteBoundaryReached();
    };
    const QString launchMinute = screen.selectedTimeLabel()->text();
    // 12:00 plus 120 s is 12:02, so the slider must read 722 minutes and the label must change.
    tick(120);
    EXPECT_EQ(*bench.view().selectedPositionTime(), bench.now);
    EXPECT_NE(screen.selectedTimeLabel()->text(), launchMinute);
    EXPECT_EQ(screen.timeSlider()->minute(), 12 * 60 + 2);

    // A day step while following keeps follow mode. The next tick shows 12:03 on the 22nd, one day
    // ahead of the moving clock.
    screen.incrementDate();
    EXPECT_TRUE(screen.usingCurrentTime());
    tick(60);
    DateComponents shown = londonComponents(*bench.view().selectedPositionTime());
    EXPECT_EQ(shown.day, 22);
    EXPECT_EQ(shown.hour * 60 + shown.minute, 12 * 60 + 3);
    // Stepping back and ticking again gives 12:04 on the 21st, which is exactly the bench's now.
    screen.decrementDate();
    tick(60);
    EXPECT_EQ(*bench.view().selectedPositionTime(), bench.now);
    EXPECT_EQ(londonComponents(*bench.view().date()).day, 21); // the day drawn (its path kept within the day)

    // A day picked while following also keeps follow mode. The tick after it gives 12:05 on 24
    // December.
    screen.dateSelectionViewController(nullptr, at("Europe/London", 2024, 12, 24, 0));
    EXPECT_TRUE(screen.usingCurrentTime());
    tick(60);
    shown = londonComponents(*bench.view().selectedPositionTime());
    EXPECT_EQ(shown.month, 12);
    EXPECT_EQ(shown.hour * 60 + shown.minute, 12 * 60 + 5);

    // a time of day chosen on the slider stays
    screen.timeSlider()->moveTo(9 * 60);
    EXPECT_FALSE(screen.usingCurrentTime());
    const Instant chosen = *bench.view().selectedPositionTime();
    tick(60);
    EXPECT_EQ(*bench.view().selectedPositionTime(), chosen);
}

// ---------------------------------------------------------------------------------------------
// Labels, place, body

// The selected marker stands where the panel reads the body out, after each kind of change.
TEST(ARScreenSelectedPosition, IsThePanelsReadoutAfterEveryChange) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    // Each change is applied on top of the ones before it, so the last place change acts on a
    // screen already showing the moon, a later time and the next day.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"start", [] {}},
        {"slider", [&] { screen.timeSlider()->moveTo(18 * 60 + 20); }},
        {"moon", [&] { screen.performSunMoonSwitch(); }},
        {"next day", [&] { screen.incrementDate(); }},
        {"place without an address",
         [&] {
             TRLocationManager::sharedInstance().setSelectedLocation(TRLocation::initWithCLLocation({10, -35}));
         }},
        {"place in another zone",
         [&] { TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("Asia/Tokyo", 35.68, 139.69)); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        // at once, and after what follows (an address found for a new place)
        for (int settled = 0; settled < 2; ++settled) {
            // The marker's instant and position must equal the panel's instant and readout, so the
            // drawn marker never shows a different moment from the panel.
            ASSERT_TRUE(screen.timePanel()->readout().position);
            EXPECT_EQ(bench.view().selectedPositionTime(), std::optional(screen.timePanel()->instant()));
            EXPECT_EQ(bench.view().currentSkyObjectPosition(), screen.timePanel()->readout().position);
            UiHarness::settle();
        }
    }
}

TEST(ARScreenLabels, ElevationAzimuthRiseAndSetForLondonAtMidsummer) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    // solar noon in London on 21 June: about 62° high, due south
    screen.timeSlider()->setMinute(13 * 60 + 2);
    screen.timeSliderValueChanged();
    const double elevation = screen.elevationLabel()->text().chopped(1).toDouble();
    const double azimuth = screen.angleLabel()->text().chopped(1).toDouble();
    EXPECT_NEAR(elevation, 62.0, 0.6);
    EXPECT_NEAR(azimuth, 180.0, 2.0);
    EXPECT_TRUE(screen.elevationLabel()->text().endsWith(QChar(0x00B0)));
    ASSERT_TRUE(screen.riseTime());
    ASSERT_TRUE(screen.setTime());
    const DateComponents rise = londonComponents(*screen.riseTime());
    const DateComponents set = londonComponents(*screen.setTime());
    // Rise and set are compared to the minute, 04:43 and 21:21 local, as minutes since midnight.
    EXPECT_EQ(rise.hour * 60 + rise.minute, 4 * 60 + 43);
    EXPECT_EQ(set.hour * 60 + set.minute, 21 * 60 + 21);
    // No space is allowed in the rise label, so a 12-hour form must be written like 4:43am.
    EXPECT_FALSE(screen.riseTimeLabel()->text().contains(QLatin1Char(' ')));

    // the time format preference: the labels follow at once, in the same zone
    const QString twelve = screen.selectedTimeLabel()->text();
    TRSettingsManager& settings = TRSettingsManager::sharedInstance();
    const long format = settings.preferredTimeFormat();
    // Writes the other time format straight into the store, without calling the screen. The label
    // must still change at once, and the saved format is written back afterwards.
    settings.standardStore().setInteger(TRTimeFormatPreferenceKey, format == TRTimeFormat24Hour ? 0 : 1);
    EXPECT_NE(screen.selectedTimeLabel()->text(), twelve);
    EXPECT_TRUE(screen.selectedTimeLabel()->text() == QStringLiteral("13:02") ||
                screen.selectedTimeLabel()->text() == QStringLiteral("1:02pm"))
        << screen.selectedTimeLabel()->text().toStdString();
    settings.standardStore().setInteger(TRTimeFormatPreferenceKey, format);

    // switching to the moon and back
    screen.performSunMoonSwitch();
    EXPECT_EQ(screen.currentSkyObject(), SkyObjectTypeMoon);
    EXPECT_EQ(bench.view().skyObject()->skyObjectType(), SkyObjectTypeMoon);
    // The calibration hint names the shown body, so switching to the moon and back must swap its
    // wording both ways.
    EXPECT_EQ(screen.visualCalibrationInstructionLabel()->text(),
              QStringLiteral("Drag left or right to align the moon projection with the real moon."));
    screen.performSunMoonSwitch();
    EXPECT_EQ(screen.currentSkyObject(), SkyObjectTypeSun);
    EXPECT_EQ(screen.visualCalibrationInstructionLabel()->text(),
              QStringLiteral("Drag left or right to align the sun projection with the real sun."));
    // The round trip logs exactly one switch event in each direction.
    EXPECT_EQ(bench.count("Switched_to_moon_view"), 1);
    EXPECT_EQ(bench.count("Switched_to_sun_view"), 1);
}

TEST(ARScreenLabels, APlaceAtZeroZeroShowsNoRiseOrSetNotThePreviousPlaces) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    const auto rise = screen.riseTime();
    ASSERT_TRUE(rise);
    ASSERT_NE(screen.riseTimeLabel()->text(), QStringLiteral("- - -"));
    // -0, -0 is the same spot: not computed there, and not the times of the place before either.
    for (double zero : {0.0, -0.0}) {
        TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("Europe/London", 51.5, -0.1));
        screen.updateUI();
        ASSERT_NE(screen.setTimeLabel()->text(), QStringLiteral("- - -"));
        TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("UTC", zero, zero));
        screen.updateUI();
        EXPECT_FALSE(screen.riseTime());
        EXPECT_FALSE(screen.setTime());
        // With no computed time, each label shows the three-dash placeholder.
        EXPECT_EQ(screen.riseTimeLabel()->text(), QStringLiteral("- - -"));
        EXPECT_EQ(screen.setTimeLabel()->text(), QStringLiteral("- - -"));
    }
    // Moving ten degrees east of 0,0 must bring times back, and they must differ from London's
    // rise saved at the start.
    TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("UTC", 0, 10));
    screen.updateUI();
    ASSERT_TRUE(screen.riseTime());
    EXPECT_NE(*screen.riseTime(), *rise);
}

TEST(ARScreenLabels, TheDetailsButtonDoesNothingHarmfulWithoutThePages) {
    ScreenBench bench;
    // The tap must log its event and present nothing.
    UiHarness::tap(bench.screen->detailsButton());
    UiHarness::settle();
    EXPECT_EQ(bench.count("detailed_ephemeris_opened"), 1);
    EXPECT_EQ(bench.screen->presentedViewController(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and the camera reports

TEST(ARScreenLifecycle, ResumingRestartsTheCameraOnlyWhileTheScreenIsInFront) {
    // Here the screen is put inside a RevealViewController and that is shown, so its front
    // controller can be swapped.
    ScreenBench bench(true, test::london(), false);
    auto* menu = new ViewController();
    auto* reveal = new RevealViewController(menu, bench.screen);
    auto window = UiHarness::showInWindow(reveal);
    UiHarness::settle();
    ARViewController& screen = *bench.screen;
    ASSERT_TRUE(screen.isInFront());
    EXPECT_TRUE(bench.view().isStarted());

    // Stopping stands in for the application leaving the foreground. Resuming must start the
    // camera again while the screen is in front.
    screen.stop(); // the application goes to the background
    EXPECT_FALSE(bench.view().isStarted());
    screen.resumedFromBackground();
    EXPECT_TRUE(bench.view().isStarted());

    // another module in front: the camera stops and a resume does not start it unseen
    auto* other = new ViewController();
    // Pushing another controller to the front stops the camera. A later stop and resume must then
    // leave it stopped, since nothing shows it.
    reveal->pushFrontViewController(other, false);
    UiHarness::settle();
    EXPECT_FALSE(bench.view().isStarted());
    EXPECT_FALSE(screen.isInFront());
    screen.stop();
    screen.resumedFromBackground();
    EXPECT_FALSE(bench.view().isStarted());
    // back in front, the camera runs again
    reveal->pushFrontViewController(bench.screen, false);
    UiHarness::settle();
    EXPECT_TRUE(bench.view().isStarted());
    // The window is released and events are drained inside the test, so it is gone before the
    // bench.
    window.reset();
    UiHarness::settle();
}

// Without permission the screen shows the "Camera Disabled" alert and covers the picture with a view
// whose tap opens Settings; a camera that gives no picture is named instead, and Settings is not offered.
TEST(ARScreenLifecycle, TheCameraDisabledViewSaysWhyAndOpensSettingsOnlyForAPermission) {
    // Shared authorization, link opener and capture device provider are set for the whole test.
    // They are reset at the end, after the bench's scope has closed.
    auto authorization = std::make_shared<ScriptedCameraAuthorization>(AVAuthorizationStatusDenied);
    CameraAuthorization::setShared(authorization);
    auto opener = std::make_shared<RecordingLinkOpener>();
    ApplicationLinks::setOpener(opener);
    {
        ScreenBench bench; // shown: its camera starts and may not be used
        ARViewController& screen = *bench.screen;
        // The alert comes from the camera start that follows showing the screen, so the test waits
        // for it rather than checking at once.
        ASSERT_TRUE(test::waitUntil([&] { return screen.presentedViewController() != nullptr; }));
        auto* alert = qobject_cast<AlertController*>(screen.presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alert().title, std::optional<std::string>("Camera Disabled"));
        EXPECT_EQ(alert->alert().message,
                  std::optional<std::string>(
                      "This application requires camera access in order to display the augmented reality overlay. "
                      "Please enable camera access for Tarvo in Settings/Privacy/Camera.  The app may not function "
                      "properly until this is done."));
        ASSERT_EQ(alert->alert().actions.size(), 2u);
        EXPECT_EQ(alert->alert().actions[0].title, "Okay");
        EXPECT_EQ(alert->alert().actions[0].style, AlertActionStyle::Cancel);
        EXPECT_EQ(alert->alert().actions[1].title, "Go To Settings");
        EXPECT_EQ(alert->alert().actions[1].style, AlertActionStyle::Default);
        // Action 1 is Go To Settings, which records the settings URL once. The covering view stays
        // up with a message that mentions Settings.
        alert->chooseAction(1);
        UiHarness::settle();
        EXPECT_EQ(opener->urls, std::vector<std::string>{kApplicationOpenSettingsURLString});
        ASSERT_TRUE(screen.cameraDisabledView()->isVisible());
        EXPECT_TRUE(screen.cameraDisabledMessageLabel()->text().contains(QStringLiteral("Settings")));
        // For a permission problem, a tap on the covering view opens Settings again, giving two
        // recorded URLs.
        UiHarness::tap(screen.cameraDisabledView());
        EXPECT_EQ(opener->urls.size(), 2u);

        // allowed in Settings: back from there, the picture shows
        authorization->setStatus(AVAuthorizationStatusAuthorized);
        screen.stop();
        screen.resumedFromBackground();
        EXPECT_TRUE(test::waitUntil([&] { return !screen.cameraDisabledView()->isVisible(); }));
        EXPECT_EQ(screen.presentedViewController(), nullptr);

        // no camera at all: the view says so, and a tap opens nothing
        CaptureDeviceProvider::setShared(std::make_shared<FixedCaptureDeviceProvider>(std::vector<CaptureDevicePtr>{}));
        screen.stop();
        screen.resumedFromBackground();
        ASSERT_TRUE(test::waitUntil([&] { return screen.cameraDisabledView()->isVisible(); }));
        EXPECT_TRUE(screen.cameraDisabledMessageLabel()->text().contains(QStringLiteral("No camera was found")))
            << screen.cameraDisabledMessageLabel()->text().toStdString();
        UiHarness::tap(screen.cameraDisabledView());
        EXPECT_EQ(opener->urls.size(), 2u);
        EXPECT_EQ(screen.presentedViewController(), nullptr);
    }
    CaptureDeviceProvider::setShared(nullptr);
    ApplicationLinks::setOpener(nullptr);
    CameraAuthorization::setShared(nullptr);
}

// With a dual-wide camera the zoom button shows, and each lens it switches to gives the camera view
// that lens's field of view.
TEST(ARScreenLifecycle, TheZoomButtonSwitchesLensesAndTheViewFollowsEachLens) {
    // A producer whose start succeeds but never delivers a frame. The test needs only the lens
    // choice, not pictures.
    struct RunningProducer : CaptureFrameProducer {
        bool start(Deliver, std::string*) override { return true; }
        void stop() override {}
    };
    // Builds a device with a field of view and the zoom factors at which it switches lenses. The
    // dual-wide entry switches at 2.
    auto camera = [](const char* id, CaptureDeviceType type, float fieldOfView, std::vector<double> factors = {}) {
        auto device = std::make_shared<CaptureDevice>(id, id, type);
        device->setFieldOfView(fieldOfView);
        device->setVirtualDeviceSwitchOverVideoZoomFactors(std::move(factors));
        device->setProducerFactory([](std::string*) { return std::make_unique<RunningProducer>(); });
        return device;
    };
    CaptureDeviceProvider::setShared(std::make_shared<FixedCaptureDeviceProvider>(
        std::vector<CaptureDevicePtr>{camera("dualwide", CaptureDeviceType::BuiltInDualWideCamera, 0, {2}),
                                      camera("ultra", CaptureDeviceType::BuiltInUltraWideCamera, 100),
                                      camera("wide", CaptureDeviceType::BuiltInWideAngleCamera, 60)}));
    {
        ScreenBench bench;
        ARViewController& screen = *bench.screen;
        // The button appears only once the camera has started, so the test waits for it.
        ASSERT_TRUE(test::waitUntil([&] { return screen.zoomButton()->isVisible(); }));
        // The view starts on the ultra-wide's 100° field. One tap switches to the wide lens, with
        // title 2x and a 60° field, and logs one toggle event.
        EXPECT_FLOAT_EQ(bench.view().horizontalFOV(), 100); // the ultra-wide lens first
        UiHarness::tap(screen.zoomButton());
        EXPECT_EQ(screen.zoomButton()->titleForState(Button::ControlState::Normal), "2x");
        EXPECT_FLOAT_EQ(bench.view().horizontalFOV(), 60);
        EXPECT_EQ(bench.count("ar_view_toggled_zoom"), 1);
    }
    CaptureDeviceProvider::setShared(nullptr);
}

TEST(ARScreenLifecycle, ZoomTitles) {
    struct Case {
        double level;
        const char* title;
    } cases[] = {{0.5, "0.5x"}, {0.59, "0.5x"}, {1, "1x"}, {2, "2x"}, {3, "3x"}};
    for (const auto& c : cases)
        EXPECT_EQ(zoomButtonTitle(c.level), QString::fromLatin1(c.title)) << c.level;
}

// ---------------------------------------------------------------------------------------------
// Calibration

TEST(ARScreenCalibration, DragTableAndWrap) {
    // One view width turns 55°. For example, 187.5 px on a 375 px view is half the width, so
    // 27.5°. Results wrap into (-180, 180].
    struct Case {
        double fromDegrees, translation, width, wantDegrees;
    } cases[] = {
        {0, 187.5, 375, 27.5},
        {170, 20 * 375 / 55.0, 375, -170}, // a single wrap past +180
        {-179, -5 * 375 / 55.0, 375, 176}, // and past -180
        {0, 390, 390, 55},                 // the whole width turns by 55 degrees
        {180, 0, 390, 180},                // exactly 180 stays
        {30, 50, 0, 30},                   // no width: no change
    };
    for (const auto& c : cases)
        EXPECT_NEAR(calibrationOffsetAfterDrag(c.fromDegrees * kRadiansPerDegree, c.translation, c.width) *
                        kDegreesPerRadian,
                    c.wantDegrees, 1e-9)
            << c.fromDegrees << " " << c.translation;
    // The offset text is a delta sign followed by the degrees to one decimal.
    EXPECT_EQ(calibrationOffsetText(27.5 * kRadiansPerDegree), "\u0394: 27.5\u00B0");
    EXPECT_EQ(calibrationOffsetText(0), "\u0394: 0.0\u00B0");
}

TEST(ARScreenCalibration, DraggingTheSkyTurnsTheDrawingAndClosingLogsTheDegrees) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    UiHarness::tap(screen.visualCalibrationButton());
    ASSERT_TRUE(screen.isCalibrating());
    EXPECT_TRUE(screen.visualCalibrationInstructionLabel()->isVisible());
    EXPECT_TRUE(screen.closeCalibrationButton()->isVisible());
    EXPECT_EQ(bench.count("AR_view_tapped_visual_calibration"), 1);

    // a drag across the camera picture, in two moves: each report adds only its own movement
    const double w = screen.width();
    QWidget* target = screen.arView();
    const QPoint start(60, 400);
    // The drag is split into two moves: a tenth of the width, then a fifth. The offset must equal
    // the whole drag once. If each report added the running total, the result would be 0.3 of the
    // width instead of 0.2.
    const QPoint middle = start + QPoint(static_cast<int>(w / 10), 0);
    const QPoint end = start + QPoint(static_cast<int>(w / 5), 0);
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    QTest::mouseMove(target, middle);
    QTest::mouseMove(target, end);
    QTest::mouseRelease(target, Qt::LeftButton, {}, end);
    // Uses the integer pixel distance actually dragged, since the move points were truncated to
    // whole pixels.
    const double expected = 55.0 / w * (end.x() - start.x());
    EXPECT_NEAR(bench.view().azimuthOffset() * kDegreesPerRadian, expected, 1e-6);
    EXPECT_EQ(screen.calibrationOffsetLabel()->text().toStdString(),
              calibrationOffsetText(expected * kRadiansPerDegree));
    // A non-zero offset turns its label white. After a reset it goes back to grey 0xBE.
    EXPECT_EQ(screen.calibrationOffsetLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // the overlay's paths move with the markers: both project a direction to the same point
    bench.clock->step(1);
    for (double azimuth : {0.0, 90.0, 200.0}) {
        const HorizontalCoordinate c(0.1, azimuth * kRadiansPerDegree);
        const QPointF marker = bench.view().getViewLocationOfHorizontalCoordinate(c, true);
        const QPointF path = bench.view().arDrawingView()->getViewLocationOfHorizontalCoordinate(c, true);
        EXPECT_NEAR(marker.x(), path.x(), 1e-6) << azimuth;
        EXPECT_NEAR(marker.y(), path.y(), 1e-6) << azimuth;
    }

    UiHarness::tap(screen.resetCalibrationButton());
    EXPECT_EQ(bench.view().azimuthOffset(), 0);
    EXPECT_EQ(screen.calibrationOffsetLabel()->text(), QStringLiteral("\u0394: 0.0\u00B0"));
    EXPECT_EQ(screen.calibrationOffsetLabel()->palette().color(QPalette::WindowText), QColor(0xBE, 0xBE, 0xBE));

    // Set directly so the logged amount on closing is an exact 12.5.
    bench.view().setAzimuthOffset(12.5 * kRadiansPerDegree);
    UiHarness::tap(screen.closeCalibrationButton());
    EXPECT_FALSE(screen.isCalibrating());
    EXPECT_FALSE(screen.visualCalibrationInstructionLabel()->isVisible());
    ASSERT_NE(bench.last("AR_view_changed_visual_calibration"), nullptr);
    EXPECT_EQ(bench.last("AR_view_changed_visual_calibration")->attributes.at("Calibration_amount"), "12.5");
    // closed, a drag no longer calibrates; the offset survives switching the body
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    QTest::mouseMove(target, end);
    QTest::mouseRelease(target, Qt::LeftButton, {}, end);
    screen.performSunMoonSwitch();
    EXPECT_NEAR(bench.view().azimuthOffset(), 12.5 * kRadiansPerDegree, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Screenshots

TEST(ARScreenScreenshot, TheLatestFrameLiesBeneathTheOverlay) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    // the sun straight ahead: level toward its azimuth at the chosen time
    const auto sun = bench.view().skyObject()->horizontalCoordinatesForTime(bench.now, test::london()->clLocation());
    ASSERT_TRUE(sun);
    // Points the device level at the sun's azimuth and altitude. Two clock steps let the screen
    // lay out the marker for that pose.
    bench.device->setPose({sun->azimuth() * kDegreesPerRadian, sun->altitude() * kDegreesPerRadian, 0});
    bench.clock->step(1);
    bench.clock->step(1);

    // A solid magenta frame, fed straight to the capture callback, makes the camera picture easy
    // to recognise in the screenshot.
    QImage magenta(64, 48, QImage::Format_RGB32);
    magenta.fill(QColor(255, 0, 255));
    CaptureVideoDataOutput output;
    screen.captureOutput(output, CameraFrame(magenta, 1), CaptureConnection());
    // Children of the camera view are counted before the shot, so the test can check the shot
    // leaves no extra child behind.
    const int children = bench.view().findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();

    const QImage shot = screen.captureScreenshot(1.0);
    ASSERT_EQ(shot.size(), screen.size());
    const QPoint viewOrigin = screen.arView()->mapTo(&screen, QPoint(0, 0));
    // Maps a point in the camera view's coordinates to the screenshot's pixel at that place.
    auto at = [&](QPointF p) { return QColor(shot.pixel((p + viewOrigin).toPoint())); };
    // the picture fills the camera's area where nothing is drawn over it
    EXPECT_EQ(at(QPointF(20, 200)), QColor(255, 0, 255));
    // the selected sun marker is drawn over the picture
    ASSERT_FALSE(bench.view().currentSkyObjectView()->isHidden());
    const QColor marker = at(bench.view().currentSkyObjectView()->center());
    // The marker is drawn over the picture, so its pixel must be strongly green, not magenta.
    EXPECT_GT(marker.green(), 150) << marker.name().toStdString();
    // the controls are drawn over it too
    const QColor panel(shot.pixel(screen.width() / 2, screen.height() - 8));
    // The bottom panel covers the picture, so its pixel must have little red, unlike the magenta
    // frame.
    EXPECT_LT(panel.red(), 80);
    // the photo is gone again
    EXPECT_EQ(bench.view().findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), children);
}

TEST(ARScreenScreenshot, OnlyASavedScreenshotIsConfirmedAndEveryFailureIsSaid) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    // No error means the save succeeded. The confirmation must appear and then hide by itself.
    screen.screenshotSaveDidFinish(std::nullopt);
    EXPECT_TRUE(screen.screenshotConfirmationView()->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return !screen.screenshotConfirmationView()->isVisible(); }));

    // any other failure is said, with what failed, and not confirmed
    screen.screenshotSaveDidFinish(
        PlatformError{kPhotoLibraryErrorDomain, PhotoLibraryErrorWriteFailed, "No space left on device"});
    UiHarness::settle();
    auto* failed = qobject_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->alert().title, "Screenshot Not Saved");
    EXPECT_NE(failed->alert().message->find("No space left on device"), std::string::npos);
    EXPECT_FALSE(screen.screenshotConfirmationView()->isVisible());
    failed->chooseAction(0);
    UiHarness::settle();
}

// The button, with the pictures folder an existing one that cannot be written: the alert says that
// folder cannot be written and names it (no photo-library permission or Settings app to send to).
TEST(ARScreenScreenshot, AFolderThatCannotBeWrittenIsNamed) {
    // When not root, the folder is created with read and execute bits only, so no file can be made
    // in it.
    QTemporaryDir scratch;
    // Root writes through permission bits: a folder of sysfs, which refuses new files to everyone.
    std::string folder = "/sys";
    if (::geteuid() != 0) {
        folder = scratch.path().toStdString() + "/Read-only pictures";
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    // The pictures folder comes from the environment, so it is set before the bench is built.
    qputenv("TARVO_PICTURES_DIR", QByteArray::fromStdString(folder));
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    UiHarness::tap(screen.screenshotButton());
    // The wait's result is stored first, so the variable is unset before any assertion can end the
    // test.
    const bool said = test::waitUntil([&] { return qobject_cast<AlertController*>(screen.presentedViewController()); });
    qunsetenv("TARVO_PICTURES_DIR");
    ASSERT_TRUE(said);
    auto* alert = qobject_cast<AlertController*>(screen.presentedViewController());
    EXPECT_EQ(alert->alert().title, "Screenshot Not Saved");
    const std::string message = alert->alert().message.value_or("");
    // The message must name the exact folder and must not send the user to a Settings app. It has
    // a single Okay action.
    EXPECT_NE(message.find("The folder " + folder + " cannot be written"), std::string::npos) << message;
    EXPECT_EQ(message.find("Settings app"), std::string::npos) << message;
    ASSERT_EQ(alert->alert().actions.size(), 1u);
    EXPECT_EQ(alert->alert().actions[0].title, "Okay");
    EXPECT_FALSE(screen.screenshotConfirmationView()->isVisible());
    alert->chooseAction(0);
    UiHarness::settle();
}

// A pictures, videos and recordings folder of the test's own.
struct MediaFolders {
    QTemporaryDir dir;
    MediaFolders() {
        qputenv("TARVO_PICTURES_DIR", (dir.path() + QStringLiteral("/Pictures")).toUtf8());
        qputenv("TARVO_VIDEOS_DIR", (dir.path() + QStringLiteral("/Videos")).toUtf8());
        qputenv("TARVO_RECORDINGS_DIR", (dir.path() + QStringLiteral("/Recordings")).toUtf8());
    }
    ~MediaFolders() {
        qunsetenv("TARVO_PICTURES_DIR");
        qunsetenv("TARVO_VIDEOS_DIR");
        qunsetenv("TARVO_RECORDINGS_DIR");
    }
    QStringList files(const char* folder) const {
        // Lists regular files only. A folder that was never created gives an empty list.
        return QDir(dir.path() + QLatin1Char('/') + QLatin1String(folder)).entryList(QDir::Files);
    }
};

TEST(ARScreenScreenshot, TheButtonSavesAPictureOfTheScreenAndConfirmsIt) {
    MediaFolders media;
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    UiHarness::tap(screen.screenshotButton());
    EXPECT_EQ(bench.count("ar_view_took_screenshot"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !media.files("Pictures").isEmpty(); }));
    const QString file = media.dir.path() + QStringLiteral("/Pictures/") + media.files("Pictures").front();
    const QImage saved(file);
    ASSERT_FALSE(saved.isNull()) << file.toStdString();
    // The saved width must be a whole multiple of the screen's width. The aspect check
    // cross-multiplies so no division or rounding is involved.
    EXPECT_EQ(saved.width() % screen.width(), 0); // the screen at a whole pixel ratio
    EXPECT_EQ(saved.height() * screen.width(), saved.width() * screen.height());
}

// ---------------------------------------------------------------------------------------------
// Recording

TEST(ARScreenRecording, ASecondTapStopsAndShowsThePreviewFullScreenInTheDarkStyle) {
    MediaFolders media;
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    UiHarness::tap(screen.recordButton());
    // The start event is logged asynchronously, so the test waits for it before checking the
    // recording state.
    ASSERT_TRUE(test::waitUntil([&] { return bench.count("ar_view_started_screen_recording") == 1; }));
    EXPECT_TRUE(screen.currentlyRecording());
    // Lets the recorder encode some frames, so the frame count and the first frame below exist.
    QTest::qWait(150); // a few frames of the screen
    UiHarness::tap(screen.recordButton());
    EXPECT_FALSE(screen.currentlyRecording());
    // Stopping finishes the file before the preview shows, so up to 15 s is allowed.
    ASSERT_TRUE(test::waitUntil([&] { return screen.presentedViewController() != nullptr; }, 15000));
    auto* preview = qobject_cast<RecordingPreviewViewController*>(screen.presentedViewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->overrideUserInterfaceStyle(), UserInterfaceStyle::Dark);
    EXPECT_EQ(preview->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
    EXPECT_EQ(preview->previewControllerDelegate(), &screen);
    EXPECT_GT(ScreenRecorder::sharedRecorder().encodedFrameCount(), 0);
    // the video has the size of the pictures taken of the window (its points), not scaled up
    VideoFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(preview->recordingFile(), &error)) << error;
    QImage first;
    double seconds = 0;
    ASSERT_TRUE(reader.readFrame(&first, &seconds, &error)) << error;
    // Clearing the low bit rounds each side down to an even number. For example, a 375-point width
    // gives 374, matching the window's points rather than device pixels.
    EXPECT_EQ(first.size(), QSize(screen.window()->width() & ~1, screen.window()->height() & ~1));
    reader.close();
    UiHarness::tap(preview->discardButton());
    ASSERT_TRUE(test::waitUntil([&] { return screen.presentedViewController() == nullptr; }));
    // Two taps are counted but only one start. Discarding the preview leaves no file in the videos
    // folder.
    EXPECT_EQ(bench.count("ar_view_user_tapped_screen_recording"), 2);
    EXPECT_EQ(bench.count("ar_view_started_screen_recording"), 1);
    EXPECT_TRUE(media.files("Videos").isEmpty());
}

// A double click as the window system delivers it (press, release, double-click press, release), with
// no event handled in between: both clicks come before the recorder can answer the first.
void doubleClick(QWidget* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    const std::pair<QEvent::Type, Qt::MouseButtons> steps[] = {{QEvent::MouseButtonPress, Qt::LeftButton},
                                                               {QEvent::MouseButtonRelease, Qt::NoButton},
                                                               {QEvent::MouseButtonDblClick, Qt::LeftButton},
                                                               {QEvent::MouseButtonRelease, Qt::NoButton}};
    for (const auto& [type, buttons] : steps) {
        QMouseEvent event(type, at, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
}

TEST(ARScreenRecording, ADoubleClickStartsOneRecordingThatTheNextTapStops) {
    MediaFolders media;
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    ScreenRecorder& recorder = ScreenRecorder::sharedRecorder();
    doubleClick(screen.recordButton());
    // Only one tap is logged; the second click arrives while the start is still pending.
    EXPECT_EQ(bench.count("ar_view_user_tapped_screen_recording"), 1); // the second is ignored
    // The screen's recording flag must agree with the recorder once no change is pending.
    ASSERT_TRUE(test::waitUntil([&] { return !screen.recordingChangePending(); }, 15000));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(screen.currentlyRecording(), recorder.isRecording());
    EXPECT_EQ(bench.count("ar_view_started_screen_recording"), 1);
    // a stop's double click: the preview comes once and the recording is over
    doubleClick(screen.recordButton());
    // A second double click must stop the recording and bring up exactly one preview.
    ASSERT_TRUE(test::waitUntil([&] { return screen.presentedViewController() != nullptr; }, 15000));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(screen.currentlyRecording());
    auto* preview = qobject_cast<RecordingPreviewViewController*>(screen.presentedViewController());
    ASSERT_NE(preview, nullptr);
    UiHarness::tap(preview->discardButton());
    ASSERT_TRUE(test::waitUntil([&] { return screen.presentedViewController() == nullptr; }));
    EXPECT_EQ(bench.count("ar_view_user_tapped_screen_recording"), 2);
    // The recordings folder must empty after the discard. A file left behind would mean the
    // recording was never closed.
    EXPECT_TRUE(test::waitUntil([&] { return media.files("Recordings").isEmpty(); })); // no file left open
    EXPECT_TRUE(media.files("Videos").isEmpty());
}

// Closing the window while recording loses nothing: the close waits, the recording stops and its
// preview asks as its Esc does; Cancel keeps the window, Save keeps the recording in the videos
// folder and then the window closes.
TEST(ARScreenRecording, ClosingTheWindowWhileRecordingAsksAndKeepsTheRecording) {
    MediaFolders media;
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    UiHarness::tap(screen.recordButton());
    ASSERT_TRUE(test::waitUntil([&] { return !screen.recordingChangePending(); }, 15000));
    ASSERT_TRUE(screen.currentlyRecording());
    QTest::qWait(150); // a few frames of the screen
    QWidget* window = screen.window();
    RecordingPreviewViewController* preview = nullptr;
    AlertController* question = nullptr;
    // Each close attempt must be refused while the window stays visible and waits for the
    // recording. The test then waits for the save question on top of the preview.
    auto closeAndWaitForTheQuestion = [&] {
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(screen.closeWaitsForRecording());
        EXPECT_TRUE(test::waitUntil(
            [&] {
                preview = qobject_cast<RecordingPreviewViewController*>(screen.presentedViewController());
                question = preview ? qobject_cast<AlertController*>(preview->presentedViewController()) : nullptr;
                return question != nullptr;
            },
            15000));
    };
    closeAndWaitForTheQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->alert().title, std::optional<std::string>("Save the Recording?"));
    // By the time the question is shown, the recorder has already stopped.
    EXPECT_FALSE(ScreenRecorder::sharedRecorder().isRecording());
    question->chooseAction(1); // Cancel: the window stays, the preview too
    UiHarness::settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(screen.closeWaitsForRecording());
    // Cancel clears the waiting close and leaves the preview presented on the screen.
    EXPECT_EQ(screen.presentedViewController(), preview);

    // A second close, now from the preview, asks again. Choosing Save puts one video in the videos
    // folder and lets the window hide.
    closeAndWaitForTheQuestion(); // again, from the preview
    ASSERT_NE(question, nullptr);
    question->chooseAction(2); // Save
    ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(media.files("Videos").size(), 1);
}

TEST(ARScreenRecording, AStartThatFailsIsStillLoggedAsAnAttempt) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    ScreenRecorder& recorder = ScreenRecorder::sharedRecorder();
    // The recorder is the shared one, so its availability is switched back at the end of the test.
    recorder.setAvailable(false); // switched off on this machine
    UiHarness::tap(screen.recordButton());
    ASSERT_TRUE(test::waitUntil([&] { return screen.presentedViewController() != nullptr; }));
    EXPECT_FALSE(screen.currentlyRecording());
    auto* alert = qobject_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alert().title, "Error");
    EXPECT_EQ(alert->alert().message, "Parental Controls have disabled screen recording on this device.");
    EXPECT_EQ(bench.count("ar_view_user_tapped_screen_recording"), 1);
    // The start event is logged even though the start failed, so every attempt counts once.
    EXPECT_EQ(bench.count("ar_view_started_screen_recording"), 1); // after every attempt
    alert->chooseAction(0);
    UiHarness::settle();
    recorder.setAvailable(true);
}

TEST(ARScreenRecording, ARecordingThatCannotStartSaysWhatFailed) {
    MediaFolders media;
    // a file where the recordings folder should be: nothing can be written there
    QFile blocker(media.dir.path() + QStringLiteral("/Recordings"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    UiHarness::tap(screen.recordButton());
    ASSERT_TRUE(test::waitUntil([&] { return screen.presentedViewController() != nullptr; }));
    auto* alert = qobject_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alert().title, "Recording Failed");
    // The message must say the recording could not start and name the Recordings path. Neither the
    // screen nor the recorder may be left recording.
    EXPECT_NE(alert->alert().message->find("could not start"), std::string::npos);
    EXPECT_NE(alert->alert().message->find("Recordings"), std::string::npos) << *alert->alert().message;
    EXPECT_FALSE(screen.currentlyRecording());
    EXPECT_FALSE(ScreenRecorder::sharedRecorder().isRecording());
    alert->chooseAction(0);
    UiHarness::settle();
}

// ---------------------------------------------------------------------------------------------
// Settings popup

TEST(ARScreenSettings, EachSwitchStoresItsPreferencePostsItsNoticeAndTheScreenFollows) {
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    TRSettingsManager& settings = TRSettingsManager::sharedInstance();
    // Every overlay starts on, so each switch tapped in the loop turns its overlay off.
    test::allOverlaysOn();

    std::vector<std::string> notices;
    std::vector<ObservationToken> tokens;
    // One observer per preference notice. Each tap must post exactly its own notice and no other.
    for (const char* n :
         {TRARShowEquinoxPreferenceChangedNotification, TRARShowSummerSolsticePreferenceChangedNotification,
          TRARShowWinterSolsticePreferenceChangedNotification,
          TRARShowEquinoxSolsticeDatesPreferenceChangedNotification, TRARShowHorizonPreferenceChangedNotification})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            n, [&notices](const Notification& note) { notices.push_back(note.name); }));

    UiHarness::tap(screen.settingsButton());
    UiHarness::settle();
    auto* popup = qobject_cast<ARSettingsViewController*>(screen.presentedViewController());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->horizonSwitch()->isOn());

    struct Case {
        Switch* toggle;
        const char* notice;
        const char* event;
        std::function<bool()> stored;
        std::function<bool()> shown;
    } cases[] = {
        {popup->equinoxPathSwitch(), TRARShowEquinoxPreferenceChangedNotification, "ar_view_disabled_equinox",
         [&] { return settings.arShouldShowEquinoxPath(); },
         [&] { return bench.view().displaySwitches().shows(DisplaySwitch::EquinoxPath); }},
        {popup->summerSolsticeSwitch(), TRARShowSummerSolsticePreferenceChangedNotification,
         "ar_view_disabled_summer_solstice", [&] { return settings.arShouldShowSummerSolsticePath(); },
         [&] { return bench.view().displaySwitches().shows(DisplaySwitch::SummerSolsticePath); }},
        {popup->winterSolsticeSwitch(), TRARShowWinterSolsticePreferenceChangedNotification,
         "ar_view_disabled_winter_solstice", [&] { return settings.arShouldShowWinterSolsticePath(); },
         [&] { return bench.view().displaySwitches().shows(DisplaySwitch::WinterSolsticePath); }},
        {popup->equinoxSolsticeDateSwitch(), TRARShowEquinoxSolsticeDatesPreferenceChangedNotification,
         "ar_view_disabled_date_labels", [&] { return settings.arShouldShowEquinoxSolsticeDates(); },
         [&] { return bench.view().displaySwitches().shows(DisplaySwitch::EquinoxSolsticeDates); }},
        {popup->horizonSwitch(), TRARShowHorizonPreferenceChangedNotification, "ar_view_disabled_horizon",
         [&] { return settings.arShouldShowHorizon(); },
         [&] { return bench.view().displaySwitches().shows(DisplaySwitch::Horizon); }},
    };
    // For each switch, the tap must add exactly one analytics event, the matching disabled one.
    // The stored preference and the view's display switch must both read false.
    for (auto& c : cases) {
        notices.clear();
        const std::size_t before = bench.events.size();
        UiHarness::tap(c.toggle);
        EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        ASSERT_EQ(bench.events.size(), before + 1) << c.event;
        EXPECT_EQ(bench.events.back().name, c.event);
        EXPECT_FALSE(c.stored());
        EXPECT_FALSE(c.shown());
    }
    // the camera view draws by the screen's own switches, not a copy of them
    EXPECT_EQ(&bench.view().displaySwitches(), screen.displaySwitches().get());

    // and on again: the enabled event, and the overlay draws the horizon at once
    bench.device->setPose({0, 0, 0}); // facing north, level: the horizon across the middle
    bench.showFrames();
    const QImage withoutHorizon = UiHarness::render(bench.view().arDrawingView(), 1.0);
    // Rendering twice with nothing changed must give the same image. The later difference is then
    // due to the horizon alone.
    ASSERT_EQ(UiHarness::render(bench.view().arDrawingView(), 1.0), withoutHorizon); // the same drawn again
    UiHarness::tap(popup->horizonSwitch());
    EXPECT_EQ(bench.events.back().name, "ar_view_enabled_horizon");
    EXPECT_TRUE(bench.view().displaySwitches().shows(DisplaySwitch::Horizon));
    // Turning the horizon back on leaves the equinox path, tapped off earlier, still off.
    EXPECT_FALSE(bench.view().displaySwitches().shows(DisplaySwitch::EquinoxPath)); // the others keep their state
    EXPECT_NE(UiHarness::render(bench.view().arDrawingView(), 1.0), withoutHorizon);

    UiHarness::tap(popup->doneButton());
    UiHarness::settle();
    EXPECT_EQ(screen.presentedViewController(), nullptr);
    // The four path and date preferences are restored for later tests. The horizon was already
    // turned back on by its tap.
    settings.setArShouldShowEquinoxPath(true);
    settings.setArShouldShowSummerSolsticePath(true);
    settings.setArShouldShowWinterSolsticePath(true);
    settings.setArShouldShowEquinoxSolsticeDates(true);
}

} // namespace
} // namespace tarvo
