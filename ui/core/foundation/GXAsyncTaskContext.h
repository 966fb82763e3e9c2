#pragma once

#include "platform/base/Object.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class GXAsyncTask;
namespace pf {
class Notification;
class Thread;
}  // namespace pf

// Runs tasks through the task manager, at most a few of them at once (0 to 4), keeping the rest
// waiting in order, and tells each task's calling thread when it is done.
class GXAsyncTaskContext final : public pf::Object {
public:
    static constexpr int32_t kMaxRunningTasksLimit = 4;

    explicit GXAsyncTaskContext(int32_t maxTasks, std::string name = {});

    // "DefaultTaskContext" with 4 slots.
    static pf::Ref<GXAsyncTaskContext> defaultContext();

    void scheduleTask(const pf::Ref<GXAsyncTask>& task);
    void cancelTask(const pf::Ref<GXAsyncTask>& task);
    void cancelTaskWithIdentifier(const std::string& identifier);

    int32_t maxRunningTasks() const { return _maxRunningTasks; }
    int32_t numRunningTasks() const;
    size_t numWaitingTasks() const;
    const std::string& name() const { return _name; }
    std::string description() const override;

private:
    ~GXAsyncTaskContext() override;

    void handToManager(const pf::Ref<GXAsyncTask>& task);
    void addManagerObserverForTask(const pf::Ref<GXAsyncTask>& task);
    void removeManagerObserverForTask(const GXAsyncTask* task);
    void taskComplete(const pf::Ref<GXAsyncTask>& task);
    void scheduleNextTask(const pf::Ref<GXAsyncTask>& finished);
    void threadDeath(pf::Notification* notification);

    const int32_t _maxRunningTasks;
    int32_t _numRunningTasks = 0;
    std::vector<pf::Ref<GXAsyncTask>> _taskQueue;
    std::vector<pf::Ref<GXAsyncTask>> _allTasks;
    const std::string _name;
    // Tokens of the observations of the manager's notification, per task.
    std::map<const GXAsyncTask*, pf::Ref<pf::Object>> _managerObservers;
    pf::Ref<pf::Object> _threadExitObserver;
    mutable std::recursive_mutex _lock;
};
