/*
 * Checks that Calendar turns instants into clock readings and back, and moves by days, the same
 * way in a fixed zone and in zones with changing offsets. Round trips through dateFromComponents
 * and components show how out-of-range fields roll over, that every year follows proleptic
 * Gregorian rules, and how daylight-saving gaps and repeats resolve. ICU's GregorianCalendar, set
 * to be proleptic, serves as the reference for random instants. Other tests cover NaN and extreme
 * input, copying a calendar, and sharing one calendar across threads.
 */
#include "platform/core/Calendar.h"
#include "platform/core/TimeZoneIcu.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

#include <climits>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace tarvo {
namespace {

// Fields go in the order year, month, day, hour, minute, second; the time defaults to midnight.
DateComponents date(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return {y, m, d, h, mi, s}; }

// Only the fields that describe the clock reading.
void expectClock(const DateComponents& got, const DateComponents& want) {
    // Compares only these six fields: components() also fills weekday and fraction, which a value
    // built by date() leaves unset.
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.month, want.month);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.hour, want.hour);
    EXPECT_EQ(got.minute, want.minute);
    EXPECT_EQ(got.second, want.second);
}

// Dereferences the optional without a check, so id must name a zone TimeZone::named knows.
Calendar calendarIn(const char* id) { return Calendar(*TimeZone::named(id)); }

// GMT runs on plain arithmetic, Paris through ICU; both must agree on the calendar rules.
const char* const kZones[] = {"GMT", "Europe/Paris"};

TEST(Calendar, ComponentsRollOver) {
    struct Case {
        DateComponents in, out;
    };
    // Overflow carries into the next field up: -69 seconds is -1 minute -9 seconds, so 23:58:51
    // the day before. Month 0 is December of the year before, and day 0 is the last day of the
    // month before. Since 2000 is a leap year, 366 days of seconds reach 2001-01-01 12:00.
    const Case cases[] = {
        {date(2023, 13, 1), date(2024, 1, 1)},
        {date(2024, 0, 31), date(2023, 12, 31)},
        {date(2024, -11, 1), date(2023, 1, 1)},
        {date(2024, 3, 0), date(2024, 2, 29)},
        {date(2023, 3, 0), date(2023, 2, 28)},
        {date(2024, 2, 30), date(2024, 3, 1)},
        {date(2024, 1, 1, 0, 0, -69), date(2023, 12, 31, 23, 58, 51)},
        {date(2024, 1, 1, 25, 61, 0), date(2024, 1, 2, 2, 1, 0)},
        {date(2024, 1, 1, 0, -1, 0), date(2023, 12, 31, 23, 59, 0)},
        {date(2000, 1, 1, 12, 0, 86400 * 366), date(2001, 1, 1, 12, 0, 0)},
    };
    for (const char* zone : kZones) {
        const Calendar cal = calendarIn(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << zone << " " << c.in.year << "-" << c.in.month << "-" << c.in.day << " "
                                            << c.in.hour << ":" << c.in.minute << ":" << c.in.second);
            // A round trip normalizes the fields, so the wanted value is the rolled-over clock
            // reading.
            expectClock(cal.components(cal.dateFromComponents(c.in)), c.out);
        }
    }
}

TEST(Calendar, KnownInstantsInGmt) {
    const Calendar gmt(TimeZone::gmt());
    // 10957 days from 1970 to 2000 give 946684800 seconds, and noon adds 43200.
    EXPECT_EQ(gmt.dateFromComponents(date(2000, 1, 1, 12)).secondsSince1970(), 946728000.0);
    EXPECT_EQ(gmt.dateFromComponents(date(1970, 1, 1)).secondsSince1970(), 0.0);
    // Julian day 0 is noon of 24 November 4714 BC in the proleptic Gregorian calendar (year -4713).
    expectClock(gmt.components(Instant(-2440587.5 * 86400.0)), date(-4713, 11, 24, 12));

    // A quarter second before the epoch floors to second 59, leaving a fraction of 0.75;
    // truncating toward zero would give 00:00:00 instead.
    const DateComponents c = gmt.components(Instant(-0.25));
    expectClock(c, date(1969, 12, 31, 23, 59, 59));
    EXPECT_DOUBLE_EQ(c.fraction, 0.75);
    // Weekdays count from 1 for Sunday, as ICU's UCAL_DAY_OF_WEEK does (compared below).
    EXPECT_EQ(c.weekday, 4);                                     // Wednesday
    EXPECT_EQ(gmt.components(Instant(1718971200.0)).weekday, 6); // 2024-06-21, a Friday
}

TEST(Calendar, ProlepticGregorianForEveryYear) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const Calendar cal = calendarIn(zone);
        // The ten days dropped by the 1582 reform exist, and 15 October 1582 was a Friday.
        expectClock(cal.components(cal.dateFromComponents(date(1582, 10, 10, 12))), date(1582, 10, 10, 12));
        // From 4 to 15 October is 11 days, because the ten days skipped by the reform are counted.
        EXPECT_EQ(
            cal.wholeDaysBetween(cal.dateFromComponents(date(1582, 10, 4)), cal.dateFromComponents(date(1582, 10, 15))),
            11);
        EXPECT_EQ(cal.components(cal.dateFromComponents(date(1582, 10, 15, 12))).weekday, 6);

        for (int year : {500, 1, 0, -1, -1000, -4713, 9999, 100000, -100000}) {
            SCOPED_TRACE(year);
            for (const auto& d : {date(year, 1, 1), date(year, 2, 28, 13, 45, 10), date(year, 12, 31, 23, 59, 59)})
                expectClock(cal.components(cal.dateFromComponents(d)), d);
        }
        // Leap years follow the Gregorian rule before year 1 too (year 0 = 1 BC is a leap year).
        const std::pair<int, int> lengths[] = {{0, 366},    {-1, 365},   {-4, 366},   {-100, 365},
                                               {-400, 366}, {1900, 365}, {2000, 366}, {2023, 365}};
        for (const auto& [year, days] : lengths) {
            SCOPED_TRACE(year);
            // Reading at noon in midsummer keeps a zone's offset from shifting the instant into
            // the next or previous year; the ordinal day of 31 December must equal the year's
            // length.
            const Instant midYear = cal.dateFromComponents(date(year, 7, 1, 12));
            EXPECT_EQ(cal.daysInYear(midYear), days);
            EXPECT_EQ(cal.ordinalDay(cal.dateFromComponents(date(year, 12, 31, 12))), days);
        }
        expectClock(cal.components(cal.dateFromComponents(date(0, 2, 29))), date(0, 2, 29));
    }
}

// The arithmetic used for fixed-offset zones must give exactly what ICU's proleptic calendar gives.
TEST(Calendar, FixedOffsetArithmeticMatchesIcu) {
    // Etc/GMT-3 is three hours east of Greenwich (the POSIX sign is inverted), a fixed offset.
    const auto zone = *TimeZone::named("Etc/GMT-3");
    const Calendar cal(zone);
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar icuCal(icuTimeZone(zone), icu::Locale::getRoot(), status);
    // Without moving the Julian-to-Gregorian switch to the earliest date, ICU would use Julian
    // rules before 1582 and disagree.
    icuCal.setGregorianChange(U_DATE_MIN, status);
    ASSERT_TRUE(U_SUCCESS(status));

    std::mt19937_64 rng(42);
    // About ±950,000 years around 1970.
    std::uniform_real_distribution<double> seconds(-3.0e13, 3.0e13);
    std::uniform_int_distribution<int> field(-500, 500);
    for (int i = 0; i < 2000; ++i) {
        // Whole seconds, so ICU's millisecond time and the components compare exactly.
        const Instant at(std::floor(seconds(rng)));
        icuCal.setTime(at.secondsSince1970() * 1000.0, status);
        const DateComponents c = cal.components(at);
        // UCAL_EXTENDED_YEAR numbers 1 BC as 0 and goes negative, like DateComponents. UCAL_MONTH
        // counts from 0, hence the +1 on the next line.
        ASSERT_EQ(c.year, icuCal.get(UCAL_EXTENDED_YEAR, status)) << at.secondsSince1970();
        ASSERT_EQ(c.month, icuCal.get(UCAL_MONTH, status) + 1);
        ASSERT_EQ(c.day, icuCal.get(UCAL_DATE, status));
        ASSERT_EQ(c.hour, icuCal.get(UCAL_HOUR_OF_DAY, status));
        ASSERT_EQ(c.weekday, icuCal.get(UCAL_DAY_OF_WEEK, status));
        ASSERT_EQ(cal.ordinalDay(at), icuCal.get(UCAL_DAY_OF_YEAR, status));
        ASSERT_EQ(cal.daysInYear(at), icuCal.getActualMaximum(UCAL_DAY_OF_YEAR, status));

        // Out-of-range fields roll over the same way.
        DateComponents wild = date(c.year, field(rng) / 10, field(rng), field(rng), field(rng), field(rng) * 100);
        // clear() drops the fields left by setTime, so only the wild fields set here decide the
        // time; ICU's default lenient mode rolls them over.
        icuCal.clear();
        icuCal.set(UCAL_EXTENDED_YEAR, wild.year);
        icuCal.set(UCAL_MONTH, wild.month - 1);
        icuCal.set(UCAL_DATE, wild.day);
        icuCal.set(UCAL_HOUR_OF_DAY, wild.hour);
        icuCal.set(UCAL_MINUTE, wild.minute);
        icuCal.set(UCAL_SECOND, wild.second);
        // Compared in milliseconds, ICU's unit, with no tolerance.
        ASSERT_EQ(cal.dateFromComponents(wild).secondsSince1970() * 1000.0, icuCal.getTime(status));
    }
    EXPECT_TRUE(U_SUCCESS(status));
}

// Kolkata has kept +05:30 since 1945: the ICU route and the fixed-offset arithmetic must agree there.
TEST(Calendar, IcuRouteMatchesArithmeticWhereTheOffsetIsConstant) {
    const Calendar kolkata = calendarIn("Asia/Kolkata");
    // 19800 seconds is +05:30.
    const Calendar fixed(TimeZone::fixedOffset(19800));
    std::mt19937_64 rng(7);
    // From 1970 to about 2096, all after Kolkata's last change of offset.
    std::uniform_real_distribution<double> seconds(0.0, 4.0e9);
    for (int i = 0; i < 500; ++i) {
        const Instant at(seconds(rng));
        const DateComponents c = kolkata.components(at);
        ASSERT_EQ(c, fixed.components(at));
        ASSERT_EQ(kolkata.startOfDay(at), fixed.startOfDay(at));
        ASSERT_EQ(kolkata.addingDays(at, 40), fixed.addingDays(at, 40));
        ASSERT_EQ(kolkata.wholeDaysBetween(at, at + 1.0e7), fixed.wholeDaysBetween(at, at + 1.0e7));
        ASSERT_EQ(kolkata.dateFromComponents(c), fixed.dateFromComponents(c));
    }
}

TEST(Calendar, DaylightSavingChanges) {
    const Calendar paris = calendarIn("Europe/Paris");
    // 2024-03-31: 02:00 CET jumps to 03:00 CEST. A clock time in the gap lands after it.
    EXPECT_EQ(paris.dateFromComponents(date(2024, 3, 31, 2, 30)).secondsSince1970(), 1711848600.0); // 01:30 UTC
    // 10:00 UTC on 31 March; local midnight was still CET, so the day starts at 23:00 UTC on the
    // 30th.
    EXPECT_EQ(paris.startOfDay(Instant(1711879200.0)).secondsSince1970(), 1711839600.0); // 23:00 UTC the day before
    // Adding a day keeps the clock time: noon to noon is 23 hours on the short day...
    const Instant saturdayNoon(1711796400.0);
    // 11:00 UTC is Saturday noon CET; Sunday noon CEST is 10:00 UTC, 23 hours later.
    const Instant sundayNoon = paris.addingDays(saturdayNoon, 1);
    EXPECT_EQ(sundayNoon - saturdayNoon, 23.0 * 3600);
    EXPECT_EQ(paris.addingDays(sundayNoon, -1), saturdayNoon);
    // ...and counts as one whole day in Paris but not in GMT.
    EXPECT_EQ(paris.wholeDaysBetween(saturdayNoon, sundayNoon), 1);
    // In GMT, 23 hours is not a whole day.
    EXPECT_EQ(Calendar(TimeZone::gmt()).wholeDaysBetween(saturdayNoon, sundayNoon), 0);
    // 2024-10-27: 02:30 happens twice; the first (summer time) is meant.
    EXPECT_EQ(paris.dateFromComponents(date(2024, 10, 27, 2, 30)).secondsSince1970(), 1729989000.0);

    // Sao Paulo skipped midnight on 2018-11-04 (00:00 became 01:00): the day starts at 01:00 local.
    const Calendar saoPaulo = calendarIn("America/Sao_Paulo");
    // 15:00 UTC on 4 November, 13:00 local at -2; local midnight never happened, so the day begins
    // at the first clock time that exists.
    const Instant dayStart = saoPaulo.startOfDay(Instant(1541343600.0));
    EXPECT_EQ(dayStart.secondsSince1970(), 1541300400.0); // 03:00 UTC
    expectClock(saoPaulo.components(dayStart), date(2018, 11, 4, 1));
}

TEST(Calendar, WholeDaysBetweenCountsOnlyCompletedDaysWithSign) {
    const Calendar gmt(TimeZone::gmt());
    const Calendar paris = calendarIn("Europe/Paris");
    const Instant a(1700000000.0);
    // Counts truncate toward zero in both directions: -1.5 days gives -1, and 1e9 seconds is
    // 11574.07 days, giving 11574.
    const std::pair<double, int> cases[] = {{1.5 * 86400, 1}, {-1.5 * 86400, -1}, {86399.5, 0},
                                            {-86399.5, 0},    {86400, 1},         {-86400, -1},
                                            {0, 0},           {1.0e9, 11574},     {-1.0e9, -11574}};
    for (const auto& [offset, days] : cases) {
        EXPECT_EQ(gmt.wholeDaysBetween(a, a + offset), days) << offset;
        EXPECT_EQ(paris.wholeDaysBetween(a, a + offset), days) << offset; // no change of offset in between
    }
    // 2e13 seconds is 231481481.48 days, far past the int range of a day count in seconds.
    EXPECT_EQ(gmt.wholeDaysBetween(Instant(-1.0e13), Instant(1.0e13)), 231481481);
}

TEST(Calendar, OrdinalDayFollowsTheZone) {
    const Calendar gmt(TimeZone::gmt());
    const Calendar paris = calendarIn("Europe/Paris");
    // Paris is one hour ahead in winter, so this instant is already in 2024 there, a leap year of
    // 366 days.
    const Instant newYearsEveLate(1704065400.0); // 2023-12-31 23:30 UTC = 2024-01-01 00:30 in Paris
    EXPECT_EQ(gmt.ordinalDay(newYearsEveLate), 365);
    EXPECT_EQ(paris.ordinalDay(newYearsEveLate), 1);
    EXPECT_EQ(paris.daysInYear(newYearsEveLate), 366);
    // 1 March is day 60 in a common year and day 61 in a leap year.
    EXPECT_EQ(gmt.ordinalDay(gmt.dateFromComponents(date(2023, 3, 1))), 60);
    EXPECT_EQ(gmt.ordinalDay(gmt.dateFromComponents(date(2024, 3, 1))), 61);
}

TEST(Calendar, BadAndExtremeInputsStayDefined) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const Calendar cal = calendarIn(zone);
        // NaN input gives NaN instants and fractions; the integer results fall back to 0.
        const Instant nan(NAN);
        EXPECT_TRUE(std::isnan(cal.components(nan).fraction));
        EXPECT_TRUE(std::isnan(cal.addingDays(nan, 1).secondsSince1970()));
        EXPECT_TRUE(std::isnan(cal.addingSeconds(nan, 1).secondsSince1970()));
        EXPECT_TRUE(std::isnan(cal.startOfDay(nan).secondsSince1970()));
        EXPECT_EQ(cal.wholeDaysBetween(nan, Instant(0)), 0);
        EXPECT_EQ(cal.ordinalDay(nan), 0);
        EXPECT_EQ(cal.daysInYear(Instant(INFINITY)), 0);

        // Far outside any useful range: clamped, finite, no overflow.
        for (const auto& c : {date(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX),
                              date(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN)})
            EXPECT_TRUE(cal.dateFromComponents(c).isValid());
        // 1e300 seconds lies far beyond any real year; only its sign and rough size are checked.
        const DateComponents far = cal.components(Instant(1.0e300));
        EXPECT_GT(far.year, 3000000);
        EXPECT_LT(cal.components(Instant(-1.0e300)).year, -3000000);
        EXPECT_TRUE(cal.addingDays(Instant(9.9e13), INT_MAX).isValid());
    }
}

TEST(Calendar, CopiesAreIndependentAndSharedUseIsSafe) {
    Calendar paris = calendarIn("Europe/Paris");
    // A Calendar copies by value: changing the copy's zone leaves the original's alone, and
    // assigning it again brings the zone back.
    Calendar copy = paris;
    copy.setTimeZone(TimeZone::gmt());
    const Instant at(1721044800.0); // 2024-07-15 12:00 UTC
    EXPECT_EQ(paris.components(at).hour, 14);
    EXPECT_EQ(copy.components(at).hour, 12);
    copy = paris;
    EXPECT_EQ(copy.components(at).hour, 14);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&paris, t] {
            for (int i = 0; i < 300; ++i) {
                const Instant day = paris.dateFromComponents(date(2000 + t, 1 + i % 12, 1 + i % 28, 12));
                const DateComponents c = paris.components(day);
                EXPECT_EQ(c.year, 2000 + t);
                EXPECT_EQ(c.month, 1 + i % 12);
                EXPECT_EQ(c.hour, 12);
            }
        });
    // The threads are joined before paris, which they hold by reference, goes out of scope.
    for (auto& t : threads)
        t.join();
}

} // namespace
} // namespace tarvo
