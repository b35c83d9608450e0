// The moon's position, distance, rise/set altitude and its rise, transit and set.
//
// Where the reference values come from: the 1992 distance is Meeus' worked example 47.a
// (Astronomical Algorithms, 2nd ed.); the position at J2000 is the low-precision method of
// P. Schlyter ("How to compute planetary positions"), which the engine follows, worked out apart
// from it by meeus_moon_reference.py beside this file (astronomy-engine puts the moon 0.03 degrees
// further east); the Greenwich rise, transit and set are astronomy-engine 2.1.19 from npm, printed
// by astronomy_engine_reference.mjs.
#include "platform/core/Angles.h"
#include "SunTestSupport.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/LunarPosition.h"
#include "astronomy/MoonObject.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarvo {
namespace {

using testing::gmtInstant;

class MoonPosition : public ::testing::Test {};

TEST_F(MoonPosition, DistanceMatchesTheWorkedExampleOf1992) {
    const Instant t = gmtInstant(1992, 4, 11, 23, 59);
    const double jde = AstroUtilities::julianDateForDate(t) + AstroUtilities::deltaTForTime(t) / 86400.0;
    EXPECT_NEAR(jde, 2448724.5, 2.0 / 86400.0);
    EXPECT_NEAR(MoonObject::distanceFromEarthForDate(t), 368409.7, 0.5);
}

TEST_F(MoonPosition, GeocentricPositionAtJ2000) {
    const MoonObject moon;
    const auto ecliptic = moon.eclipticCoordinatesForJulianDate(2451545.0);
    ASSERT_TRUE(ecliptic);
    EXPECT_NEAR(ecliptic->eclipticLongitude(), -136.65, 0.01);
    EXPECT_NEAR(ecliptic->eclipticLatitude(), 5.18, 0.01);
    EXPECT_NEAR(lunarPositionForJulianDate(2451545.0).parallaxDistance, 63.06, 0.01);

    // The instant form goes through the Julian date of the instant.
    const auto fromTime = moon.eclipticCoordinatesForTime(gmtInstant(2000, 1, 1, 12));
    ASSERT_TRUE(fromTime);
    EXPECT_EQ(*fromTime, *ecliptic);
}

TEST_F(MoonPosition, RiseAndSetAltitudeFollowsTheDistance) {
    EXPECT_NEAR(MoonObject::hValueForTime(gmtInstant(2024, 1, 1, 12)), 0.090, 0.001);
    // Over a few months it stays between its apogee and perigee values, and the body answers
    // with the moon's value through the base type.
    const MoonObject moon;
    const SkyObject& body = moon;
    for (int day = 0; day < 120; ++day) {
        const Instant t = gmtInstant(2024, 1, 1) + day * 86400.0;
        const double h0 = MoonObject::hValueForTime(t);
        EXPECT_GT(h0, 0.085);
        EXPECT_LT(h0, 0.185);
        EXPECT_EQ(body.hValueForKindAtTime(t), h0);
    }
}

TEST_F(MoonPosition, KindIsMoonWhateverIsStored) {
    MoonObject moon;
    moon.setSkyObjectType(SkyObjectTypeSun);
    const SkyObject& body = moon;
    EXPECT_EQ(body.skyObjectType(), SkyObjectTypeMoon);
}

TEST_F(MoonPosition, RiseTransitAndSetAtGreenwich) {
    const MoonObject moon;
    const Location greenwich(51.4779, 0.0);
    // Any instant of the GMT day gives the same day's events.
    for (const Instant query :
         {gmtInstant(2024, 3, 20, 0, 0), gmtInstant(2024, 3, 20, 12), gmtInstant(2024, 3, 20, 23, 59)}) {
        const TRRiseSetTimes times = moon.riseSetTimesForDate(query, greenwich, DayOffsets::constant(0.0));
        ASSERT_TRUE(times.riseTime() && times.transit() && times.setTime());
        EXPECT_NEAR(*times.riseTime() - gmtInstant(2024, 3, 20, 12, 49), 0.0, 90.0);
        EXPECT_NEAR(*times.transit() - gmtInstant(2024, 3, 20, 21, 12), 0.0, 90.0);
        EXPECT_NEAR(*times.setTime() - gmtInstant(2024, 3, 20, 4, 55), 0.0, 90.0);
    }
}

TEST_F(MoonPosition, TopocentricAltitudeLiesBelowTheGeocentricOne) {
    const MoonObject moon;
    const Location places[] = {{51.4779, 0.0}, {-33.8688, 151.2093}, {0.0, -78.5}, {78.2232, 15.6267}};
    double largest = 0.0;
    for (const Location& place : places) {
        for (int hour = 0; hour < 24 * 30; hour += 7) {
            const Instant t = gmtInstant(2024, 3, 1) + hour * 3600.0;
            const auto topocentric = moon.horizontalCoordinatesForTime(t, place);
            ASSERT_TRUE(topocentric);

            const LunarPosition p = lunarPositionForJulianDate(AstroUtilities::julianDateForDate(t));
            const auto equatorial = AstroUtilities::equatorialCoordinatesForEclipticCoordinate(
                EclipticCoordinate(p.eclipticLatitude, p.eclipticLongitude), t);
            const auto geocentric = AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(equatorial, t, place);

            const double drop = geocentric.altitude() - topocentric->altitude();
            const double parallax = std::asin(1.0 / p.parallaxDistance);
            EXPECT_GE(drop, 0.0);
            EXPECT_NEAR(drop, parallax * std::cos(geocentric.altitude()), 1e-12);
            EXPECT_LT(drop, 1.05 * kRadiansPerDegree);
            EXPECT_EQ(topocentric->azimuth(), geocentric.azimuth());
            largest = std::max(largest, drop);
        }
    }
    EXPECT_GT(largest, 0.9 * kRadiansPerDegree); // close to the horizon the whole parallax applies
}

TEST_F(MoonPosition, PositionChangesInWholeMinuteSteps) {
    const MoonObject moon;
    const Location place(48.85, 2.35);
    const auto a = moon.horizontalCoordinatesForTime(gmtInstant(2024, 5, 5, 10, 30, 0), place);
    const auto b = moon.horizontalCoordinatesForTime(gmtInstant(2024, 5, 5, 10, 30, 59.9), place);
    const auto c = moon.horizontalCoordinatesForTime(gmtInstant(2024, 5, 5, 10, 31, 0), place);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*a, *b);
    EXPECT_NE(*a, *c);

    // The Julian-date form gives the same place in the sky.
    const auto d = moon.horizontalCoordinatesForJulianDate(
        AstroUtilities::julianDateForDate(gmtInstant(2024, 5, 5, 10, 30)), place);
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->altitude(), a->altitude(), 1e-6);
    EXPECT_NEAR(std::remainder(d->azimuth() - a->azimuth(), 2 * std::numbers::pi), 0.0, 1e-6);
}

TEST_F(MoonPosition, KeplersEquationIsSolvedAndAlwaysEnds) {
    // Solutions satisfy E - e sin E = M (degrees) within the stopping tolerance.
    for (double e : {0.0, 0.0549, 0.3, 0.9}) {
        for (double M = 0.0; M < 360.0; M += 15.0) {
            const double E = MoonObject::eccentricAnomalyForMeanAnomaly(M, e);
            EXPECT_NEAR(E - kDegreesPerRadian * e * std::sin(E * kRadiansPerDegree), M, e > 0.5 ? 0.01 : 0.001)
                << e << " " << M;
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(MoonObject::eccentricAnomalyForMeanAnomaly(nan, 0.0549)));
    EXPECT_TRUE(std::isnan(MoonObject::eccentricAnomalyForMeanAnomaly(10.0, nan)));
    // An eccentricity of 1 or more does not converge; the solver still returns.
    MoonObject::eccentricAnomalyForMeanAnomaly(200.0, 1.5);
}

TEST_F(MoonPosition, NotANumberFlowsThroughWithoutHanging) {
    const MoonObject moon;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto h = moon.horizontalCoordinatesForTime(Instant(nan), Location(51.5, 0.0));
    ASSERT_TRUE(h);
    EXPECT_TRUE(std::isnan(h->altitude()));
    EXPECT_TRUE(std::isnan(MoonObject::distanceFromEarthForDate(Instant(nan))));
    EXPECT_TRUE(std::isnan(MoonObject::hValueForTime(Instant(nan))));
}

} // namespace
} // namespace tarvo
