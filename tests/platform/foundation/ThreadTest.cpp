/*
 * Tests threads, run-loop threads and condition locks on a fixture whose clock moves only when a
 * test advances it, so a timed wait needs no real delay. Workers report back through atomics, a
 * promise, or a plain variable that is read after join. Each test joins the threads it starts
 * while the locals they captured are still alive.
 */
#include "platform/foundation/Thread.h"

#include "platform/foundation/ConditionLock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/foundation/ManualClockFixture.h"

#include <atomic>
#include <future>
#include <thread>

using namespace pf;

using ThreadTest = ManualClockTest;

TEST_F(ThreadTest, ThreadsHaveNamesObjectsAndAnnounceTheirEnd) {
    EXPECT_TRUE(Thread::isMainThread());
    EXPECT_TRUE(Thread::currentThread()->isMain());
    EXPECT_EQ(Thread::currentThread(), Thread::mainThread());

    std::atomic<const Object*> exited{nullptr};
    std::atomic<bool> exitSeenOnThread{false};
    Ref<Thread> thread;
    auto token = NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kThreadWillExitNotification, nullptr, nullptr, [&](Notification* notification) {
            exited = notification->object();
            exitSeenOnThread = Thread::currentThread().get() == notification->object();
        });
    // Needs no lock: the worker writes it and the test reads it after join, which orders the two.
    std::string seenName;
    thread = make<Thread>("worker", [&] {
        auto self = Thread::currentThread();
        seenName = self->name();
        EXPECT_FALSE(Thread::isMainThread());
        EXPECT_TRUE(Thread::setThreadPriority(0.0));  // the lowest, as background workers run
        self->setObjectForKey(make<Notification>("kept", nullptr), "key");
        EXPECT_TRUE(self->objectForKey("key"));
        // Storing null under a key removes the entry.
        self->setObjectForKey(nullptr, "key");
        EXPECT_FALSE(self->objectForKey("key"));
    });
    thread->start();
    thread->join();
    // The block captured locals by reference, so it must leave the shared center before they go
    // out of scope.
    NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(seenName, "worker");
    EXPECT_TRUE(thread->isFinished());
    EXPECT_EQ(exited.load(), thread.get());
    EXPECT_TRUE(exitSeenOnThread.load());
}

TEST_F(ThreadTest, RunLoopThreadRunsPerformsUntilCancelled) {
    auto thread = Thread::runLoopThreadWithName("looper");
    ASSERT_TRUE(thread->runLoop());
    std::promise<bool> ranThere;
    thread->runLoop()->perform([&] { ranThere.set_value(Thread::currentThread() == thread); });
    EXPECT_TRUE(ranThere.get_future().get());
    thread->cancel();
    thread->join();
    // A thread that has ended gives out null here.
    EXPECT_FALSE(thread->runLoop());
}

TEST_F(ThreadTest, ConditionLockWaitsForItsConditionOrTheClock) {
    ConditionLock lock(8);
    // Nothing sets condition 1, so only the manual clock can end this wait.
    std::atomic<int> result{-1};
    // The deadline may be computed after the clock has already moved, so the loop below advances
    // until a result appears instead of a fixed number of times.
    std::thread waiter([&] { result = lock.lockWhenConditionBeforeDate(1, in(10)) ? 1 : 0; });
    while (result.load() < 0) {
        clock->advance(5);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(result.load(), 0);

    std::thread worker([&] {
        lock.lockWhenCondition(1);
        lock.unlockWithCondition(8);
    });
    // Ignores the condition, which is still 8; unlocking with 1 then lets the worker in.
    lock.lock();
    lock.unlockWithCondition(1);
    worker.join();
    EXPECT_EQ(lock.condition(), 8);
    EXPECT_TRUE(lock.lockWhenConditionBeforeDate(8, in(1)));
    EXPECT_FALSE(lock.tryLockWhenCondition(8)) << "held";
    lock.unlock();
    EXPECT_FALSE(lock.tryLockWhenCondition(1)) << "another condition";
    ASSERT_TRUE(lock.tryLockWhenCondition(8));
    lock.unlockWithCondition(2);
    EXPECT_EQ(lock.condition(), 2);
}
