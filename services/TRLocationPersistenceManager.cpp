#include "services/TRLocationPersistenceManager.h"

#include "platform/system/AlertPresenter.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/KeyedArchive.h"
#include "services/TRNumberText.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>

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
    auto text = [](double v) {
        std::string s = formatFixed6(v);
        return s == "-0.000000" ? std::string("0.000000") : s;
    };
    return text(latitude) + "," + text(longitude);
}

std::string coordinateKey(const Location& fix) { return coordinateKey(fix.latitude(), fix.longitude()); }

bool hasPlaceExtension(const fs::path& path) {
    return path.extension() == std::string(".") + TRSavedLocationFileExtension;
}

std::optional<PropertyData> readFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size > KeyedUnarchiver::kMaxArchiveBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    PropertyData data(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return data;
}

std::optional<std::string> storedCoordinateKey(const fs::path& path) {
    auto data = readFile(path);
    if (!data)
        return std::nullopt;
    auto stored = KeyedUnarchiver::unarchivedObjectOfClass<SavedPlaceCoordinate>(*data, false);
    if (!stored)
        return std::nullopt;
    return coordinateKey(stored->fix);
}

// Writes `data` to a temporary file beside `target`, flushes it and renames it over `target`, so
// a failed write never leaves a half-written place behind.
bool writeAtomically(const fs::path& target, const PropertyData& data) {
    static std::atomic<unsigned> counter{0};
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".tmp-" +
                                                       std::to_string(::getpid()) + "-" + std::to_string(++counter));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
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
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace

TRLocationPersistenceManager& TRLocationPersistenceManager::sharedInstance() {
    static TRLocationPersistenceManager instance;
    return instance;
}

TRLocationPersistenceManager::TRLocationPersistenceManager() : directory_(defaultSavedLocationsDirectory()) {}

TRLocationPersistenceManager::TRLocationPersistenceManager(fs::path directory) : directory_(std::move(directory)) {}

fs::path TRLocationPersistenceManager::defaultSavedLocationsDirectory() {
    return applicationDataDirectory() / TRSavedLocationsDirectoryName;
}

std::optional<std::vector<std::shared_ptr<TRLocation>>> TRLocationPersistenceManager::savedLocations() const {
    std::error_code ec;
    if (!fs::is_directory(directory_, ec))
        return std::nullopt;
    std::vector<std::shared_ptr<TRLocation>> places;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (!hasPlaceExtension(path))
            continue;
        auto data = readFile(path);
        if (!data)
            continue;
        if (auto place = KeyedUnarchiver::unarchivedObjectOfClass<TRLocation>(*data, false))
            places.push_back(std::move(place));
    }
    return places;
}

std::string TRLocationPersistenceManager::filenameForLocation(const TRLocation& location) {
    return std::to_string(location.hash()) + "." + TRSavedLocationFileExtension;
}

std::vector<fs::path> TRLocationPersistenceManager::filesForLocation(const TRLocation& location,
                                                                    bool firstOnly) const {
    std::vector<fs::path> files;
    const std::string key = coordinateKey(location.clLocation());
    const fs::path named = directory_ / filenameForLocation(location);
    if (storedCoordinateKey(named) == key) {
        files.push_back(named);
        if (firstOnly)
            return files;
    }
    std::error_code ec;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path == named || !hasPlaceExtension(path))
            continue;
        if (storedCoordinateKey(path) == key) {
            files.push_back(path);
            if (firstOnly)
                break;
        }
    }
    return files;
}

std::optional<fs::path> TRLocationPersistenceManager::freeFileForLocation(const TRLocation& location) const {
    std::uint64_t number = location.hash();
    for (int attempt = 0; attempt < kMaxNameProbes; ++attempt, ++number) {
        fs::path candidate = directory_ / (std::to_string(number) + "." + TRSavedLocationFileExtension);
        struct stat info;
        if (::lstat(candidate.c_str(), &info) != 0 && errno == ENOENT)
            return candidate;
        // Anything there, or an entry that cannot even be examined, counts as taken.
    }
    return std::nullopt;
}

fs::path TRLocationPersistenceManager::urlForLocation(const TRLocation& location) const {
    auto own = filesForLocation(location, true);
    if (!own.empty())
        return own.front();
    return freeFileForLocation(location).value_or(directory_ / filenameForLocation(location));
}

void TRLocationPersistenceManager::reportSaveFailure() const {
    Alert alert;
    alert.message = TRSaveLocationErrorMessage;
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
    }
    auto data = KeyedArchiver::archivedDataWithRootObject(*location, /*requiringSecureCoding=*/false);
    if (!data) {
        reportSaveFailure();
        return false;
    }
    const auto own = filesForLocation(*location, true);
    if (!own.empty() && !overwritingExistingFile)
        return false;
    const std::optional<fs::path> target = own.empty() ? freeFileForLocation(*location) : own.front();
    if (!target || !writeAtomically(*target, *data)) {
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
