#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

namespace duzuraz::DURAdiroz {

// Something that can be locked: the kernel's Mutex and the configuration.
class Lock {
public:
    virtual ~Lock() = default;
    virtual DZErrors lock() = 0;
    virtual DZErrors unlock() = 0;
    // DZErr_OK when the lock was taken.
    virtual DZErrors tryLock() = 0;
};

// Holds a lock for one scope. The unlock result is dropped: a holder that took the lock is its
// owner, so the release cannot be refused.
class ScopedLock {
public:
    explicit ScopedLock(Lock& lock) : mLock(lock) { (void)mLock.lock(); }
    ~ScopedLock() { (void)mLock.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& mLock;
};

}  // namespace duzuraz::DURAdiroz
