/*
 * Records which kinds of task are enabled, tells observers when that changes, and counts time
 * changes. One lock guards all of this state, and observers are called after it is released.
 */
#include "platform/services/BackgroundTaskScheduler.h"

namespace pf {

BackgroundTaskScheduler& BackgroundTaskScheduler::shared() {
    static BackgroundTaskScheduler* scheduler = new BackgroundTaskScheduler;
    return *scheduler;
}

void BackgroundTaskScheduler::setTasksOfKindEnabled(int kind, bool enabled) {
    std::vector<ChangeObserver> observers;
    {
        std::lock_guard lock(_lock);
        auto it = _enabled.find(kind);
        // A kind never set counts as enabled, so enabling it first notifies nobody, while
        // disabling it does.
        bool was = it == _enabled.end() || it->second;
        _enabled[kind] = enabled;
        if (was == enabled) return;
        // Observers are copied so they can run without the lock; it isn't recursive, and one that
        // called back into the scheduler would otherwise deadlock.
        for (const auto& [token, observer] : _observers) observers.push_back(observer);
    }
    for (const auto& observer : observers) observer(kind, enabled);
}

int BackgroundTaskScheduler::addChangeObserver(ChangeObserver observer) {
    std::lock_guard lock(_lock);
    int token = _nextObserverToken++;
    _observers[token] = std::move(observer);
    return token;
}

void BackgroundTaskScheduler::removeChangeObserver(int token) {
    std::lock_guard lock(_lock);
    _observers.erase(token);
}

bool BackgroundTaskScheduler::tasksOfKindEnabled(int kind) const {
    std::lock_guard lock(_lock);
    auto it = _enabled.find(kind);
    return it == _enabled.end() || it->second;
}

void BackgroundTaskScheduler::updateTasksForTimeChange() {
    std::lock_guard lock(_lock);
    ++_timeChanges;
}

int BackgroundTaskScheduler::timeChangeCount() const {
    std::lock_guard lock(_lock);
    return _timeChanges;
}

}  // namespace pf
