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

// Makes `folder` and its missing parents, each one made here with mode 0700, and narrows `folder`
// itself to 0700 when it belongs to the user and is not shared (sticky or writable by others, like
// /tmp) (the folders of private data: stores, caches, recordings). False with `error` when it cannot be made or is not a folder.
bool makePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);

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
// minute, so a write in flight in another process is never disturbed.
void removeStaleTemporaryFiles(const std::filesystem::path& file);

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
