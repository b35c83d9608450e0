#include "platform/core/BoundaryTimeZoneLookup.h"
#include "platform/core/Instant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

const BoundaryTimeZoneLookup& shippedLookup() {
    static const BoundaryTimeZoneLookup lookup;
    return lookup;
}

constexpr Instant kJanuary{1800014400.0}; // 2027-01-15 12:00 UTC
constexpr Instant kJuly{1815652800.0};    // 2027-07-15 12:00 UTC

} // namespace

// Places far from big towns, where a zone guessed from the nearest town goes wrong: the offset in
// minutes in January and in July, as the IANA tz database (2025b) gives them for the zone whose
// boundary holds the place; at sea, the nautical zone of the longitude (15 degrees an hour).
TEST(BoundaryTimeZoneLookup, HardPlacesInJanuaryAndJuly) {
    ASSERT_TRUE(shippedLookup().preload()) << shippedLookup().error();
    struct Case {
        const char* place;
        double lat, lon;
        int january, july; // minutes east of Greenwich
    };
    const Case cases[] = {
        {"Kiritimati", 1.87, -157.40, 14 * 60, 14 * 60},
        {"Kanton", -2.81, -171.67, 13 * 60, 13 * 60},
        {"Fakaofo, Tokelau", -9.38, -171.22, 13 * 60, 13 * 60},
        {"Kathmandu", 27.7172, 85.3240, 5 * 60 + 45, 5 * 60 + 45},
        {"Jumla, Nepal", 29.27, 82.18, 5 * 60 + 45, 5 * 60 + 45},
        {"Eucla", -31.68, 128.88, 8 * 60 + 45, 8 * 60 + 45},
        {"Uluru", -25.3444, 131.0369, 9 * 60 + 30, 9 * 60 + 30},
        {"Lord Howe Island", -31.5553, 159.0821, 11 * 60, 10 * 60 + 30},
        {"Chatham Islands", -43.95, -176.56, 13 * 60 + 45, 12 * 60 + 45},
        {"Nuku Hiva, Marquesas", -8.91, -140.10, -(9 * 60 + 30), -(9 * 60 + 30)},
        {"Utqiagvik", 71.29, -156.79, -9 * 60, -8 * 60},
        {"Pevek", 69.70, 170.31, 12 * 60, 12 * 60},
        {"Longyearbyen", 78.22, 15.65, 60, 120},
        {"Coyhaique (a zone newer than many systems' tz data)", -45.57, -72.07, -3 * 60, -3 * 60},
        {"mid-Atlantic", 20.0, -30.0, -2 * 60, -2 * 60},
        {"mid-Pacific", 10.0, -150.0, -10 * 60, -10 * 60},
        {"South Pacific west of the date line", -25.0, 179.9, 12 * 60, 12 * 60},
        {"South Pacific east of the date line", -25.0, -179.9, -12 * 60, -12 * 60},
    };
    for (const Case& c : cases) {
        const auto zone = shippedLookup().timeZoneForCoordinate(c.lat, c.lon);
        ASSERT_TRUE(zone) << c.place;
        EXPECT_EQ(zone->secondsFromGMT(kJanuary), c.january * 60)
            << c.place << " in January (" << zone->identifier() << ")";
        EXPECT_EQ(zone->secondsFromGMT(kJuly), c.july * 60) << c.place << " in July (" << zone->identifier() << ")";
    }
    EXPECT_EQ(shippedLookup().zoneIdentifierAt(20.0, -30.0), "");
    EXPECT_EQ(shippedLookup().timeZoneForCoordinate(20.0, -30.0)->identifier(), "Etc/GMT+2");
    EXPECT_NE(shippedLookup().source().find("ODbL"), std::string_view::npos);
}

TEST(BoundaryTimeZoneLookup, EdgesOfTheWorldAndInvalidCoordinates) {
    const auto& lookup = shippedLookup();
    for (const auto& [lat, lon] : {std::pair{90.0, 180.0}, {-90.0, -180.0}, {90.0, -180.0}, {-90.0, 180.0}, {0.0, 0.0}})
        EXPECT_TRUE(lookup.timeZoneForCoordinate(lat, lon)) << lat << ", " << lon;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [lat, lon] : {std::pair{nan, 0.0}, {0.0, nan}, {90.5, 0.0}, {0.0, -180.5}}) {
        EXPECT_FALSE(lookup.timeZoneForCoordinate(lat, lon)) << lat << ", " << lon;
        EXPECT_EQ(lookup.zoneIdentifierAt(lat, lon), "");
    }
}

// The file is looked for beside the program and under the install prefix, nowhere else (this test
// runs with TARVO_ZONE_FILE naming the build tree's copy).
TEST(BoundaryTimeZoneLookup, LooksBesideTheProgramAndUnderTheInstallPrefixOnly) {
    const auto files = BoundaryTimeZoneLookup::candidateFiles();
    ASSERT_EQ(files.size(), 2u);
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(files[0], (program.parent_path().parent_path() / "share/tarvo/timezones.bin").string());
    EXPECT_TRUE(files[1].ends_with("/share/tarvo/timezones.bin")) << files[1];
    EXPECT_FALSE(files[1].starts_with(program.parent_path().parent_path().parent_path().string())) << files[1];
}

namespace {

class FixedLookup : public TimeZoneLookup {
public:
    std::optional<TimeZone> timeZoneForCoordinate(double, double) const override { return TimeZone::fixedOffset(3600); }
};

class DamagedGridTest : public testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(shippedLookup().file(), std::ios::binary);
        original_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(original_.size(), 300000u) << shippedLookup().file();
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvo-zones-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string original_;
    std::filesystem::path dir_;
};

} // namespace

// The grid with its checksum made right again (as a converter would write a file with that content).
std::string sealed(std::string grid) {
    const std::uint32_t sum = BoundaryTimeZoneLookup::gridChecksum(grid);
    for (int i = 0; i < 4; ++i)
        grid[static_cast<std::size_t>(28 + i)] = static_cast<char>((sum >> (8 * i)) & 0xFFu);
    return grid;
}

std::string flipped(std::string grid, std::size_t at, int bit) {
    grid[at] = static_cast<char>(grid[at] ^ (1 << bit));
    return grid;
}

// A missing or damaged file is reported, never read out of bounds, and the fallback answers.
TEST_F(DamagedGridTest, IsReportedAndTheFallbackAnswers) {
    std::string badMagic = original_;
    badMagic[0] = 'X';
    std::string truncated = original_.substr(0, original_.size() - 16);
    // The last node's last child (three bytes, little-endian) points to a node or a zone that is not there.
    std::string wildEntry = original_;
    wildEntry.replace(wildEntry.size() - 3, 3, "\xf0\xff\xff");
    std::string wildZone = original_;
    wildZone.replace(wildZone.size() - 3, 3, std::string("\x88\x13\x00", 3)); // zone 5000
    // The earlier format: no checksum (its four bytes were 0).
    std::string unsealed = original_;
    unsealed[7] = '1';
    unsealed.replace(28, 4, std::string(4, '\0'));
    const std::size_t names = 32, entries = original_.size() - 1000;
    // Entries among the tiles (looked at several at a time) one past the last zone or node.
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(original_[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t tiles = 32 + u32(20) + u32(24);
    const std::uint32_t zoneCount = u32(12), nodeCount = u32(16), nodeBit = 0x800000;
    const auto withEntry = [&](std::size_t index, std::uint32_t entry) {
        std::string grid = original_;
        for (std::size_t i = 0; i < 3; ++i)
            grid[tiles + index * 3 + i] = static_cast<char>((entry >> (8 * i)) & 0xFFu);
        return sealed(grid);
    };
    struct Case {
        std::string file;
        const char* why;
    } const cases[] = {
        {(dir_ / "absent.bin").string(), "cannot be read"},
        {write("empty.bin", ""), "wrong size"},
        {write("magic.bin", badMagic), "not a time zone grid"},
        {write("old.bin", unsealed), "format 1, not 2"},
        {write("truncated.bin", truncated), "checksum"},
        // one bit, in a zone's name, in an entry, in the cells per degree of the header
        {write("name.bin", flipped(original_, names + 3, 2)), "checksum"},
        {write("entry.bin", flipped(original_, entries, 0)), "checksum"},
        {write("cells.bin", flipped(original_, 9, 0)), "checksum"},
        {write("sum.bin", flipped(original_, 30, 7)), "checksum"},
        {write("node.bin", wildEntry), "checksum"},
        // damage that came with a right checksum (a faulty converter) is still caught
        {write("node-sealed.bin", sealed(wildEntry)), "outside"},
        {write("zone-sealed.bin", sealed(wildZone)), "outside"},
        {write("tile-zone-sealed.bin", withEntry(1001, zoneCount)), "outside"},
        {write("tile-node-sealed.bin", withEntry(30002, nodeBit + nodeCount)), "outside"},
        {write("size-sealed.bin", sealed(truncated)), "do not add up"},
    };
    for (const Case& c : cases) {
        const BoundaryTimeZoneLookup bare(c.file);
        EXPECT_FALSE(bare.preload()) << c.file;
        EXPECT_NE(bare.error().find(c.why), std::string::npos) << bare.error();
        EXPECT_NE(bare.error().find(c.file), std::string::npos) << bare.error();
        EXPECT_FALSE(bare.timeZoneForCoordinate(48.85, 2.35));
        EXPECT_EQ(bare.zoneIdentifierAt(48.85, 2.35), "");

        const BoundaryTimeZoneLookup withFallback(c.file, std::make_shared<FixedLookup>());
        const auto answered = withFallback.timeZoneForCoordinate(48.85, 2.35);
        ASSERT_TRUE(answered);
        EXPECT_EQ(answered->secondsFromGMT(kJanuary), 3600);
    }
    // The untouched copy reads, and so does the shipped file sealed again: its checksum is right.
    EXPECT_EQ(sealed(original_), original_);
    const BoundaryTimeZoneLookup copy(write("good.bin", original_));
    EXPECT_TRUE(copy.preload()) << copy.error();
    EXPECT_EQ(copy.zoneIdentifierAt(-25.3444, 131.0369), "Australia/Darwin");
    // the last zone and the last node are inside
    for (const std::uint32_t last : {zoneCount - 1, nodeBit + nodeCount - 1}) {
        const BoundaryTimeZoneLookup edge(write("last.bin", withEntry(1001, last)));
        EXPECT_TRUE(edge.preload()) << edge.error();
    }
}

// A grid already read keeps answering as it was checked, whatever happens to its file: cut short or
// emptied in place (as `cp` over an installed file does on its way), 3.8 MB of it zeroed in place with
// its size kept (Singapore then read as sea, an hour off), or replaced by a damaged file. The file on
// disk is never read again: a mapping of it took the program down with SIGBUS, or used what no
// checksum had seen.
TEST_F(DamagedGridTest, AGridChangedUnderneathKeepsAnsweringAsChecked) {
    const auto change = [](const std::string& path, std::size_t keep, std::size_t zeroed) {
        std::filesystem::resize_file(path, keep);
        if (zeroed > 0)
            std::ofstream(path, std::ios::binary | std::ios::in) << std::string(zeroed, '\0');
    };
    const std::size_t size = original_.size();
    const struct {
        const char* name;
        std::size_t keep, zeroed;
    } cases[] = {
        {"truncated to 4096 bytes", 4096, 0},
        {"emptied", 0, 0},
        {"3.8 MB zeroed in place, same size", size, 3800000},
        {"cut to half its size", size / 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write("changed.bin", original_);
        const BoundaryTimeZoneLookup lookup(file);
        ASSERT_TRUE(lookup.preload()) << lookup.error();
        std::vector<std::string> before;
        for (int lat = -89; lat <= 89; lat += 2)
            for (int lon = -179; lon <= 179; lon += 2)
                before.emplace_back(lookup.zoneIdentifierAt(lat, lon));
        ASSERT_EQ(lookup.zoneIdentifierAt(1.29, 103.85), "Asia/Singapore");

        change(file, c.keep, c.zeroed);
        ASSERT_EQ(std::filesystem::file_size(file), c.keep);
        std::size_t i = 0, differ = 0;
        for (int lat = -89; lat <= 89; lat += 2)
            for (int lon = -179; lon <= 179; lon += 2)
                differ += lookup.zoneIdentifierAt(lat, lon) != before[i++];
        EXPECT_EQ(differ, 0u);
        const auto singapore = lookup.timeZoneForCoordinate(1.29, 103.85);
        ASSERT_TRUE(singapore);
        EXPECT_EQ(singapore->identifier(), "Asia/Singapore");
        EXPECT_EQ(singapore->secondsFromGMT(kJanuary), 8 * 3600);
        EXPECT_TRUE(lookup.error().empty()) << lookup.error();
    }
}
