#pragma once
// File helpers shared by the stores of this folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

// The user's home folder ($HOME, else the password database, else the current folder).
std::filesystem::path homeDirectory();

// The application's data folder: $TARVO_DATA_HOME when set (used as is), else $XDG_DATA_HOME/tarvo
// (a relative XDG path is invalid and ignored), else ~/.local/share/tarvo.
std::filesystem::path applicationDataDirectory();

// Makes `folder` and its missing parents, each one made here with mode 0700 (the folders of private
// data: stores, caches, recordings). A `folder` that stood already is narrowed to 0700 only when it is
// the program's own: inside a folder named "tarvo" (~/.config/tarvo, ~/.cache/tarvo/tiles), not one
// the user named in a folder variable (TARVO_CONFIG_HOME=~/Documents keeps ~/Documents as it was),
// belonging to the user and not shared (sticky or writable by others, like /tmp). False with `error`
// when it cannot be made or is not a folder.
bool makePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);

// The variables that name folders the program writes into (see `tarvo --help`).
inline constexpr const char* kFolderVariables[] = {"TARVO_CONFIG_HOME",   "TARVO_DATA_HOME",    "TARVO_STATE_HOME",
                                                   "TARVO_CACHE_HOME",    "TARVO_PICTURES_DIR", "TARVO_VIDEOS_DIR",
                                                   "TARVO_RECORDINGS_DIR"};

// Moves a damaged file (or whatever stands at its path) aside as "<file>.corrupt", else
// "<file>.corrupt-2" ... when that name is taken, so it is kept for inspection. The new path, or
// an empty path when it could not be moved.
std::filesystem::path setAsideAsCorrupt(const std::filesystem::path& file);

// The whole file, or nullopt (with `error`) when it cannot be read, is not a regular file (a FIFO or
// a device never blocks the reader) or is larger than `maxBytes`. `errorNumber` gets the errno of a
// failed open or read, else 0.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                                       std::string* error = nullptr, int* errorNumber = nullptr);

// Replaces `file` with `bytes` so that a crash leaves either the old or the new content: the bytes
// go to a new temporary file of a unique name beside it ("<file>.tmp-XXXXXX", created exclusively,
// never through a symlink, mode 0600), are flushed to disk, and the temporary file is renamed over
// `file`; the folder (made with mode 0700 when missing) is flushed too.
bool writeFileAtomically(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                         std::string* error = nullptr);

// Removes temporary files that writeFileAtomically left beside `file` when its writer was killed
// mid-write ("<file>.tmp-XXXXXX", and the older fixed "<file>.tmp"), once they are older than a
// minute, so a write in flight in another process is never disturbed. Any date of the clock and of the
// files works (past 2262 too); `nowSeconds` is the time now in seconds since 1970.
void removeStaleTemporaryFiles(const std::filesystem::path& file);
void removeStaleTemporaryFiles(const std::filesystem::path& file, std::int64_t nowSeconds);

// An advisory lock (flock) on `file`, created 0600 when missing, held until destruction; writers of
// one file that take it around their read-modify-write never lose each other's changes.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool isLocked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace tarvo
