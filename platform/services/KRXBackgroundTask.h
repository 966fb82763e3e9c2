#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>

class KRXBackgroundTaskManager;

// Work the box does on its own while the user is away: once after a delay, or again every
// interval. The kind says which hold-off keeps it out of the user's way (0 ordinary, 1 heavy).
// A subclass overrides perform(), or the task carries a perform block. The manager calls perform
// and stop on the main thread.
//
// A task is in progress from perform() until the manager stops it, or, when asynchronous, until
// performFinishedForTask() (an asynchronous perform answering false ends at once; a task that
// stops on its own reports the end so).
class KRXBackgroundTask : public pf::Object {
public:
    using PerformBlock = std::function<bool(KRXBackgroundTask* task)>;

    KRXBackgroundTask(int type, double interval, double delay, bool async);

    int type() const { return _type; }
    double interval() const { return _interval; }
    double delay() const { return _delay; }
    bool isAsync() const { return _async; }

    void setPerformBlock(PerformBlock block) { _performBlock = std::move(block); }

    // Starts one run. For an asynchronous task, true means the run goes on until
    // performFinishedForTask(). The default calls the perform block.
    virtual bool perform();
    // Ends the run in progress: the manager calls it once when the task's kind is held off or the
    // task is unregistered. An override calls this one.
    virtual void stop();

    // A run that goes on checks this itself; a disabled task never runs again.
    bool isEnabled() const { return _enabled; }
    void disable() { _enabled = false; }

    bool isInProgress() const { return _inProgress; }

    // An asynchronous run has ended. Any thread.
    static void performFinishedForTask(KRXBackgroundTask* task);

private:
    friend class KRXBackgroundTaskManager;

    const int _type;
    const double _interval;
    const double _delay;
    const bool _async;
    PerformBlock _performBlock;
    std::atomic<bool> _enabled{true};
    bool _inProgress = false;
    // Kept by the manager, in monotonic seconds.
    double _due = 0;
};
