#pragma once
// The street-level panorama service: the user's own 360-degree photos in a folder (by default
// "Panoramas" under the Pictures folder, another chosen in the panorama settings), found by
// position. A panorama's neighbours are the other photos within 100 m; an "outdoor" search looks
// within 50 m (every photo of the folder counts as outdoor). The first time the default folder is
// used and holds no photo, the generated sample set is written into it.
//
// The API key handed over at start-up is kept in memory only: never stored by this service, shown
// or logged. The local service needs none; it is kept for a service that would.
#include "platform/panorama/PanoramaIndex.h"

#include <QSize>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class PreferenceStore;

// The folder of the user's panoramas (text: a path), in the standard preference store.
inline constexpr const char* TRSVPanoramaFolderPreferenceKey = "sv_panorama_folder_preference";
// The panorama service's API key (text), empty by default.
inline constexpr const char* TRSVPanoramaAPIKeyPreferenceKey = "sv_panorama_api_key";

inline constexpr double kPanoramaNeighbourRadiusMetres = 100;
inline constexpr double kPanoramaOutdoorRadiusMetres = 50;

// A way from one panorama to a neighbour.
struct PanoramaLink {
    std::string panoramaID;
    double heading = 0;  // degrees from north toward the neighbour
    double distance = 0; // metres
};

struct Panorama {
    std::string panoramaID; // the photo's path
    double latitude = 0;
    double longitude = 0;
    double centreHeading = 0; // heading of the photo's centre column
    int width = 0;
    int height = 0;
    std::vector<PanoramaLink> links; // nearest first
};

class PanoramaService {
public:
    // The process's service: the standard preference store and the default index file.
    static PanoramaService& shared();
    // Installs another as the shared one (nullptr: back to the process's own). Tests.
    static void setShared(PanoramaService* service);

    // preferences: where the folder is chosen (nullptr: the standard store); indexFile: the
    // SQLite index (empty: defaultPanoramaIndexFile()).
    explicit PanoramaService(PreferenceStore* preferences = nullptr, std::filesystem::path indexFile = {});
    ~PanoramaService();

    // The key the application hands over at start-up (from its setting; see apiKeyFromPreferences).
    void provideAPIKey(const std::string& key);
    bool hasAPIKey() const;
    // The key stored under TRSVPanoramaAPIKeyPreferenceKey, empty when none.
    static std::string apiKeyFromPreferences(const PreferenceStore& store);

    // The chosen folder, or the default one. GUI thread (reads the preference store).
    std::filesystem::path folder() const;
    void setFolder(const std::filesystem::path& folder);
    // "Panoramas" in the pictures folder ($TARVO_PICTURES_DIR when set, else the user's Pictures).
    static std::filesystem::path defaultFolder();
    // Whether the sample set is written into an empty default folder (on by default), and the
    // size of its photos.
    void setWritesSampleSet(bool writes, QSize size = QSize(4096, 2048)) {
        writesSampleSet_ = writes;
        sampleSize_ = size;
    }

    // Blocking, any thread (one at a time): the folder's index brought up to date.
    PanoramaIndexResult update(const std::filesystem::path& folder);
    // The nearest panorama of the folder within `radius` metres of a place, with its neighbours.
    std::optional<Panorama> nearestPanorama(const std::filesystem::path& folder, double latitude, double longitude,
                                            double radius);
    // The panorama of a photo of the folder, with its neighbours.
    std::optional<Panorama> panoramaWithID(const std::filesystem::path& folder, const std::string& panoramaID);

private:
    Panorama panoramaFor(const PanoramaRecord& record, const std::vector<PanoramaRecord>& all) const;

    PreferenceStore* preferences_;
    std::filesystem::path indexFile_;
    mutable std::mutex mutex_;
    std::unique_ptr<PanoramaIndex> index_;
    std::string apiKey_;
    bool writesSampleSet_ = true;
    bool sampleSetWritten_ = false;
    QSize sampleSize_{4096, 2048};
};

} // namespace tarvo
