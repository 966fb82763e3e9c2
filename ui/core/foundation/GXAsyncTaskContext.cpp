/*
 * Limits how many tasks are with the task manager at once and queues the rest in order. A
 * scheduled task takes a slot or waits; when the manager announces that it is finished,
 * taskComplete() tells the calling thread and scheduleNextTask() passes the slot on. _allTasks
 * holds the waiting tasks as well as those handed over, while _taskQueue holds just the waiting
 * ones. _lock guards these lists, the count and the observers, and must be recursive, because
 * several methods call others that take it again.
 */
#include "ui/core/foundation/GXAsyncTaskContext.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXTaskManager.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"

#include <algorithm>
#include <cstdio>

namespace {

// A negative or too large request gets the limit, so -1 asks for as many slots as allowed; 0 stays
// 0.
int32_t clampSlots(int32_t requested) {
    if (requested < 0 || requested > GXAsyncTaskContext::kMaxRunningTasksLimit)
        return GXAsyncTaskContext::kMaxRunningTasksLimit;
    return requested;
}

}  // namespace

GXAsyncTaskContext::GXAsyncTaskContext(int32_t maxTasks, std::string name)
    : _maxRunningTasks(clampSlots(maxTasks)), _name(std::move(name)) {
    // The observer's block holds the context weakly; a strong reference would keep it alive for as
    // long as the observer is registered, and the destructor that removes the observer would not
    // run.
    pf::Weak<GXAsyncTaskContext> weakThis(this);
    _threadExitObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kThreadWillExitNotification, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto context = weakThis.strongRef()) context->threadDeath(notification);
        });
}

GXAsyncTaskContext::~GXAsyncTaskContext() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(_threadExitObserver.get());
    std::vector<pf::Ref<GXAsyncTask>> tasks;
    {
        std::lock_guard lock(_lock);
        for (auto& [task, observer] : _managerObservers) center->removeObserver(observer.get());
        _managerObservers.clear();
        // Copied so that the manager is called below without _lock held. The observers are gone by
        // then, so cancelling cannot start further queued tasks.
        tasks = _allTasks;
    }
    // The tasks can no longer reach this context (their reference is weak and already revoked),
    // so cancelling here only marks them and withdraws the ones still queued at the manager.
    for (const auto& task : tasks) {
        task->setState(GXAsyncTask::Cancelled);
        GXTaskManager::sharedInstance()->cancelTask(task);
    }
}

pf::Ref<GXAsyncTaskContext> GXAsyncTaskContext::defaultContext() {
    // The leaked reference is never released, so the weak references that tasks hold to this
    // context keep resolving.
    static GXAsyncTaskContext* context =
        pf::make<GXAsyncTaskContext>(kMaxRunningTasksLimit, "DefaultTaskContext").leakRef();
    return pf::Ref<GXAsyncTaskContext>(context);
}

void GXAsyncTaskContext::scheduleTask(const pf::Ref<GXAsyncTask>& task) {
    if (!task) return;
    std::lock_guard lock(_lock);
    _allTasks.push_back(task);
    // The count covers slots, including tasks the manager has not begun. With a limit of 2, A and
    // B raise it to 2 and are handed over, while C goes to the queue.
    if (_numRunningTasks < _maxRunningTasks) {
        ++_numRunningTasks;
        handToManager(task);
    } else {
        _taskQueue.push_back(task);
    }
}

void GXAsyncTaskContext::handToManager(const pf::Ref<GXAsyncTask>& task) {
    // The observer must be in place before the manager gets the task; a quick worker could
    // otherwise finish unheard, and the slot would not be given back.
    addManagerObserverForTask(task);
    GXTaskManager::sharedInstance()->scheduleTask(task);
}

void GXAsyncTaskContext::addManagerObserverForTask(const pf::Ref<GXAsyncTask>& task) {
    pf::Weak<GXAsyncTaskContext> weakThis(this);
    // Registered for this one task as the notification's object, so other contexts' tasks do not
    // reach this block.
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        TaskManagerCompletedTaskNotification, task.get(), nullptr,
        [weakThis](pf::Notification* notification) {
            auto context = weakThis.strongRef();
            pf::Ref<GXAsyncTask> task(pf::dynamicCast<GXAsyncTask>(notification->object()));
            if (context && task) context->taskComplete(task);
        });
    std::lock_guard lock(_lock);
    // The key is a bare pointer; _allTasks keeps the task alive until scheduleNextTask(), which
    // runs after this entry is removed.
    _managerObservers[task.get()] = observer;
}

void GXAsyncTaskContext::removeManagerObserverForTask(const GXAsyncTask* task) {
    pf::Ref<pf::Object> observer;
    {
        std::lock_guard lock(_lock);
        auto it = _managerObservers.find(task);
        if (it == _managerObservers.end()) return;
        observer = std::move(it->second);
        _managerObservers.erase(it);
    }
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

// Runs on the thread that posted the manager's notification: a worker, or a canceller.
void GXAsyncTaskContext::taskComplete(const pf::Ref<GXAsyncTask>& task) {
    pf::Ref<GXAsyncTaskContext> protectedThis(this);
    pf::Value result = task->result();
    pf::Value userInfo;
    // An operation that returns nothing still has the marker as its result, so the key is absent
    // only when there is no result, as after an exception.
    if (!result.isNull()) userInfo = pf::Value::dictionary({{GXTaskResultKey, result}});
    pf::Ref<pf::Thread> callingThread = task->callingThread();
    // A cancelled task is not announced, but it still goes through the steps below, which free its
    // slot.
    if (task->state() != GXAsyncTask::Cancelled && callingThread) {
        postNotificationNameObjectUserInfoOnThread(GXTaskCompleteNotification, task, userInfo,
                                                   callingThread.get());
    }
    removeManagerObserverForTask(task.get());
    scheduleNextTask(task);
}

void GXAsyncTaskContext::scheduleNextTask(const pf::Ref<GXAsyncTask>& finished) {
    std::lock_guard lock(_lock);
    auto done = std::find(_allTasks.begin(), _allTasks.end(), finished);
    if (done != _allTasks.end()) _allTasks.erase(done);
    for (auto it = _taskQueue.begin(); it != _taskQueue.end(); ++it) {
        // cancel() marks a task before cancelTask() gets _lock, so a cancelled one can still be
        // queued here. It is passed over and left for cancelTask() to erase.
        if ((*it)->state() != GXAsyncTask::Waiting) continue;
        // Taken before the erase, which drops the queue's own reference.
        pf::Ref<GXAsyncTask> next = *it;
        _taskQueue.erase(it);
        handToManager(next);  // the slot passes to it
        return;
    }
    // Reached only when no waiting task took the slot. With 2 running and D queued, a finish
    // starts D and the count stays 2; with nothing queued it falls to 1.
    --_numRunningTasks;
}

void GXAsyncTaskContext::cancelTask(const pf::Ref<GXAsyncTask>& task) {
    if (!task) return;
    // The argument may refer to an element of a list erased from below, so a reference of its own
    // keeps the task alive.
    pf::Ref<GXAsyncTask> protectedTask(task);
    std::lock_guard lock(_lock);
    task->setState(GXAsyncTask::Cancelled);
    auto inAll = std::find(_allTasks.begin(), _allTasks.end(), task);
    if (inAll == _allTasks.end()) return;
    auto waiting = std::find(_taskQueue.begin(), _taskQueue.end(), task);
    // A queued task holds no slot and has no manager observer, so leaving both lists is enough.
    if (waiting != _taskQueue.end()) {
        _taskQueue.erase(waiting);
        _allTasks.erase(inAll);
        return;
    }
    // The slot is not released here; that happens in taskComplete(), once the manager's
    // notification arrives.
    GXTaskManager::sharedInstance()->cancelTask(task);
}

void GXAsyncTaskContext::cancelTaskWithIdentifier(const std::string& identifier) {
    std::lock_guard lock(_lock);
    for (const auto& task : _allTasks) {
        if (task->identifier() == identifier) {
            // Copied because cancelTask() can erase the element that the loop variable refers to.
            // The loop also ends right after, since its iterators may then be invalid; only the
            // first match is cancelled.
            pf::Ref<GXAsyncTask> found = task;
            cancelTask(found);
            return;
        }
    }
}

// Cancels the tasks started from a thread that is about to exit, as it could no longer receive
// their completion.
void GXAsyncTaskContext::threadDeath(pf::Notification* notification) {
    auto* thread = dynamic_cast<pf::Thread*>(notification->object());
    if (!thread) return;
    std::vector<pf::Ref<GXAsyncTask>> snapshot;
    {
        std::lock_guard lock(_lock);
        // cancelTask() changes _allTasks, so the loop walks a copy.
        snapshot = _allTasks;
    }
    for (const auto& task : snapshot)
        if (task->callingThread().get() == thread) cancelTask(task);
}

int32_t GXAsyncTaskContext::numRunningTasks() const {
    std::lock_guard lock(_lock);
    return _numRunningTasks;
}

size_t GXAsyncTaskContext::numWaitingTasks() const {
    std::lock_guard lock(_lock);
    return _taskQueue.size();
}

std::string GXAsyncTaskContext::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "[<GXAsyncTaskContext: " + std::string(address) + ">_____" + _name + "]";
}
