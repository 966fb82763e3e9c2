/*
 * Drives the kernel's mutex, condition variable, read-write lock and semaphore from several
 * threads. Where possible a helper thread is joined at once or steered by a manual clock, so the
 * outcome does not depend on scheduling; the read-write lock tests use short sleeps to let the
 * other thread reach its lock. A lost wake-up shows as a test that hangs in wait() or join().
 */
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"
#include "vaz/vurozu-partners/src/Kernel/Semaphore.h"

#include "tests/vaz/support/ManualTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::DURAdiroz;

TEST(Mutex, IsReentrantAndRefusesStrangersAndExtraUnlocks) {
    Mutex mutex;
    ASSERT_EQ(mutex.lock(), DZErr_OK);
    ASSERT_EQ(mutex.lock(), DZErr_OK);

    // Joined at once, so the stranger's calls run while this thread still holds the mutex two
    // levels deep.
    std::thread([&] {
        EXPECT_EQ(mutex.unlock(), DZErr_InvalidAccess);
        EXPECT_EQ(mutex.tryLock(), DZErr_NotAllowed);
    }).join();
    EXPECT_TRUE(mutex.isOwnedByCurrentThread());

    // Two locks need two unlocks: depth 2, 1, 0. The third unlock is refused.
    EXPECT_EQ(mutex.unlock(), DZErr_OK);
    EXPECT_TRUE(mutex.isOwnedByCurrentThread());
    EXPECT_EQ(mutex.unlock(), DZErr_OK);
    EXPECT_FALSE(mutex.isOwnedByCurrentThread());
    EXPECT_EQ(mutex.unlock(), DZErr_InvalidAccess);

    std::thread([&] {
        EXPECT_EQ(mutex.tryLock(), DZErr_OK);
        EXPECT_EQ(mutex.unlock(), DZErr_OK);
    }).join();
}

TEST(ConditionVariable, WaitChecksItsMutexAndTimesOutAtItsOldDepth) {
    ConditionVariable condition;
    Mutex mutex;
    // Both misuses must return at once.
    EXPECT_EQ(condition.wait(nullptr, Time::fromMs(10)), DZErr_BadParameter);
    EXPECT_EQ(condition.wait(&mutex, Time::fromMs(10)), DZErr_InvalidAccess);

    vaztest::ManualTime clock;
    ASSERT_EQ(mutex.lock(), DZErr_OK);
    // Depth two shows that wait() gives up every level and restores them all.
    ASSERT_EQ(mutex.lock(), DZErr_OK);
    std::atomic<bool> otherGotIt{false};
    std::thread other([&] {
        while (clock.waiters() == 0) std::this_thread::yield();
        // The waiter released the mutex completely, whatever its depth.
        EXPECT_EQ(mutex.lock(), DZErr_OK);
        otherGotIt = true;
        EXPECT_EQ(mutex.unlock(), DZErr_OK);
        // Advanced only after the unlock, because the waiter needs the mutex back before wait()
        // can return.
        clock.advance(100);
    });
    // Early wake-ups are allowed; the waiter keeps to its first deadline across them.
    const uint64_t deadline = clock.monoMs() + 100;
    DZErrors waited;
    do {
        const uint64_t now = clock.monoMs();
        // A wake-up after 40 ms leaves 60 to wait. The values are unsigned, so the comparison
        // keeps a passed deadline from wrapping round to a huge timeout.
        waited = condition.wait(&mutex, Time::fromMs(deadline > now ? deadline - now : 1));
        EXPECT_EQ(mutex.depth(), 2);
    } while (waited == DZErr_OK);
    EXPECT_EQ(waited, DZErr_TimedOut);
    EXPECT_GE(clock.monoMs(), deadline);
    other.join();
    EXPECT_TRUE(otherGotIt);
    EXPECT_TRUE(mutex.isOwnedByCurrentThread());
    EXPECT_EQ(mutex.depth(), 2);
    EXPECT_EQ(mutex.unlock(), DZErr_OK);
    EXPECT_EQ(mutex.unlock(), DZErr_OK);
}

TEST(ConditionVariable, RealTimeoutOfOneHundredMilliseconds) {
    ConditionVariable condition;
    Mutex mutex;
    ASSERT_EQ(mutex.lock(), DZErr_OK);
    EXPECT_EQ(condition.wait(&mutex, Time::fromMs(100)), DZErr_TimedOut);
    EXPECT_TRUE(mutex.isOwnedByCurrentThread());
    EXPECT_EQ(mutex.unlock(), DZErr_OK);
}

TEST(ConditionVariable, SignalWakesAWaiter) {
    ConditionVariable condition;
    Mutex mutex;
    // A plain bool is enough, since both threads touch it only under the mutex. If the signal
    // comes before the wait, the loop finds it true and never waits.
    bool ready = false;
    std::thread other([&] {
        ScopedLock guard(mutex);
        ready = true;
        condition.signal();
    });
    {
        ScopedLock guard(mutex);
        while (!ready) EXPECT_NE(condition.wait(&mutex), DZErr_TimedOut);
    }
    other.join();
}

TEST(ReadWriteLock, WriterReentersAndReadersWaitForTheLastRelease) {
    ReadWriteLock lock;
    ASSERT_EQ(lock.lock(true), DZErr_OK);
    ASSERT_EQ(lock.lock(true), DZErr_OK);
    // The writer may also take a read lock; all three holds must be released before another thread
    // gets in.
    ASSERT_EQ(lock.lock(false), DZErr_OK);

    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        (void)lock.lock(false);
        readerIn = true;
        (void)lock.unlock();
    });
    EXPECT_EQ(lock.unlock(), DZErr_OK);
    EXPECT_EQ(lock.unlock(), DZErr_OK);
    // Gives the reader time to slip in wrongly while one hold remains.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(readerIn);
    EXPECT_EQ(lock.unlock(), DZErr_OK);
    reader.join();
    EXPECT_TRUE(readerIn);
}

TEST(ReadWriteLock, ReadersAreAdmittedWhileAWriterWaits) {
    ReadWriteLock lock;
    ASSERT_EQ(lock.lock(false), DZErr_OK);
    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        (void)lock.lock(true);
        writerIn = true;
        (void)lock.unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::atomic<bool> secondReaderIn{false};
    std::thread reader([&] {
        (void)lock.lock(false);
        secondReaderIn = true;
        (void)lock.unlock();
    });
    // Would hang if new readers had to queue behind the waiting writer. The first read lock is
    // still held, so the writer cannot be in yet.
    reader.join();
    EXPECT_TRUE(secondReaderIn);
    EXPECT_FALSE(writerIn);
    EXPECT_EQ(lock.unlock(), DZErr_OK);
    writer.join();
    EXPECT_TRUE(writerIn);
}

TEST(Semaphore, CountsPostsAndWakesEveryWaiter) {
    Semaphore semaphore(0);
    EXPECT_FALSE(semaphore.tryWait());
    semaphore.post();
    EXPECT_TRUE(semaphore.tryWait());
    EXPECT_FALSE(semaphore.tryWait());

    std::thread a([&] { semaphore.wait(); });
    std::thread b([&] { semaphore.wait(); });
    // One post per waiter, valid whether the threads are already waiting or not, since posts are
    // counted.
    semaphore.post();
    semaphore.post();
    a.join();
    b.join();
}
