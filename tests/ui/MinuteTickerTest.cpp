// The screens' minute tick: one timer to just past the clock's next minute boundary, armed again at
// each tick, read from an injected clock.
#include "platform/ui/MinuteTicker.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarvo {
namespace {

TEST(MinuteTicker, WaitsForTheNextMinuteBoundaryOfTheScreensClock) {
    struct Case {
        double secondsIntoMinute;
        int milliseconds; // less the margin past the boundary
    } cases[] = {{0, 60000}, {30, 30000}, {59.9995, 1}, {0.25, 59750}};
    const int margin = MinuteTicker::millisecondsToNextMinute(Instant(0)) - 60000;
    EXPECT_GT(margin, 0);
    const double base = 1765700400; // a whole minute
    for (const auto& c : cases)
        EXPECT_EQ(MinuteTicker::millisecondsToNextMinute(Instant(base + c.secondsIntoMinute)), c.milliseconds + margin)
            << c.secondsIntoMinute;
    EXPECT_EQ(MinuteTicker::millisecondsToNextMinute(Instant(std::numeric_limits<double>::quiet_NaN())), 60000);

    Instant now(base + 45);
    ScreenClock::setSource([&now] { return now; });
    MinuteTicker ticker;
    EXPECT_LE(ticker.remainingMilliseconds(), 15000 + margin);
    EXPECT_GT(ticker.remainingMilliseconds(), 14000);
    QSignalSpy ticks(&ticker, &MinuteTicker::minutePassed);
    now = Instant(base + 60.02);
    ticker.minuteBoundaryReached();
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_GT(ticker.remainingMilliseconds(), 59000) << "armed again for the following minute";
    ticker.stop();
    EXPECT_EQ(ticker.remainingMilliseconds(), -1);
    ScreenClock::setSource({});
}

} // namespace
} // namespace tarvo
