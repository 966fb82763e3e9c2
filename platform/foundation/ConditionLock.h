#pragma once

#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"

namespace pf {

// A lock that carries an integer condition: a taker can wait until the condition has a given
// value, and the holder sets the value as it lets go. Waits with a limit count on the current
// clock, so a manual clock ends them when advanced past the limit.
class ConditionLock {
public:
    explicit ConditionLock(int condition = 0);
    ConditionLock(const ConditionLock&) = delete;
    ConditionLock& operator=(const ConditionLock&) = delete;

    int condition() const;
    void lock();
    void unlock();
    void lockWhenCondition(int condition);
    // Takes the lock only when it is free and has that condition, without waiting.
    [[nodiscard]] bool tryLockWhenCondition(int condition);
    // False when the date came first; the lock is then not held.
    [[nodiscard]] bool lockWhenConditionBeforeDate(int condition, Date limit);
    void unlockWithCondition(int condition);

private:
    mutable ClockCondition _wait;
    bool _locked = false;
    int _condition;
};

}  // namespace pf
