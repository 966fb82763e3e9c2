/*
 * Builds a counting semaphore from a mutex and a condition variable: a wait takes one from the
 * count, a signal adds one up to the maximum, and disposal drains the waiters before it wipes the
 * record. Initialization must come first, since the other calls check the tag it writes before
 * they touch the mutex. From then on the count, the number of waiters and the disposed flag change
 * under that mutex.
 */
#include "mediacore/runtime/LMSemaphore.h"

#include "mediacore/runtime/LMUpTime.h"

#include <cerrno>
#include <cstring>
#include <sched.h>

namespace {

constexpr uint32_t kSemaphoreTag = LMFourCC("sema");

// Accepts addresses that are multiples of 4: 0x1004 passes, while 0x1002 leaves 2 after the mask
// and fails, as does null.
bool aligned(const void* record) { return record && (reinterpret_cast<uintptr_t>(record) & 3) == 0; }

}  // namespace

OSStatus LMSemaphoreInit(LMSemaphore* semaphore, uint32_t initialCount, uint32_t maximum) {
    if (!aligned(semaphore)) return kLMParamErr;
    // Wiped before the count check, so a rejected count leaves a zero tag and the record reads as
    // invalid. Must not be called on a semaphore in use, whose mutex would be overwritten.
    std::memset(semaphore, 0, sizeof *semaphore);
    if (initialCount > maximum) return kLMParamErr;
    OSStatus status = LMCondInit(&semaphore->cond);
    if (status) return status;
    semaphore->count = initialCount;
    semaphore->maximum = maximum;
    // Set last, so a failed LMCondInit leaves the record invalid.
    semaphore->tag = kSemaphoreTag;
    return kLMNoErr;
}

// With a maximum of 1, several signals without a waiter leave one count, enough for one wait.
OSStatus LMSemaphoreInitBinary(LMSemaphore* semaphore) { return LMSemaphoreInit(semaphore, 0, 1); }

bool LMSemaphoreIsValid(const LMSemaphore* semaphore) {
    return aligned(semaphore) && semaphore->tag == kSemaphoreTag;
}

OSStatus LMSemaphoreWait(LMSemaphore* semaphore) { return LMSemaphoreWaitTimeout(semaphore, kLMSemaphoreWaitForever); }

OSStatus LMSemaphoreWaitTimeout(LMSemaphore* semaphore, int32_t seconds) {
    if (!LMSemaphoreIsValid(semaphore)) return kLMParamErr;
    bool forever = seconds == kLMSemaphoreWaitForever || seconds < 0;
    // Widened before the multiplication: 3000 seconds are 3,000,000,000 microseconds, too many for
    // 32 bits. Zero seconds takes a count that is already there or times out.
    int64_t deadline = forever ? 0 : LMUpTimeMicroseconds() + int64_t(seconds) * 1000000;
    LMCond& cond = semaphore->cond;
    pthread_mutex_lock(&cond.mutex);
    ++semaphore->waiters;
    int waitResult = 0;
    // Tested again after each wake-up, because a wake-up can be spurious or another thread may
    // have taken the count first.
    while (!semaphore->disposed && semaphore->count == 0) {
        waitResult = forever ? pthread_cond_wait(&cond.cond, &cond.mutex)
                             : LMCondWaitUntilUpTime(&cond.cond, &cond.mutex, deadline);
        if (waitResult) break;
    }
    --semaphore->waiters;
    OSStatus result;
    if (semaphore->disposed) {
        result = kLMSemaphoreDisposedErr;
    } else if (waitResult == 0 || semaphore->count > 0) {
        // A count that arrived together with the time-out is still taken.
        if (semaphore->count > 0) {
            --semaphore->count;
            result = kLMNoErr;
        } else {
            result = kLMTimedOutErr;
        }
    } else {
        result = waitResult == ETIMEDOUT ? kLMTimedOutErr : waitResult;
    }
    // Once disposed, the disposer may end the record as soon as this unlock lets it see no waiter.
    pthread_mutex_unlock(&cond.mutex);
    return result;
}

OSStatus LMSemaphoreSignal(LMSemaphore* semaphore) {
    if (!LMSemaphoreIsValid(semaphore)) return kLMParamErr;
    LMCond& cond = semaphore->cond;
    pthread_mutex_lock(&cond.mutex);
    if (semaphore->disposed) {
        pthread_mutex_unlock(&cond.mutex);
        return kLMSemaphoreDisposedErr;
    }
    // At the maximum the signal adds nothing and still answers success.
    if (semaphore->count < semaphore->maximum) ++semaphore->count;
    if (semaphore->waiters) pthread_cond_signal(&cond.cond);
    pthread_mutex_unlock(&cond.mutex);
    return kLMNoErr;
}

OSStatus LMSemaphoreDispose(LMSemaphore* semaphore) {
    if (!LMSemaphoreIsValid(semaphore)) return kLMParamErr;
    LMCond& cond = semaphore->cond;
    pthread_mutex_lock(&cond.mutex);
    if (semaphore->disposed) {
        pthread_mutex_unlock(&cond.mutex);
        return kLMParamErr;
    }
    semaphore->disposed = 1;
    bool hadWaiters = semaphore->waiters != 0;
    if (hadWaiters) pthread_cond_broadcast(&cond.cond);
    pthread_mutex_unlock(&cond.mutex);
    // A woken waiter must take the mutex again before it can leave, so the mutex has to outlive
    // the last one. The count is polled under the lock, with a yield between looks.
    while (hadWaiters) {
        pthread_mutex_lock(&cond.mutex);
        hadWaiters = semaphore->waiters != 0;
        pthread_mutex_unlock(&cond.mutex);
        if (hadWaiters) sched_yield();
    }
    OSStatus status = LMCondDestroy(&semaphore->cond);
    std::memset(semaphore, 0, sizeof *semaphore);
    return status;
}

// This is the mutex that waits, signals and disposal take, so those calls from other threads stall
// while the owner holds it.
OSStatus LMSemaphoreLock(LMSemaphore* semaphore) {
    if (!LMSemaphoreIsValid(semaphore)) return kLMParamErr;
    return pthread_mutex_lock(&semaphore->cond.mutex);
}

OSStatus LMSemaphoreUnlock(LMSemaphore* semaphore) {
    if (!LMSemaphoreIsValid(semaphore)) return kLMParamErr;
    return pthread_mutex_unlock(&semaphore->cond.mutex);
}
