#pragma once
// The boundary between the camera code and Qt Multimedia, which brings some twenty libraries into a
// process (PulseAudio, sndfile, FLAC, Vorbis, Opus...): the machine's cameras are listed and run by a
// module of their own (libtarvo_camera_capture.so), loaded only where a camera can exist, that is when
// the machine has a video device node (see SystemCaptureDeviceProvider and LoadableModule.h).
#include "platform/camera/CaptureDevice.h"
#include <filesystem>
#include <string>
#include <vector>

namespace tarvo {

// A camera of the machine as Qt Multimedia lists it.
struct CameraInput {
    std::string id;
    std::string description;
};

struct CameraModule {
    // Bumped whenever the table, CameraInput, CaptureFrameProducer or CameraPixelBuffer change, so a
    // stale module is refused.
    static constexpr int kVersion = 1;
    int version;
    // The machine's video inputs, the default one first.
    std::vector<CameraInput> (*videoInputs)();
    // Frames of `input`; null with `error` when the camera is no longer connected.
    CaptureFrameProducer* (*createProducer)(const CameraInput& input, std::string* error);
    bool complete() const { return videoInputs && createProducer; }
};

inline constexpr const char* kCameraModuleFileName = "libtarvo_camera_capture.so";
inline constexpr const char* kCameraModuleEntryPoint = "tarvo_camera_module";

// Loads the module once; null with `error` ("Camera capture cannot be loaded: ...") when it is
// missing or broken. Thread-safe.
const CameraModule* loadCameraModule(std::string* error);
// Loads the module from `file` only, instead of searching (empty: search again); for tests of a
// missing or broken module.
void setCameraModuleFile(const std::filesystem::path& file);

} // namespace tarvo
