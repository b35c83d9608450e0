/*
 * Holds advisory flock locks on recording files and uses them to tell files in use from leftovers.
 * RecordingFileLock owns one descriptor, whose exclusive lock lasts until release, a
 * move-assignment or destruction. createPartialRecording makes each new hidden partial file
 * already locked, trying numbered names until one is free. removeStaleRecordings probes each
 * candidate with tryLock and deletes only those it manages to lock, which therefore have no other
 * holder.
 */
#include "platform/recording/RecordingFiles.h"
#include "platform/recording/MediaFolders.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tarvo {

namespace fs = std::filesystem;

namespace {
bool endsWith(const std::string& text, const std::string& end) {
    // Compares the last end.size() characters; a text shorter than `end` never matches.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

RecordingFileLock::~RecordingFileLock() { release(); }

// The moved-from lock is left with -1, so its destructor closes nothing.
RecordingFileLock::RecordingFileLock(RecordingFileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RecordingFileLock& RecordingFileLock::operator=(RecordingFileLock&& other) noexcept {
    if (this != &other) {
        // The current lock is dropped before taking over the other's descriptor.
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void RecordingFileLock::release() {
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor of the open file drops the lock
    fd_ = -1;
}

RecordingFileLock RecordingFileLock::createLocked(const fs::path& file, int* errorNumber) {
    // O_EXCL fails with EEXIST on an existing name, which createPartialRecording uses to try the
    // next one; O_NOFOLLOW refuses a symbolic link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // LOCK_NB makes the lock fail at once, instead of waiting, when another descriptor holds it.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int saved = errno;
        // A file made here but not lockable is removed again, so failure leaves nothing behind;
        // errno was saved first because close and unlink can change it.
        if (fd >= 0) {
            ::close(fd);
            ::unlink(file.c_str());
        }
        if (errorNumber)
            *errorNumber = saved;
        return {};
    }
    return RecordingFileLock(fd);
}

RecordingFileLock RecordingFileLock::tryLock(const fs::path& file) {
    // A read-only descriptor is enough for flock, and O_NOFOLLOW skips symbolic links.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return {};
    }
    return RecordingFileLock(fd);
}

fs::path createPartialRecording(const fs::path& folder, const std::string& stem, RecordingFileLock* lock,
                                std::string* error) {
    int number = 0;
    for (int n = 1; n < 1000; ++n) {
        // Example: stem "Rec" tries ".Rec.mp4.partial", then ".Rec 2.mp4.partial", and so on up to
        // n = 999.
        const std::string name = "." + (n == 1 ? stem : stem + " " + std::to_string(n)) + kPartialRecordingSuffix;
        const fs::path file = folder / name;
        RecordingFileLock made = RecordingFileLock::createLocked(file, &number);
        if (made.isValid()) {
            *lock = std::move(made);
            return file;
        }
        // Only a taken name moves on to the next; any other error ends the search and is reported.
        if (number != EEXIST)
            break;
    }
    if (error)
        *error = "Cannot write into " + folder.string() + ": " + std::strerror(number);
    return {};
}

std::vector<fs::path> removeStaleRecordings(const fs::path& folder, bool finishedToo) {
    std::vector<fs::path> removed;
    std::error_code ec;
    // With ec, a folder that cannot be read yields no entries, and nothing is removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so links are checked separately and skipped.
        if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError))
            continue;
        const std::string name = entry.path().filename().string();
        const bool partial = endsWith(name, kPartialRecordingSuffix);
        if (!partial && !(finishedToo && endsWith(name, ".mp4")))
            continue;
        // held by a running recorder or preview (this process or another): in use, not stale
        const RecordingFileLock lock = RecordingFileLock::tryLock(entry.path());
        // Locking fails while anyone holds the file; the lock taken here lasts through the unlink
        // and is dropped at the end of the iteration.
        if (!lock.isValid())
            continue;
        if (::unlink(entry.path().c_str()) == 0)
            removed.push_back(entry.path());
    }
    return removed;
}

std::vector<fs::path> removeStaleRecordings() {
    const fs::path working = recordingsWorkingDirectory();
    std::error_code ec;
    // When the comparison fails, ec is set and this is false, so finished recordings are removed
    // too.
    const bool sharedWithVideos = fs::equivalent(working, videosDirectory(), ec);
    return removeStaleRecordings(working, !sharedWithVideos);
}

} // namespace tarvo
