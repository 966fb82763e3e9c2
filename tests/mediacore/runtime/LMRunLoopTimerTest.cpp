/*
 * Fires run-loop timers against a clock moved by hand, so due times are exact and no test has to
 * sleep. The fixture installs the clock before the runtime and the timer service start. Each
 * advance moves the time and then turns the main loop, and the callbacks log what fired and when
 * in a shared list. The plain tests at the end cover the idle rate limit and the comparison
 * helpers.
 */
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

std::vector<std::pair<uint32_t, double>> fires;
std::shared_ptr<pf::ManualClock> clock_;

void recordFire(uint32_t id, void*) { fires.push_back({id, clock_->uptime()}); }

// Sets the timer's next fire from inside its own callback, five seconds from now, which has to win
// over the repeat interval.
void rescheduleToFive(uint32_t id, void*) {
    recordFire(id, nullptr);
    ASSERT_EQ(LMRunLoopTimerSetNextFire(id, 5), 0);
}

class LMRunLoopTimers : public ::testing::Test {
protected:
    void SetUp() override {
        fires.clear();
        clock_ = pf::ManualClock::install();
        ASSERT_EQ(LMRuntimeInitialize(), 0);
        if (!LMThreadingIsInitialized()) {
            ASSERT_EQ(LMThreadingInitialize(), 0);
        }
        ASSERT_EQ(LMRunLoopTimerServiceInit(), 0);
        start = clock_->uptime();
    }
    void TearDown() override {
        // Terminate returns how many initialisations remain, so the loop undoes them all before
        // the clock is taken away.
        while (LMRuntimeTerminate() > 0) {
        }
        pf::Clock::setCurrent(nullptr);
        clock_.reset();
    }
    // Moves the clock on and lets the main loop fire what became due.
    void advance(double seconds) {
        clock_->advance(seconds);
        // A zero timeout keeps a pass from waiting. Several passes give work queued by one of them
        // a chance to run in the next.
        for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    }
    double start = 0;
};

}  // namespace

TEST_F(LMRunLoopTimers, AnUnarmedTimerWaitsForItsNextFire) {
    uint32_t id = 0;
    ASSERT_EQ(LMRunLoopTimerCreate(nullptr, kLMTimerNever, 0, recordFire, nullptr, &id), 0);
    advance(1000);
    EXPECT_TRUE(fires.empty());
    ASSERT_EQ(LMRunLoopTimerSetNextFire(id, 0.1), 0);
    advance(0.05);
    EXPECT_TRUE(fires.empty());
    // 0.05 + 0.06 = 0.11 seconds, just past the 0.1 that was set.
    advance(0.06);
    ASSERT_EQ(fires.size(), 1u);
    // A one-shot stays registered and can be armed again.
    advance(100);
    EXPECT_EQ(fires.size(), 1u);
    ASSERT_EQ(LMRunLoopTimerSetNextFire(id, 1), 0);
    advance(1);
    EXPECT_EQ(fires.size(), 2u);
    EXPECT_EQ(LMRunLoopTimerDispose(&id), 0);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(LMRunLoopTimerSetNextFire(77, 1), 0);  // no such timer: nothing happens
}

TEST_F(LMRunLoopTimers, ARepeatingTimerHonoursTheNextFireItsCallbackSets) {
    uint32_t plain = 0, moved = 0;
    ASSERT_EQ(LMRunLoopTimerCreate(nullptr, 1, 1, recordFire, nullptr, &plain), 0);
    ASSERT_EQ(LMRunLoopTimerCreate(nullptr, 1, 1, rescheduleToFive, nullptr, &moved), 0);
    // Single-second steps let the repeating timer meet each due time in turn.
    for (int step = 0; step < 8; ++step) advance(1);
    std::vector<double> movedTimes, plainTimes;
    for (auto [id, at] : fires) (id == moved ? movedTimes : plainTimes).push_back(at - start);
    EXPECT_EQ(plainTimes, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Fires at 1, moves itself to 1 + 5 = 6, then to 11, which lies beyond the eight steps.
    // Keeping to the interval would have fired it at 2.
    EXPECT_EQ(movedTimes, (std::vector<double>{1, 6}));
    LMRunLoopTimerDispose(&plain);
    LMRunLoopTimerDispose(&moved);
}

TEST_F(LMRunLoopTimers, ATimerDisposedFromAnotherThreadNeverCallsBack) {
    uint32_t id = 0;
    ASSERT_EQ(LMRunLoopTimerCreate(nullptr, 1, 0, recordFire, nullptr, &id), 0);
    clock_->advance(2);  // due, but the loop has not run yet
    // Joining makes sure the disposal is complete before the loop gets its first chance to fire
    // the timer.
    std::thread([&] { EXPECT_EQ(LMRunLoopTimerDispose(&id), 0); }).join();
    EXPECT_EQ(id, 0u);
    advance(10);
    EXPECT_TRUE(fires.empty());
}

TEST(LMCallbackProcs, IdleIsSentAtMostThirtyTimesASecond) {
    mctest::ManualUpTimeClock upTime;
    struct Counter {
        static int32_t count(LMCallbackProc* record, LMFourCharCode message, intptr_t, intptr_t, intptr_t, intptr_t,
                             intptr_t) {
            if (message == kLMCallbackIdle) ++*static_cast<int*>(record->refCon);
            return message == LMFourCC("stop") ? -128 : 0;
        }
    };
    int idles = 0;
    LMCallbackProc proc;
    LMCallbackProcInit(&proc, &idles, Counter::count, nullptr, nullptr, nullptr);
    // A thousand steps of 1000 microseconds make one second. With a gap of a thirtieth of a
    // second, an idle goes out every 34th step, at 0, 34 and so on up to 986, which makes 30.
    for (int i = 0; i < 1000; ++i) {
        (void)LMCallbackProcIdle(&proc);
        upTime.advanceMicroseconds(1000);
    }
    EXPECT_GE(idles, 28);
    EXPECT_LE(idles, 30);
    // The callback's result is handed back unchanged, while a missing record answers 0.
    EXPECT_EQ(LMCallbackProcInvoke(&proc, LMFourCC("stop")), -128);
    EXPECT_EQ(LMCallbackProcInvoke(nullptr, LMFourCC("stop")), 0);
}

TEST(LMCompare, ZerosSortLast) {
    // Zero counts as larger than any other value, so it sorts to the end.
    EXPECT_EQ(LMCompareUInt32ZerosLast(0, 5), 1);
    EXPECT_EQ(LMCompareUInt32ZerosLast(5, 0), -1);
    EXPECT_EQ(LMCompareUInt32ZerosLast(3, 5), -1);
    EXPECT_EQ(LMCompareUInt32ZerosLast(0, 0), 0);
    // Compared as signed numbers, 0xFFFFFFFF would be -1 and the order would flip.
    EXPECT_EQ(LMCompareUInt32(0xFFFFFFFF, 1), 1);
    EXPECT_FALSE(LMShiftKeyIsDown());
}
