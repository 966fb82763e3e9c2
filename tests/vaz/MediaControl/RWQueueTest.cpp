#include "vaz/vurozu-core/src/MediaControl/RWQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using duzuraz::mediacontrol::RWQueue;
using duzuraz::mediacontrol::SRMWQueue;

TEST(RWQueue, HoldsOneLessThanItsCapacityAndWraps) {
    RWQueue<int> queue(16);
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(queue.send(i)) << i;
    EXPECT_FALSE(queue.send(15)) << "one slot stays free";

    int out = -1;
    ASSERT_TRUE(queue.get(out));
    EXPECT_EQ(out, 0);
    // The write index is at the last slot: this send fills it and wraps the index to 0.
    EXPECT_TRUE(queue.send(15));
    EXPECT_FALSE(queue.send(16));

    std::vector<int> rest;
    while (queue.get(out)) rest.push_back(out);
    std::vector<int> expected;
    for (int i = 1; i <= 15; ++i) expected.push_back(i);
    EXPECT_EQ(rest, expected);
    EXPECT_TRUE(queue.empty());
}

TEST(RWQueue, GetOnEmptyLeavesTheOutputAndTakenSlotsLetGo) {
    RWQueue<std::shared_ptr<int>> queue(4);
    auto kept = std::make_shared<int>(7);
    std::shared_ptr<int> out = kept;
    EXPECT_FALSE(queue.get(out));
    EXPECT_EQ(out, kept);

    auto element = std::make_shared<int>(1);
    ASSERT_TRUE(queue.send(element));
    EXPECT_EQ(element.use_count(), 2);
    ASSERT_TRUE(queue.get(out));
    EXPECT_EQ(out, element);
    out.reset();
    EXPECT_EQ(element.use_count(), 1) << "the slot keeps no reference once taken";

    {
        RWQueue<std::shared_ptr<int>> dropped(4);
        ASSERT_TRUE(dropped.send(element));
        ASSERT_TRUE(dropped.send(element));
        EXPECT_EQ(element.use_count(), 3);
    }
    EXPECT_EQ(element.use_count(), 1) << "destruction releases what is still queued";
}

// Several writers against one reader that drains as they go: nothing is lost or doubled and each
// writer's elements arrive in the order it sent them.
TEST(RWQueue, ManyWritersOneReaderKeepEveryElementInEachWritersOrder) {
    constexpr int kWriters = 4;
    constexpr int kEach = 5000;
    SRMWQueue<int> queue(64);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&queue, w] {
            for (int i = 0; i < kEach; ++i)
                while (!queue.send(w * kEach + i)) std::this_thread::yield();
        });

    std::vector<int> last(kWriters, -1);
    int received = 0, outOfOrder = 0;
    while (received < kWriters * kEach) {
        int value = 0;
        if (!queue.get(value)) {
            std::this_thread::yield();
            continue;
        }
        const int writer = value / kEach;
        if (value % kEach <= last[writer]) ++outOfOrder;
        last[writer] = value % kEach;
        ++received;
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(outOfOrder, 0);
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(last[w], kEach - 1);
    EXPECT_TRUE(queue.empty());
}
