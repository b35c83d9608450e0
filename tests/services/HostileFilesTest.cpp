// Hostile and damaged files in the saved-places folder and in place of the preference file, and
// writers racing each other from two processes. Every case runs in a child process with a watchdog
// (and, outside AddressSanitizer, a memory limit), so a hang or a blow-up fails the case instead of
// the whole suite.
#include "services/TRLocationPersistenceManager.h"

#include "platform/system/KeyedArchive.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/PropertyList.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using testing::makePlacemark;

// Runs `body` in a child process; true when it returned true, within the watchdog's time and the
// memory limit.
bool inChild(const std::function<bool()>& body, unsigned watchdogSeconds = 60) {
    // fork copies the test's memory, so `body` and everything it captures by reference are usable
    // in the child. EXPECT failures raised in the child die with it, so only its exit status
    // counts. The alarm's default action ends a child that overruns the watchdog, and _exit skips
    // the test framework's exit handlers.
    const pid_t pid = ::fork();
    if (pid == 0) {
#ifndef __SANITIZE_ADDRESS__
        // Caps the child's address space at 2^30 bytes (1 GiB), so an unbounded expansion fails
        // inside the child. AddressSanitizer reserves far more address space than that, so the cap
        // is left out under it.
        const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        ::alarm(watchdogSeconds);
        ::_exit(body() ? 0 : 1);
    }
    // A failed fork, a waitpid error, death by a signal (the watchdog's alarm or a crash) and a
    // non-zero exit status all count as failure.
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- building binary property lists by hand -------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// Writes the low `size` bytes of `value`, most significant first; for example, 0x0102 with size 3
// gives 00 01 02. The loop counts `i` down from size - 1 to 0.
void appendBigEndian(Bytes& out, std::uint64_t value, unsigned size) {
    for (unsigned i = size; i-- > 0;)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An array object whose items are the given object numbers.
Bytes arrayObject(const std::vector<std::uint64_t>& items, unsigned refSize) {
    Bytes out;
    // Up to 14 items, the count is packed into the marker byte. From 15 items on, the marker is
    // followed by a separate 8-byte count.
    if (items.size() < 15) {
        out.push_back(static_cast<std::uint8_t>(0xA0 | items.size()));
    } else {
        out.push_back(0xAF);
        out.push_back(0x13);
        appendBigEndian(out, items.size(), 8);
    }
    for (auto item : items)
        appendBigEndian(out, item, refSize);
    return out;
}

// A small integer leaf that ends each chain of arrays.
Bytes integerObject() { return {0x10, 0x07}; }

// A binary property list of the given objects, object 0 at the top.
Bytes binaryPlist(const std::vector<Bytes>& objects, unsigned refSize) {
    // Objects follow the 8-byte header back to back, and each one's offset is recorded as it is
    // placed.
    Bytes out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    const std::uint64_t table = out.size();
    // Offsets are sized by where the offset table starts. A table at byte 70,000 needs 3-byte
    // offsets, and any position from 2^24 up uses 4.
    const unsigned offsetSize = table < (1u << 16) ? 2 : table < (1u << 24) ? 3 : 4;
    for (auto offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // The trailer holds 6 unused bytes, then the offset and reference sizes, then the object
    // count, the top object 0 and the table's position, each as 8 bytes.
    for (int i = 0; i < 6; ++i)
        out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(offsetSize));
    out.push_back(static_cast<std::uint8_t>(refSize));
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// Arrays that each list the next one `fanOut` times: tiny on disk, 2^levels nodes when expanded.
Bytes fanOutBomb(int levels, int fanOut = 2) {
    // Object i lists object i + 1 `fanOut` times. Forty levels with fanOut 2 therefore take 41
    // small objects on disk but give 2^40 paths to the final integer when every reference is
    // followed on its own. One-byte references limit this to 255 objects.
    std::vector<Bytes> objects;
    for (int i = 0; i < levels; ++i)
        objects.push_back(arrayObject(std::vector<std::uint64_t>(fanOut, i + 1), 1));
    objects.push_back(integerObject());
    return binaryPlist(objects, 1);
}

// Arrays nested `levels` deep.
Bytes deepBinary(int levels) {
    std::vector<Bytes> objects;
    // Three-byte references allow object numbers up to 2^24 - 1, enough for the 140,001 objects of
    // the 140,000-level case. Each array there takes 4 bytes.
    for (int i = 0; i < levels; ++i)
        objects.push_back(arrayObject({static_cast<std::uint64_t>(i + 1)}, 3));
    objects.push_back(integerObject());
    return binaryPlist(objects, 3);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Only opening and closing array tags with no content, so the nesting depth equals `levels`.
std::string deepXml(int levels) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i)
        out += "<array>";
    for (int i = 0; i < levels; ++i)
        out += "</array>";
    return out + "</plist>\n";
}

// ---- keyed archives of places ---------------------------------------------------------------

std::shared_ptr<TRLocation> goodPlace(double latitude, double longitude, const char* name) {
    // A place built from a placemark with its nickname set, the kind the store saves in normal
    // use.
    auto place = TRLocation::initWithPlacemark(makePlacemark(latitude, longitude, name));
    place->setNickname(name);
    return place;
}

PropertyDictionary archiveOf(const TRLocation& place) {
    // The place is archived and parsed back into a property dictionary, so a test can edit the
    // object table before writing it out.
    auto data = KeyedArchiver::archivedDataWithRootObject(place, false);
    auto parsed = parsePropertyList(*data);
    return *parsed->get<PropertyDictionary>();
}

Bytes serialized(const PropertyDictionary& archive) {
    return *serializePropertyList(PropertyValue(archive), PropertyListFormat::Binary);
}

// A place archive whose nickname is a chain of arrays, each listing the next one twice.
Bytes nicknameChain(int levels) {
    // Starts from a real archive, so everything but the nickname stays valid.
    PropertyDictionary archive = archiveOf(*goodPlace(5, 5, "Chain"));
    auto& objects = *archive["$objects"].get<PropertyArray>();
    // The NSArray class description goes at the current end of the object table, and its index
    // becomes `arrayClass`.
    const std::uint64_t arrayClass = objects.size();
    PropertyArray classes;
    classes.emplace_back("NSArray");
    classes.emplace_back("NSObject");
    PropertyDictionary classDescription;
    classDescription["$classname"] = PropertyValue("NSArray");
    classDescription["$classes"] = PropertyValue(std::move(classes));
    objects.emplace_back(std::move(classDescription));
    const std::uint64_t first = objects.size();
    // Array i refers twice to object first + i + 1, and the last array points at the string "end"
    // at index first + levels. Forty levels thus reach "end" along 2^40 paths while adding only 41
    // objects.
    for (int i = 0; i < levels; ++i) {
        const PropertyUID next{first + i + 1};
        PropertyArray items;
        items.emplace_back(next);
        items.emplace_back(next);
        PropertyDictionary array;
        array["NS.objects"] = PropertyValue(std::move(items));
        array["$class"] = PropertyValue(PropertyUID{arrayClass});
        objects.emplace_back(std::move(array));
    }
    objects.push_back("end");
    // The root object is the first after "$null".
    auto& root = *objects[1].get<PropertyDictionary>();
    // The nickname now refers to the first array of the chain instead of a string.
    root["nickname"] = PropertyUID{first};
    return serialized(archive);
}

// A valid place file of about `bytes` bytes: its object table also lists many unused strings.
Bytes largeValidPlace(std::size_t bytes) {
    PropertyDictionary archive = archiveOf(*goodPlace(6, 6, "Large"));
    auto& objects = *archive["$objects"].get<PropertyArray>();
    // Assumes about 20 bytes per table entry. For 1,000,000 bytes, strings are added until the
    // table holds 50,000 entries.
    for (std::size_t i = 0; objects.size() * 20 < bytes; ++i)
        objects.push_back("padding " + std::to_string(i));
    return serialized(archive);
}

void writeBytes(const fs::path& file, const Bytes& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, before anything
    // reads the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class HostileFilesTest : public ::testing::Test {
protected:
    // The store's folder inside the fixture's temporary directory. The tests remove and recreate
    // it for each case.
    fs::path folder() const { return dir_.path() / "SavedLocations"; }

    testing::TempDir dir_;
    testing::FakeGeocoding geocoding_;
    // Collects the alerts the store raises. Tests clear it, then count the alerts from a single
    // action.
    testing::RecordedAlerts alerts_;
};

TEST_F(HostileFilesTest, HostilePlaceFilesAreSkippedAndTheGoodOnesLoad) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant; // writes the hostile entry into the folder
        int expectedPlaces;                         // the three good ones, plus the planted one when valid
    };
    const Case cases[] = {
        {"references fanning out 40 levels", [](const fs::path& f) { writeBytes(f / "1.loc", fanOutBomb(40)); }, 3},
        {"object that contains itself",
         [](const fs::path& f) {
             // Two arrays that each list the other: object 0 contains object 1, which contains
             // object 0.
             writeBytes(f / "1.loc", binaryPlist({arrayObject({1}, 1), arrayObject({0}, 1)}, 1));
         },
         3},
        {"140,000 levels of nesting", [](const fs::path& f) { writeBytes(f / "1.loc", deepBinary(140000)); }, 3},
        {"nickname chain of shared objects", [](const fs::path& f) { writeBytes(f / "1.loc", nicknameChain(40)); }, 3},
        {"valid place of nearly 1 MB", [](const fs::path& f) { writeBytes(f / "1.loc", largeValidPlace(1000000)); }, 4},
        {"FIFO", [](const fs::path& f) { ::mkfifo((f / "1.loc").c_str(), 0600); }, 3},
        {"unreadable file",
         [](const fs::path& f) {
             // A valid place that its owner cannot read once its mode is 0. The superuser still
             // reads it, hence the expected count of four there.
             writeBytes(f / "1.loc", serialized(archiveOf(*goodPlace(7, 7, "Locked"))));
             ::chmod((f / "1.loc").c_str(), 0);
         },
         ::geteuid() == 0 ? 4 : 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so no planted entry carries over to the next case.
        fs::remove_all(folder());
        TRLocationPersistenceManager store(folder());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(store.persistLocation(goodPlace(10 + i, 20 + i, "Good"), false));
        c.plant(folder());
        const int expected = c.expectedPlaces;
        // The listing runs in a child, so a hang, a crash or exhausted memory fails only this
        // case. All three good places must still be listed.
        EXPECT_TRUE(inChild([&] {
            auto places = TRLocationPersistenceManager(folder()).savedLocations();
            return places && static_cast<int>(places->size()) == expected;
        })) << "listing hung, crashed or lost a good place";
        // Saving reads every place to find the new one's file; it must not hang either.
        EXPECT_TRUE(inChild([&] {
            TRLocationPersistenceManager writer(folder());
            return writer.persistLocation(goodPlace(30, 30, "New"), false);
        }));
    }
}

TEST_F(HostileFilesTest, HostilePreferenceFilesAreSetAsideAndWritingGoesOn) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        bool loads; // a valid file whose keys must all be read
    };
    const Case cases[] = {
        {"references fanning out 40 levels", [](const fs::path& f) { writeBytes(f, fanOutBomb(40)); }, false},
        {"300,000 levels of XML nesting", [](const fs::path& f) { writeBytes(f, text(deepXml(300000))); }, false},
        {"FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, false},
        {"valid file with an array of 100,000 items",
         [](const fs::path& f) {
             // 100,000 integers written as XML make a large but valid file, every key of which
             // must survive loading.
             PropertyArray items;
             for (int i = 0; i < 100000; ++i)
                 items.push_back(static_cast<long long>(i));
             PropertyDictionary prefs;
             prefs["big"] = PropertyValue(std::move(items));
             for (int k = 0; k < 3; ++k)
                 prefs["k" + std::to_string(k)] = PropertyValue(k);
             writeBytes(f, *serializePropertyList(PropertyValue(std::move(prefs)), PropertyListFormat::XML));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_.path() / "preferences.plist";
        // The previous case's file and its set-aside copy are removed, so each case checks only
        // its own.
        fs::remove(file);
        fs::remove(dir_.path() / "preferences.plist.corrupt");
        c.plant(file);
        const bool loads = c.loads;
        EXPECT_TRUE(inChild([&] {
            PreferenceStore store(file);
            // A valid file must load in full: every array item and the plain keys alongside it.
            if (loads)
                return store.arrayForKey("big").value_or(PropertyArray{}).size() == 100000 &&
                       store.integerForKey("k2") == 2;
            // A hostile file must leave the store empty.
            if (!store.dictionaryRepresentation().empty())
                return false;
            // Writing must go on after a hostile file. The keys are saved, a second store reads
            // them back from disk, and the hostile file is kept beside the new one with ".corrupt"
            // appended.
            for (int i = 0; i < 3; ++i)
                store.setInteger("k" + std::to_string(i), i);
            PreferenceStore again(file);
            return store.lastError().empty() && again.integerForKey("k2") == 2 &&
                   fs::exists(fs::path(file).concat(".corrupt"));
        })) << "loading hung, crashed or lost what was written";
    }
}

TEST_F(HostileFilesTest, PlantedTemporarySymlinkIsNotWrittenThrough) {
    const fs::path file = dir_.path() / "preferences.plist";
    const fs::path victim = dir_.path() / "victim";
    writeBytes(victim, text("keep me"));
    ::chmod(victim.c_str(), 0644);
    // A symlink sits where the store's temporary file goes and points at an unrelated file.
    // Writing must replace the link rather than follow it, leaving the victim's text and mode as
    // they were.
    fs::create_symlink(victim, fs::path(file).concat(".tmp"));
    PreferenceStore store(file);
    store.setInteger("a", 1);
    EXPECT_TRUE(store.lastError().empty());
    // Reading back through a new store shows that the value reached the real preference file.
    EXPECT_EQ(PreferenceStore(file).integerForKey("a"), 1);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    struct stat info {};
    ASSERT_EQ(::stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(HostileFilesTest, UnreadableOwnFileOrUnlistableFolderWritesNothingAndSaysSo) {
    // Permissions do not bind the superuser, so the case runs as an ordinary user in a child.
    EXPECT_TRUE(inChild([&] {
        // The group is changed before the user, because once the user id is dropped the process
        // may no longer change its group. Failing to drop either fails the case.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return false;
        // mkdtemp replaces the X's with a unique suffix and creates the folder with mode 0700,
        // owned by the user the child now runs as.
        char pattern[] = "/tmp/tarvo-unreadable-XXXXXX";
        if (!::mkdtemp(pattern))
            return false;
        const fs::path folder = fs::path(pattern) / "SavedLocations";
        TRLocationPersistenceManager store(folder);
        auto place = goodPlace(1, 2, "Mine");
        bool ok = store.persistLocation(place, false);
        // The file the first save wrote. Setting its mode to 0 makes it unreadable even to its
        // owner.
        const fs::path own = folder / TRLocationPersistenceManager::filenameForLocation(*place);
        ::chmod(own.c_str(), 0);
        alerts_.alerts().clear();
        // Saving the same place again must fail without writing a second file into the folder, and
        // must raise exactly one alert.
        ok = ok && !store.persistLocation(goodPlace(1, 2, "Mine"), false);
        ok = ok && std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1;
        ok = ok && alerts_.alerts().size() == 1;
        ::chmod(own.c_str(), 0600);

        ::chmod(folder.c_str(), 0300); // can enter and write, cannot list
        // With mode 0300 the folder can be entered and written but not listed. Listing must then
        // return no value and raise one alert.
        alerts_.alerts().clear();
        ok = ok && !store.savedLocations().has_value() && alerts_.alerts().size() == 1;
        ::chmod(folder.c_str(), 0700);
        // The modes are restored first, so remove_all can enter the folder and delete it.
        fs::remove_all(pattern);
        return ok;
    }));
}

TEST_F(HostileFilesTest, PlacesArePrivateAndStaleTemporaryFilesAreRemoved) {
    TRLocationPersistenceManager store(folder());
    auto place = goodPlace(1, 2, "Mine");
    ASSERT_TRUE(store.persistLocation(place, false));
    struct stat info {};
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    // The folder is open to its owner alone, and so is each place file (mode 0600).
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(store.urlForLocation(*place).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A writer killed mid-write leaves ".<name>.tmp-<pid>-<n>"; a live writer's file stays.
    pid_t gone = ::fork();
    // The child exits at once and is reaped, so its pid names no running process when the stale
    // name is built from it.
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The stale file carries the reaped child's pid, and the live one carries this test process's
    // own pid.
    const std::string stale = ".7.loc.tmp-" + std::to_string(gone) + "-1";
    const std::string live = ".8.loc.tmp-" + std::to_string(::getpid()) + "-1";
    writeBytes(folder() / stale, text("half"));
    writeBytes(folder() / live, text("half"));
    // Opening a store over the folder is what removes the stale file while keeping the live one.
    TRLocationPersistenceManager restarted(folder());
    EXPECT_FALSE(fs::exists(folder() / stale));
    EXPECT_TRUE(fs::exists(folder() / live));
}

// Two processes start together (released through a pipe) and each runs `work`.
bool raceTwo(const std::function<bool(int)>& work) {
    // Both children block reading this pipe. Once every write end is closed, the read returns
    // end-of-file in both at nearly the same moment.
    int gate[2];
    if (::pipe(gate) != 0)
        return false;
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        // Each child closes its inherited write end. Otherwise that copy would keep the pipe open,
        // and its own read would never see end-of-file.
        if (children[i] == 0) {
            ::close(gate[1]);
            char c;
            // A read interrupted by a signal is retried. Any other outcome, end-of-file included,
            // releases the child.
            while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::alarm(60);
            ::_exit(work(i) ? 0 : 1);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]); // releases both
    // Putting `&& ok` last makes waitpid run for the second child even after the first failed, so
    // no child is left unreaped.
    bool ok = true;
    for (pid_t child : children) {
        int status = 0;
        ok = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

TEST_F(HostileFilesTest, TwoProcessesSavingCollidingPlacesKeepBoth) {
    // The two places have equal hashes (checked below), so both saves aim at the same file name.
    // Only a store that resolves the collision keeps both.
    const auto a = goodPlace(10, 20, "A");
    const auto b = goodPlace(-10, -20, "B");
    ASSERT_EQ(a->hash(), b->hash());
    // A hundred rounds in fresh folders give the two writers many chances to interleave.
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(folder());
        fs::create_directories(folder());
        ASSERT_TRUE(raceTwo(
            [&](int i) { return TRLocationPersistenceManager(folder()).persistLocation(i == 0 ? a : b, false); }));
        // Nicknames tell the two places apart. A place without one would show as an empty name and
        // fail the comparison.
        std::set<std::string> names;
        const auto places = TRLocationPersistenceManager(folder()).savedLocations();
        ASSERT_TRUE(places.has_value());
        for (const auto& place : *places)
            names.insert(place->nickname().value_or(""));
        ASSERT_EQ(names, (std::set<std::string>{"A", "B"}));
    }
}

TEST_F(HostileFilesTest, TwoProcessesWritingPreferencesKeepEveryKey) {
    const fs::path file = dir_.path() / "preferences.plist";
    constexpr int kKeys = 150;
    ASSERT_TRUE(raceTwo([&](int i) {
        PreferenceStore store(file);
        for (int k = 0; k < kKeys; ++k) {
            // Process 0 writes a0 to a149 and process 1 writes b0 to b149, so no key is shared.
            // Each write's error is checked as it happens.
            store.setInteger(std::string(1, char('a' + i)) + std::to_string(k), k);
            if (!store.lastError().empty())
                return false;
        }
        return true;
    }));
    const PreferenceStore store(file);
    // 2 × 150 = 300 keys, so an update lost by either writer drops the count below that.
    EXPECT_EQ(store.dictionaryRepresentation().size(), 2u * kKeys);
    EXPECT_EQ(store.integerForKey("a149"), 149);
    EXPECT_EQ(store.integerForKey("b149"), 149);
}

} // namespace
} // namespace tarvo
