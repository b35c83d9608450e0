#pragma once
// Folders a program cannot write, made for real: read-only, and full.
//
// Tests may run as root, for whom permission bits stop nothing. Then a small tmpfs of the test's
// own is mounted (read-only, or tiny and filled up) inside a temporary folder and unmounted with
// the object; where mounting is not allowed either, a read-only folder is a path under a regular
// file (nothing can be made there), and a full one cannot be had (`reason` says why).
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tarvo::test {

class HostileFolder {
public:
    enum class Kind { ReadOnly, Full };

    explicit HostileFolder(Kind kind) {
        const std::filesystem::path base = scratch_.path().toStdString();
        folder_ = base / (kind == Kind::ReadOnly ? "read-only" : "full");
        std::filesystem::create_directories(folder_);
        if (kind == Kind::ReadOnly && ::geteuid() != 0) {
            std::filesystem::permissions(folder_,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            how_ = "a folder of mode 0500";
            return;
        }
        const char* options = kind == Kind::ReadOnly ? "size=64k,mode=0755" : "size=16k,mode=0700";
        if (::mount("tarvo-test", folder_.c_str(), "tmpfs", kind == Kind::ReadOnly ? MS_RDONLY : 0, options) == 0) {
            mounted_ = true;
            how_ = kind == Kind::ReadOnly ? "a read-only tmpfs" : "a 16 KiB tmpfs, filled";
            if (kind == Kind::Full)
                fill();
            return;
        }
        const std::string why = std::strerror(errno);
        if (kind == Kind::ReadOnly) {
            // A regular file where a folder would have to be: nothing can be made under it.
            const std::filesystem::path file = base / "a-file";
            std::ofstream(file) << "not a folder";
            folder_ = file / "folder";
            how_ = "a path under a regular file (mounting: " + why + ")";
            return;
        }
        folder_.clear();
        reason_ = "no full file system can be made here: mounting a small tmpfs failed (" + why + ")";
    }
    ~HostileFolder() {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::permissions(scratch_.path().toStdString(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_.path().toStdString(), ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    HostileFolder(const HostileFolder&) = delete;
    HostileFolder& operator=(const HostileFolder&) = delete;

    // Empty when it could not be made (see reason()).
    const std::filesystem::path& path() const { return folder_; }
    const std::string& reason() const { return reason_; }
    // How it was made, for test messages.
    const std::string& how() const { return how_; }

private:
    void fill() {
        std::ofstream out(folder_ / "filler", std::ios::binary);
        const std::string block(1024, 'x');
        for (int i = 0; i < 64 && out; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    QTemporaryDir scratch_;
    std::filesystem::path folder_;
    std::string reason_;
    std::string how_;
    bool mounted_ = false;
};

} // namespace tarvo::test
