#include "Duzuraz/PeriodicWorkerThread.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <thread>

namespace {

constexpr int kIdle = 0, kWakeUpPending = 1, kStopped = 2;

void removeHeld(std::vector<pf::Ref<PeriodicWorkerTask>>& tasks, const PeriodicWorkerTask* task) {
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                               [task](const pf::Ref<PeriodicWorkerTask>& held) { return held.get() == task; }),
                tasks.end());
}

}  // namespace

// --- Task -------------------------------------------------------------------------------------

PeriodicWorkerTask::PeriodicWorkerTask(double interval, pf::IWeak<PeriodicWorkerTaskDelegate> delegate)
    : _interval(interval), _startTime(pf::Clock::currentUptime()), _delegate(std::move(delegate)) {}

void PeriodicWorkerTask::refreshStartTime() { setStartTime(pf::Clock::currentUptime()); }

bool PeriodicWorkerTask::executeIfReady() {
    std::lock_guard guard(_lock);
    // Signed: a start time ahead of now is simply not due yet.
    const double elapsed = pf::Clock::currentUptime() - _startTime;
    if (_localExecuting || _finished || !(_interval > 0) || elapsed < _interval) return false;
    start();
    return true;
}

void PeriodicWorkerTask::start() {
    if (isCancelled()) {
        finishedTask();
        return;
    }
    _localExecuting = true;
    std::thread([self = pf::Ref<PeriodicWorkerTask>(this)] { self->main(); }).detach();
}

void PeriodicWorkerTask::main() {
    executedTask();
    finishedTask();
}

void PeriodicWorkerTask::executedTask() { _localExecuting = true; }

void PeriodicWorkerTask::finishedTask() {
    _finished = true;
    pf::IRef<PeriodicWorkerTaskDelegate> delegate = this->delegate().strongRef();
    if (!delegate) return;
    if (isCancelled())
        delegate->periodicWorkerTaskDidFinishWithCancel(this);
    else
        delegate->periodicWorkerTaskDidFinish(this);
}

double PeriodicWorkerTask::interval() const {
    std::lock_guard guard(_lock);
    return _interval;
}

void PeriodicWorkerTask::setInterval(double seconds) {
    std::lock_guard guard(_lock);
    _interval = seconds;
}

double PeriodicWorkerTask::startTime() const {
    std::lock_guard guard(_lock);
    return _startTime;
}

void PeriodicWorkerTask::setStartTime(double uptime) {
    std::lock_guard guard(_lock);
    _startTime = uptime;
}

pf::IWeak<PeriodicWorkerTaskDelegate> PeriodicWorkerTask::delegate() const {
    std::lock_guard guard(_lock);
    return _delegate;
}

void PeriodicWorkerTask::setDelegate(pf::IWeak<PeriodicWorkerTaskDelegate> delegate) {
    std::lock_guard guard(_lock);
    _delegate = std::move(delegate);
}

// --- Worker -----------------------------------------------------------------------------------

PeriodicWorkerThread::PeriodicWorkerThread(double interval) : _interval(interval) {}

PeriodicWorkerThread::~PeriodicWorkerThread() {
    if (_intervalTimer) _intervalTimer->invalidate();
}

void PeriodicWorkerThread::start() {
    if (_started.exchange(true)) return;
    _executing = true;
    std::thread([self = pf::Ref<PeriodicWorkerThread>(this)] { self->main(); }).detach();
}

void PeriodicWorkerThread::cancel() {
    _cancelled = true;
    {
        std::lock_guard guard(_objectLock);
        dropTimerLocked();
    }
    // Wakes the loop, which sees the cancel and stops. A pass is short (it only starts tasks), so
    // waiting for one to end closes the gap between its last look at the flag and its idling.
    _workLock.lock();
    const int condition = _workLock.condition();
    _workLock.unlockWithCondition(condition == kStopped ? kStopped : kWakeUpPending);
    if (!_started) _finished = true;
}

bool PeriodicWorkerThread::enabled() const {
    std::lock_guard guard(_objectLock);
    return _enabled;
}

void PeriodicWorkerThread::setEnabled(bool enabled) {
    std::lock_guard guard(_objectLock);
    _enabled = enabled;
    if (!isExecuting()) return;
    if (enabled && !_intervalTimer && !isCancelled())
        pf::RunLoop::performOnMainThread([self = pf::Ref<PeriodicWorkerThread>(this)] { self->installTimer(); });
    else if (!enabled)
        dropTimerLocked();
}

double PeriodicWorkerThread::interval() const {
    std::lock_guard guard(_objectLock);
    return _interval;
}

void PeriodicWorkerThread::setInterval(double seconds) {
    std::lock_guard guard(_objectLock);
    if (seconds == _interval) return;
    dropTimerLocked();
    _interval = seconds;
    if (_enabled && !isCancelled())
        pf::RunLoop::performOnMainThread([self = pf::Ref<PeriodicWorkerThread>(this)] { self->installTimer(); });
}

void PeriodicWorkerThread::installTimer() {
    std::lock_guard guard(_objectLock);
    // A request that a later change overtook, or a second one, makes no second timer.
    if (!_enabled || _intervalTimer || isCancelled() || !(_interval > 0)) return;
    pf::Weak<PeriodicWorkerThread> weak(this);
    _intervalTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_interval, true, [weak](pf::Timer*) {
        if (pf::Ref<PeriodicWorkerThread> worker = weak.strongRef()) (void)worker->trigger();
    });
}

pf::Ref<pf::Timer> PeriodicWorkerThread::intervalTimer() const {
    std::lock_guard guard(_objectLock);
    return _intervalTimer;
}

void PeriodicWorkerThread::dropTimerLocked() {
    if (!_intervalTimer) return;
    _intervalTimer->invalidate();
    _intervalTimer = nullptr;
}

bool PeriodicWorkerThread::trigger() {
    // Never waits: the main thread must not block on a pass.
    if (!_workLock.tryLockWhenCondition(kIdle)) return false;
    _workLock.unlockWithCondition(kWakeUpPending);
    return true;
}

void PeriodicWorkerThread::addPeriodicWorkerTask(const pf::Ref<PeriodicWorkerTask>& task) {
    if (!task) return;
    std::lock_guard guard(_taskLock);
    task->refreshStartTime();
    if (std::find(_tasks.begin(), _tasks.end(), task) == _tasks.end()) _tasks.push_back(task);
}

void PeriodicWorkerThread::removePeriodicWorkerTask(const pf::Ref<PeriodicWorkerTask>& task) {
    if (!task) return;
    std::lock_guard guard(_taskLock);
    removeHeld(_tasks, task.get());
}

void PeriodicWorkerThread::removeTaskFromCollections(PeriodicWorkerTask* task) {
    if (!task) return;
    std::lock_guard guard(_taskLock);
    removeHeld(_inProcessTasks, task);
    removeHeld(_tasks, task);
}

std::vector<pf::Ref<PeriodicWorkerTask>> PeriodicWorkerThread::tasks() const {
    std::lock_guard guard(_taskLock);
    return _tasks;
}

std::vector<pf::Ref<PeriodicWorkerTask>> PeriodicWorkerThread::inProcessTasks() const {
    std::lock_guard guard(_taskLock);
    return _inProcessTasks;
}

void PeriodicWorkerThread::periodicWorkerTaskDidFinish(PeriodicWorkerTask* task) {
    pf::Ref<PeriodicWorkerTask> held(task);
    removeTaskFromCollections(task);
    task->completed();
}

void PeriodicWorkerThread::periodicWorkerTaskDidFinishWithCancel(PeriodicWorkerTask* task) {
    removeTaskFromCollections(task);
}

void PeriodicWorkerThread::main() {
    _running = true;
    setEnabled(enabled());
    const auto leaving = [this] { return isCancelled() || !running(); };
    // A cancel always wakes the loop, so it ends with the condition stopped.
    for (;;) {
        _workLock.lockWhenCondition(kWakeUpPending);
        if (leaving()) {
            _workLock.unlockWithCondition(kStopped);
            break;
        }
        std::vector<pf::Ref<PeriodicWorkerTask>> snapshot = tasks();
        bool left = false;
        for (const pf::Ref<PeriodicWorkerTask>& task : snapshot) {
            {
                std::lock_guard guard(_taskLock);
                removeHeld(_tasks, task.get());
                _inProcessTasks.push_back(task);
            }
            if (!task->executeIfReady()) {
                std::lock_guard guard(_taskLock);
                removeHeld(_inProcessTasks, task.get());
                if (std::find(_tasks.begin(), _tasks.end(), task) == _tasks.end()) _tasks.push_back(task);
            }
            if (leaving()) {
                left = true;
                break;
            }
        }
        const bool stopping = left || leaving();
        _workLock.unlockWithCondition(stopping ? kStopped : kIdle);
        // Counted once the lock is idle again, so a tick that follows a counted pass is taken.
        ++_passes;
        if (stopping) break;
    }
    _executing = false;
    _finished = true;
}
