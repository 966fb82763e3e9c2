#pragma once

#include "vaz/vurozu-partners/src/Kernel/Lock.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace duzuraz::DURAdiroz {

// A mutex that its owner may lock again: the POSIX mutex is taken once per owner and the depth
// is counted here.
class Mutex final : public Lock {
public:
    Mutex();
    ~Mutex() override;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    DZErrors lock() override;
    DZErrors unlock() override;
    DZErrors tryLock() override;

    bool isOwnedByCurrentThread() const;
    // The recursion depth; meaningful to the owner only.
    int32_t depth() const { return mCount; }

private:
    friend class ConditionVariable;

    pthread_mutex_t* mMutex;
    std::atomic<pthread_t> mOwner{0};
    int32_t mCount = 0;
};

}  // namespace duzuraz::DURAdiroz
