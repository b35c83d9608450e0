// The texts of the pages' rows: day length, intervals, distances, illumination and age.
#include "astronomy/EventDay.h"
#include "astronomy/SunObject.h"
#include "EphemerisPageSupport.h"
#include "events/EphemerisTexts.h"
#include "platform/core/Calendar.h"
#include "platform/core/TimeZone.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using namespace ephemeristext;

// All times in this file are UTC civil times, matching the GMT calendars and formatters below.
Instant utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return ephemeristest::at("UTC", year, month, day, hour, minute, second);
}

// A missing rise or set (nullopt) is recorded on the ephemeris as absent, not as a time.
struct DayCase {
    const char* name;
    std::optional<Instant> rise;
    std::optional<Instant> set;
    const char* expected;
};

TEST(EphemerisTexts, DayLengthTruncatesAndMeasuresOneEndedDaysToTheDayBoundaries) {
    const Calendar calendar(TimeZone::gmt());
    const SunObject sun;
    const Location london(51.5074, -0.1278);
    const Instant shown = utc(2024, 3, 10, 12);
    // Worked cases. 06:12:30→18:40:10 is 12h27m40s, shown as 12h 27m. 05:00:00→18:05:59 is
    // 13h5m59s, shown as 13h 5m (seconds are cut off). A rise at 06:30 with no set runs to the
    // next midnight, 17h30m. A set at 18:45 with no rise counts from midnight. A set at 00:20
    // before a rise at 01:00 gives (24:00−01:00)+00:20 = 23h20m.
    const DayCase cases[] = {
        {"rise and set", utc(2024, 3, 10, 6, 12, 30), utc(2024, 3, 10, 18, 40, 10), "12h 27m"},
        {"seconds never round up", utc(2024, 3, 10, 5, 0, 0), utc(2024, 3, 10, 18, 5, 59), "13h 5m"},
        {"rise only: up to the start of the next day", utc(2024, 3, 10, 6, 30), std::nullopt, "17h 30m"},
        {"set only: from the start of the day", std::nullopt, utc(2024, 3, 10, 18, 45), "18h 45m"},
        {"set just after midnight, rise before the next", utc(2024, 3, 10, 1, 0), utc(2024, 3, 10, 0, 20), "23h 20m"},
    };
    // The GMT calendar makes the day boundaries UTC midnights, which the expected texts assume.
    for (const DayCase& c : cases) {
        TRSolarEphemeris record;
        record.setSunrise(c.rise);
        record.setSunset(c.set);
        const DayLength length = dayLength(record, shown, calendar, sun, london);
        EXPECT_EQ(length.text, c.expected) << c.name;
    }
}

TEST(EphemerisTexts, PolarDayAndNightAreToldByTheSunAtNoon) {
    const SunObject sun;
    const Location tromso(69.6492, 18.9553);
    const Calendar calendar(*TimeZone::named("Europe/Oslo"));
    struct Polar {
        int month;
        const char* text;
    } polar[] = {{6, "24h"}, {12, "0h"}};
    for (const Polar& p : polar) {
        const Instant day = eventDayInstant(2024, p.month, 21);
        const TRSolarEphemeris record =
            sun.fullEphemerisForDate(day, tromso, DayOffsets::forZone(calendar.timeZone(), day));
        // The case is only meaningful if Tromsø really has neither sunrise nor sunset that day;
        // then June must read "24h" and December "0h".
        ASSERT_FALSE(record.sunrise() || record.sunset()) << p.month;
        const DayLength length = dayLength(record, utc(2024, p.month, 21, 10), calendar, sun, tromso);
        EXPECT_EQ(length.text, p.text);
        // Without a noon in the record the middle of the local day decides alike.
        TRSolarEphemeris noNoon = record;
        // Clearing the solar noon forces the fallback path, which must reach the same verdict.
        noNoon.setSolarNoon(std::nullopt);
        EXPECT_EQ(dayLength(noNoon, utc(2024, p.month, 21, 10), calendar, sun, tromso).text, p.text);
    }
}

TEST(EphemerisTexts, EventsIntervalsAndDatesShowDashesForWhatIsMissing) {
    DateFormatter time("HH:mm");
    time.setTimeZone(TimeZone::gmt());
    DateFormatter date("yyyy-MM-dd");
    date.setTimeZone(TimeZone::gmt());
    const Instant a = utc(2024, 6, 21, 4, 3);
    const Instant b = utc(2024, 6, 21, 4, 47);
    EXPECT_EQ(eventTime(a, time), "04:03");
    EXPECT_EQ(eventTime(std::nullopt, time), "---");
    // A NaN instant counts as missing, just like nullopt.
    EXPECT_EQ(eventTime(Instant(NAN), time), "---");
    EXPECT_EQ(interval(a, b, time), "04:03 - 04:47");
    EXPECT_EQ(interval(a, std::nullopt, time), "---");
    EXPECT_EQ(interval(std::nullopt, b, time), "---");
    EXPECT_EQ(dateAtTime(b, date, time), "2024-06-21 at 04:47");
    EXPECT_EQ(dateAtTime(Instant(NAN), date, time), "---");
}

TEST(EphemerisTexts, PeriodsMarkAnEndOnTheNextDayAndSayWhenTheyDoNotEnd) {
    DateFormatter time("HH:mm");
    time.setTimeZone(TimeZone::gmt());
    const Calendar calendar(TimeZone::gmt());
    const Instant start = utc(2027, 8, 25, 20, 28);
    EXPECT_EQ(period(start, utc(2027, 8, 25, 23, 10), false, true, time, calendar), "20:28 - 23:10");
    // An end on the calendar day after the start gets " +1".
    EXPECT_EQ(period(start, utc(2027, 8, 26, 0, 1), false, true, time, calendar), "20:28 - 00:01 +1");
    // With no end, the third argument picks a no-end text over dashes, and the fourth picks "all
    // night" over "all day". A missing start gives dashes whatever the flags are.
    EXPECT_EQ(period(start, std::nullopt, true, true, time, calendar), "20:28 - all night");
    EXPECT_EQ(period(start, std::nullopt, true, false, time, calendar), "20:28 - all day");
    EXPECT_EQ(period(start, std::nullopt, false, true, time, calendar), "---");
    EXPECT_EQ(period(std::nullopt, std::nullopt, true, true, time, calendar), "---");
    EXPECT_EQ(eventTimes(utc(2027, 8, 26, 0, 1), utc(2027, 8, 26, 23, 38), time), "00:01, 23:38");
    EXPECT_EQ(eventTimes(utc(2027, 8, 26, 0, 1), std::nullopt, time), "00:01");
    EXPECT_EQ(eventTimes(std::nullopt, std::nullopt, time), "---");

    // The day length is the record's own daylight where it has one.
    TRSolarEphemeris record;
    record.setSunrise(utc(2027, 8, 26, 2, 38));
    record.setSunset(utc(2027, 8, 26, 0, 1));
    // The daylight is 21h2m59s, shown truncated as 21h 2m; rise and set are ignored when daylight
    // is present.
    record.setDaylight(21 * 3600.0 + 2 * 60.0 + 59.0);
    EXPECT_EQ(dayLength(record, utc(2027, 8, 26, 12), calendar, SunObject(), Location(78.2, 15.6)).text, "21h 2m");
}

TEST(EphemerisTexts, MoonNumbers) {
    // The default locale is set to en_US so numbers use a decimal point, then restored at the end.
    // Every check is an EXPECT, so the restore line is still reached when a check fails.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(distance(384400, 1), "384400 km");
    // Unit 0 converts to miles: 384400 / 1.609344 ≈ 238855.1, shown as 238855 mi.
    EXPECT_EQ(distance(384400, 0), "238855 mi");
    EXPECT_EQ(distance(384400, 7), "384400 km"); // any other unit value is metric
    EXPECT_EQ(distance(NAN, 1), "---");
    // The age is in seconds: 110000 / 86400 ≈ 1.273, shown with one decimal as 1.3 days.
    EXPECT_EQ(age(110000), "1.3 days");
    EXPECT_EQ(age(0), "0.0 days");
    EXPECT_EQ(illumination(1.0), "100.0%");
    // 0.4567 × 100 = 45.67, rounded to one decimal: 45.7%.
    EXPECT_EQ(illumination(0.4567), "45.7%");
    EXPECT_EQ(illumination(NAN), "---");
    QLocale::setDefault(saved);
}

} // namespace
} // namespace tarvo
