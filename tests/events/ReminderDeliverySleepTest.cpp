// Delivery sleeps between fire dates: with nothing set it looks at the store once and never makes
// the database; it wakes when another program changes the store and when a request falls due by
// the centre's clock, and looks at nothing in between.
#include "ReminderTestSupport.h"

#include "platform/notifications/WallClock.h"
#include "platform/system/MainThread.h"

#include <filesystem>

using namespace tarvo;
using namespace tarvo::test;

namespace fs = std::filesystem;

namespace {

using ReminderDeliverySleepTest = ReminderWorld;

// Lets the event loop run for `ms` and answers how many looks at the store it took.
int looksDuring(UserNotificationCenter& center, int ms) {
    const int before = center.looksAtStore();
    processMainThreadEventsUntil([] { return false; }, ms);
    return center.looksAtStore() - before;
}

} // namespace

TEST_F(ReminderDeliverySleepTest, ItSleepsUntilTheStoreChangesOrARequestFallsDue) {
    const fs::path file = UserNotificationCenter::storeFile(folder.path().toStdString());

    // Nothing was ever set: reading, clearing and delivering leave no database behind.
    center->replacePendingNotificationRequests({});
    center->removeAllPendingNotificationRequests();
    std::optional<NotificationAuthorizationStatus> status;
    center->getNotificationSettings([&](NotificationAuthorizationStatus s) { status = s; });
    ASSERT_TRUE(center->startDelivering());
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return center->looksAtStore() >= 1; }));
    EXPECT_EQ(looksDuring(*center, 2500), 0);
    center->waitUntilIdle();
    EXPECT_EQ(status, NotificationAuthorizationStatus::NotDetermined);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(center->isOpen());

    // Another program sets a reminder for an hour later: the change of the store wakes delivery,
    // which then sleeps again.
    auto otherPresenter = std::make_shared<RecordingNotificationPresenter>();
    UserNotificationCenter other(folder.path().toStdString(), otherPresenter, [this] { return clock; });
    other.setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    other.addNotificationRequest(requestDueAt("later", clock + 3600));
    other.waitUntilIdle();
    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return center->looksAtStore() >= 2; }));
    looksDuring(*center, 300); // the last of the writes' changes
    EXPECT_EQ(looksDuring(*center, 2500), 0);

    // One falls due two seconds on by the centre's clock: delivery wakes for it, not before.
    other.addNotificationRequest(requestDueAt("soon", clock + 2));
    other.waitUntilIdle();
    looksDuring(*center, 300);
    EXPECT_TRUE(presenter->snapshot().empty());
    clock = clock + 3;
    const int before = center->looksAtStore();
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return presenter->snapshot().size() == 1; }, 5000));
    EXPECT_EQ(presenter->snapshot().front().request.identifier, "soon");
    EXPECT_LE(center->looksAtStore() - before, 3); // the fire date, and the store's changes by the claim
    center->stopDelivering();
}

// The system's wall clock wakes at the instant asked (a timer on the wall clock, which runs on
// while the machine sleeps), not before; a new wake replaces the last; with no instant it waits
// for the clock to be set (which needs root to show here).
TEST(SystemWallClock, WakesAtTheInstantAskedAndNotBefore) {
    auto clock = WallClock::system();
    int woken = 0, replaced = 0;
    clock->wakeAt(clock->now() + 0.1, [&] { ++replaced; });
    const Instant at = clock->now() + 0.6;
    clock->wakeAt(at, [&] { ++woken; });
    processMainThreadEventsUntil([] { return false; }, 300);
    EXPECT_EQ(woken, 0);
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return woken == 1; }, 3000));
    EXPECT_GE(clock->now(), at);
    EXPECT_EQ(replaced, 0);

    clock->wakeAt(std::nullopt, [&] { ++woken; });
    processMainThreadEventsUntil([] { return false; }, 500);
    EXPECT_EQ(woken, 1);
}
