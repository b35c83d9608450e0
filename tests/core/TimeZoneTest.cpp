/*
 * Tests the TimeZone wrapper: named zones against their 2024 offsets and daylight flags, the
 * switch at a transition instant, rejection of unknown identifiers, fixed offsets with clamping
 * and equality, and non-finite instants. It also checks that setting the process-wide default zone
 * moves ICU's default too, including under concurrent readers and writers, and that a shared
 * TimeZoneLookup can be installed and removed. The two tests that change global state put the
 * earlier value back at the end.
 */
#include "platform/core/TimeZone.h"
#include "platform/core/TimeZoneIcu.h"
#include "platform/core/TimeZoneLookup.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <cmath>
#include <thread>
#include <vector>

namespace tarvo {
namespace {

// Offsets and transitions are those of the IANA tz database for 2024 (`zdump -v -c 2024,2025 Europe/Paris`
// lists them). 2024-01-15 12:00 UTC and 2024-07-15 12:00 UTC.
constexpr Instant kJanuary(1705320000.0);
constexpr Instant kJuly(1721044800.0);

TEST(TimeZone, OffsetsAndDaylightSavingAcrossTheYear) {
    struct Case {
        const char* id;
        int januaryOffset, julyOffset;
        bool januaryDst, julyDst;
    };
    const Case cases[] = {
        {"Europe/Paris", 3600, 7200, false, true},
        {"America/New_York", -18000, -14400, false, true},
        {"Australia/Sydney", 39600, 36000, true, false}, // southern summer in January
        {"Asia/Kolkata", 19800, 19800, false, false},
        {"Etc/GMT+5", -18000, -18000, false, false}, // POSIX sign: west of Greenwich
        {"UTC", 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto zone = TimeZone::named(c.id);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->identifier(), c.id);
        EXPECT_EQ(zone->secondsFromGMT(kJanuary), c.januaryOffset);
        EXPECT_EQ(zone->secondsFromGMT(kJuly), c.julyOffset);
        EXPECT_EQ(zone->isDaylightSavingTime(kJanuary), c.januaryDst);
        EXPECT_EQ(zone->isDaylightSavingTime(kJuly), c.julyDst);
    }
}

// The transition is 02:00 local standard time. One second earlier, the offset is still +3600; at
// the instant itself it is already +7200.
TEST(TimeZone, SwitchesAtTheTransitionInstant) {
    const auto paris = *TimeZone::named("Europe/Paris");
    const Instant change(1711846800.0); // 2024-03-31 01:00 UTC
    EXPECT_EQ(paris.secondsFromGMT(change - 1.0), 3600);
    EXPECT_EQ(paris.secondsFromGMT(change), 7200);
}

TEST(TimeZone, UnknownIdentifiersGiveNothing) {
    for (const char* id : {"Mars/Olympus_Mons", "", "Europe/Pariss", "not a zone", "\xff\xfe"})
        EXPECT_FALSE(TimeZone::named(id)) << id;
}

TEST(TimeZone, FixedOffsetsAndEquality) {
    const auto india = TimeZone::fixedOffset(19800);
    EXPECT_EQ(india.identifier(), "GMT+05:30");
    EXPECT_EQ(india.secondsFromGMT(kJuly), 19800);
    // The offset keeps its seconds rather than rounding to whole minutes: -3600 - 1800 - 7 gives
    // -5407.
    EXPECT_EQ(TimeZone::fixedOffset(-3600 - 1800 - 7).secondsFromGMT(kJuly), -5407);
    EXPECT_EQ(TimeZone::fixedOffset(0), TimeZone::gmt());
    // A default-constructed zone acts like GMT and reports an offset of 0.
    EXPECT_EQ(TimeZone().secondsFromGMT(kJuly), 0);
    // Absurd offsets are held at 18 hours rather than overflowing.
    EXPECT_EQ(TimeZone::fixedOffset(1 << 30).secondsFromGMT(kJuly), 18 * 3600);

    EXPECT_EQ(*TimeZone::named("Europe/Paris"), *TimeZone::named("Europe/Paris"));
    EXPECT_FALSE(*TimeZone::named("Europe/Paris") == *TimeZone::named("Europe/Berlin"));
}

TEST(TimeZone, NonFiniteInstantsGiveTheStandardOffset) {
    const auto paris = *TimeZone::named("Europe/Paris");
    // NaN and infinity both fall back to Paris's standard +3600, not July's daylight-saving 7200.
    EXPECT_EQ(paris.secondsFromGMT(Instant(NAN)), 3600);
    EXPECT_EQ(paris.secondsFromGMT(Instant(INFINITY)), 3600);
    EXPECT_FALSE(paris.isDaylightSavingTime(Instant(NAN)));
}

TEST(TimeZone, DefaultZoneAlsoMovesIcusDefault) {
    const TimeZone before = TimeZone::defaultZone();
    TimeZone::setDefaultZone(*TimeZone::named("Asia/Tokyo"));
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Asia/Tokyo");
    std::unique_ptr<icu::TimeZone> icuDefault(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    icuDefault->getID(id);
    EXPECT_EQ(id, icu::UnicodeString("Asia/Tokyo"));

    // Readers and writers from several threads at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Odd threads use Paris and even threads use New York. Each in turn becomes the
            // default every tenth pass.
            const auto zone = *TimeZone::named(t % 2 ? "Europe/Paris" : "America/New_York");
            for (int i = 0; i < 200; ++i) {
                if (i % 10 == 0)
                    TimeZone::setDefaultZone(zone);
                const int offset = TimeZone::defaultZone().secondsFromGMT(kJuly);
                // In July, Paris is at +7200 and New York at -14400, so any default read during
                // the race must give one of the two.
                EXPECT_TRUE(offset == 7200 || offset == -14400);
            }
        });
    for (auto& t : threads)
        t.join();
    // Puts back the zone saved at the start, so tests that run later see an unchanged default.
    TimeZone::setDefaultZone(before);
}

class FixedLookup : public TimeZoneLookup {
public:
    // Ignores both coordinates and answers GMT for every point.
    std::optional<TimeZone> timeZoneForCoordinate(double, double) const override { return TimeZone::gmt(); }
};

TEST(TimeZoneLookup, SharedLookupCanBeInstalledAndRemoved) {
    // Saved so the lookup that was installed before this test can be restored at its end.
    const auto previous = TimeZoneLookup::shared();
    auto lookup = std::make_shared<FixedLookup>();
    TimeZoneLookup::setShared(lookup);
    EXPECT_EQ(TimeZoneLookup::shared(), lookup);
    // Passing nullptr clears the shared lookup, and shared() then returns nullptr.
    TimeZoneLookup::setShared(nullptr);
    EXPECT_EQ(TimeZoneLookup::shared(), nullptr);
    TimeZoneLookup::setShared(previous);
}

} // namespace
} // namespace tarvo
