// The sun's times of day for known places are the Astronomical Almanac's low-precision formulas for
// the Sun worked out apart from the engine (almanac_sun_reference.py beside this file reproduces them);
// they agree to the minute.
#include "astronomy/GmtCalendar.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/SunObject.h"
#include "SunTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace tarvo {
namespace {

using testing::eventNear;
using testing::gmtInstant;

using Field = TRSolarEphemeris::Event (TRSolarEphemeris::*)() const;

// Pairs an accessor of the day record with its printable name, so that loops over the events can
// call each one and say which one failed.
struct NamedField {
    const char* name;
    Field field;
};

// The day's events in the order they happen on an ordinary day.
const NamedField kDayEvents[] = {
    {"astronomicalDawn", &TRSolarEphemeris::astronomicalDawn},
    {"nauticalDawn", &TRSolarEphemeris::nauticalDawn},
    {"morningBlueHourStart", &TRSolarEphemeris::morningBlueHourStart},
    {"civilDawn", &TRSolarEphemeris::civilDawn},
    {"morningBlueHourEnd", &TRSolarEphemeris::morningBlueHourEnd},
    {"sunrise", &TRSolarEphemeris::sunrise},
    {"morningGoldenHourEnd", &TRSolarEphemeris::morningGoldenHourEnd},
    {"solarNoon", &TRSolarEphemeris::solarNoon},
    {"eveningGoldenHourStart", &TRSolarEphemeris::eveningGoldenHourStart},
    {"sunset", &TRSolarEphemeris::sunset},
    {"eveningBlueHourStart", &TRSolarEphemeris::eveningBlueHourStart},
    {"civilDusk", &TRSolarEphemeris::civilDusk},
    {"eveningBlueHourEnd", &TRSolarEphemeris::eveningBlueHourEnd},
    {"nauticalDusk", &TRSolarEphemeris::nauticalDusk},
    {"astronomicalDusk", &TRSolarEphemeris::astronomicalDusk},
};

// At Greenwich on the March equinox every event exists, and each one is strictly later than the
// one listed before it in kDayEvents.
TEST(SolarEphemeris, OrdinaryDayHasEveryEventInOrder) {
    const TRSolarEphemeris record =
        SunObject().fullEphemerisForDate(gmtInstant(2024, 3, 20, 12), Location(51.4779, 0.0), testing::fixedDay(0));
    // Starts empty, so the first event has nothing to be compared with.
    std::optional<Instant> previous;
    for (const NamedField& f : kDayEvents) {
        // Calls the accessor through its member pointer; the result is empty when the sun never
        // reaches that event's altitude.
        const auto t = (record.*f.field)();
        ASSERT_TRUE(t) << f.name;
        if (previous) {
            EXPECT_LT(*previous, *t) << f.name;
        }
        previous = t;
    }
    EXPECT_TRUE(eventNear(record.sunrise(), gmtInstant(2024, 3, 20, 6, 2)));
    EXPECT_TRUE(eventNear(record.solarNoon(), gmtInstant(2024, 3, 20, 12, 7)));
    EXPECT_TRUE(eventNear(record.sunset(), gmtInstant(2024, 3, 20, 18, 14)));
    // The record stores the morning golden hour's start as the sunrise itself and the evening
    // golden hour's end as the sunset, so these compare equal rather than near.
    EXPECT_EQ(record.morningGoldenHourStart(), record.sunrise());
    EXPECT_EQ(record.eveningGoldenHourEnd(), record.sunset());
}

// At 78.2° north the sun neither rises on the December solstice nor sets on the June one, but the
// record still gives solar noon and whatever twilight the sun reaches.
TEST(SolarEphemeris, PolarNightAndMidnightSun) {
    const Location svalbard(78.2232, 15.6267);
    {
        // fixedDay(3600) puts the searched day one hour east of GMT.
        const TRSolarEphemeris night =
            SunObject().fullEphemerisForDate(gmtInstant(2024, 12, 21, 12), svalbard, testing::fixedDay(3600));
        EXPECT_TRUE(eventNear(night.solarNoon(), gmtInstant(2024, 12, 21, 10, 56)));
        EXPECT_TRUE(eventNear(night.astronomicalDawn(), gmtInstant(2024, 12, 21, 6, 37)));
        EXPECT_TRUE(eventNear(night.astronomicalDusk(), gmtInstant(2024, 12, 21, 15, 14)));
        EXPECT_TRUE(eventNear(night.nauticalDawn(), gmtInstant(2024, 12, 21, 9, 58)));
        EXPECT_TRUE(eventNear(night.nauticalDusk(), gmtInstant(2024, 12, 21, 11, 53)));
        // At noon the sun stands about 90 − 78.2 − 23.4 ≈ −11.7°, above the −12° nautical and −18°
        // astronomical limits but below −8°. So only solarNoon and the astronomical and nautical
        // events, checked above, exist; every civil, blue-hour, golden-hour and sunrise/sunset
        // field must be empty.
        for (const NamedField& f : kDayEvents) {
            const std::string name = f.name;
            if (name != "solarNoon" && name.find("astronomical") == std::string::npos &&
                name.find("nautical") == std::string::npos) {
                EXPECT_FALSE((night.*f.field)()) << name << " " << testing::describe((night.*f.field)());
            }
        }
    }
    {
        // fixedDay(7200) puts this day two hours east of GMT.
        const TRSolarEphemeris day =
            SunObject().fullEphemerisForDate(gmtInstant(2024, 6, 21, 12), svalbard, testing::fixedDay(7200));
        EXPECT_TRUE(eventNear(day.solarNoon(), gmtInstant(2024, 6, 21, 10, 59)));
        // In June the sun's lowest altitude is about 23.4 − 11.8 ≈ 11.7°, above even the 6°
        // golden-hour limit, so only solar noon is found.
        for (const NamedField& f : kDayEvents) {
            if (std::string(f.name) != "solarNoon") {
                EXPECT_FALSE((day.*f.field)()) << f.name << " " << testing::describe((day.*f.field)());
            }
        }
    }
}

TEST(SolarEphemeris, SeasonsOf2000And2024) {
    // Holds one season function and the instants it should give in 2000 and in 2024.
    struct Case {
        Instant (*season)(Instant);
        Instant expected2000;
        Instant expected2024;
    };
    // The published instants in universal time (to the minute).
    const Case cases[] = {
        {&SunObject::vernalEquinoxForYear, gmtInstant(2000, 3, 20, 7, 35), gmtInstant(2024, 3, 20, 3, 6)},
        {&SunObject::summerSolsticeForYear, gmtInstant(2000, 6, 21, 1, 48), gmtInstant(2024, 6, 20, 20, 51)},
        {&SunObject::autumnalEquinoxForYear, gmtInstant(2000, 9, 22, 17, 27), gmtInstant(2024, 9, 22, 12, 44)},
        {&SunObject::winterSolsticeForYear, gmtInstant(2000, 12, 21, 13, 37), gmtInstant(2024, 12, 21, 9, 20)},
    };
    for (const Case& c : cases) {
        // Any instant of the GMT year gives that year's events, on whole seconds.
        for (const Instant t :
             {gmtInstant(2000, 1, 1), gmtInstant(2000, 7, 4, 3, 3), gmtInstant(2000, 12, 31, 23, 59)}) {
            // The season functions read only the query's GMT year, so the start, middle and last
            // minute of 2000 must all give the same instant.
            EXPECT_TRUE(eventNear(c.season(t), c.expected2000));
            EXPECT_TRUE(testing::isWholeSecond(c.season(t)));
        }
        EXPECT_TRUE(eventNear(c.season(gmtInstant(2024, 5, 5)), c.expected2024));
    }
    // The record carries the same four instants.
    const TRSolarEphemeris record =
        SunObject().fullEphemerisForDate(gmtInstant(2024, 5, 5), Location(10.0, 10.0), testing::fixedDay(0));
    // The record's season fields must be exactly those of its GMT year, here 2024.
    EXPECT_EQ(record.vernalEquinox(), SunObject::vernalEquinoxForYear(gmtInstant(2024, 1, 1)));
    EXPECT_EQ(record.summerSolstice(), SunObject::summerSolsticeForYear(gmtInstant(2024, 1, 1)));
    EXPECT_EQ(record.autumnalEquinox(), SunObject::autumnalEquinoxForYear(gmtInstant(2024, 1, 1)));
    EXPECT_EQ(record.winterSolstice(), SunObject::winterSolsticeForYear(gmtInstant(2024, 1, 1)));
}

TEST(SolarEphemeris, SeasonYearIsTakenInGmtAndOldYearsUseTheirOwnTable) {
    // 23:30 on 31 December 2024 five hours west of GMT is already 2025 in GMT.
    const Instant lateLocal = gmtInstant(2025, 1, 1, 4, 30);
    // This comparison allows 120 seconds.
    EXPECT_TRUE(eventNear(SunObject::vernalEquinoxForYear(lateLocal), gmtInstant(2025, 3, 20, 9, 1), 120.0));
    const TRSolarEphemeris record =
        SunObject().fullEphemerisForDate(lateLocal, Location(40.7, -74.0), testing::fixedDay(-5 * 3600));
    // The record takes the season year from the GMT date of the query, not from the place's local
    // day.
    EXPECT_EQ(GmtCalendar::date(*record.vernalEquinox())->year, 2025);

    // Year 500, in the proleptic Gregorian calendar: the series gives 20:59 dynamical time, and
    // ΔT was then about an hour and a half.
    const Instant year500 = SunObject::vernalEquinoxForYear(gmtInstant(500, 6, 1));
    // The function returns universal time; adding ΔT turns it back into dynamical time, the scale
    // in which 20:59 is given.
    EXPECT_TRUE(eventNear(year500 + AstroUtilities::deltaTForTime(year500), gmtInstant(500, 3, 20, 20, 59)));
    // The two tables meet at the year 1000 without a jump: one tropical year apart, give or take minutes.
    for (auto season : {&SunObject::vernalEquinoxForYear, &SunObject::summerSolsticeForYear,
                        &SunObject::autumnalEquinoxForYear, &SunObject::winterSolsticeForYear}) {
        // 365.2422 days is 31,556,926 seconds; a gap more than 30 minutes off that would show a
        // jump where the two tables meet.
        const double gap = season(gmtInstant(1000, 6, 1)) - season(gmtInstant(999, 6, 1));
        EXPECT_NEAR(gap, 365.2422 * 86400.0, 30.0 * 60.0);
    }
}

// The day record and the single searches of the same day agree field by field, the morning
// golden hour starts at sunrise also when there is none, every blue and golden hour ends after
// it starts, and bad input leaves events out.
TEST(SolarEphemeris, RandomInputsMatchTheSingleSearches) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each lambda swaps one field of a drawn input for bad data: a NaN or out-of-range latitude,
    // an infinite longitude, a latitude at the pole's edge, or an instant that is NaN or far
    // outside the calendar.
    testing::RandomSearchInputs inputs(1104, 30,
                                       {
                                           [&](auto& in) { in.lat = nan; },
                                           [](auto& in) { in.lon = std::numeric_limits<double>::infinity(); },
                                           [](auto& in) { in.lat = 89.99; },
                                           [](auto& in) { in.lat = -200.0; },
                                           [&](auto& in) { in.t = Instant(nan); },
                                           [](auto& in) { in.t = Instant(-1e18); },
                                       });
    const SunObject sun;
    int polarDays = 0;
    for (int i = 0; i < 1500; ++i) {
        // Each draw yields a latitude, a longitude, an instant and the offset of the local day in
        // seconds.
        const auto [lat, lon, t, offset] = inputs.next(i);
        const Location place(lat, lon);
        const DayOffsets day = testing::fixedDay(offset);
        const TRSolarEphemeris record = sun.fullEphemerisForDate(t, place, day);
        // This holds also when there is no sunrise: then both fields are empty.
        EXPECT_EQ(record.morningGoldenHourStart(), record.sunrise());
        // Counts days without sunrise or sunset; the check at the end makes sure the random sample
        // reached such a day.
        polarDays += !record.sunrise() && !record.sunset();

        // When the instant has no GMT date, the record must be left wholly in its default state,
        // and the field-by-field checks are skipped.
        if (!GmtCalendar::date(t)) {
            EXPECT_EQ(record, TRSolarEphemeris()) << i;
            continue;
        }
        // Each altitude is paired with the record's rising and setting field at that altitude, and
        // nullptr marks the side the record does not hold. For example, −8° rising is the morning
        // blue hour's start, while −4° setting is the evening blue hour's start.
        const std::pair<float, std::pair<Field, Field>> searches[] = {
            {static_cast<float>(SunObject::hValue()), {&TRSolarEphemeris::sunrise, &TRSolarEphemeris::sunset}},
            {-18.0f, {&TRSolarEphemeris::astronomicalDawn, &TRSolarEphemeris::astronomicalDusk}},
            {-12.0f, {&TRSolarEphemeris::nauticalDawn, &TRSolarEphemeris::nauticalDusk}},
            {-6.0f, {&TRSolarEphemeris::civilDawn, &TRSolarEphemeris::civilDusk}},
            {-8.0f, {&TRSolarEphemeris::morningBlueHourStart, nullptr}},
            {-4.0f, {nullptr, &TRSolarEphemeris::eveningBlueHourStart}},
            {6.0f, {nullptr, &TRSolarEphemeris::eveningGoldenHourStart}},
        };
        for (const auto& [altitude, fields] : searches) {
            // A single search at one altitude for the same day, place and offset, whose times the
            // record must reproduce exactly.
            const TRRiseSetTimes single = sun.altitudeTimesForDate(t, place, altitude, day);
            if (fields.first) {
                ASSERT_EQ((record.*fields.first)(), single.riseTime()) << i << " at " << altitude;
            }
            if (fields.second) {
                ASSERT_EQ((record.*fields.second)(), single.setTime()) << i << " at " << altitude;
            }
            // Every altitude search gives the same transit, and it must equal the record's solar
            // noon.
            ASSERT_EQ(record.solarNoon(), single.transit()) << i;
        }
        // A blue or golden hour ends after it starts, within half a day, or is open.
        const std::pair<Field, Field> periods[] = {
            {&TRSolarEphemeris::morningBlueHourStart, &TRSolarEphemeris::morningBlueHourEnd},
            {&TRSolarEphemeris::morningGoldenHourStart, &TRSolarEphemeris::morningGoldenHourEnd},
            {&TRSolarEphemeris::eveningGoldenHourStart, &TRSolarEphemeris::eveningGoldenHourEnd},
            {&TRSolarEphemeris::eveningBlueHourStart, &TRSolarEphemeris::eveningBlueHourEnd},
        };
        // Only closed periods are checked: if the end exists, the start must exist too, come
        // first, and lie less than 14 hours before it.
        for (const auto& [start, end] : periods) {
            if ((record.*end)()) {
                ASSERT_TRUE((record.*start)()) << i;
                ASSERT_GT(*(record.*end)(), *(record.*start)()) << i;
                ASSERT_LT(*(record.*end)() - *(record.*start)(), 14 * 3600.0) << i;
            }
        }
        // The four season instants exist whenever the instant has a date, even when the place
        // itself is invalid.
        ASSERT_TRUE(record.vernalEquinox() && record.summerSolstice() && record.autumnalEquinox() &&
                    record.winterSolstice())
            << i;
        ASSERT_EQ(GmtCalendar::date(*record.vernalEquinox())->year, GmtCalendar::date(t)->year);
    }
    // At least one day without sunrise and sunset must have come up, so that the empty-event paths
    // above were exercised.
    EXPECT_GT(polarDays, 0);
}

} // namespace
} // namespace tarvo
