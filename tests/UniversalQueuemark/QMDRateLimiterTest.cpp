#include "UniversalQueuemark/QMDRateLimiter.h"

#include "UniversalQueuemark/QMKException.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// The refills come on another thread once the manual clock has moved: look again until one came
// (a minute at most, so a lost refill fails the test).
bool eventually(const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class QMDRateLimiterTest : public testing::Test {
protected:
    void SetUp() override { clock = pf::ManualClock::install(pf::Date(1000)); }
    void TearDown() override { pf::Clock::setCurrent(nullptr); }
    // How many operations in a row the limiter allows now.
    static int allowed(QMDRateLimiter& limiter) {
        int count = 0;
        while (count < 100 && limiter.doOperation()) ++count;
        return count;
    }
    std::shared_ptr<pf::ManualClock> clock;
};

}  // namespace

TEST_F(QMDRateLimiterTest, ABurstThenOneTokenPerInterval) {
    auto limiter = QMDRateLimiter::initWithRateBurst(10, 3);
    EXPECT_EQ(limiter->rate(), 10u);
    EXPECT_EQ(limiter->burst(), 3u);
    // The first refill came at creation, onto a full bucket.
    EXPECT_EQ(allowed(*limiter), 3);
    EXPECT_FALSE(limiter->doOperation());
    clock->advance(9.5);
    EXPECT_FALSE(limiter->doOperation());
    clock->advance(0.5);
    ASSERT_TRUE(eventually([&] { return limiter->doOperation(); }));
    EXPECT_FALSE(limiter->doOperation());
    // Each interval brings one token.
    for (int i = 0; i < 5; ++i) {
        clock->advance(10);
        ASSERT_TRUE(eventually([&] { return limiter->doOperation(); })) << i;
    }
    EXPECT_FALSE(limiter->doOperation());
}

TEST_F(QMDRateLimiterTest, ASmallerBurstKeepsTheTokensThere) {
    auto limiter = QMDRateLimiter::initWithRateBurst(10, 3);
    limiter->setBurst(1);
    EXPECT_EQ(allowed(*limiter), 3);
    clock->advance(10);
    ASSERT_TRUE(eventually([&] { return limiter->doOperation(); }));
}

TEST_F(QMDRateLimiterTest, ANewRateRefillsAtOnceAndThenAtItsInterval) {
    auto limiter = QMDRateLimiter::initWithRateBurst(100, 2);
    EXPECT_EQ(allowed(*limiter), 2);
    limiter->setRate(5);
    EXPECT_EQ(limiter->rate(), 5u);
    EXPECT_EQ(allowed(*limiter), 1);
    clock->advance(5);
    ASSERT_TRUE(eventually([&] { return limiter->doOperation(); }));
    // The same rate again restarts nothing.
    limiter->setRate(5);
    EXPECT_FALSE(limiter->doOperation());
}

TEST_F(QMDRateLimiterTest, RefusedCreations) {
    EXPECT_THROW((void)QMDRateLimiter::initWithRateBurst(0, 3), std::invalid_argument);
    auto limiter = QMDRateLimiter::initWithRateBurst(1, 1);
    EXPECT_THROW(limiter->setRate(0), std::invalid_argument);
    EXPECT_EQ(limiter->rate(), 1u);
    try {
        QMDRateLimiter::init();
        FAIL() << "a plain creation is refused";
    } catch (const QMKException& e) {
        EXPECT_EQ(e.name(), "QMDRateLimiter");
        EXPECT_STREQ(e.what(), "-init not supported. Use -initWithRate:burst: instead");
    }
    // A burst of 0 never allows an operation.
    EXPECT_FALSE(QMDRateLimiter::initWithRateBurst(1, 0)->doOperation());
}

TEST_F(QMDRateLimiterTest, CallsFromManyThreadsTakeEachTokenOnce) {
    auto limiter = QMDRateLimiter::initWithRateBurst(1000, 50);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) taken += limiter->doOperation();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(taken.load(), 50);
}
