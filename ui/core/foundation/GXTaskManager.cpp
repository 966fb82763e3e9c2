#include "ui/core/foundation/GXTaskManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "ui/core/foundation/GXAsyncTask.h"

//   worker:  wait ≤ 10 s for "entries waiting" ──got one──▶ run it (counted as finishing)
//              │                                              │
//              └─timed out: leave if ≥ 5 workers run          └─▶ post completion, wait again

namespace {

void postCompleted(const pf::Ref<GXAsyncTask>& task) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        TaskManagerCompletedTaskNotification, task.get(), pf::Value());
}

}  // namespace

GXTaskManager::GXTaskManager(SingletonKey) {}

GXTaskManager* GXTaskManager::makeUnsharedForTesting() { return pf::make<GXTaskManager>().leakRef(); }

void GXTaskManager::unlockQueue() const {
    if (_ending && _taskQueue.empty())
        _queueLock.unlockWithCondition(_numberOfTaskThreadsRunning == 0 ? kNoWorkers : kEntriesWaiting);
    else
        _queueLock.unlockWithCondition(_taskQueue.empty() ? kQueueEmpty : kEntriesWaiting);
}

void GXTaskManager::endWorkersForTesting() {
    _queueLock.lock();
    _ending = true;
    unlockQueue();
    _queueLock.lockWhenCondition(kNoWorkers);
    unlockQueue();
}

void GXTaskManager::scheduleTask(const pf::Ref<GXAsyncTask>& task) {
    if (!task) return;
    Entry entry{task, pf::Clock::currentDate().timeIntervalSinceReferenceDate()};
    bool start = false;
    _queueLock.lock();
    _taskQueue.push_back(std::move(entry));
    if (_numberOfTaskThreadsRunning == 0) {
        _numberOfTaskThreadsRunning = 1;
        start = true;
    } else if (_numberOfTaskThreadsRunning < kMaxWorkerThreads &&
               _taskQueue.size() > size_t(_numberOfTaskThreadsRunning - _numberOfFinishingThreads)) {
        // More entries wait than workers are free to take them: one more worker. Waiting for a
        // busy worker to finish would hold a short task behind a long one for as long as that
        // takes, and the workers run at the lowest priority, slowest on a busy machine.
        ++_numberOfTaskThreadsRunning;
        start = true;
    }
    _queueLock.unlockWithCondition(kEntriesWaiting);
    if (start) startWorker();
}

void GXTaskManager::cancelTask(const pf::Ref<GXAsyncTask>& task) {
    pf::Ref<GXAsyncTask> removed;
    _queueLock.lock();
    for (auto it = _taskQueue.rbegin(); it != _taskQueue.rend(); ++it) {
        if (it->task == task) {
            removed = it->task;
            _taskQueue.erase(std::next(it).base());
            break;
        }
    }
    unlockQueue();
    // Posted after the lock is let go: the manager never calls out while holding it.
    if (removed) postCompleted(removed);
}

void GXTaskManager::startWorker() {
    // The manager lives until exit, so a worker may hold it by address.
    pf::Thread::detachNewThreadWithNameBlock("GXTaskManager", [this] { workerMain(); });
}

void GXTaskManager::workerMain() {
    // A refusal is not fatal: the worker then runs at the normal priority.
    (void)pf::Thread::setThreadPriority(0.0);
    std::function<void()> hook;
    {
        std::lock_guard lock(_hookLock);
        hook = _workerStartHook;
    }
    if (hook) hook();
    for (;;) {
        pf::Ref<GXAsyncTask> task;
        bool finishing = false;
        pf::Date limit = pf::Clock::currentDate().dateByAddingTimeInterval(kIdleWait);
        if (_queueLock.lockWhenConditionBeforeDate(kEntriesWaiting, limit)) {
            if (_taskQueue.empty()) {
                // Only an ending pool wakes its workers with nothing queued.
                --_numberOfTaskThreadsRunning;
                unlockQueue();
                return;
            }
            task = std::move(_taskQueue.front().task);
            _taskQueue.pop_front();
            if (task->state() == GXAsyncTask::Waiting) {
                ++_numberOfFinishingThreads;
                finishing = true;
            }
            unlockQueue();
            if (finishing) (void)task->invoke();
            postCompleted(task);
            task = nullptr;
        } else {
            _queueLock.lock();
            bool leave = _numberOfTaskThreadsRunning > kIdleWorkersKept;
            if (leave) --_numberOfTaskThreadsRunning;
            unlockQueue();
            if (leave) return;
        }
        // Give whatever the task scheduled on this thread's loop its turn, without waiting.
        pf::RunLoop::current()->runOnce(0);
        if (finishing) {
            _queueLock.lock();
            --_numberOfFinishingThreads;
            unlockQueue();
        }
    }
}

void GXTaskManager::setWorkerStartHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(_hookLock);
    _workerStartHook = std::move(hook);
}

int32_t GXTaskManager::numberOfTaskThreadsRunning() const {
    _queueLock.lock();
    int32_t running = _numberOfTaskThreadsRunning;
    unlockQueue();
    return running;
}
