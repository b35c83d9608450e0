// The sun's day search in the zones the gazetteer-backed lookup gives. Reference times: the
// Astronomical Almanac's low-precision formulas for the Sun, reproduced by almanac_sun_reference.py.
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

// The application's path: the gazetteer gives the place's zone, the zone the day's offsets.
TEST(SunRealZones, GazetteerZonesGiveTheLocalDayOfThePlace) {
    if (Gazetteer::shared().isEmpty()) {
        GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    }
    const GazetteerTimeZoneLookup lookup;
    const auto zoneAt = [&lookup](const Location& place) {
        return lookup.timeZoneForCoordinate(place.latitude(), place.longitude());
    };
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
        const auto zone = zoneAt(c.place);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->secondsFromGMT(c.query), c.expectedOffset);
        const TRRiseSetTimes times = sun.riseSetTimesForDate(c.query, c.place, DayOffsets::forZone(*zone, c.query));
        EXPECT_TRUE(eventNear(times.riseTime(), c.rise));
        EXPECT_TRUE(eventNear(times.transit(), c.transit));
        EXPECT_TRUE(eventNear(times.setTime(), c.set));
    }

    // The day the clocks go forward in London starts at 00:00 GMT and ends at 23:00 GMT.
    const Location london(51.5074, -0.1278);
    const Instant noon = gmtInstant(2024, 3, 31, 12);
    const DayOffsets changeDay = DayOffsets::forZone(*zoneAt(london), noon);
    EXPECT_EQ(changeDay.atStart, 0.0);
    EXPECT_EQ(changeDay.atEnd, 3600.0);
    const TRSolarEphemeris record = sun.fullEphemerisForDate(noon, london, changeDay);
    EXPECT_EQ(record.sunrise(), sun.altitudeTimesForDate(noon, london, -0.83333f, changeDay).riseTime());
    EXPECT_TRUE(eventNear(record.sunrise(), gmtInstant(2024, 3, 31, 5, 37)));

    // At sea the nautical zone gives the day; a coordinate off the globe has no zone.
    const Location pacific(0.0, -140.0);
    const auto sea = zoneAt(pacific);
    ASSERT_TRUE(sea);
    EXPECT_TRUE(sun.riseSetTimesForDate(noon, pacific, DayOffsets::forZone(*sea, noon)).transit());
    EXPECT_FALSE(zoneAt(Location(95.0, 0.0)));
}

} // namespace
} // namespace tarvo
#endif
