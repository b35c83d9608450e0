#include "platform/camera/CaptureDevice.h"
#include "platform/camera/QtCameraProducer.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/system/PreferenceStore.h"
#include <QMediaDevices>
#include <QCameraDevice>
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

std::unique_ptr<CaptureFrameProducer> CaptureDevice::makeProducer(std::string* error) const {
    if (!producerFactory_) {
        if (error)
            *error = "The camera \"" + localizedName_ + "\" cannot give pictures.";
        return nullptr;
    }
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
    const double degrees = PreferenceStore::standard().doubleForKey(TRCameraFieldOfViewPreferenceKey);
    // a value that cannot be a field of view is taken as "not set"
    return (std::isfinite(degrees) && degrees > 0 && degrees < 180) ? static_cast<float>(degrees) : 0.0f;
}
} // namespace

CaptureDeviceProvider& CaptureDeviceProvider::shared() {
    std::lock_guard lock(providerMutex);
    if (!installedProvider)
        installedProvider = std::make_shared<SystemCaptureDeviceProvider>();
    return *installedProvider;
}

void CaptureDeviceProvider::setShared(std::shared_ptr<CaptureDeviceProvider> provider) {
    std::lock_guard lock(providerMutex);
    installedProvider = std::move(provider);
}

bool SystemCaptureDeviceProvider::simulatedCameraKnownAtOnce() {
    const char* forced = std::getenv(kSimulatedCameraEnvironmentVariable);
    if (forced && std::strcmp(forced, "1") == 0)
        return true;
    // Every camera Qt Multimedia can list on Linux (V4L2 directly, or through GStreamer, PipeWire
    // or libcamera) has a video device node: without one there is no camera to ask about.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        if (entry.path().filename().string().rfind("video", 0) == 0)
            return false;
    }
    return !ec;
}

bool SystemCaptureDeviceProvider::usesSimulatedCamera() {
    return simulatedCameraKnownAtOnce() || QMediaDevices::videoInputs().isEmpty();
}

std::vector<CaptureDevicePtr> SystemCaptureDeviceProvider::devices() {
    if (usesSimulatedCamera())
        return {SimulatedCamera::makeDevice()};
    QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
    std::stable_partition(inputs.begin(), inputs.end(), [&](const QCameraDevice& d) { return d == preferred; });
    const float fov = webcamFieldOfView();
    std::vector<CaptureDevicePtr> list;
    for (const QCameraDevice& input : inputs) {
        // a webcam is one wide-angle lens; whichever way it faces, it is the picture behind the sky
        auto device =
            std::make_shared<CaptureDevice>(input.id().toStdString(), input.description().toStdString(),
                                            CaptureDeviceType::BuiltInWideAngleCamera, CaptureDevicePosition::Back);
        device->setFieldOfView(fov);
        device->setProducerFactory([input](std::string* error) { return QtCameraProducer::make(input, error); });
        list.push_back(std::move(device));
    }
    return list;
}

// ---------------------------------------------------------------------------------------------
// Discovery

CaptureDeviceDiscoverySession CaptureDeviceDiscoverySession::discoverySessionWithDeviceTypes(
    const std::vector<CaptureDeviceType>& deviceTypes, CaptureMediaType mediaType, CaptureDevicePosition position) {
    CaptureDeviceDiscoverySession session;
    const std::vector<CaptureDevicePtr> all = CaptureDeviceProvider::shared().devices();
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
