#include "vaz/vurozu-partners/src/Kernel/Semaphore.h"

namespace duzuraz::DURAdiroz {

void Semaphore::post() {
    ScopedLock guard(mMutex);
    // Every post wakes a waiter: signalling only on 0 -> 1 would strand a second waiter when two
    // posts arrive before the first waiter runs.
    ++mCount;
    mCondition.signal();
}

void Semaphore::wait() {
    ScopedLock guard(mMutex);
    while (mCount == 0) (void)mCondition.wait(&mMutex);
    --mCount;
}

bool Semaphore::tryWait() {
    ScopedLock guard(mMutex);
    if (mCount == 0) return false;
    --mCount;
    return true;
}

}  // namespace duzuraz::DURAdiroz
