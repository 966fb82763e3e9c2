#include "sharing/remotes/KRXHIDThread.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

TEST(KRXHIDThread, CallsRunOnTheHIDThreadAndAnswerTheirOwnResults) {
    auto hid = KRXHIDThread::sharedInstance();
    EXPECT_FALSE(hid->isHIDThread());
    EXPECT_EQ(hid->invokeOnHIDThread([&] { return hid->isHIDThread() && hid->runLoop()->isCurrent(); }), true);

    // Two callers at once: the second call starts only once the first has ended.
    std::promise<void> firstStarted, releaseFirst;
    std::atomic<bool> firstRunning{false}, overlapped{false};
    auto first = std::async(std::launch::async, [&] {
        return hid->invokeOnHIDThread([&] {
            firstRunning = true;
            firstStarted.set_value();
            releaseFirst.get_future().wait();
            firstRunning = false;
            return std::string("first");
        });
    });
    firstStarted.get_future().wait();
    auto second = std::async(std::launch::async, [&] {
        return hid->invokeOnHIDThread([&] {
            overlapped = firstRunning.load();
            return std::string("second");
        });
    });
    releaseFirst.set_value();
    EXPECT_EQ(first.get(), "first");
    EXPECT_EQ(second.get(), "second");
    EXPECT_FALSE(overlapped);
}

TEST(KRXHIDThread, ACallFromTheHIDThreadRunsAtOnce) {
    auto hid = KRXHIDThread::sharedInstance();
    // The outer call holds the hand-over; a nested one would wait for ever if it queued.
    auto inner = hid->invokeOnHIDThread([&] { return hid->invokeOnHIDThread([] { return 7; }).value_or(0) + 1; });
    EXPECT_EQ(inner, 8);
}

TEST(KRXHIDThread, AThrowingCallGivesItsCallerTheExceptionAndTheNextStillRuns) {
    auto hid = KRXHIDThread::sharedInstance();
    EXPECT_THROW(hid->invokeOnHIDThread([]() -> int { throw std::runtime_error("bad call"); }), std::runtime_error);
    EXPECT_EQ(hid->invokeOnHIDThread([] { return 42; }), 42);
}

TEST(KRXLoopThread, OnceTheLoopHasEndedEveryCallIsAnsweredAtOnceWithNoResult) {
    {
        KRXLoopThread loop("test-loop");
        EXPECT_EQ(loop.invoke([] { return 1; }), 1);
        EXPECT_TRUE(loop.invoke([] {}));
        loop.end();
        bool ran = false;
        EXPECT_FALSE(loop.invoke([&] { ran = true; }));
        EXPECT_EQ(loop.invoke([&] { return ran = true; }), std::nullopt);
        EXPECT_FALSE(ran);
    }
    {
        // Ended by one of its own calls: that call is answered, the next one refused.
        KRXLoopThread loop("test-loop");
        EXPECT_EQ(loop.invoke([&] {
            loop.end();
            return 3;
        }),
                  3);
        EXPECT_EQ(loop.invoke([] { return 4; }), std::nullopt);
    }
}

TEST(KRXLoopThread, ACallerWaitingWhenTheLoopEndsIsAnswered) {
    KRXLoopThread loop("test-loop");
    // The loop is busy with a block of its own while a call is handed over; the block then ends
    // the loop, so the call, queued behind it or refused, never runs.
    std::promise<void> busy, release;
    loop.runLoop()->perform([&] {
        busy.set_value();
        release.get_future().wait();
        loop.end();
    });
    busy.get_future().wait();
    std::atomic<bool> ran{false};
    std::promise<void> handingOver;
    auto waiting = std::async(std::launch::async, [&] {
        handingOver.set_value();
        return loop.invoke([&] { return ran = true; });
    });
    handingOver.get_future().wait();
    release.set_value();
    EXPECT_EQ(waiting.get(), std::nullopt);
    EXPECT_FALSE(ran);
}

}  // namespace
