/*
 * Tests PreferenceStore, a key-value store kept in a property-list file at a given path. Reads
 * convert loosely between numbers, text and booleans, and registered defaults answer only for keys
 * the file lacks. Writes replace the file by writing aside and renaming, and stale temporary files
 * are removed. A store reloads on request or while watching the file, keeps what holdWrites holds,
 * and tells observeKey callbacks which keys changed. Most tests open a second store on the same
 * path to see what actually reached the file.
 */
#include "platform/system/PreferenceStore.h"

#include "TempFolder.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/MainThread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

using namespace tarvo;
using tarvo::test::TempFolder;

TEST(PreferenceStore, LooseReadsOfNumbersTextAndBooleans) {
    TempFolder dir;
    PreferenceStore store(dir / "prefs.plist");
    struct Case {
        PropertyValue value;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
    };
    // Text is trimmed (" 0 " gives false and 0). Integer reads truncate: "2.75" gives 2 and -0.5
    // gives 0. Words like "YES" or "true" and partly numeric "12abc" read true but 0 as numbers.
    // 1e300 clamps to INT64_MAX. Data reads as false and 0.
    const Case cases[] = {
        {PropertyValue("1"), true, 1, 1.0},
        {PropertyValue(" 0 "), false, 0, 0.0},
        {PropertyValue("2.75"), true, 2, 2.75},
        {PropertyValue("-3"), true, -3, -3.0},
        {PropertyValue("YES"), true, 0, 0.0},
        {PropertyValue("true"), true, 0, 0.0},
        {PropertyValue("no"), false, 0, 0.0},
        {PropertyValue("nan"), false, 0, 0.0},
        {PropertyValue("12abc"), true, 0, 0.0},
        {PropertyValue(true), true, 1, 1.0},
        {PropertyValue(5), true, 5, 5.0},
        {PropertyValue(-0.5), true, 0, -0.5},
        {PropertyValue(1e300), true, INT64_MAX, 1e300},
        {PropertyValue(PropertyData{1, 2}), false, 0, 0.0},
    };
    for (const auto& c : cases) {
        store.setObject("k", c.value);
        // Traces by the expected double, since the cases carry no names.
        SCOPED_TRACE(testing::PrintToString(c.asDouble));
        EXPECT_EQ(store.boolForKey("k"), c.asBool);
        EXPECT_EQ(store.integerForKey("k"), c.asInteger);
        EXPECT_DOUBLE_EQ(store.doubleForKey("k"), c.asDouble);
    }
    // A missing key reads as false, 0 and nullopt, never as an error.
    EXPECT_FALSE(store.boolForKey("missing"));
    EXPECT_EQ(store.integerForKey("missing"), 0);
    EXPECT_EQ(store.stringForKey("missing"), std::nullopt);
}

TEST(PreferenceStore, RegisteredDefaultsFillInButNeverOverwrite) {
    TempFolder dir;
    {
        PreferenceStore store(dir / "prefs.plist");
        store.registerDefaults({{"switch", PropertyValue(true)}, {"units", PropertyValue(1)}});
        EXPECT_TRUE(store.boolForKey("switch"));
        store.setBool("switch", false);
    }
    // The stored false from the first store wins over the default true registered again here.
    PreferenceStore again(dir / "prefs.plist"); // a second launch registers the same defaults
    again.registerDefaults({{"switch", PropertyValue(true)}, {"units", PropertyValue(1)}});
    EXPECT_FALSE(again.boolForKey("switch"));
    EXPECT_EQ(again.integerForKey("units"), 1);
    // dictionaryRepresentation lists stored keys only, so a registered default is not in it.
    EXPECT_EQ(again.dictionaryRepresentation().count("units"), 0u); // defaults are not stored
    // With the stored value gone, the registered default shows through again.
    again.removeObjectForKey("switch");
    EXPECT_TRUE(again.boolForKey("switch"));
}

TEST(PreferenceStore, ValuesSurviveReopeningInEveryType) {
    TempFolder dir;
    const PropertyDictionary reminder{
        {"enabled", PropertyValue(true)}, {"offset", PropertyValue(15)}, {"label", PropertyValue("Sunrise")}};
    {
        PreferenceStore store(dir / "prefs.plist");
        store.setInteger("int", -42);
        store.setDouble("double", 0.125);
        store.setString("text", "héllo");
        store.setData("data", PropertyData{0, 255, 7});
        store.setObject("dict", PropertyValue(reminder));
        store.setObject("array", PropertyValue(PropertyArray{PropertyValue(1), PropertyValue("two")}));
        store.setObject("date", PropertyValue(Instant(1700000000.5)));
    }
    PreferenceStore store(dir / "prefs.plist");
    EXPECT_EQ(store.integerForKey("int"), -42);
    EXPECT_DOUBLE_EQ(store.doubleForKey("double"), 0.125);
    EXPECT_EQ(store.stringForKey("text"), "héllo");
    EXPECT_EQ(store.dataForKey("data"), (PropertyData{0, 255, 7}));
    EXPECT_EQ(store.dictionaryForKey("dict"), reminder);
    EXPECT_EQ(store.arrayForKey("array")->size(), 2u);
    EXPECT_EQ(*store.objectForKey("date")->get<Instant>(), Instant(1700000000.5));
    // Typed getters return nullopt when the stored value has another type.
    EXPECT_EQ(store.dictionaryForKey("text"), std::nullopt);
    EXPECT_TRUE(store.lastError().empty());

    struct stat st {};
    ASSERT_EQ(::stat(store.path().c_str(), &st), 0);
    // Only the owner may read or write the saved file: mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PreferenceStore, AtomicWriteLeavesNoTempAndIgnoresAStaleOne) {
    TempFolder dir;
    const auto file = dir / "prefs.plist";
    {
        PreferenceStore store(file);
        store.setInteger("a", 1);
    }
    // No temporary file is left after a completed write.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    // A crash in the middle of a write leaves a half-written temporary file behind.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Backdated by an hour, these count as stale. The fresh "InFlit" file below keeps the current
    // time and must be left alone, as another writer may still own it.
    for (const char* stale : {"prefs.plist.tmp", "prefs.plist.tmp-Ab12Cd"}) {
        TempFolder::write(dir / stale, "bplist00\x01\x02garbage");
        std::filesystem::last_write_time(dir / stale, old);
    }
    TempFolder::write(dir / "prefs.plist.tmp-InFlit", "a write in flight elsewhere");
    {
        PreferenceStore store(file);
        EXPECT_EQ(store.integerForKey("a"), 1);
        store.setInteger("b", 2);
    }
    // Opening and writing removed both stale files and kept the fresh one, while the saved values
    // survived.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.plist.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.plist.tmp-Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.plist.tmp-InFlit"));
    PreferenceStore store(file);
    EXPECT_EQ(store.integerForKey("a"), 1);
    EXPECT_EQ(store.integerForKey("b"), 2);
}

// Ages are told right with the clock or the files past 2262 (where 64-bit nanoseconds overflow).
TEST(PreferenceStore, StaleTemporaryFilesAreToldByAgeUnderFarClocks) {
    // Seconds since the epoch, used both as the file's time and as the now passed in.
    constexpr std::int64_t k2026 = 1796083200, k2300 = 10413792000, k2440 = 14831712000;
    const struct {
        const char* name;
        std::int64_t now, written;
        bool removed;
    } cases[] = {
        {"clock in 2300, file of 2026", k2300, k2026, true},
        {"clock in 2300, file of an hour ago", k2300, k2300 - 3600, true},
        {"clock in 2300, file of ten seconds ago", k2300, k2300 - 10, false},
        {"clock in 2026, file stamped 2440", k2026, k2440, false},
        {"clock in 2440, file of a minute and a half ago", k2440, k2440 - 90, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto temporary = dir / "prefs.plist.tmp-Ab12Cd";
        TempFolder::write(temporary, "half written");
        const timespec times[2] = {{c.written, 0}, {c.written, 0}};
        struct stat info {};
        // If the file system cannot store the time exactly, the case is skipped and counts as
        // passed.
        if (::utimensat(AT_FDCWD, temporary.c_str(), times, 0) != 0 || ::stat(temporary.c_str(), &info) != 0 ||
            info.st_mtim.tv_sec != c.written)
            continue; // a file system that cannot stamp so far
        // The clock is passed in, so the file's age does not depend on the real time.
        removeStaleTemporaryFiles(dir / "prefs.plist", c.now);
        EXPECT_EQ(!std::filesystem::exists(temporary), c.removed);
    }
}

TEST(PreferenceStore, CorruptFileLoadsEmptyAndIsKeptAsideAtTheNextWrite) {
    TempFolder dir;
    const auto file = dir / "prefs.plist";
    // The garbage includes a well-formed XML plist whose root is an array, which is not accepted
    // either.
    for (const std::string& garbage :
         {std::string("not a plist at all"), std::string("bplist00\xff\xff\xff", 11),
          std::string("<?xml version=\"1.0\"?><plist><array><integer>1</integer></array></plist>")}) {
        TempFolder::write(file, garbage);
        // Clears the previous iteration's copy so this iteration checks its own garbage.
        std::filesystem::remove(dir / "prefs.plist.corrupt");
        PreferenceStore store(file);
        EXPECT_FALSE(store.lastError().empty());
        EXPECT_TRUE(store.dictionaryRepresentation().empty());
        EXPECT_EQ(TempFolder::read(file), garbage); // untouched by just reading
        store.setBool("x", true);
        // The first write moves the unreadable contents aside to .corrupt before saving, and the
        // new file reads back.
        EXPECT_EQ(TempFolder::read(dir / "prefs.plist.corrupt"), garbage);
        EXPECT_TRUE(PreferenceStore(file).boolForKey("x"));
    }
}

TEST(PreferenceStore, ReadsXmlWrittenByHandAndReloadTellsChangedKeys) {
    TempFolder dir;
    const auto file = dir / "prefs.plist";
    TempFolder::write(file, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>time_format_preference</key><string>1</string>
<key>units_preference</key><integer>0</integer>
</dict></plist>)");
    PreferenceStore store(file);
    // The hand-written string "1" reads as integer 1 through the loose reads.
    EXPECT_EQ(store.integerForKey("time_format_preference"), 1);

    std::vector<std::string> told;
    auto token = store.observeKey("units_preference", [&](const std::string& key) { told.push_back(key); });
    auto other = store.observeKey("time_format_preference", [&](const std::string& key) { told.push_back(key); });
    TempFolder::write(file, R"(<?xml version="1.0"?><plist version="1.0"><dict>
<key>time_format_preference</key><string>1</string><key>units_preference</key><integer>1</integer>
</dict></plist>)");
    // reload returns only keys whose values differ. time_format_preference is rewritten with the
    // same value and is left out.
    EXPECT_EQ(store.reload(), std::vector<std::string>{"units_preference"});
    EXPECT_EQ(told, std::vector<std::string>{"units_preference"});
    EXPECT_EQ(store.integerForKey("units_preference"), 1);

    // Writes notify even when the value does not change; ended tokens are not told.
    told.clear();
    // Told even though the value is already 1. After token.reset() the next write tells no one, so
    // one entry remains.
    store.setInteger("units_preference", 1);
    token.reset();
    store.setInteger("units_preference", 0);
    EXPECT_EQ(told, std::vector<std::string>{"units_preference"});

    // A file damaged by another program keeps this process's values.
    TempFolder::write(file, "junk");
    // An unreadable file on reload reports no changes and keeps the values already loaded.
    EXPECT_TRUE(store.reload().empty());
    EXPECT_EQ(store.integerForKey("time_format_preference"), 1);
}

TEST(PreferenceStore, SharedStoresFollowTheConfigFolder) {
    TempFolder dir;
    ::setenv("TARVO_CONFIG_HOME", dir.path().c_str(), 1);
    // Drops the cached shared stores so they are rebuilt under the new config folder.
    PreferenceStore::resetSharedForTesting();
    EXPECT_EQ(PreferenceStore::standard().path(), dir / "preferences.plist");
    EXPECT_EQ(PreferenceStore::sharedGroup().path(), dir / "group.preferences.plist");
    PreferenceStore::sharedGroup().setData("TRLastKnownLocationPreferenceString", PropertyData{1});
    EXPECT_TRUE(std::filesystem::exists(dir / "group.preferences.plist"));
    ::unsetenv("TARVO_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", "/xdg-test", 1);
    // Without TARVO_CONFIG_HOME, the folder is XDG_CONFIG_HOME with tarvo appended.
    EXPECT_EQ(PreferenceStore::configDirectory(), std::filesystem::path("/xdg-test/tarvo"));
    ::unsetenv("XDG_CONFIG_HOME");
    // Reset again so later tests do not reuse stores pointing at the deleted temporary folder.
    PreferenceStore::resetSharedForTesting();
}

TEST(PreferenceStore, TextThatIsNotCleanUtf8StillLeavesAReadableFile) {
    TempFolder dir;
    {
        PreferenceStore store(dir / "prefs.plist");
        store.setString("nickname", std::string("Caf\xe9 \xff", 6));
        store.setString("withNul", std::string("a\0b", 3));
        store.setString("kept", "ok");
    }
    PreferenceStore store(dir / "prefs.plist");
    EXPECT_TRUE(store.lastError().empty()) << store.lastError();
    // Each invalid byte becomes the UTF-8 replacement character, and the NUL is dropped. The file
    // stays valid for every key.
    EXPECT_EQ(store.stringForKey("nickname"), "Caf\xEF\xBF\xBD \xEF\xBF\xBD");
    EXPECT_EQ(store.stringForKey("withNul"), "ab");
    EXPECT_EQ(store.stringForKey("kept"), "ok");
}

TEST(PreferenceStore, OutsideEditsAreNoticedWhileWatching) {
    TempFolder dir;
    const auto file = dir / "prefs.plist";
    PreferenceStore store(file);
    store.setInteger("units_preference", 0);
    // Outside changes are picked up only after this call succeeds.
    ASSERT_TRUE(store.startWatchingForOutsideChanges());
    std::vector<std::string> told;
    auto token = store.observeKey("units_preference", [&](const std::string& key) { told.push_back(key); });

    // Another program replaces the file the way the store itself does (write aside, rename).
    {
        PreferenceStore other(dir / "elsewhere.plist");
        other.setInteger("units_preference", 1);
        other.setString("time_format_preference", "1");
    }
    // The rename swaps in a whole new file, as the store's own writes do. The watch must notice
    // the replacement, not only in-place edits.
    std::filesystem::rename(dir / "elsewhere.plist", file);
    // Waits up to 5000 for the watcher's reload to tell the observer.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !told.empty(); }, 5000));
    EXPECT_EQ(store.integerForKey("units_preference"), 1);
    EXPECT_EQ(store.integerForKey("time_format_preference"), 1);
}

// Held writes are read and told at once, reach the file in one write on top of what another program
// wrote meanwhile (a reload keeps them), and are not lost when the store ends still holding.
TEST(PreferenceStore, HeldWritesAreSavedTogetherOnTopOfOutsideChanges) {
    TempFolder dir;
    const auto file = dir / "prefs.plist";
    {
        PreferenceStore store(file);
        store.setInteger("kept", 1);
        store.holdWrites();
        std::vector<std::string> told;
        auto token = store.observeKey("count", [&](const std::string& key) { told.push_back(key); });
        store.setInteger("count", 1);
        store.setInteger("count", 2);
        store.removeObjectForKey("kept");
        EXPECT_EQ(store.integerForKey("count"), 2);
        EXPECT_FALSE(store.objectForKey("kept"));
        // Two notifications for the two held writes to count. Removing "kept" tells no one, as
        // only count is observed.
        EXPECT_EQ(told.size(), 2u);
        EXPECT_EQ(PreferenceStore(file).integerForKey("kept"), 1) << "nothing written yet";
        EXPECT_FALSE(PreferenceStore(file).objectForKey("count"));

        // another program writes its own key; a reload keeps what is held
        PreferenceStore(file).setString("other", "theirs");
        // The reload takes in the outside key and keeps the held count of 2 over the file's lack
        // of count.
        store.reload();
        EXPECT_EQ(store.stringForKey("other"), "theirs");
        EXPECT_EQ(store.integerForKey("count"), 2);

        // Writes all held changes in one write, merged with what the other store wrote.
        store.writeHeldChanges();
        const PreferenceStore reread(file);
        EXPECT_EQ(reread.integerForKey("count"), 2);
        EXPECT_FALSE(reread.objectForKey("kept"));
        EXPECT_EQ(reread.stringForKey("other"), "theirs");

        // writes go to the file at once again, and holding again then ending keeps the change
        store.setInteger("count", 3);
        // After writeHeldChanges, writes reach the file at once again.
        EXPECT_EQ(PreferenceStore(file).integerForKey("count"), 3);
        store.holdWrites();
        store.setInteger("count", 4);
    }
    // The store was destroyed while still holding, and its held 4 was saved anyway.
    EXPECT_EQ(PreferenceStore(file).integerForKey("count"), 4);
}
