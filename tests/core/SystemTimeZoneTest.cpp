// Zone rules come from the system's tz database ($TZDIR, else /usr/share/zoneinfo), not from the
// rules built into ICU: offsets, day boundaries, calendars and ICU formatters all follow it.
#include "astronomy/RiseSetSearch.h"
#include "platform/core/Calendar.h"
#include "platform/core/SystemTimeZone.h"
#include "platform/core/TimeZone.h"
#include "platform/core/TimeZoneIcu.h"
#include "tests/support/ZoneFolder.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace tarvo {
namespace {

std::string formatted(const TimeZone& zone, Instant at, const char* pattern = "yyyy-MM-dd HH:mm xxx") {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), icu::Locale::getEnglish(), status);
    format.setTimeZone(icuTimeZone(zone));
    icu::UnicodeString text;
    format.format(at.secondsSince1970() * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return U_SUCCESS(status) ? out : "(error)";
}

std::string localTime(const Calendar& calendar, Instant at) {
    const DateComponents c = calendar.components(at);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return text;
}

using test::ZoneFolder;
constexpr const char* kMovedAlmaty = test::kMovedAlmatyRules;

TEST(SystemTimeZone, FollowsTheTzDatabaseFolderInTzdir) {
    struct Row {
        double utc;
        int offset;
        const char* local;
        const char* text;
        double startOfDay;
        DayOffsets day; // of the GMT date of `utc`
    };
    const Row rows[] = {
        // 2030-02-28 12:00 UTC
        {1898510400, 18000, "2030-02-28 17:00:00", "2030-02-28 17:00 +05:00", 1898449200, {18000, 18000}},
        // 2030-02-28 18:59:59 UTC, the last second at +05
        {1898535599, 18000, "2030-02-28 23:59:59", "2030-02-28 23:59 +05:00", 1898449200, {18000, 18000}},
        // 2030-02-28 19:00 UTC: the change; 1 March starts here, at 02:00
        {1898535600, 25200, "2030-03-01 02:00:00", "2030-03-01 02:00 +07:00", 1898535600, {18000, 18000}},
        // 2030-03-01 12:00 UTC
        {1898596800, 25200, "2030-03-01 19:00:00", "2030-03-01 19:00 +07:00", 1898535600, {18000, 25200}},
        // 2030-03-02 00:00 UTC
        {1898640000, 25200, "2030-03-02 07:00:00", "2030-03-02 07:00 +07:00", 1898614800, {25200, 25200}},
    };
    {
        const ZoneFolder folder(kMovedAlmaty);
        ASSERT_TRUE(folder.compiled());
        const auto almaty = TimeZone::named("Asia/Almaty");
        ASSERT_TRUE(almaty);
        const Calendar calendar(*almaty);
        for (const Row& row : rows) {
            const Instant at(row.utc);
            SCOPED_TRACE(row.local);
            EXPECT_EQ(almaty->secondsFromGMT(at), row.offset);
            EXPECT_FALSE(almaty->isDaylightSavingTime(at));
            EXPECT_EQ(localTime(calendar, at), row.local);
            EXPECT_EQ(formatted(*almaty, at), row.text);
            EXPECT_EQ(calendar.startOfDay(at).secondsSince1970(), row.startOfDay);
            const DayOffsets day = DayOffsets::forZone(*almaty, at);
            EXPECT_EQ(day.atStart, row.day.atStart);
            EXPECT_EQ(day.atEnd, row.day.atEnd);
        }
        // Local noon on both sides of the change, read back to instants.
        DateComponents noon{2030, 2, 28, 12, 0, 0};
        EXPECT_EQ(calendar.dateFromComponents(noon).secondsSince1970(), 1898492400); // 07:00 UTC
        noon.day = 29;                                                               // rolls to 1 March
        EXPECT_EQ(calendar.dateFromComponents(noon).secondsSince1970(), 1898571600); // 05:00 UTC
        EXPECT_EQ(calendar.addingDays(Instant(1898510400), 1).secondsSince1970(), 1898510400 + 86400 - 7200);

        // A zone the folder lacks still comes from ICU's rules.
        const auto paris = TimeZone::named("Europe/Paris");
        ASSERT_TRUE(paris);
        EXPECT_EQ(paris->secondsFromGMT(Instant(1898510400)), 3600);
        EXPECT_FALSE(TimeZone::named("Asia/Nowhere"));
    }
    // With $TZDIR gone the system's own database answers again (no change in 2030 there).
    const auto almaty = TimeZone::named("Asia/Almaty");
    ASSERT_TRUE(almaty);
    EXPECT_EQ(almaty->secondsFromGMT(Instant(1898596800)), 18000);
}

TEST(SystemTimeZone, NamesThatCouldLeaveTheFolderAreNotZones) {
    const ZoneFolder folder(kMovedAlmaty);
    ASSERT_TRUE(folder.compiled());
    for (const char* id :
         {"../zones/Asia/Almaty", "Asia/../Asia/Almaty", "/etc/passwd", "Asia//Almaty", "Asia/", "rules.zi", "Asia"})
        EXPECT_FALSE(TimeZone::named(id)) << id;
}

// The rules of zones that changed after ICU's built-in data was made, as published in the tz
// database's news (2022b to 2024b), in January and July 2026 and around each change.
TEST(SystemTimeZone, ZonesChangedSince2022FollowThePublishedRules) {
    struct Row {
        const char* zone;
        double utc;
        int offset;
        bool dst;
        const char* local;
    };
    constexpr double kJanuary = 1768478400; // 2026-01-15 12:00 UTC
    constexpr double kJuly = 1784116800;    // 2026-07-15 12:00 UTC
    const Row rows[] = {
        // Kazakhstan: one zone of +05 from 1 March 2024 00:00 (+06), 2024-02-29 18:00 UTC.
        {"Asia/Almaty", kJanuary, 18000, false, "2026-01-15 17:00:00"},
        {"Asia/Almaty", kJuly, 18000, false, "2026-07-15 17:00:00"},
        {"Asia/Almaty", 1709229599, 21600, false, "2024-02-29 23:59:59"},
        {"Asia/Almaty", 1709229600, 18000, false, "2024-02-29 23:00:00"},
        // Greenland: -02 from 25 March 2023 (2023-03-26 01:00 UTC), summer time -01 from 2024.
        {"America/Nuuk", kJanuary, -7200, false, "2026-01-15 10:00:00"},
        {"America/Nuuk", kJuly, -3600, true, "2026-07-15 11:00:00"},
        {"America/Nuuk", 1679792399, -10800, false, "2023-03-25 21:59:59"},
        {"America/Nuuk", 1679792400, -7200, false, "2023-03-25 23:00:00"},
        // Fiji: no summer time since 2022, +12 all year.
        {"Pacific/Fiji", kJanuary, 43200, false, "2026-01-16 00:00:00"},
        {"Pacific/Fiji", kJuly, 43200, false, "2026-07-16 00:00:00"},
        // Egypt: summer time again since 2023 (from 2023-04-27 22:00 UTC that year).
        {"Africa/Cairo", kJanuary, 7200, false, "2026-01-15 14:00:00"},
        {"Africa/Cairo", kJuly, 10800, true, "2026-07-15 15:00:00"},
        {"Africa/Cairo", 1682632800, 10800, true, "2023-04-28 01:00:00"},
        // Mexico: no summer time after 30 October 2022 (07:00 UTC), -06 all year.
        {"America/Mexico_City", kJanuary, -21600, false, "2026-01-15 06:00:00"},
        {"America/Mexico_City", kJuly, -21600, false, "2026-07-15 06:00:00"},
        {"America/Mexico_City", 1667113199, -18000, true, "2022-10-30 01:59:59"},
        // Ittoqqortoormiit: -02 with summer time -01 from 31 March 2024 (01:00 UTC).
        {"America/Scoresbysund", kJanuary, -7200, false, "2026-01-15 10:00:00"},
        {"America/Scoresbysund", kJuly, -3600, true, "2026-07-15 11:00:00"},
        {"America/Scoresbysund", 1711846799, -3600, false, "2024-03-30 23:59:59"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.local);
        const auto zone = TimeZone::named(row.zone);
        ASSERT_TRUE(zone);
        const Instant at(row.utc);
        EXPECT_EQ(zone->secondsFromGMT(at), row.offset);
        EXPECT_EQ(zone->isDaylightSavingTime(at), row.dst);
        EXPECT_EQ(localTime(Calendar(*zone), at), row.local);
        EXPECT_EQ(formatted(*zone, at, "yyyy-MM-dd HH:mm:ss"), row.local);
    }
}

// ICU asks a zone for its offsets through several calls (split into standard and summer parts,
// from local wall-clock times); for every zone of the database they agree with the offset the
// program uses everywhere else.
TEST(SystemTimeZone, IcuSeesTheSameOffsetsForEveryZoneOfTheDatabase) {
    std::ifstream table(SystemTimeZone::databaseDirectory() + "/zone1970.tab");
    if (!table)
        GTEST_SKIP() << "no zone table in the system's tz database";
    std::vector<std::string> ids;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto first = line.find('\t');
        const auto second = line.find('\t', first + 1);
        const auto third = line.find('\t', second + 1);
        ids.push_back(line.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));
    }
    ASSERT_GT(ids.size(), 300u);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const auto zone = TimeZone::named(id);
        ASSERT_TRUE(zone);
        ASSERT_NE(zone->impl().system, nullptr);
        const icu::TimeZone& icu = icuTimeZone(*zone);
        int mismatches = 0;
        for (double t = 0; t < 2.2e9 && mismatches < 3; t += 86400.0 * 41 + 3607.0) {
            const Instant at(t);
            const int offset = zone->secondsFromGMT(at);
            int32_t raw = 0, dst = 0;
            UErrorCode status = U_ZERO_ERROR;
            icu.getOffset(t * 1000.0, false, raw, dst, status);
            int32_t localRaw = 0, localDst = 0;
            icu.getOffset((t + offset) * 1000.0, true, localRaw, localDst, status);
            const bool agrees = U_SUCCESS(status) && raw + dst == offset * 1000 && dst >= 0 &&
                                zone->isDaylightSavingTime(at) == (dst != 0);
            // A wall-clock time away from any change maps back to the same offset.
            const bool steady =
                zone->secondsFromGMT(at - 86400.0) == offset && zone->secondsFromGMT(at + 86400.0) == offset;
            const bool localAgrees = !steady || localRaw + localDst == offset * 1000;
            if (!agrees || !localAgrees) {
                ++mismatches;
                ADD_FAILURE() << "at " << t << ": " << offset << " s, ICU " << raw << "+" << dst << " ms, from local "
                              << localRaw << "+" << localDst << " ms";
            }
        }
    }
}

// A zone file whose headers ask for more than the file holds is no zone, and is refused before any of
// it is believed: a 2 KiB file whose second header asked for 1,516,856,883 characters of abbreviations
// took 1.26 GB. The refusals run in a child held to 256 MiB more than it has.
TEST(SystemTimeZone, AZoneFileAskingForMoreThanItHoldsIsRefusedUnread) {
    const ZoneFolder folder("Rule Test 2000 max - Mar lastSun 2:00 1:00 S\n"
                            "Rule Test 2000 max - Oct lastSun 3:00 0 -\n"
                            "Zone Test/Valid 1:00 Test CE%sT\n");
    ASSERT_TRUE(folder.compiled());
    const std::filesystem::path zones(std::getenv("TZDIR"));
    std::string valid;
    {
        std::ifstream in(zones / "Test/Valid", std::ios::binary);
        valid.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(valid.size(), 44u);
    ASSERT_TRUE(SystemTimeZone::countsFitTheFile(valid));
    const auto count = [&](std::size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(valid.data() + at);
        return std::uint64_t{b[0]} << 24 | std::uint64_t{b[1]} << 16 | std::uint64_t{b[2]} << 8 | b[3];
    };
    // The second header follows the first block (its 32-bit moments).
    const std::size_t second = 44 + count(32) * 5 + count(36) * 6 + count(40) + count(28) * 8 + count(24) + count(20);
    ASSERT_EQ(valid.compare(second, 4, "TZif"), 0);
    const auto withCount = [&](std::size_t at, std::uint32_t value) {
        std::string changed = valid;
        for (int i = 0; i < 4; ++i)
            changed[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
        return changed;
    };
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"abbreviation characters, 1,516,856,883", withCount(second + 40, 1516856883u)},
        {"transitions, 2^31 - 1", withCount(second + 32, 0x7FFFFFFFu)},
        {"leap seconds, 2^32 - 1 (negative to a signed reader)", withCount(second + 28, 0xFFFFFFFFu)},
        {"types of the first block", withCount(36, 0x10000000u)},
        {"one abbreviation character more than there is", withCount(second + 40, count(second + 40) + 1)},
        {"the file cut short in its second block", valid.substr(0, second + 50)},
        {"no second header", valid.substr(0, second)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_FALSE(SystemTimeZone::countsFitTheFile(cases[i].file));
        std::ofstream(zones / ("Test/Hostile" + std::to_string(i)), std::ios::binary) << cases[i].file;
    }
    const auto loadEachBounded = [&] {
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const rlim_t limit = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit bounded{limit, limit};
        ::setrlimit(RLIMIT_AS, &bounded);
        int loaded = 0;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            loaded += TimeZone::named("Test/Hostile" + std::to_string(i)).has_value();
        std::_Exit(loaded);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadEachBounded(), ::testing::ExitedWithCode(0), "");
    // The well-formed file reads (ICU knows no such zone: the rules are the file's).
    const auto zone = TimeZone::named("Test/Valid");
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->secondsFromGMT(Instant(1768478400)), 3600); // 2026-01-15
    EXPECT_EQ(zone->secondsFromGMT(Instant(1784116800)), 7200); // 2026-07-15
}

} // namespace
} // namespace tarvo
