#pragma once

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// A counting semaphore. Its mutex also serves the owner as a lock for its own data.
struct LMSemaphore {
    uint32_t tag;  // 'sema'
    LMCond cond;
    uint32_t count;
    uint32_t maximum;
    uint32_t waiters;
    uint8_t disposed;
};

inline constexpr int32_t kLMSemaphoreWaitForever = 0x7FFFFFFF;

OSStatus LMSemaphoreInit(LMSemaphore* semaphore, uint32_t initialCount, uint32_t maximum);
OSStatus LMSemaphoreInitBinary(LMSemaphore* semaphore);
bool LMSemaphoreIsValid(const LMSemaphore* semaphore);
OSStatus LMSemaphoreWait(LMSemaphore* semaphore);
// Whole seconds; kLMSemaphoreWaitForever waits without limit. One deadline holds across every
// wake-up that finds no count. 60 when the time is up, -29295 when disposed meanwhile.
OSStatus LMSemaphoreWaitTimeout(LMSemaphore* semaphore, int32_t seconds);
OSStatus LMSemaphoreSignal(LMSemaphore* semaphore);
// Wakes every waiter (their waits answer -29295), waits for them to leave, then ends the record.
OSStatus LMSemaphoreDispose(LMSemaphore* semaphore);
OSStatus LMSemaphoreLock(LMSemaphore* semaphore);
OSStatus LMSemaphoreUnlock(LMSemaphore* semaphore);
