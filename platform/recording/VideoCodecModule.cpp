/*
 * Keeps one loader for the video codec module, made on first use, so that choosing its file and
 * loading it act on the same loader.
 */
#include "platform/recording/VideoCodecModule.h"
#include "platform/system/LoadableModule.h"

namespace tarvo {

namespace {
ModuleOf<VideoCodecModule>& videoCodecModule() {
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time.
    static ModuleOf<VideoCodecModule> module(kVideoCodecModuleFileName, kVideoCodecModuleEntryPoint,
                                             "The video encoder", "video codec module");
    return module;
}
} // namespace

void setVideoCodecModuleFile(const std::filesystem::path& file) { videoCodecModule().setFile(file); }

const VideoCodecModule* loadVideoCodecModule(std::string* error) { return videoCodecModule().load(error); }

} // namespace tarvo
