/*
 * Checks that dates, uptime, boot time and timed waits follow the installed clock, moving only
 * when the test advances it. SystemClock's boot time is compared with the kernel's own figure.
 */
#include "platform/foundation/Clock.h"

#include "tests/platform/foundation/ManualClockFixture.h"

#include "tests/support/JumpingClock.h"

#include <atomic>
#include <fstream>
#include <thread>

using namespace pf;

using ClockTest = ManualClockTest;

TEST_F(ClockTest, DatesAndUptimeFollowTheInstalledClock) {
    EXPECT_EQ(Date::now(), Date(1000));
    double uptime = Clock::currentUptime();
    clock->advance(2.5);
    EXPECT_EQ(Date::now(), Date(1002.5));
    EXPECT_DOUBLE_EQ(Clock::currentUptime(), uptime + 2.5);
    clock->advance(-1);  // never backwards
    EXPECT_EQ(Date::now(), Date(1002.5));

    Clock::setCurrent(nullptr);
    EXPECT_TRUE(Clock::current()->advancesOnItsOwn());
    EXPECT_GT(Date::now().timeIntervalSince1970(), 1.7e9);  // the real date again
}

TEST_F(ClockTest, ConditionTimeOutsEndOnlyWhenTheClockGetsThere) {
    ClockCondition condition;
    std::atomic<int> stage{0};
    std::thread waiter([&] {
        std::unique_lock lock(condition.mutex());
        // The predicate stays false, so only the time-out can end the wait, giving false and stage
        // 1.
        bool done = condition.waitUntil(lock, Clock::currentUptime() + 10, [] { return false; });
        stage = done ? 2 : 1;
    });
    clock->advance(9.9);
    std::this_thread::yield();
    EXPECT_EQ(stage.load(), 0);  // not yet: the time-out is counted on this clock
    // The waiter may read the uptime before or after the 9.9 advance, so its deadline is not known
    // here; stepping until it ends covers both orders.
    while (stage.load() == 0) {
        clock->advance(0.1);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(stage.load(), 1);
}

// The count a suspended machine goes on counting, read beside the kernel's own boot-time figure
// (/proc/uptime, in hundredths cut off).
TEST(SystemClockTest, BootTimeIsTheKernelsBootTimeCount) {
    SystemClock clock;
    auto procUptime = [] {
        std::ifstream file("/proc/uptime");
        double seconds = -1;
        file >> seconds;
        return seconds;
    };
    double before = clock.bootTime();
    double kernel = procUptime();
    double after = clock.bootTime();
    if (kernel < 0) GTEST_SKIP() << "no /proc/uptime";
    // The kernel's figure is cut to hundredths, so it can lie just under the earlier reading:
    // 100.007 against 100.00. Cutting only lowers it, so the upper bound needs no allowance.
    EXPECT_LE(before, kernel + 0.01);
    EXPECT_LE(kernel, after);
    EXPECT_LE(before, after);
}

TEST_F(ClockTest, BootTimeFollowsTheInstalledClockAndNotTheWallDate) {
    double boot = Clock::currentBootTime();
    clock->advance(30);
    EXPECT_DOUBLE_EQ(Clock::currentBootTime(), boot + 30);

    auto jumping = std::make_shared<JumpingClock>(Date(1000), 500);
    Clock::setCurrent(jumping);
    // One day forward, then two days back: neither may move the boot time from 500.
    for (double jump : {86400.0, -172800.0}) jumping->jumpWallDate(jump);
    EXPECT_EQ(Clock::currentBootTime(), 500);
    jumping->advance(7200);
    EXPECT_EQ(Clock::currentBootTime(), 7700);
}
