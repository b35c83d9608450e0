// The instant screens hand to a day's event search: 12:00 GMT of the shown local date.
#include "astronomy/EventDay.h"
#include "astronomy/SunObject.h"
#include "SunTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using testing::gmtInstant;

TEST(EventDay, NamesTheShownLocalDateInEveryZone) {
    struct Case {
        int offsetHours;
        Instant shown; // some moment of the local date 2024-01-10
    };
    const Case cases[] = {
        {0, gmtInstant(2024, 1, 10, 0)}, {-10, gmtInstant(2024, 1, 10, 10)}, {-12, gmtInstant(2024, 1, 11, 11, 59)},
        {9, gmtInstant(2024, 1, 9, 15)}, {13, gmtInstant(2024, 1, 9, 11)},   {14, gmtInstant(2024, 1, 10, 9, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetHours);
        const Calendar calendar(TimeZone::fixedOffset(c.offsetHours * 3600));
        EXPECT_EQ(eventDayInstant(c.shown, calendar), gmtInstant(2024, 1, 10, 12));
    }
    EXPECT_EQ(eventDayInstant(2024, 2, 30), gmtInstant(2024, 3, 1, 12));
    EXPECT_TRUE(std::isnan(eventDayInstant(Instant(NAN), Calendar(TimeZone::gmt())).secondsSince1970()));
}

TEST(EventDay, SunriseOfTheShownDayFarAheadOfGmt) {
    // Nuku'alofa at +13 h and Kiritimati at +14 h: local noon of 10 January is on 9 January in GMT,
    // and the search must still give the sunrise of the local 10 January.
    struct Case {
        int offsetHours;
        Location place;
    };
    const Case cases[] = {{13, Location(-21.1394, -175.2049)}, {14, Location(1.87, -157.43)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetHours);
        const Calendar calendar(TimeZone::fixedOffset(c.offsetHours * 3600));
        const Instant localNoon = calendar.dateFromComponents({2024, 1, 10, 12, 0, 0});
        const Instant day = eventDayInstant(localNoon, calendar);
        const TRRiseSetTimes times =
            SunObject().riseSetTimesForDate(day, c.place, DayOffsets::forZone(calendar.timeZone(), day));
        ASSERT_TRUE(times.riseTime().has_value());
        const DateComponents rise = calendar.components(*times.riseTime());
        EXPECT_EQ(rise.day, 10);
        EXPECT_EQ(rise.month, 1);
        EXPECT_GE(rise.hour, 5);
        EXPECT_LE(rise.hour, 7);
    }
}

} // namespace
} // namespace tarvo
