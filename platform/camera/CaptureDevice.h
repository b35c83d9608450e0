#pragma once
// Capture devices: the cameras of the machine, described the way the camera view chooses a lens
// (device type, position, field of view, zoom, the switch-over zoom factors of a multi-lens device),
// and the discovery of them by lens type.
//
// Where the cameras come from is a CaptureDeviceProvider. The system provider offers every video
// input of Qt Multimedia (through the camera module, CameraModule.h) as a wide-angle back camera (the
// default input first), whose field of view is the preference TRCameraFieldOfViewPreferenceKey
// (degrees along the long side of the picture; 0 = the view's default). With TARVO_SIMULATED_CAMERA=1,
// or when the machine has no camera, it offers one simulated wide-angle back camera instead (see
// SimulatedCamera.h); without a video device node that is known without loading the module. When the
// module cannot be loaded it offers one camera that says why when it is opened. Tests install
// providers with their own lists.
#include "platform/camera/CameraFrame.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvo {

// The preference that holds a webcam's field of view in degrees (0 or missing: the default).
inline constexpr const char* TRCameraFieldOfViewPreferenceKey = "camera_field_of_view_preference";
// Set to 1 to use the simulated camera even where the machine has one.
inline constexpr const char* kSimulatedCameraEnvironmentVariable = "TARVO_SIMULATED_CAMERA";

enum class CaptureDeviceType {
    BuiltInWideAngleCamera,
    BuiltInUltraWideCamera,
    BuiltInTelephotoCamera,
    BuiltInDualCamera,     // virtual: wide + telephoto
    BuiltInDualWideCamera, // virtual: ultra-wide + wide
    BuiltInTripleCamera,   // virtual: ultra-wide + wide + telephoto
};

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };

enum class CaptureMediaType { Video, Audio };

// Makes the frames of one device while a session runs it. `start` and `stop` are called on the GUI
// thread; `deliver` may be called on any thread, until `stop` returns.
class CaptureFrameProducer {
public:
    using Deliver = std::function<void(const CameraFrame&)>;
    virtual ~CaptureFrameProducer() = default;
    // False when the device cannot run (it went away, it is busy); `error` tells why.
    virtual bool start(Deliver deliver, std::string* error) = 0;
    virtual void stop() = 0;
    // Told (on the GUI thread) when the running device fails; set before `start`.
    virtual void setRuntimeErrorHandler(std::function<void(const std::string& message)> handler) { (void)handler; }
};

class CaptureDevice {
public:
    // Makes a producer for the device, or nullptr (with a reason) when no input can be made.
    using ProducerFactory = std::function<std::unique_ptr<CaptureFrameProducer>(std::string* error)>;

    CaptureDevice(std::string uniqueID, std::string localizedName, CaptureDeviceType deviceType,
                  CaptureDevicePosition position = CaptureDevicePosition::Back);

    const std::string& uniqueID() const { return uniqueID_; }
    const std::string& localizedName() const { return localizedName_; }
    CaptureDeviceType deviceType() const { return deviceType_; }
    CaptureDevicePosition position() const { return position_; }
    bool hasMediaType(CaptureMediaType type) const { return type == CaptureMediaType::Video; }

    // The active format's field of view along the long side of the picture, degrees (0 = unknown).
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    // The current video zoom factor (1 for a device whose zoom was never changed).
    double videoZoomFactor() const { return videoZoomFactor_; }
    void setVideoZoomFactor(double factor) { videoZoomFactor_ = factor; }
    // For a virtual multi-lens device: the zoom factors at which it switches to its next lens.
    const std::vector<double>& virtualDeviceSwitchOverVideoZoomFactors() const { return switchOverFactors_; }
    void setVirtualDeviceSwitchOverVideoZoomFactors(std::vector<double> factors) {
        switchOverFactors_ = std::move(factors);
    }

    // How an input for this device makes frames (no factory: no input can be made).
    void setProducerFactory(ProducerFactory factory) { producerFactory_ = std::move(factory); }
    std::unique_ptr<CaptureFrameProducer> makeProducer(std::string* error) const;

private:
    std::string uniqueID_;
    std::string localizedName_;
    CaptureDeviceType deviceType_;
    CaptureDevicePosition position_;
    float fieldOfView_ = 0;
    double videoZoomFactor_ = 1;
    std::vector<double> switchOverFactors_;
    ProducerFactory producerFactory_;
};

using CaptureDevicePtr = std::shared_ptr<CaptureDevice>;

// The cameras of the machine, in the order the system lists them.
class CaptureDeviceProvider {
public:
    virtual ~CaptureDeviceProvider() = default;
    virtual std::vector<CaptureDevicePtr> devices() = 0;
    // Whether devices() answers at once, without loading the machine's camera system (a camera
    // screen then opens its camera with its first frame rather than after it).
    virtual bool listsAtOnce() { return true; }

    // The installed provider; without one, the system provider.
    static CaptureDeviceProvider& shared();
    // Installs a provider (nullptr: back to the system provider).
    static void setShared(std::shared_ptr<CaptureDeviceProvider> provider);
};

// The machine's cameras through Qt Multimedia, or the simulated camera (see the header comment).
class SystemCaptureDeviceProvider : public CaptureDeviceProvider {
public:
    std::vector<CaptureDevicePtr> devices() override;
    // True when the simulated camera is known to stand in without asking Qt Multimedia (whose
    // backend takes a while to load): asked for, or no video device node on the machine.
    bool listsAtOnce() override { return simulatedCameraKnownAtOnce(); }
    // True when the simulated camera stands in (asked for, or no camera on the machine; false when the
    // camera module cannot be loaded).
    static bool usesSimulatedCamera();
    static bool simulatedCameraKnownAtOnce();
    // The folder looked in for video device nodes: /dev, or one of a test's own (empty: /dev again).
    static void setDeviceNodeFolder(const std::string& folder);
};

// A fixed list (tests, or a program that chooses its cameras itself).
class FixedCaptureDeviceProvider : public CaptureDeviceProvider {
public:
    explicit FixedCaptureDeviceProvider(std::vector<CaptureDevicePtr> list) : list_(std::move(list)) {}
    std::vector<CaptureDevicePtr> devices() override { return list_; }

private:
    std::vector<CaptureDevicePtr> list_;
};

// A discovery of devices for a media type at a position over a list of device types. Its devices
// are ordered by the order of the types asked for, then by the provider's order.
class CaptureDeviceDiscoverySession {
public:
    static CaptureDeviceDiscoverySession
    discoverySessionWithDeviceTypes(const std::vector<CaptureDeviceType>& deviceTypes, CaptureMediaType mediaType,
                                    CaptureDevicePosition position);

    const std::vector<CaptureDevicePtr>& devices() const { return devices_; }

private:
    std::vector<CaptureDevicePtr> devices_;
};

} // namespace tarvo
