#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// A file's bytes, read-only, for as long as the object lives. Regular files are mapped (their pages
// come from the page cache as they are read, and no copy is made); anything else (a pipe, a file of
// /proc) is read into memory. Package files are replaced by renaming a new file over the old one,
// which leaves a mapping of the old file intact.
class MappedFile {
public:
    MappedFile() = default;
    // Opens a file; on failure the object is empty and error() says why.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isOpen() const { return open_; }
    const std::string& error() const { return error_; }
    // The whole file (empty for an empty file, or when it could not be read).
    std::string_view bytes() const { return {data_, size_}; }
    bool isMapped() const { return mapped_; }

private:
    void release();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    bool open_ = false;
    std::string read_; // the bytes of a file that could not be mapped
    std::string error_;
};

} // namespace tarvo
