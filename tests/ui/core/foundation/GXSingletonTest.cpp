#include "ui/core/foundation/GXSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

std::atomic<int> racingConstructions{0};

class RacingManager final : public GXSingleton<RacingManager> {
public:
    explicit RacingManager(SingletonKey) {
        ++racingConstructions;
        // Widen the window in which a second thread could also start a construction.
        std::this_thread::yield();
    }

private:
    ~RacingManager() override = default;
};

class OtherManager final : public GXSingleton<OtherManager> {
public:
    explicit OtherManager(SingletonKey) {}

private:
    ~OtherManager() override = default;
};

// Made only by the test that compares it with OtherManager, so that RacingManager's first
// instance is made by the racing threads whatever order the tests run in.
class ThirdManager final : public GXSingleton<ThirdManager> {
public:
    explicit ThirdManager(SingletonKey) {}

private:
    ~ThirdManager() override = default;
};

}  // namespace

TEST(GXSingleton, TwoThreadsGetOneInstanceMadeOnce) {
    ASSERT_EQ(RacingManager::existingInstance(), nullptr);
    std::latch start(2);
    RacingManager* seen[2] = {};
    std::thread a([&] {
        start.arrive_and_wait();
        seen[0] = RacingManager::sharedInstance().get();
    });
    std::thread b([&] {
        start.arrive_and_wait();
        seen[1] = RacingManager::sharedInstance().get();
    });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(racingConstructions.load(), 1);
    EXPECT_EQ(RacingManager::sharedInstance().get(), seen[0]);
}

TEST(GXSingleton, EachSubclassHasItsOwnInstanceThatOutlivesItsUsers) {
    pf::Object* other = OtherManager::sharedInstance().get();
    EXPECT_NE(other, static_cast<pf::Object*>(ThirdManager::sharedInstance().get()));
    // Every Ref handed out is gone; the leaked first reference keeps the instance.
    EXPECT_GE(OtherManager::sharedInstance()->refCount(), 2u);
    EXPECT_EQ(OtherManager::sharedInstance().get(), other);
}
