// Time scales, sidereal time, frames and small helpers. Where the reference values come from:
// - Julian dates and sidereal times: the worked examples of Meeus, Astronomical Algorithms (2nd ed.):
//   7.a (1957 October 4.81), 12.a and 12.b (1987 April 10); the sidereal time at J2000 is the
//   constant term of the Astronomical Almanac's GMST formula (18.697374558 h).
// - ΔT: the polynomial expressions of Espenak and Meeus (Five Millennium Canon of Solar Eclipses,
//   NASA/TP-2006-214141) for 1986-2005 and 2005-2050, and their long-term parabola -20 + 32 u^2 elsewhere,
//   evaluated by hand at the middle of the month.
// - Obliquity: the Astronomical Almanac's low-precision 23.439 - 0.0000004 n degrees, with 23.4393 at J2000.
// - Shadow ratios: the cotangent of the altitude (cot 1 degree = 57.28996163).
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "SunTestSupport.h"
#include "platform/core/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tarvo {
namespace {

using testing::gmtInstant;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(AstroUtilitiesJulianDate, KnownInstantsDropSecondsAndLandOnMinutes) {
    struct Case {
        Instant instant;
        double julianDate;
    };
    const Case cases[] = {
        {gmtInstant(2000, 1, 1, 12, 0, 0), 2451545.0},       {gmtInstant(2000, 1, 1, 12, 0, 59.999), 2451545.0},
        {gmtInstant(2024, 3, 20, 0, 0, 0), 2460389.5},       {gmtInstant(1999, 12, 31, 18, 0, 0), 2451544.25},
        {gmtInstant(1987, 4, 10, 19, 21, 0), 2446896.30625}, {gmtInstant(1957, 10, 4, 19, 26, 24), 2436116.30972222},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AstroUtilities::julianDateForDate(c.instant), c.julianDate, 1e-8) << testing::describe(c.instant);
    }
    EXPECT_EQ(AstroUtilities::julianDateForDate(gmtInstant(2000, 1, 1, 12)), 2451545.0);
}

// The classic integer formula (367*Y - 7*(Y + (M+9)/12)/4 + 275*M/9 + D + 1721013.5) only knows the
// leap years of 1901-2099. Inside that span the engine gives exactly its value; outside it the engine
// stays on the Gregorian calendar, so a Julian date and its instant still convert back and forth.
TEST(AstroUtilitiesJulianDate, MatchesTheClassicFormulaInsideItsSpanAndRoundTripsEverywhere) {
    std::mt19937_64 rng(7);
    auto classic = [](const GmtDateTime& c) {
        const long y = static_cast<long>(c.year);
        const long integerPart = 367 * y - (7 * (y + (c.month + 9) / 12)) / 4 + (275 * c.month) / 9 + c.day;
        return static_cast<double>(integerPart) + 1721013.5 + c.hour / 24.0 + c.minute / 1440.0;
    };
    const double from1901 = gmtInstant(1900, 3, 1).secondsSince1970();
    const double to2100 = gmtInstant(2100, 3, 1).secondsSince1970();
    std::uniform_real_distribution<double> inside(from1901, to2100 - 1.0);
    for (int i = 0; i < 20000; ++i) {
        const Instant t(inside(rng));
        ASSERT_EQ(AstroUtilities::julianDateForDate(t), classic(*GmtCalendar::components(t))) << testing::describe(t);
    }

    std::uniform_real_distribution<double> wide(gmtInstant(-1000, 1, 1).secondsSince1970(),
                                                gmtInstant(3001, 1, 1).secondsSince1970());
    for (int i = 0; i < 20000; ++i) {
        const Instant t(wide(rng));
        // Back on the minute, or on the second before it where the Julian date's last bit falls short.
        const Instant minute(std::floor(t.secondsSince1970() / 60.0) * 60.0);
        const double lag = minute - AstroUtilities::dateForJulianDate(AstroUtilities::julianDateForDate(t));
        ASSERT_TRUE(lag == 0.0 || lag == 1.0) << testing::describe(t) << " lag " << lag;
    }
    // The first days the classic formula gets wrong.
    EXPECT_EQ(AstroUtilities::julianDateForDate(gmtInstant(2100, 3, 1)), 2488128.5);
    EXPECT_EQ(AstroUtilities::julianDateForDate(gmtInstant(1900, 2, 28)), 2415078.5);
    EXPECT_EQ(AstroUtilities::julianDateForDate(gmtInstant(-4712, 1, 1, 12)), 38.0); // proleptic Gregorian
}

TEST(AstroUtilitiesJulianDate, InstantsOfJulianDatesFallOnWholeSeconds) {
    EXPECT_EQ(AstroUtilities::dateForJulianDate(2451544.25), gmtInstant(1999, 12, 31, 18));
    EXPECT_EQ(AstroUtilities::dateForJulianDate(2451545.5), gmtInstant(2000, 1, 2, 0));
    EXPECT_EQ(AstroUtilities::dateForJulianDate(2451545.0), gmtInstant(2000, 1, 1, 12));
    // The fraction of a second is cut off, toward the earlier second.
    EXPECT_EQ(AstroUtilities::dateForJulianDate(2451545.0 + 1.9 / 86400.0), gmtInstant(2000, 1, 1, 12, 0, 1));

    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> jd(1355807.5, 2817152.5); // years -1000 to 3000
    for (int i = 0; i < 10000; ++i) {
        const double julianDate = jd(rng);
        const Instant t = AstroUtilities::dateForJulianDate(julianDate);
        ASSERT_TRUE(testing::isWholeSecond(t)) << julianDate;
        ASSERT_LE(std::fabs((t - AstroUtilities::dateForJulianDate(2451545.0)) / 86400.0 - (julianDate - 2451545.0)),
                  1.0 / 86400.0)
            << julianDate;
    }
}

TEST(AstroUtilitiesJulianDate, NonFiniteInputGivesNonFiniteOutput) {
    EXPECT_TRUE(std::isnan(AstroUtilities::julianDateForDate(Instant(kNaN))));
    EXPECT_TRUE(std::isnan(AstroUtilities::julianDateForDate(Instant(std::numeric_limits<double>::infinity()))));
    EXPECT_TRUE(std::isnan(AstroUtilities::julianDateForDate(Instant(1e300))));
    EXPECT_FALSE(AstroUtilities::dateForJulianDate(kNaN).isValid());
    EXPECT_FALSE(AstroUtilities::dateForJulianDate(-std::numeric_limits<double>::infinity()).isValid());
    EXPECT_TRUE(std::isnan(AstroUtilities::deltaTForTime(Instant(kNaN))));
    EXPECT_TRUE(std::isnan(AstroUtilities::obliquityForTime(Instant(kNaN))));
    EXPECT_TRUE(std::isnan(AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForTime(Instant(kNaN))));
}

TEST(AstroUtilitiesDeltaT, EachBranchWithoutSmoothingAtTheEdges) {
    struct Case {
        Instant instant;
        double seconds;
        double tolerance;
    };
    const Case cases[] = {
        {gmtInstant(2024, 1, 31, 23, 59), 73.90, 0.005}, // 2005-2050 polynomial
        {gmtInstant(2020, 7, 1), 71.90, 0.005},
        {gmtInstant(1900, 6, 10), 0.72, 0.005}, // long-term parabola
        {gmtInstant(2060, 1, 1), 164.38, 0.005},
        {gmtInstant(1985, 12, 31, 23, 59), 68.13, 0.01}, // last month of the parabola
        {gmtInstant(1986, 1, 1), 54.90, 0.01},           // first month of the 1986-2005 polynomial
        {gmtInstant(2000, 1, 1), 63.87, 0.01},
        {gmtInstant(1820, 1, 1), -20.0, 0.001},
        {gmtInstant(-1000, 6, 15), 25419.4, 0.1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AstroUtilities::deltaTForTime(c.instant), c.seconds, c.tolerance) << testing::describe(c.instant);
    }
    // Only the year and month count.
    EXPECT_EQ(AstroUtilities::deltaTForTime(gmtInstant(2024, 5, 1)),
              AstroUtilities::deltaTForTime(gmtInstant(2024, 5, 31, 23, 59, 59)));
}

TEST(AstroUtilitiesAngles, ReductionsKeepTheirRangesAndBothEndsOf180) {
    struct Case {
        double x;
        double r360;
        double r180;
    };
    const Case cases[] = {
        {540.0, 180.0, 180.0},   {190.0, 190.0, -170.0}, {-540.0, 180.0, -180.0},
        {-30.0, 330.0, -30.0},   {720.0, 0.0, 0.0},      {180.0, 180.0, 180.0},
        {-180.0, 180.0, -180.0}, {359.5, 359.5, -0.5},   {-720.25, 359.75, -0.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(normalizedAngle360(c.x), c.r360) << c.x;
        EXPECT_DOUBLE_EQ(normalizedAngle180(c.x), c.r180) << c.x;
    }
    // A tiny negative angle must not come back as a full turn.
    const double r = normalizedAngle360(-1e-20);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 360.0);
    EXPECT_TRUE(std::isnan(normalizedAngle360(kNaN)));
    EXPECT_TRUE(std::isnan(normalizedAngle180(std::numeric_limits<double>::infinity())));
}

TEST(AstroUtilitiesObliquity, ByJulianDateAndByWholeDaysOfAnInstant) {
    EXPECT_DOUBLE_EQ(AstroUtilities::obliquityForJulianDate(2451545.0), 23.4393 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(AstroUtilities::obliquityForJulianDate(2451545.0 + 36525.0),
                     (23.4393 - 0.01461) * kRadiansPerDegree);
    // Started days do not count, in both directions from 2000-01-01 12:00 GMT.
    EXPECT_DOUBLE_EQ(AstroUtilities::obliquityForTime(gmtInstant(2000, 1, 3, 0)),
                     AstroUtilities::obliquityForJulianDate(2451546.0));
    EXPECT_DOUBLE_EQ(AstroUtilities::obliquityForTime(gmtInstant(1999, 12, 31, 0)),
                     AstroUtilities::obliquityForJulianDate(2451544.0));
    EXPECT_DOUBLE_EQ(AstroUtilities::obliquityForTime(gmtInstant(2000, 1, 1, 0)), 23.4393 * kRadiansPerDegree);
}

TEST(AstroUtilitiesSiderealTime, GreenwichLocalAndMidnight) {
    EXPECT_NEAR(AstroUtilities::greenwichSiderealTimeForJulianDate(2451545.0), 18.697374558, 1e-9);
    // 1987-04-10 19:21 UT: 8h34m57.09s.
    EXPECT_NEAR(AstroUtilities::greenwichSiderealTimeForTime(gmtInstant(1987, 4, 10, 19, 21, 30)),
                8.0 + 34.0 / 60.0 + 57.09 / 3600.0, 2e-5);
    // 1987-04-10 0h UT: 13h10m46.3668s = 197.693195 degrees, whatever the time of that day.
    EXPECT_NEAR(AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForTime(gmtInstant(1987, 4, 10, 0)), 197.693195,
                1e-5);
    EXPECT_NEAR(AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForTime(gmtInstant(1987, 4, 10, 23, 59)),
                197.693195, 1e-5);
    EXPECT_NEAR(AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForTime(gmtInstant(1987, 4, 10, 12)),
                197.693195, 1e-5);
    for (int i = 0; i < 200; ++i) {
        const double g = AstroUtilities::greenwichSiderealTimeForJulianDate(2451545.0 - 1000.0 + i * 13.37);
        EXPECT_GE(g, 0.0);
        EXPECT_LT(g, 24.0);
    }
    // Local sidereal time is not reduced again.
    const double gst = AstroUtilities::greenwichSiderealTimeForJulianDate(2451545.0);
    EXPECT_DOUBLE_EQ(AstroUtilities::localSiderealTimeForJulianDate(2451545.0, 180.0), gst + 12.0);
    EXPECT_DOUBLE_EQ(AstroUtilities::localSiderealTimeForTime(gmtInstant(2000, 1, 1, 12), -90.0), gst - 6.0);
}

TEST(AstroUtilitiesFrames, EclipticToEquatorialRightAscensionRanges) {
    const EclipticCoordinate ecliptic(0.0, 350.0);
    const EquatorialCoordinate byJulianDate =
        AstroUtilities::equatorialCoordinatesForEclipticCoordinate(ecliptic, 2451545.0);
    const EquatorialCoordinate byInstant =
        AstroUtilities::equatorialCoordinatesForEclipticCoordinate(ecliptic, gmtInstant(2000, 1, 1, 12));
    EXPECT_GE(byJulianDate.rightAscension(), 0.0);
    EXPECT_LT(byJulianDate.rightAscension(), 2.0 * kPi);
    EXPECT_LT(byInstant.rightAscension(), 0.0);
    EXPECT_NEAR(byJulianDate.rightAscension(), byInstant.rightAscension() + 2.0 * kPi, 1e-12);
    EXPECT_DOUBLE_EQ(byJulianDate.declination(), byInstant.declination());

    // The summer solstice point: right ascension 6h, declination the obliquity.
    const EquatorialCoordinate solstice =
        AstroUtilities::equatorialCoordinatesForEclipticCoordinate(EclipticCoordinate(0.0, 90.0), 2451545.0);
    EXPECT_NEAR(solstice.rightAscension(), kPi / 2.0, 1e-12);
    EXPECT_NEAR(solstice.declination(), AstroUtilities::obliquityForJulianDate(2451545.0), 1e-12);
    // The north ecliptic pole sits at declination 90 - obliquity, right ascension 18h.
    const EquatorialCoordinate pole =
        AstroUtilities::equatorialCoordinatesForEclipticCoordinate(EclipticCoordinate(89.999999, 0.0), 2451545.0);
    EXPECT_NEAR(pole.declination(), kPi / 2.0 - AstroUtilities::obliquityForJulianDate(2451545.0), 1e-6);
    EXPECT_NEAR(pole.rightAscension(), 1.5 * kPi, 1e-6);
}

TEST(AstroUtilitiesFrames, HorizonDirectionsAndBothForms) {
    const double jd = 2451545.0;
    const double lstRadians = AstroUtilities::localSiderealTimeForJulianDate(jd, 0.0) * 15.0 * kRadiansPerDegree;
    // Hour angle -90 degrees on the equator: rising due east.
    const HorizontalCoordinate east = AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(
        EquatorialCoordinate(lstRadians + kPi / 2.0, 0.0), jd, Location(0.0, 0.0));
    EXPECT_NEAR(east.azimuth(), kPi / 2.0, 1e-9);
    EXPECT_NEAR(east.altitude(), 0.0, 1e-9);
    // Lower culmination of a star on the horizon at 45 degrees north: due north.
    const HorizontalCoordinate north = AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(
        EquatorialCoordinate(lstRadians + kPi, kPi / 4.0), jd, Location(45.0, 0.0));
    EXPECT_NEAR(north.altitude(), 0.0, 1e-9);
    EXPECT_TRUE(std::fabs(north.azimuth()) < 1e-9 || std::fabs(north.azimuth() - 2.0 * kPi) < 1e-9) << north.azimuth();
    // Upper culmination south of the zenith: due south.
    const HorizontalCoordinate south = AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(
        EquatorialCoordinate(lstRadians, 0.0), jd, Location(45.0, 0.0));
    EXPECT_NEAR(south.azimuth(), kPi, 1e-9);
    EXPECT_NEAR(south.altitude(), kPi / 4.0, 1e-9);
    // A body exactly in the zenith has altitude 90 degrees, not NaN.
    const HorizontalCoordinate zenith = AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(
        EquatorialCoordinate(lstRadians, 51.4779 * kRadiansPerDegree), jd, Location(51.4779, 0.0));
    EXPECT_NEAR(zenith.altitude(), kPi / 2.0, 1e-7);

    // The instant form gives the same as the Julian-date form for the same moment.
    const Location place(48.85, 2.35);
    const EquatorialCoordinate star(1.234, 0.4);
    const Instant t = gmtInstant(2024, 8, 7, 21, 13, 42);
    const HorizontalCoordinate a = AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(star, t, place);
    const HorizontalCoordinate b =
        AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(star, AstroUtilities::julianDateForDate(t), place);
    EXPECT_EQ(a, b);
    EXPECT_GE(a.azimuth(), 0.0);
    EXPECT_LE(a.azimuth(), 2.0 * kPi);
}

TEST(AstroUtilitiesHelpers, ShadowRatioOfACoordinateIsNeverNaNOrNegative) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double altitude;
        double ratio; // expected; kInf for an endless shadow
    };
    const Case cases[] = {
        {kPi / 4.0, 1.0}, {kRadiansPerDegree, 57.28996163},
        {0.0, kInf},      {-0.0, kInf},
        {-0.1, 0.0},      {kNaN, 0.0},
        {kInf, 0.0},      {-kInf, 0.0},
        {kPi / 2.0, 0.0}, {kPi / 2.0 + 0.1, 0.0},
    };
    for (const Case& c : cases) {
        const double r = AstroUtilities::shadowRatioForHorizontalCoordinate(HorizontalCoordinate(c.altitude, 0.0));
        EXPECT_FALSE(std::isnan(r)) << c.altitude;
        EXPECT_GE(r, 0.0) << c.altitude;
        if (std::isinf(c.ratio))
            EXPECT_TRUE(std::isinf(r)) << c.altitude;
        else
            EXPECT_NEAR(r, c.ratio, 1e-6) << c.altitude;
    }
}

TEST(AstroUtilitiesHelpers, ShadowRatioAndInterpolation) {
    EXPECT_NEAR(AstroUtilities::shadowRatioForAltitude(kPi / 4.0), 1.0, 1e-12);
    EXPECT_NEAR(AstroUtilities::shadowRatioForHorizontalCoordinate(HorizontalCoordinate(kPi / 6.0, 1.0)),
                std::sqrt(3.0), 1e-12);
    EXPECT_TRUE(std::isinf(AstroUtilities::shadowRatioForAltitude(0.0)));
    EXPECT_LT(AstroUtilities::shadowRatioForAltitude(-0.1), 0.0);

    // A parabola through the three values is reproduced, also beyond [-1, 1].
    auto parabola = [](double n) { return 2.0 * n * n - 3.0 * n + 5.0; };
    const double y[3] = {parabola(-1.0), parabola(0.0), parabola(1.0)};
    for (double n : {-1.0, -0.25, 0.0, 0.5, 1.0, 2.5}) {
        EXPECT_NEAR(AstroUtilities::interpolatedValueFromYValues(y, n), parabola(n), 1e-12) << n;
    }
}

} // namespace
} // namespace tarvo
