/*
 * Drives the shared background task manager with a clock the tests advance by hand, and checks
 * when tasks run, stop and leave the registry. Recording tasks note the uptime, relative to the
 * test's start, of each perform and stop call. Tests register a task, advance the clock and turn
 * the main loop, where due runs are delivered; the scheduler's switch for each kind holds tasks
 * off and releases them. Manager, scheduler and current clock are shared by the process, so the
 * fixture tidies them up after each test.
 */
#include "platform/services/KRXBackgroundTaskManager.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXBackgroundTask.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Records when (seconds since the test began) each run starts and each stop comes.
class RecordingTask final : public KRXBackgroundTask {
public:
    // The start is copied, so the fixture's start must be set before the task is made.
    RecordingTask(int type, double interval, double delay, bool async, const JumpingClock& clock, double start)
        : KRXBackgroundTask(type, interval, delay, async), _clock(clock), _start(start) {}

    bool perform() override {
        runs.push_back(_clock.uptime() - _start);
        return answer;
    }
    void stop() override {
        stops.push_back(_clock.uptime() - _start);
        KRXBackgroundTask::stop();
    }

    std::vector<double> runs;
    std::vector<double> stops;
    bool answer = true;

private:
    // Held by reference: the fixture declares its clock before the task list, so the list is
    // destroyed first.
    const JumpingClock& _clock;
    double _start;
};

class KRXBackgroundTaskManagerTest : public testing::Test {
protected:
    // The clock goes in before the start is read, and both kinds are enabled because the scheduler
    // is shared with other tests.
    void SetUp() override {
        pf::Clock::setCurrent(clock);
        start = clock->uptime();
        for (int kind : {0, 1}) pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kind, true);
    }
    void TearDown() override {
        // Tasks are unregistered and the loop drained while the test clock is still current, so
        // that no run of this test is left for the next one.
        for (auto& task : tasks) manager->unregisterBackgroundTask(task.get());
        run();
        for (int kind : {0, 1}) pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kind, true);
        pf::Clock::setCurrent(nullptr);
    }

    pf::Ref<RecordingTask> makeTask(int type, double interval, double delay, bool async) {
        auto task = pf::make<RecordingTask>(type, interval, delay, async, *clock, start);
        tasks.push_back(task);
        return task;
    }
    // Handles what is ready without waiting and stops at the first pass that handled no source.
    void run() {
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
    }
    // Moves the clock to `seconds` after the start, a second at a time, running what fell due.
    void runUntil(double seconds) {
        // What is already due runs before the clock moves, so it is recorded at the present time.
        // The last step is cut to fit: a target of 2.5 from 0 is reached by steps of 1, 1 and 0.5.
        run();
        while (clock->uptime() - start < seconds) {
            clock->advance(std::min(1.0, seconds - (clock->uptime() - start)));
            run();
        }
    }
    void holdOff(int kind, bool heldOff) {
        pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kind, !heldOff);
        run();
    }

    vtest::TestRoot root;
    std::shared_ptr<JumpingClock> clock = std::make_shared<JumpingClock>();
    double start = 0;
    pf::Ref<KRXBackgroundTaskManager> manager = KRXBackgroundTaskManager::sharedInstance();
    std::vector<pf::Ref<RecordingTask>> tasks;
};

}  // namespace

// With interval 10 and delay 3 the runs fall at 3, 13 and 23; the next, at 33, lies past the 25
// seconds driven. Interval 0 means one run, after which the task is no longer registered.
TEST_F(KRXBackgroundTaskManagerTest, RunsAfterTheDelayThenEveryIntervalOrOnce) {
    struct Case {
        double interval, delay;
        bool async;
        std::vector<double> runs;
    };
    // Asynchronous runs are finished as soon as they start.
    const Case cases[] = {
        {0, 0, false, {0}},
        {0, 5, true, {5}},
        {10, 3, false, {3, 13, 23}},
        {10, 3, true, {3, 13, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.delay << " " << c.async);
        // The clock keeps the time of the previous case, so each case measures from a new start.
        start = clock->uptime();
        auto task = makeTask(0, c.interval, c.delay, c.async);
        manager->registerBackgroundTask(task.get());
        manager->registerBackgroundTask(task.get());  // twice does nothing
        for (double t = 0; t <= 25; ++t) {
            runUntil(t);
            if (c.async && task->isInProgress()) KRXBackgroundTask::performFinishedForTask(task.get());
        }
        run();
        EXPECT_EQ(task->runs, c.runs);
        EXPECT_TRUE(task->stops.empty());
        EXPECT_EQ(manager->isRegistered(task.get()), c.interval > 0);
        manager->unregisterBackgroundTask(task.get());
        run();
    }
}

TEST_F(KRXBackgroundTaskManagerTest, AnAsynchronousRepeatingTaskRunsAtEachIntervalOnceFinished) {
    auto task = makeTask(0, 43200, 43200, true);
    manager->registerBackgroundTask(task.get());
    clock->advance(43199);
    run();
    EXPECT_TRUE(task->runs.empty());
    clock->advance(1);
    run();
    ASSERT_EQ(task->runs, std::vector<double>{43200});
    EXPECT_TRUE(task->isInProgress());
    KRXBackgroundTask::performFinishedForTask(task.get());
    run();
    EXPECT_FALSE(task->isInProgress());
    clock->advance(43200);
    run();
    EXPECT_EQ(task->runs, (std::vector<double>{43200, 86400}));
}

TEST_F(KRXBackgroundTaskManagerTest, AnUnfinishedAsynchronousRunIsNotStartedAgain) {
    auto task = makeTask(0, 10, 0, true);
    manager->registerBackgroundTask(task.get());
    runUntil(35);
    EXPECT_EQ(task->runs, std::vector<double>{0});
    // Finished late: the runs it missed come as one, at once.
    KRXBackgroundTask::performFinishedForTask(task.get());
    // The due times 10, 20 and 30 passed during the first run. runUntil turns the loop before
    // moving the clock, so the one late run is recorded at 35, not 36.
    runUntil(36);
    EXPECT_EQ(task->runs, (std::vector<double>{0, 35}));
}

// No performFinishedForTask call follows: the false answer alone ends the run and, with interval
// 0, the registration.
TEST_F(KRXBackgroundTaskManagerTest, AnAsynchronousPerformAnsweringNoEndsAtOnce) {
    auto task = makeTask(0, 0, 0, true);
    task->answer = false;
    manager->registerBackgroundTask(task.get());
    runUntil(1);
    EXPECT_EQ(task->runs, std::vector<double>{0});
    EXPECT_FALSE(task->isInProgress());
    EXPECT_FALSE(manager->isRegistered(task.get()));
}

TEST_F(KRXBackgroundTaskManagerTest, AHeavyTaskWaitsForTheHoldOffThenRunsEveryIntervalUntilTheNextHoldOffStopsIt) {
    holdOff(1, true);
    auto task = makeTask(1, 30, 10, false);
    manager->registerBackgroundTask(task.get());
    runUntil(119);
    EXPECT_TRUE(task->runs.empty());
    // The loop isn't turned at 120 until the release, so the first run, due at 10, comes at 120
    // and the next at 150. At 170 this synchronous task still counts as in progress between runs,
    // and the hold-off stops it.
    clock->advance(1);
    holdOff(1, false);
    runUntil(170);
    EXPECT_EQ(task->runs, (std::vector<double>{120, 150}));
    EXPECT_TRUE(task->isInProgress());
    holdOff(1, true);
    EXPECT_EQ(task->stops, std::vector<double>{170});
    EXPECT_FALSE(task->isInProgress());
    // Nothing more while held off, and a hold-off of the other kind leaves it alone.
    holdOff(0, true);
    runUntil(300);
    EXPECT_EQ(task->runs, (std::vector<double>{120, 150}));
    EXPECT_EQ(task->stops.size(), 1u);
    // What fell due meanwhile runs once on release.
    holdOff(1, false);
    runUntil(301);
    EXPECT_EQ(task->runs, (std::vector<double>{120, 150, 300}));
}

// A run stopped by a hold-off doesn't use up the single run of a task with interval 0: the task
// stays registered, starts over at 35 and is dropped once finished.
TEST_F(KRXBackgroundTaskManagerTest, AHoldOffStopsAnAsynchronousRunWhichStartsAgainOnRelease) {
    auto task = makeTask(0, 0, 0, true);
    manager->registerBackgroundTask(task.get());
    runUntil(5);
    holdOff(0, true);
    EXPECT_EQ(task->stops, std::vector<double>{5});
    holdOff(0, true);  // no second stop
    runUntil(35);
    EXPECT_EQ(task->runs, std::vector<double>{0});
    holdOff(0, false);
    EXPECT_EQ(task->runs, (std::vector<double>{0, 35}));
    KRXBackgroundTask::performFinishedForTask(task.get());
    run();
    EXPECT_FALSE(manager->isRegistered(task.get()));
    EXPECT_EQ(task->stops.size(), 1u);
}

TEST_F(KRXBackgroundTaskManagerTest, UnregisteredOrDisabledTasksNeverRun) {
    auto unregistered = makeTask(0, 10, 5, false);
    auto disabled = makeTask(0, 10, 5, false);
    auto running = makeTask(0, 0, 0, true);
    manager->registerBackgroundTask(unregistered.get());
    manager->registerBackgroundTask(disabled.get());
    manager->registerBackgroundTask(running.get());
    manager->unregisterBackgroundTask(unregistered.get());
    disabled->disable();
    runUntil(1);
    EXPECT_EQ(running->runs, std::vector<double>{0});
    // Disabling a run in progress leaves the run to look for itself; unregistering stops it.
    running->disable();
    EXPECT_TRUE(running->stops.empty());
    manager->unregisterBackgroundTask(running.get());
    run();
    EXPECT_EQ(running->stops, std::vector<double>{1});
    runUntil(60);
    EXPECT_TRUE(unregistered->runs.empty());
    EXPECT_TRUE(disabled->runs.empty());
    EXPECT_EQ(running->runs.size(), 1u);
}

// An hour's jump exceeds the 100 second delay, so a due time kept as a wall date would fire at 10;
// the run follows uptime instead.
TEST_F(KRXBackgroundTaskManagerTest, AWallClockJumpNeitherBringsARunForwardNorHoldsItBack) {
    auto task = makeTask(0, 0, 100, false);
    manager->registerBackgroundTask(task.get());
    runUntil(10);
    clock->jumpWallDate(3600);
    run();
    EXPECT_TRUE(task->runs.empty());
    runUntil(99);
    EXPECT_TRUE(task->runs.empty());
    runUntil(100);
    EXPECT_EQ(task->runs, std::vector<double>{100});
}

TEST_F(KRXBackgroundTaskManagerTest, ARunDueAHairFromNowRunsAndTheLoopGoesIdle) {
    // Far from the date's epoch a wait of a hundred-millionth of a second is no wait at all.
    clock->jumpWallDate(8.2e8);
    auto task = makeTask(0, 0, 1e-8, false);
    manager->registerBackgroundTask(task.get());
    // Rounds are capped because a timer set again and again would keep plain run() from returning.
    // Near 8.2e8 neighbouring doubles lie about 1.2e-7 apart, so adding 1e-8 to such a date leaves
    // it unchanged.
    auto runReady = [] {
        int rounds = 0;
        while (rounds < 100 && pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) ++rounds;
        return rounds;
    };
    EXPECT_LT(runReady(), 100) << "the timer is set again and again";
    clock->advance(1e-8);
    EXPECT_LT(runReady(), 100) << "the timer is set again and again";
    EXPECT_EQ(task->runs.size(), 1u);
}

TEST_F(KRXBackgroundTaskManagerTest, APerformBlockRunsWhenNotOverridden) {
    // Made without makeTask, so TearDown doesn't know it; the registration ends by itself after
    // the single run, before calls goes out of scope.
    auto task = pf::make<KRXBackgroundTask>(0, 0, 0, false);
    int calls = 0;
    task->setPerformBlock([&](KRXBackgroundTask*) {
        ++calls;
        return true;
    });
    manager->registerBackgroundTask(task.get());
    runUntil(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager->isRegistered(task.get()));
}
