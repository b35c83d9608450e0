// The camera feed on its own, with a preview view and no camera view: a lens that went away, stop
// and destruction letting go of the camera and the preview, and a failure said once.
#include "CaptureTestSupport.h"
#include "camera/CameraFeed.h"
#include "platform/ui/UiHarness.h"
#include <QThreadPool>
#include <gtest/gtest.h>
#include <optional>

namespace tarvo {
namespace {

using test::AuthorizationScope;
using test::FakeCameras;
using T = CaptureDeviceType;

// A feed showing into a preview view, with what it reported in order.
struct FeedRig {
    std::unique_ptr<CameraFeed> feed = std::make_unique<CameraFeed>();
    TRCameraPreviewView preview;
    std::vector<std::string> reports;
    FeedRig() {
        feed->setCaptureView(&preview);
        QObject::connect(feed.get(), &CameraFeed::cameraConfigured,
                         [this] { reports.push_back("configured " + feed->activeCamera()->uniqueID()); });
        QObject::connect(feed.get(), &CameraFeed::stateReported, [this](CameraState state) {
            if (state == CameraState::Unavailable)
                reports.push_back("unavailable: " + feed->cameraFailureReason().toStdString());
            else
                reports.push_back(state == CameraState::Authorized ? "authorized" : "not allowed");
        });
    }
    bool waitUntilRunning() {
        return processMainThreadEventsUntil(
            [this] { return feed->captureSession() && feed->captureSession()->isRunning(); }, 3000);
    }
};

TEST(CameraFeed, ALensThatWentAwayIsForgottenAndTheNextStartChoosesAgain) {
    AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
    std::optional<FakeCameras> cameras(std::in_place,
                                       std::vector<test::FakeCameraDescription>{{"usb", T::BuiltInWideAngleCamera}});
    FeedRig rig;
    rig.feed->startCameraPreview();
    ASSERT_TRUE(rig.waitUntilRunning());
    rig.feed->stopCameraPreview();

    // the webcam is unplugged and another one is there: the next start opens that one
    cameras.emplace(std::vector<test::FakeCameraDescription>{{"builtin", T::BuiltInWideAngleCamera}});
    rig.feed->startCameraPreview();
    ASSERT_TRUE(rig.waitUntilRunning());
    EXPECT_EQ(rig.feed->activeCamera()->uniqueID(), "builtin");
    EXPECT_EQ(cameras->log->take(), (std::vector<std::string>{"make builtin", "start builtin"}));
    rig.feed->stopCameraPreview();

    // no camera at all: said so, rather than trying the one that went away
    cameras.emplace(std::vector<test::FakeCameraDescription>{});
    rig.feed->startCameraPreview();
    UiHarness::settle();
    EXPECT_EQ(rig.feed->activeCamera(), nullptr);
    EXPECT_EQ(rig.feed->captureSession(), nullptr);
    EXPECT_EQ(rig.reports,
              (std::vector<std::string>{"configured usb", "authorized", "configured builtin", "authorized",
                                        "authorized", "unavailable: No camera was found on this computer."}));
}

TEST(CameraFeed, StopAndDestructionLetGoOfTheCameraAndThePreview) {
    AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
    FakeCameras cameras({{"webcam", T::BuiltInWideAngleCamera}});
    FeedRig rig;
    rig.feed->start();
    rig.feed->start(); // a second start while started opens nothing more
    ASSERT_TRUE(rig.waitUntilRunning());
    EXPECT_EQ(rig.preview.session(), rig.feed->captureSession());
    EXPECT_EQ(cameras.log->take(), (std::vector<std::string>{"make webcam", "start webcam"}));

    rig.feed->stop();
    EXPECT_EQ(rig.feed->captureSession(), nullptr);
    EXPECT_EQ(rig.feed->captureLayer(), nullptr);
    EXPECT_EQ(rig.preview.session(), nullptr);
    EXPECT_EQ(cameras.log->take(), std::vector<std::string>{"stop webcam"});

    rig.feed->start();
    ASSERT_TRUE(rig.waitUntilRunning());
    rig.feed.reset(); // a feed that goes while its camera runs stops it first
    EXPECT_EQ(rig.preview.session(), nullptr);
    EXPECT_EQ(cameras.log->take(), (std::vector<std::string>{"make webcam", "start webcam", "stop webcam"}));
}

// A camera that fails as Qt's does when it cannot be opened: an error while starting, then a start
// that answers no.
class FailingTwiceProducer : public CaptureFrameProducer {
public:
    void setRuntimeErrorHandler(std::function<void(const std::string&)> handler) override {
        handler_ = std::move(handler);
    }
    bool start(Deliver, std::string* error) override {
        if (handler_)
            handler_("The camera is gone.");
        *error = "The camera could not be opened.";
        return false;
    }
    void stop() override {}

private:
    std::function<void(const std::string&)> handler_;
};

TEST(CameraFeed, ACameraThatFailsTwiceWhileStartingIsReportedOnce) {
    AuthorizationScope authorised(AVAuthorizationStatusAuthorized);
    auto device = std::make_shared<CaptureDevice>("gone", "gone", T::BuiltInWideAngleCamera);
    device->setProducerFactory([](std::string*) { return std::make_unique<FailingTwiceProducer>(); });
    struct ProviderScope {
        ~ProviderScope() { CaptureDeviceProvider::setShared(nullptr); }
    } scope;
    CaptureDeviceProvider::setShared(
        std::make_shared<FixedCaptureDeviceProvider>(std::vector<CaptureDevicePtr>{device}));
    FeedRig rig;
    rig.feed->startCameraPreview();
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return rig.reports.size() >= 3; }, 3000));
    QThreadPool::globalInstance()->waitForDone();
    UiHarness::settle();
    EXPECT_EQ(rig.reports,
              (std::vector<std::string>{"configured gone", "authorized", "unavailable: The camera is gone."}));
    EXPECT_EQ(rig.feed->cameraFailureReason(), "The camera is gone.");
}

} // namespace
} // namespace tarvo
