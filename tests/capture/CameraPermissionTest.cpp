// Camera permission: each status the platform reports, the question asked the first time, the
// alert and its way to the settings page, and where frames go once the camera runs.
#include "CaptureTestSupport.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/AlertController.h"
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

// The camera screen shown in a phone window, with the camera view inside it.
struct ShownCameraScreen {
    FakeCameraScreen* screen = new FakeCameraScreen;
    ARView* view = new ARView(screen);
    std::unique_ptr<PhoneWindow> window;
    ShownCameraScreen() {
        window = UiHarness::showInWindow(screen);
        view->setGeometry(screen->rect());
        view->setDelegate(screen);
        view->setViewController(screen);
    }
    ~ShownCameraScreen() {
        view->setViewController(nullptr);
        view->stopCameraPreview();
    }
    AlertController* alert() const { return qobject_cast<AlertController*>(screen->presentedViewController()); }
    // Starts the camera preview; whether its session runs within 3 s.
    bool previewStarts() {
        view->startCameraPreview();
        return processMainThreadEventsUntil(
            [this] { return view->captureSession() && view->captureSession()->isRunning(); }, 3000);
    }
};

void expectCameraDisabledAlert(AlertController* alert) {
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
}

TEST(CameraPermission, RestrictedDeniedAndUnknownStatusesShowTheAlertAndStartNoCamera) {
    const std::pair<int, int> cases[] = {
        {AVAuthorizationStatusRestricted, 1},
        {AVAuthorizationStatusDenied, 2},
        {7, 2}, // a status this code does not know counts as denied
    };
    for (const auto& [status, reported] : cases) {
        SCOPED_TRACE(status);
        AuthorizationScope scope(status);
        FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
        auto links = std::make_shared<RecordingLinkOpener>();
        ApplicationLinks::setOpener(links);
        ShownCameraScreen shown;
        shown.view->startCameraPreview();
        UiHarness::settle();
        EXPECT_EQ(shown.screen->statuses, std::vector<int>{reported});
        EXPECT_EQ(shown.view->captureSession(), nullptr);
        EXPECT_TRUE(cameras.log->take().empty());
        expectCameraDisabledAlert(shown.alert());
        // the second action opens the application's settings page
        shown.alert()->chooseAction(1);
        UiHarness::settle();
        EXPECT_EQ(links->urls, std::vector<std::string>{kApplicationOpenSettingsURLString});
        ApplicationLinks::setOpener(nullptr);
    }
}

TEST(CameraPermission, FirstStartAsksAndWaitsForTheAnswer) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        AuthorizationScope scope(AVAuthorizationStatusNotDetermined, answer);
        scope.authorization->setHoldsQuestions(true);
        FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
        ShownCameraScreen shown;
        shown.view->start(); // the view runs while the user reads the question
        UiHarness::settle();
        EXPECT_EQ(scope.authorization->requests(), 1);
        // nothing is shown or reported until the user answers
        EXPECT_TRUE(shown.screen->statuses.empty());
        EXPECT_EQ(shown.alert(), nullptr);
        EXPECT_EQ(shown.view->captureSession(), nullptr);

        ASSERT_TRUE(scope.authorization->answerPendingQuestion());
        ASSERT_TRUE(processMainThreadEventsUntil([&] { return !shown.screen->statuses.empty(); }, 3000));
        if (answer) {
            EXPECT_EQ(shown.screen->statuses, std::vector<int>{AVAuthorizationStatusAuthorized});
            EXPECT_EQ(shown.alert(), nullptr);
            ASSERT_NE(shown.view->captureSession(), nullptr);
            EXPECT_EQ(shown.screen->configured.size(), 1u);
        } else {
            EXPECT_EQ(shown.screen->statuses, std::vector<int>{AVAuthorizationStatusDenied});
            expectCameraDisabledAlert(shown.alert());
            EXPECT_EQ(shown.view->captureSession(), nullptr);
        }
        shown.view->stop();
    }
}

TEST(CameraPermission, AnAnswerAfterTheViewStoppedStartsNoCamera) {
    AuthorizationScope scope(AVAuthorizationStatusNotDetermined, true);
    scope.authorization->setHoldsQuestions(true);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    ShownCameraScreen shown;
    shown.view->start();
    shown.view->stop();
    ASSERT_TRUE(scope.authorization->answerPendingQuestion());
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !shown.screen->statuses.empty(); }, 3000));
    EXPECT_EQ(shown.screen->statuses, std::vector<int>{AVAuthorizationStatusAuthorized});
    EXPECT_EQ(shown.view->captureSession(), nullptr);
    // the next start finds the permission given and starts the camera at once
    shown.view->start();
    EXPECT_NE(shown.view->captureSession(), nullptr);
    shown.view->stop();
}

TEST(CameraFrames, ReachTheScreenOnMyQueueAndStopWithTheCamera) {
    AuthorizationScope scope(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    ShownCameraScreen shown;
    ASSERT_TRUE(shown.previewStarts());
    ASSERT_EQ(cameras.producers.size(), 1u);

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const CameraFrame frame(picture, 6);
    cameras.producers.back()->deliverFromCameraThread(frame);
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return shown.screen->frames.load() == 1; }, 3000));
    {
        std::lock_guard lock(shown.screen->labelMutex);
        EXPECT_EQ(shown.screen->queueLabels, std::vector<std::string>{"myQueue"});
    }
    // the slot holds the camera's own buffer, not a copy
    EXPECT_TRUE(shown.screen->mostRecentFrame.load().sharesPixelsWith(frame));
    // the preview shows it upright (a quarter turn clockwise for orientation 6)
    ASSERT_TRUE(processMainThreadEventsUntil(
        [&] { return !shown.view->captureView()->previewLayer()->currentImage().isNull(); }, 3000));
    EXPECT_EQ(shown.view->captureView()->previewLayer()->currentImage().size(), QSize(48, 64));

    shown.view->stopCameraPreview();
    EXPECT_EQ(cameras.log->take(), (std::vector<std::string>{"make webcam", "start webcam", "stop webcam"}));
    EXPECT_EQ(shown.screen->frames.load(), 1);
}

// A screen that takes its time with a frame: the camera goes on, and only one newer frame waits.
class SlowScreen : public FakeCameraScreen {
public:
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
    bool entered = false;
    bool released = false;
};

TEST(CameraFrames, LateFramesAreDroppedWhileTheScreenIsBusy) {
    AuthorizationScope scope(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    SlowScreen screen;
    ARView view;
    view.resize(390, 844);
    view.setViewController(&screen);
    view.startCameraPreview();
    ASSERT_TRUE(processMainThreadEventsUntil(
        [&] { return view.captureSession() && view.captureSession()->isRunning(); }, 3000));
    FakeProducer& camera = *cameras.producers.back();
    QImage picture(8, 8, QImage::Format_RGB32);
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
    view.captureQueue()->sync([] {});
    EXPECT_EQ(screen.frames.load(), 2);
    const auto& output = *view.captureSession()->outputs().front();
    EXPECT_EQ(output.deliveredFrameCount(), 2u);
    EXPECT_EQ(output.droppedFrameCount(), 3u);
    EXPECT_EQ(screen.mostRecentFrame.load().image().pixelColor(0, 0).red(), 2);
    view.setViewController(nullptr);
    view.stopCameraPreview();
}

TEST(CameraFrames, TheScreenGoingAwayDetachesItFromTheCamera) {
    AuthorizationScope scope(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    ShownCameraScreen shown;
    ASSERT_TRUE(shown.previewStarts());
    shown.view->setViewController(nullptr);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    cameras.producers.back()->deliverFromCameraThread(CameraFrame(picture));
    shown.view->captureQueue()->sync([] {});
    EXPECT_EQ(shown.screen->frames.load(), 0);
}

} // namespace
} // namespace tarvo
