/*
 * Exercises locks, semaphores, completions, threads and work pools with real threads but, for the
 * time-outs, a clock moved by hand. The usual pattern is to start a thread, poll until shared
 * state shows that it is waiting, and then signal, dispose or advance the clock, so that the
 * result does not hang on scheduling luck. Time must not move before the waiter has fixed its
 * deadline, or the deadline shifts with it. Status variables that start at 1 mean that the call
 * has not returned yet.
 */
#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMSemaphore.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/LMWorkPool.h"
#include "tests/mediacore/support/FakeCoopThreads.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using mctest::eventually;
using mctest::ManualUpTimeClock;

TEST(LMMutex, WrongTagsAreRefused) {
    LMMutex mutex;
    ASSERT_EQ(LMMutexInit(&mutex), 0);
    EXPECT_TRUE(LMMutexIsValid(&mutex));
    EXPECT_EQ(LMMutexLock(&mutex), 0);
    EXPECT_EQ(LMMutexUnlock(&mutex), 0);
    EXPECT_EQ(LMMutexDestroy(&mutex), 0);
    // Destroying clears the validity of the object, so a later lock is answered with an error and
    // does not reach a dead pthread mutex. The storage itself is still in scope.
    EXPECT_EQ(LMMutexLock(&mutex), kLMNotOpenErr);
    // One byte past the start is misaligned for the type and is refused before anything is written
    // there.
    EXPECT_EQ(LMMutexInit(reinterpret_cast<LMMutex*>(reinterpret_cast<char*>(&mutex) + 1)), kLMParamErr);

    LMCond cond;
    ASSERT_EQ(LMCondInit(&cond), 0);
    ManualUpTimeClock clock;
    ASSERT_EQ(LMCondLock(&cond), 0);
    std::atomic<bool> finished{false};
    // Each real millisecond moves the clock by 100000 microseconds, so the 1500000 of the wait
    // pass in about fifteen steps.
    std::thread advancer([&] {
        while (!finished) {
            clock.advanceMicroseconds(100000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The remaining time is worked out again from this start on every turn: a wake-up 400000
    // microseconds in waits for another 1100000. The clamp to 0 keeps a late wake-up from passing
    // a negative time.
    int64_t start = LMUpTimeMicroseconds();
    OSStatus waited = 0;
    // Early wake-ups are allowed; the waiter keeps to its own deadline across them.
    while ((waited = LMCondWait(&cond, std::max<int64_t>(start + 1500000 - LMUpTimeMicroseconds(), 0))) == 0) {}
    EXPECT_EQ(waited, kLMTimedOutErr);
    EXPECT_GE(LMUpTimeMicroseconds() - start, 1500000);
    // Must be set before the join, because the advancer loops until it sees the flag.
    finished = true;
    ASSERT_EQ(LMCondUnlock(&cond), 0);
    advancer.join();
    EXPECT_EQ(LMCondDestroy(&cond), 0);
    EXPECT_EQ(LMCondSignal(&cond), kLMNotOpenErr);
}

TEST(LMSemaphore, CountsWithinItsMaximum) {
    LMSemaphore semaphore;
    // An initial count of 2 above a maximum of 1 is refused, and the semaphore stays invalid.
    EXPECT_EQ(LMSemaphoreInit(&semaphore, 2, 1), kLMParamErr);
    EXPECT_FALSE(LMSemaphoreIsValid(&semaphore));
    ASSERT_EQ(LMSemaphoreInit(&semaphore, 1, 1), 0);
    EXPECT_EQ(LMSemaphoreSignal(&semaphore), 0);  // at the maximum: unchanged
    EXPECT_EQ(semaphore.count, 1u);
    // Takes the one count, so that the waiter below has to block.
    EXPECT_EQ(LMSemaphoreWait(&semaphore), 0);

    // A wake-up that finds no count does not restart the time-out.
    ManualUpTimeClock clock;
    std::atomic<OSStatus> result{1};
    std::thread waiter([&] { result = LMSemaphoreWaitTimeout(&semaphore, 3); });
    ASSERT_TRUE(eventually([&] {
        // The waiter count is read under the semaphore's own lock. Once it is 1 the waiter has
        // entered its wait, and the clock may move.
        LMSemaphoreLock(&semaphore);
        bool waiting = semaphore.waiters == 1;
        LMSemaphoreUnlock(&semaphore);
        return waiting;
    }));
    // The clock goes 2 seconds into a 3 second wait, then a broadcast sent straight to the
    // condition wakes the waiter without adding a count. Another 1.5 seconds make 3.5, past the
    // first deadline. A wait that restarted at the wake-up would run until 5 and leave the result
    // at 1.
    clock.advanceSeconds(2);
    LMSemaphoreLock(&semaphore);
    pthread_cond_broadcast(&semaphore.cond.cond);
    LMSemaphoreUnlock(&semaphore);
    clock.advanceSeconds(1.5);
    bool timedOut = eventually([&] { return result.load() != 1; }, 2000);
    if (!timedOut) clock.advanceSeconds(60);  // let the waiter go before failing
    waiter.join();
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(result.load(), kLMTimedOutErr);
    EXPECT_EQ(LMSemaphoreDispose(&semaphore), 0);
}

TEST(LMSemaphore, DisposingWakesWaitersWithTheDisposedError) {
    LMSemaphore semaphore;
    ASSERT_EQ(LMSemaphoreInitBinary(&semaphore), 0);
    std::atomic<OSStatus> result{1};
    std::thread waiter([&] { result = LMSemaphoreWait(&semaphore); });
    ASSERT_TRUE(eventually([&] {
        LMSemaphoreLock(&semaphore);
        bool waiting = semaphore.waiters == 1;
        LMSemaphoreUnlock(&semaphore);
        return waiting;
    }));
    // Disposing succeeds although a thread is waiting. That thread gets its own error code, so it
    // can tell disposal from a signal or a time-out.
    EXPECT_EQ(LMSemaphoreDispose(&semaphore), 0);
    waiter.join();
    EXPECT_EQ(result.load(), kLMSemaphoreDisposedErr);
    EXPECT_EQ(LMSemaphoreDispose(&semaphore), kLMParamErr);
}

namespace {

// Waits on `completion` while another thread signals it once the wait has begun.
void expectWaitEndsBySignal(LMCompletion& completion) {
    // Polling for the waiting bit sends the signal down the path that has to wake a sleeper, not
    // the one where the wait finds it already there. The poll is bounded and its result unused, so
    // the signal goes out in either case and the wait can end.
    std::thread signaller([&] {
        eventually([&] { return (completion.state.load() & kLMCompletionWaiting) != 0; });
        LMCompletionSignal(&completion);
    });
    EXPECT_EQ(LMCompletionWait(&completion), 0);
    signaller.join();
}

}  // namespace

TEST(LMCompletion, SignalWaitAndTimeOut) {
    LMCompletion completion;
    ASSERT_EQ(LMCompletionInit(&completion, nullptr, nullptr), 0);
    ASSERT_EQ(LMCompletionSignal(&completion), 0);
    // Signalled before any wait: answered without touching the node's mutex.
    ASSERT_EQ(pthread_mutex_lock(&completion.node->cond.mutex), 0);
    // This same thread holds the mutex, so a wait that tried to lock a non-recursive one would
    // hang here.
    EXPECT_EQ(LMCompletionWait(&completion), 0);
    pthread_mutex_unlock(&completion.node->cond.mutex);
    // Kept only to compare addresses after the completion has given the node back.
    LMWaitNode* node = completion.node;
    EXPECT_EQ(LMCompletionDispose(&completion), 0);

    ASSERT_EQ(LMCompletionInit(&completion, nullptr, nullptr), 0);
    EXPECT_EQ(completion.node, node);  // the node was recycled
    expectWaitEndsBySignal(completion);
    EXPECT_EQ(LMCompletionDispose(&completion), 0);

    ManualUpTimeClock clock;
    ASSERT_EQ(LMCompletionInit(&completion, nullptr, nullptr), 0);
    // The advance equals the time-out exactly, so reaching the deadline already counts as timed
    // out. This works only if the deadline is fixed before the waiting bit appears; otherwise the
    // single advance would come too early and the wait would not end.
    std::thread advancer([&] {
        eventually([&] { return (completion.state.load() & kLMCompletionWaiting) != 0; });
        clock.advanceMicroseconds(1000);
    });
    EXPECT_EQ(LMCompletionWaitTimeout(&completion, 1000), kLMTimedOutErr);
    advancer.join();
    EXPECT_EQ(LMCompletionDispose(&completion), 0);
}

TEST(LMCompletion, AWakeUpThatFindsNoSignalKeepsTheDeadline) {
    ManualUpTimeClock clock;
    LMCompletion completion;
    ASSERT_EQ(LMCompletionInit(&completion, nullptr, nullptr), 0);
    std::atomic<OSStatus> result{1};
    std::thread waiter([&] { result = LMCompletionWaitTimeout(&completion, 3000); });
    ASSERT_TRUE(eventually([&] { return (completion.state.load() & kLMCompletionWaiting) != 0; }));
    clock.advanceMicroseconds(2000);
    // The broadcast goes to the node's condition and leaves the completion's state alone, so the
    // waiter wakes and finds no signal. The advances add up to 3500 of 3000 microseconds, while a
    // wait restarted at 2000 would last until 5000.
    LMCond& cond = completion.node->cond;
    pthread_mutex_lock(&cond.mutex);
    pthread_cond_broadcast(&cond.cond);
    pthread_mutex_unlock(&cond.mutex);
    clock.advanceMicroseconds(1500);
    bool timedOut = eventually([&] { return result.load() != 1; }, 2000);
    if (!timedOut) LMCompletionSignal(&completion);  // let the waiter go before failing
    waiter.join();
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(result.load(), kLMTimedOutErr);
    EXPECT_EQ(LMCompletionDispose(&completion), 0);
}

// A worker thread still ending holds a completion while the context is cleaned up: its node must
// stay its own, or the next completion is given the same condition and one of two waiters sleeps on.
TEST(LMCompletion, ACompletionThatOutlivesTheCleanUpKeepsItsNode) {
    LMCompletion held;
    ASSERT_EQ(LMCompletionInit(&held, nullptr, nullptr), 0);
    LMWaitNodePoolCleanup();
    // Walks the list by address. Nodes in use are expected on it too, not just free ones, which is
    // why the held node must still be found after the clean-up.
    auto inPool = [](const LMWaitNode* wanted) {
        for (LMWaitNode* n = LMGlobalWaitNodePool()->first.load(); n; n = n->next.load())
            if (n == wanted) return true;
        return false;
    };
    EXPECT_TRUE(inPool(held.node));
    LMCompletion other;
    ASSERT_EQ(LMCompletionInit(&other, nullptr, nullptr), 0);
    EXPECT_NE(other.node, held.node);
    // Waiting on the held completion after the clean-up shows that its node still works, and does
    // so while a second completion is alive.
    expectWaitEndsBySignal(held);
    EXPECT_EQ(LMCompletionDispose(&held), 0);
    EXPECT_EQ(LMCompletionDispose(&other), 0);
}

TEST(LMCompletion, PrivatePoolsRecycleTheirNodes) {
    int created = 0;
    // The callback counts the nodes that are set up and then passes each message on to the
    // standard callback, which still has to do the real work. The counter reaches it through the
    // pool's argument.
    LMWaitNodePool pool{{nullptr}, sizeof(LMWaitNode),
                        [](LMFourCharCode message, LMWaitNode* node, void* argument) -> OSStatus {
                            if (message == LMFourCC("init")) ++*static_cast<int*>(argument);
                            return LMWaitNodeCallback(message, node, argument);
                        },
                        &created};
    LMCompletion a, b;
    ASSERT_EQ(LMCompletionInit(&a, &pool, nullptr), 0);
    ASSERT_EQ(LMCompletionInit(&b, &pool, nullptr), 0);
    EXPECT_NE(a.node, b.node);
    EXPECT_EQ(LMCompletionDispose(&a), 0);
    ASSERT_EQ(LMCompletionInit(&a, &pool, nullptr), 0);
    EXPECT_EQ(created, 2);  // the released node was taken again
    EXPECT_EQ(LMCompletionDispose(&a), 0);
    EXPECT_EQ(LMCompletionDispose(&b), 0);
    // Private pools are emptied by their owner. The next pointer is read before the node is freed,
    // and the clean-up message goes out while the memory is still valid.
    for (LMWaitNode* node = pool.first.load(); node;) {
        LMWaitNode* next = node->next.load();
        (void)LMWaitNodeCallback(LMFourCC("clea"), node, nullptr);
        free(node);
        node = next;
    }

    // A node size of 0 has no room for an LMWaitNode, so the completion is refused.
    LMWaitNodePool small{{nullptr}, 0, nullptr, nullptr};
    EXPECT_EQ(LMCompletionInit(&a, &small, nullptr), kLMParamErr);
}

TEST(LMCompletion, CooperativeWaitsNeedACooperativeThread) {
    LMCoopCompletion completion;
    std::atomic<OSStatus> offMain{0};
    // A plain thread is not a cooperative one, so the init fails there before any wait could
    // start.
    std::thread other([&] {
        LMCoopCompletion c;
        offMain = LMCoopCompletionInit(&c, 0, nullptr);
    });
    other.join();
    EXPECT_EQ(offMain.load(), kLMNotCoopThreadErr);

    if (!LMThreadingIsInitialized()) {
        ASSERT_EQ(LMThreadingInitialize(), 0);
    }
    ASSERT_EQ(LMCoopCompletionInit(&completion, 0, nullptr), 0);
    // The signal may come from an ordinary thread; only the waiting side has to be cooperative.
    std::thread signaller([&] {
        eventually([&] { return (completion.state.load() & kLMCompletionWaiting) != 0; });
        LMCoopCompletionSignal(&completion);
    });
    EXPECT_EQ(LMCoopCompletionWait(&completion), 0);
    signaller.join();
    EXPECT_EQ(LMCoopCompletionDispose(&completion), 0);
    LMThreadingTerminate();
}

TEST(LMThread, PriorityOffsetsOutsideTheRangeAreRefused) {
    auto body = [](void* flag) -> void* {
        static_cast<std::atomic<bool>*>(flag)->store(true);
        return nullptr;
    };
    std::atomic<bool> ran{false};
    pthread_t thread;
    EXPECT_EQ(LMThreadCreate(body, &ran, 10, 0, &thread, "x"), kLMParamErr);
    EXPECT_EQ(LMThreadCreate(body, &ran, -3, 0, &thread, "x"), kLMParamErr);
    // The range is narrower here than at creation: -2 is refused for a running thread, while the
    // loop below creates one with it.
    EXPECT_EQ(LMThreadSetPriority(pthread_self(), -2), kLMParamErr);
    for (int32_t offset : {-2, 0, 6}) {
        // Reset before each start, or the flag of the previous thread would satisfy the check.
        ran = false;
        ASSERT_EQ(LMThreadCreate(body, &ran, offset, kLMThreadLargeStack, &thread, "offset"), 0);
        EXPECT_TRUE(eventually([&] { return ran.load(); })) << offset;
    }
}

namespace {

// A thread of LMThreadCreate that reports its kernel id and waits until it is let go.
struct ParkedThread {
    std::atomic<pid_t> kernelId{0};
    std::atomic<bool> release{false};
    pthread_t thread{};

    static void* body(void* context) {
        auto* self = static_cast<ParkedThread*>(context);
        // getpriority needs the kernel's thread id, which a pthread_t does not give. Storing it
        // also tells start() that the thread is running, as 0 means not yet.
        self->kernelId = pid_t(syscall(SYS_gettid));
        eventually([&] { return self->release.load(); });
        return nullptr;
    }
    bool start() {
        return LMThreadCreate(body, this, 0, 0, &thread, "parked") == 0 &&
               eventually([&] { return kernelId.load() != 0; });
    }
    // On Linux the nice value belongs to the thread, so a thread id is accepted here. An id of 0
    // would mean the caller, so start() must have succeeded first.
    int nice() const { return getpriority(PRIO_PROCESS, id_t(kernelId.load())); }
};

// Takes the right to raise priorities away from the calling thread only (capabilities are per
// thread), so that a refusal can be seen even when the tests run as root.
void dropNiceCapability() {
    // Version 3 of the interface spreads the capability bits over two 32-bit words, hence the
    // array of two. A pid of 0 selects the calling thread. CAP_SYS_NICE is 23, so word 0 loses bit
    // 23, and only in the effective set.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return;
    data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
    (void)syscall(SYS_capset, &header, data);  // without the capability there is nothing to drop
}

}  // namespace

TEST(LMThread, PrioritiesReachOtherThreadsAndRefusalsAreReported) {
    int base = getpriority(PRIO_PROCESS, 0);
    // Priority and nice value run in opposite directions: nice 0 gives 31, and an offset of -1
    // raises the nice value by one.
    EXPECT_EQ(LMThreadDefaultPriority(), 31 - base);
    ParkedThread parked;
    ASSERT_TRUE(parked.start());
    EXPECT_EQ(parked.nice(), base);

    // Lowering another thread never needs a privilege.
    EXPECT_EQ(LMThreadSetPriority(parked.thread, -1), 0);
    EXPECT_EQ(parked.nice(), base + 1);

    OSStatus raised = -1, unknown = 0;
    // The capability is dropped in a thread of its own, so the test thread keeps its rights for
    // later tests.
    std::thread unprivileged([&] {
        dropNiceCapability();
        raised = LMThreadSetPriority(parked.thread, 5);
        // A thread this layer did not start: its nice value cannot be reached.
        std::thread stranger([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        unknown = LMThreadSetPriority(stranger.native_handle(), -1);
        stranger.join();
    });
    unprivileged.join();
    EXPECT_NE(raised, 0);
    EXPECT_EQ(parked.nice(), base + 1);
    EXPECT_NE(unknown, 0);
    parked.release = true;
}

namespace {

// Items that hold their worker until the test opens the gate.
struct GatedWork {
    // The mutex guards the other fields. running counts items that have started and is not lowered
    // again, so together with done it shows how far the work has come.
    std::mutex mutex;
    std::condition_variable cond;
    bool open = false;
    int running = 0;
    int done = 0;
    std::vector<int> order;
};

struct GatedItem {
    LMWorkItem item;  // first, as the pool expects
    GatedWork* work;
    int index;
};

void runGated(LMWorkItem* item, void*) {
    // The cast back is valid because item is the first member of GatedItem.
    auto* gated = reinterpret_cast<GatedItem*>(item);
    GatedWork& work = *gated->work;
    std::unique_lock<std::mutex> lock(work.mutex);
    ++work.running;
    // The wait gives up the mutex, so other workers can enter and be counted while the gate is
    // closed.
    work.cond.wait(lock, [&] { return work.open; });
    work.order.push_back(gated->index);
    ++work.done;
}

}  // namespace

TEST(LMWorkPool, ThreadsFollowTheWorkAndEndWhenIdle) {
    ManualUpTimeClock clock;
    LMWorkPoolParams params{};
    params.minimumThreads = 2;
    params.maximumThreads = 100;
    params.idleTimeoutSeconds = 20;
    params.name = "test pool";
    LMWorkPool* pool = nullptr;
    ASSERT_EQ(LMWorkPoolCreate(&params, &pool), 0);

    GatedWork work;
    GatedItem items[5];
    for (int i = 0; i < 5; ++i) {
        items[i] = {{}, &work, i};
        items[i].item.callback = runGated;
        ASSERT_EQ(LMWorkPoolPost(pool, &items[i].item), 0);
    }
    EXPECT_LE(LMWorkPoolGetThreadCount(pool), 5u);
    // With the gate closed no worker can take a second item, so five running items prove five
    // threads.
    ASSERT_TRUE(eventually([&] { std::lock_guard<std::mutex> l(work.mutex); return work.running == 5; }));
    EXPECT_EQ(LMWorkPoolGetThreadCount(pool), 5u);
    {
        std::lock_guard<std::mutex> lock(work.mutex);
        work.open = true;
    }
    work.cond.notify_all();
    ASSERT_TRUE(eventually([&] { std::lock_guard<std::mutex> l(work.mutex); return work.done == 5; }));
    // An item that has finished does not mean its thread is waiting again: a thread that starts
    // its idle wait after the clock moved would count its idle time from there.
    ASSERT_TRUE(eventually([&] {
        LMSemaphoreLock(&pool->semaphore);
        bool waiting = pool->semaphore.waiters == 5;
        LMSemaphoreUnlock(&pool->semaphore);
        return waiting;
    }));

    // 19 seconds are short of the 20 second idle limit, so the count holds. Two more make 21, and
    // three of the five threads end, down to the minimum of 2.
    clock.advanceSeconds(19);
    EXPECT_EQ(LMWorkPoolGetThreadCount(pool), 5u);
    clock.advanceSeconds(2);
    EXPECT_TRUE(eventually([&] { return LMWorkPoolGetThreadCount(pool) == 2; }));
    clock.advanceSeconds(60);  // the minimum stays
    EXPECT_FALSE(eventually([&] { return LMWorkPoolGetThreadCount(pool) < 2; }, 30));
    EXPECT_EQ(LMWorkPoolDisposeNow(pool), 0);
}

TEST(LMWorkPool, DisposeRunsQueuedWorkFirstAndRefusesLatePosts) {
    LMWorkPool* pool = nullptr;
    ASSERT_EQ(LMWorkPoolCreateSerial(0, "serial", &pool, nullptr), 0);
    GatedWork work;
    GatedItem items[4];
    for (int i = 0; i < 4; ++i) {
        items[i] = {{}, &work, i};
        items[i].item.callback = runGated;
        ASSERT_EQ(LMWorkPoolPost(pool, &items[i].item), 0);
    }
    EXPECT_EQ(LMWorkPoolGetThreadCount(pool), 1u);
    // Disposal blocks until the queue is empty, so it needs its own thread while this one keeps
    // the gate closed.
    std::thread disposer([&] { EXPECT_EQ(LMWorkPoolDisposeNow(pool), 0); });
    // The late post must come after disposal has begun. The closed gate holds the first item, so
    // the pool cannot finish and go away before that post is refused.
    ASSERT_TRUE(eventually([&] { LMSemaphoreLock(&pool->semaphore); bool d = pool->disposing; LMSemaphoreUnlock(&pool->semaphore); return d; }));
    GatedItem late{{}, &work, 9};
    late.item.callback = runGated;
    EXPECT_EQ(LMWorkPoolPost(pool, &late.item), kLMParamErr);
    {
        std::lock_guard<std::mutex> lock(work.mutex);
        work.open = true;
    }
    work.cond.notify_all();
    disposer.join();
    // Read without the lock, because disposal has ended and the worker with it. One thread means
    // the order of posting is kept.
    EXPECT_EQ(work.order, (std::vector<int>{0, 1, 2, 3}));

    LMWorkQueue* queue = nullptr;
    ASSERT_EQ(LMWorkQueueCreate(&queue, 0, "queue"), 0);
    EXPECT_EQ(LMWorkQueueDispose(queue), 0);
    EXPECT_EQ(LMWorkQueueDispose(nullptr), kLMParamErr);
}

TEST(LMWorkPool, CooperativeDisposeWaitsOnItsCooperativeThread) {
    mctest::FakeCoopThreads coop;
    LMWorkPool* pool = nullptr;
    ASSERT_EQ(LMWorkPoolCreateSerial(0, "coop", &pool, nullptr), 0);
    GatedWork work;
    work.open = true;
    GatedItem item{{}, &work, 0};
    item.item.callback = runGated;
    ASSERT_EQ(LMWorkPoolPost(pool, &item.item), 0);
    // The refusal leaves the pool usable, so the disposal from the cooperative thread below can
    // still succeed.
    EXPECT_EQ(LMWorkPoolDispose(pool, 1), kLMNotCoopThreadErr);  // not a cooperative thread: refused

    std::atomic<OSStatus> disposed{1};
    std::thread worker([&] {
        mctest::FakeCoopThreads::enter(5);
        disposed = LMWorkPoolDispose(pool, 1);
        mctest::FakeCoopThreads::leave();
    });
    worker.join();
    EXPECT_EQ(disposed.load(), 0);
    EXPECT_EQ(work.done, 1);
}

TEST(LMWorkPool, FunctionItemsRunAndEnd) {
    LMWorkQueue* queue = nullptr;
    ASSERT_EQ(LMWorkQueueCreate(&queue, 7, "io"), 0);
    struct Request {
        LMWorkItem item;
        int value = 0;
    } requests[3];
    std::atomic<int> sum{0};
    for (int i = 0; i < 3; ++i) {
        requests[i].value = i + 1;
        auto shared = std::make_shared<int>(10);  // ended with the function, or the test leaks
        // Each item adds its value times 10, so the total is 10 + 20 + 30 = 60. Disposal waits for
        // the items, so sum and requests outlive every use.
        ASSERT_TRUE(LMWorkItemSetFunction(&requests[i].item, [&sum, shared](LMWorkItem* item) {
            sum += reinterpret_cast<Request*>(item)->value * *shared;
        }));
        ASSERT_EQ(LMWorkPoolPost(queue->pool, &requests[i].item), 0);
    }
    EXPECT_EQ(LMWorkQueueDispose(queue), 0);
    EXPECT_EQ(sum.load(), 60);
    // The stored function is gone once it has run, and its captures with it.
    EXPECT_EQ(requests[0].item.functionStorage[0], nullptr);
}
