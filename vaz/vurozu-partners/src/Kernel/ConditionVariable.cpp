/*
 * Puts a thread to sleep on a POSIX condition while it gives up a Mutex that it may hold several
 * times over. The wait works directly on the Mutex's owner and count: it clears them, sleeps, and
 * sets them again once the POSIX mutex is back.
 */
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"

#include "vaz/vurozu-partners/src/Kernel/Clock.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cerrno>

namespace duzuraz::DURAdiroz {

ConditionVariable::ConditionVariable() : mCondition(new pthread_cond_t) {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Deadlines are monotonic so that a change of the wall clock never stretches a time-out.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(mCondition, &attributes);
    pthread_condattr_destroy(&attributes);
}

ConditionVariable::~ConditionVariable() {
    pthread_cond_destroy(mCondition);
    delete mCondition;
}

void ConditionVariable::signal() { pthread_cond_signal(mCondition); }

void ConditionVariable::broadcast() { pthread_cond_broadcast(mCondition); }

DZErrors ConditionVariable::wait(Mutex* mutex, Time timeout) {
    if (!mutex) return DZErr_BadParameter;
    if (!mutex->isOwnedByCurrentThread()) return DZErr_InvalidAccess;

    // The POSIX mutex is held once whatever the depth, so one wait frees it, but the count must go
    // to 0 as well. Left at 3, another thread's lock() would make it 4 and its unlock() 3, and the
    // mutex would not be released.
    const pthread_t owner = mutex->mOwner.load();
    const int32_t count = mutex->mCount;
    mutex->mOwner.store(0);
    mutex->mCount = 0;

    int rc;
    if (timeout.ms() == 0) {
        rc = pthread_cond_wait(mCondition, mutex->mMutex);
    } else {
        rc = Clock::timedWait(mCondition, mutex->mMutex, Clock::monoMs() + timeout.ms());
    }

    mutex->mOwner.store(owner);
    mutex->mCount = count;

    switch (rc) {
    case 0: return DZErr_OK;
    case ETIMEDOUT: return DZErr_TimedOut;
    case EINVAL: return DZErr_BadParameter;
    default: return DZErr_OK;
    }
}

}  // namespace duzuraz::DURAdiroz
