#include "mediacore/runtime/LMRunLoopWrappers.h"

#include "mediacore/runtime/LMFoundationWrappers.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

TEST(LMRunLoopWrappers, TimersAndSourcesRunThroughTheWrappers) {
    auto clock = pf::ManualClock::install();
    pf::Ref<pf::RunLoop> loop = LMCFRunLoopGetCurrent();
    int fired = 0, performed = 0;
    pf::Ref<pf::Timer> timer =
        LMCFRunLoopTimerCreate(LMCFAbsoluteTimeGetCurrent() + 5, 0, [&](pf::Timer*) { ++fired; });
    pf::Ref<pf::RunLoopSource> source = LMCFRunLoopSourceCreate([&] { ++performed; });
    LMCFRunLoopAddTimer(loop.get(), timer.get(), pf::kRunLoopDefaultMode);
    LMCFRunLoopAddSource(loop.get(), source.get(), pf::kRunLoopDefaultMode);
    LMCFRunLoopSourceSignal(source.get());
    EXPECT_EQ(LMCFRunLoopRunInMode(pf::kRunLoopDefaultMode, 0, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(fired, 0);
    clock->advance(5);
    EXPECT_EQ(LMCFRunLoopRunInMode(pf::kRunLoopDefaultMode, 0, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(LMCFRunLoopTimerIsValid(timer.get()));  // one-shot: done

    // Missing objects and modes do nothing.
    EXPECT_EQ(LMCFRunLoopRunInMode(nullptr, 0, true), 0);
    LMCFRunLoopAddSource(nullptr, source.get(), pf::kRunLoopDefaultMode);
    LMCFRunLoopAddTimer(loop.get(), nullptr, pf::kRunLoopDefaultMode);
    LMCFRunLoopStop(nullptr);
    EXPECT_FALSE(LMCFRunLoopTimerIsValid(nullptr));
    EXPECT_FALSE(LMCFRunLoopSourceCreate(nullptr));
    LMCFRunLoopSourceInvalidate(source.get());
    pf::Clock::setCurrent(nullptr);
}
