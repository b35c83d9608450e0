/*
 * Keeps one process-wide camera module handle, built on first use as a function-local static so
 * that its construction is thread-safe; both functions act on that same handle.
 */
#include "platform/camera/CameraModule.h"
#include "platform/system/LoadableModule.h"

namespace tarvo {

namespace {
ModuleOf<CameraModule>& cameraModule() {
    static ModuleOf<CameraModule> module(kCameraModuleFileName, kCameraModuleEntryPoint, "Camera capture",
                                         "camera module");
    return module;
}
} // namespace

const CameraModule* loadCameraModule(std::string* error) { return cameraModule().load(error); }

void setCameraModuleFile(const std::filesystem::path& file) { cameraModule().setFile(file); }

} // namespace tarvo
