// The moon's phases, illuminated fraction, age, phase names and pictures, and apsides.
//
// Where the reference values come from:
// - The worked examples are those of Meeus, Astronomical Algorithms (2nd ed.): 49.a, 49.b and 50.a.
// - Phase instants, illuminated fractions and ages are astronomy-engine 2.1.19 from npm (an
//   independent ephemeris), printed by astronomy_engine_reference.mjs beside this file; they agree
//   with the engine's series to the minute.
// - Apsis instants and distances are the series of Meeus chapters 50 and 47 evaluated from the
//   book's tables apart from the engine (meeus_moon_reference.py beside this file); astronomy-engine
//   puts the same apsides within three minutes and 11 km.
#include "SunTestSupport.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/LunarPhaseNames.h"
#include "astronomy/MoonObject.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>

namespace tarvo {
namespace {

using testing::gmtInstant;
using testing::kDay;

TEST(MoonPhases, PhaseSeriesReproducesTheWorkedExamples) {
    EXPECT_NEAR(MoonObject::newMoonForDate(gmtInstant(1977, 2, 17, 12)), 2443192.65118, 0.00001);
    EXPECT_NEAR(MoonObject::lastQuarterForDate(gmtInstant(2044, 1, 10)), 2467636.49186, 0.00001);
}

TEST(MoonPhases, PrincipalPhasesAroundTheMarch2024Equinox) {
    // astronomy-engine's instants, in universal time: the engine's series gives dynamical time and takes ΔT off.
    const Instant from = gmtInstant(2024, 3, 20, 12);
    const struct {
        const char* what;
        Instant found;
        Instant expected;
    } cases[] = {
        {"most recent new moon", MoonObject::mostRecentNewMoonForDate(from), gmtInstant(2024, 3, 10, 9, 0)},
        {"next full moon", MoonObject::nextFullMoonForDate(from), gmtInstant(2024, 3, 25, 7, 0)},
        {"next last quarter", MoonObject::nextLastQuarterForDate(from), gmtInstant(2024, 4, 2, 3, 15)},
        {"next new moon", MoonObject::nextNewMoonForDate(from), gmtInstant(2024, 4, 8, 18, 21)},
        {"next first quarter", MoonObject::nextFirstQuarterForDate(from), gmtInstant(2024, 4, 15, 19, 13)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.found - c.expected, 0.0, 60.0) << c.what;
        // Phase instants come from Julian dates and fall on whole seconds.
        EXPECT_EQ(c.found.secondsSince1970(), std::floor(c.found.secondsSince1970())) << c.what;
    }
}

TEST(MoonPhases, StateOfTheMoonAtKnownInstants) {
    const struct {
        Instant at;
        double fraction;
        double ageDays;
        const char* name;
        const char* picture;
    } cases[] = {
        {gmtInstant(2024, 3, 20, 12), 0.806, 10.12, "Waxing Gibbous", "moon_waxing_gibbous_4"},
        {gmtInstant(2024, 3, 25, 7), 0.9999, 14.92, "Full Moon", "moon_full"},
        // 90 s before the computed new moon: the age counts from the previous one.
        {gmtInstant(2024, 3, 10, 9), 0.0004, 29.42, "New Moon", "moon_new"},
        {gmtInstant(2024, 3, 29, 12), 0.0, 0.0, "Waning Gibbous", nullptr},
        {gmtInstant(2024, 4, 5, 12), 0.0, 0.0, "Waning Crescent", nullptr},
    };
    for (const auto& c : cases) {
        if (c.picture) {
            EXPECT_NEAR(MoonObject::illuminatedFractionForDate(c.at), c.fraction, 0.0005);
            EXPECT_NEAR(MoonObject::ageOfMoonForDate(c.at) / kDay, c.ageDays, 0.005);
            EXPECT_EQ(MoonObject::phaseImageForDate(c.at), c.picture);
        }
        EXPECT_EQ(MoonObject::phaseNameForDate(c.at), c.name);
    }
}

TEST(MoonPhases, NewMoonInTheSameMinuteStillCountsFromThePreviousOne) {
    // The computed new moon lies at 09:00:2x; 18 s later is after it but in the same minute.
    const Instant newMoon = MoonObject::mostRecentNewMoonForDate(gmtInstant(2024, 3, 20, 12));
    const Instant sameMinute = newMoon + 18.0;
    ASSERT_EQ(std::floor(newMoon.secondsSince1970() / 60.0), std::floor(sameMinute.secondsSince1970() / 60.0));
    EXPECT_GT(MoonObject::ageOfMoonForDate(sameMinute) / kDay, 29.0);
    // From the next minute on the new lunation counts.
    EXPECT_LT(MoonObject::ageOfMoonForDate(newMoon + 60.0) / kDay, 0.002);
}

TEST(MoonPhases, NameAndPictureBoundaries) {
    constexpr double kWaxing = 3.0 * kDay;
    constexpr double kWaning = 20.0 * kDay;
    const double below = [] { return std::nextafter(0.015, 0.0); }();
    const struct {
        double k;
        double age;
        const char* name;
        const char* picture;
    } cases[] = {
        {below, kWaxing, "New Moon", "moon_new"},
        {0.015, kWaxing, "Waxing Crescent", "moon_waxing_crescent_1"},
        {0.015, kWaning, "Waning Crescent", "moon_waning_crescent_1"},
        {0.09166666666666666, kWaxing, "Waxing Crescent", "moon_waxing_crescent_2"},
        {0.3983333333333333, kWaxing, "Waxing Crescent", "moon_waxing_crescent_6"},
        {0.13, kWaning, "Waning Crescent", "moon_waning_crescent_2"},
        {0.36, kWaning, "Waning Crescent", "moon_waning_crescent_4"},
        {std::nextafter(0.475, 0.0), kWaxing, "Waxing Crescent", "moon_waxing_crescent_6"},
        {0.475, kWaxing, "First Quarter", "moon_first_quarter"},
        {0.475, kWaning, "Last Quarter", "moon_last_quarter"},
        {0.525, kWaxing, "First Quarter", "moon_first_quarter"},
        {0.525, kWaning, "Last Quarter", "moon_last_quarter"},
        {std::nextafter(0.525, 1.0), kWaxing, "Waxing Gibbous", "moon_waxing_gibbous_1"},
        {0.616, kWaning, "Waning Gibbous", "moon_waning_gibbous_2"},
        {0.707, kWaxing, "Waxing Gibbous", "moon_waxing_gibbous_2"},
        {0.7070000000000001, kWaxing, "Waxing Gibbous", "moon_waxing_gibbous_3"},
        {0.889, kWaning, "Waning Gibbous", "moon_waning_gibbous_5"},
        {std::nextafter(0.98, 0.0), kWaxing, "Waxing Gibbous", "moon_waxing_gibbous_5"},
        {0.98, kWaxing, "Full Moon", "moon_full"},
        {0.98, kWaning, "Full Moon", "moon_full"},
        // The moon waxes below an age of 15 days.
        {0.3, std::nextafter(15.0 * kDay, 0.0), "Waxing Crescent", "moon_waxing_crescent_4"},
        {0.3, 15.0 * kDay, "Waning Crescent", "moon_waning_crescent_3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lunar_phase::phaseName(c.k, c.age), c.name) << c.k << " " << c.age;
        EXPECT_EQ(lunar_phase::phaseImage(c.k, c.age), c.picture) << c.k << " " << c.age;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(lunar_phase::phaseName(nan, kWaxing), "");
    EXPECT_EQ(lunar_phase::phaseImage(0.5, nan), "");
}

TEST(MoonPhases, SearchesBracketTheInstantOverTheCenturies) {
    // Year -1000 to 3000, one instant every 97.3 days with a changing time of day.
    const Instant start = gmtInstant(-1000, 1, 1);
    const Instant end = gmtInstant(3000, 12, 31);
    int checked = 0;
    for (Instant t = start; t < end; t += 97.3 * kDay + 3917.0) {
        const double jd = AstroUtilities::julianDateForDate(t);
        const Instant recent = MoonObject::mostRecentNewMoonForDate(t);
        ASSERT_TRUE(recent.isValid());
        EXPECT_LE(AstroUtilities::julianDateForDate(recent), jd);
        const double age = MoonObject::ageOfMoonForDate(t);
        EXPECT_GE(age, 0.0);
        EXPECT_LT(age, 30.0 * kDay);
        for (const Instant next : {MoonObject::nextNewMoonForDate(t), MoonObject::nextFirstQuarterForDate(t),
                                   MoonObject::nextFullMoonForDate(t), MoonObject::nextLastQuarterForDate(t)}) {
            ASSERT_TRUE(next.isValid());
            EXPECT_GE(next - t, -60.0);
            EXPECT_LT(next - t, 30.0 * kDay);
        }
        const Instant perigee = MoonObject::timeOfNextPerigeeFromDate(t);
        const Instant apogee = MoonObject::timeOfNextApogeeFromDate(t);
        // The first true apsis at or after the instant.
        for (const Instant apsis : {perigee, apogee}) {
            ASSERT_TRUE(apsis.isValid());
            EXPECT_GE(apsis - t, 0.0);
            EXPECT_LT(apsis - t, 30.0 * kDay);
        }
        ++checked;
    }
    EXPECT_GT(checked, 15000);
}

TEST(MoonPhases, InvalidInstantsGiveInvalidAnswers) {
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        const Instant t(bad);
        EXPECT_FALSE(MoonObject::mostRecentNewMoonForDate(t).isValid());
        EXPECT_FALSE(MoonObject::nextFullMoonForDate(t).isValid());
        EXPECT_FALSE(MoonObject::timeOfNextPerigeeFromDate(t).isValid());
        EXPECT_TRUE(std::isnan(MoonObject::ageOfMoonForDate(t)));
        EXPECT_EQ(MoonObject::phaseNameForDate(t), "");
    }
}

TEST(MoonApsides, NextApogeeAndPerigee) {
    const Instant from = gmtInstant(2024, 3, 20, 12);
    const Instant apogee = MoonObject::timeOfNextApogeeFromDate(from);
    const Instant perigee = MoonObject::timeOfNextPerigeeFromDate(from);
    EXPECT_NEAR(apogee - gmtInstant(2024, 3, 23, 15, 44), 0.0, 60.0);
    EXPECT_NEAR(MoonObject::distanceFromEarthForDate(apogee), 406295.0, 1.0);
    EXPECT_NEAR(perigee - gmtInstant(2024, 4, 7, 17, 53), 0.0, 60.0);
    EXPECT_NEAR(MoonObject::distanceFromEarthForDate(perigee), 358851.0, 1.0);

    // The apogee of October 1988 (mean lunation k = -148.5): JDE 2447442.3543, ΔT before it in universal time.
    const Instant apogee1988 = MoonObject::timeOfNextApogeeFromDate(gmtInstant(1988, 10, 1));
    EXPECT_NEAR(AstroUtilities::julianDateForDate(apogee1988) + AstroUtilities::deltaTForTime(apogee1988) / kDay,
                2447442.3543, 1.0 / 1440.0);
}

} // namespace
} // namespace tarvo
