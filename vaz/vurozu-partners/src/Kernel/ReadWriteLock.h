#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <pthread.h>

#include <cstdint>

namespace duzuraz::DURAdiroz {

// Many readers or one writer; the writer may take it again (for writing or reading), and at
// hand-over a waiting writer goes before waiting readers.
class ReadWriteLock {
public:
    ReadWriteLock() = default;
    ~ReadWriteLock();
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    DZErrors lock(bool write);
    DZErrors unlock();

private:
    Mutex mGuard;
    // > 0: read holds; 0: free; < 0: write depth.
    int32_t mAccesses = 0;
    pthread_t mWriterOwner = 0;
    int32_t mWaitingWriters = 0;
    ConditionVariable mWriters;
    int32_t mWaitingReaders = 0;
    ConditionVariable mReaders;
};

// Holds a read or write hold for one scope.
class ScopedReadWriteLock {
public:
    ScopedReadWriteLock(ReadWriteLock& lock, bool write) : mLock(lock) { (void)mLock.lock(write); }
    ~ScopedReadWriteLock() { (void)mLock.unlock(); }
    ScopedReadWriteLock(const ScopedReadWriteLock&) = delete;
    ScopedReadWriteLock& operator=(const ScopedReadWriteLock&) = delete;

private:
    ReadWriteLock& mLock;
};

}  // namespace duzuraz::DURAdiroz
