#include "platform/core/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvo {

namespace {

std::string describe(const std::string& path, const char* what, int error) {
    return path + ": " + what + " (" + std::strerror(error) + ")";
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

MappedFile::MappedFile(const std::string& path, std::size_t maxBytes) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        error_ = describe(path, "cannot be opened", errno);
        return;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error_ = describe(path, "cannot be read", errno);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        error_ = describe(path, "cannot be read", EISDIR);
        return;
    }
    const auto tooLarge = [&] { error_ = path + ": is larger than " + std::to_string(maxBytes) + " bytes"; };
    const auto declared = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (declared > maxBytes) {
        tooLarge();
        return;
    }
    // A regular file is read in one go, with a byte more asked for to see its end; what says it is
    // empty (a pipe, a file of /proc) is read to its end in growing steps. The size read is the size
    // the file has, whatever it had when it was looked at.
    std::size_t capacity = declared > 0 ? declared + 1 : std::size_t{4096};
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t size = 0;
    while (true) {
        if (size == capacity) {
            if (size > maxBytes) {
                tooLarge();
                return;
            }
            const std::size_t grown = std::max(capacity, std::size_t{4096}) * 2;
            auto larger = std::make_unique_for_overwrite<char[]>(grown);
            std::memcpy(larger.get(), buffer.get(), size);
            buffer = std::move(larger);
            capacity = grown;
        }
        const ssize_t n = ::read(file.fd, buffer.get() + size, capacity - size);
        if (n > 0) {
            size += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = describe(path, "cannot be read", errno);
            return;
        }
        break;
    }
    if (size > maxBytes) {
        tooLarge();
        return;
    }
    data_ = std::move(buffer);
    size_ = size;
    open_ = true;
}

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this == &other)
        return *this;
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    open_ = std::exchange(other.open_, false);
    error_ = std::move(other.error_);
    return *this;
}

} // namespace tarvo
