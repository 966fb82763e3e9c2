#include "ui/core/foundation/GXAsyncTask.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"
#include "ui/core/foundation/GXTaskManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Runs the calling thread's loop until `done` or about five seconds have passed.
template <typename Predicate> bool runLoopUntil(Predicate done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        pf::RunLoop::current()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Tasks that wait until the gate opens, counting how many run at once.
class Gate {
public:
    std::function<void()> block() {
        return [this] {
            std::unique_lock lock(_mutex);
            ++_running;
            ++_started;
            _peak = std::max(_peak, _running);
            _changed.notify_all();
            _changed.wait(lock, [this] { return _open; });
            --_running;
        };
    }
    void open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    bool waitForStarted(int count) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _started >= count; });
    }
    int started() {
        std::lock_guard lock(_mutex);
        return _started;
    }
    int peak() {
        std::lock_guard lock(_mutex);
        return _peak;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
    int _running = 0, _started = 0, _peak = 0;
};

// The completions that reached this thread.
struct Completions {
    Completions() {
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXTaskCompleteNotification, nullptr, nullptr, [this](pf::Notification* n) {
                tasks.push_back(dynamic_cast<GXAsyncTask*>(n->object()));
                infos.push_back(n->userInfo());
            });
    }
    ~Completions() { pf::NotificationCenter::defaultCenter()->removeObserver(token.get()); }
    bool has(const pf::Ref<GXAsyncTask>& task) const {
        return std::find(tasks.begin(), tasks.end(), task.get()) != tasks.end();
    }
    std::vector<GXAsyncTask*> tasks;
    std::vector<pf::Value> infos;
    pf::Ref<pf::Object> token;
};

}  // namespace

TEST(GXAsyncTaskContext, KeepsAtMostFourTasksInFlight) {
    Gate gate;
    Completions done;
    auto context = pf::make<GXAsyncTaskContext>(10, "wide");
    EXPECT_EQ(context->maxRunningTasks(), 4);
    EXPECT_EQ(pf::make<GXAsyncTaskContext>(-1)->maxRunningTasks(), 4);

    std::vector<pf::Ref<GXAsyncTask>> tasks;
    for (int i = 0; i < 6; ++i) {
        tasks.push_back(GXAsyncTask::taskWithContextWithBlock(context, gate.block()));
        tasks.back()->run();
    }
    // Four are handed to the manager; the other two wait in the context for a slot.
    EXPECT_EQ(context->numRunningTasks(), 4);
    EXPECT_EQ(context->numWaitingTasks(), 2u);
    ASSERT_TRUE(gate.waitForStarted(1));
    EXPECT_EQ(context->numWaitingTasks(), 2u);
    gate.open();
    ASSERT_TRUE(runLoopUntil([&] { return done.tasks.size() == 6; }));
    EXPECT_LE(gate.peak(), 4);
    // A block's result is the void marker.
    EXPECT_EQ(done.infos[0][GXTaskResultKey], GXAsyncTask::voidReturnValue());
    // The slots are given back on the workers, just after the completions were sent.
    EXPECT_TRUE(runLoopUntil([&] { return context->numRunningTasks() == 0; }));
}

TEST(GXAsyncTaskContext, CancelledTasksCompleteSilently) {
    Gate gate;
    Completions done;
    auto context = pf::make<GXAsyncTaskContext>(1, "narrow");
    auto running = GXAsyncTask::taskWithContextWithBlock(context, gate.block());
    bool waitingRan = false;
    auto waiting = GXAsyncTask::taskWithContextWithBlock(context, [&] { waitingRan = true; });
    auto marker = GXAsyncTask::taskWithContextWithBlock(context, [] {});
    running->run();
    waiting->run();
    marker->run();
    ASSERT_TRUE(gate.waitForStarted(1));

    waiting->cancel();
    EXPECT_EQ(waiting->state(), GXAsyncTask::Cancelled);
    EXPECT_EQ(context->numWaitingTasks(), 1u);  // only the marker waits now
    running->cancel();                            // running: it finishes, but silently
    gate.open();
    ASSERT_TRUE(runLoopUntil([&] { return done.has(marker); }));
    EXPECT_FALSE(done.has(waiting));
    EXPECT_FALSE(done.has(running));
    EXPECT_FALSE(waitingRan);
    EXPECT_EQ(running->state(), GXAsyncTask::Cancelled);

    // With no slot at all, nothing ever reaches the manager.
    auto closed = pf::make<GXAsyncTaskContext>(0, "closed");
    auto never = GXAsyncTask::taskWithContextWithBlock(closed, [] { FAIL(); });
    never->run();
    EXPECT_EQ(closed->numWaitingTasks(), 1u);
    never->cancel();
    EXPECT_EQ(closed->numWaitingTasks(), 0u);
}

TEST(GXAsyncTask, AThrowingOperationIsLoggedAndCompletesWithoutAResult) {
    LogCapture log{"GXLog"};
    Completions done;
    auto context = pf::make<GXAsyncTaskContext>(2, "throwing");
    auto target = pf::make<GXAsyncTaskContext>(1, "target");
    auto task = GXAsyncTask::taskWithSelectorOnTargetWithObjectWithContext(
        "explode:", target, [](const pf::Value&) -> pf::Value { throw std::runtime_error("boom"); },
        pf::Value(7), context);
    auto answer = GXAsyncTask::taskWithSelectorOnTargetWithObjectWithContext(
        "double:", target, [](const pf::Value& v) { return pf::Value(v.intValue() * 2); }, pf::Value(21),
        context);
    task->run();
    answer->run();
    ASSERT_TRUE(runLoopUntil([&] { return done.tasks.size() == 2; }));

    size_t failed = done.has(task) && done.tasks[0] == task.get() ? 0 : 1;
    EXPECT_FALSE(done.infos[failed].containsKey(GXTaskResultKey));
    EXPECT_EQ(done.infos[1 - failed][GXTaskResultKey], pf::Value(42));
    EXPECT_EQ(task->state(), GXAsyncTask::Running);
    EXPECT_TRUE(log.contains(5, "GXLog", "Exception caught invoking task for context: " +
                                             context->description() + ", boom"));
}

TEST(GXTaskManager, TwentyTasksUseAtMostFourteenWorkersAndFourStayIdle) {
    // The clock comes first, so that every worker's idle wait is counted on it; and the pool is
    // new, as idle workers left in the shared one would take the first tasks and keep it small.
    ManualClockScope clock;
    Gate gate;
    GXTaskManager* manager = GXTaskManager::makeUnsharedForTesting();
    // Workers wait at their start until everything is scheduled, so none is finishing meanwhile.
    std::mutex startMutex;
    std::condition_variable startChanged;
    bool released = false;
    manager->setWorkerStartHookForTesting([&] {
        std::unique_lock lock(startMutex);
        startChanged.wait(lock, [&] { return released; });
    });

    std::vector<pf::Ref<GXAsyncTask>> tasks;
    for (int i = 0; i < 20; ++i) tasks.push_back(GXAsyncTask::taskWithBlock(gate.block()));
    for (auto& task : tasks) manager->scheduleTask(task);
    EXPECT_EQ(manager->numberOfTaskThreadsRunning(), GXTaskManager::kMaxWorkerThreads);
    {
        std::lock_guard lock(startMutex);
        released = true;
    }
    startChanged.notify_all();
    ASSERT_TRUE(gate.waitForStarted(GXTaskManager::kMaxWorkerThreads));
    EXPECT_EQ(gate.peak(), GXTaskManager::kMaxWorkerThreads);
    gate.open();
    ASSERT_TRUE(gate.waitForStarted(20));
    EXPECT_LE(gate.peak(), GXTaskManager::kMaxWorkerThreads);

    // Idle waits end on the clock: advance it until the surplus workers have left.
    ASSERT_TRUE(runLoopUntil([&] {
        clock.advance(GXTaskManager::kIdleWait);
        return manager->numberOfTaskThreadsRunning() == GXTaskManager::kIdleWorkersKept;
    }));
    for (int i = 0; i < 3; ++i) clock.advance(GXTaskManager::kIdleWait);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(manager->numberOfTaskThreadsRunning(), GXTaskManager::kIdleWorkersKept);
    manager->setWorkerStartHookForTesting(nullptr);
    // A worker may still be posting its task's completion; none may run on past the test's
    // locals and clock.
    manager->endWorkersForTesting();
    EXPECT_EQ(manager->numberOfTaskThreadsRunning(), 0);
}

TEST(GXTaskManager, ATaskArrivingWhileEveryWorkerIsBusyStartsAnotherWorker) {
    // A long task (an image scaled at the workers' low priority on a busy machine) must not hold
    // back one that comes after it: the trailer feeds' load waited behind such a task.
    GXTaskManager* manager = GXTaskManager::makeUnsharedForTesting();
    std::promise<void> firstRunning, releaseFirst, secondRan;
    std::shared_future<void> released = releaseFirst.get_future().share();
    auto first = GXAsyncTask::taskWithBlock([&firstRunning, released] {
        firstRunning.set_value();
        released.wait();
    });
    auto second = GXAsyncTask::taskWithBlock([&secondRan] { secondRan.set_value(); });
    manager->scheduleTask(first);
    firstRunning.get_future().wait();
    manager->scheduleTask(second);
    // Bounded only so that a broken pool fails rather than hangs; the first still runs meanwhile.
    EXPECT_EQ(secondRan.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(manager->numberOfTaskThreadsRunning(), 2);
    releaseFirst.set_value();
    manager->endWorkersForTesting();
}

TEST(GXAsyncTaskContext, TasksOfAThreadThatEndsAreCancelled) {
    Gate gate;
    auto context = pf::make<GXAsyncTaskContext>(1, "orphans");
    pf::Ref<GXAsyncTask> running, waiting;
    auto caller = pf::Thread::detachNewThreadWithNameBlock("caller", [&] {
        running = GXAsyncTask::taskWithContextWithBlock(context, gate.block());
        waiting = GXAsyncTask::taskWithContextWithBlock(context, [] {});
        running->run();
        waiting->run();
    });
    caller->join();
    EXPECT_EQ(running->state(), GXAsyncTask::Cancelled);
    EXPECT_EQ(waiting->state(), GXAsyncTask::Cancelled);
    EXPECT_EQ(context->numWaitingTasks(), 0u);
    EXPECT_EQ(running->description(), "[GXAsyncTask _runTaskBlock:]");
    gate.open();
    EXPECT_TRUE(runLoopUntil([&] { return context->numRunningTasks() == 0; }));
}
