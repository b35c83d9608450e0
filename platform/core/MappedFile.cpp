#include "platform/core/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <cstdint>
#include <sys/mman.h>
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

// Faults in the pages of fresh memory about to be written whole, in one call rather than a fault a
// page (each costs far more on a virtual machine); nothing happens where the system cannot.
void faultIn(void* memory, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    const auto from = (reinterpret_cast<std::uintptr_t>(memory) + 4095) & ~std::uintptr_t{4095};
    const auto to = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~std::uintptr_t{4095};
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace

MappedFile::MappedFile(const std::string& path, std::size_t maxBytes) {
    // A file that changes while it is read (its size or modification time differ afterwards) is read
    // again, twice at most: what is kept is one state of the file, never a mix of two.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (read(path, maxBytes))
            return;
    error_ = path + ": cannot be read (it kept changing while it was read)";
}

bool MappedFile::read(const std::string& path, std::size_t maxBytes) {
    // Not blocking: a pipe put where a file should be is refused, not waited on.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        error_ = describe(path, "cannot be opened", errno);
        return true;
    }
    struct stat before {};
    if (::fstat(file.fd, &before) != 0) {
        error_ = describe(path, "cannot be read", errno);
        return true;
    }
    if (S_ISDIR(before.st_mode)) {
        error_ = describe(path, "cannot be read", EISDIR);
        return true;
    }
    if (!S_ISREG(before.st_mode)) { // a pipe, a socket, a device; the files of /proc are regular
        error_ = path + ": cannot be read (not a regular file)";
        return true;
    }
    const auto tooLarge = [&] { error_ = path + ": is larger than " + std::to_string(maxBytes) + " bytes"; };
    const auto declared = static_cast<std::size_t>(std::max<off_t>(before.st_size, 0));
    if (declared > maxBytes) {
        tooLarge();
        return true;
    }
    // A file is read in one go, with a byte more asked for to see its end; what says it is empty (a
    // file of /proc) is read to its end in growing steps. The size read is the size the file has,
    // whatever it had when it was looked at.
    std::size_t capacity = declared > 0 ? declared + 1 : std::size_t{4096};
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(capacity);
    faultIn(buffer.get(), capacity);
    std::size_t size = 0;
    while (true) {
        if (size == capacity) {
            if (size > maxBytes) {
                tooLarge();
                return true;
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
            return true;
        }
        break;
    }
    if (size > maxBytes) {
        tooLarge();
        return true;
    }
    struct stat after {};
    const bool changed = ::fstat(file.fd, &after) != 0 || after.st_size != before.st_size ||
                         after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                         after.st_mtim.tv_nsec != before.st_mtim.tv_nsec || (declared > 0 && size != declared);
    if (changed)
        return false;
    data_ = std::move(buffer);
    size_ = size;
    open_ = true;
    error_.clear();
    return true;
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
