#pragma once
// A file's bytes, read-only, for as long as the object lives: mapped into memory where the file allows
// it (its pages come from the page cache and are only read in when touched), else read into memory
// (a pipe, a device, an empty file). Views into text() stay valid until the object is destroyed.
//
// A mapping shows the file as it is on disk: a file replaced by renaming another over it (as package
// managers do) leaves the mapped one untouched, but one truncated in place while mapped would fault
// on its lost pages. Map only files that are replaced whole, never rewritten in place.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps (or reads) the file, dropping what the object held; false, and empty, when it cannot be
    // opened or read.
    bool open(const std::string& path);

    std::string_view text() const { return {data_, size_}; }
    bool isMapped() const { return mapped_; }

private:
    void release();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::vector<char> copy_; // the bytes, when they could not be mapped
};

} // namespace tarvo
