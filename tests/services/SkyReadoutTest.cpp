// The time screens' readout texts and the day's path samples (the day model's position, rise and set
// are held by DayModelTest).
#include "platform/core/Angles.h"
#include "services/SkyReadout.h"

#include "astronomy/SunObject.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace tarvo {
namespace {

Calendar in(const char* zone) { return Calendar(*TimeZone::named(zone)); }

TEST(SkyReadout, DegreesReadoutShowsATenthOrTheEmptyReadout) {
    EXPECT_EQ(degreesReadout(std::nullopt), kNoReadout);
    EXPECT_EQ(degreesReadout(std::nan("")), kNoReadout);
    EXPECT_EQ(degreesReadout(12.34 * kRadiansPerDegree), "12.3\u00B0");
    EXPECT_EQ(degreesReadout(-0.04 * kRadiansPerDegree), "-0.0\u00B0");
}

TEST(SkyReadout, DayPathSamplesRunFromLocalMidnightToTheNextOnShortAndLongDays) {
    const SunObject sun;
    const Location london(51.5, -0.12);
    const Calendar calendar = in("Europe/London");
    struct Case {
        DateComponents day;
        int step, last;
        std::size_t count;
        double hours; // from the first sample to the last
    } cases[] = {
        {{2024, 6, 21, 0, 0, 0}, 30, 24 * 60, 49, 24},
        {{2024, 3, 31, 0, 0, 0}, 60, 24 * 60, 25, 23}, // spring forward: a 23-hour day
        {{2024, 10, 27, 0, 0, 0}, 60, 24 * 60, 25, 25},
        {{2024, 6, 21, 0, 0, 0}, 60, 23 * 60, 24, 23},
    };
    for (const auto& c : cases) {
        const auto samples = dayPathSamples(sun, london, c.day, calendar, c.step, c.last);
        ASSERT_EQ(samples.size(), c.count) << c.day.day;
        EXPECT_EQ(calendar.components(samples.front().time()).hour, 0);
        EXPECT_EQ(calendar.components(samples.front().time()).day, c.day.day);
        EXPECT_DOUBLE_EQ((samples.back().time() - samples.front().time()) / 3600.0, c.hours) << c.day.day;
        for (const auto& s : samples)
            EXPECT_EQ(s.coordinate(), sun.horizontalCoordinatesForTime(s.time(), london));
    }
    EXPECT_TRUE(dayPathSamples(sun, london, cases[0].day, calendar, 0).empty());
}

} // namespace
} // namespace tarvo
