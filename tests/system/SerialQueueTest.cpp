/*
 * Checks a serial queue: async blocks run one at a time in the order given, sync waits for the
 * blocks queued before it, and the queue's label is readable only from its own thread. A sync
 * issued from inside the queue runs at once. Ending the queue still runs everything queued, and
 * the queue may even be ended from inside one of its own blocks.
 */
#include "platform/system/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

using namespace tarvo;

TEST(SerialQueue, RunsBlocksInOrderAndSyncWaitsForEarlierOnes) {
    SerialQueue queue("tarvo.test");
    std::vector<int> order; // touched only on the queue's thread until sync returns
    for (int i = 0; i < 50; ++i)
        queue.async([&order, i] { order.push_back(i); });
    std::string label;
    // Because sync returns only after the 50 earlier blocks, `order` can be read here without a
    // lock.
    queue.sync([&] { label = SerialQueue::currentQueueLabel(); });
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(label, "tarvo.test");
    // Outside any queue's thread the label is empty.
    EXPECT_EQ(SerialQueue::currentQueueLabel(), "");
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncOnItsOwnThreadRunsAtOnce) {
    SerialQueue queue("tarvo.test");
    bool inner = false;
    bool current = false;
    queue.sync([&] {
        current = queue.isCurrent();
        queue.sync([&] { inner = true; }); // would wait forever if it queued
    });
    EXPECT_TRUE(current);
    EXPECT_TRUE(inner);
}

TEST(SerialQueue, EndingRunsWhatIsQueuedAndMayHappenInsideItsOwnBlock) {
    // Atomic: the queue's thread increments it while the test thread reads it.
    std::atomic<int> ran{0};
    {
        SerialQueue queue("tarvo.test");
        for (int i = 0; i < 20; ++i)
            queue.async([&ran] { ++ran; });
    }
    // The queue ended at the closing brace. Reaching 20 shows the destructor let every queued
    // block run first.
    EXPECT_EQ(ran.load(), 20);

    // The last owner lets go inside a block: the thread finishes that block on its own.
    auto owned = std::make_shared<std::unique_ptr<SerialQueue>>(std::make_unique<SerialQueue>("tarvo.test"));
    auto released = std::make_shared<std::promise<void>>();
    auto done = released->get_future();
    (*owned)->async([owned, released] {
        owned->reset();
        released->set_value();
    });
    // A ten-second bound, so a self-deadlock fails the test instead of hanging it.
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}
