#include "platform/recording/VideoCodecModule.h"
#include <QLibrary>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace tarvo {

namespace {
using ModuleEntry = const VideoCodecModule* (*)();

std::mutex& moduleMutex() {
    static std::mutex mutex;
    return mutex;
}

// The loaded module; never unloaded, as encoders made by it may live until the process ends.
const VideoCodecModule*& loadedModule() {
    static const VideoCodecModule* module = nullptr;
    return module;
}

std::filesystem::path& moduleFileOverride() {
    static std::filesystem::path file;
    return file;
}

std::filesystem::path executableFolder() {
    std::error_code failed;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::filesystem::path() : exe.parent_path();
}

// Where the module may come from: the folder named by $TARVO_VIDEO_MODULE_DIR alone when it is set
// (tests and benchmarks point it at the build tree), else beside the executable and the installed
// library folder (relative to the executable, then as installed). No build folder is compiled in:
// whoever could make that folder would run code in the user's session.
std::vector<std::filesystem::path> candidateFiles() {
    std::vector<std::filesystem::path> files;
    if (const char* forced = std::getenv(kVideoCodecModuleFolderVariable); forced && *forced) {
        files.push_back(std::filesystem::path(forced) / kVideoCodecModuleFileName);
        return files;
    }
    const std::filesystem::path exeFolder = executableFolder();
    if (!exeFolder.empty()) {
        files.push_back(exeFolder / kVideoCodecModuleFileName);
        files.push_back(exeFolder / TARVO_VIDEO_CODEC_MODULE_RELATIVE_DIR / kVideoCodecModuleFileName);
    }
    files.push_back(std::filesystem::path(TARVO_VIDEO_CODEC_MODULE_INSTALL_DIR) / kVideoCodecModuleFileName);
    return files;
}

// Loads `file` and checks its table; null with `why` on failure.
const VideoCodecModule* loadFrom(const std::filesystem::path& file, std::string* why) {
    QLibrary library(QString::fromStdString(file.string()));
    if (!library.load()) {
        *why = library.errorString().toStdString();
        return nullptr;
    }
    const auto entry = reinterpret_cast<ModuleEntry>(library.resolve(kVideoCodecModuleEntryPoint));
    const VideoCodecModule* module = entry ? entry() : nullptr;
    if (!module) {
        *why = file.string() + " is not a video codec module.";
        return nullptr; // left loaded: unloading code that may have started threads is not safe
    }
    if (module->version != kVideoCodecModuleVersion || !module->createEncoder || !module->createReader ||
        !module->defaultCodecName) {
        *why = file.string() + " is of another version of Tarvo.";
        return nullptr;
    }
    return module;
}
} // namespace

void setVideoCodecModuleFile(const std::filesystem::path& file) {
    const std::lock_guard lock(moduleMutex());
    moduleFileOverride() = file;
}

const VideoCodecModule* loadVideoCodecModule(std::string* error) {
    const std::lock_guard lock(moduleMutex());
    std::string why;
    const std::filesystem::path& chosen = moduleFileOverride();
    if (!chosen.empty()) {
        if (const VideoCodecModule* module = loadFrom(chosen, &why))
            return module;
    } else {
        if (loadedModule())
            return loadedModule();
        why = std::string(kVideoCodecModuleFileName) + " was not found.";
        for (const std::filesystem::path& file : candidateFiles()) {
            std::error_code failed;
            if (!std::filesystem::is_regular_file(file, failed))
                continue;
            loadedModule() = loadFrom(file, &why);
            if (loadedModule())
                return loadedModule();
        }
    }
    if (error)
        *error = "The video encoder cannot be loaded: " + why;
    return nullptr;
}

} // namespace tarvo
