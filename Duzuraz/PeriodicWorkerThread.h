#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/ConditionLock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pf {
class Timer;
}

class PeriodicWorkerTask;

// Told, on the task's own thread, that a task has ended.
class PeriodicWorkerTaskDelegate {
public:
    virtual void periodicWorkerTaskDidFinish(PeriodicWorkerTask* task) = 0;
    virtual void periodicWorkerTaskDidFinishWithCancel(PeriodicWorkerTask* task) = 0;

protected:
    ~PeriodicWorkerTaskDelegate() = default;
};

// A delayed one-shot job: due `interval` seconds after its start time (counted on the clock's
// monotonic seconds), never when the interval is 0 or less. It runs at most once, on a thread
// of its own; a job that recurs schedules its successor from completed().
class PeriodicWorkerTask : public pf::Object {
public:
    explicit PeriodicWorkerTask(double interval = 0, pf::IWeak<PeriodicWorkerTaskDelegate> delegate = nullptr);

    // The delay counts from now.
    void refreshStartTime();
    // Starts the task when it is due and has not run; the due check and the start are one step.
    bool executeIfReady();
    // A cancelled task finishes at once without running; else main() runs on a new thread.
    void start();
    void cancel() { _cancelled = true; }
    bool isCancelled() const { return _cancelled.load(); }
    bool isExecuting() const { return _localExecuting.load(); }
    bool isFinished() const { return _finished.load(); }
    bool isConcurrent() const { return true; }

    double interval() const;
    void setInterval(double seconds);
    // In the clock's monotonic seconds.
    double startTime() const;
    void setStartTime(double uptime);
    pf::IWeak<PeriodicWorkerTaskDelegate> delegate() const;
    void setDelegate(pf::IWeak<PeriodicWorkerTaskDelegate> delegate);

    // After the task has ended and left the worker, unless it was cancelled: the subclasses' hook.
    virtual void completed() {}

protected:
    ~PeriodicWorkerTask() override = default;
    // The job; the base does nothing. Ends with executedTask() and finishedTask().
    virtual void main();
    void executedTask();
    // Marks the task finished and tells the delegate.
    void finishedTask();

private:
    // Recursive: a cancelled task finishes inside its own due check.
    mutable std::recursive_mutex _lock;
    double _interval;
    double _startTime = 0;
    pf::IWeak<PeriodicWorkerTaskDelegate> _delegate;
    std::atomic<bool> _localExecuting{false}, _finished{false}, _cancelled{false};
};

// The worker that runs the facade's recurring jobs. A repeating timer on the main run loop
// (every `interval` seconds, on the clock's monotonic seconds) wakes it; each wake-up is one
// pass that starts every due task on a thread of its own. Ticks never queue: one that comes while
// a pass runs or a wake-up is pending is dropped.
//
// workLock's condition: 0 idle, 1 wake-up pending, 2 stopped. cancel() ends the thread at once
// (it wakes the loop, which stops with condition 2) and takes the timer off the main loop.
class PeriodicWorkerThread final : public pf::Object, public PeriodicWorkerTaskDelegate {
public:
    explicit PeriodicWorkerThread(double interval = 1.0);

    // Starts the thread once; it keeps itself alive until its loop ends.
    void start();
    void cancel();
    bool isCancelled() const { return _cancelled.load(); }
    bool isExecuting() const { return _executing.load(); }
    bool isFinished() const { return _finished.load(); }

    bool running() const { return _running.load(); }
    void setRunning(bool running) { _running = running; }
    bool enabled() const;
    // Only once the thread runs does the flag make or drop the timer.
    void setEnabled(bool enabled);
    double interval() const;
    // A new period replaces the timer when enabled; the same period changes nothing.
    void setInterval(double seconds);
    // On the main thread only.
    void installTimer();
    pf::Ref<pf::Timer> intervalTimer() const;
    // The wake-up; true when it woke the worker, false when the tick was dropped.
    bool trigger();

    void addPeriodicWorkerTask(const pf::Ref<PeriodicWorkerTask>& task);
    void removePeriodicWorkerTask(const pf::Ref<PeriodicWorkerTask>& task);
    void removeTaskFromCollections(PeriodicWorkerTask* task);
    std::vector<pf::Ref<PeriodicWorkerTask>> tasks() const;
    std::vector<pf::Ref<PeriodicWorkerTask>> inProcessTasks() const;
    pf::ConditionLock& workLock() { return _workLock; }
    // Passes done so far.
    uint64_t passCount() const { return _passes.load(); }

    void periodicWorkerTaskDidFinish(PeriodicWorkerTask* task) override;
    void periodicWorkerTaskDidFinishWithCancel(PeriodicWorkerTask* task) override;

private:
    ~PeriodicWorkerThread() override;
    void main();
    void dropTimerLocked();

    std::atomic<bool> _running{false}, _executing{false}, _finished{false}, _cancelled{false}, _started{false};
    // Guards enabled, interval and the timer.
    mutable std::mutex _objectLock;
    bool _enabled = false;
    double _interval;
    pf::Ref<pf::Timer> _intervalTimer;
    pf::ConditionLock _workLock{0};
    mutable std::mutex _taskLock;
    std::vector<pf::Ref<PeriodicWorkerTask>> _tasks;
    std::vector<pf::Ref<PeriodicWorkerTask>> _inProcessTasks;
    std::atomic<uint64_t> _passes{0};
};
