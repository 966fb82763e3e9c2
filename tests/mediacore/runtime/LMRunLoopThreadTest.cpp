/*
 * Hands calls to a run-loop thread and checks where they run, what they return and that they pass
 * through the replaceable timer service. A waiting perform returns the callback's own result,
 * while one that does not wait reports only whether the call was accepted. The last test turns the
 * main run loop by hand so that another thread's call can run there.
 */
#include "mediacore/runtime/LMRunLoopThread.h"

#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMRunLoopTimerServices.h"
#include "mediacore/runtime/LMThread.h"
#include "platform/foundation/RunLoop.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Shared between the test and the loop thread. The counter is atomic because it is polled while a
// call may be running, while ranOn and inner are read only after a waiting perform has returned.
struct Probe {
    LMRunLoopThread* thread = nullptr;
    std::atomic<int> calls{0};
    pthread_t ranOn{};
    OSStatus inner = 1;
};

OSStatus recordCall(void* data) {
    auto* probe = static_cast<Probe*>(data);
    probe->ranOn = pthread_self();
    ++probe->calls;
    return 42;
}

// Performs again from the run-loop thread itself, waiting: that call must run inline.
OSStatus performFromInside(void* data) {
    auto* probe = static_cast<Probe*>(data);
    // If this were queued, the thread would wait for a loop that cannot turn until this function
    // returns.
    probe->inner = LMRunLoopThreadPerform(probe->thread, recordCall, probe, true);
    return 7;
}

void countExit(void* argument) { ++*static_cast<std::atomic<int>*>(argument); }

}  // namespace

TEST(LMRunLoopThread, PerformsOnItsThreadAndStops) {
    LMRunLoopThread* thread = LMRunLoopThreadCreate(5, "media core loop");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->key, 5);
    std::atomic<int> exits{0};
    LMRunLoopThreadSetExitCallback(thread, countExit, &exits);

    Probe probe;
    probe.thread = thread;
    EXPECT_EQ(LMRunLoopThreadPerform(thread, recordCall, &probe, true), 42);
    EXPECT_FALSE(pthread_equal(probe.ranOn, pthread_self()));
    EXPECT_EQ(LMRunLoopThreadPerform(thread, performFromInside, &probe, true), 7);
    EXPECT_EQ(probe.inner, 42);
    // One call came straight from the test and one from inside performFromInside.
    EXPECT_EQ(probe.calls.load(), 2);

    // Gives 0 and not 42, since nobody waits for the callback's result.
    EXPECT_EQ(LMRunLoopThreadPerform(thread, recordCall, &probe, false), 0);
    EXPECT_TRUE(mctest::eventually([&] { return probe.calls.load() == 3; }));
    EXPECT_EQ(LMRunLoopThreadPerform(nullptr, recordCall, &probe, true), kLMParamErr);

    // Waiting for the thread to end makes the exit count final and keeps it from touching probe
    // and exits after they go out of scope.
    LMRunLoopThreadStop(thread, true);
    EXPECT_EQ(exits.load(), 1);
}

namespace {
// A timer service that counts what it is given and can refuse it.
class CountingTimers : public LMRunLoopTimerServices {
public:
    OSStatus scheduleOneShot(pf::RunLoop* loop, double delay, std::function<void()> fire) override {
        ++scheduled;
        // The callback is dropped here, so a waiting perform must return this error rather than
        // wait for a call that will never run.
        if (refuse) return kLMMemFullErr;
        return LMRunLoopTimerServices::scheduleOneShot(loop, delay, std::move(fire));
    }
    int scheduled = 0;
    bool refuse = false;
};
}  // namespace

TEST(LMRunLoopThread, PerformsGoThroughTheTimerService) {
    CountingTimers timers;
    LMSetRunLoopTimerServices(&timers);
    LMRunLoopThread* thread = LMRunLoopThreadCreate(0, "timed");
    ASSERT_NE(thread, nullptr);
    Probe probe;
    EXPECT_EQ(LMRunLoopThreadPerform(thread, recordCall, &probe, true), 42);
    EXPECT_EQ(timers.scheduled, 1);
    timers.refuse = true;
    EXPECT_EQ(LMRunLoopThreadPerform(thread, recordCall, &probe, true), kLMMemFullErr);
    EXPECT_EQ(LMRunLoopThreadPerform(thread, recordCall, &probe, false), kLMMemFullErr);
    EXPECT_EQ(probe.calls.load(), 1);
    // The thread is stopped while its timer service is still installed, and only then is the local
    // service taken out.
    LMRunLoopThreadStop(thread, true);
    LMSetRunLoopTimerServices(nullptr);
}

TEST(LMCoopThreads, OtherThreadsWaitForTheMainRunLoopToRunTheirCall) {
    if (!LMThreadingIsInitialized()) {
        ASSERT_EQ(LMThreadingInitialize(), 0);
    }
    std::atomic<bool> ran{false}, returned{false};
    std::thread other([&] {
        (void)LMCoopThreads().performOnMainThread([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); },
                                                  &ran);
        // Set only after performOnMainThread comes back, so the main loop keeps turning for as
        // long as the other thread may need it.
        returned = true;
    });
    while (!returned) (void)pf::RunLoop::main()->runOnce(0.01);
    other.join();
    EXPECT_TRUE(ran.load());
    LMThreadingTerminate();
}
