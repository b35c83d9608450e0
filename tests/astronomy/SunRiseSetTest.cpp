// The sun's times of day for known places are the Astronomical Almanac's low-precision formulas for
// the Sun worked out apart from the engine (almanac_sun_reference.py beside this file reproduces them);
// they agree to the minute.
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/RiseSetSearch.h"
#include "astronomy/SunObject.h"
#include "SunTestSupport.h"
#include "platform/core/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tarvo {
namespace {

using testing::eventNear;
using testing::gmtInstant;

// Zone offsets in the cases are written as whole hours east of GMT times this, so -4 *
// kHourSeconds is New York's summer offset of -14400 seconds.
constexpr int kHourSeconds = 3600;

// The local day the search covers for `date`: the GMT date of the instant read at the offset.
struct LocalDay {
    // The local midnight that opens the day, as a GMT instant.
    Instant start;
    Instant end;
    // Half-open, so an event at the next local midnight belongs only to the following day and
    // cannot count for two.
    bool contains(Instant t) const { return t >= start && t < end; }
};

// The window is the local day whose date equals the query's GMT date, not the local date of the
// query. For Sydney at 2024-01-01 22:00 GMT (9:00 on 2 January local) with 39600 seconds: GMT
// midnight of 1 January minus 11 h gives 2023-12-31 13:00 to 2024-01-01 13:00 GMT, which is local
// 1 January. Callers pass only instants GmtCalendar::date accepts.
LocalDay localDayOf(Instant date, double offsetSeconds) {
    const auto d = GmtCalendar::date(date);
    const Instant midnight = gmtInstant(d->year, d->month, d->day);
    return {midnight - offsetSeconds, midnight - offsetSeconds + 86400.0};
}

::testing::AssertionResult insideDay(std::optional<Instant> t, const LocalDay& day) {
    // A missing event passes here; whether it should be missing is checked on its own by the
    // caller.
    if (!t) {
        return ::testing::AssertionSuccess();
    }
    // Found events must lie on a whole second of the 1970 count, not just near the expected time.
    if (!testing::isWholeSecond(*t)) {
        return ::testing::AssertionFailure() << testing::describe(t) << " is not on a whole second";
    }
    // The message prints both window ends in GMT so a failure shows which side the event fell off.
    if (!day.contains(*t)) {
        return ::testing::AssertionFailure() << testing::describe(t) << " outside " << testing::describe(day.start)
                                             << " .. " << testing::describe(day.end);
    }
    return ::testing::AssertionSuccess();
}

// Rise and set are optional for the polar cases; every case expects a transit.
struct SunEventsCase {
    const char* name;
    double latitude;
    double longitude;
    int offsetSeconds;
    Instant query;
    std::optional<Instant> rise;
    Instant transit;
    std::optional<Instant> set;
};

// Each reference time must come within a minute (eventNear's default), and every found event must
// also fall inside the local day of the query.
TEST(SunRiseSet, KnownPlacesAndDays) {
    const SunEventsCase cases[] = {
        {"Greenwich, start of day", 51.4779, 0.0, 0, gmtInstant(2024, 3, 20, 0, 0, 0), gmtInstant(2024, 3, 20, 6, 2),
         gmtInstant(2024, 3, 20, 12, 7), gmtInstant(2024, 3, 20, 18, 14)},
        {"Greenwich, end of day", 51.4779, 0.0, 0, gmtInstant(2024, 3, 20, 23, 59, 59), gmtInstant(2024, 3, 20, 6, 2),
         gmtInstant(2024, 3, 20, 12, 7), gmtInstant(2024, 3, 20, 18, 14)},
        {"New York, summer solstice", 40.7128, -74.006, -4 * kHourSeconds, gmtInstant(2024, 6, 21, 16, 0),
         gmtInstant(2024, 6, 21, 9, 25), gmtInstant(2024, 6, 21, 16, 58), gmtInstant(2024, 6, 22, 0, 31)},
        {"Sydney, 9:00 on 2 January local", -33.8688, 151.2093, 11 * kHourSeconds, gmtInstant(2024, 1, 1, 22, 0),
         gmtInstant(2023, 12, 31, 18, 47), gmtInstant(2024, 1, 1, 1, 58), gmtInstant(2024, 1, 1, 9, 9)},
        {"Svalbard, polar night", 78.2232, 15.6267, 1 * kHourSeconds, gmtInstant(2024, 12, 21, 12, 0), std::nullopt,
         gmtInstant(2024, 12, 21, 10, 56), std::nullopt},
        {"Svalbard, midnight sun", 78.2232, 15.6267, 2 * kHourSeconds, gmtInstant(2024, 6, 21, 12, 0), std::nullopt,
         gmtInstant(2024, 6, 21, 10, 59), std::nullopt},
    };
    const SunObject sun;
    for (const SunEventsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Location place(c.latitude, c.longitude);
        // A single offset for the whole day, so the window is exactly the LocalDay built below.
        const TRRiseSetTimes times = sun.riseSetTimesForDate(c.query, place, DayOffsets::constant(c.offsetSeconds));
        if (c.rise) {
            EXPECT_TRUE(eventNear(times.riseTime(), *c.rise));
        } else {
            // On a polar day the search must report no rise rather than one borrowed from another
            // day.
            EXPECT_FALSE(times.riseTime()) << testing::describe(times.riseTime());
        }
        EXPECT_TRUE(eventNear(times.transit(), c.transit));
        if (c.set) {
            EXPECT_TRUE(eventNear(times.setTime(), *c.set));
        } else {
            EXPECT_FALSE(times.setTime()) << testing::describe(times.setTime());
        }
        // The same offset that bounded the search bounds the check.
        const LocalDay day = localDayOf(c.query, c.offsetSeconds);
        EXPECT_TRUE(insideDay(times.riseTime(), day));
        EXPECT_TRUE(insideDay(times.transit(), day));
        EXPECT_TRUE(insideDay(times.setTime(), day));
        // The body's own altitude is the sun's rise and set altitude.
        EXPECT_EQ(sun.altitudeTimesForDate(c.query, place, static_cast<float>(SunObject::hValue()),
                                           DayOffsets::constant(c.offsetSeconds)),
                  times);
    }
}

// Default offsets leave the window at the GMT day, 2024-01-01 00:00 to 2024-01-02 00:00 GMT here.
TEST(SunRiseSet, WithoutOffsetsTheWindowIsTheGmtDay) {
    const SunObject sun;
    const Location sydney(-33.8688, 151.2093);
    const Instant query = gmtInstant(2024, 1, 1, 22, 0);
    const TRRiseSetTimes times = sun.riseSetTimesForDate(query, sydney, DayOffsets{});
    // On the GMT day of 1 January: the transit and set of the Sydney morning, then the next rise.
    EXPECT_TRUE(eventNear(times.transit(), gmtInstant(2024, 1, 1, 1, 58)));
    EXPECT_TRUE(eventNear(times.setTime(), gmtInstant(2024, 1, 1, 9, 9)));
    // This rise at 18:48 GMT is the Sydney sunrise of 2 January local; it lands on the GMT day of
    // 1 January and so is reported in place of the 31 December rise at 18:47.
    EXPECT_TRUE(eventNear(times.riseTime(), gmtInstant(2024, 1, 1, 18, 48)));
    EXPECT_TRUE(insideDay(times.riseTime(), localDayOf(query, 0)));
}

// A body that drifts 12.2 degrees a day eastward along the equator, like the moon: it crosses the
// meridian about 49 minutes later each day, so now and then a local day has no transit.
class DriftingBody : public SkyObject {
public:
    // The place is ignored: right ascension is 40 degrees at Julian date 2451545 plus 12.2 degrees
    // per day, at declination 0; one day on gives 52.2 degrees.
    std::optional<EquatorialCoordinate> equatorialCoordinatesForJulianDate(double julianDate,
                                                                           const Location&) const override {
        const double degrees = normalizedAngle360(40.0 + 12.2 * (julianDate - 2451545.0));
        return EquatorialCoordinate(degrees * kRadiansPerDegree, 0.0);
    }
};

TEST(SunRiseSet, EachEventBelongsToExactlyOneLocalDay) {
    const DriftingBody body;
    const Location place(35.0, 139.7);
    // Nine hours east, the zone of a place at 139.7 degrees east.
    constexpr int kOffset = 9 * kHourSeconds;
    struct Found {
        std::vector<Instant> transits, rises, sets;
        int daysWithoutTransit = 0;
    } found;
    const int kDays = 90;
    for (int i = 0; i < kDays; ++i) {
        // Noon GMT falls inside the local day of the same date, so each step covers a new local
        // day.
        const Instant noonLocal = gmtInstant(2024, 1, 1 + i, 12);
        // Altitude 0 asks for crossings of the geometric horizon.
        const TRRiseSetTimes times = body.altitudeTimesForDate(noonLocal, place, 0.0f, DayOffsets::constant(kOffset));
        // For i = 0 the window runs from 2023-12-31 15:00 to 2024-01-01 15:00 GMT.
        const LocalDay day = localDayOf(noonLocal, kOffset);
        ASSERT_TRUE(insideDay(times.transit(), day)) << i;
        ASSERT_TRUE(insideDay(times.riseTime(), day)) << i;
        ASSERT_TRUE(insideDay(times.setTime(), day)) << i;
        // A day without a transit is counted here, so the total below can be checked against it.
        if (times.transit()) {
            found.transits.push_back(*times.transit());
        } else {
            ++found.daysWithoutTransit;
        }
        if (times.riseTime()) {
            found.rises.push_back(*times.riseTime());
        }
        if (times.setTime()) {
            found.sets.push_back(*times.setTime());
        }
    }
    // The meridian overtakes the body every 360 / (360.985647 - 12.2) days; across 90 days about
    // three days go without each event, and no event is reported twice or lost in between.
    const double synodic = 86400.0 * 360.0 / (360.985647 - 12.2);
    // The period is about 89178 seconds, roughly 24 h 46 min, so 90 days hold about 87 of each
    // event. A lost event would leave a gap of two periods and a doubled one a gap near zero; both
    // fail the 120-second bound.
    for (const auto* events : {&found.transits, &found.rises, &found.sets}) {
        // About 87 are expected; 85 leaves room for the days that go without.
        ASSERT_GE(events->size(), 85u);
        for (std::size_t k = 1; k < events->size(); ++k) {
            EXPECT_NEAR((*events)[k] - (*events)[k - 1], synodic, 120.0) << k;
        }
    }
    EXPECT_EQ(found.daysWithoutTransit, kDays - static_cast<int>(found.transits.size()));
    // With about 87 transits in 90 days, at least two days must lack one.
    EXPECT_GE(found.daysWithoutTransit, 2);
}

TEST(SunRiseSet, EveryDayOfAYearAtManyOffsets) {
    const SunObject sun;
    const Location place(47.37, 8.54);
    // Offsets 0 and 1 are closest to the place's own longitude of 8.54 degrees east; the others
    // push the local day far from its solar day.
    for (int offsetHours : {-12, -5, 0, 1, 9, 14}) {
        SCOPED_TRACE(offsetHours);
        int sunsets = 0;
        for (int i = 0; i < 366; ++i) {
            // 366 noons, since 2024 is a leap year.
            const Instant noon = gmtInstant(2024, 1, 1 + i, 12);
            const TRRiseSetTimes times = sun.altitudeTimesForDate(noon, place, static_cast<float>(SunObject::hValue()),
                                                                  DayOffsets::constant(offsetHours * kHourSeconds));
            const LocalDay day = localDayOf(noon, offsetHours * kHourSeconds);
            ASSERT_TRUE(insideDay(times.riseTime(), day)) << i;
            ASSERT_TRUE(insideDay(times.transit(), day)) << i;
            ASSERT_TRUE(insideDay(times.setTime(), day)) << i;
            // At the place's own zone the whole day's light falls inside the local day: nothing goes missing.
            if (offsetHours == 0 || offsetHours == 1) {
                // Near the place's own zone every day has all three events, in order rise,
                // transit, set.
                ASSERT_TRUE(times.riseTime() && times.transit() && times.setTime()) << i;
                ASSERT_LT(*times.riseTime(), *times.transit());
                ASSERT_LT(*times.transit(), *times.setTime());
            }
            sunsets += times.setTime() ? 1 : 0;
        }
        // Allows at most one of the 366 days to lack a set inside its window at any offset.
        EXPECT_GE(sunsets, 365);
    }
}

// Random places and instants from year -1000 to 3000, with some invalid input: the search ends,
// and whatever it finds lies on a whole second inside the local day.
TEST(SunRiseSet, RandomInputsGiveBoundedWholeSecondResultsInsideTheWindow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fixed seed makes the run repeatable; with a cycle of 40 and nine spoils, inputs whose
    // index mod 40 is 0 to 8 are spoiled, 900 of the 4000.
    testing::RandomSearchInputs inputs(20240321, 40,
                                       {
                                           [&](auto& in) { in.lat = nan; },
                                           [&](auto& in) { in.lon = nan; },
                                           [](auto& in) { in.lat = 90.0; },
                                           [](auto& in) { in.lat = -90.0; },
                                           [](auto& in) { in.lat = 135.0; },
                                           [](auto& in) { in.lon = 720.0; },
                                           [&](auto& in) { in.t = Instant(nan); },
                                           [](auto& in) { in.t = Instant(std::numeric_limits<double>::infinity()); },
                                           [](auto& in) { in.t = Instant(1e17); },
                                       });
    // Drawn from the inputs' own engine, so these draws are part of the reproducible sequence.
    std::uniform_real_distribution<double> altitude(-20.0, 20.0);
    const SunObject sun;
    int events = 0;
    for (int i = 0; i < 4000; ++i) {
        const auto [lat, lon, t, offset] = inputs.next(i);
        const Location place(lat, lon);
        // Even inputs use the sun's rise and set altitude, odd ones a random altitude between -20
        // and 20 degrees.
        const float h0 =
            (i % 2 == 0) ? static_cast<float>(SunObject::hValue()) : static_cast<float>(altitude(inputs.engine()));
        const TRRiseSetTimes times = sun.altitudeTimesForDate(t, place, h0, DayOffsets::constant(offset));
        // Any instant without a GMT date or any place without a valid coordinate must give the
        // empty record, with no search.
        if (!GmtCalendar::date(t) || !place.coordinate().isValid()) {
            EXPECT_EQ(times, TRRiseSetTimes()) << i;
            continue;
        }
        // With a valid place the drawn zone offset bounds the day.
        const double expectedOffset = place.coordinate().isValid() ? offset : 0.0;
        const LocalDay day = localDayOf(t, expectedOffset);
        ASSERT_TRUE(insideDay(times.riseTime(), day)) << i << " lat " << lat << " lon " << lon;
        ASSERT_TRUE(insideDay(times.transit(), day)) << i << " lat " << lat << " lon " << lon;
        ASSERT_TRUE(insideDay(times.setTime(), day)) << i << " lat " << lat << " lon " << lon;
        // Up to three events per search; a bool converts to 0 or 1 in the sum.
        events += times.riseTime().has_value() + times.transit().has_value() + times.setTime().has_value();
    }
    // Over 6000 events from at most 4000 searches means most valid searches find their rise,
    // transit and set.
    EXPECT_GT(events, 6000); // most searches do find their events
}

} // namespace
} // namespace tarvo
