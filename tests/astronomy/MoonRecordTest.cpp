// The lunar day record: its reference instant and fields, and random input. The moon's times and
// its fraction at the transit are astronomy-engine 2.1.19 from npm (astronomy_engine_reference.mjs
// beside this file); the apsis instants are Meeus' chapter 50 series (meeus_moon_reference.py).
#include "SunTestSupport.h"
#include "astronomy/MoonObject.h"
#include "platform/core/TimeZone.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

namespace tarvo {
namespace {

using testing::gmtInstant;
using testing::kDay;

// Makes a zone the process default for the length of a scope.
class ScopedDefaultZone {
public:
    explicit ScopedDefaultZone(const char* identifier) : previous_(TimeZone::defaultZone()) {
        TimeZone::setDefaultZone(*TimeZone::named(identifier));
    }
    ~ScopedDefaultZone() { TimeZone::setDefaultZone(previous_); }

private:
    TimeZone previous_;
};

// The search's day: the GMT date of the query read as a local date at the zone's offset.
// True when the event is absent or lies on a whole second inside that day.
bool insideLocalDay(std::optional<Instant> event, Instant query, double offsetSeconds) {
    if (!event)
        return true;
    const auto d = GmtCalendar::date(query);
    const Instant start = gmtInstant(d->year, d->month, d->day) - offsetSeconds;
    return testing::isWholeSecond(*event) && *event >= start && *event < start + kDay;
}

// The record's moon state is the one of `reference`.
void expectStateAt(const TRLunarEphemeris& record, Instant reference) {
    EXPECT_EQ(record.phaseName(), MoonObject::phaseNameForDate(reference));
    EXPECT_EQ(record.phaseImage(), MoonObject::phaseImageForDate(reference));
    EXPECT_EQ(record.illuminatedFraction(), MoonObject::illuminatedFractionForDate(reference));
    EXPECT_EQ(record.age(), MoonObject::ageOfMoonForDate(reference));
    EXPECT_EQ(record.distance(), MoonObject::distanceFromEarthForDate(reference));
    EXPECT_EQ(record.perigeeDate(), MoonObject::timeOfNextPerigeeFromDate(reference));
    EXPECT_EQ(record.perigeeDistance(), MoonObject::distanceFromEarthForDate(record.perigeeDate()));
    EXPECT_EQ(record.apogeeDate(), MoonObject::timeOfNextApogeeFromDate(reference));
    EXPECT_EQ(record.apogeeDistance(), MoonObject::distanceFromEarthForDate(record.apogeeDate()));
    EXPECT_EQ(record.nextNewMoon(), MoonObject::nextNewMoonForDate(reference));
    EXPECT_EQ(record.nextFullMoon(), MoonObject::nextFullMoonForDate(reference));
    EXPECT_EQ(record.nextFirstQuarter(), MoonObject::nextFirstQuarterForDate(reference));
    EXPECT_EQ(record.nextLastQuarter(), MoonObject::nextLastQuarterForDate(reference));
}

class LunarDayRecord : public ::testing::Test {
protected:
    const DayOffsets gmtDay = testing::fixedDay(0.0);
    ScopedDefaultZone gmtDevice{"GMT"};
    const MoonObject moon;
    const Location greenwich{51.4779, 0.0};
};

TEST_F(LunarDayRecord, TakesTheMoonsStateAtTheTransit) {
    const Instant noon = gmtInstant(2024, 3, 20, 12);
    const TRLunarEphemeris record = moon.fullEphemerisForDate(noon, greenwich, gmtDay);
    const TRRiseSetTimes times = moon.riseSetTimesForDate(noon, greenwich, gmtDay);
    ASSERT_TRUE(record.transit());
    EXPECT_EQ(record.rise(), times.riseTime());
    EXPECT_EQ(record.transit(), times.transit());
    EXPECT_EQ(record.set(), times.setTime());
    expectStateAt(record, *record.transit());

    EXPECT_EQ(record.phaseName(), "Waxing Gibbous");
    EXPECT_NEAR(record.illuminatedFraction(), 0.835, 0.01); // nine hours after noon
    EXPECT_TRUE(testing::eventNear(record.nextFullMoon(), gmtInstant(2024, 3, 25, 7, 0)));
    EXPECT_TRUE(testing::eventNear(record.apogeeDate(), gmtInstant(2024, 3, 23, 15, 44)));
    EXPECT_TRUE(testing::eventNear(record.perigeeDate(), gmtInstant(2024, 4, 7, 17, 53)));
}

TEST_F(LunarDayRecord, WithoutATransitTakesTheMiddleBetweenRiseAndSet) {
    // 25 March 2024 at Greenwich: the moon sets at 06:00, rises at 18:46 and does not transit.
    const TRLunarEphemeris record = moon.fullEphemerisForDate(gmtInstant(2024, 3, 25, 12), greenwich, gmtDay);
    ASSERT_FALSE(record.transit());
    ASSERT_TRUE(record.rise() && record.set());
    ASSERT_LT(*record.set(), *record.rise());
    const Instant middle = *record.rise() + (*record.set() - *record.rise()) / 2.0;
    expectStateAt(record, middle);
    EXPECT_NE(record.distance(), MoonObject::distanceFromEarthForDate(*record.rise()));
}

TEST_F(LunarDayRecord, WithoutAnyEventTakesTheMiddleOfThePlacesDay) {
    // At 65 degrees north, days on which the moon neither rises, transits nor sets in the place's
    // day (below the horizon all day, or above it all day with its transit just outside).
    const Location north(65.0, 0.0);
    const struct {
        int offsetHours;
        Instant query;
        Instant middle;
    } cases[] = {
        {0, gmtInstant(2024, 6, 22, 12), gmtInstant(2024, 6, 22, 12)},
        // At +9 h the place's 12 April began at 15:00 GMT the day before.
        {9, gmtInstant(2024, 4, 12, 12), gmtInstant(2024, 4, 12, 3)},
        {-5, gmtInstant(2024, 3, 31, 12), gmtInstant(2024, 3, 31, 17)},
    };
    for (const auto& c : cases) {
        // The device's zone plays no part.
        ScopedDefaultZone device("Pacific/Kiritimati");
        const TRLunarEphemeris record =
            moon.fullEphemerisForDate(c.query, north, testing::fixedDay(c.offsetHours * 3600.0));
        ASSERT_FALSE(record.rise() || record.transit() || record.set()) << c.offsetHours;
        SCOPED_TRACE(c.offsetHours);
        expectStateAt(record, c.middle);
    }
}

TEST_F(LunarDayRecord, InvalidInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A place off the globe: no events, the moon's state at the middle of the day.
    for (const Location& place :
         {Location(nan, 0.0), Location(51.0, nan), Location(135.0, 0.0), Location(10.0, 720.0)}) {
        const TRLunarEphemeris record = moon.fullEphemerisForDate(gmtInstant(2024, 3, 20, 12), place, gmtDay);
        EXPECT_FALSE(record.rise() || record.transit() || record.set());
        expectStateAt(record, gmtInstant(2024, 3, 20, 12));
    }
    // An instant that is not a time: nothing is filled.
    for (const double bad : {nan, std::numeric_limits<double>::infinity(), 1e300}) {
        const TRLunarEphemeris record = moon.fullEphemerisForDate(Instant(bad), greenwich, gmtDay);
        EXPECT_FALSE(record.rise() || record.transit() || record.set());
        EXPECT_EQ(record.phaseName(), "");
        EXPECT_EQ(record.phaseImage(), "");
        EXPECT_TRUE(std::isnan(record.distance()));
        EXPECT_FALSE(record.nextNewMoon().isValid());
        EXPECT_FALSE(record.perigeeDate().isValid());
    }
}

// Random places, zones and instants from year -1000 to 3000: every record is complete and sane,
// and the events lie in the local day.
TEST_F(LunarDayRecord, RandomInputsGiveSaneRecords) {
    std::mt19937_64 rng(20240320);
    std::uniform_real_distribution<double> instant(gmtInstant(-1000, 1, 1).secondsSince1970(),
                                                   gmtInstant(3001, 1, 1).secondsSince1970());
    std::uniform_real_distribution<double> latitude(-90.0, 90.0);
    std::uniform_real_distribution<double> longitude(-180.0, 180.0);
    std::uniform_int_distribution<int> quarterHours(-48, 56);
    int events = 0;
    for (int i = 0; i < 1500; ++i) {
        const Instant t(instant(rng));
        const Location place(latitude(rng), longitude(rng));
        const int offset = quarterHours(rng) * 900;
        const TRLunarEphemeris r = moon.fullEphemerisForDate(t, place, testing::fixedDay(offset));

        ASSERT_TRUE(insideLocalDay(r.rise(), t, offset)) << i << " " << testing::describe(r.rise());
        ASSERT_TRUE(insideLocalDay(r.transit(), t, offset)) << i << " " << testing::describe(r.transit());
        ASSERT_TRUE(insideLocalDay(r.set(), t, offset)) << i << " " << testing::describe(r.set());
        events += r.rise().has_value() + r.transit().has_value() + r.set().has_value();

        ASSERT_FALSE(r.phaseName().empty()) << i;
        ASSERT_FALSE(r.phaseImage().empty()) << i;
        ASSERT_GE(r.illuminatedFraction(), 0.0) << i;
        ASSERT_LE(r.illuminatedFraction(), 1.0) << i;
        ASSERT_GE(r.age(), 0.0) << i;
        ASSERT_LT(r.age(), 30.0 * kDay) << i;
        for (const double km : {r.distance(), r.perigeeDistance(), r.apogeeDistance()}) {
            ASSERT_GT(km, 355000.0) << i;
            ASSERT_LT(km, 407500.0) << i;
        }
        ASSERT_LT(r.perigeeDistance(), 371000.0) << i;
        ASSERT_GT(r.apogeeDistance(), 403000.0) << i;
        // The reference instant lies within a day and a half of the query.
        for (const Instant next : {r.nextNewMoon(), r.nextFirstQuarter(), r.nextFullMoon(), r.nextLastQuarter()}) {
            ASSERT_GT(next - t, -1.5 * kDay) << i;
            ASSERT_LT(next - t, 31.5 * kDay) << i;
        }
        for (const Instant apsis : {r.perigeeDate(), r.apogeeDate()}) {
            ASSERT_GT(apsis - t, -7.5 * kDay) << i;
            ASSERT_LT(apsis - t, 34.5 * kDay) << i;
        }
    }
    EXPECT_GT(events, 3000);
}

} // namespace
} // namespace tarvo
