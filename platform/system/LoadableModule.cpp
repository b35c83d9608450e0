#include "platform/system/LoadableModule.h"
#include <QLibrary>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace tarvo {

namespace {
using ModuleEntry = const void* (*)();

std::filesystem::path executableFolder() {
    std::error_code failed;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::filesystem::path() : exe.parent_path();
}

// Where a module may come from (see the header).
std::vector<std::filesystem::path> candidateFiles(const char* fileName) {
    std::vector<std::filesystem::path> files;
    if (const char* forced = std::getenv(kModuleFolderVariable); forced && *forced) {
        files.push_back(std::filesystem::path(forced) / fileName);
        return files;
    }
    const std::filesystem::path exeFolder = executableFolder();
    if (!exeFolder.empty()) {
        files.push_back(exeFolder / fileName);
        files.push_back(exeFolder / TARVO_MODULE_RELATIVE_DIR / fileName);
    }
    files.push_back(std::filesystem::path(TARVO_MODULE_INSTALL_DIR) / fileName);
    return files;
}

// Loads `file` and checks its table; null with `why` on failure.
const void* loadFrom(const std::filesystem::path& file, const LoadableModule::Description& description,
                     std::string* why) {
    QLibrary library(QString::fromStdString(file.string()));
    if (!library.load()) {
        *why = library.errorString().toStdString();
        return nullptr;
    }
    const auto entry = reinterpret_cast<ModuleEntry>(library.resolve(description.entryPoint));
    const void* table = entry ? entry() : nullptr;
    if (!table) {
        *why = file.string() + " is not a " + description.kind + ".";
        return nullptr; // left loaded: unloading code that may have started threads is not safe
    }
    if (!description.fits(table)) {
        *why = file.string() + " is of another version of Tarvo.";
        return nullptr;
    }
    return table;
}
} // namespace

void LoadableModule::setFile(const std::filesystem::path& file) {
    const std::lock_guard lock(mutex_);
    fileOverride_ = file;
}

const void* LoadableModule::load(std::string* error) {
    const std::lock_guard lock(mutex_);
    std::string why;
    if (!fileOverride_.empty()) {
        if (const void* table = loadFrom(fileOverride_, description_, &why))
            return table;
    } else {
        if (loaded_)
            return loaded_;
        why = std::string(description_.fileName) + " was not found.";
        for (const std::filesystem::path& file : candidateFiles(description_.fileName)) {
            std::error_code failed;
            if (!std::filesystem::is_regular_file(file, failed))
                continue;
            loaded_ = loadFrom(file, description_, &why);
            if (loaded_)
                return loaded_;
        }
    }
    if (error)
        *error = std::string(description_.feature) + " cannot be loaded: " + why;
    return nullptr;
}

} // namespace tarvo
