/*
 * Checks that GmtCalendar turns instants into proleptic Gregorian GMT fields, and back again, the
 * same way ICU's GregorianCalendar and the platform Calendar do. The main test takes 20000 seeded
 * random whole-second instants from year -1000 to 3000, adds edge instants, and compares every
 * field, the inverse conversion and whole-day counts. The other tests pin leap years with negative
 * and century years, the carrying of out-of-range fields, and the empty result for instants that
 * have no calendar date.
 */
#include "astronomy/GmtCalendar.h"
#include "platform/core/Calendar.h"
#include "SunTestSupport.h"

#include <gtest/gtest.h>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>

#include <memory>
#include <random>

namespace tarvo {
namespace {

// ICU's own Gregorian calendar in GMT with the Julian cut-over moved to the distant past.
class IcuGmtCalendar {
public:
    IcuGmtCalendar() {
        UErrorCode status = U_ZERO_ERROR;
        calendar_ =
            std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), icu::Locale::getRoot(), status);
        // Without this, ICU uses Julian dates before its default Gregorian switch, so instants
        // from earlier centuries would disagree with the proleptic Gregorian fields under test.
        calendar_->setGregorianChange(U_DATE_MIN, status);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    GmtDateTime components(Instant t) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU's calendar time is in milliseconds since 1970, not seconds.
        calendar_->setTime(t.secondsSince1970() * 1000.0, status);
        GmtDateTime c;
        // The extended year counts astronomically (1 BC is 0, then -1 and down), matching
        // GmtDateTime's signed year; era-based years would not.
        c.year = calendar_->get(UCAL_EXTENDED_YEAR, status);
        // ICU months run from 0, GmtDateTime months from 1.
        c.month = calendar_->get(UCAL_MONTH, status) + 1;
        c.day = calendar_->get(UCAL_DATE, status);
        c.hour = calendar_->get(UCAL_HOUR_OF_DAY, status);
        c.minute = calendar_->get(UCAL_MINUTE, status);
        c.second = calendar_->get(UCAL_SECOND, status);
        // A failure in any get above stays in status, so one check covers them all.
        EXPECT_TRUE(U_SUCCESS(status));
        return c;
    }

private:
    std::unique_ptr<icu::GregorianCalendar> calendar_;
};

::testing::AssertionResult sameFields(const GmtDateTime& a, const GmtDateTime& b) {
    if (a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
        a.second == b.second) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a.year << "-" << a.month << "-" << a.day << " " << a.hour << ":" << a.minute
                                         << ":" << a.second << " vs " << b.year << "-" << b.month << "-" << b.day << " "
                                         << b.hour << ":" << b.minute << ":" << b.second;
}

TEST(GmtCalendar, AgreesWithIcuAndThePlatformCalendarFromYearMinus1000To3000) {
    IcuGmtCalendar icu;
    const Calendar platform(TimeZone::gmt());
    // The fixed seed makes the random instants the same on every run.
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> span(testing::gmtInstant(-1000, 1, 1).secondsSince1970(),
                                                testing::gmtInstant(3001, 1, 1).secondsSince1970());
    std::vector<Instant> instants;
    for (int i = 0; i < 20000; ++i) {
        // Whole seconds only, so the round trip through integer fields can equal t exactly.
        instants.push_back(Instant(std::floor(span(rng))));
    }
    // Leap days, century years and the turn of the eras, with the second before and after.
    for (int64_t year :
         {-1000, -401, -400, -100, -4, -1, 0, 1, 4, 100, 400, 1582, 1600, 1700, 1900, 2000, 2024, 2100, 2400, 3000}) {
        // The second before and after each instant crosses midnight or the year's end: 1 January
        // minus one second falls in the year before.
        for (const Instant t : {testing::gmtInstant(year, 2, 28), testing::gmtInstant(year, 3, 1),
                                testing::gmtInstant(year, 1, 1), testing::gmtInstant(year, 12, 31, 23, 59, 59)}) {
            instants.push_back(t);
            instants.push_back(t - 1.0);
            instants.push_back(t + 1.0);
        }
    }
    for (const Instant t : instants) {
        // Every instant here lies inside the calendar's range, so the optional is expected to hold
        // a value.
        const GmtDateTime ours = *GmtCalendar::components(t);
        ASSERT_TRUE(sameFields(ours, icu.components(t))) << t.secondsSince1970();
        const DateComponents theirs = platform.components(t);
        ASSERT_EQ(ours.year, theirs.year);
        ASSERT_EQ(ours.month, theirs.month);
        ASSERT_EQ(ours.day, theirs.day);
        // Back from the components, and whole days counted the same way as the platform does.
        ASSERT_EQ(GmtCalendar::dateFromComponents(ours.year, ours.month, ours.day, ours.hour, ours.minute, ours.second),
                  t);
        const Instant reference = testing::gmtInstant(2000, 1, 1, 12);
        ASSERT_EQ(GmtCalendar::wholeDaysBetween(reference, t), platform.wholeDaysBetween(reference, t));
    }
}

TEST(GmtCalendar, LeapDaysOfNegativeAndCenturyYears) {
    struct Case {
        int64_t year;
        bool leap;
    };
    for (const Case c : {Case{2024, true}, Case{2000, true}, Case{1900, false}, Case{2100, false}, Case{0, true},
                         Case{-4, true}, Case{-100, false}, Case{-400, true}, Case{-1, false}}) {
        EXPECT_EQ(GmtCalendar::isLeapYear(c.year), c.leap) << c.year;
        // In a non-leap year 29 February rolls over to 1 March, so 1900-02-29 12:00 reads as
        // 1900-03-01. Year 0 is divisible by 400 and leaps; -1 is not divisible by 4.
        const auto feb29 = GmtCalendar::components(testing::gmtInstant(c.year, 2, 29, 12));
        EXPECT_EQ(feb29->month, c.leap ? 2 : 3) << c.year;
        EXPECT_EQ(feb29->day, c.leap ? 29 : 1) << c.year;
    }
}

TEST(GmtCalendar, ComponentsRollOverLikeThePlatformCalendar) {
    const Calendar platform(TimeZone::gmt());
    struct Case {
        int year, month, day, hour, minute, second;
    };
    // Each case has a field out of range that must carry into the next one. If the fields carry,
    // month 13 of 2024 is January 2025, and second -69 on 2024-03-01 is 2024-02-29 23:58:51.
    const Case cases[] = {
        {2024, 13, 1, 0, 0, 0},  {2024, 0, 1, 0, 0, 0},   {2024, -13, 1, 0, 0, 0}, {2024, 3, 0, 0, 0, 0},
        {2024, 3, 1, 0, 0, -69}, {2023, 2, 29, 0, 0, 0},  {2024, 1, 1, 25, 61, 0}, {-1, 1, -1, 0, 0, -3600},
        {2000, 1, 400, 0, 0, 0}, {1999, 24, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        DateComponents dc;
        dc.year = c.year;
        dc.month = c.month;
        dc.day = c.day;
        dc.hour = c.hour;
        dc.minute = c.minute;
        dc.second = c.second;
        EXPECT_EQ(GmtCalendar::dateFromComponents(c.year, c.month, c.day, c.hour, c.minute, c.second),
                  platform.dateFromComponents(dc))
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST(GmtCalendar, InstantsOutsideTheCalendarHaveNoComponents) {
    EXPECT_FALSE(GmtCalendar::components(Instant(std::nan(""))));
    // 1e300 seconds is beyond any year the calendar can hold.
    EXPECT_FALSE(GmtCalendar::components(Instant(1e300)));
    EXPECT_FALSE(GmtCalendar::date(Instant(-std::numeric_limits<double>::infinity())));
    // The fields round down toward the past: -0.25 s lies in 23:59:59 of 1969-12-31, with 0.75 s
    // of that second gone.
    const auto fraction = GmtCalendar::components(Instant(-0.25));
    ASSERT_TRUE(fraction);
    EXPECT_EQ(fraction->year, 1969);
    EXPECT_EQ(fraction->second, 59);
    EXPECT_DOUBLE_EQ(fraction->fraction, 0.75);
}

} // namespace
} // namespace tarvo
