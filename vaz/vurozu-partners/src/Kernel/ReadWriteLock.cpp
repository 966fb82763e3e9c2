/*
 * Keeps one signed count, guarded by mGuard, for readers and writer alike. lock() sleeps on the
 * reader or writer condition while the count forbids entry; when unlock() brings it back to 0, it
 * wakes one writer or, if none waits, all waiting readers.
 */
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include "platform/base/Check.h"

namespace duzuraz::DURAdiroz {

namespace {

bool isCurrent(pthread_t thread) { return thread != 0 && pthread_equal(thread, pthread_self()); }

}  // namespace

ReadWriteLock::~ReadWriteLock() {
    PF_DCHECK(mAccesses == 0 && mWaitingReaders == 0 && mWaitingWriters == 0);
}

DZErrors ReadWriteLock::lock(bool write) {
    ScopedLock guard(mGuard);
    if (write) {
        if (mAccesses < 0 && isCurrent(mWriterOwner)) {
            // Write depth counts downwards: a writer that locks twice goes from -1 to -2 and needs
            // two unlocks to reach 0.
            --mAccesses;
            return DZErr_OK;
        }
        while (mAccesses != 0) {
            ++mWaitingWriters;
            (void)mWriters.wait(&mGuard);  // woken or not, the loop re-checks
            --mWaitingWriters;
        }
        mWriterOwner = pthread_self();
        mAccesses = -1;
        return DZErr_OK;
    }
    // Readers enter even while a writer waits, so a thread may nest read holds. It must drop them
    // before it asks to write, since its own hold keeps the count above 0.
    if (mAccesses >= 0) {
        ++mAccesses;
        return DZErr_OK;
    }
    if (isCurrent(mWriterOwner)) {
        --mAccesses;
        return DZErr_OK;
    }
    while (mAccesses < 0) {
        ++mWaitingReaders;
        (void)mReaders.wait(&mGuard);
        --mWaitingReaders;
    }
    ++mAccesses;
    return DZErr_OK;
}

DZErrors ReadWriteLock::unlock() {
    ScopedLock guard(mGuard);
    PF_CHECK(mAccesses != 0);
    if (mAccesses < 0) {
        PF_CHECK(isCurrent(mWriterOwner));
        if (++mAccesses < 0) return DZErr_OK;
        mWriterOwner = 0;
    } else {
        --mAccesses;
    }
    if (mAccesses == 0) {
        if (mWaitingWriters > 0)
            mWriters.signal();
        else if (mWaitingReaders > 0)
            mReaders.broadcast();
    }
    return DZErr_OK;
}

}  // namespace duzuraz::DURAdiroz
