#include "sharing/remotes/KRXHIDThread.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

TEST(KRXHIDThread, CallsRunOnTheHIDThreadAndAnswerTheirOwnResults) {
    auto hid = KRXHIDThread::sharedInstance();
    EXPECT_FALSE(hid->isHIDThread());
    EXPECT_TRUE(hid->invokeOnHIDThread([&] { return hid->isHIDThread() && hid->runLoop()->isCurrent(); }));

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
    int inner = hid->invokeOnHIDThread([&] { return hid->invokeOnHIDThread([] { return 7; }) + 1; });
    EXPECT_EQ(inner, 8);
}

TEST(KRXHIDThread, AThrowingCallGivesItsCallerTheExceptionAndTheNextStillRuns) {
    auto hid = KRXHIDThread::sharedInstance();
    EXPECT_THROW(hid->invokeOnHIDThread([]() -> int { throw std::runtime_error("bad call"); }), std::runtime_error);
    EXPECT_EQ(hid->invokeOnHIDThread([] { return 42; }), 42);
}

}  // namespace
