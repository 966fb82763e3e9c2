#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cerrno>

namespace duzuraz::DURAdiroz {

namespace {

NFErrors lockError(int rc) {
    switch (rc) {
    case EDEADLK: return NFErr_DeadLock;
    case EINVAL: return NFErr_Uninitialized_Mutex;
    default: return NFErr_Bad;
    }
}

}  // namespace

Mutex::Mutex() : mMutex(new pthread_mutex_t) { pthread_mutex_init(mMutex, nullptr); }

Mutex::~Mutex() {
    pthread_mutex_destroy(mMutex);
    delete mMutex;
}

bool Mutex::isOwnedByCurrentThread() const {
    const pthread_t owner = mOwner.load();
    return owner != 0 && pthread_equal(owner, pthread_self());
}

NFErrors Mutex::lock() {
    if (isOwnedByCurrentThread()) {
        ++mCount;
        return NFErr_OK;
    }
    const int rc = pthread_mutex_lock(mMutex);
    if (rc != 0) return lockError(rc);
    mOwner.store(pthread_self());
    ++mCount;
    return NFErr_OK;
}

NFErrors Mutex::tryLock() {
    if (isOwnedByCurrentThread()) {
        ++mCount;
        return NFErr_OK;
    }
    const int rc = pthread_mutex_trylock(mMutex);
    if (rc == EBUSY) return NFErr_NotAllowed;
    if (rc != 0) return NFErr_Bad;
    mOwner.store(pthread_self());
    ++mCount;
    return NFErr_OK;
}

NFErrors Mutex::unlock() {
    if (!isOwnedByCurrentThread()) return NFErr_InvalidAccess;
    if (--mCount > 0) return NFErr_OK;
    mOwner.store(0);
    const int rc = pthread_mutex_unlock(mMutex);
    switch (rc) {
    case 0: return NFErr_OK;
    case EPERM: return NFErr_InvalidAccess;
    case EINVAL: return NFErr_Uninitialized_Mutex;
    default: return NFErr_Bad;
    }
}

}  // namespace duzuraz::DURAdiroz
