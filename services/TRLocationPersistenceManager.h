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
inline constexpr const char* TRSaveLocationErrorTitle = "Location Not Saved";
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
    // `overwritingExistingFile` is false. Folder or write failures show an alert naming the folder and
    // the cause ("Location Not Saved") and return false, as does a place file that cannot be read or
    // a folder that cannot be listed (either may hide the place's own file). On success the place is marked saved.
    // Another place's file is never replaced, also by another process saving at the same moment. Files are 0600 in a
    // 0700 folder.
    bool persistLocation(const std::shared_ptr<TRLocation>& location, bool overwritingExistingFile);
    // Removes the place's own file(s) (found by coordinate); errors are ignored. isSaved is left as is.
    void deleteLocation(const std::shared_ptr<TRLocation>& location);

private:
    // Where a place's file is when it is not under its own name ("<hash>.loc", looked at directly), so
    // that saving a place reads neither every place file nor an index of every file: the files under
    // another name (collisions, older stores' names), and those that cannot be read or are no place.
    // It is kept in a file beside the folder ("<folder>.index") by every store that changes the folder
    // (one at a time: they hold a lock on the folder), each change appended with the folder's state
    // after it. A store reads only what others appended since it last looked; it lists the folder
    // again (reading only files whose name is new or names another inode than it knows) when the
    // folder's state is not the last one written (something else changed it), and reads every place
    // file when the index is missing or damaged. The index only finds files: listing never uses it,
    // and a file it names is read before it is replaced or removed, so a wrong index can cost a
    // duplicate, never a place.
    struct PlaceIndex {
        struct Entry {
            std::uint64_t inode = 0;
            std::optional<std::string> coordinate; // none: not a readable place
            bool unreadable = false;               // it exists but could not be read
        };
        struct FolderState {
            std::uint64_t inode = 0;
            struct timespec modified {};
            struct timespec changed {};
            bool operator==(const FolderState& other) const;
        };
        std::map<std::string, Entry> files;         // by file name: the files not under their own name
        std::map<std::string, std::uint64_t> named; // and the inodes of those known to be (not kept)
        std::optional<FolderState> folder;          // the folder when the index last told all of it
        bool listFailed = false;
        // the index file as far as it has been read
        std::uint64_t fileInode = 0;
        std::string generation;
        std::uint64_t bytesRead = 0;
        std::size_t lines = 0;
    };
    // Holds the folder's lock while it lives (none when the folder cannot be opened).
    struct FolderLock {
        explicit FolderLock(const std::filesystem::path& folder);
        ~FolderLock();
        FolderLock(const FolderLock&) = delete;
        FolderLock& operator=(const FolderLock&) = delete;
        int fd = -1;
    };
    // Brings the index up to the folder (under the lock); `readAll` reads every place file again.
    void refreshIndex(bool readAll = false) const;
    // Reads what the index file holds beyond what was read.
    enum class IndexFile { Read, Missing, Damaged };
    IndexFile readIndexFile() const;
    // Records changes of the folder made under the lock: files made or rewritten (with their
    // coordinate) and files removed.
    void recordInIndex(const std::vector<std::pair<std::string, Location>>& written,
                       const std::vector<std::string>& removed) const;
    void writeWholeIndex() const;
    std::optional<PlaceIndex::FolderState> folderState() const;

    // The files holding the place's coordinate, the one named after its hash first; with
    // `firstOnly` the search stops at the first.
    // `incomplete` (optional) is set when none was found but an unreadable file or folder may hide one.
    std::vector<std::filesystem::path> filesForLocation(const TRLocation& location, bool firstOnly,
                                                        bool* incomplete = nullptr) const;
    // The first free name from number `first` on (its number in `found`); nullopt when none is found
    // in kMaxNameProbes.
    std::optional<std::filesystem::path> freeFileFrom(std::uint64_t first, std::uint64_t* found = nullptr) const;
    static constexpr int kMaxNameProbes = 10000;
    // Says that saving failed, naming the folder and `cause` (an errno, or a text).
    void reportSaveFailure(int error) const;
    void reportSaveFailure(const std::string& cause) const;
    static void reportAlert(const char* message);

    std::filesystem::path directory_;
    std::filesystem::path indexFile_;
    mutable PlaceIndex index_;
};

} // namespace tarvo
