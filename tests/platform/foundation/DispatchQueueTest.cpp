#include "platform/foundation/DispatchQueue.h"

#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/platform/foundation/ManualClockFixture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace pf;

using DispatchQueueTest = ManualClockTest;

TEST_F(DispatchQueueTest, SerialQueueRunsBlocksOneAtATimeInOrder) {
    auto queue = DispatchQueue::serial("test.serial");
    std::vector<int> order;
    std::atomic<int> inside{0}, overlaps{0};
    auto group = make<DispatchGroup>();
    for (int i = 0; i < 200; ++i)
        queue->asyncGroup(group.get(), [&, i] {
            if (inside.fetch_add(1) != 0) ++overlaps;
            order.push_back(i);
            EXPECT_EQ(DispatchQueue::current(), queue.get());
            inside.fetch_sub(1);
        });
    ASSERT_TRUE(group->wait());
    EXPECT_EQ(overlaps.load(), 0);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[size_t(i)], i);

    int value = 0;
    queue->sync([&] { value = 42; });
    EXPECT_EQ(value, 42);
}

TEST_F(DispatchQueueTest, ConcurrentQueueRunsBlocksSideBySide) {
    // Two blocks that each wait for the other can only finish when they run at the same time.
    auto queue = DispatchQueue::concurrent("test.concurrent");
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    auto group = make<DispatchGroup>();
    for (int i = 0; i < 2; ++i)
        queue->asyncGroup(group.get(), [&] {
            std::unique_lock lock(mutex);
            ++arrived;
            changed.notify_all();
            changed.wait(lock, [&] { return arrived == 2; });
        });
    EXPECT_TRUE(group->wait());
    // A block on a global queue may sync onto a serial one without waiting for itself.
    auto serial = DispatchQueue::serial("test.inner");
    bool ran = false;
    DispatchQueue::global()->sync([&] { serial->sync([&] { ran = true; }); });
    EXPECT_TRUE(ran);
}

TEST_F(DispatchQueueTest, MainQueueRunsOnTheMainLoopInOrder) {
    std::vector<int> order;
    auto worker = DispatchQueue::serial("test.poster");
    worker->sync([&] {
        for (int i = 0; i < 3; ++i) DispatchQueue::main()->async([&order, i] { order.push_back(i); });
    });
    EXPECT_TRUE(order.empty());  // nothing runs until the main loop does
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(DispatchQueueTest, AfterFiresWhenTheManualClockIsAdvanced) {
    int onMain = 0;
    DispatchQueue::main()->after(5, [&] { ++onMain; });
    RunLoop::main()->runOnce(0);
    clock->advance(4.9);
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(onMain, 0);
    clock->advance(0.1);
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(onMain, 1);

    // On another queue: advancing wakes the timer thread, which hands the block to the queue.
    auto group = make<DispatchGroup>();
    group->enter();
    std::atomic<bool> ran{false};
    DispatchQueue::serial("test.after")->after(2, [&] {
        ran = true;
        group->leave();
    });
    clock->advance(1);
    EXPECT_FALSE(group->wait(0));
    clock->advance(1);
    EXPECT_TRUE(group->wait());
    EXPECT_TRUE(ran.load());
}

TEST_F(DispatchQueueTest, GroupWaitTimesOutOnTheClockAndNotifyRunsWhenEmpty) {
    auto group = make<DispatchGroup>();
    EXPECT_TRUE(group->wait(0));  // an empty group is done

    group->enter();
    std::atomic<bool> timedOut{false};
    auto waiter = std::thread([&] { timedOut = !group->wait(10); });
    // The waiter ends only when the manual clock passes its time-out; keep advancing until it has.
    while (!timedOut) {
        clock->advance(10);
        std::this_thread::yield();
    }
    waiter.join();

    std::vector<std::string> log;
    group->notify(DispatchQueue::main(), [&] { log.push_back("notified"); });
    RunLoop::main()->runOnce(0);
    EXPECT_TRUE(log.empty());
    group->leave();
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"notified"}));
    group->notify(DispatchQueue::main(), [&] { log.push_back("at once"); });
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(log.back(), "at once");
}

TEST_F(DispatchQueueTest, SerialQueueKeepsEachProducersOrderUnderLoad) {
    // Sixteen threads post into one serial queue while the global queue is flooded beside them:
    // blocks of one producer run in the order it posted them, and never two at once.
    constexpr int kProducers = 16, kEach = 2000;
    auto queue = DispatchQueue::serial("test.producers");
    auto group = make<DispatchGroup>();
    std::vector<std::vector<int>> seen(kProducers);
    std::atomic<int> inside{0}, overlaps{0};
    std::atomic<bool> flooding{true};
    std::atomic<long> flood{0};
    std::thread flooder([&] {
        for (int i = 0; i < 200000 && flooding.load(); ++i)
            DispatchQueue::global()->asyncGroup(group.get(), [&] { flood.fetch_add(1, std::memory_order_relaxed); });
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                queue->asyncGroup(group.get(), [&, p, i] {
                    if (inside.fetch_add(1) != 0) ++overlaps;
                    seen[size_t(p)].push_back(i);
                    inside.fetch_sub(1);
                });
        });
    for (auto& producer : producers) producer.join();
    flooding = false;
    flooder.join();
    ASSERT_TRUE(group->wait());
    EXPECT_EQ(overlaps.load(), 0);
    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[size_t(p)].size(), size_t(kEach)) << "producer " << p;
        EXPECT_TRUE(std::is_sorted(seen[size_t(p)].begin(), seen[size_t(p)].end())) << "producer " << p;
    }
}

TEST_F(DispatchQueueTest, BlocksThatWaitForEachOtherGetThreadsBeyondTheCores) {
    // More blocks than cores, each waiting until all have started: only the watchdog's extra
    // threads let them finish. A serial queue's blocks posted meanwhile still run, in order.
    const int blocks = int(std::max(2u, std::thread::hardware_concurrency())) + 3;
    auto queue = DispatchQueue::concurrent("test.waiting");
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    auto group = make<DispatchGroup>();
    for (int i = 0; i < blocks; ++i)
        queue->asyncGroup(group.get(), [&] {
            std::unique_lock lock(mutex);
            ++arrived;
            changed.notify_all();
            changed.wait(lock, [&] { return arrived == blocks; });
        });
    auto serial = DispatchQueue::serial("test.behind");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) serial->asyncGroup(group.get(), [&order, i] { order.push_back(i); });
    ASSERT_TRUE(group->wait());
    EXPECT_EQ(arrived, blocks);
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(DispatchQueueTest, ABlockWaitingForOneQueuedBehindItStillGetsItRun) {
    // A chain: each block waits until the next one has started. Workers take several blocks at a
    // time, so the next is often in the hands of the very worker that waits for it; it must still
    // be taken by another thread.
    constexpr int kChain = 40;
    auto queue = DispatchQueue::concurrent("test.chain");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> started(kChain, false);
    auto group = make<DispatchGroup>();
    for (int i = 0; i < kChain; ++i)
        queue->asyncGroup(group.get(), [&, i] {
            std::unique_lock lock(mutex);
            started[size_t(i)] = true;
            changed.notify_all();
            if (i + 1 < kChain) changed.wait(lock, [&] { return bool(started[size_t(i + 1)]); });
        });
    ASSERT_TRUE(group->wait());
    EXPECT_TRUE(std::all_of(started.begin(), started.end(), [](bool s) { return s; }));
}

TEST_F(DispatchQueueTest, ABlockQueuedWhileTheAwakeWorkersWaitForItStillRuns) {
    // Posts wake no sleeper while a worker is awake; when every awake worker is on a block that
    // waits for one posted after it started, that later block must still find a thread. Rounds
    // of one to many waiting blocks, each posting its releaser only once all have started.
    for (int waiting : {1, 2, 5}) {
        auto queue = DispatchQueue::concurrent("test.release");
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool released = false;
        auto group = make<DispatchGroup>();
        for (int i = 0; i < waiting; ++i)
            queue->asyncGroup(group.get(), [&] {
                std::unique_lock lock(mutex);
                ++started;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return started == waiting; });
        }
        queue->asyncGroup(group.get(), [&] {
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        });
        ASSERT_TRUE(group->wait()) << waiting << " waiting";
        EXPECT_TRUE(released);
    }
}

TEST_F(DispatchQueueTest, AGroupLetGoWithWorkInFlightStillNotifies) {
    // The group's maker drops it while its blocks run: the blocks need no reference of their own,
    // so the group keeps itself until the last one has left, and its notification still runs.
    std::mutex mutex;
    std::condition_variable changed;
    bool go = false, notified = false;
    std::atomic<int> ran{0};
    {
        auto group = make<DispatchGroup>();
        for (int i = 0; i < 20; ++i)
            DispatchQueue::global()->asyncGroup(group.get(), [&] {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return go; });
                ++ran;
            });
        group->notify(DispatchQueue::serial("test.notified"), [&] {
            std::lock_guard lock(mutex);
            notified = true;
            changed.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        go = true;
        changed.notify_all();
        changed.wait(lock, [&] { return notified; });
    }
    EXPECT_EQ(ran.load(), 20);
}

TEST_F(DispatchQueueTest, AFloodFromSeveralThreadsWhileEveryWorkerIsHeldRunsEachBlockOnce) {
    // With every worker held, posts from several threads fill the queue the producers reach
    // without the pool's lock and spill into the locked one behind it; once the workers are let
    // go, each block runs exactly once, and blocks posted after the spill still run.
    const int cores = int(std::max(2u, std::thread::hardware_concurrency()));
    auto queue = DispatchQueue::concurrent("test.flood");
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool open = false;
    auto group = make<DispatchGroup>();
    for (int i = 0; i < cores; ++i)
        queue->asyncGroup(group.get(), [&] {
            std::unique_lock lock(mutex);
            ++holding;
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
        });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding == cores; });
    }
    constexpr int kProducers = 4, kEach = 5000;
    std::vector<std::atomic<int>> runs(size_t(kProducers * kEach));
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                queue->asyncGroup(group.get(), [&runs, index = size_t(p * kEach + i)] { runs[index].fetch_add(1); });
        });
    for (std::thread& producer : producers) producer.join();
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    ASSERT_TRUE(group->wait());
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& r) { return r.load() == 1; }));

    std::atomic<int> after{0};
    for (int i = 0; i < 3000; ++i) queue->asyncGroup(group.get(), [&after] { after.fetch_add(1); });
    ASSERT_TRUE(group->wait());
    EXPECT_EQ(after.load(), 3000);
}
