// The event screens' shared helpers that hold state of their own: the zone a replaced time
// formatter keeps.
#include "services/DateFormatter.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(ReplacedTimeFormatter, KeepsOnlyAZoneItsPredecessorWasGiven) {
    const Instant noonGmt(1718712000); // 2024-06-18 12:00 GMT
    DateFormatter next("HH:mm");
    next.keepTimeZoneOf(nullptr);
    EXPECT_FALSE(next.hasOwnTimeZone());
    const DateFormatter followsDefault("h:mma");
    next.keepTimeZoneOf(&followsDefault);
    EXPECT_FALSE(next.hasOwnTimeZone());

    DateFormatter tokyo("h:mma");
    tokyo.setTimeZone(*TimeZone::named("Asia/Tokyo"));
    next.keepTimeZoneOf(&tokyo);
    ASSERT_TRUE(next.hasOwnTimeZone());
    EXPECT_EQ(next.stringFromDate(noonGmt), "21:00");
    // A later predecessor without a zone leaves the kept one alone.
    next.keepTimeZoneOf(&followsDefault);
    EXPECT_EQ(next.timeZone().identifier(), "Asia/Tokyo");
}

} // namespace
} // namespace tarvo
