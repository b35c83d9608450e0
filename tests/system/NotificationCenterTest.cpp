/*
 * Checks NotificationCenter's dispatch, ObserverHooks' change phases and runOnMainThread's queue.
 * Posting calls matching observers synchronously in the order they were added. An empty name
 * matches every notification, and an object filter matches the poster by address. An
 * ObservationToken ends its observation when reset, moved from or destroyed, even after the centre
 * is gone. ObserverHooks::set calls observers around the write to the field. runOnMainThread only
 * queues work, which runs in order when the main thread pumps events.
 */
#include "platform/system/NotificationCenter.h"

#include "platform/system/MainThread.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <string>
#include <vector>

using namespace tarvo;

TEST(NotificationCenter, DeliversSynchronouslyInRegistrationOrderWithUserInfo) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // value<T> returns a pointer that is null when the key is missing or holds another type.
    auto a = center.addObserver("Changed", [&](const Notification& n) {
        ASSERT_NE(n.value<int>("count"), nullptr);
        calls.push_back("a" + std::to_string(*n.value<int>("count")));
        EXPECT_EQ(n.value<std::string>("count"), nullptr); // wrong type reads as absent
    });
    auto other = center.addObserver("Other", [&](const Notification&) { calls.push_back("other"); });
    auto b = center.addObserver("Changed", [&](const Notification&) { calls.push_back("b"); });
    // Added last, so the catch-all observer runs after both "Changed" observers.
    auto all = center.addObserver("", [&](const Notification& n) { calls.push_back("all:" + n.name); });

    center.post("Changed", {{"count", 7}});
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b", "all:Changed"}));
    // Counts only observers added for this exact name, so the catch-all one is excluded.
    EXPECT_EQ(center.observerCount("Changed"), 2u);
}

TEST(NotificationCenter, ObjectFilterMatchesPosterByAddress) {
    NotificationCenter center;
    int mine = 0, theirs = 0;
    int calls = 0;
    auto token = center.addObserver("N", &mine, [&](const Notification&) { ++calls; });
    center.post("N", &theirs);
    // A post with no object does not reach an observer filtered on an object.
    center.post("N");
    center.post("N", &mine);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, RemovalAndAdditionDuringDelivery) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // Declared before the lambdas that capture them by reference, so the callbacks can reset or
    // replace them.
    ObservationToken second, late;
    ObservationToken self;
    // The first observer removes the second (later in the list) and adds a new one.
    auto first = center.addObserver("N", [&](const Notification&) {
        calls.push_back("first");
        second.reset();
        if (!late.isActive())
            late = center.addObserver("N", [&](const Notification&) { calls.push_back("late"); });
    });
    second = center.addObserver("N", [&](const Notification&) { calls.push_back("second"); });
    self = center.addObserver("N", [&](const Notification&) {
        calls.push_back("self");
        self.reset(); // removes itself while being called
    });

    // first removes second before second's turn, so second is skipped. late, added during
    // delivery, is not called for this post. self runs once and ends itself.
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    calls.clear();
    center.post("N");
    // late stays active, so first does not add another, and late now runs after first.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(center.observerCount("N"), 2u);
}

TEST(NotificationCenter, TokensEndObservationAndOutliveTheCentre) {
    int calls = 0;
    ObservationToken kept;
    {
        NotificationCenter center;
        ObservationToken token = center.addObserver("N", [&](const Notification&) { ++calls; });
        // The observation moves with the token, leaving the source inactive.
        kept = std::move(token);
        EXPECT_FALSE(token.isActive());
        center.post("N");
        EXPECT_EQ(calls, 1);
        {
            // The token is destroyed at the end of this block, so the next post adds 1, not 11.
            auto temporary = center.addObserver("N", [&](const Notification&) { calls += 10; });
        }
        center.post("N");
        EXPECT_EQ(calls, 2);
    }
    kept.reset(); // the centre is gone: must not crash
    EXPECT_FALSE(kept.isActive());
}

namespace {
struct Place {
    ObserverHooks<int> statusHooks;
    int status = 0;
    // set gets the field itself and the new value, so hooks can see the old value before writing
    // and the new one after.
    void setStatus(int s) { statusHooks.set(status, s); }
};
} // namespace

TEST(ObserverHooks, PriorAndAfterPhasesOnEverySet) {
    Place place;
    std::vector<std::string> seen;
    // The second argument true also asks for the Prior phase. During Prior the field still holds
    // the old value: field=0 for 0->1.
    auto both = place.statusHooks.observe(
        [&](const PropertyChange<int>& c) {
            seen.push_back(std::string(c.phase == ChangePhase::Prior ? "prior " : "after ") +
                           std::to_string(c.oldValue) + "->" + std::to_string(c.newValue) +
                           " field=" + std::to_string(place.status));
        },
        true);
    auto afterOnly = place.statusHooks.observe([&](const PropertyChange<int>& c) {
        EXPECT_EQ(c.phase, ChangePhase::After);
        seen.push_back("afterOnly");
    });

    place.setStatus(1);
    place.setStatus(1); // same value still notifies
    EXPECT_EQ(seen, (std::vector<std::string>{"prior 0->1 field=0", "after 0->1 field=1", "afterOnly",
                                              "prior 1->1 field=1", "after 1->1 field=1", "afterOnly"}));

    // A copy of the object starts without observers; the original keeps its own.
    Place copy = place;
    seen.clear();
    // Copying Place copies the field but not the observers, so this set tells no one.
    copy.setStatus(2);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(place.statusHooks.observerCount(), 2u);
}

TEST(MainThread, WorkRunsLaterOnTheGuiThreadInOrder) {
    std::vector<int> order;
    bool fromWorkerOnMain = false;
    // Queued from the main thread itself, yet still not run inside the call.
    runOnMainThread([&] { order.push_back(1); });
    std::thread worker([&] {
        runOnMainThread([&] {
            fromWorkerOnMain = isMainThread();
            order.push_back(2);
        });
    });
    worker.join();
    EXPECT_TRUE(order.empty()); // nothing runs inside the call
    EXPECT_TRUE(isMainThread());
    // The main thread's own work was queued before the worker's, which was queued before join
    // returned, so order is 1 then 2.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(fromWorkerOnMain);
}
