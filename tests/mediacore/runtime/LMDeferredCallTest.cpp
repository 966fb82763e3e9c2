#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMTimer.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> ran;

void note(const std::string& what) { ran.push_back(what); }

LMDeferredCallDescriptor call(std::string name, int32_t priority = 0) {
    LMDeferredCallDescriptor descriptor;
    descriptor.function = [name] { note(name); };
    descriptor.priority = priority;
    return descriptor;
}

// What the library context does with the event.
void runDeferred(LMFourCharCode, LMFourCharCode, void*, size_t, const void*) {
    LMDeferredCallClearPending();
    LMDeferredCallRunPending(0);
}

class Owner final : public pf::Object {};

class LMDeferredCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ran.clear();
        LMDeferredCallDiscardAll();
        ASSERT_EQ(LMRuntimeInitialize(), 0);
        if (!LMThreadingIsInitialized()) {
            ASSERT_EQ(LMThreadingInitialize(), 0);
        }
        ASSERT_EQ(LMRunLoopTimerServiceInit(), 0);
        const YBAppEventPair pair[] = {{kYBAppEventClassUtility, kYBAppEventRunDeferredCalls}};
        ASSERT_EQ(YBAppEventInstallHandler(pair, 1, runDeferred, nullptr), 0);
    }
    void TearDown() override {
        LMDeferredCallDiscardAll();
        while (LMRuntimeTerminate() > 0) {
        }
    }
    static void runMainLoop(int passes = 5) {
        for (int i = 0; i < passes; ++i) pf::RunLoop::main()->runOnce(0);
    }
};

}  // namespace

TEST_F(LMDeferredCalls, RunByPriorityThenInPostingOrder) {
    ASSERT_EQ(LMDeferredCallPost(call("5 first", 5)), 1);
    ASSERT_EQ(LMDeferredCallPost(call("0", 0)), 1);
    ASSERT_EQ(LMDeferredCallPost(call("5 second", 5)), 1);
    ASSERT_EQ(LMDeferredCallPost(call("-3", -3)), 1);
    ASSERT_EQ(LMDeferredCallPost(LMDeferredCallDescriptor{}), 0);
    runMainLoop();  // the one wake event runs them all
    EXPECT_EQ(ran, (std::vector<std::string>{"5 first", "5 second", "0", "-3"}));
}

TEST_F(LMDeferredCalls, EqualKeysMergeUntilTheCallRuns) {
    int argument = 0;
    auto keyed = [&] {
        LMDeferredCallDescriptor d = call("keyed");
        d.key = LMDeferredCallMakeKey1(reinterpret_cast<const void*>(&note), &argument);
        return d;
    };
    EXPECT_EQ(LMDeferredCallPost(keyed()), 1);
    EXPECT_EQ(LMDeferredCallPost(keyed()), 0);
    LMDeferredCallDescriptor other = call("other argument");
    int second = 0;
    other.key = LMDeferredCallMakeKey1(reinterpret_cast<const void*>(&note), &second);
    EXPECT_EQ(LMDeferredCallPost(other), 1);
    LMDeferredCallRunPending(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"keyed", "other argument"}));
    EXPECT_EQ(LMDeferredCallPost(keyed()), 1);  // the first one has run
    EXPECT_NE(LMDeferredCallMakeKey2(&argument, &second, nullptr), LMDeferredCallMakeKey2(&argument, nullptr, &second));
}

TEST_F(LMDeferredCalls, DelaysCountUpTime) {
    mctest::ManualUpTimeClock upTime;
    LMDeferredCallDescriptor later = call("later");
    later.delay = 3;
    ASSERT_EQ(LMDeferredCallPost(later), 1);
    ASSERT_EQ(LMDeferredCallPost(call("now")), 1);
    LMDeferredCallRunPending(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    upTime.advanceSeconds(2.9);
    LMDeferredCallRunPending(0);
    EXPECT_EQ(ran.size(), 1u);
    upTime.advanceSeconds(0.2);
    LMDeferredCallRunPending(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
}

TEST_F(LMDeferredCalls, CallsPostedDuringARunJoinItAndRunsDoNotNest) {
    LMDeferredCallDescriptor first;
    first.function = [] {
        note("first");
        LMDeferredCallRunPending(0);  // in a run: does nothing
        ASSERT_EQ(LMDeferredCallPost(call("posted inside", 9)), 1);
    };
    ASSERT_EQ(LMDeferredCallPost(first), 1);
    ASSERT_EQ(LMDeferredCallPost(call("queued before")), 1);
    LMDeferredCallRunPending(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted inside", "queued before"}));

    auto owner = pf::make<Owner>();
    LMDeferredCallDescriptor owned = call("owned");
    owned.hasOwner = true;
    owned.owner = pf::Weak<pf::Object>(owner);
    ASSERT_EQ(LMDeferredCallPost(owned), 1);
    owner = nullptr;
    LMDeferredCallRunPending(0);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(LMDeferredCalls, PostsFromOtherThreadsRunOnTheMainThread) {
    bool onMain = false;
    std::thread([&] {
        LMDeferredCallDescriptor d;
        d.function = [&] { onMain = pf::Thread::isMainThread(); };
        ASSERT_EQ(LMDeferredCallPost(d), 1);
    }).join();
    vtest::runMainLoopUntil([&] { return onMain; });
    EXPECT_TRUE(onMain);
}

TEST_F(LMDeferredCalls, TimersCallTheirFunctionUntilCancelledOrGone) {
    auto clock = pf::ManualClock::install();
    int repeats = 0, gone = 0;
    pf::Ref<LMTimer> repeating = LMTimer::create(1, 1, [&](const pf::Ref<LMTimer>& timer) {
        ++repeats;
        EXPECT_TRUE(timer->isScheduled());
    });
    pf::Ref<LMTimer> dropped = LMTimer::create(1, 0, [&](const pf::Ref<LMTimer>&) { ++gone; });
    ASSERT_TRUE(repeating);
    ASSERT_TRUE(dropped);
    dropped = nullptr;  // destroyed before it fires
    for (int i = 0; i < 3; ++i) {
        clock->advance(1);
        runMainLoop(2);
    }
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(gone, 0);
    repeating->setFireDelay(-1);
    clock->advance(5);
    runMainLoop(2);
    EXPECT_EQ(repeats, 3);
    repeating->setFireDelay(0.5);
    clock->advance(0.5);
    runMainLoop(2);
    EXPECT_EQ(repeats, 4);
    repeating->cancel();
    EXPECT_FALSE(repeating->isScheduled());
    clock->advance(5);
    runMainLoop(2);
    EXPECT_EQ(repeats, 4);
    pf::Clock::setCurrent(nullptr);
}
