#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

namespace pf {
class RunLoop;
}

// Timers of the media core, known to their users by a 32-bit id. Each stands for one platform
// run-loop timer; the service looks the record up by id under its mutex every time, so a timer
// may be disposed from any thread while its callback is pending and the callback then finds
// nothing and does not run.
using LMRunLoopTimerProc = void (*)(uint32_t timerID, void* userValue);

inline constexpr double kLMTimerNever = -1;

// Starts the application-event queue and the timer list; ends the queue at the runtime's end.
OSStatus LMRunLoopTimerServiceInit();
// A first delay of -1 leaves the timer unarmed; an interval of 0 or -1 means no repetition.
// A null run loop is the main one.
OSStatus LMRunLoopTimerCreate(pf::RunLoop* runLoop, double firstDelay, double repeatInterval,
                              LMRunLoopTimerProc callback, void* userValue, uint32_t* timerID);
// Sets the id to 0.
OSStatus LMRunLoopTimerDispose(uint32_t* timerID);
// Seconds from now; -1 never.
OSStatus LMRunLoopTimerSetNextFire(uint32_t timerID, double delay);
void LMRunLoopTimerFired(uint32_t timerID);

// Progress and cancellation for long operations: the procedure is told four-character messages
// ('idle', 'uprm') and answers 0 to go on.
struct LMCallbackProc;
using LMCallbackProcFunction = int32_t (*)(LMCallbackProc* record, LMFourCharCode message, intptr_t argument1,
                                           intptr_t argument2, intptr_t argument3, intptr_t argument4,
                                           intptr_t argument5);

struct LMCallbackProc {
    LMCallbackProcFunction function;
    void* refCon;
    void* userValues[3];
    double lastIdle;  // up-time seconds
};

inline constexpr LMFourCharCode kLMCallbackIdle = LMFourCC("idle");
inline constexpr LMFourCharCode kLMCallbackProgress = LMFourCC("uprm");

void LMCallbackProcInit(LMCallbackProc* record, void* refCon, LMCallbackProcFunction function, void* user1,
                        void* user2, void* user3);
int32_t LMCallbackProcInvoke(LMCallbackProc* record, LMFourCharCode message, intptr_t argument1 = 0,
                             intptr_t argument2 = 0, intptr_t argument3 = 0, intptr_t argument4 = 0,
                             intptr_t argument5 = 0);
// Sends 'idle' at most thirty times a second; 0 when it was not sent.
int32_t LMCallbackProcIdle(LMCallbackProc* record, intptr_t argument1 = 0, intptr_t argument2 = 0,
                           intptr_t argument3 = 0, intptr_t argument4 = 0, intptr_t argument5 = 0);

bool LMShiftKeyIsDown();
int LMCompareUInt32(uint32_t a, uint32_t b);
// As LMCompareUInt32, with 0 after every other value.
int LMCompareUInt32ZerosLast(uint32_t a, uint32_t b);
