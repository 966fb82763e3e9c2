#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <pthread.h>

namespace duzuraz::DURAdiroz {

class Mutex;

class ConditionVariable {
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void signal();
    void broadcast();
    // Releases `mutex` completely (whatever its depth), waits for a signal or for `timeout`
    // (0: no limit) on the monotonic clock, and takes the mutex back at its old depth.
    // DZErr_OK on a wake-up, DZErr_TimedOut at the limit. Callers re-check their condition.
    DZErrors wait(Mutex* mutex, Time timeout = Time());

private:
    pthread_cond_t* mCondition;
};

}  // namespace duzuraz::DURAdiroz
