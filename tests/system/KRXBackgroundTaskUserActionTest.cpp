/*
 * Checks on the harness's clock that a user action holds a registered background task back, and
 * that the next action stops it. Runs and stops are noted in seconds since the first action, by
 * the perform block and by the task's own stop().
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <gtest/gtest.h>

namespace {

class KRXBackgroundTaskUserActionTest : public vtest::UIHarnessTest {};

}  // namespace

// The box's own hold-off after a user action keeps a heavy task back; the next action stops it.
TEST_F(KRXBackgroundTaskUserActionTest, AHeavyTaskRunsWhenTheUserActionHoldOffEndsAndStopsAtTheNextAction) {
    ui();
    // Brings the manager into being before the first action is posted.
    GXBackgroundTaskManager::sharedInstance();
    auto userAction = [] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    };
    userAction();
    double start = ui().now();
    std::vector<double> runs, stops;
    class Task final : public KRXBackgroundTask {
    public:
        Task(std::function<void()> onStop) : KRXBackgroundTask(1, 30, 10, false), _onStop(std::move(onStop)) {}
        void stop() override {
            _onStop();
            // The base class still does the real stopping; the override only notes the time first.
            KRXBackgroundTask::stop();
        }

    private:
        std::function<void()> _onStop;
    };
    auto task = pf::make<Task>([&] { stops.push_back(ui().now() - start); });
    task->setPerformBlock([&](KRXBackgroundTask*) {
        runs.push_back(ui().now() - start);
        return true;
    });
    auto tasks = KRXBackgroundTaskManager::sharedInstance();
    tasks->registerBackgroundTask(task.get());
    ui().advance(119);
    EXPECT_TRUE(runs.empty());
    ui().advance(41);
    // The clock stands at 119 + 41 = 160, so the runs at 120 and 150 both lie behind it.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0], 120, 0.01);
    EXPECT_NEAR(runs[1], 150, 0.01);
    userAction();
    ui().runUntilIdle();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(stops[0], 160, 0.01);
    // The task's blocks refer to locals of this test, so it is unregistered before they go.
    tasks->unregisterBackgroundTask(task.get());
    ui().runUntilIdle();
}
