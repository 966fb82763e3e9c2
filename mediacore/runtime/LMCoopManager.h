#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <pthread.h>

#include <cstdint>
#include <functional>

// The cooperative thread manager. Its threads are real threads, but only the holder of the run
// token runs media-core code; the token passes only when a thread blocks, yields, waits or ends.
// The application's main thread is a cooperative thread too (id 3, weight 1): it lends the
// token to ready threads when its run loop is about to sleep and at each idle tick. Threads are
// scheduled in two classes, 'redy' (0.256 s shared by weight) and 'ltcy' (0.032 s, for threads
// just woken).
using LMCoopThreadProc = void (*)(void* argument);
using LMCoopThreadFunction = std::function<void(uint32_t threadID)>;
using LMCoopPerformProc = int32_t (*)(void* argument);

inline constexpr uint32_t kLMCoopMainThreadID = 3;
inline constexpr OSStatus kLMNoSuchThreadErr = -28;

// Makes the manager the runtime's cooperative thread services; LMThreadingInitialize then starts
// it (LMCoopManagerInitialize) and LMThreadingTerminate ends it.
void LMCoopManagerInstall();
OSStatus LMCoopManagerInitialize();
// A thread still waiting for its turn when the manager ends never runs again. A run token lost
// otherwise (not handed on, or not back to the main thread) is logged and stops the process.
void LMCoopManagerTerminate();

OSStatus LMCoopThreadCreate(LMCoopThreadProc function, void* argument, const char* name, uint32_t* threadID,
                            bool startWaiting);
OSStatus LMCoopThreadCreateWithFunction(LMCoopThreadFunction function, const char* name, uint32_t* threadID,
                                        bool startWaiting);
// The calling thread waits until woken. A wake that came first makes it return at once.
OSStatus LMCoopThreadBlock();
// 0: lets ready threads run; otherwise sleeps for at least `delay` seconds.
OSStatus LMCoopThreadYield(double delay);
OSStatus LMCoopYieldIfSliceUsed();
// The main thread lets the ready threads run.
OSStatus LMCoopYieldToReadyThreads();
// The answer to the ('Util', 'fibr') event: with `flag` 1 the running thread lets others run.
OSStatus LMCoopYieldIfRequested(int flag);
// Any thread. -28 for an id that names no living thread.
OSStatus LMCoopThreadWake(uint32_t threadID);
// Runs `function` on the main thread: at once from the main thread, otherwise while the caller
// waits. The function's result when called at once, else 0.
int32_t LMCoopPerformOnMainThread(LMCoopPerformProc function, void* argument);
uint32_t LMCoopGetCurrentThreadID();
uint32_t LMCoopGetMainThreadID();
bool LMCoopIsCooperativeThread(pthread_t thread);
// The length of the last slice granted to the thread (seconds), or -1 for no such thread.
double LMCoopThreadGetSliceLength(uint32_t threadID);
