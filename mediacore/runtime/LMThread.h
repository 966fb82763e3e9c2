#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <pthread.h>

#include <cstdint>

// Threads of the media core: creation with a priority offset (-2 background band, 0 the host's
// default, above 5 round-robin), and the tests that tell the main context (the main thread and
// the cooperative threads) from preemptive threads.
using LMThreadProc = void* (*)(void* argument);

inline constexpr uint32_t kLMThreadLargeStack = 0x1;

OSStatus LMThreadingInitialize();
void LMThreadingTerminate();
bool LMThreadingIsInitialized();

OSStatus LMThreadCreate(LMThreadProc function, void* argument, int32_t priorityOffset, uint32_t flags,
                        pthread_t* thread, const char* name);
OSStatus LMThreadSetPriority(pthread_t thread, int32_t priorityOffset);
// The host's default priority, read once.
int32_t LMThreadDefaultPriority();

pthread_t LMThreadGetCurrentLogical();
bool LMThreadIsCurrent(pthread_t thread);
bool LMThreadIsMainContext();
bool LMThreadIsPreemptive();
bool LMThreadIsMainThread();
bool LMThreadIsCoopWorker();
// True on the thread that called LMThreadingInitialize.
bool LMThreadIsProcessMainThread();

OSStatus LMYieldToAnyThread();
void LMSleepMilliseconds(uint32_t milliseconds);
