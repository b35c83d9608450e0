// The time a time screen shows: following now through day steps and picked days, a chosen time of
// day, and a change of the place's zone; read from an injected clock.
#include "services/TimeSelection.h"
#include "tests/support/LocalTime.h"

#include <gtest/gtest.h>
#include <limits>

namespace tarvo {
namespace {

using test::instantIn;

struct Clock {
    Instant now = instantIn("Europe/London", 2024, 3, 30, 6, 20, 30);
    TimeSelection::Clock source() {
        return [this] { return now; };
    }
};

DateComponents in(const char* zone, Instant t) { return Calendar(*TimeZone::named(zone)).components(t); }

TEST(TimeSelection, FollowingNowMovesOnWithTheClockThroughDayStepsAndPickedDays) {
    Clock clock;
    TimeSelection time(clock.source(), Calendar(*TimeZone::named("Europe/London")));
    EXPECT_TRUE(time.followsNow());
    EXPECT_EQ(time.instant(), clock.now);
    EXPECT_FALSE(time.clockAdvanced()) << "the same instant: nothing to move";

    clock.now = clock.now + 60;
    EXPECT_TRUE(time.clockAdvanced());
    EXPECT_EQ(time.instant(), clock.now);

    // a day step keeps following: tomorrow (the spring-forward day) at the current clock time
    time.stepDays(1);
    EXPECT_TRUE(time.followsNow());
    EXPECT_EQ(time.instant(), instantIn("Europe/London", 2024, 3, 31, 6, 21, 30));
    clock.now = clock.now + 120;
    EXPECT_TRUE(time.clockAdvanced());
    EXPECT_EQ(time.instant(), instantIn("Europe/London", 2024, 3, 31, 6, 23, 30));
    // and back to today: the current instant again, moving on (never frozen on a past minute)
    time.stepDays(-1);
    EXPECT_EQ(time.instant(), clock.now);
    clock.now = clock.now + 60;
    EXPECT_TRUE(time.clockAdvanced());
    EXPECT_EQ(time.instant(), clock.now);

    // a picked day keeps the clock time and following; the clock moves it on that day
    time.pickDay(instantIn("Europe/London", 2024, 12, 24, 0, 0));
    EXPECT_TRUE(time.followsNow());
    EXPECT_EQ(in("Europe/London", time.instant()).day, 24);
    EXPECT_EQ(time.minuteOfDay(), 6 * 60 + 24);
    clock.now = clock.now + 60;
    EXPECT_TRUE(time.clockAdvanced());
    EXPECT_EQ(in("Europe/London", time.instant()).month, 12);
    EXPECT_EQ(time.minuteOfDay(), 6 * 60 + 25);

    // a chosen time of day ends following: the clock no longer moves it
    time.setMinuteOfDay(19 * 60 + 45);
    EXPECT_FALSE(time.followsNow());
    const Instant chosen = time.instant();
    EXPECT_EQ(chosen, instantIn("Europe/London", 2024, 12, 24, 19, 45));
    clock.now = clock.now + 3600;
    EXPECT_FALSE(time.clockAdvanced());
    EXPECT_EQ(time.instant(), chosen);
    time.stepDays(1);
    time.pickDay(instantIn("Europe/London", 2025, 1, 2, 0, 0));
    EXPECT_FALSE(time.followsNow()) << "day steps and picked days leave following as it was";
    EXPECT_EQ(time.instant(), instantIn("Europe/London", 2025, 1, 2, 19, 45));

    // now follows again, from today
    time.showNow();
    EXPECT_TRUE(time.followsNow());
    EXPECT_EQ(time.instant(), clock.now);
}

TEST(TimeSelection, AZoneChangeKeepsTheInstantWhileFollowingElseTheLocalDayAndClockTime) {
    Clock clock;
    TimeSelection time(clock.source(), Calendar(*TimeZone::named("UTC")));
    // following: the same instant, read on the new zone's clock
    time.setTimeZone(*TimeZone::named("Asia/Tokyo"));
    EXPECT_EQ(time.instant(), clock.now);
    EXPECT_EQ(time.minuteOfDay(), 15 * 60 + 20);
    // following a day ahead: still a day ahead of today in the new zone
    time.stepDays(1);
    time.setTimeZone(*TimeZone::named("America/New_York"));
    EXPECT_EQ(time.instant(), instantIn("America/New_York", 2024, 3, 31, 2, 20, 30));

    // planned: 20:22 on 20 December stays 20:22 on 20 December in the new zone
    time.setMinuteOfDay({2024, 12, 20, 0, 0, 0}, 20 * 60 + 22);
    time.setTimeZone(*TimeZone::named("Australia/Sydney"));
    EXPECT_EQ(time.instant(), instantIn("Australia/Sydney", 2024, 12, 20, 20, 22));
    time.setTimeZone(*TimeZone::named("America/Fortaleza"));
    EXPECT_EQ(time.instant(), instantIn("America/Fortaleza", 2024, 12, 20, 20, 22));

    // out-of-range minutes stay inside the day; a non-finite instant is refused
    time.setMinuteOfDay(24 * 60);
    EXPECT_EQ(time.minuteOfDay(), 23 * 60 + 59);
    const Instant before = time.instant();
    time.setInstant(Instant(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(time.instant(), before);
}

} // namespace
} // namespace tarvo
