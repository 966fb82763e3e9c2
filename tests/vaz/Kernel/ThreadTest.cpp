#include "vaz/vurozu-partners/src/Kernel/Thread.h"


#include "tests/vaz/support/ManualTime.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace duzuraz;
using namespace duzuraz::DURAdiroz;

namespace {

class FunctionThread : public Thread {
public:
    explicit FunctionThread(const std::string& name, std::function<void(FunctionThread&)> body = {})
        : Thread(name), mBody(std::move(body)) {}
    ~FunctionThread() override { (void)Wait(); }

    void Run() override {
        if (mBody) mBody(*this);
    }
    void FatalError(const std::string& message) override { fatalErrors.push_back(message); }

    std::vector<std::string> fatalErrors;

private:
    std::function<void(FunctionThread&)> mBody;
};

}  // namespace

TEST(Thread, ExceptionsEscapingRunReachFatalError) {
    FunctionThread standard("T", [](FunctionThread&) { throw std::runtime_error("boom"); });
    ASSERT_EQ(standard.Start(), DZErr_OK);
    EXPECT_EQ(standard.Wait(), DZErr_OK);
    EXPECT_EQ(standard.state(), Thread::Joined);
    ASSERT_EQ(standard.fatalErrors.size(), 1u);
    EXPECT_EQ(standard.fatalErrors[0], "Unrecoverable exception in thread T.\nMessage: boom\n");

    FunctionThread unknown("U", [](FunctionThread&) { throw 42; });
    ASSERT_EQ(unknown.Start(), DZErr_OK);
    EXPECT_EQ(unknown.Wait(), DZErr_OK);
    ASSERT_EQ(unknown.fatalErrors.size(), 1u);
    EXPECT_EQ(unknown.fatalErrors[0], "Unrecoverable Unknown exception in thread U.\n");
}

TEST(Thread, StackSizesFollowTheArgument) {
    struct Case { unsigned long argument; unsigned long size; };
    for (const Case& c : {Case{0, 65536}, Case{1000, 8192}, Case{16384, 65536}}) {
        // The stack the thread really runs on never drops below the safe floor.
        size_t actual = 0;
        FunctionThread thread("S", [&actual](FunctionThread&) {
            pthread_attr_t attributes;
            if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
            (void)pthread_attr_getstacksize(&attributes, &actual);
            pthread_attr_destroy(&attributes);
        });
        ASSERT_EQ(thread.Start(c.argument), DZErr_OK);
        EXPECT_EQ(thread.stackSize(), c.size) << c.argument;
        ASSERT_EQ(thread.Wait(), DZErr_OK);
        EXPECT_GE(actual, 256u * 1024) << c.argument;
    }
}

TEST(Thread, WaitOnItselfNeverStartedAndWithALimit) {
    FunctionThread never("N");
    EXPECT_EQ(never.Wait(Time::fromMs(1)), DZErr_OK);

    DZErrors fromInside = DZErr_Bad;
    FunctionThread self("Self", [&](FunctionThread& thread) { fromInside = thread.Wait(); });
    ASSERT_EQ(self.Start(), DZErr_OK);
    EXPECT_EQ(self.Wait(), DZErr_OK);
    EXPECT_EQ(fromInside, DZErr_WaitingSelf);

    vaztest::ManualTime clock;
    FunctionThread slow("Slow", [](FunctionThread& thread) { thread.WaitRunning(); });
    ASSERT_EQ(slow.Start(), DZErr_OK);
    std::thread advancer([&] {
        while (clock.waiters() == 0) std::this_thread::yield();
        clock.advance(50);
    });
    EXPECT_EQ(slow.Wait(Time::fromMs(50)), DZErr_TimedOut);
    advancer.join();
    slow.SignalRunning();
    EXPECT_EQ(slow.Wait(), DZErr_OK);
}

TEST(Thread, RunsAgainAfterFinishingAndDeletesItselfWhenAsked) {
    int runs = 0;
    FunctionThread again("A", [&](FunctionThread&) { ++runs; });
    ASSERT_EQ(again.Start(), DZErr_OK);
    ASSERT_EQ(again.Wait(), DZErr_OK);
    ASSERT_EQ(again.Start(), DZErr_OK);
    ASSERT_EQ(again.Wait(), DZErr_OK);
    EXPECT_EQ(runs, 2);

    std::atomic<bool> ran{false};
    auto* detached = new FunctionThread("D", [&](FunctionThread&) { ran = true; });
    detached->SetDeleteSelf(true);
    ASSERT_EQ(detached->Start(), DZErr_OK);
    while (!ran) std::this_thread::yield();
}

TEST(Thread, PrioritiesMapOntoTheRealTimeRange) {
    const int min = sched_get_priority_min(SCHED_RR);
    const int max = sched_get_priority_max(SCHED_RR);
    EXPECT_EQ(Thread::toPosixPriority(1), min);
    EXPECT_EQ(Thread::toPosixPriority(99), max);
    EXPECT_EQ(Thread::fromPosixPriority(min), 1);
    EXPECT_EQ(Thread::fromPosixPriority(max), 99);

    FunctionThread thread("P");
    thread.SetPriority(70);
    EXPECT_EQ(thread.GetPriority(), 70);
}

TEST(Time, TextAndArithmetic) {
    EXPECT_EQ(Time(1, 2, 3, 4, 5).text(), "1:2:3:4:5");
    EXPECT_EQ(Time(0, 25).text(), "1:1:0:0:0");
    EXPECT_EQ((Time::fromMs(5) - Time::fromMs(9)).ms(), 0u);
    EXPECT_EQ(Time(0, 0, 1).ms(), 60000u);
}
