#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

// The box's periodic background tasks, by kind (0 ordinary, 1 heavy). A component that must
// keep out of the user's way disables a kind for a while; the scheduler runs no task of a
// disabled kind. Any thread.
class BackgroundTaskScheduler {
public:
    static constexpr int kOrdinaryTasks = 0;
    static constexpr int kHeavyTasks = 1;

    static BackgroundTaskScheduler& shared();

    void setTasksOfKindEnabled(int kind, bool enabled);
    bool tasksOfKindEnabled(int kind) const;
    // Called, outside the scheduler's lock and on the thread that made the change, whenever a
    // kind is held off or freed. Answers a token for removeChangeObserver.
    using ChangeObserver = std::function<void(int kind, bool enabled)>;
    int addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(int token);

    // Tasks keyed to the time of day look at the clock and time zone again.
    void updateTasksForTimeChange();
    int timeChangeCount() const;

private:
    mutable std::mutex _lock;
    std::map<int, bool> _enabled;
    int _timeChanges = 0;
    std::map<int, ChangeObserver> _observers;
    int _nextObserverToken = 1;
};

}  // namespace pf
