#include "mediacore/runtime/LMMutex.h"

#include "mediacore/runtime/LMUpTime.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr uint32_t kMutexTag = LMFourCC("lock");
constexpr uint32_t kCondTag = LMFourCC("cond");

bool aligned(const void* record) { return record && (reinterpret_cast<uintptr_t>(record) & 3) == 0; }

// A manual clock only moves when a test advances it; waiters then look at it this often.
constexpr int64_t kManualClockPollMicroseconds = 1000;

timespec monotonicAfter(int64_t microseconds) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    int64_t nanoseconds = at.tv_nsec + (microseconds % 1000000) * 1000;
    at.tv_sec += time_t(microseconds / 1000000 + nanoseconds / 1000000000);
    at.tv_nsec = long(nanoseconds % 1000000000);
    return at;
}

}  // namespace

int LMCondVarInit(pthread_cond_t* cond) {
    pthread_condattr_t attributes;
    int result = pthread_condattr_init(&attributes);
    if (result) return result;
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    result = pthread_cond_init(cond, &attributes);
    pthread_condattr_destroy(&attributes);
    return result;
}

int LMCondWaitUntilUpTime(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t deadline) {
    int64_t remaining = deadline - LMUpTimeMicroseconds();
    if (remaining <= 0) return ETIMEDOUT;
    if (!LMUpTimeAdvancesByItself()) {
        // A clock that stands still cannot wake a condition, so the wait is cut into short
        // slices. A slice that expires may have taken a signal meant for this waiter (an expired
        // timed wait is allowed to consume one), so every slice goes back to the caller, which
        // checks its own state again: to it, the end of a slice is an early wake-up.
        timespec at = monotonicAfter(kManualClockPollMicroseconds);
        if (pthread_cond_timedwait(cond, mutex, &at) == 0) return 0;
        return LMUpTimeMicroseconds() >= deadline ? ETIMEDOUT : 0;
    }
    timespec at = monotonicAfter(remaining);
    int result = pthread_cond_timedwait(cond, mutex, &at);
    return result == ETIMEDOUT ? ETIMEDOUT : 0;
}

OSStatus LMMutexInit(LMMutex* mutex) {
    if (!aligned(mutex)) return kLMParamErr;
    std::memset(mutex, 0, sizeof *mutex);
    int result = pthread_mutex_init(&mutex->mutex, nullptr);
    if (result) return result;
    mutex->tag = kMutexTag;
    return kLMNoErr;
}

OSStatus LMMutexDestroy(LMMutex* mutex) {
    if (!aligned(mutex) || mutex->tag != kMutexTag) return kLMNotOpenErr;
    int result = pthread_mutex_destroy(&mutex->mutex);
    std::memset(mutex, 0, sizeof *mutex);
    return result;
}

OSStatus LMMutexLock(LMMutex* mutex) {
    if (!LMMutexIsValid(mutex)) return kLMNotOpenErr;
    return pthread_mutex_lock(&mutex->mutex);
}

OSStatus LMMutexTryLock(LMMutex* mutex) {
    if (!LMMutexIsValid(mutex)) return kLMNotOpenErr;
    return pthread_mutex_trylock(&mutex->mutex);
}

OSStatus LMMutexUnlock(LMMutex* mutex) {
    if (!LMMutexIsValid(mutex)) return kLMNotOpenErr;
    return pthread_mutex_unlock(&mutex->mutex);
}

bool LMMutexIsValid(const LMMutex* mutex) { return aligned(mutex) && mutex->tag == kMutexTag; }

static bool condIsValid(const LMCond* cond) { return aligned(cond) && cond->tag == kCondTag; }

OSStatus LMCondInit(LMCond* cond) {
    if (!aligned(cond)) return kLMParamErr;
    std::memset(cond, 0, sizeof *cond);
    int result = pthread_mutex_init(&cond->mutex, nullptr);
    if (result) return result;
    result = LMCondVarInit(&cond->cond);
    if (result) {
        pthread_mutex_destroy(&cond->mutex);
        return result;
    }
    cond->tag = kCondTag;
    return kLMNoErr;
}

OSStatus LMCondDestroy(LMCond* cond) {
    if (!condIsValid(cond)) return kLMNotOpenErr;
    int mutexResult = pthread_mutex_destroy(&cond->mutex);
    int condResult = pthread_cond_destroy(&cond->cond);
    std::memset(cond, 0, sizeof *cond);
    return mutexResult ? mutexResult : condResult;
}

OSStatus LMCondLock(LMCond* cond) { return condIsValid(cond) ? pthread_mutex_lock(&cond->mutex) : kLMNotOpenErr; }
OSStatus LMCondUnlock(LMCond* cond) { return condIsValid(cond) ? pthread_mutex_unlock(&cond->mutex) : kLMNotOpenErr; }
OSStatus LMCondSignal(LMCond* cond) { return condIsValid(cond) ? pthread_cond_signal(&cond->cond) : kLMNotOpenErr; }
OSStatus LMCondBroadcast(LMCond* cond) { return condIsValid(cond) ? pthread_cond_broadcast(&cond->cond) : kLMNotOpenErr; }

OSStatus LMCondWait(LMCond* cond, int64_t timeoutMicroseconds) {
    if (!condIsValid(cond)) return kLMNotOpenErr;
    if (LMTimeoutIsForever(timeoutMicroseconds)) return pthread_cond_wait(&cond->cond, &cond->mutex);
    int result = LMCondWaitUntilUpTime(&cond->cond, &cond->mutex, LMUpTimeMicroseconds() + timeoutMicroseconds);
    // The media core reports expired waits with the classic time-out number, whatever the host's is.
    return result == ETIMEDOUT ? kLMTimedOutErr : result;
}
