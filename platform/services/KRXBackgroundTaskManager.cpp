/*
 * Runs registered tasks on the main thread once they are due and their kind is free, using a
 * single one-shot timer set for the earliest run that may start. Registering, unregistering,
 * finishing and kind changes all hop to the main thread before they touch the task list, which has
 * no lock. Each of these ends by setting the timer again where something may have changed. A
 * task's due time and progress flag are the state that ties these steps together.
 */
#include "platform/services/KRXBackgroundTaskManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXMainThread.h"

#include <algorithm>
#include <limits>

namespace {

double uptime() { return pf::Clock::currentUptime(); }

// A run due a hair from now counts as due: its timer's wait is a difference of uptimes, which may
// round a hair short of the run's time, and a timer that found nothing due would be set again.
constexpr double kDueTolerance = 1e-3;

bool kindIsFree(int kind) { return pf::BackgroundTaskScheduler::shared().tasksOfKindEnabled(kind); }

// Runs the block at once on the main thread, else queues it there.
void onMainThread(std::function<void()> block) {
    if (KRXIsMainThread())
        block();
    else
        KRXPerformBlockOnMainThread(std::move(block));
}

}  // namespace

pf::Ref<KRXBackgroundTaskManager> KRXBackgroundTaskManager::sharedInstance() {
    static pf::Ref<KRXBackgroundTaskManager>& manager = pf::neverDestroyed(pf::make<KRXBackgroundTaskManager>());
    return manager;
}

KRXBackgroundTaskManager::KRXBackgroundTaskManager() {
    // The scheduler's observer holds the manager weakly, so it does not keep it alive, and a
    // change still queued when the manager goes away does nothing.
    pf::Weak<KRXBackgroundTaskManager> weakThis(this);
    _schedulerToken = pf::BackgroundTaskScheduler::shared().addChangeObserver([weakThis](int kind, bool enabled) {
        onMainThread([weakThis, kind, enabled] {
            if (auto manager = weakThis.strongRef()) manager->kindChanged(kind, enabled);
        });
    });
}

KRXBackgroundTaskManager::~KRXBackgroundTaskManager() {
    pf::BackgroundTaskScheduler::shared().removeChangeObserver(_schedulerToken);
    if (_timer) _timer->invalidate();
}

void KRXBackgroundTaskManager::registerBackgroundTask(KRXBackgroundTask* task) {
    if (!task) return;
    pf::Ref<KRXBackgroundTaskManager> self(this);
    pf::Ref<KRXBackgroundTask> held(task);
    onMainThread([self, held] { self->addTask(held); });
}

void KRXBackgroundTaskManager::unregisterBackgroundTask(KRXBackgroundTask* task) {
    if (!task) return;
    pf::Ref<KRXBackgroundTaskManager> self(this);
    pf::Ref<KRXBackgroundTask> held(task);
    onMainThread([self, held] { self->removeTask(held.get()); });
}

bool KRXBackgroundTaskManager::isRegistered(KRXBackgroundTask* task) const {
    return std::any_of(_tasks.begin(), _tasks.end(), [task](const auto& t) { return t.get() == task; });
}

void KRXBackgroundTaskManager::addTask(const pf::Ref<KRXBackgroundTask>& task) {
    if (isRegistered(task.get())) return;
    // A negative delay counts as none. Even a task without delay is started by the timer, not from
    // inside this call.
    task->_due = uptime() + std::max(0.0, task->_delay);
    _tasks.push_back(task);
    scheduleTimer();
}

void KRXBackgroundTaskManager::removeTask(KRXBackgroundTask* task) {
    auto it = std::find_if(_tasks.begin(), _tasks.end(), [task](const auto& t) { return t.get() == task; });
    if (it == _tasks.end()) return;
    pf::Ref<KRXBackgroundTask> held = *it;
    // The task leaves the list before stop() is called, so a finish reported on the main thread
    // from within stop() finds it unregistered and is ignored.
    _tasks.erase(it);
    if (held->_inProgress) {
        held->stop();
        held->_inProgress = false;
    }
    scheduleTimer();
}

void KRXBackgroundTaskManager::taskFinished(KRXBackgroundTask* task) {
    pf::Ref<KRXBackgroundTaskManager> self(this);
    pf::Ref<KRXBackgroundTask> held(task);
    onMainThread([self, held] { self->finishOnMainThread(held); });
}

void KRXBackgroundTaskManager::finishOnMainThread(const pf::Ref<KRXBackgroundTask>& task) {
    // A finish may arrive after the run was stopped or the task unregistered, or arrive twice;
    // only a run still in progress is ended.
    if (!isRegistered(task.get()) || !task->_inProgress) return;
    endRun(task);
    scheduleTimer();
}

void KRXBackgroundTaskManager::kindChanged(int kind, bool enabled) {
    if (enabled) {
        runDueTasks();
        scheduleTimer();
        return;
    }
    // A task with interval 60 started at 100 is due at 160; held off at 130, it becomes due at 130
    // and so starts once its kind is free. A one-shot task, whose due time is infinity during its
    // run, is brought back the same way.
    double now = uptime();
    // stop() may finish or unregister a task at once, which changes _tasks, so the loop walks a
    // copy.
    auto tasks = _tasks;
    for (const auto& task : tasks) {
        if (task->_type != kind || !task->_inProgress) continue;
        task->stop();
        task->_inProgress = false;
        // The interrupted run is owed: it starts again when the kind is free.
        task->_due = std::min(task->_due, now);
    }
    scheduleTimer();
}

void KRXBackgroundTaskManager::runDueTasks() {
    double now = uptime();
    auto tasks = _tasks;
    for (const auto& task : tasks) {
        // Checked anew for each task, because the perform() of an earlier one may have
        // unregistered or disabled it or changed what its kind allows.
        if (!isRegistered(task.get()) || !task->isEnabled() || !kindIsFree(task->_type)) continue;
        if (task->_async && task->_inProgress) continue;
        if (task->_due > now + kDueTolerance) continue;
        runTask(task);
    }
}

void KRXBackgroundTaskManager::runTask(const pf::Ref<KRXBackgroundTask>& task) {
    double start = uptime();
    // Set before perform(), so the interval counts from the start of the run. With interval 60 and
    // a start at 100 the next run is due at 160; an asynchronous run that ends at 170 is followed
    // by the next with no further wait.
    task->_due = task->_interval > 0 ? start + task->_interval : std::numeric_limits<double>::infinity();
    // Must be set before perform(): a task may report its finish from inside it, and that report
    // is ignored unless the run is in progress.
    task->_inProgress = true;
    bool goesOn = task->perform();
    // The task may have been unregistered, or a one-shot run finished, during perform(); then
    // there is nothing left to end.
    if (!isRegistered(task.get())) return;
    if (task->_async) {
        if (!goesOn) endRun(task);
        return;
    }
    // A synchronous repeating run goes on until it is stopped; a one-shot one is done.
    if (task->_interval <= 0) endRun(task);
}

// A one-shot task leaves the list here for good, while a repeating one keeps the due time
// runTask() gave it.
void KRXBackgroundTaskManager::endRun(const pf::Ref<KRXBackgroundTask>& task) {
    task->_inProgress = false;
    if (task->_interval <= 0) {
        auto it = std::find(_tasks.begin(), _tasks.end(), task);
        if (it != _tasks.end()) _tasks.erase(it);
    }
}

void KRXBackgroundTaskManager::scheduleTimer() {
    double next = std::numeric_limits<double>::infinity();
    // These tests must match those in runDueTasks(). A due task counted here but skipped there
    // would set a timer with no wait again and again.
    for (const auto& task : _tasks) {
        if (!task->isEnabled() || !kindIsFree(task->_type)) continue;
        if (task->_async && task->_inProgress) continue;
        next = std::min(next, task->_due);
    }
    if (_timer) {
        _timer->invalidate();
        _timer = nullptr;
    }
    if (next == std::numeric_limits<double>::infinity()) return;
    pf::Weak<KRXBackgroundTaskManager> weakThis(this);
    // A timer that fires with nothing due yet is set again for the rest.
    _timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        std::max(0.0, next - uptime()), false, [weakThis](pf::Timer*) {
            auto manager = weakThis.strongRef();
            if (!manager) return;
            // Cleared before the tasks run, because a perform() that registers another task sets a
            // new timer, and clearing afterwards would lose track of it.
            manager->_timer = nullptr;
            manager->runDueTasks();
            manager->scheduleTimer();
        });
}
