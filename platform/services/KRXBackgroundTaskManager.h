#pragma once

#include "platform/base/Object.h"

#include <vector>

class KRXBackgroundTask;
namespace pf {
class Timer;
}  // namespace pf

// Runs the registered background tasks on the main thread when they fall due. Time is counted on
// the clock's uptime, so setting the wall clock neither brings a run forward nor holds it back.
// While the scheduler holds a kind off, no task of that kind runs: a task of it in progress is
// stopped, and what fell due meanwhile (or was stopped) runs once when the kind is free again.
class KRXBackgroundTaskManager final : public pf::Object {
public:
    static pf::Ref<KRXBackgroundTaskManager> sharedInstance();

    KRXBackgroundTaskManager();
    ~KRXBackgroundTaskManager() override;

    // Registering a task twice does nothing. Any thread; the work happens on the main thread.
    void registerBackgroundTask(KRXBackgroundTask* task);
    void unregisterBackgroundTask(KRXBackgroundTask* task);

    bool isRegistered(KRXBackgroundTask* task) const;

private:
    friend class KRXBackgroundTask;

    void addTask(const pf::Ref<KRXBackgroundTask>& task);
    void removeTask(KRXBackgroundTask* task);
    void taskFinished(KRXBackgroundTask* task);
    void finishOnMainThread(const pf::Ref<KRXBackgroundTask>& task);
    void kindChanged(int kind, bool enabled);
    void runDueTasks();
    void runTask(const pf::Ref<KRXBackgroundTask>& task);
    void endRun(const pf::Ref<KRXBackgroundTask>& task);
    void scheduleTimer();

    std::vector<pf::Ref<KRXBackgroundTask>> _tasks;
    pf::Ref<pf::Timer> _timer;
    int _schedulerToken = 0;
};
