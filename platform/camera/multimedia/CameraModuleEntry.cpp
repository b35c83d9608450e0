// The module's one exported symbol: the machine's cameras through Qt Multimedia.
#include "platform/camera/CameraModule.h"
#include "platform/camera/multimedia/QtCameraProducer.h"
#include <QMediaDevices>
#include <algorithm>

namespace tarvo {
namespace {

// Lists the cameras with the system's default first. stable_partition keeps the reported order
// among the rest; if none equals the default, the order stays as it is.
std::vector<CameraInput> videoInputs() {
    QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
    std::stable_partition(inputs.begin(), inputs.end(), [&](const QCameraDevice& d) { return d == preferred; });
    std::vector<CameraInput> list;
    for (const QCameraDevice& input : inputs)
        list.push_back({input.id().toStdString(), input.description().toStdString()});
    return list;
}

// Finds the camera again by id, because the list may have changed since it was shown. A camera
// that is gone gives nullptr and an error naming its description.
CaptureFrameProducer* createProducer(const CameraInput& input, std::string* error) {
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    const auto found = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const QCameraDevice& d) { return d.id().toStdString() == input.id; });
    if (found == inputs.end()) {
        if (error)
            *error = "The camera \"" + input.description + "\" is no longer connected.";
        return nullptr;
    }
    return new QtCameraProducer(*found);
}

const CameraModule kModule{CameraModule::kVersion, &videoInputs, &createProducer};

} // namespace
} // namespace tarvo

// extern "C" gives the symbol a plain, unmangled name. It returns the address of a module object
// with static storage.
extern "C" const tarvo::CameraModule* tarvo_camera_module() { return &tarvo::kModule; }
