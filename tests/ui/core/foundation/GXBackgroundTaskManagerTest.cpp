#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeDownloadManager.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The hold-off notifications, with the clock time each was seen at.
class HoldOffRecorder : public testing::Test {
protected:
    void SetUp() override {
        // The manager is shared: a hold-off an earlier test left, dated on that test's clock, is
        // dated again on this one (as when the box's clock is set) and let run out. Its end was
        // measured on the earlier clock's uptime, which may have run far ahead of this one's, so
        // the clock goes on until both kinds of work are free again.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXSignificantTimeChangedNotification,
                                                                            nullptr);
        auto& scheduler = pf::BackgroundTaskScheduler::shared();
        for (int i = 0; i < 1000 && !(scheduler.tasksOfKindEnabled(0) && scheduler.tasksOfKindEnabled(1)); ++i)
            advance(GXBackgroundTaskManager::kHeavyHoldOffInterval);
        ASSERT_TRUE(scheduler.tasksOfKindEnabled(0) && scheduler.tasksOfKindEnabled(1))
            << "an earlier test left background work held off";
        start = clock->uptime();
        for (const char* name : {GXStopBackgroundProcessing, GXResumeBackgroundProcessing,
                                 GXStopHeavyBackgroundProcessing, GXResumeHeavyBackgroundProcessing}) {
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) {
                    seen.push_back({n->name(), clock->uptime() - start});
                }));
        }
    }
    void TearDown() override {
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }

    // Moves the clock on and lets the main loop run what became due.
    void advance(double seconds) {
        clock.advance(seconds);
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
    }
    std::vector<double> timesOf(const std::string& name) const {
        std::vector<double> times;
        for (const auto& [seenName, at] : seen)
            if (seenName == name) times.push_back(at);
        return times;
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    double start = 0;
    std::vector<std::pair<std::string, double>> seen;
    std::vector<pf::Ref<pf::Object>> tokens;
};

}  // namespace

TEST_F(HoldOffRecorder, TwoHoldOffsTwentySecondsApartEndThirtyAndOneHundredTwentySecondsAfterTheLast) {
    auto& scheduler = pf::BackgroundTaskScheduler::shared();
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    EXPECT_FALSE(GXBackgroundTaskManager::okToDoBackgroundProcessing());
    EXPECT_FALSE(scheduler.tasksOfKindEnabled(0));
    EXPECT_FALSE(scheduler.tasksOfKindEnabled(1));
    advance(20);
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    advance(29.5);
    EXPECT_TRUE(timesOf(GXResumeBackgroundProcessing).empty());
    advance(0.5);
    advance(89.5);
    EXPECT_TRUE(timesOf(GXResumeHeavyBackgroundProcessing).empty());
    advance(0.5);

    EXPECT_EQ(timesOf(GXStopBackgroundProcessing), std::vector<double>{0});
    EXPECT_EQ(timesOf(GXStopHeavyBackgroundProcessing), std::vector<double>{0});
    EXPECT_EQ(timesOf(GXResumeBackgroundProcessing), std::vector<double>{50});
    EXPECT_EQ(timesOf(GXResumeHeavyBackgroundProcessing), std::vector<double>{140});
    EXPECT_TRUE(GXBackgroundTaskManager::okToDoBackgroundProcessing());
    EXPECT_TRUE(scheduler.tasksOfKindEnabled(0));
    EXPECT_TRUE(scheduler.tasksOfKindEnabled(1));
}

TEST_F(HoldOffRecorder, AUserActionHoldsOffOnlyHeavyWork) {
    // The shared manager may date from an earlier clock: what it measures starts with an action
    // on this one.
    auto manager = GXBackgroundTaskManager::sharedInstance();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    advance(5);
    EXPECT_DOUBLE_EQ(GXBackgroundTaskManager::timeSinceLastUserAction(), 5);
    GXBackgroundTaskManager::holdOffBackgroundTasks();  // t = 5
    advance(100);                                        // t = 105: ordinary work is free again
    // A remote press, announced as the gesture manager announces every event.
    GXGlobalGestureRecognizerManager::sharedInstance()->_dispatchEvent(
        GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1));
    EXPECT_DOUBLE_EQ(GXBackgroundTaskManager::timeSinceLastUserAction(), 0);
    EXPECT_TRUE(GXBackgroundTaskManager::okToDoBackgroundProcessing());
    advance(119);
    EXPECT_TRUE(timesOf(GXResumeHeavyBackgroundProcessing).empty());
    advance(1);
    EXPECT_EQ(timesOf(GXResumeHeavyBackgroundProcessing), std::vector<double>{225});
    EXPECT_EQ(timesOf(GXStopBackgroundProcessing).size(), 1u);
    EXPECT_DOUBLE_EQ(GXBackgroundTaskManager::timeSinceLastUserAction(), 120);
}

TEST_F(HoldOffRecorder, RunningDownloadsKeepHeavyWorkHeldOff) {
    FakeDownloadManager downloads;
    downloads.downloading = true;
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    advance(120);
    EXPECT_EQ(timesOf(GXStopHeavyBackgroundProcessing), (std::vector<double>{0, 120}));
    EXPECT_TRUE(timesOf(GXResumeHeavyBackgroundProcessing).empty());
    downloads.downloading = false;
    advance(120);
    EXPECT_EQ(timesOf(GXResumeHeavyBackgroundProcessing), std::vector<double>{240});
}


TEST(GXBackgroundTaskManagerClock, AWallClockJumpNeitherEndsNorStretchesAHoldOff) {
    vtest::TestRoot root;
    auto clock = std::make_shared<JumpingClock>();
    pf::Clock::setCurrent(clock);
    auto run = [] {
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
    };
    int resumed = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXResumeBackgroundProcessing, nullptr, nullptr, [&](pf::Notification*) { ++resumed; });

    // The manager may date from an earlier clock; what it measures starts with an action on
    // this one, as at the box's start.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification,
                                                                        nullptr);
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    clock->advance(10);
    clock->jumpWallDate(3600);  // the timers' wall dates have all passed
    run();
    EXPECT_EQ(resumed, 0);
    EXPECT_FALSE(GXBackgroundTaskManager::okToDoBackgroundProcessing());
    EXPECT_DOUBLE_EQ(GXBackgroundTaskManager::timeSinceLastUserAction(), 10);
    clock->advance(19.5);
    run();
    EXPECT_EQ(resumed, 0);
    clock->advance(0.5);
    run();
    EXPECT_EQ(resumed, 1);

    // A wall clock set back a day, once the box is told of it, does not stretch a hold-off.
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    clock->advance(10);
    clock->jumpWallDate(-86400);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXSignificantTimeChangedNotification,
                                                                        nullptr);
    clock->advance(19.5);
    run();
    EXPECT_EQ(resumed, 1);
    clock->advance(0.5);
    run();
    EXPECT_EQ(resumed, 2);

    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    pf::Clock::setCurrent(nullptr);
}
