#include "platform/foundation/Clock.h"

#include "tests/platform/foundation/ManualClockFixture.h"

#include <atomic>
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
        bool done = condition.waitUntil(lock, Clock::currentUptime() + 10, [] { return false; });
        stage = done ? 2 : 1;
    });
    clock->advance(9.9);
    std::this_thread::yield();
    EXPECT_EQ(stage.load(), 0);  // not yet: the time-out is counted on this clock
    while (stage.load() == 0) {
        clock->advance(0.1);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(stage.load(), 1);
}
