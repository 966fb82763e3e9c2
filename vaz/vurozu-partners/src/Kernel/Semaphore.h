/*
 * Keeps a count that post() raises and wait() lowers, sleeping while it is 0; tryWait() returns
 * false instead of sleeping. Posts made before anyone waits are kept.
 */
#pragma once

#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cstdint>

namespace duzuraz::DURAdiroz {

class Semaphore {
public:
    explicit Semaphore(uint32_t count = 0) : mCount(count) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void post();
    void wait();
    bool tryWait();

private:
    Mutex mMutex;
    ConditionVariable mCondition;
    uint32_t mCount;
};

}  // namespace duzuraz::DURAdiroz
