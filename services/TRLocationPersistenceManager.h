#pragma once
// The store of the user's saved places: one keyed-archive file "<number>.loc" per place in the
// folder "SavedLocations" of the user's data folder. A place's file is named after its hash; when
// that name already holds a different place, the next free number is used, so two places never
// share a file. A place's own file is always found by its coordinate. GUI thread only.
#include "services/TRLocation.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

inline constexpr const char* TRSavedLocationsDirectoryName = "SavedLocations";
inline constexpr const char* TRSavedLocationFileExtension = "loc";
inline constexpr const char* TRSaveLocationErrorMessage =
    "There was an error saving this location. Please try again later.";
inline constexpr const char* TRLoadLocationsErrorMessage =
    "Your saved locations could not be read. Check that their folder can be opened, then try again.";

class TRLocationPersistenceManager {
public:
    static TRLocationPersistenceManager& sharedInstance();

    // A store in the default folder (defaultSavedLocationsDirectory()).
    TRLocationPersistenceManager();
    // A store in `directory` (tests, other profiles). Temporary files left in it by writers that
    // were killed mid-write are removed.
    explicit TRLocationPersistenceManager(std::filesystem::path directory);

    // $TARVO_DATA_HOME/SavedLocations when set, else $XDG_DATA_HOME/tarvo/SavedLocations, else
    // ~/.local/share/tarvo/SavedLocations.
    static std::filesystem::path defaultSavedLocationsDirectory();

    // Every readable place file of the folder, in listing order: entries whose extension is exactly
    // "loc"; files that cannot be read or decoded are skipped. nullopt when the folder does not exist,
    // and nullopt with an alert when it exists but cannot be listed.
    std::optional<std::vector<std::shared_ptr<TRLocation>>> savedLocations() const;
    // The place files of the folder in listing order, without reading them (a long list reads only
    // the places it shows): nullopt as for savedLocations().
    std::optional<std::vector<std::filesystem::path>> savedLocationFiles() const;
    // The place in one file; nullptr when it cannot be read or decoded.
    static std::shared_ptr<TRLocation> readSavedLocation(const std::filesystem::path& file);
    // Removes a place file of this folder that could not be read (the user deleted its row).
    void deleteUnreadableFile(const std::filesystem::path& file);

    // "<hash>.loc", the name a place's file gets when that name is free.
    static std::string filenameForLocation(const TRLocation& location);
    const std::filesystem::path& urlForSavedLocationsDirectory() const { return directory_; }
    // The place's own file when it has been saved, else the file saving it would write.
    std::filesystem::path urlForLocation(const TRLocation& location) const;

    // Writes the place. Returns false, writing nothing, when the place is already saved and
    // `overwritingExistingFile` is false. Folder or write failures show an alert and return false, as
    // does a place file that cannot be read or a folder that cannot be listed (either may hide the
    // place's own file). On success the place is marked saved. Another place's file is never
    // replaced, also by another process saving at the same moment. Files are 0600 in a 0700 folder.
    bool persistLocation(const std::shared_ptr<TRLocation>& location, bool overwritingExistingFile);
    // Removes the place's own file(s) (found by coordinate); errors are ignored. isSaved is left as is.
    void deleteLocation(const std::shared_ptr<TRLocation>& location);

private:
    // Which file holds which coordinate, so that saving a place does not read every place file. A
    // file is read again only when its name is new or names another file (inode) than before; the
    // folder is not even listed again while its modification time (moved by every file made,
    // renamed or removed in it) is the one seen, unless it was that recent when seen.
    struct PlaceIndex {
        struct Entry {
            std::uint64_t inode = 0;
            std::optional<std::string> coordinate; // none: not a readable place
            bool unreadable = false;               // it exists but could not be read
        };
        bool built = false;
        bool current = false; // the folder's time can be relied on to tell of a change
        bool listFailed = false;
        bool unreadable = false;
        struct timespec folderChanged {};
        std::uint64_t folderInode = 0;
        std::map<std::string, Entry> files; // by file name
    };
    const PlaceIndex& placeIndex() const;

    // The files holding the place's coordinate, the one named after its hash first; with
    // `firstOnly` the search stops at the first.
    // `incomplete` (optional) is set when none was found but an unreadable file or folder may hide one.
    std::vector<std::filesystem::path> filesForLocation(const TRLocation& location, bool firstOnly,
                                                        bool* incomplete = nullptr) const;
    // The first free name from number `first` on (its number in `found`); nullopt when none is found
    // in kMaxNameProbes.
    std::optional<std::filesystem::path> freeFileFrom(std::uint64_t first, std::uint64_t* found = nullptr) const;
    static constexpr int kMaxNameProbes = 10000;
    void reportSaveFailure() const;
    static void reportAlert(const char* message);

    std::filesystem::path directory_;
    mutable PlaceIndex index_;
};

} // namespace tarvo
