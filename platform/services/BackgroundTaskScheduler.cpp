#include "platform/services/BackgroundTaskScheduler.h"

namespace pf {

BackgroundTaskScheduler& BackgroundTaskScheduler::shared() {
    static BackgroundTaskScheduler* scheduler = new BackgroundTaskScheduler;
    return *scheduler;
}

void BackgroundTaskScheduler::setTasksOfKindEnabled(int kind, bool enabled) {
    std::lock_guard lock(_lock);
    _enabled[kind] = enabled;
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
