// The sun's day search with the gazetteer-backed zone lookup the application installs.
#if __has_include("platform/core/GazetteerTimeZoneLookup.h")
#include "astronomy/RiseSetSearch.h"
#include "astronomy/SunObject.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "SunTestSupport.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using testing::eventNear;
using testing::gmtInstant;
using testing::ScopedTimeZoneLookup;

TEST(SunRealZones, GazetteerZonesGiveTheLocalDayOfThePlace) {
    if (Gazetteer::shared().isEmpty()) {
        GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    }
    ScopedTimeZoneLookup lookup(std::make_shared<GazetteerTimeZoneLookup>());
    const SunObject sun;
    struct Case {
        const char* name;
        Location place;
        Instant query;
        int expectedOffset;
        Instant rise, transit, set;
    };
    const Case cases[] = {
        {"New York", Location(40.7128, -74.006), gmtInstant(2024, 6, 21, 16), -4 * 3600, gmtInstant(2024, 6, 21, 9, 25),
         gmtInstant(2024, 6, 21, 16, 58), gmtInstant(2024, 6, 22, 0, 31)},
        {"Sydney", Location(-33.8688, 151.2093), gmtInstant(2024, 1, 1, 22), 11 * 3600,
         gmtInstant(2023, 12, 31, 18, 47), gmtInstant(2024, 1, 1, 1, 58), gmtInstant(2024, 1, 1, 9, 9)},
        {"Greenwich", Location(51.4779, 0.0), gmtInstant(2024, 3, 20, 12), 0, gmtInstant(2024, 3, 20, 6, 2),
         gmtInstant(2024, 3, 20, 12, 7), gmtInstant(2024, 3, 20, 18, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RiseSetSearch::zoneOffsetForLocation(c.place, c.query), c.expectedOffset);
        const TRRiseSetTimes times = sun.riseSetTimesForDate(c.query, c.place);
        EXPECT_TRUE(eventNear(times.riseTime(), c.rise));
        EXPECT_TRUE(eventNear(times.transit(), c.transit));
        EXPECT_TRUE(eventNear(times.setTime(), c.set));
    }

    // On the day the clocks go forward in London the offset at the instant asked for holds all day:
    // at noon it is summer time, so the day runs from 23:00 GMT the evening before.
    const Location london(51.5074, -0.1278);
    const Instant noon = gmtInstant(2024, 3, 31, 12);
    EXPECT_EQ(RiseSetSearch::zoneOffsetForLocation(london, noon), 3600);
    EXPECT_EQ(RiseSetSearch::zoneOffsetForLocation(london, gmtInstant(2024, 3, 31, 0, 30)), 0);
    const TRSolarEphemeris record = sun.fullEphemerisForDate(noon, london);
    EXPECT_EQ(record.sunrise(),
              sun.altitudeTimesForDate(noon, london, -0.83333f, DayOffsets::constant(3600.0)).riseTime());
    EXPECT_TRUE(eventNear(record.sunrise(), gmtInstant(2024, 3, 31, 5, 37)));

    // At sea and for a coordinate off the globe the search still ends with a full or empty record.
    EXPECT_TRUE(sun.riseSetTimesForDate(noon, Location(0.0, -140.0)).transit());
    EXPECT_EQ(RiseSetSearch::zoneOffsetForLocation(Location(95.0, 0.0), noon), 0);
}

} // namespace
} // namespace tarvo
#endif
