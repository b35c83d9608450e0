#include "platform/core/MappedFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {

// Reads to the end; false on a read error.
bool readAll(int fd, std::vector<char>& out, std::size_t sizeHint) {
    out.clear();
    out.reserve(sizeHint);
    std::size_t used = 0;
    while (true) {
        if (out.size() - used < (1u << 16))
            out.resize(used + (1u << 16));
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    return true;
}

} // namespace

MappedFile::~MappedFile() { release(); }

void MappedFile::release() {
    if (mapped_)
        ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    copy_ = {};
}

bool MappedFile::open(const std::string& path) {
    release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        // Private and read-only: nothing we do reaches the file. The mapping outlives the descriptor.
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ::close(fd);
            data_ = static_cast<const char*>(map);
            size_ = size;
            mapped_ = true;
            return true;
        }
    }
    const bool ok = readAll(fd, copy_, regular ? static_cast<std::size_t>(info.st_size) : 0);
    ::close(fd);
    if (!ok) {
        copy_ = {};
        return false;
    }
    data_ = copy_.data();
    size_ = copy_.size();
    return true;
}

} // namespace tarvo
