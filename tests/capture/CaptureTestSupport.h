#pragma once
// Fakes of the capture tests: cameras described by the test whose inputs log what happens to them,
// a screen that owns a camera feed and receives its frames, and folders that cannot be written.
#include "camera/ARView.h"
#include "camera/CameraFeed.h"
#include "platform/camera/CameraAuthorization.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/LatestFrameSlot.h"
#include "platform/system/MainThread.h"
#include "platform/ui/ViewController.h"
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvo::test {

// What happened to the fake cameras, in order: "make <id>", "start <id>", "stop <id>".
struct CameraLog {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
};

// A producer that logs and, when asked, hands frames in from a thread of its own.
class FakeProducer : public CaptureFrameProducer {
public:
    FakeProducer(std::string id, std::shared_ptr<CameraLog> log, bool startFails)
        : id_(std::move(id)), log_(std::move(log)), startFails_(startFails) {}
    ~FakeProducer() override { stop(); }
    bool start(Deliver deliver, std::string* error) override {
        log_->add("start " + id_);
        if (startFails_) {
            *error = "The camera " + id_ + " is in use by another program.";
            return false;
        }
        deliver_ = std::move(deliver);
        running_ = true;
        return true;
    }
    void stop() override {
        if (!running_)
            return;
        running_ = false;
        log_->add("stop " + id_);
        deliver_ = nullptr;
    }
    // Hands `frame` in as a camera thread would (on a thread of its own) and waits for it.
    void deliverFromCameraThread(const CameraFrame& frame) {
        std::thread([&] {
            if (deliver_)
                deliver_(frame);
        }).join();
    }

private:
    std::string id_;
    std::shared_ptr<CameraLog> log_;
    bool startFails_;
    bool running_ = false;
    Deliver deliver_;
};

struct FakeCameraDescription {
    std::string id;
    CaptureDeviceType type;
    std::vector<double> switchOverFactors = {};
    float fieldOfView = 0;
    bool canMakeInput = true;
    bool startFails = false;
};

// Fake cameras and the producers they made (the newest last).
struct FakeCameras {
    std::shared_ptr<CameraLog> log = std::make_shared<CameraLog>();
    std::vector<CaptureDevicePtr> devices;
    std::vector<FakeProducer*> producers; // owned by the sessions; valid while their session lives

    explicit FakeCameras(const std::vector<FakeCameraDescription>& descriptions) {
        for (const FakeCameraDescription& camera : descriptions) {
            auto device = std::make_shared<CaptureDevice>(camera.id, camera.id, camera.type);
            device->setVirtualDeviceSwitchOverVideoZoomFactors(camera.switchOverFactors);
            device->setFieldOfView(camera.fieldOfView);
            if (camera.canMakeInput) {
                device->setProducerFactory([this, camera](std::string*) -> std::unique_ptr<CaptureFrameProducer> {
                    log->add("make " + camera.id);
                    auto producer = std::make_unique<FakeProducer>(camera.id, log, camera.startFails);
                    producers.push_back(producer.get());
                    return producer;
                });
            }
            devices.push_back(std::move(device));
        }
        CaptureDeviceProvider::setShared(std::make_shared<FixedCaptureDeviceProvider>(devices));
    }
    ~FakeCameras() { CaptureDeviceProvider::setShared(nullptr); }
};

// The camera screen's part in the capture tests: a camera feed showing into a preview view (the
// camera view's, when one is given, whose perspective then follows the lens as on the screen), the
// frames it hands over kept in a frame slot, and what it reports in order.
class FakeCameraScreen : public ViewController, public CaptureVideoDataOutputSampleBufferDelegate {
public:
    explicit FakeCameraScreen(ARView* view = nullptr) : view_(view) {
        feed.setCaptureView(view ? view->captureView() : &ownPreview_);
        feed.setFrameReceiver(this);
        QObject::connect(&feed, &CameraFeed::cameraConfigured, this, [this] {
            configured.push_back(feed.hasMultipleCameras());
            if (view_)
                view_->configureProjection(feed.activeCamera()->fieldOfView(), feed.activeCamera()->videoZoomFactor());
        });
        QObject::connect(&feed, &CameraFeed::stateReported, this, [this](CameraState state) {
            states.push_back(state);
            if (state == CameraState::Unavailable)
                failures.push_back(feed.cameraFailureReason());
        });
    }
    ~FakeCameraScreen() override {
        feed.setFrameReceiver(nullptr);
        feed.stop();
    }
    TRCameraPreviewView& preview() const { return *feed.captureView(); }
    bool waitUntilRunning() {
        return processMainThreadEventsUntil(
            [this] { return feed.captureSession() && feed.captureSession()->isRunning(); }, 3000);
    }
    void captureOutput(CaptureVideoDataOutput&, const CameraFrame& frame, const CaptureConnection&) override {
        const std::string label = SerialQueue::currentQueueLabel();
        {
            std::lock_guard lock(labelMutex);
            queueLabels.push_back(label);
        }
        mostRecentFrame.store(frame);
        ++frames;
    }

    std::vector<bool> configured;
    std::vector<CameraState> states;
    std::vector<QString> failures;
    LatestFrameSlot mostRecentFrame;
    std::atomic<int> frames = 0;
    std::mutex labelMutex;
    std::vector<std::string> queueLabels;

private:
    ARView* view_;
    TRCameraPreviewView ownPreview_;

public:
    CameraFeed feed; // last: it lets go of the preview and of this receiver first
};

// Installs a camera authorisation for a test and removes it afterwards.
struct AuthorizationScope {
    std::shared_ptr<ScriptedCameraAuthorization> authorization;
    explicit AuthorizationScope(int status, bool answer = true)
        : authorization(std::make_shared<ScriptedCameraAuthorization>(status, answer)) {
        CameraAuthorization::setShared(authorization);
    }
    ~AuthorizationScope() { CameraAuthorization::setShared(nullptr); }
};

// A folder this process cannot make or write: a read-only folder, or (for root, who may write
// anywhere on disk) a place in sysfs, which refuses new folders to everyone.
inline std::filesystem::path unwritableFolder(const QTemporaryDir& scratch) {
    if (::geteuid() == 0)
        return "/sys/tarvo-capture-test/folder";
    const std::filesystem::path folder = std::filesystem::path(scratch.path().toStdString()) / "read-only";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return folder;
}

// Files in `folder` (none when it does not exist).
inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        files.push_back(entry.path());
    return files;
}

} // namespace tarvo::test
