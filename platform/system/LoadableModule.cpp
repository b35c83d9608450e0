#include "platform/system/LoadableModule.h"
#include <QLibrary>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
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

// Why code in `what` (a folder or a module, described by `info`) could be someone else's: empty when it
// belongs to this user or to root and nobody else may write it.
std::string notOwnOnly(const std::string& what, const struct stat& info) {
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return what + " belongs to another user.";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return what + " can be written by others than its owner.";
    return {};
}

// Opens `file` for loading: an absolute path, in a folder and a file of this user's or root's that
// nobody else may write (a library's constructors run as it loads, before its table can be looked at).
// The checks are made on the open folder and file, so what was checked is what is loaded. -1 with
// `why` (and `missing` when there is no such file) otherwise.
int openModule(const std::filesystem::path& file, std::string* why, bool* missing) {
    *missing = false;
    const std::filesystem::path folder = file.parent_path();
    if (!file.is_absolute() || folder.empty()) {
        *why = "the folder " + folder.string() + " is not an absolute path.";
        return -1;
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (folderFd < 0) {
        *missing = errno == ENOENT || errno == ENOTDIR;
        *why = file.filename().string() + " was not found.";
        return -1;
    }
    if (::fstat(folderFd, &info) != 0 || !(*why = notOwnOnly("The folder " + folder.string(), info)).empty()) {
        ::close(folderFd);
        return -1;
    }
    const int fd = ::openat(folderFd, file.filename().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const int openError = errno;
    ::close(folderFd);
    if (fd < 0) {
        *missing = openError == ENOENT;
        *why = openError == ENOENT  ? file.filename().string() + " was not found."
               : openError == ELOOP ? file.string() + " is a symbolic link."
                                    : file.string() + " cannot be opened (" + std::strerror(openError) + ").";
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = file.string() + " is not a regular file.";
        ::close(fd);
        return -1;
    }
    if (!(*why = notOwnOnly(file.string(), info)).empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Loads `file` and checks its table; null with `why` on failure (and `missing` when there is no file).
const void* loadFrom(const std::filesystem::path& file, const LoadableModule::Description& description,
                     std::string* why, bool* missing) {
    const int fd = openModule(file, why, missing);
    if (fd < 0)
        return nullptr;
    // Loaded through the descriptor checked. Its name stays the module's for as long as the process
    // lasts (the loader knows a library by it), so the descriptor of a module loaded is never closed.
    const QString byDescriptor = QStringLiteral("/proc/self/fd/%1").arg(fd);
    QLibrary library(byDescriptor);
    if (!library.load()) {
        *why = library.errorString().replace(byDescriptor, QString::fromStdString(file.string())).toStdString();
        ::close(fd);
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
    bool missing = false;
    if (!fileOverride_.empty()) {
        if (overrideLoaded_ == fileOverride_)
            return overrideTable_;
        if (const void* table = loadFrom(fileOverride_, description_, &why, &missing)) {
            overrideLoaded_ = fileOverride_;
            return overrideTable_ = table;
        }
    } else {
        if (loaded_)
            return loaded_;
        why = std::string(description_.fileName) + " was not found.";
        // A folder without the module is passed over; one refused says why, unless a later one loads.
        for (const std::filesystem::path& file : candidateFiles(description_.fileName)) {
            std::string refused;
            loaded_ = loadFrom(file, description_, &refused, &missing);
            if (loaded_)
                return loaded_;
            if (!missing)
                why = refused;
        }
    }
    if (error)
        *error = std::string(description_.feature) + " cannot be loaded: " + why;
    return nullptr;
}

} // namespace tarvo
