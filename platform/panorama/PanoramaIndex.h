#pragma once
// The index of a folder of 360-degree photos, kept in an SQLite file of the cache folder: one row
// per photo with its size and modification time and the tags read from it, so a folder of
// thousands of photos opens without reading any of them again. A photo whose size or time changed
// is read again; rows of photos that are gone are dropped.
#include "platform/panorama/PanoramaTags.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace tarvo {

// One usable photo of the folder.
struct PanoramaRecord {
    std::string path; // absolute path of the photo; also the panorama's identifier
    PanoramaTags tags;
};

// A photo the index cannot use, and why ("no position", or what made it unreadable).
struct SkippedPhoto {
    std::string path;
    std::string reason;
};

struct PanoramaIndexResult {
    std::vector<PanoramaRecord> panoramas; // sorted by path
    std::vector<SkippedPhoto> skipped;     // sorted by path
    std::size_t tagsRead = 0;              // photos whose tags were read in this update
};

class PanoramaIndex {
public:
    // Opens (or makes) the index file; an unreadable file is kept as "<file>.corrupt" and a new
    // one started. Without a usable file the index still works, from memory only.
    explicit PanoramaIndex(std::filesystem::path databaseFile);
    ~PanoramaIndex();
    PanoramaIndex(const PanoramaIndex&) = delete;
    PanoramaIndex& operator=(const PanoramaIndex&) = delete;

    bool isPersistent() const { return db_ != nullptr; }
    const std::filesystem::path& databaseFile() const { return file_; }

    // Brings the rows of `folder` (its JPEGs, subfolders included) up to date and returns them.
    // Unreadable photos are listed as skipped with a logged warning. One thread at a time.
    PanoramaIndexResult update(const std::filesystem::path& folder);

private:
    struct Row {
        std::int64_t modified = 0;
        std::int64_t size = 0;
        int status = 0; // 0 usable, 1 no position, 2 unreadable
        std::string reason;
        PanoramaTags tags;
    };
    void open();
    void loadRows();
    void store(const std::string& path, const Row& row);
    void erase(const std::string& path);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Row> rows_;
};

// The index file: $TARVO_CACHE_HOME/panoramas.sqlite, else $XDG_CACHE_HOME/tarvo/..., else
// ~/.cache/tarvo/...
std::filesystem::path defaultPanoramaIndexFile();

} // namespace tarvo
