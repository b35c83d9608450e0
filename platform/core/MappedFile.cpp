#include "platform/core/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvo {

namespace {

std::string describe(const std::string& path, const char* what, int error) {
    return path + ": " + what + " (" + std::strerror(error) + ")";
}

} // namespace

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = describe(path, "cannot be opened", errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = describe(path, "cannot be read", errno);
        ::close(fd);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        error_ = describe(path, "cannot be read", EISDIR);
        ::close(fd);
        return;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) {
            data_ = static_cast<const char*>(at);
            size_ = static_cast<std::size_t>(info.st_size);
            mapped_ = open_ = true;
            ::close(fd);
            return;
        }
    }
    // Not mappable (a pipe, a file of /proc whose size says nothing): read it to its end.
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            read_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = describe(path, "cannot be read", errno);
            read_.clear();
            ::close(fd);
            return;
        }
        break;
    }
    ::close(fd);
    data_ = read_.data();
    size_ = read_.size();
    open_ = true;
}

MappedFile::~MappedFile() { release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this == &other)
        return *this;
    release();
    mapped_ = std::exchange(other.mapped_, false);
    open_ = std::exchange(other.open_, false);
    error_ = std::move(other.error_);
    read_ = std::move(other.read_);
    size_ = std::exchange(other.size_, 0);
    const char* data = std::exchange(other.data_, nullptr);
    // A string's bytes may move with it (short strings live inside the object).
    data_ = mapped_ ? data : read_.data();
    return *this;
}

void MappedFile::release() {
    if (mapped_ && data_)
        ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = open_ = false;
    read_.clear();
}

} // namespace tarvo
