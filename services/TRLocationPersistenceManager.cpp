#include "services/TRLocationPersistenceManager.h"

#include "platform/system/AlertPresenter.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/KeyedArchive.h"
#include "services/TRNumberText.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// Reads only the coordinate of a saved place, without the side effects of decoding the place
// itself (no address lookup starts).
struct SavedPlaceCoordinate {
    static constexpr const char* kCoderClassName = TRLocation::kCoderClassName;
    Location fix;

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
    return path.extension() == std::string(".") + TRSavedLocationFileExtension;
}

// A place file's bytes. `unreadable` is set when the file exists but cannot be read (as opposed to
// a file that is missing, not a regular file, or too large to be a place).
std::optional<PropertyData> readFile(const fs::path& path, bool* unreadable = nullptr) {
    int error = 0;
    auto data = readWholeFile(path, KeyedUnarchiver::kMaxArchiveBytes, nullptr, &error);
    if (!data && unreadable && error != 0 && error != ENOENT)
        *unreadable = true;
    return data;
}

std::optional<std::string> storedCoordinateKey(const fs::path& path, bool* unreadable = nullptr) {
    auto data = readFile(path, unreadable);
    if (!data)
        return std::nullopt;
    auto stored = KeyedUnarchiver::unarchivedObjectOfClass<SavedPlaceCoordinate>(*data, false);
    if (!stored)
        return std::nullopt;
    return coordinateKey(stored->fix);
}

constexpr const char* kTemporaryMarker = ".tmp-";

// Writes `data` to a new temporary file (mode 0600) beside `folder`'s entries and flushes it.
std::optional<fs::path> writeTemporary(const fs::path& folder, const std::string& forName, const PropertyData& data) {
    static std::atomic<unsigned> counter{0};
    const fs::path temporary =
        folder / ("." + forName + kTemporaryMarker + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    bool ok = true;
    std::size_t written = 0;
    while (ok && written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return temporary;
}

void syncFolder(const fs::path& folder) {
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Replaces `target` (the place's own file) with `data`: a crash leaves the old or the new place.
bool replaceAtomically(const fs::path& target, const PropertyData& data) {
    auto temporary = writeTemporary(target.parent_path(), target.filename().string(), data);
    if (!temporary)
        return false;
    if (::rename(temporary->c_str(), target.c_str()) != 0) {
        ::unlink(temporary->c_str());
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
    std::optional<fs::path> candidate = nextCandidate();
    if (!candidate)
        return std::nullopt;
    auto temporary = writeTemporary(folder, candidate->filename().string(), data);
    if (!temporary)
        return std::nullopt;
    std::optional<fs::path> created;
    while (candidate) {
        if (::link(temporary->c_str(), candidate->c_str()) == 0) {
            created = candidate;
            break;
        }
        if (errno != EEXIST)
            break;
        candidate = nextCandidate();
    }
    ::unlink(temporary->c_str());
    if (created)
        syncFolder(folder);
    return created;
}

// Temporary files of writers that were killed mid-write ("." name ".tmp-" pid "-" n), whose
// process is gone.
void removeStalePlaceTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto marker = name.rfind(kTemporaryMarker);
        if (name.empty() || name[0] != '.' || marker == std::string::npos)
            continue;
        const std::string rest = name.substr(marker + std::strlen(kTemporaryMarker));
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0)
            continue;
        char* digitsEnd = nullptr;
        const long pid = std::strtol(rest.c_str(), &digitsEnd, 10);
        if (digitsEnd != rest.c_str() + dash || pid <= 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

} // namespace

TRLocationPersistenceManager& TRLocationPersistenceManager::sharedInstance() {
    static TRLocationPersistenceManager instance;
    return instance;
}

TRLocationPersistenceManager::TRLocationPersistenceManager()
    : TRLocationPersistenceManager(defaultSavedLocationsDirectory()) {}

TRLocationPersistenceManager::TRLocationPersistenceManager(fs::path directory) : directory_(std::move(directory)) {
    removeStalePlaceTemporaries(directory_);
}

fs::path TRLocationPersistenceManager::defaultSavedLocationsDirectory() {
    return applicationDataDirectory() / TRSavedLocationsDirectoryName;
}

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

void TRLocationPersistenceManager::deleteUnreadableFile(const fs::path& file) {
    std::error_code ec;
    if (file.parent_path() == directory_ && hasPlaceExtension(file) && !readSavedLocation(file))
        fs::remove(file, ec);
}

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
// File times move in steps of the kernel's coarse clock: a folder changed within this of the
// moment it was listed may change again without its time moving.
constexpr long long kFolderTimeStepNanoseconds = 50'000'000;

long long nanosecondsBetween(const struct timespec& from, const struct timespec& to) {
    return (static_cast<long long>(to.tv_sec) - from.tv_sec) * 1'000'000'000LL + (to.tv_nsec - from.tv_nsec);
}
} // namespace

const TRLocationPersistenceManager::PlaceIndex& TRLocationPersistenceManager::placeIndex() const {
    struct stat folder {};
    const bool exists = ::stat(directory_.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    PlaceIndex& index = index_;
    if (exists && index.built && index.current && folder.st_ino == index.folderInode &&
        nanosecondsBetween(folder.st_mtim, index.folderChanged) == 0)
        return index;
    struct timespec listedAt {};
    ::clock_gettime(CLOCK_REALTIME, &listedAt);
    std::map<std::string, PlaceIndex::Entry> files;
    bool unreadable = false;
    DIR* dir = exists ? ::opendir(directory_.c_str()) : nullptr;
    bool failed = dir == nullptr;
    if (dir) {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                failed = errno != 0;
                break;
            }
            const fs::path path = directory_ / entry->d_name;
            if (!hasPlaceExtension(path))
                continue;
            PlaceIndex::Entry found{entry->d_ino, std::nullopt, false};
            const auto known = index.files.find(entry->d_name);
            if (known != index.files.end() && known->second.inode == found.inode && !known->second.unreadable) {
                found = known->second; // the same file as before: its coordinate is known
            } else {
                found.coordinate = storedCoordinateKey(path, &found.unreadable);
            }
            unreadable = unreadable || found.unreadable;
            files.emplace(entry->d_name, std::move(found));
        }
        ::closedir(dir);
    }
    index.files = std::move(files);
    index.built = true;
    index.listFailed = failed;
    index.unreadable = unreadable;
    index.folderChanged = folder.st_mtim;
    index.folderInode = folder.st_ino;
    // An unreadable file may become readable without the folder changing: it is tried again.
    index.current =
        exists && !failed && !unreadable && nanosecondsBetween(folder.st_mtim, listedAt) > kFolderTimeStepNanoseconds;
    return index;
}

std::vector<fs::path> TRLocationPersistenceManager::filesForLocation(const TRLocation& location, bool firstOnly,
                                                                     bool* incomplete) const {
    std::vector<fs::path> files;
    const std::string key = coordinateKey(location.clLocation());
    const std::string namedFile = filenameForLocation(location);
    const fs::path named = directory_ / namedFile;
    bool unreadable = false;
    if (storedCoordinateKey(named, &unreadable) == key) {
        files.push_back(named);
        if (firstOnly)
            return files;
    }
    const PlaceIndex& index = placeIndex();
    for (const auto& [name, entry] : index.files) {
        if (name == namedFile || entry.coordinate != key)
            continue;
        files.push_back(directory_ / name);
        if (firstOnly)
            break;
    }
    // A place file that exists but cannot be read, or a folder that cannot be listed, may hide the
    // place's own file.
    if (incomplete)
        *incomplete = files.empty() && (unreadable || index.unreadable || index.listFailed);
    return files;
}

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

fs::path TRLocationPersistenceManager::urlForLocation(const TRLocation& location) const {
    auto own = filesForLocation(location, true);
    if (!own.empty())
        return own.front();
    return freeFileFrom(location.hash()).value_or(directory_ / filenameForLocation(location));
}

void TRLocationPersistenceManager::reportSaveFailure() const { reportAlert(TRSaveLocationErrorMessage); }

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
        fs::create_directories(directory_, ec);
        if (ec || !fs::is_directory(directory_, ec)) {
            reportSaveFailure();
            return false;
        }
        // The folder holds a person's places and notes.
        ::chmod(directory_.c_str(), 0700);
    }
    auto data = KeyedArchiver::archivedDataWithRootObject(*location, /*requiringSecureCoding=*/false);
    if (!data) {
        reportSaveFailure();
        return false;
    }
    bool incomplete = false;
    const auto own = filesForLocation(*location, true, &incomplete);
    if (incomplete) {
        reportSaveFailure();
        return false;
    }
    if (!own.empty() && !overwritingExistingFile)
        return false;
    bool written = false;
    if (!own.empty()) {
        written = replaceAtomically(own.front(), *data);
    } else {
        std::uint64_t number = location->hash();
        auto next = [&]() -> std::optional<fs::path> {
            auto candidate = freeFileFrom(number, &number);
            ++number;
            return candidate;
        };
        written = createExclusively(directory_, *data, next).has_value();
    }
    if (!written) {
        reportSaveFailure();
        return false;
    }
    location->setIsSaved(true);
    return true;
}

void TRLocationPersistenceManager::deleteLocation(const std::shared_ptr<TRLocation>& location) {
    if (!location)
        return;
    std::error_code ec;
    for (const auto& path : filesForLocation(*location, false))
        fs::remove(path, ec);
}

} // namespace tarvo
