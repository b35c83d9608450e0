// Camera permission: each status the platform reports and the question asked the first time, as
// the camera reports them to its screen, and where frames go once the camera runs.
#include "CaptureTestSupport.h"
#include "platform/ui/UiHarness.h"
#include <QLabel>
#include <condition_variable>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::AuthorizationScope;
using test::FakeCameras;
using test::FakeCameraScreen;
using test::FakeProducer;
using T = CaptureDeviceType;

// The camera's screen shown in a phone window.
struct ShownCameraScreen {
    FakeCameraScreen* screen = new FakeCameraScreen;
    // The reference binds to the screen's own feed, so it depends on screen being declared, and
    // therefore initialized, before it; the window is declared last and so is destroyed first.
    CameraFeed& feed = screen->feed;
    std::unique_ptr<PhoneWindow> window = UiHarness::showInWindow(screen);
};

// Each case builds its own scope, cameras and screen inside the loop body, so nothing a case
// reports or starts carries over into the next.
TEST(CameraPermission, RestrictedDeniedAndUnknownStatusesStartNoCameraAndShowNothing) {
    const std::pair<int, CameraState> cases[] = {
        {AVAuthorizationStatusRestricted, CameraState::Restricted},
        {AVAuthorizationStatusDenied, CameraState::Denied},
        {7, CameraState::Denied}, // a status this code does not know counts as denied
    };
    for (const auto& [status, reported] : cases) {
        SCOPED_TRACE(status);
        // Declared first in the body, the scope outlives the cameras and the shown screen, which
        // are destroyed before it in reverse order.
        AuthorizationScope scope(status);
        FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
        ShownCameraScreen shown;
        shown.feed.startCameraPreview();
        UiHarness::settle();
        // Exactly one report per start, mapped from the status: an unknown value such as 7 gives
        // Denied, the same as the platform's denied status.
        EXPECT_EQ(shown.screen->states, std::vector<CameraState>{reported});
        EXPECT_EQ(shown.feed.captureSession(), nullptr);
        // An empty log means no camera was made or started; a running camera would have logged
        // "make webcam" and "start webcam".
        EXPECT_TRUE(cameras.log->take().empty());
        // the alert is the screen's to show
        EXPECT_EQ(shown.screen->presentedViewController(), nullptr);
    }
}

TEST(CameraPermission, FirstStartAsksAndWaitsForTheAnswer) {
    // Both answers are run: true must end in Authorized with a session and one configured camera,
    // false in Denied with no session.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        AuthorizationScope scope(AVAuthorizationStatusNotDetermined, answer);
        // Held questions stay pending until answerPendingQuestion, so the test can check what the
        // feed does while the user has not yet answered.
        scope.authorization->setHoldsQuestions(true);
        FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
        ShownCameraScreen shown;
        shown.feed.start(); // the camera is started while the user reads the question
        UiHarness::settle();
        EXPECT_EQ(scope.authorization->requests(), 1);
        // nothing is reported until the user answers
        EXPECT_TRUE(shown.screen->states.empty());
        EXPECT_EQ(shown.feed.captureSession(), nullptr);

        ASSERT_TRUE(scope.authorization->answerPendingQuestion());
        // The report arrives through main-thread events, so the test pumps them for up to 3000 ms
        // rather than checking at once.
        ASSERT_TRUE(processMainThreadEventsUntil([&] { return !shown.screen->states.empty(); }, 3000));
        if (answer) {
            EXPECT_EQ(shown.screen->states, std::vector<CameraState>{CameraState::Authorized});
            ASSERT_NE(shown.feed.captureSession(), nullptr);
            EXPECT_EQ(shown.screen->configured.size(), 1u);
        } else {
            EXPECT_EQ(shown.screen->states, std::vector<CameraState>{CameraState::Denied});
            EXPECT_EQ(shown.feed.captureSession(), nullptr);
        }
        EXPECT_EQ(shown.screen->presentedViewController(), nullptr);
        // Stopping at the end of each iteration releases the camera before the screen and the fake
        // cameras are destroyed.
        shown.feed.stop();
    }
}

TEST(CameraPermission, AnAnswerAfterTheCameraStoppedStartsNoCamera) {
    AuthorizationScope scope(AVAuthorizationStatusNotDetermined, true);
    scope.authorization->setHoldsQuestions(true);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    ShownCameraScreen shown;
    shown.feed.start();
    shown.feed.stop();
    // The answer comes after stop, so it is still reported as Authorized, but the stopped feed
    // opens no session for it.
    ASSERT_TRUE(scope.authorization->answerPendingQuestion());
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !shown.screen->states.empty(); }, 3000));
    EXPECT_EQ(shown.screen->states, std::vector<CameraState>{CameraState::Authorized});
    EXPECT_EQ(shown.feed.captureSession(), nullptr);
    // the next start finds the permission given and starts the camera at once
    shown.feed.start();
    EXPECT_NE(shown.feed.captureSession(), nullptr);
    shown.feed.stop();
}

TEST(CameraFrames, ReachTheScreenOnMyQueueAndStopWithTheCamera) {
    AuthorizationScope scope(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    ShownCameraScreen shown;
    shown.feed.startCameraPreview();
    ASSERT_TRUE(shown.screen->waitUntilRunning());
    ASSERT_EQ(cameras.producers.size(), 1u);

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const CameraFrame frame(picture, 6);
    // The frame is handed over from a thread other than the main one, so the count is polled while
    // main-thread events run.
    cameras.producers.back()->deliverFromCameraThread(frame);
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return shown.screen->frames.load() == 1; }, 3000));
    {
        // queueLabels is written on the capture queue, so it is read under the same mutex.
        std::lock_guard lock(shown.screen->labelMutex);
        EXPECT_EQ(shown.screen->queueLabels, std::vector<std::string>{"myQueue"});
    }
    // the slot holds the camera's own buffer, not a copy
    EXPECT_TRUE(shown.screen->mostRecentFrame.load().sharesPixelsWith(frame));
    // the preview shows it upright (a quarter turn clockwise for orientation 6)
    ASSERT_TRUE(processMainThreadEventsUntil(
        [&] { return !shown.screen->preview().previewLayer()->currentImage().isNull(); }, 3000));
    // A 64×48 frame turned a quarter for orientation 6 gives 48×64.
    EXPECT_EQ(shown.screen->preview().previewLayer()->currentImage().size(), QSize(48, 64));

    shown.feed.stopCameraPreview();
    // One make, start and stop: stopping the preview does not reopen the camera.
    EXPECT_EQ(cameras.log->take(), (std::vector<std::string>{"make webcam", "start webcam", "stop webcam"}));
    // The count stays at 1, so no frame reached the screen after the stop.
    EXPECT_EQ(shown.screen->frames.load(), 1);
}

// A screen that takes its time with a frame: the camera goes on, and only one newer frame waits.
class SlowScreen : public FakeCameraScreen {
public:
    // The frame handler marks itself entered, wakes the test and then blocks until released,
    // holding the capture queue busy on frame 1; the lock is dropped before the base handler runs,
    // so only the handshake is guarded.
    void captureOutput(CaptureVideoDataOutput& output, const CameraFrame& frame, const CaptureConnection& c) override {
        std::unique_lock lock(mutex);
        entered = true;
        entry.notify_all();
        release.wait(lock, [this] { return released; });
        lock.unlock();
        FakeCameraScreen::captureOutput(output, frame, c);
    }
    std::mutex mutex;
    std::condition_variable entry;
    std::condition_variable release;
    // Set on the capture thread once frame 1's handler has begun; released is set by the test.
    bool entered = false;
    bool released = false;
};

TEST(CameraFrames, LateFramesAreDroppedWhileTheScreenIsBusy) {
    AuthorizationScope scope(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    SlowScreen screen;
    CameraFeed& feed = screen.feed;
    feed.startCameraPreview();
    ASSERT_TRUE(screen.waitUntilRunning());
    FakeProducer& camera = *cameras.producers.back();
    QImage picture(8, 8, QImage::Format_RGB32);
    // Frame n carries red value n, so the frame that was kept can be identified later; copy()
    // gives each frame an image apart from the reused picture.
    auto frameNumbered = [&](int n) {
        picture.fill(QColor(n, 0, 0));
        return CameraFrame(picture.copy());
    };
    camera.deliverFromCameraThread(frameNumbered(1));
    {
        std::unique_lock lock(screen.mutex);
        screen.entry.wait(lock, [&] { return screen.entered; }); // frame 1 is being handled
    }
    for (int n = 2; n <= 5; ++n) // 2 waits on the queue; 3, 4 and 5 are late
        camera.deliverFromCameraThread(frameNumbered(n));
    {
        std::lock_guard lock(screen.mutex);
        screen.released = true;
    }
    screen.release.notify_all();
    // An empty task run synchronously on the capture queue lets the test wait until the frames
    // queued ahead of it have been handled.
    feed.captureQueue()->sync([] {});
    // Of the five delivered, frame 1 was in progress and frame 2 waited, so two reached the
    // screen; frames 3, 4 and 5 were dropped, 2 + 3 = 5.
    EXPECT_EQ(screen.frames.load(), 2);
    const auto& output = *feed.captureSession()->outputs().front();
    EXPECT_EQ(output.deliveredFrameCount(), 2u);
    EXPECT_EQ(output.droppedFrameCount(), 3u);
    // Red 2 shows that the late frames were dropped rather than replacing the frame already
    // waiting.
    EXPECT_EQ(screen.mostRecentFrame.load().image().pixelColor(0, 0).red(), 2);
}

TEST(CameraFrames, TheScreenGoingAwayDetachesItFromTheCamera) {
    AuthorizationScope scope(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    ShownCameraScreen shown;
    shown.feed.startCameraPreview();
    ASSERT_TRUE(shown.screen->waitUntilRunning());
    // Clearing the receiver stands for the screen going away; a frame delivered after it must
    // reach no screen.
    shown.feed.setFrameReceiver(nullptr);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    cameras.producers.back()->deliverFromCameraThread(CameraFrame(picture));
    // Waiting on the capture queue ensures the frame has been handled before the count of zero is
    // checked.
    shown.feed.captureQueue()->sync([] {});
    EXPECT_EQ(shown.screen->frames.load(), 0);
}

} // namespace
} // namespace tarvo
