#include "platform/services/PCSimpleTimer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/JumpingClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void run() {
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
}

class PCSimpleTimerTest : public testing::Test {
protected:
    void TearDown() override {
        if (timer) timer->invalidate();
        run();
        pf::Clock::setCurrent(nullptr);
    }
    void arm(pf::Ref<PCSimpleTimer> made) {
        timer = std::move(made);
        timer->scheduleInMainRunLoop();
        run();
    }
    PCSimpleTimer::Block counting() {
        return [this](PCSimpleTimer* fired) {
            EXPECT_EQ(fired, timer.get());
            ++fires;
        };
    }

    pf::Ref<PCSimpleTimer> timer;
    int fires = 0;
};

// The wall date stepped forward and back (as the network sets it) neither hastens nor delays an
// interval; a calendar date moves with the wall date.
TEST_F(PCSimpleTimerTest, AnIntervalIgnoresStepsOfTheWallDateAndADateFollowsThem) {
    auto clock = std::make_shared<JumpingClock>(pf::Date(802008000), 1000);
    pf::Clock::setCurrent(clock);
    arm(PCSimpleTimer::afterInterval(7200, "Test.Interval", counting()));
    EXPECT_TRUE(timer->countsBootTime());
    EXPECT_EQ(timer->fireDate(), pf::Date(802008000 + 7200));
    for (double jump : {86400.0, -172800.0, 86400.0}) {
        SCOPED_TRACE(jump);
        clock->jumpWallDate(jump);
        run();
        EXPECT_EQ(fires, 0);
    }
    clock->jumpWallDate(-3600);
    run();
    // Where the wall date will stand when it fires moves with the wall date.
    EXPECT_EQ(timer->fireDate(), pf::Date(802008000 - 3600 + 7200));
    clock->advance(7199);
    run();
    EXPECT_EQ(fires, 0);
    clock->advance(1);
    run();
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(timer->isValid());
    clock->advance(7200);
    run();
    EXPECT_EQ(fires, 1);  // once

    arm(pf::make<PCSimpleTimer>(clock->date().dateByAddingTimeInterval(7200), "Test.Date", counting()));
    EXPECT_FALSE(timer->countsBootTime());
    clock->jumpWallDate(7200);
    run();
    EXPECT_EQ(fires, 2);
}

// A suspend of the machine counts toward an interval: once it has passed the interval's end, the
// timer fires within the minute the loop next looks at the boot-time count.
TEST_F(PCSimpleTimerTest, AnIntervalCountsTheTimeTheMachineWasSuspended) {
    auto clock = std::make_shared<JumpingClock>(pf::Date(802008000), 1000);
    pf::Clock::setCurrent(clock);
    arm(PCSimpleTimer::afterInterval(7200, "Test.Interval", counting()));
    clock->advance(600);
    run();
    clock->suspend(6600);
    run();
    EXPECT_EQ(fires, 0);  // nothing runs while suspended; the loop looks again on waking
    for (int second = 0; second < 60 && fires == 0; ++second) {
        clock->advance(1);
        run();
    }
    EXPECT_EQ(fires, 1);

    // Invalidated before its end, it never fires.
    arm(PCSimpleTimer::afterInterval(30, "Test.Interval", counting()));
    timer->invalidate();
    clock->advance(60);
    run();
    EXPECT_EQ(fires, 1);
}

}  // namespace
