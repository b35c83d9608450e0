// The sun's kind and position. The longitude at J2000 is the Astronomical Almanac's low-precision
// formula for the Sun (section C; almanac_sun_reference.py beside this file); the equatorial position
// is Meeus' worked example 25.a (Astronomical Algorithms, 2nd ed.: right ascension 198.38083 degrees,
// declination -7.78507 degrees); at an equinox noon the sun stands 90 degrees less the latitude high.
#include "platform/core/Angles.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/SunObject.h"
#include "SunTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvo {
namespace {

using testing::gmtInstant;

// A kind that adds nothing: what the base itself answers.
class BareSkyObject : public SkyObject {};

TEST(SunObject, KindAndRiseSetAltitude) {
    SunObject sun;
    EXPECT_EQ(sun.skyObjectType(), SkyObjectTypeSun);
    sun.setSkyObjectType(SkyObjectTypeMoon);
    EXPECT_EQ(sun.skyObjectType(), SkyObjectTypeSun);
    const SkyObject& asBase = sun;
    EXPECT_EQ(asBase.skyObjectType(), SkyObjectTypeSun);

    EXPECT_EQ(SunObject::hValue(), -0.83333);
    for (const Instant t : {gmtInstant(-500, 1, 1), gmtInstant(2024, 6, 21, 13, 5), Instant(std::nan(""))}) {
        EXPECT_EQ(SunObject::hValueForTime(t), -0.83333);
        EXPECT_EQ(asBase.hValueForKindAtTime(t), -0.83333);
    }
    EXPECT_STREQ(SunObject::sunImage(), "sun_image");
}

TEST(SunObject, BaseGivesNoPositionAndAnEmptyRecord) {
    BareSkyObject bare;
    const Location place(51.4779, 0.0);
    EXPECT_FALSE(bare.horizontalCoordinatesForJulianDate(2451545.0, place));
    EXPECT_FALSE(bare.horizontalCoordinatesForTime(gmtInstant(2024, 1, 1), place));
    EXPECT_FALSE(bare.eclipticCoordinatesForJulianDate(2451545.0));
    EXPECT_FALSE(bare.eclipticCoordinatesForTime(gmtInstant(2024, 1, 1)));
    EXPECT_FALSE(bare.equatorialCoordinatesForJulianDate(2451545.0, place));
    EXPECT_EQ(bare.hValueForKindAtTime(gmtInstant(2024, 1, 1)), 0.0);
    EXPECT_EQ(bare.riseSetTimesForDate(gmtInstant(2024, 1, 1), place, DayOffsets::constant(0.0)), TRRiseSetTimes());
}

TEST(SunObject, PositionAtJ2000AndThroughTheFrames) {
    const SunObject sun;
    const auto ecliptic = sun.eclipticCoordinatesForJulianDate(2451545.0);
    ASSERT_TRUE(ecliptic);
    EXPECT_NEAR(ecliptic->eclipticLongitude(), 280.376, 0.001);
    EXPECT_EQ(ecliptic->eclipticLatitude(), 0.0);
    EXPECT_EQ(sun.eclipticCoordinatesForTime(gmtInstant(2000, 1, 1, 12)), ecliptic);

    // Equatorial position of the sun on 1992-10-13 0h (right ascension 198.38 deg, declination -7.785 deg).
    const auto equatorial = sun.equatorialCoordinatesForJulianDate(2448908.5, Location());
    ASSERT_TRUE(equatorial);
    EXPECT_NEAR(equatorial->rightAscension() / kRadiansPerDegree, 198.38, 0.02);
    EXPECT_NEAR(equatorial->declination() / kRadiansPerDegree, -7.785, 0.02);

    // At Greenwich at the March 2024 equinox noon the sun stands due south at 90 - 51.48 degrees.
    const auto noon = sun.horizontalCoordinatesForTime(gmtInstant(2024, 3, 20, 12, 7), Location(51.4779, 0.0));
    ASSERT_TRUE(noon);
    EXPECT_NEAR(noon->altitude() / kRadiansPerDegree, 90.0 - 51.4779, 0.2);
    EXPECT_NEAR(noon->azimuth() / kRadiansPerDegree, 180.0, 0.3);
}

TEST(SunObject, PositionsMoveInWholeMinuteSteps) {
    const SunObject sun;
    const Location place(40.7128, -74.006);
    const auto a = sun.horizontalCoordinatesForTime(gmtInstant(2024, 6, 21, 16, 58, 0), place);
    const auto b = sun.horizontalCoordinatesForTime(gmtInstant(2024, 6, 21, 16, 58, 59.9), place);
    const auto c = sun.horizontalCoordinatesForTime(gmtInstant(2024, 6, 21, 16, 59, 0), place);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, sun.horizontalCoordinatesForJulianDate(
                     AstroUtilities::julianDateForDate(gmtInstant(2024, 6, 21, 16, 58, 30)), place));
}

} // namespace
} // namespace tarvo
