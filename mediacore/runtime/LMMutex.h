#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <pthread.h>

#include <cstdint>

// Tagged mutex and mutex/condition records. They are plain records owned by their embedder; a
// record with a wrong tag is answered with -28 and never acted on.
struct LMMutex {
    uint32_t tag;  // 'lock'
    pthread_mutex_t mutex;
};

struct LMCond {
    uint32_t tag;  // 'cond'
    pthread_mutex_t mutex;
    pthread_cond_t cond;
};

inline constexpr int64_t kLMWaitForever = 0x7FFFFFFFFFFFFFFF;

OSStatus LMMutexInit(LMMutex* mutex);
OSStatus LMMutexDestroy(LMMutex* mutex);
OSStatus LMMutexLock(LMMutex* mutex);
OSStatus LMMutexTryLock(LMMutex* mutex);
OSStatus LMMutexUnlock(LMMutex* mutex);
bool LMMutexIsValid(const LMMutex* mutex);

OSStatus LMCondInit(LMCond* cond);
OSStatus LMCondDestroy(LMCond* cond);
OSStatus LMCondLock(LMCond* cond);
OSStatus LMCondUnlock(LMCond* cond);
OSStatus LMCondSignal(LMCond* cond);
OSStatus LMCondBroadcast(LMCond* cond);
// Called with the pair's mutex held. The timeout is relative, in microseconds; kLMWaitForever or
// a negative value waits without limit. Answers 0 (possibly early: callers re-check their
// predicate) or 60 once the time is up.
OSStatus LMCondWait(LMCond* cond, int64_t timeoutMicroseconds);

// Waits on `cond` until an absolute up-time deadline (LMUpTimeMicroseconds). 0 on a wake-up,
// which may come early; 60 once the deadline has passed.
int LMCondWaitUntilUpTime(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t deadlineMicroseconds);
// A condition variable whose timed waits measure the monotonic clock.
int LMCondVarInit(pthread_cond_t* cond);
// Whether a relative timeout means "no limit".
inline bool LMTimeoutIsForever(int64_t timeoutMicroseconds) {
    return timeoutMicroseconds < 0 || timeoutMicroseconds == kLMWaitForever;
}
