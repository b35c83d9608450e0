#pragma once
// The recordings' files in the working folder. A recording is written to a hidden
// ".<name>.mp4.partial" and renamed to "<name>.mp4" only once the encoder has finished it, so a
// crash or a kill while recording never leaves a file that looks playable. Each file this process
// writes or previews carries an advisory lock (flock) for as long as it is in use; at start-up
// `removeStaleRecordings` deletes the working folder's recordings that nobody holds (left by a crash
// or an aborted preview), and leaves alone those another running instance holds.
#include <filesystem>
#include <string>
#include <vector>

namespace tarvo {

class RecordingFileLock {
public:
    RecordingFileLock() = default;
    ~RecordingFileLock();
    RecordingFileLock(RecordingFileLock&& other) noexcept;
    RecordingFileLock& operator=(RecordingFileLock&& other) noexcept;
    RecordingFileLock(const RecordingFileLock&) = delete;
    RecordingFileLock& operator=(const RecordingFileLock&) = delete;

    // Makes the file `file`, which must not exist yet, and locks it; an invalid lock with the
    // system's error code in `errorNumber` when it cannot.
    static RecordingFileLock createLocked(const std::filesystem::path& file, int* errorNumber = nullptr);
    // Locks the existing `file`; invalid when it cannot be opened or another holder has it.
    static RecordingFileLock tryLock(const std::filesystem::path& file);

    bool isValid() const { return fd_ >= 0; }
    void release();

private:
    explicit RecordingFileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The suffix of a recording being written.
inline constexpr const char* kPartialRecordingSuffix = ".mp4.partial";

// Makes and locks a new hidden working file for a recording named `stem` in `folder`
// (".<stem>.mp4.partial", else ".<stem> 2.mp4.partial", ...). Empty path and `error` on failure.
std::filesystem::path createPartialRecording(const std::filesystem::path& folder, const std::string& stem,
                                             RecordingFileLock* lock, std::string* error);

// Removes from `folder` every recording no process holds: unfinished ones (".mp4.partial") and,
// when `finishedToo`, finished ones (".mp4") whose preview went without keeping or discarding them.
// Other files stay. Returns what was removed.
std::vector<std::filesystem::path> removeStaleRecordings(const std::filesystem::path& folder, bool finishedToo);
// The same for the recordings working folder; finished recordings are left when that folder is
// also the videos folder, where kept recordings go. Meant to run once at start-up.
std::vector<std::filesystem::path> removeStaleRecordings();

} // namespace tarvo
