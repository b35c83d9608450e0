#pragma once
// The rule for the shown day when a time screen's place changes, checked through the screen's own
// time controls (camera, map, panorama, shadow tool alike). Following now, the screen shows the new
// place's now, the days stepped counted from that place's today; with a moved slider or a picked day,
// the calendar date and the clock time stay.
#include "platform/core/Calendar.h"
#include "platform/ui/Button.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "platform/ui/UiHarness.h"
#include "shell/TimePanel.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarvo::test {

// Chooses a place in `zone` (an IANA name) at the coordinate, as a search or the popup does.
using ChoosePlace = std::function<void(const char* zone, double latitude, double longitude)>;

// `panel`: the screen's time controls, over a clock that reads `now` throughout.
inline void expectOnePlaceChangeRule(TimePanel& panel, Instant now, const ChoosePlace& choose) {
    auto calendar = [](const char* zone) { return Calendar(*TimeZone::named(zone)); };
    auto daysFromToday = [&](const char* zone) {
        const Calendar c = calendar(zone);
        return c.wholeDaysBetween(c.startOfDay(now), c.startOfDay(panel.instant()));
    };
    choose("America/Nuuk", 64.18, -51.72);
    UiHarness::tap(panel.parts().nowButton);
    ASSERT_TRUE(panel.followsNow());
    ASSERT_EQ(panel.instant(), now);

    // following now: two day steps at Nuuk, then Tokyo (a day ahead of Nuuk's clock): Tokyo's now,
    // two days on from Tokyo's today
    UiHarness::tap(panel.parts().nextDay);
    UiHarness::tap(panel.parts().nextDay);
    EXPECT_EQ(panel.instant(), calendar("America/Nuuk").addingDays(now, 2));
    choose("Asia/Tokyo", 35.68, 139.69);
    EXPECT_TRUE(panel.followsNow());
    EXPECT_EQ(panel.instant(), calendar("Asia/Tokyo").addingDays(now, 2));
    EXPECT_EQ(daysFromToday("Asia/Tokyo"), 2);
    // a step back, then a place whose today is another date than Tokyo's: still a day from its today
    UiHarness::tap(panel.parts().previousDay);
    choose("Africa/Lagos", 12.0, 3.0);
    EXPECT_TRUE(panel.followsNow());
    EXPECT_EQ(panel.instant(), calendar("Africa/Lagos").addingDays(now, 1));
    EXPECT_EQ(daysFromToday("Africa/Lagos"), 1);

    // a moved slider: the date and the clock time stay at the next place
    panel.parts().slider->moveTo(16 * 60 + 37);
    ASSERT_FALSE(panel.followsNow());
    const DateComponents slid = calendar("Africa/Lagos").components(panel.instant());
    choose("Australia/Sydney", -33.87, 151.21);
    const DateComponents atSydney = calendar("Australia/Sydney").components(panel.instant());
    EXPECT_EQ(atSydney.year * 10000 + atSydney.month * 100 + atSydney.day,
              slid.year * 10000 + slid.month * 100 + slid.day);
    EXPECT_EQ(atSydney.hour * 60 + atSydney.minute, 16 * 60 + 37);
    EXPECT_EQ(panel.parts().slider->minuteOfDay(), 16 * 60 + 37);

    // a picked day (the picker names it in the process zone): 12/20 at 16:37 stays so from Sydney to
    // Greenwich
    panel.pickDay(Calendar(TimeZone::defaultZone()).dateFromComponents({2026, 12, 20, 12, 0, 0}));
    choose("Europe/London", 51.4779, -0.0015);
    const DateComponents atGreenwich = calendar("Europe/London").components(panel.instant());
    EXPECT_EQ(atGreenwich.month * 100 + atGreenwich.day, 12 * 100 + 20);
    EXPECT_EQ(atGreenwich.hour * 60 + atGreenwich.minute, 16 * 60 + 37);
    EXPECT_FALSE(panel.followsNow());
}

} // namespace tarvo::test
