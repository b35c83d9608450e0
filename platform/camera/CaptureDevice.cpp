/*
 * Lists capture devices and turns a chosen device into a frame producer. The shared provider is a
 * process-wide pointer guarded by a mutex and built lazily. The system provider picks one of three
 * results: the simulated camera, one placeholder device that reports the module's load error, or
 * one device per module video input. Each real device carries a factory that calls the module's
 * createProducer. Discovery filters the provider's list by type, media type and position, keeping
 * no duplicates.
 */
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/CameraModule.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/system/PreferenceStore.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace tarvo {

CaptureDevice::CaptureDevice(std::string uniqueID, std::string localizedName, CaptureDeviceType deviceType,
                             CaptureDevicePosition position)
    : uniqueID_(std::move(uniqueID)), localizedName_(std::move(localizedName)), deviceType_(deviceType),
      position_(position) {}

// Without a factory, the device fails with its own message. Otherwise the factory's reason is
// used, and a generic message is used only when the factory failed without giving one.
std::unique_ptr<CaptureFrameProducer> CaptureDevice::makeProducer(std::string* error) const {
    if (!producerFactory_) {
        if (error)
            *error = "The camera \"" + localizedName_ + "\" cannot give pictures.";
        return nullptr;
    }
    // A local reason is always passed, so the factory can write to it even when the caller passed
    // a null error.
    std::string reason;
    auto producer = producerFactory_(&reason);
    if (!producer && error)
        *error = reason.empty() ? "The camera \"" + localizedName_ + "\" cannot be opened." : reason;
    return producer;
}

// ---------------------------------------------------------------------------------------------
// Providers

namespace {
std::mutex providerMutex;
std::shared_ptr<CaptureDeviceProvider> installedProvider;

float webcamFieldOfView() {
    // A stored 70 gives 70.0f. A stored 0, 180, a negative value or NaN gives 0, which the device
    // reports as unknown.
    const double degrees = PreferenceStore::standard().doubleForKey(TRCameraFieldOfViewPreferenceKey);
    // a value that cannot be a field of view is taken as "not set"
    return (std::isfinite(degrees) && degrees > 0 && degrees < 180) ? static_cast<float>(degrees) : 0.0f;
}
} // namespace

CaptureDeviceProvider& CaptureDeviceProvider::shared() {
    std::lock_guard lock(providerMutex);
    // Built on the first call under the lock, so concurrent first callers get one provider; after
    // setShared(nullptr), the next call builds a fresh system provider.
    if (!installedProvider)
        installedProvider = std::make_shared<SystemCaptureDeviceProvider>();
    return *installedProvider;
}

void CaptureDeviceProvider::setShared(std::shared_ptr<CaptureDeviceProvider> provider) {
    std::lock_guard lock(providerMutex);
    installedProvider = std::move(provider);
}

namespace {
std::mutex deviceFolderMutex;
std::string deviceFolder = "/dev";
} // namespace

void SystemCaptureDeviceProvider::setDeviceNodeFolder(const std::string& folder) {
    std::lock_guard lock(deviceFolderMutex);
    // An empty folder restores /dev rather than scanning the working directory.
    deviceFolder = folder.empty() ? "/dev" : folder;
}

bool SystemCaptureDeviceProvider::simulatedCameraKnownAtOnce() {
    // Only the exact value "1" forces the simulated camera; values such as "true" or "0" fall
    // through to the device-node check.
    const char* forced = std::getenv(kSimulatedCameraEnvironmentVariable);
    if (forced && std::strcmp(forced, "1") == 0)
        return true;
    // Every camera Qt Multimedia can list on Linux (V4L2 directly, or through GStreamer, PipeWire
    // or libcamera) has a video device node: without one there is no camera to ask about.
    std::string folder;
    {
        // The folder is copied under the lock and scanned without it, so a slow directory read
        // does not block setDeviceNodeFolder.
        std::lock_guard lock(deviceFolderMutex);
        folder = deviceFolder;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // rfind at position 0 is a prefix test: video0 and video12 count, while v4l-subdev0 does
        // not.
        if (entry.path().filename().string().rfind("video", 0) == 0)
            return false;
    }
    // With no video entry, the answer is true only if the folder could be read. A missing or
    // unreadable folder gives false, so the caller goes on to ask the module.
    return !ec;
}

bool SystemCaptureDeviceProvider::usesSimulatedCamera() {
    if (simulatedCameraKnownAtOnce())
        return true;
    // The load error is dropped here. A module that loads but lists no inputs means the simulated
    // camera; a module that fails to load gives false.
    const CameraModule* module = loadCameraModule(nullptr);
    return module && module->videoInputs().empty();
}

std::vector<CaptureDevicePtr> SystemCaptureDeviceProvider::devices() {
    // Skips loading the module entirely when the answer is already known.
    if (simulatedCameraKnownAtOnce())
        return {SimulatedCamera::makeDevice()};
    std::string error;
    const CameraModule* module = loadCameraModule(&error);
    if (!module) {
        // A camera may be there but cannot be run: one that says why when it is opened.
        auto device = std::make_shared<CaptureDevice>(
            "camera-unavailable", "Camera", CaptureDeviceType::BuiltInWideAngleCamera, CaptureDevicePosition::Back);
        // The load error is captured by value, so every later attempt to open this placeholder
        // reports the same reason.
        device->setProducerFactory([error](std::string* reason) -> std::unique_ptr<CaptureFrameProducer> {
            if (reason)
                *reason = error;
            return nullptr;
        });
        return {device};
    }
    const std::vector<CameraInput> inputs = module->videoInputs();
    // A module that loads but lists no camera also falls back to the simulated one.
    if (inputs.empty())
        return {SimulatedCamera::makeDevice()};
    // The preference is read once per listing and given to every device.
    const float fov = webcamFieldOfView();
    std::vector<CaptureDevicePtr> list;
    for (const CameraInput& input : inputs) {
        // a webcam is one wide-angle lens; whichever way it faces, it is the picture behind the sky
        auto device = std::make_shared<CaptureDevice>(
            input.id, input.description, CaptureDeviceType::BuiltInWideAngleCamera, CaptureDevicePosition::Back);
        device->setFieldOfView(fov);
        // Each factory keeps its own copy of the input, so it outlives this loop. The module's raw
        // producer pointer is taken into a unique_ptr, so the caller owns the producer.
        device->setProducerFactory([module, input](std::string* error) {
            return std::unique_ptr<CaptureFrameProducer>(module->createProducer(input, error));
        });
        list.push_back(std::move(device));
    }
    return list;
}

// ---------------------------------------------------------------------------------------------
// Discovery

CaptureDeviceDiscoverySession CaptureDeviceDiscoverySession::discoverySessionWithDeviceTypes(
    const std::vector<CaptureDeviceType>& deviceTypes, CaptureMediaType mediaType, CaptureDevicePosition position) {
    CaptureDeviceDiscoverySession session;
    // The list is fetched once per session. The system provider makes new device objects on every
    // call, so the duplicate check below compares pointers within this one list.
    const std::vector<CaptureDevicePtr> all = CaptureDeviceProvider::shared().devices();
    // The outer loop over types orders results by the types asked for, and the inner loop keeps
    // provider order. For example, types {Wide, Wide} with one wide back camera give one device,
    // because std::find drops the repeat. Position Unspecified matches any position.
    for (CaptureDeviceType type : deviceTypes) {
        for (const CaptureDevicePtr& device : all) {
            if (!device || device->deviceType() != type || !device->hasMediaType(mediaType))
                continue;
            if (position != CaptureDevicePosition::Unspecified && device->position() != position)
                continue;
            if (std::find(session.devices_.begin(), session.devices_.end(), device) == session.devices_.end())
                session.devices_.push_back(device);
        }
    }
    return session;
}

} // namespace tarvo
