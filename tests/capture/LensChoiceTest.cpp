// Which lens the camera picks on each kind of device, the zoom button's titles, lens switching,
// and what the camera tells its screen when no picture can be had.
#include "CaptureTestSupport.h"
#include "platform/ui/UiHarness.h"
#include <QThreadPool>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::AuthorizationScope;
using test::FakeCameras;
using test::FakeCameraScreen;
using T = CaptureDeviceType;

// The camera showing into a camera view, whose perspective follows the lens.
struct CameraViewRig {
    // Declared before the screen so it exists when the screen takes its address; members are
    // destroyed in reverse order, so the screen and its feed go before the view they show into.
    ARView view;
    FakeCameraScreen screen{&view};
    // Bound to the screen's own feed, so it stays valid exactly as long as the rig does.
    CameraFeed& feed = screen.feed;
    // Gives the view a size before any test starts the camera.
    CameraViewRig() { view.resize(390, 844); }
    bool waitUntilRunning() { return screen.waitUntilRunning(); }
};

// Maps each device to its unique ID, with "none" for an empty pointer, so lists of devices can be
// compared as plain strings and a missing entry still shows up in a failure message.
std::vector<std::string> ids(const std::vector<CaptureDevicePtr>& devices) {
    std::vector<std::string> out;
    for (const auto& d : devices)
        out.push_back(d ? d->uniqueID() : "none");
    return out;
}

// Table-driven: each case lists the fake cameras in the order the machine reports them and what
// the feed should make of them once it is running.
TEST(LensChoice, EachKindOfDeviceGetsItsLensesFirstLensAndToggleTitles) {
    struct Case {
        const char* name;
        std::vector<test::FakeCameraDescription> cameras; // what the machine lists, in its order
        std::vector<double> zoomLevels;
        std::vector<std::string> individualCameras;
        // The value zoomUITranslationFactor() must report; in every case the expected titles equal
        // the lens's zoom level divided by it, e.g. triple's 6 / 2 gives "3x".
        double translationFactor;
        std::string firstLens;
        // lens and button title after each toggle; a full cycle ends on the first lens
        std::vector<std::pair<std::string, QString>> toggles;
    };
    // In each multi-lens case the first lens is the one whose level divided by the factor is 1,
    // e.g. triple starts on wide (2 / 2 = 1x), dual-wide on ultra (1 / 1 = 1x) and dual on tele (2
    // / 2 = 1x); each toggle list walks the levels from there and wraps back.
    const Case cases[] = {
        {"triple",
         {{"wide", T::BuiltInWideAngleCamera, {}, 60},
          {"dual", T::BuiltInDualCamera, {2}},
          {"triple", T::BuiltInTripleCamera, {2, 6}},
          {"tele", T::BuiltInTelephotoCamera, {}, 30},
          {"ultra", T::BuiltInUltraWideCamera, {}, 100}},
         {1, 2, 6},
         {"ultra", "wide", "tele"},
         2.0,
         "wide",
         {{"tele", "3x"}, {"ultra", "0.5x"}, {"wide", "1x"}}},
        {"dual-wide",
         {{"wide", T::BuiltInWideAngleCamera, {}, 60},
          {"dualwide", T::BuiltInDualWideCamera, {2}},
          {"ultra", T::BuiltInUltraWideCamera, {}, 100}},
         {1, 2},
         {"ultra", "wide"},
         1.0,
         "ultra",
         {{"wide", "2x"}, {"ultra", "1x"}}},
        {"dual",
         {{"tele", T::BuiltInTelephotoCamera, {}, 30},
          {"dual", T::BuiltInDualCamera, {2}},
          {"wide", T::BuiltInWideAngleCamera, {}, 60}},
         {1, 2},
         {"wide", "tele"},
         2.0,
         "tele",
         {{"wide", "0.5x"}, {"tele", "1x"}}},
        {"single", {{"webcam", T::BuiltInWideAngleCamera, {}, 70}}, {1}, {"webcam"}, 1.0, "webcam", {}},
        // a multi-lens device whose lenses are not all listed: only the listed ones are offered
        {"triple, telephoto missing",
         {{"triple", T::BuiltInTripleCamera, {2, 6}},
          {"ultra", T::BuiltInUltraWideCamera, {}, 100},
          {"wide", T::BuiltInWideAngleCamera, {}, 60}},
         {1, 2},
         {"ultra", "wide"},
         2.0,
         "wide",
         {{"ultra", "0.5x"}, {"wide", "1x"}}},
        // a virtual device without its lenses: used as one lens
        {"dual without lenses", {{"dual", T::BuiltInDualCamera, {2}}}, {1}, {"dual"}, 1.0, "dual", {}},
    };
    // Every case builds its own authorisation, cameras and rig inside the loop body, so all of
    // them are torn down (the shared provider and authorisation reset to null) before the next
    // case starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first so it outlives the cameras and the rig, which still consult it while they
        // are destroyed.
        AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
        // Installs the shared device provider, which has to happen before the rig starts the
        // preview.
        FakeCameras cameras(c.cameras);
        CameraViewRig rig;
        rig.feed.startCameraPreview();
        // Processes main-thread events for up to 3000 ms until the session reports running; later
        // checks depend on the session having been built.
        ASSERT_TRUE(rig.waitUntilRunning());

        EXPECT_EQ(rig.feed.availableZoomLevels(), c.zoomLevels);
        EXPECT_EQ(ids(rig.feed.availableIndividualCameras()), c.individualCameras);
        EXPECT_EQ(rig.feed.zoomUITranslationFactor(), c.translationFactor);
        ASSERT_TRUE(rig.feed.activeCamera());
        EXPECT_EQ(rig.feed.activeCamera()->uniqueID(), c.firstLens);
        // A device counts as having several cameras exactly when it offers more than one zoom
        // level.
        const bool multiple = c.zoomLevels.size() > 1;
        EXPECT_EQ(rig.feed.hasMultipleCameras(), multiple);
        // The screen records hasMultipleCameras() on every cameraConfigured signal, so this
        // expects exactly one configuration after start-up.
        EXPECT_EQ(rig.screen.configured, std::vector<bool>{multiple});
        EXPECT_EQ(rig.screen.states, std::vector<CameraState>{CameraState::Authorized});
        EXPECT_TRUE(rig.screen.failures.empty());

        // Each toggle rebuilds the session on the next lens, which is why the screen's configured
        // list grows by one per toggle (checked after the loop).
        for (const auto& [lens, title] : c.toggles) {
            const double level = rig.feed.toggleZoom();
            EXPECT_EQ(zoomButtonTitle(level), title) << lens;
            ASSERT_TRUE(rig.feed.activeCamera());
            EXPECT_EQ(rig.feed.activeCamera()->uniqueID(), lens);
            // the perspective follows the lens's field of view
            const float fov = rig.feed.activeCamera()->fieldOfView();
            // A lens that reports a field of view of 0 (the fakes' default) leaves the view on
            // 55.7.
            EXPECT_FLOAT_EQ(rig.view.horizontalFOV(), fov == 0 ? 55.7f : fov);
            // Waits for the rebuilt session, so the next toggle does not act on a session that is
            // still starting.
            ASSERT_TRUE(rig.waitUntilRunning());
        }
        // With one lens, toggling returns level 1.0 and keeps the very same session object, and no
        // further configuration is reported.
        if (!multiple) {
            const CaptureSession* session = rig.feed.captureSession();
            EXPECT_EQ(rig.feed.toggleZoom(), 1.0);
            EXPECT_EQ(rig.feed.captureSession(), session); // nothing rebuilt
            EXPECT_EQ(rig.screen.configured.size(), 1u);
        } else {
            EXPECT_EQ(rig.screen.configured.size(), 1 + c.toggles.size());
        }
        rig.feed.stopCameraPreview();
    }
}

// The log's order shows the lens switch closing the old producer before the new one is made, and
// that a stop followed by a start reopens the same lens.
TEST(LensChoice, SwitchingStopsTheOldLensBeforeTheNextOpensAndStopStartKeepsTheLens) {
    AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"triple", T::BuiltInTripleCamera, {2, 6}},
                         {"ultra", T::BuiltInUltraWideCamera},
                         {"wide", T::BuiltInWideAngleCamera},
                         {"tele", T::BuiltInTelephotoCamera}});
    CameraViewRig rig;
    rig.feed.startCameraPreview();
    ASSERT_TRUE(rig.waitUntilRunning());
    // Only the wide lens is made and started; the virtual triple device listed first is never
    // opened.
    EXPECT_EQ(cameras.log->take(), (std::vector<std::string>{"make wide", "start wide"}));

    EXPECT_EQ(zoomButtonTitle(rig.feed.toggleZoom()), "3x");
    ASSERT_TRUE(rig.waitUntilRunning());
    // "stop wide" comes before "make tele", so two lenses are never open at once.
    EXPECT_EQ(cameras.log->take(), (std::vector<std::string>{"stop wide", "make tele", "start tele"}));

    // stop drops the session and keeps the lens, the lists and the index
    rig.feed.stopCameraPreview();
    // Stopping clears both the session and its preview layer at once.
    EXPECT_EQ(rig.feed.captureSession(), nullptr);
    EXPECT_EQ(rig.feed.captureLayer(), nullptr);
    EXPECT_EQ(cameras.log->take(), std::vector<std::string>{"stop tele"});
    rig.feed.startCameraPreview();
    ASSERT_TRUE(rig.waitUntilRunning());
    EXPECT_EQ(rig.feed.activeCamera()->uniqueID(), "tele");
    // Tele sits at index 2 of the triple's levels {1, 2, 6}.
    EXPECT_EQ(rig.feed.zoomLevelIndex(), 2);
    EXPECT_EQ(cameras.log->take(), (std::vector<std::string>{"make tele", "start tele"}));
    // the cycle goes on from where it was
    EXPECT_EQ(zoomButtonTitle(rig.feed.toggleZoom()), "0.5x");
    EXPECT_EQ(rig.feed.activeCamera()->uniqueID(), "ultra");
}

// The start is handed to the thread pool and comes back to the GUI thread later; a stop issued in
// between must win.
TEST(LensChoice, AStopBeforeThePooledStartArrivesLeavesTheCameraOff) {
    AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    CameraViewRig rig;
    rig.feed.startCameraPreview();
    rig.feed.stopCameraPreview(); // before the pool's start reaches the GUI thread
    // Settles once, waits for every pooled task, then settles again so a start the pool queued
    // back onto the GUI thread is processed before the log is read.
    UiHarness::settle();
    QThreadPool::globalInstance()->waitForDone();
    UiHarness::settle();
    // The log may hold other events (such as "make webcam"), but never a start.
    for (const std::string& event : cameras.log->take())
        EXPECT_NE(event, "start webcam");
}

// Each case ends with the Authorized status first and then exactly one Unavailable report carrying
// a reason.
TEST(LensChoice, NoPictureIsReportedAsAFailureAfterTheStatus) {
    struct Case {
        const char* name;
        std::vector<test::FakeCameraDescription> cameras;
        bool configured;        // the session was built (and then failed to start)
        const char* reasonPart; // a piece of the reason the screen is given
    };
    // "no camera" lists nothing; "front camera only" is replaced below by a front-facing camera;
    // "no input" has no producer factory, so its reason names the device "broken"; "start fails"
    // fails inside FakeProducer::start, whose message contains "in use".
    const Case cases[] = {
        {"no camera", {}, false, "No camera"},
        {"front camera only", {}, false, "No camera"},
        {"no input", {{"broken", T::BuiltInWideAngleCamera, {}, 0, false}}, false, "broken"},
        {"start fails", {{"busy", T::BuiltInWideAngleCamera, {}, 0, true, true}}, true, "in use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
        FakeCameras cameras(c.cameras);
        // Replaces the provider that FakeCameras installed; FakeCameras' destructor still resets
        // it to null at the end of the case.
        if (std::string(c.name) == "front camera only") {
            auto front = std::make_shared<CaptureDevice>("front", "front", T::BuiltInWideAngleCamera,
                                                         CaptureDevicePosition::Front);
            CaptureDeviceProvider::setShared(
                std::make_shared<FixedCaptureDeviceProvider>(std::vector<CaptureDevicePtr>{front}));
        }
        CameraViewRig rig;
        rig.feed.startCameraPreview();
        // The failure is reported asynchronously, so events are processed for up to 3000 ms until
        // one arrives.
        ASSERT_TRUE(processMainThreadEventsUntil([&] { return !rig.screen.failures.empty(); }, 3000));
        EXPECT_EQ(rig.screen.states, (std::vector<CameraState>{CameraState::Authorized, CameraState::Unavailable}));
        EXPECT_EQ(rig.screen.failures.size(), 1u);
        EXPECT_TRUE(rig.screen.failures.front().contains(QLatin1String(c.reasonPart)))
            << rig.screen.failures.front().toStdString();
        // A session is configured only when a producer could be made, i.e. only in the "start
        // fails" case.
        EXPECT_EQ(rig.screen.configured.size(), c.configured ? 1u : 0u);
        // Passes when there is no session or when the session exists but is not running.
        EXPECT_FALSE(rig.feed.captureSession() && rig.feed.captureSession()->isRunning());
        rig.feed.stopCameraPreview();
    }
}

// The boundary between titles lies between 0.59 (still "0.5x") and 0.6 (already "1x").
TEST(LensChoice, ZoomTitles) {
    EXPECT_EQ(zoomButtonTitle(0.5), "0.5x");
    EXPECT_EQ(zoomButtonTitle(0.59), "0.5x");
    EXPECT_EQ(zoomButtonTitle(0.6), "1x");
    EXPECT_EQ(zoomButtonTitle(1.0), "1x");
    EXPECT_EQ(zoomButtonTitle(2.0), "2x");
    EXPECT_EQ(zoomButtonTitle(3.0), "3x");
}

} // namespace
} // namespace tarvo
