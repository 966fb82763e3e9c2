/*
 * Wraps a plain POSIX mutex so that its owner can lock it again. The first lock takes the POSIX
 * mutex and records the thread, further ones only raise a count, and the unlock that brings the
 * count to 0 releases it.
 */
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cerrno>

namespace duzuraz::DURAdiroz {

namespace {

DZErrors lockError(int rc) {
    switch (rc) {
    case EDEADLK: return DZErr_DeadLock;
    case EINVAL: return DZErr_Uninitialized_Mutex;
    default: return DZErr_Bad;
    }
}

}  // namespace

Mutex::Mutex() : mMutex(new pthread_mutex_t) { pthread_mutex_init(mMutex, nullptr); }

Mutex::~Mutex() {
    pthread_mutex_destroy(mMutex);
    delete mMutex;
}

bool Mutex::isOwnedByCurrentThread() const {
    // Readable without holding the mutex: a thread's id is stored and cleared only by that thread,
    // so a match cannot turn false meanwhile. 0 means no owner.
    const pthread_t owner = mOwner.load();
    return owner != 0 && pthread_equal(owner, pthread_self());
}

DZErrors Mutex::lock() {
    if (isOwnedByCurrentThread()) {
        ++mCount;
        return DZErr_OK;
    }
    const int rc = pthread_mutex_lock(mMutex);
    if (rc != 0) return lockError(rc);
    mOwner.store(pthread_self());
    ++mCount;
    return DZErr_OK;
}

DZErrors Mutex::tryLock() {
    if (isOwnedByCurrentThread()) {
        ++mCount;
        return DZErr_OK;
    }
    const int rc = pthread_mutex_trylock(mMutex);
    if (rc == EBUSY) return DZErr_NotAllowed;
    if (rc != 0) return DZErr_Bad;
    mOwner.store(pthread_self());
    ++mCount;
    return DZErr_OK;
}

DZErrors Mutex::unlock() {
    if (!isOwnedByCurrentThread()) return DZErr_InvalidAccess;
    if (--mCount > 0) return DZErr_OK;
    // Cleared before the release: afterwards the next owner may already have stored its id, which
    // this would wipe out.
    mOwner.store(0);
    const int rc = pthread_mutex_unlock(mMutex);
    switch (rc) {
    case 0: return DZErr_OK;
    case EPERM: return DZErr_InvalidAccess;
    case EINVAL: return DZErr_Uninitialized_Mutex;
    default: return DZErr_Bad;
    }
}

}  // namespace duzuraz::DURAdiroz
