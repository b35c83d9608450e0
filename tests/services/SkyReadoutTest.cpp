// The time screens' readout: position, the shown local day's rise and set, the day's path samples
// and the readout texts. Reference values from the sun's geometry: at the June solstice noon stands
// 90 - 51.48 + 23.44 = 61.96 degrees high at Greenwich, due south; in mid December (declination about
// -23.2 degrees) the sun's highest altitude at Tromso is about -2.9 degrees, below the -0.83 of a
// sunrise. London's sunrise (04:43 BST) and sunset (21:21 BST) that day are the Astronomical Almanac's
// low-precision formulas (tests/astronomy/almanac_sun_reference.py).
#include "platform/core/Angles.h"
#include "services/SkyReadout.h"

#include "astronomy/SunObject.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace tarvo {
namespace {

Calendar in(const char* zone) { return Calendar(*TimeZone::named(zone)); }

TEST(SkyReadout, PositionAndTheShownLocalDaysRiseAndSet) {
    const SunObject sun;
    const Calendar london = in("Europe/London");
    const Location greenwich(51.4779, 0.0);
    const SkyReadout noon = SkyReadout::at(sun, greenwich, london.dateFromComponents({2024, 6, 21, 13, 2, 0}), london);
    ASSERT_TRUE(noon.position);
    EXPECT_NEAR(noon.position->altitude() / kRadiansPerDegree, 62.0, 0.5);
    EXPECT_NEAR(noon.position->azimuth() / kRadiansPerDegree, 180.0, 1.5);
    ASSERT_TRUE(noon.rise && noon.set);
    EXPECT_EQ(london.components(*noon.rise).day, 21);
    EXPECT_EQ(london.components(*noon.rise).hour, 4);
    EXPECT_EQ(london.components(*noon.set).hour, 21);

    // The day is the calendar's own, with no zone lookup installed: 13 hours ahead of GMT the rise
    // and set are those of the shown local date, not of the GMT date it names.
    const Calendar tonga = in("Pacific/Tongatapu");
    const SkyReadout morning =
        SkyReadout::at(sun, Location(-21.14, -175.2), tonga.dateFromComponents({2024, 3, 10, 9, 0, 0}), tonga);
    ASSERT_TRUE(morning.rise && morning.set);
    EXPECT_EQ(tonga.components(*morning.rise).day, 10);
    EXPECT_EQ(tonga.components(*morning.set).day, 10);

    // polar night: no rise and no set, shown as the empty readout
    const Calendar tromso = in("Europe/Oslo");
    const SkyReadout night =
        SkyReadout::at(sun, Location(69.65, 18.96), tromso.dateFromComponents({2024, 12, 14, 12, 0, 0}), tromso);
    EXPECT_FALSE(night.rise);
    EXPECT_FALSE(night.set);
    EXPECT_EQ(degreesReadout(night.position->altitude()).back(), '\xB0');

    const SkyReadout none = SkyReadout::at(sun, greenwich, Instant(std::numeric_limits<double>::quiet_NaN()), london);
    EXPECT_FALSE(none.position || none.rise || none.set);
    EXPECT_EQ(degreesReadout(std::nullopt), kNoReadout);
    EXPECT_EQ(degreesReadout(std::nan("")), kNoReadout);
    EXPECT_EQ(degreesReadout(12.34 * kRadiansPerDegree), "12.3\u00B0");
    EXPECT_EQ(degreesReadout(-0.04 * kRadiansPerDegree), "-0.0\u00B0");
}

TEST(SkyReadout, DayPathSamplesRunFromLocalMidnightToTheNextOnShortAndLongDays) {
    const SunObject sun;
    const Location london(51.5, -0.12);
    const Calendar calendar = in("Europe/London");
    struct Case {
        DateComponents day;
        int step, last;
        std::size_t count;
        double hours; // from the first sample to the last
    } cases[] = {
        {{2024, 6, 21, 0, 0, 0}, 30, 24 * 60, 49, 24},
        {{2024, 3, 31, 0, 0, 0}, 60, 24 * 60, 25, 23}, // spring forward: a 23-hour day
        {{2024, 10, 27, 0, 0, 0}, 60, 24 * 60, 25, 25},
        {{2024, 6, 21, 0, 0, 0}, 60, 23 * 60, 24, 23},
    };
    for (const auto& c : cases) {
        const auto samples = dayPathSamples(sun, london, c.day, calendar, c.step, c.last);
        ASSERT_EQ(samples.size(), c.count) << c.day.day;
        EXPECT_EQ(calendar.components(samples.front().time).hour, 0);
        EXPECT_EQ(calendar.components(samples.front().time).day, c.day.day);
        EXPECT_DOUBLE_EQ((samples.back().time - samples.front().time) / 3600.0, c.hours) << c.day.day;
        for (const auto& s : samples)
            EXPECT_EQ(s.coordinate, sun.horizontalCoordinatesForTime(s.time, london));
    }
    EXPECT_TRUE(dayPathSamples(sun, london, cases[0].day, calendar, 0).empty());
}

} // namespace
} // namespace tarvo
