#pragma once

#include "vaz/vurozu-core/src/Base/NFErr.h"

namespace duzuraz::DURAdiroz {

// Something that can be locked: the kernel's Mutex and the configuration.
class Lock {
public:
    virtual ~Lock() = default;
    virtual NFErrors lock() = 0;
    virtual NFErrors unlock() = 0;
    // NFErr_OK when the lock was taken.
    virtual NFErrors tryLock() = 0;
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
