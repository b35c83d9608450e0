#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace tarvo {

// A file's bytes, read-only, for as long as the object lives. The file is read into memory once, when
// the object is made: whatever happens to the file afterwards (cut short or rewritten in place, as `cp`
// over it does, or replaced by a rename) the bytes stay what was read. A mapping would follow the file
// instead: a page cut off would take the program down (SIGBUS) on its next read, and bytes changed in
// place would change under any check already made of them. The bytes stay at one address when the
// object moves.
class MappedFile {
public:
    MappedFile() = default;
    // Reads a regular file (a file of /proc too) whole; on failure the object is empty and error()
    // says why. A file longer than `maxBytes` is not read, nor a pipe or a device (errors too).
    explicit MappedFile(const std::string& path, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isOpen() const { return open_; }
    const std::string& error() const { return error_; }
    // The whole file (empty for an empty file, or when it could not be read).
    std::string_view bytes() const { return {data_.get(), size_}; }

private:
    // One reading of the file: false when it changed while it was read (nothing kept), else true,
    // with the bytes or the error.
    bool read(const std::string& path, std::size_t maxBytes);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    bool open_ = false;
    std::string error_;
};

} // namespace tarvo
