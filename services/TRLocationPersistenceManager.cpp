/*
 * Saves each place as an archived file in one folder and finds, replaces or deletes a place's
 * files by coordinate. A new place gets the name its hash gives, or the next free number when that
 * name is taken. So a place may sit under another number, and an index file beside the folder
 * records each such file's inode and coordinate key. The index is read incrementally, appended to
 * after each change and rewritten whole when damaged or long. Every change runs under an exclusive
 * flock on the folder: refreshIndex brings index_ up to date before it is used, and recordInIndex
 * runs after the files are written or removed.
 */
#include "services/TRLocationPersistenceManager.h"

#include "platform/system/AlertPresenter.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/KeyedArchive.h"
#include "services/TRNumberText.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// Reads only the coordinate of a saved place, without the side effects of decoding the place
// itself (no address lookup starts).
struct SavedPlaceCoordinate {
    // Shares TRLocation's coder class name, so an archive written for a TRLocation can be decoded
    // as this struct.
    static constexpr const char* kCoderClassName = TRLocation::kCoderClassName;
    Location fix;

    // A file whose archive has no location, or whose coordinate is invalid, decodes to null and so
    // counts as holding no place.
    static std::shared_ptr<SavedPlaceCoordinate> initWithCoder(KeyedUnarchiver& coder) {
        auto fix = coder.decodeLocation(TRLocationCLLocationKey);
        if (!fix || !fix->coordinate().isValid())
            return nullptr;
        return std::make_shared<SavedPlaceCoordinate>(SavedPlaceCoordinate{*fix});
    }
};

// Two coordinates are the same place when their six-decimal texts agree (as their file names
// always assumed), signs included; -0 and 0 are one value.
std::string coordinateKey(double latitude, double longitude) {
    return formatCoordinate6(latitude) + "," + formatCoordinate6(longitude);
}

std::string coordinateKey(const Location& fix) { return coordinateKey(fix.latitude(), fix.longitude()); }

bool hasPlaceExtension(const fs::path& path) {
    // The dot is prepended because path::extension() returns the extension with its leading dot.
    return path.extension() == std::string(".") + TRSavedLocationFileExtension;
}

// A place file's bytes. `unreadable` is set when the file exists but cannot be read (as opposed to
// a file that is missing, not a regular file, or too large to be a place).
std::optional<PropertyData> readFile(const fs::path& path, bool* unreadable = nullptr) {
    int error = 0;
    // The size cap makes a file larger than any archive read as no data, and readWholeFile reports
    // the failure's errno in `error`.
    auto data = readWholeFile(path, KeyedUnarchiver::kMaxArchiveBytes, nullptr, &error);
    // A missing file (ENOENT) is not unreadable, and neither is a failure that reports no errno,
    // such as an oversized file.
    if (!data && unreadable && error != 0 && error != ENOENT)
        *unreadable = true;
    return data;
}

std::optional<Location> storedFix(const fs::path& path, bool* unreadable = nullptr) {
    auto data = readFile(path, unreadable);
    if (!data)
        return std::nullopt;
    // Missing, unreadable and undecodable files all give nullopt, so callers can tell them apart
    // only through `unreadable`.
    auto stored = KeyedUnarchiver::unarchivedObjectOfClass<SavedPlaceCoordinate>(*data, false);
    if (!stored)
        return std::nullopt;
    return stored->fix;
}

std::optional<std::string> storedCoordinateKey(const fs::path& path, bool* unreadable = nullptr) {
    const auto fix = storedFix(path, unreadable);
    return fix ? std::optional<std::string>(coordinateKey(*fix)) : std::nullopt;
}

// "<hash>.loc": the name a place at `fix` is saved under when that name is free.
std::string ownName(const Location& fix) {
    // refreshIndex compares this against the file's actual name to tell files saved under their
    // own name from those moved on by probing.
    return std::to_string(TRLocationHashForCoordinate(fix.latitude(), fix.longitude())) + "." +
           TRSavedLocationFileExtension;
}

constexpr const char* kTemporaryMarker = ".tmp-";

// Writes `data` to a new temporary file (mode 0600) beside `folder`'s entries and flushes it.
std::optional<fs::path> writeTemporary(const fs::path& folder, const std::string& forName, const PropertyData& data) {
    // The pid and the shared counter keep temporary names apart across processes and threads, and
    // O_EXCL makes any clash fail rather than overwrite.
    static std::atomic<unsigned> counter{0};
    const fs::path temporary =
        folder / ("." + forName + kTemporaryMarker + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // O_NOFOLLOW refuses a symlink placed at the temporary name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    int cause = 0; // the first failure's errno; errno holds it when nothing is returned
    std::size_t written = 0;
    // A write that returns 0 makes no progress and is counted as ENOSPC, so the loop cannot spin.
    while (cause == 0 && written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cause = n < 0 ? errno : ENOSPC;
        else
            written += static_cast<std::size_t>(n);
    }
    // The data is flushed before any name points at it, so a crash cannot leave a named but empty
    // or partial place.
    if (cause == 0 && ::fsync(fd) != 0)
        cause = errno;
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    // errno is restored after unlink so the caller reports the write's failure, not the unlink's.
    if (cause != 0) {
        ::unlink(temporary.c_str());
        errno = cause;
        return std::nullopt;
    }
    return temporary;
}

// Flushes the folder so a rename or link done in it reaches disk; failures are ignored because the
// file itself is already written.
void syncFolder(const fs::path& folder) {
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Replaces `target` (the place's own file) with `data`: a crash leaves the old or the new place.
bool replaceAtomically(const fs::path& target, const PropertyData& data) {
    // The temporary file sits in the target's own folder, so the rename stays on one filesystem
    // and replaces the target in one step.
    auto temporary = writeTemporary(target.parent_path(), target.filename().string(), data);
    if (!temporary)
        return false;
    if (::rename(temporary->c_str(), target.c_str()) != 0) {
        const int cause = errno;
        ::unlink(temporary->c_str());
        errno = cause;
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

// Creates a new file with `data` under the first name `nextCandidate` gives that is still free at
// the moment of creation. The name is claimed with link(), which fails when the name exists, so two
// processes saving at once never replace each other's place.
template <class NextCandidate>
std::optional<fs::path> createExclusively(const fs::path& folder, const PropertyData& data,
                                          NextCandidate nextCandidate) {
    // The first name is found before writing, so the temporary file can be named after it. With no
    // free name errno is 0, which reportSaveFailure turns into a generic message.
    std::optional<fs::path> candidate = nextCandidate();
    if (!candidate) {
        errno = 0;
        return std::nullopt;
    }
    auto temporary = writeTemporary(folder, candidate->filename().string(), data);
    if (!temporary)
        return std::nullopt;
    std::optional<fs::path> created;
    int cause = 0;
    while (candidate) {
        // link() leaves the data under the new name as a second link, and fails with EEXIST when
        // another writer took that name first; the next candidate is then tried.
        if (::link(temporary->c_str(), candidate->c_str()) == 0) {
            created = candidate;
            break;
        }
        cause = errno;
        if (cause != EEXIST)
            break;
        candidate = nextCandidate();
    }
    ::unlink(temporary->c_str());
    errno = cause == EEXIST ? 0 : cause; // names running out is no system error
    if (created)
        syncFolder(folder);
    return created;
}

// The index of a place folder, beside it: "<folder>.index".
fs::path indexFileFor(fs::path folder) {
    // A folder given with a trailing slash, such as "/a/places/", has an empty filename, so its
    // parent "/a/places" is used, giving "/a/places.index".
    if (!folder.has_filename())
        folder = folder.parent_path();
    return folder.parent_path() / (folder.filename().string() + ".index");
}

// Temporary files of writers that were killed mid-write ("." name ".tmp-" pid "-" n), whose
// process is gone.
void removeStalePlaceTemporaries(const fs::path& folder) {
    std::error_code ec;
    // Any listing error ends the sweep silently; leftover temporaries only take up space.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For ".a.loc.tmp-4242-7" the text after the marker is "4242-7", the dash is at 4 and the
        // pid parsed is 4242.
        const auto marker = name.rfind(kTemporaryMarker);
        if (name.empty() || name[0] != '.' || marker == std::string::npos)
            continue;
        const std::string rest = name.substr(marker + std::strlen(kTemporaryMarker));
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0)
            continue;
        char* digitsEnd = nullptr;
        const long pid = std::strtol(rest.c_str(), &digitsEnd, 10);
        // The digits must run exactly up to the dash, so "42x-7" or "-5-7" is skipped.
        if (digitsEnd != rest.c_str() + dash || pid <= 0)
            continue;
        // Signal 0 only checks that the process exists. ESRCH means it does not; EPERM means it
        // exists, so the file is kept. A file whose pid now belongs to an unrelated process is
        // kept too.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

} // namespace

// Built on the first call from the default folder; construction of a function-local static is
// thread-safe.
TRLocationPersistenceManager& TRLocationPersistenceManager::sharedInstance() {
    static TRLocationPersistenceManager instance;
    return instance;
}

TRLocationPersistenceManager::TRLocationPersistenceManager()
    : TRLocationPersistenceManager(defaultSavedLocationsDirectory()) {}

// The index path is derived from the folder here, and stale temporaries are swept only when a
// manager is constructed.
TRLocationPersistenceManager::TRLocationPersistenceManager(fs::path directory)
    : directory_(std::move(directory)), indexFile_(indexFileFor(directory_)) {
    removeStalePlaceTemporaries(directory_);
}

fs::path TRLocationPersistenceManager::defaultSavedLocationsDirectory() {
    return applicationDataDirectory() / TRSavedLocationsDirectoryName;
}

// A missing folder gives nullopt with no alert, while a listing error partway through shows an
// alert and also gives nullopt.
std::optional<std::vector<fs::path>> TRLocationPersistenceManager::savedLocationFiles() const {
    std::error_code ec;
    if (!fs::is_directory(directory_, ec))
        return std::nullopt;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        if (hasPlaceExtension(it->path()))
            files.push_back(it->path());
    }
    if (ec) {
        reportAlert(TRLoadLocationsErrorMessage);
        return std::nullopt;
    }
    return files;
}

std::shared_ptr<TRLocation> TRLocationPersistenceManager::readSavedLocation(const fs::path& file) {
    auto data = readFile(file);
    return data ? KeyedUnarchiver::unarchivedObjectOfClass<TRLocation>(*data, false) : nullptr;
}

// Acts only on a file directly in this folder with the place extension. Under the lock, the file
// is decoded again, so a file that has become readable, or was replaced meanwhile, is kept.
void TRLocationPersistenceManager::deleteUnreadableFile(const fs::path& file) {
    std::error_code ec;
    if (file.parent_path() != directory_ || !hasPlaceExtension(file))
        return;
    FolderLock lock(directory_);
    refreshIndex();
    if (!readSavedLocation(file) && fs::remove(file, ec))
        recordInIndex({}, {file.filename().string()});
}

// Files that cannot be read or decoded are skipped without notice, so the list may be shorter than
// the folder.
std::optional<std::vector<std::shared_ptr<TRLocation>>> TRLocationPersistenceManager::savedLocations() const {
    const auto files = savedLocationFiles();
    if (!files)
        return std::nullopt;
    std::vector<std::shared_ptr<TRLocation>> places;
    for (const fs::path& file : *files) {
        if (auto place = readSavedLocation(file))
            places.push_back(std::move(place));
    }
    return places;
}

std::string TRLocationPersistenceManager::filenameForLocation(const TRLocation& location) {
    return std::to_string(location.hash()) + "." + TRSavedLocationFileExtension;
}

namespace {

// The first line of the index is this text, then the generation, then a newline.
constexpr std::string_view kIndexHeader = "tarvo-saved-places-index 1 ";
constexpr std::uint64_t kMaxIndexBytes = 64ULL * 1024 * 1024;
constexpr std::size_t kMaxIndexName = 4096;

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads the fields of one line of the index.
struct IndexLine {
    std::string_view rest;
    // Parses a decimal number and then needs a space or the end of the line. "12 34" gives 12 and
    // leaves "34"; "12x" fails.
    bool number(std::uint64_t& value) {
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (error != std::errc() || end == rest.data())
            return false;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        return space();
    }
    bool time(struct timespec& value) {
        std::uint64_t seconds = 0, nanoseconds = 0;
        // Seconds and nanoseconds come as two numbers; nanoseconds of 1e9 or more make the line
        // damaged.
        if (!number(seconds) || !number(nanoseconds) || nanoseconds >= 1'000'000'000ULL)
            return false;
        value.tv_sec = static_cast<time_t>(seconds);
        value.tv_nsec = static_cast<long>(nanoseconds);
        return true;
    }
    // Needs a space after the word, so a word can never be the last field of a line.
    bool word(std::string_view& value) {
        const auto end = rest.find(' ');
        if (end == 0 || end == std::string_view::npos)
            return false;
        value = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    }
    // A name of `length` bytes, the last field.
    bool name(std::string& value) {
        std::uint64_t length = 0;
        // The name runs from after its length to the end of the line, so it may hold spaces. "5
        // a.loc" gives "a.loc", while "6 a.loc" fails.
        if (!number(length) || length == 0 || length > kMaxIndexName || rest.size() != length)
            return false;
        value = std::string(rest);
        rest = {};
        // A name holding '/' or lacking the place extension is rejected, so index lines cannot
        // point outside the folder.
        return value.find('/') == std::string::npos && hasPlaceExtension(value);
    }
    bool space() {
        // At the end of the line this returns true, since the field was the last; any other
        // character directly after a field fails.
        if (rest.empty() || rest.front() != ' ')
            return rest.empty();
        rest.remove_prefix(1);
        return true;
    }
};

bool isCoordinateKey(std::string_view text) {
    // Checks only the characters, not the shape, so ",,-" passes.
    return !text.empty() && text.find_first_not_of("0123456789.,-") == std::string_view::npos;
}

// Puts the length first, as IndexLine::name expects: "a.loc" becomes "5 a.loc".
std::string indexName(const std::string& name) { return std::to_string(name.size()) + " " + name; }

bool writeAll(int fd, std::string_view text) {
    // Retries on EINTR and treats a zero-byte write as failure, so a stalled write cannot loop
    // forever.
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

// The inode plus modification and change times to the nanosecond; a folder replaced or touched
// since the index was written compares unequal.
bool TRLocationPersistenceManager::PlaceIndex::FolderState::operator==(const FolderState& other) const {
    return inode == other.inode && sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

TRLocationPersistenceManager::FolderLock::FolderLock(const fs::path& folder) {
    // flock is advisory, so it only orders processes that take the same lock. The lock lasts until
    // the destructor closes fd, and if the folder cannot be opened no lock is held.
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && ::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

TRLocationPersistenceManager::FolderLock::~FolderLock() {
    if (fd >= 0)
        ::close(fd);
}

std::optional<TRLocationPersistenceManager::PlaceIndex::FolderState> TRLocationPersistenceManager::folderState() const {
    struct stat folder {};
    if (::stat(directory_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return std::nullopt;
    return PlaceIndex::FolderState{folder.st_ino, folder.st_mtim, folder.st_ctim};
}

namespace {
// Gives lines such as "+ 812 - 5 a.loc": "?" marks an unreadable file, and "-" one whose
// coordinate is not known.
std::string entryLine(const std::string& name, std::uint64_t inode, const std::optional<std::string>& coordinate,
                      bool unreadable) {
    return "+ " + std::to_string(inode) + " " + (unreadable ? "?" : coordinate.value_or("-")) + " " + indexName(name) +
           "\n";
}

// Gives "F <count> <inode> <mtime s> <ns> <ctime s> <ns>"; the reader accepts it only when <count>
// matches the entries replayed so far.
std::string folderLine(std::size_t files, const struct timespec& modified, const struct timespec& changed,
                       std::uint64_t inode) {
    return "F " + std::to_string(files) + " " + std::to_string(inode) + " " + std::to_string(modified.tv_sec) + " " +
           std::to_string(modified.tv_nsec) + " " + std::to_string(changed.tv_sec) + " " +
           std::to_string(changed.tv_nsec) + "\n";
}
} // namespace

// Replays the index into index_ incrementally. The index's inode, generation and byte offset read
// so far are kept, and only bytes appended since are parsed. It returns Missing when there is no
// file, Damaged for anything that cannot be parsed, and Read otherwise.
TRLocationPersistenceManager::IndexFile TRLocationPersistenceManager::readIndexFile() const {
    PlaceIndex& index = index_;
    // O_NONBLOCK keeps the open from blocking when a FIFO sits at the index's name; the later
    // S_ISREG check rejects it.
    const int fd = ::open(indexFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? IndexFile::Missing : IndexFile::Damaged;
    std::string text;
    struct stat info {};
    bool ok =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= kMaxIndexBytes;
    // The header names the index's generation: an index written anew is read from its start.
    char head[128];
    // The header line must fit in these 128 bytes, or the index counts as damaged.
    const ssize_t headBytes = ok ? ::pread(fd, head, sizeof head, 0) : -1;
    const std::string_view headText(head, headBytes > 0 ? static_cast<std::size_t>(headBytes) : 0);
    const auto headEnd = headText.find('\n');
    ok = ok && headEnd != std::string_view::npos && headText.substr(0, kIndexHeader.size()) == kIndexHeader;
    const std::string generation =
        ok ? std::string(headText.substr(kIndexHeader.size(), headEnd - kIndexHeader.size())) : "";
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Another inode, another generation or a shorter file means the index was rewritten, so
    // everything is replayed from just after the header.
    if (ok && (info.st_ino != index.fileInode || generation != index.generation || size < index.bytesRead)) {
        index.files.clear();
        index.named.clear();
        index.folder.reset();
        // Line counting starts at 1 for the header; recordInIndex uses the count to decide when to
        // rewrite.
        index.lines = 1;
        index.fileInode = info.st_ino;
        index.generation = generation;
        index.bytesRead = headEnd + 1;
    }
    if (ok && size > index.bytesRead) {
        text.resize(size - index.bytesRead);
        std::size_t got = 0;
        // A read of 0 bytes, as when the file shrinks while being read, fails the read rather than
        // looping.
        while (ok && got < text.size()) {
            const ssize_t n =
                ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(index.bytesRead + got));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            got += ok ? static_cast<std::size_t>(n) : 0;
        }
    }
    ::close(fd);
    // Every line whole: a writer cut off mid-line leaves a damaged index.
    ok = ok && (text.empty() || text.back() == '\n');
    std::string_view rest(text);
    while (ok && !rest.empty()) {
        const auto end = rest.find('\n');
        // A newline is always found here, since the text was checked to end with one.
        IndexLine line{rest.substr(0, end)};
        rest.remove_prefix(end + 1);
        ++index.lines;
        std::string_view kind;
        ok = line.word(kind) && kind.size() == 1;
        if (!ok)
            break;
        if (kind == "+") {
            std::uint64_t inode = 0;
            std::string_view coordinate;
            std::string name;
            ok = line.number(inode) && line.word(coordinate) && line.name(name) &&
                 (coordinate == "?" || coordinate == "-" || isCoordinateKey(coordinate));
            if (ok) {
                // "?" keeps the file marked unreadable so refreshIndex tries it again, and "-"
                // leaves the coordinate empty.
                PlaceIndex::Entry entry{inode, std::nullopt, coordinate == "?"};
                if (isCoordinateKey(coordinate))
                    entry.coordinate = std::string(coordinate);
                // A later line for the same name replaces the earlier one. The folder state is
                // dropped so that only a following "F" line can vouch for the listing.
                index.files[name] = std::move(entry);
                index.named.erase(name);
                index.folder.reset();
            }
        } else if (kind == "-") {
            std::string name;
            ok = line.name(name);
            index.files.erase(name);
            index.named.erase(name);
            index.folder.reset();
        } else if (kind == "F") {
            std::uint64_t count = 0;
            PlaceIndex::FolderState state;
            ok = line.number(count) && line.number(state.inode) && line.time(state.modified) &&
                 line.time(state.changed) && line.rest.empty() && count == index.files.size();
            if (ok)
                index.folder = state;
        } else {
            ok = false;
        }
    }
    // bytesRead is not advanced, and refreshIndex clears the partly replayed entries.
    if (!ok)
        return IndexFile::Damaged;
    index.bytesRead = size;
    return IndexFile::Read;
}

// Rewrites the index from index_. Each rewrite gets a fresh generation from pid, clock and
// counter, so a reader that kept an offset replays from the start even when the inode is
// unchanged.
void TRLocationPersistenceManager::writeWholeIndex() const {
    PlaceIndex& index = index_;
    static std::atomic<unsigned> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::string generation = std::to_string(::getpid()) + "-" + std::to_string(now.tv_sec) + "." +
                                   std::to_string(now.tv_nsec) + "-" + std::to_string(++counter);
    std::string text = std::string(kIndexHeader) + generation + "\n";
    for (const auto& [name, entry] : index.files)
        text += entryLine(name, entry.inode, entry.coordinate, entry.unreadable);
    if (index.folder)
        text += folderLine(index.files.size(), index.folder->modified, index.folder->changed, index.folder->inode);
    // The offset is dropped before writing, so a failed write leaves fileInode 0; the next change
    // then rewrites the whole index instead of appending to it.
    index.fileInode = 0;
    index.generation.clear();
    index.bytesRead = 0;
    // Rewritten in place under the folder's lock: a writer cut off leaves a damaged index (a cut line
    // or no last folder line), which the next store builds again from the folder.
    const int fd = ::open(indexFile_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) == 0 && writeAll(fd, text) &&
        ::fstat(fd, &info) == 0) {
        index.fileInode = info.st_ino;
        index.generation = generation;
        index.bytesRead = static_cast<std::uint64_t>(info.st_size);
        // The count covers the header, one line per entry and the folder line.
        index.lines = index.files.size() + 2;
    }
    ::close(fd);
}

// Brings index_ up to date with the folder. The index file is replayed first; then, unless its
// folder line matches the folder now, the folder is listed. Each file's inode is reused where it
// still matches, and only new or changed files are decoded. The result is written back as a whole
// new index. With readAll every file is decoded again.
void TRLocationPersistenceManager::refreshIndex(bool readAll) const {
    PlaceIndex& index = index_;
    const IndexFile file = readIndexFile();
    if (file == IndexFile::Damaged) {
        // Damaged (or a store was cut off while writing it): built again from the folder, every place
        // file read.
        index.files.clear();
        index.named.clear();
        index.folder.reset();
        readAll = true;
    } else if (file == IndexFile::Missing && index.fileInode != 0) {
        // Removed: what this store knew still holds for the files of the same inode.
        index.folder.reset();
    }
    if (file != IndexFile::Read) {
        index.fileInode = 0;
        index.generation.clear();
        index.bytesRead = 0;
    }
    const auto state = folderState();
    // With no folder there are no places, so everything known is forgotten.
    if (!state) {
        index.files.clear();
        index.named.clear();
        index.folder.reset();
        index.listFailed = false;
        return;
    }
    // An unreadable file may become readable without the folder changing: it is tried again.
    const bool unreadable =
        std::any_of(index.files.begin(), index.files.end(), [](const auto& file) { return file.second.unreadable; });
    // The folder listing is skipped only when the index's last folder line matches the folder
    // exactly and nothing is pending: no readAll, no unreadable file and no failed listing.
    if (!readAll && !unreadable && !index.listFailed && index.folder && *index.folder == *state)
        return;
    std::map<std::string, PlaceIndex::Entry> files;
    std::map<std::string, std::uint64_t> named;
    DIR* dir = ::opendir(directory_.c_str());
    bool failed = dir == nullptr;
    if (dir) {
        for (;;) {
            // errno is cleared so a null from readdir can be told apart: end of listing or an
            // error.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                failed = errno != 0;
                break;
            }
            const fs::path path = directory_ / entry->d_name;
            if (!hasPlaceExtension(path))
                continue;
            struct stat info {};
            // The inode comes from the entry itself, not what a symlink points to; when fstatat
            // fails, the listing's d_ino is used.
            PlaceIndex::Entry found{::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                                        ? static_cast<std::uint64_t>(info.st_ino)
                                        : static_cast<std::uint64_t>(entry->d_ino),
                                    std::nullopt, false};
            // the same file as before: what it holds is known
            const auto known = index.files.find(entry->d_name);
            // A file with the same name and inode as before is taken as unchanged, so it is not
            // read again.
            if (!readAll && known != index.files.end() && known->second.inode == found.inode &&
                !known->second.unreadable) {
                files.emplace(entry->d_name, known->second);
                continue;
            }
            const auto knownNamed = index.named.find(entry->d_name);
            if (!readAll && knownNamed != index.named.end() && knownNamed->second == found.inode) {
                named.emplace(entry->d_name, found.inode);
                continue;
            }
            // A file saved under the name its own coordinate gives is found directly by name, so
            // it goes into `named` and gets no coordinate in the index.
            const auto fix = storedFix(path, &found.unreadable);
            if (fix && ownName(*fix) == entry->d_name) {
                named.emplace(entry->d_name, found.inode);
                continue;
            }
            if (fix)
                found.coordinate = coordinateKey(*fix);
            // Files under any other name, whether moved by probing, undecodable or unreadable, are
            // kept with their coordinate key when one could be read.
            files.emplace(entry->d_name, std::move(found));
        }
        ::closedir(dir);
    }
    index.files = std::move(files);
    index.named = std::move(named);
    index.listFailed = failed;
    // The folder as it was before it was listed: a change while listing moves it on.
    index.folder = failed ? std::nullopt : state;
    writeWholeIndex();
}

// Applies just-made changes to index_ and appends them to the index. The caller must hold the
// folder lock and have refreshed the index first, so the folder state taken afterwards covers only
// these changes.
void TRLocationPersistenceManager::recordInIndex(const std::vector<std::pair<std::string, Location>>& written,
                                                 const std::vector<std::string>& removed) const {
    PlaceIndex& index = index_;
    std::string text;
    for (const std::string& name : removed) {
        // A "-" line is needed only for names the index holds in `files`; names in `named` never
        // appear in the index file.
        if (index.files.erase(name))
            text += "- " + indexName(name) + "\n";
        index.named.erase(name);
    }
    for (const auto& [name, fix] : written) {
        struct stat info {};
        if (::lstat((directory_ / name).c_str(), &info) != 0) {
            index.folder.reset(); // gone again already: the folder is listed at the next look
            return;
        }
        // A file saved under its own name moves into `named`, and any earlier entry for that name
        // is removed from the index.
        if (name == ownName(fix)) {
            if (index.files.erase(name))
                text += "- " + indexName(name) + "\n";
            index.named[name] = static_cast<std::uint64_t>(info.st_ino);
        } else {
            index.files[name] = PlaceIndex::Entry{static_cast<std::uint64_t>(info.st_ino), coordinateKey(fix), false};
            text += entryLine(name, info.st_ino, coordinateKey(fix), false);
        }
    }
    // The folder as it is after the writes becomes the new folder line, so the next refresh can
    // skip listing.
    index.folder = folderState();
    if (!index.folder)
        return;
    text += folderLine(index.files.size(), index.folder->modified, index.folder->changed, index.folder->inode);
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // Rewritten whole when it holds far more changes than files (or was not there to append to).
    if (index.fileInode == 0 || index.lines + lines > 2 * index.files.size() + 256) {
        writeWholeIndex();
        return;
    }
    const int fd = ::open(indexFile_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // Appending is done only when the index is still the same file at the size last read. Lines
    // added by another writer, or a rewrite, would change these, and the index is then rewritten
    // whole.
    bool ok = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_ino == index.fileInode &&
              static_cast<std::uint64_t>(info.st_size) == index.bytesRead && writeAll(fd, text) &&
              ::fstat(fd, &info) == 0;
    if (fd >= 0)
        ::close(fd);
    if (ok) {
        index.bytesRead = static_cast<std::uint64_t>(info.st_size);
        index.lines += lines;
    } else {
        writeWholeIndex();
    }
}

// Finds files holding this place's coordinate. The place's own hash name is checked first by
// reading it; then index entries with the same coordinate key are checked. Each candidate is
// decoded to confirm it, and if any index entry proved stale, a second pass re-reads every file.
// Callers hold the folder lock, since refreshing may rewrite the index.
std::vector<fs::path> TRLocationPersistenceManager::filesForLocation(const TRLocation& location, bool firstOnly,
                                                                     bool* incomplete) const {
    std::vector<fs::path> files;
    const std::string key = coordinateKey(location.clLocation());
    const std::string namedFile = filenameForLocation(location);
    const fs::path named = directory_ / namedFile;
    bool unreadable = false;
    // An unreadable or undecodable own file gives nullopt, which never equals the key.
    if (storedCoordinateKey(named, &unreadable) == key) {
        files.push_back(named);
        if (firstOnly)
            return files;
    }
    const std::size_t namedFound = files.size();
    for (int attempt = 0; attempt < 2; ++attempt) {
        refreshIndex(attempt > 0);
        // The second pass drops what the first pass found, so no file is listed twice.
        files.resize(namedFound);
        bool wrong = false;
        for (const auto& [name, entry] : index_.files) {
            if (name == namedFile || entry.coordinate != key)
                continue;
            // Something else may have rewritten the file in place: it counts once it is read.
            if (storedCoordinateKey(directory_ / name) != key) {
                wrong = true;
                continue;
            }
            files.push_back(directory_ / name);
            if (firstOnly)
                break;
        }
        if (!wrong)
            break;
    }
    // A place file that exists but cannot be read, or a folder that cannot be listed, may hide the
    // place's own file.
    const bool hidden =
        std::any_of(index_.files.begin(), index_.files.end(), [](const auto& file) { return file.second.unreadable; });
    if (incomplete)
        *incomplete = files.empty() && (unreadable || hidden || index_.listFailed);
    return files;
}

// Probes up to kMaxNameProbes numbers from `first`, and a name is free only when lstat reports
// ENOENT. With first 500 and 500 and 501 taken, 502 is returned and stored in `found`.
std::optional<fs::path> TRLocationPersistenceManager::freeFileFrom(std::uint64_t first, std::uint64_t* found) const {
    std::uint64_t number = first;
    for (int attempt = 0; attempt < kMaxNameProbes; ++attempt, ++number) {
        fs::path candidate = directory_ / (std::to_string(number) + "." + TRSavedLocationFileExtension);
        struct stat info;
        if (::lstat(candidate.c_str(), &info) != 0 && errno == ENOENT) {
            if (found)
                *found = number;
            return candidate;
        }
        // Anything there, or an entry that cannot even be examined, counts as taken.
    }
    return std::nullopt;
}

// Nothing is created, so a free name returned here may be taken before a save uses it. When
// probing runs out, the own name is returned even though it is taken.
fs::path TRLocationPersistenceManager::urlForLocation(const TRLocation& location) const {
    FolderLock lock(directory_);
    auto own = filesForLocation(location, true);
    if (!own.empty())
        return own.front();
    return freeFileFrom(location.hash()).value_or(directory_ / filenameForLocation(location));
}

void TRLocationPersistenceManager::reportSaveFailure(const std::string& cause) const {
    Alert alert;
    alert.title = TRSaveLocationErrorTitle;
    alert.message = "This location could not be saved in " + directory_.string() + ": " + cause +
                    ". It is not saved; free some space or make the folder writable, then save it again.";
    alert.addAction("Okay", AlertActionStyle::Cancel);
    AlertPresenter::shared().present(std::move(alert));
}

// errno 0 comes from createExclusively when names ran out, and gets a generic message.
void TRLocationPersistenceManager::reportSaveFailure(int error) const {
    reportSaveFailure(error != 0 ? std::string(std::strerror(error)) : std::string("it could not be written"));
}

void TRLocationPersistenceManager::reportAlert(const char* message) {
    Alert alert;
    alert.message = message;
    alert.addAction("Okay", AlertActionStyle::Cancel);
    AlertPresenter::shared().present(std::move(alert));
}

bool TRLocationPersistenceManager::persistLocation(const std::shared_ptr<TRLocation>& location,
                                                   bool overwritingExistingFile) {
    if (!location)
        return false;
    std::error_code ec;
    if (!fs::is_directory(directory_, ec)) {
        // The folder is created, and restricted to its owner, only when it did not exist.
        fs::create_directories(directory_, ec);
        if (ec || !fs::is_directory(directory_, ec)) {
            reportSaveFailure(ec ? ec.value() : ENOTDIR);
            return false;
        }
        // The folder holds a person's places and notes.
        ::chmod(directory_.c_str(), 0700);
    }
    // The place is encoded before the lock is taken, so an encoding failure never touches the
    // folder.
    auto data = KeyedArchiver::archivedDataWithRootObject(*location, /*requiringSecureCoding=*/false);
    if (!data) {
        reportSaveFailure(std::string("the place could not be encoded"));
        return false;
    }
    FolderLock lock(directory_);
    bool incomplete = false;
    const auto own = filesForLocation(*location, true, &incomplete);
    // A file that cannot be read may be this place's own file, and saving anyway would create a
    // second file for the same place.
    if (incomplete) {
        reportSaveFailure(std::string("a file there, or the folder itself, cannot be read"));
        return false;
    }
    // An existing file that may not be overwritten makes the save return false without an alert.
    if (!own.empty() && !overwritingExistingFile)
        return false;
    std::optional<fs::path> written;
    if (!own.empty()) {
        if (replaceAtomically(own.front(), *data))
            written = own.front();
    } else {
        std::uint64_t number = location->hash();
        // Each call stores the free number it found and moves one past it. With hash 500, if 500
        // is free but another writer links it first, the next probe starts at 501.
        auto next = [&]() -> std::optional<fs::path> {
            auto candidate = freeFileFrom(number, &number);
            ++number;
            return candidate;
        };
        written = createExclusively(directory_, *data, next);
    }
    if (!written) {
        // errno is whatever the failed write, rename or link left; when names ran out it is 0.
        reportSaveFailure(errno);
        return false;
    }
    // The index is updated only after the file is in place, and still under the lock.
    recordInIndex({{written->filename().string(), location->clLocation()}}, {});
    location->setIsSaved(true);
    return true;
}

// Removes every file confirmed to hold the place's coordinate, duplicates included. Only files
// actually removed are recorded in the index.
void TRLocationPersistenceManager::deleteLocation(const std::shared_ptr<TRLocation>& location) {
    if (!location)
        return;
    std::error_code ec;
    FolderLock lock(directory_);
    std::vector<std::string> removed;
    for (const auto& path : filesForLocation(*location, false)) {
        if (fs::remove(path, ec))
            removed.push_back(path.filename().string());
    }
    if (!removed.empty())
        recordInIndex({}, removed);
}

} // namespace tarvo
