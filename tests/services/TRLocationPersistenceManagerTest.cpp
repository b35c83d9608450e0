/*
 * Checks TRLocationPersistenceManager, which keeps each saved place as an archived ".loc" file in
 * one folder, named after the place's hash with the next number taken on a collision, plus an
 * index file beside the folder. The tests cover which files a listing takes, when a save replaces
 * a file, collisions, finding a place by coordinate whatever its file name, the alert naming the
 * folder and the system's cause on failure, keeping the old file when a write fails, the default
 * folder from the environment, and an index that is damaged or outdated by other stores. Each test
 * gets its own temporary folder, and store_ works on a SavedLocations folder inside it that no
 * save has yet created.
 */
#include "services/TRLocationPersistenceManager.h"

#include "ServicesTestSupport.h"
#include "tests/support/HostileFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using testing::FakeGeocoding;
using testing::makePlacemark;

// Built from a placemark, so the place is found at once and starts no lookup; the nickname is set
// to the name so listings can tell places apart.
std::shared_ptr<TRLocation> foundPlace(double latitude, double longitude, const char* name) {
    auto place = TRLocation::initWithPlacemark(makePlacemark(latitude, longitude, name));
    place->setNickname(name);
    return place;
}

class TRLocationPersistenceManagerTest : public ::testing::Test {
protected:
    fs::path folder() const { return dir_.path() / "SavedLocations"; }

    std::set<std::string> fileNames() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder()))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Coordinate text and nickname of every listed place.
    std::multiset<std::string> listing() const {
        std::multiset<std::string> out;
        auto places = store_.savedLocations();
        EXPECT_TRUE(places.has_value());
        if (!places)
            return out;
        for (const auto& p : *places)
            out.insert(p->formattedAddress() + " " + p->nickname().value_or("-") + " " + p->notes().value_or("-"));
        return out;
    }
    // Binary mode keeps the bytes as given, so archive copies stay byte-for-byte identical.
    void writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder() / name, std::ios::binary) << bytes;
    }

    testing::TempDir dir_;
    FakeGeocoding geocoding_;
    testing::RecordedAlerts alerts_;
    // Declared after dir_, so the temporary folder exists before the store is given a path inside
    // it.
    TRLocationPersistenceManager store_{dir_.path() / "SavedLocations"};
};

// A missing folder lists as no value at all, an existing empty one as an empty list.
TEST_F(TRLocationPersistenceManagerTest, ListingIsNoneUntilTheFolderExists) {
    EXPECT_FALSE(store_.savedLocations().has_value());
    fs::create_directories(folder());
    ASSERT_TRUE(store_.savedLocations().has_value());
    EXPECT_TRUE(store_.savedLocations()->empty());
}

// The first save with overwrite off succeeds, marks the place saved and names the file after the
// place; each listing unarchives new objects with status found, nickname and notes, and no lookup
// runs.
TEST_F(TRLocationPersistenceManagerTest, SaveListAndRewrite) {
    auto place = foundPlace(48.8566, 2.3522, "Paris");
    place->setNotes("first");
    ASSERT_TRUE(store_.persistLocation(place, false));
    EXPECT_TRUE(place->isSaved());
    EXPECT_EQ(fileNames(), std::set<std::string>{"488566002352200.loc"});
    EXPECT_EQ(store_.urlForLocation(*place), folder() / "488566002352200.loc");

    auto first = store_.savedLocations().value();
    auto second = store_.savedLocations().value();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0], second[0]); // a new object on every listing
    EXPECT_TRUE(first[0]->isSaved());
    EXPECT_EQ(first[0]->placemarkStatus(), TRPlacemarkStatusFound);
    EXPECT_EQ(first[0]->nickname(), "Paris");
    EXPECT_EQ(first[0]->notes(), "first");
    EXPECT_EQ(geocoding_.count(), 0u);

    // Saving it again without overwriting is refused quietly; with overwriting it replaces the file.
    place->setNotes("second");
    // A second save without overwriting returns false and shows no alert; with overwriting it
    // replaces the file, leaving one file.
    EXPECT_FALSE(store_.persistLocation(place, false));
    EXPECT_TRUE(alerts_.alerts().empty());
    EXPECT_EQ(listing(), std::multiset<std::string>{"48.856600, 2.352200 Paris first"});
    EXPECT_TRUE(store_.persistLocation(place, true));
    EXPECT_EQ(listing(), std::multiset<std::string>{"48.856600, 2.352200 Paris second"});
    EXPECT_EQ(fileNames().size(), 1u);

    // Notes written through a listed copy land in the same file.
    auto listed = store_.savedLocations().value().front();
    listed->setNotes("third");
    EXPECT_TRUE(store_.persistLocation(listed, true));
    EXPECT_EQ(listing(), std::multiset<std::string>{"48.856600, 2.352200 Paris third"});
}

// Besides the two real saves, copies of the Good archive are written under other names, next to
// damaged files and a directory ending in .loc. Exactly one of the three copies is listed, so Good
// appears twice; the damaged files and the directory add nothing.
TEST_F(TRLocationPersistenceManagerTest, ListingTakesReadableLocFilesOnly) {
    ASSERT_TRUE(store_.persistLocation(foundPlace(1, 2, "Good"), false));
    const std::string good = "10000002000000.loc";
    ASSERT_TRUE(fileNames().count(good));
    std::ifstream in(folder() / good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    writeFile("copy.LOC", bytes);
    writeFile("noextension", bytes);
    writeFile("junk.loc", "this is not an archive");
    writeFile("empty.loc", "");
    writeFile("truncated.loc", bytes.substr(0, bytes.size() / 2));
    fs::create_directory(folder() / "folder.loc");
    writeFile(".hidden.loc", bytes);
    ASSERT_TRUE(store_.persistLocation(foundPlace(3, 4, "Also good"), false));

    EXPECT_EQ(listing(), (std::multiset<std::string>{"1.000000, 2.000000 Good -", "1.000000, 2.000000 Good -",
                                                     "3.000000, 4.000000 Also good -"}));
}

// Each pair holds two places with equal hashes; name is the file name the first one takes. The
// second takes the hash plus one as its name.
TEST_F(TRLocationPersistenceManagerTest, CollidingPlacesAreBothKept) {
    struct Pair {
        double lat1, lon1, lat2, lon2;
        std::string name;
    };
    const Pair pairs[] = {{10, 20, -10, -20, "1000000020000000"}, {1.5, 23.0, 15.000002, 3.0, "150000023000000"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        fs::remove_all(folder());
        auto a = foundPlace(p.lat1, p.lon1, "A");
        auto b = foundPlace(p.lat2, p.lon2, "B");
        ASSERT_EQ(a->hash(), b->hash());
        ASSERT_TRUE(store_.persistLocation(a, false));
        ASSERT_TRUE(store_.persistLocation(b, false));
        EXPECT_TRUE(b->isSaved());
        const std::string next = std::to_string(a->hash() + 1) + ".loc";
        EXPECT_EQ(fileNames(), (std::set<std::string>{p.name + ".loc", next}));

        // Rewriting and deleting each touch only the place's own file.
        b->setNotes("b notes");
        ASSERT_TRUE(store_.persistLocation(b, true));
        a->setNotes("a notes");
        ASSERT_TRUE(store_.persistLocation(a, true));
        EXPECT_EQ(store_.urlForLocation(*b), folder() / next);
        auto notesByName = [&] {
            std::map<std::string, std::string> out;
            const auto places = store_.savedLocations().value();
            for (const auto& place : places)
                out[place->nickname().value_or("")] = place->notes().value_or("");
            return out;
        };
        EXPECT_EQ(notesByName(), (std::map<std::string, std::string>{{"A", "a notes"}, {"B", "b notes"}}));

        store_.deleteLocation(a);
        // Deleting removes the file but leaves the place marked saved.
        EXPECT_TRUE(a->isSaved()); // left for the list to clear
        EXPECT_EQ(fileNames(), std::set<std::string>{next});
        // The freed name is taken again by the next place that hashes to it.
        ASSERT_TRUE(store_.persistLocation(a, false));
        store_.deleteLocation(b);
        EXPECT_EQ(fileNames(), std::set<std::string>{p.name + ".loc"});
        EXPECT_EQ(notesByName(), (std::map<std::string, std::string>{{"A", "a notes"}}));
    }
}

// The file is written directly under a name unrelated to the hash; the store still recognises the
// place in it by coordinate, refuses a plain save and overwrites 42.loc in place rather than
// adding a file.
TEST_F(TRLocationPersistenceManagerTest, PlacesAreFoundByCoordinateWhateverTheirFileName) {
    // A file under another name (as an older store or a collision left it) is the place's own.
    fs::create_directories(folder());
    auto place = foundPlace(5, 6, "Old");
    auto data = KeyedArchiver::archivedDataWithRootObject(*place, false).value();
    std::ofstream(folder() / "42.loc", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    EXPECT_FALSE(store_.persistLocation(place, false));
    place->setNotes("renamed");
    EXPECT_TRUE(store_.persistLocation(place, true));
    EXPECT_EQ(fileNames(), std::set<std::string>{"42.loc"});
    EXPECT_EQ(listing(), std::multiset<std::string>{"5.000000, 6.000000 Old renamed"});

    // A copy at another coordinate (it took its placemark's) is another place: deleting it leaves
    // the saved one alone.
    auto elsewhere = foundPlace(5.5, 6, "Old");
    // A place at another coordinate is another place even with the same nickname, so deleting it
    // touches nothing; deleting null and deleting a place already gone are both no-ops.
    store_.deleteLocation(elsewhere);
    store_.deleteLocation(nullptr);
    EXPECT_EQ(fileNames(), std::set<std::string>{"42.loc"});
    store_.deleteLocation(place);
    EXPECT_TRUE(fileNames().empty());
    store_.deleteLocation(place); // nothing left: no error
}

// A file under the place's own name that cannot be read is neither overwritten nor listed: the
// save succeeds under the next name and the damaged bytes stay.
TEST_F(TRLocationPersistenceManagerTest, DamagedFileUnderThePlacesNameIsLeftAlone) {
    fs::create_directories(folder());
    auto place = foundPlace(10, 20, "Here");
    writeFile(TRLocationPersistenceManager::filenameForLocation(*place), "damaged");
    EXPECT_TRUE(store_.persistLocation(place, false));
    EXPECT_EQ(fileNames(), (std::set<std::string>{"1000000020000000.loc", "1000000020000001.loc"}));
    std::ifstream in(folder() / "1000000020000000.loc");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "damaged");
    EXPECT_EQ(listing(), std::multiset<std::string>{"10.000000, 20.000000 Here -"});
}

// Checks the one failure alert: fixed title, a message naming the folder and the cause, and a
// single cancel "Okay" action; clears the record for the next check.
void expectSaveAlert(std::vector<Alert>& alerts, const fs::path& folder, const std::string& cause) {
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, std::optional<std::string>("Location Not Saved"));
    EXPECT_EQ(alerts[0].message, "This location could not be saved in " + folder.string() + ": " + cause +
                                     ". It is not saved; free some space or make the folder writable, then save "
                                     "it again.");
    ASSERT_EQ(alerts[0].actions.size(), 1u);
    EXPECT_EQ(alerts[0].actions[0].title, "Okay");
    EXPECT_EQ(alerts[0].actions[0].style, AlertActionStyle::Cancel);
    alerts.clear();
}

// The folder's parent is a plain file, so creating the folder fails with ENOTDIR, the place is not
// marked saved and the alert names that cause.
TEST_F(TRLocationPersistenceManagerTest, FolderThatCannotBeMadeIsReported) {
    std::ofstream(dir_.path() / "plain-file") << "x";
    const fs::path folder = dir_.path() / "plain-file" / "SavedLocations";
    TRLocationPersistenceManager blocked(folder);
    auto place = foundPlace(1, 2, "Nowhere");
    EXPECT_FALSE(blocked.persistLocation(place, false));
    EXPECT_FALSE(place->isSaved());
    expectSaveAlert(alerts_.alerts(), folder, std::strerror(ENOTDIR));
}

// A read-only or a full folder, made for real: the save fails, the place is not marked saved, and
// the alert names the folder and the system's cause.
TEST_F(TRLocationPersistenceManagerTest, ASaveOnAReadOnlyOrFullFolderNamesTheFolderAndTheCause) {
    using test::HostileFolder;
    for (const auto kind : {HostileFolder::Kind::ReadOnly, HostileFolder::Kind::Full}) {
        HostileFolder hostile(kind);
        if (hostile.path().empty()) {
            std::cout << "[  SKIP    ] full folder: " << hostile.reason() << '\n';
            continue;
        }
        SCOPED_TRACE(hostile.how());
        std::error_code ec;
        // Whether the helper's path is already a folder decides whether the store uses it directly
        // or a folder inside it that it must create.
        const bool madeInside = fs::is_directory(hostile.path(), ec);
        const fs::path folder = madeInside ? hostile.path() : hostile.path() / "SavedLocations";
        TRLocationPersistenceManager store(folder);
        auto place = foundPlace(1, 2, "Summit");
        EXPECT_FALSE(store.persistLocation(place, false));
        EXPECT_FALSE(place->isSaved());
        ASSERT_EQ(alerts_.alerts().size(), 1u);
        const std::string& message = *alerts_.alerts()[0].message;
        EXPECT_EQ(message.rfind("This location could not be saved in " + folder.string() + ": ", 0), 0u) << message;
        // The helper may realise read-only in several ways, so any of these causes is accepted;
        // only the full folder must name ENOSPC.
        const bool causeNamed = message.find(std::strerror(EROFS)) != std::string::npos ||
                                message.find(std::strerror(EACCES)) != std::string::npos ||
                                message.find(std::strerror(ENOSPC)) != std::string::npos ||
                                message.find(std::strerror(ENOTDIR)) != std::string::npos;
        EXPECT_TRUE(causeNamed) << message;
        if (kind == HostileFolder::Kind::Full) {
            EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
        }
        alerts_.alerts().clear();
    }
}

// Makes every file write beyond a few bytes fail, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Under a 16-byte limit both the overwrite and the new save fail and alert; the old file keeps its
// original notes and nothing half-written is left in the folder.
TEST_F(TRLocationPersistenceManagerTest, FailedWriteIsAFailureAndKeepsTheOldFile) {
    auto place = foundPlace(1, 2, "Kept");
    place->setNotes("original");
    ASSERT_TRUE(store_.persistLocation(place, false));
    auto other = foundPlace(3, 4, "New");
    place->setNotes("lost");
    {
        FileSizeLimit limit(16);
        EXPECT_FALSE(store_.persistLocation(place, true));
        EXPECT_FALSE(store_.persistLocation(other, false));
    }
    EXPECT_FALSE(other->isSaved());
    EXPECT_EQ(alerts_.alerts().size(), 2u);
    EXPECT_EQ(fileNames(), std::set<std::string>{"10000002000000.loc"}); // no half-written leftovers
    EXPECT_EQ(listing(), std::multiset<std::string>{"1.000000, 2.000000 Kept original"});
}

// TARVO_DATA_HOME wins when set; otherwise an absolute XDG_DATA_HOME gets tarvo appended, and a
// relative one is ignored in favour of HOME/.local/share/tarvo. The three variables are saved
// first and restored at the end; EXPECT failures do not abort, so the restore runs.
TEST(TRLocationPersistenceManagerFolder, DefaultFolderFollowsTheEnvironment) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"TARVO_DATA_HOME", "XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    ::unsetenv("TARVO_DATA_HOME");
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(TRLocationPersistenceManager::defaultSavedLocationsDirectory(),
              fs::path("/home/someone/.local/share/tarvo/SavedLocations"));
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(TRLocationPersistenceManager::defaultSavedLocationsDirectory(), fs::path("/data/tarvo/SavedLocations"));
    ::setenv("TARVO_DATA_HOME", "/profile", 1);
    EXPECT_EQ(TRLocationPersistenceManager::defaultSavedLocationsDirectory(), fs::path("/profile/SavedLocations"));
    for (const auto& s : saved) {
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

// The index beside the folder only finds places: whatever becomes of it, no place is lost or doubled.
class TRLocationPersistenceIndexTest : public TRLocationPersistenceManagerTest {
protected:
    // The index lies beside the folder, not inside it, so it is never taken for a place file.
    fs::path indexFile() const { return dir_.path() / "SavedLocations.index"; }
    // Writes an archive under a chosen name, bypassing the store, so the store can find the place
    // only by reading the files or the index.
    void writePlaceFile(const std::string& name, const TRLocation& place) const {
        auto data = KeyedArchiver::archivedDataWithRootObject(place, false).value();
        writeFile(name, std::string(data.begin(), data.end()));
    }
    std::string readIndex() const {
        std::ifstream in(indexFile(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(TRLocationPersistenceIndexTest, ADamagedOrMissingIndexStillFindsEveryPlace) {
    struct Damage {
        const char* what;
        std::function<void(const fs::path& index, const std::string& bytes)> apply;
    };
    // Each damage: the index deleted, replaced by unrelated text, cut short by 5 bytes, stripped
    // of its first line starting with "+ ", or replaced by a directory.
    const Damage damages[] = {
        {"missing", [](const fs::path& index, const std::string&) { fs::remove(index); }},
        {"not an index", [](const fs::path& index, const std::string&) { std::ofstream(index) << "nonsense\n"; }},
        {"cut mid-line",
         [](const fs::path& index, const std::string& bytes) {
             std::ofstream(index, std::ios::binary) << bytes.substr(0, bytes.size() - 5);
         }},
        {"a line lost",
         [](const fs::path& index, const std::string& bytes) {
             const auto line = bytes.find("\n+ ") + 1;
             std::ofstream(index, std::ios::binary) << bytes.substr(0, line) + bytes.substr(bytes.find('\n', line) + 1);
         }},
        {"a folder",
         [](const fs::path& index, const std::string&) {
             fs::remove(index);
             fs::create_directory(index);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Folder and index are removed so every damage starts from the same state.
        fs::remove_all(folder());
        fs::remove_all(indexFile());
        fs::create_directories(folder());
        // A place under a name of its own (as an older store left it), found only through the index.
        auto old = foundPlace(5, 6, "Old");
        writePlaceFile("42.loc", *old);
        auto other = foundPlace(7, 8, "Other");
        {
            // This store saves Other and refuses Old because it finds Old in 42.loc, so its index
            // must then name 42.loc.
            TRLocationPersistenceManager before(folder());
            ASSERT_TRUE(before.persistLocation(other, false));
            ASSERT_FALSE(before.persistLocation(old, false));
        }
        const std::string bytes = readIndex();
        ASSERT_NE(bytes.find("42.loc"), std::string::npos);
        damage.apply(indexFile(), bytes);

        // A new store reading the damaged index must still refuse Old, overwrite it in 42.loc,
        // delete that file, and show no alert.
        TRLocationPersistenceManager after(folder()); // as after the program starts again
        EXPECT_FALSE(after.persistLocation(old, false));
        old->setNotes("kept");
        EXPECT_TRUE(after.persistLocation(old, true));
        EXPECT_EQ(fileNames(), (std::set<std::string>{"42.loc", "70000008000000.loc"}));
        EXPECT_EQ(listing(), (std::multiset<std::string>{"5.000000, 6.000000 Old kept", "7.000000, 8.000000 Other -"}));
        after.deleteLocation(old);
        EXPECT_EQ(fileNames(), std::set<std::string>{"70000008000000.loc"});
        EXPECT_TRUE(alerts_.alerts().empty());
    }
}

// The index names 42.loc for Old, but 42.loc now holds another place. The loop runs the same
// checks with the store that built the index and with a fresh one: neither overwrites or deletes
// 42.loc for Old; Old gets its own file and Replacing is found in 42.loc.
TEST_F(TRLocationPersistenceIndexTest, AFileRewrittenBehindTheIndexIsNeitherReplacedNorRemoved) {
    fs::create_directories(folder());
    auto old = foundPlace(5, 6, "Old");
    writePlaceFile("42.loc", *old);
    ASSERT_FALSE(store_.persistLocation(old, false)); // the index now names 42.loc for Old
    // Something else writes another place into that file, the folder itself unchanged.
    auto replacing = foundPlace(-3, -4, "Replacing");
    writePlaceFile("42.loc", *replacing);

    TRLocationPersistenceManager after(folder());
    for (TRLocationPersistenceManager* store : {&store_, &after}) {
        old->setNotes("saved anew");
        EXPECT_TRUE(store->persistLocation(old, true)); // Old is no longer saved: a file of its own
        EXPECT_EQ(listing(), (std::multiset<std::string>{"-3.000000, -4.000000 Replacing -",
                                                         "5.000000, 6.000000 Old saved anew"}));
        EXPECT_FALSE(store->persistLocation(replacing, false)); // found where it now is
        store->deleteLocation(old);
        EXPECT_EQ(fileNames(), std::set<std::string>{"42.loc"});
    }
}

// Two stores share one folder: each must see the other's saves and deletes. b's file has the
// second name because a took the first, so store_ can find it only by looking beyond its own
// index.
TEST_F(TRLocationPersistenceIndexTest, PlacesSavedOrDeletedByAnotherStoreAreSeen) {
    // Two places of one hash: the second's file is found only through the index.
    auto a = foundPlace(10, 20, "A");
    auto b = foundPlace(-10, -20, "B");
    const std::string first = "1000000020000000.loc", second = "1000000020000001.loc";
    TRLocationPersistenceManager other(folder()); // another window or process
    ASSERT_TRUE(store_.persistLocation(a, false));
    ASSERT_TRUE(other.persistLocation(b, false));
    EXPECT_FALSE(store_.persistLocation(b, false));
    EXPECT_EQ(store_.urlForLocation(*b), folder() / second);
    store_.deleteLocation(b);
    EXPECT_EQ(fileNames(), std::set<std::string>{first});
    EXPECT_TRUE(other.persistLocation(b, false));
    b->setNotes("from the other");
    EXPECT_TRUE(other.persistLocation(b, true));
    EXPECT_EQ(fileNames(), (std::set<std::string>{first, second}));
    EXPECT_EQ(listing(),
              (std::multiset<std::string>{"10.000000, 20.000000 A -", "-10.000000, -20.000000 B from the other"}));

    // A file put in by hand under any name, the folder's time set back as a copy may leave it.
    auto dropped = foundPlace(1, 2, "Dropped");
    writePlaceFile("copied.loc", *dropped);
    // Sets the folder's modification time to a fixed past value and leaves its access time, so the
    // store cannot rely on the folder's time having advanced to notice the hand-copied file.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder().c_str(), times, 0), 0);
    EXPECT_FALSE(store_.persistLocation(dropped, false));
    other.deleteLocation(dropped);
    EXPECT_EQ(fileNames(), (std::set<std::string>{first, second}));
}

} // namespace
} // namespace tarvo
