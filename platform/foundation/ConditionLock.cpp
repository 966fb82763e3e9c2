#include "platform/foundation/ConditionLock.h"

#include "platform/base/Check.h"

namespace pf {

ConditionLock::ConditionLock(int condition) : _condition(condition) {}

int ConditionLock::condition() const {
    std::lock_guard lock(_wait.mutex());
    return _condition;
}

void ConditionLock::lock() {
    std::unique_lock lock(_wait.mutex());
    _wait.wait(lock, [this] { return !_locked; });
    _locked = true;
}

void ConditionLock::unlock() {
    std::lock_guard lock(_wait.mutex());
    PF_CHECK(_locked);
    _locked = false;
    _wait.notifyAll();
}

void ConditionLock::lockWhenCondition(int condition) {
    std::unique_lock lock(_wait.mutex());
    _wait.wait(lock, [&] { return !_locked && _condition == condition; });
    _locked = true;
}

bool ConditionLock::tryLockWhenCondition(int condition) {
    std::lock_guard lock(_wait.mutex());
    if (_locked || _condition != condition) return false;
    _locked = true;
    return true;
}

bool ConditionLock::lockWhenConditionBeforeDate(int condition, Date limit) {
    auto clock = Clock::current();
    double deadline = clock->uptime() + limit.timeIntervalSinceDate(clock->date());
    std::unique_lock lock(_wait.mutex());
    if (!_wait.waitUntil(lock, deadline, [&] { return !_locked && _condition == condition; }))
        return false;
    _locked = true;
    return true;
}

void ConditionLock::unlockWithCondition(int condition) {
    std::lock_guard lock(_wait.mutex());
    PF_CHECK(_locked);
    _locked = false;
    _condition = condition;
    _wait.notifyAll();
}

}  // namespace pf
