#pragma once

#include "platform/foundation/ConditionLock.h"
#include "ui/core/foundation/GXSingleton.h"

#include <deque>
#include <functional>
#include <mutex>

class GXAsyncTask;

// Posted by the task manager on the thread that took a task off its queue (a worker, or the
// thread that cancelled a waiting task); object: the task.
inline constexpr const char* TaskManagerCompletedTaskNotification =
    "TaskManagerCompletedTaskNotification";

// A pool of up to 14 lowest-priority worker threads fed from one locked queue. Workers start on
// demand; a worker waits up to 10 s for work and then leaves only while five or more workers
// run, so up to four idle workers stay ready.
class GXTaskManager final : public GXSingleton<GXTaskManager> {
public:
    static constexpr int32_t kMaxWorkerThreads = 14;
    static constexpr int32_t kIdleWorkersKept = 4;
    static constexpr double kIdleWait = 10.0;

    explicit GXTaskManager(SingletonKey);

    // Tests only: a pool of its own, starting with no workers whatever earlier tests left in the
    // shared one. Its workers hold it by address, so it is never freed.
    static GXTaskManager* makeUnsharedForTesting();
    // Tests only: every worker leaves once nothing is queued, and the call returns when the last
    // has left, so that no worker of the pool runs on past the test that made it. The pool takes
    // no task afterwards.
    void endWorkersForTesting();

    void scheduleTask(const pf::Ref<GXAsyncTask>& task);
    // Removes the task's waiting entry, if any, and then reports it complete.
    void cancelTask(const pf::Ref<GXAsyncTask>& task);

    int32_t numberOfTaskThreadsRunning() const;

    // Tests only: every new worker calls this before it first looks at the queue, so a test can
    // hold the workers back while it schedules and see how many the schedule starts.
    void setWorkerStartHookForTesting(std::function<void()> hook);

private:
    GXTaskManager() = default;
    ~GXTaskManager() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    // The conditions of the queue lock.
    static constexpr int kEntriesWaiting = 1;
    static constexpr int kQueueEmpty = 8;
    // An ending pool whose last worker has left.
    static constexpr int kNoWorkers = 9;

    struct Entry {
        pf::Ref<GXAsyncTask> task;
        double timeAdded;
    };

    void startWorker();
    void workerMain();
    // Lets go of the queue lock with the condition that says what the workers are to do next.
    void unlockQueue() const;

    std::deque<Entry> _taskQueue;
    mutable pf::ConditionLock _queueLock{kQueueEmpty};
    // Both counters change only under _queueLock.
    int32_t _numberOfTaskThreadsRunning = 0;
    int32_t _numberOfFinishingThreads = 0;
    // Set once by endWorkersForTesting(): "entries waiting" then wakes every worker to leave.
    bool _ending = false;
    std::mutex _hookLock;
    std::function<void()> _workerStartHook;
};
