// A place's address lookup through the platform geocoder and the offline gazetteer.
#include "services/TRLocation.h"

#include "platform/core/Gazetteer.h"
#include "platform/system/MainThread.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(TRLocationLookup, FixGetsItsTownAndZoneLater) {
    if (Gazetteer::shared().isEmpty())
        GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    std::weak_ptr<TRLocation> weak;
    std::vector<TRPlacemarkStatus> seen;
    std::shared_ptr<Placemark> found;
    ObservationToken token;
    {
        auto place = TRLocation::initWithCLLocation(Location(48.8530, 2.3499));
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusPending);
        weak = place;
        token = place->observePlacemarkStatus([&](const PropertyChange<TRPlacemarkStatus>& c) {
            seen.push_back(c.newValue);
            if (auto p = weak.lock())
                found = p->placemark();
        });
    }
    // Nobody holds the place but its own request; it completes all the same.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !seen.empty(); }, 20000));
    EXPECT_EQ(seen, std::vector<TRPlacemarkStatus>{TRPlacemarkStatusFound});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->locality, "Paris");
    ASSERT_TRUE(found->timeZone);
    EXPECT_EQ(found->timeZone->identifier(), "Europe/Paris");
}

} // namespace
} // namespace tarvo
