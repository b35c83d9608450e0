/*
 * Finds a folder's photos by position and turns index records into Panorama values with links to
 * nearby photos. Each query goes through update, which opens the index on first use under the
 * mutex, rescans the folder, and may write the sample set once and scan again. nearestPanorama and
 * panoramaWithID therefore rescan on every call, then hand the fresh records to panoramaFor. The
 * folder setting is read from, and written to, the store passed in, or the standard store when
 * none was given.
 */
#include "platform/panorama/PanoramaService.h"
#include "platform/panorama/PanoramaCamera.h"
#include "platform/panorama/PanoramaGenerator.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/UserFolders.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
// Set by setShared and not owned here; while it is non-null, shared() returns it instead of the
// function-local instance.
PanoramaService* installed = nullptr;
}

PanoramaService& PanoramaService::shared() {
    if (installed)
        return *installed;
    // Built on the first call that finds nothing installed, with the default store and index file.
    static PanoramaService own;
    return own;
}

void PanoramaService::setShared(PanoramaService* service) { installed = service; }

PanoramaService::PanoramaService(PreferenceStore* preferences, std::filesystem::path indexFile)
    : preferences_(preferences), indexFile_(indexFile.empty() ? defaultPanoramaIndexFile() : std::move(indexFile)) {}

PanoramaService::~PanoramaService() = default;

void PanoramaService::provideAPIKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    apiKey_ = key;
}

bool PanoramaService::hasAPIKey() const {
    std::lock_guard lock(mutex_);
    return !apiKey_.empty();
}

std::string PanoramaService::apiKeyFromPreferences(const PreferenceStore& store) {
    return store.stringForKey(TRSVPanoramaAPIKeyPreferenceKey).value_or(std::string());
}

std::filesystem::path PanoramaService::defaultFolder() { return picturesDirectory() / "Panoramas"; }

std::filesystem::path PanoramaService::folder() const {
    // setFolder makes the same choice, so a folder that is set here is also the one read back.
    PreferenceStore& store = preferences_ ? *preferences_ : PreferenceStore::standard();
    const auto chosen = store.stringForKey(TRSVPanoramaFolderPreferenceKey);
    // An empty stored string counts as no choice, so the default folder is used.
    if (chosen && !chosen->empty())
        return std::filesystem::path(*chosen);
    return defaultFolder();
}

void PanoramaService::setFolder(const std::filesystem::path& folder) {
    PreferenceStore& store = preferences_ ? *preferences_ : PreferenceStore::standard();
    store.setString(TRSVPanoramaFolderPreferenceKey, folder.string());
}

PanoramaIndexResult PanoramaService::update(const std::filesystem::path& folder) {
    // The lock covers the whole scan, so concurrent callers wait their turn. index_ is created
    // lazily under that lock.
    std::lock_guard lock(mutex_);
    if (!index_)
        index_ = std::make_unique<PanoramaIndex>(indexFile_);
    PanoramaIndexResult result = index_->update(folder);
    // A first run: the default folder is missing or holds no photo at all.
    if (writesSampleSet_ && !sampleSetWritten_ && result.panoramas.empty() && result.skipped.empty() &&
        folder == defaultFolder()) {
        // The flag is set before writing, so a write that fails is not tried again while this
        // service lives. The folder test compares paths lexically, not resolved locations.
        sampleSetWritten_ = true;
        // The folder is rescanned only when some sample was written; otherwise the empty first
        // result is returned.
        if (!writeSamplePanoramas(folder, sampleSize_).empty())
            result = index_->update(folder);
    }
    return result;
}

Panorama PanoramaService::panoramaFor(const PanoramaRecord& record, const std::vector<PanoramaRecord>& all) const {
    Panorama p;
    p.panoramaID = record.path;
    p.latitude = record.tags.latitude;
    p.longitude = record.tags.longitude;
    p.centreHeading = record.tags.centreHeading;
    p.width = record.tags.width;
    p.height = record.tags.height;
    for (const PanoramaRecord& other : all) {
        if (other.path == record.path)
            continue;
        const double d = panoramaDistanceMetres(p.latitude, p.longitude, other.tags.latitude, other.tags.longitude);
        // Every other record within the neighbour radius is linked. A photo under 0.05 m away is
        // treated as the same spot and is left out.
        if (d <= kPanoramaNeighbourRadiusMetres && d > 0.05)
            p.links.push_back(PanoramaLink{
                other.path, panoramaBearingDegrees(p.latitude, p.longitude, other.tags.latitude, other.tags.longitude),
                d});
    }
    // std::sort is not stable, so links at equal distances come in no set order.
    std::sort(p.links.begin(), p.links.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return p;
}

std::optional<Panorama> PanoramaService::nearestPanorama(const std::filesystem::path& folder, double latitude,
                                                         double longitude, double radius) {
    // Rejects NaN, infinite or off-globe coordinates. The negated test also rejects a NaN radius.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 180 || !(radius >= 0))
        return std::nullopt;
    const PanoramaIndexResult all = update(folder);
    const PanoramaRecord* best = nullptr;
    // Starting at radius admits only records within it. Because the test is <=, a later record at
    // an equal distance replaces an earlier one. With radius 0, only an exact position matches.
    double bestDistance = radius;
    for (const PanoramaRecord& r : all.panoramas) {
        const double d = panoramaDistanceMetres(latitude, longitude, r.tags.latitude, r.tags.longitude);
        if (d <= bestDistance) {
            bestDistance = d;
            // Points into all.panoramas, which lives until this function returns.
            best = &r;
        }
    }
    if (!best)
        return std::nullopt;
    return panoramaFor(*best, all.panoramas);
}

std::optional<Panorama> PanoramaService::panoramaWithID(const std::filesystem::path& folder,
                                                        const std::string& panoramaID) {
    const PanoramaIndexResult all = update(folder);
    for (const PanoramaRecord& r : all.panoramas) {
        // Panorama IDs are photo paths, compared exactly; the first match wins.
        if (r.path == panoramaID)
            return panoramaFor(r, all.panoramas);
    }
    return std::nullopt;
}

} // namespace tarvo
