// The moon's day near the poles, on the days the clocks change and far east, and the next apsis:
// each checked against a brute-force walk over the engine's own position and distance series. The
// Tromso and New York times and the Anadyr age are astronomy-engine 2.1.19 from npm, printed by
// astronomy_engine_reference.mjs beside this file.
#include "SunTestSupport.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/MoonObject.h"
#include "platform/core/Angles.h"
#include "platform/core/TimeZone.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tarvo {
namespace {

using testing::eventNear;
using testing::gmtInstant;
using testing::kDay;
using testing::kHour;

// The moon's topocentric altitude (degrees) less the altitude its centre has at rise and set: the
// upper limb on the horizon with the standard refraction.
double aboveRiseAltitude(const Location& place, Instant t) {
    const double jd = AstroUtilities::julianDateForDate(t);
    const double altitude = MoonObject().horizontalCoordinatesForJulianDate(jd, place)->altitude() * kDegreesPerRadian;
    const double distance = MoonObject::distanceFromEarthForDate(t);
    const double parallax = std::asin(6378.14 / distance) * kDegreesPerRadian;
    return altitude - (0.7275 * parallax - 0.5666666) + parallax;
}

struct Crossings {
    std::vector<Instant> rises;
    std::vector<Instant> sets;
};

// Every rise and set in [from, to), found by stepping the altitude every two minutes.
Crossings crossingsBetween(const Location& place, Instant from, Instant to) {
    Crossings found;
    constexpr double step = 120.0;
    double before = aboveRiseAltitude(place, from);
    for (Instant t = from + step; t < to + step; t += step) {
        const double now = aboveRiseAltitude(place, t);
        if ((before < 0.0) != (now < 0.0)) {
            const Instant at = t - step * now / (now - before);
            if (at >= from && at < to)
                (before < 0.0 ? found.rises : found.sets).push_back(at);
        }
        before = now;
    }
    return found;
}

TEST(MoonNearThePoles, TromsoDaysWithTheMoonUpForAFewHours) {
    const Location tromso(69.65, 18.96);
    const struct {
        int year, month, day;
        Instant rise, set;
    } cases[] = {
        {2026, 12, 13, gmtInstant(2026, 12, 13, 12, 34), gmtInstant(2026, 12, 13, 16, 2)}, // 13:34-17:02 CET
        {2026, 10, 19, gmtInstant(2026, 10, 19, 17, 1), gmtInstant(2026, 10, 19, 18, 25)}, // 19:01-20:25 CEST
    };
    for (const auto& c : cases) {
        const TRRiseSetTimes times =
            MoonObject().riseSetTimesForDate(gmtInstant(c.year, c.month, c.day, 12), tromso,
                                             testing::zoneDay("Europe/Oslo", gmtInstant(c.year, c.month, c.day, 12)));
        EXPECT_TRUE(eventNear(times.riseTime(), c.rise, 90.0)) << c.month << "-" << c.day;
        EXPECT_TRUE(eventNear(times.setTime(), c.set, 90.0)) << c.month << "-" << c.day;
    }
}

// Over a stretch of days the search finds every first rise and set of each local day and
// reports none that did not happen.
TEST(MoonNearThePoles, EveryRiseAndSetOfAStretchOfDaysAndNoneInvented) {
    const struct {
        const char* zone;
        Location place;
        int year, month;
    } places[] = {
        {"Europe/Oslo", Location(69.65, 18.96), 2026, 10}, // Tromso
        {"Arctic/Longyearbyen", Location(78.22, 15.65), 2025, 1},
    };
    for (const auto& p : places) {
        const TimeZone zone = *TimeZone::named(p.zone);
        int events = 0;
        for (int d = 1; d <= 75; ++d) {
            const Instant query = gmtInstant(p.year, p.month, d, 12);
            const DayOffsets offsets = DayOffsets::forZone(zone, query);
            const auto date = GmtCalendar::date(query);
            const Instant start = gmtInstant(date->year, date->month, date->day) - offsets.atStart;
            const Instant end = gmtInstant(date->year, date->month, date->day + 1) - offsets.atEnd;
            const Crossings truth = crossingsBetween(p.place, start, end);
            const TRRiseSetTimes times = MoonObject().riseSetTimesForDate(query, p.place, offsets);
            SCOPED_TRACE(std::string(p.zone) + " " + testing::describe(query));
            ASSERT_EQ(times.riseTime().has_value(), !truth.rises.empty()) << testing::describe(times.riseTime());
            ASSERT_EQ(times.setTime().has_value(), !truth.sets.empty()) << testing::describe(times.setTime());
            if (times.riseTime()) {
                EXPECT_TRUE(eventNear(times.riseTime(), truth.rises.front(), 120.0));
            }
            if (times.setTime()) {
                EXPECT_TRUE(eventNear(times.setTime(), truth.sets.front(), 120.0));
            }
            events += int(truth.rises.size() + truth.sets.size());
        }
        EXPECT_GT(events, 40) << p.zone;
    }
}

TEST(MoonOnClockChangeDays, EachDayIsBoundedByItsOwnOffsets) {
    const auto newYork = [](Instant date) { return testing::zoneDay("America/New_York", date); };
    const Location place(40.7128, -74.0060);
    const MoonObject moon;
    // 10 March 2030 lasts 23 hours: the moonset of the evening before (before 05:00 GMT) is not
    // this day's.
    const TRRiseSetTimes before =
        moon.riseSetTimesForDate(gmtInstant(2030, 3, 9, 12), place, newYork(gmtInstant(2030, 3, 9, 12)));
    const TRRiseSetTimes change =
        moon.riseSetTimesForDate(gmtInstant(2030, 3, 10, 12), place, newYork(gmtInstant(2030, 3, 10, 12)));
    ASSERT_TRUE(before.setTime());
    EXPECT_NE(change.setTime(), before.setTime());
    for (const auto& t : {change.riseTime(), change.transit(), change.setTime()})
        if (t) {
            EXPECT_GE(*t, gmtInstant(2030, 3, 10, 5)) << testing::describe(t);
        }
    // 7 November 2027 lasts 25 hours and begins at 04:00 GMT: the moonset at 00:51 EDT is its own.
    const TRRiseSetTimes fallBack =
        moon.riseSetTimesForDate(gmtInstant(2027, 11, 7, 12), place, newYork(gmtInstant(2027, 11, 7, 12)));
    EXPECT_TRUE(eventNear(fallBack.setTime(), gmtInstant(2027, 11, 7, 4, 51), 90.0));

    const DayOffsets spring = DayOffsets::forZone(*TimeZone::named("America/New_York"), gmtInstant(2030, 3, 10, 12));
    EXPECT_EQ(spring.atStart, -5 * kHour);
    EXPECT_EQ(spring.atEnd, -4 * kHour);
    const DayOffsets fall = DayOffsets::forZone(*TimeZone::named("America/New_York"), gmtInstant(2027, 11, 7, 12));
    EXPECT_EQ(fall.atStart, -4 * kHour);
    EXPECT_EQ(fall.atEnd, -5 * kHour);
    // Where midnight itself is skipped (Santiago, 2024-09-08) the day starts at the end of the
    // gap, 04:00 GMT: midnight at the offset before the change.
    const DayOffsets skipped = DayOffsets::forZone(*TimeZone::named("America/Santiago"), gmtInstant(2024, 9, 8, 12));
    EXPECT_EQ(skipped.atStart, -4 * kHour);
    EXPECT_EQ(skipped.atEnd, -3 * kHour);
}

TEST(MoonFarEast, ADayWithoutATransitTakesItsPhaseFromTheNamedLocalDay) {
    // Anadyr (+12 h), 14 January 2025: no transit, the middle between rise and set (or the
    // bounds of the local day) lies on that day, where the moon is 14.06 days old.
    const Instant day = gmtInstant(2025, 1, 14, 12);
    const TRLunarEphemeris record =
        MoonObject().fullEphemerisForDate(day, Location(64.73, 177.51), testing::zoneDay("Asia/Anadyr", day));
    ASSERT_FALSE(record.transit());
    EXPECT_NEAR(record.age() / kDay, 14.06, 0.1);
}

// The first local extremum of the distance at or after `from` (a minimum for a perigee), by
// walking hour by hour and halving the bracket.
Instant distanceExtremumAfter(Instant from, bool perigee) {
    const auto d = [perigee](Instant t) {
        const double r = MoonObject::distanceFromEarthForDate(t);
        return perigee ? r : -r;
    };
    Instant t = from;
    while (!(d(t) < d(t + kHour) && d(t) <= d(t - kHour)))
        t += kHour;
    Instant a = t - kHour;
    Instant b = t + kHour;
    while (b - a > 1.0) {
        const Instant m1 = a + (b - a) / 3.0;
        const Instant m2 = b - (b - a) / 3.0;
        (d(m1) < d(m2) ? b : a) = d(m1) < d(m2) ? m2 : m1;
    }
    return a + (b - a) / 2.0;
}

TEST(MoonApsides, TheFirstTrueApsisAtOrAfterTheInstant) {
    const Instant instants[] = {
        gmtInstant(2025, 6, 21), gmtInstant(2025, 7, 3, 18), gmtInstant(2024, 3, 20, 12), gmtInstant(2026, 12, 13, 9),
        gmtInstant(2027, 2, 1),  gmtInstant(2031, 7, 15, 6), gmtInstant(1999, 1, 1),
    };
    for (const Instant t : instants) {
        SCOPED_TRACE(testing::describe(t));
        // The series' apsis and the distance's extremum differ by some minutes; a skipped apsis
        // is weeks away.
        EXPECT_TRUE(eventNear(MoonObject::timeOfNextPerigeeFromDate(t), distanceExtremumAfter(t, true), 2 * kHour));
        EXPECT_TRUE(eventNear(MoonObject::timeOfNextApogeeFromDate(t), distanceExtremumAfter(t, false), 2 * kHour));
    }
    // The perigee two days after 21 June 2025 and the apogee of 5 July 2025.
    EXPECT_EQ(GmtCalendar::date(MoonObject::timeOfNextPerigeeFromDate(gmtInstant(2025, 6, 21)))->day, 23);
    EXPECT_EQ(GmtCalendar::date(MoonObject::timeOfNextApogeeFromDate(gmtInstant(2025, 6, 21)))->day, 5);
}

TEST(MoonApsides, NoneIsSkippedOverADecade) {
    for (const bool perigee : {true, false}) {
        Instant previous(std::numeric_limits<double>::quiet_NaN());
        for (Instant t = gmtInstant(2020, 1, 1); t < gmtInstant(2030, 1, 1); t += 0.25 * kDay) {
            const Instant apsis =
                perigee ? MoonObject::timeOfNextPerigeeFromDate(t) : MoonObject::timeOfNextApogeeFromDate(t);
            ASSERT_GE(apsis, t);
            if (previous.isValid() && apsis != previous) {
                // The one before lies behind the instant now, and the next follows a month on.
                ASSERT_LT(previous, t);
                ASSERT_GT(apsis - previous, 23.0 * kDay) << testing::describe(t);
                ASSERT_LT(apsis - previous, 30.0 * kDay) << testing::describe(t);
            }
            previous = apsis;
        }
    }
}

} // namespace
} // namespace tarvo
