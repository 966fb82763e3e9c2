#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <pthread.h>

#include <cstdint>

namespace pf {
class RunLoop;
}
struct LMCompletion;

// A thread that runs its own run loop, for work that must happen on one thread with a loop
// (streams, sockets, the HTTP layer). The thread frees its record when it ends.
using LMRunLoopThreadExitProc = void (*)(void* argument);
using LMRunLoopThreadFunction = OSStatus (*)(void* data);

struct LMRunLoopThread {
    LMRunLoopThread* next;  // for the owner's list of shared threads
    LMRunLoopThread* previous;
    pf::RunLoop* runLoop;  // retained
    pthread_t logicalThread;
    intptr_t key;
    LMRunLoopThreadExitProc exitCallback;
    void* exitArgument;
    LMCompletion* stopCompletion;
};

// Starts the thread and returns once its run loop is ready; null when it cannot start.
LMRunLoopThread* LMRunLoopThreadCreate(intptr_t key, const char* name);
void LMRunLoopThreadSetExitCallback(LMRunLoopThread* thread, LMRunLoopThreadExitProc callback, void* argument);
// Runs `function` on the thread. With `wait` the caller gets the function's result (the call is
// made at once when the caller is that thread); otherwise the scheduling status.
OSStatus LMRunLoopThreadPerform(LMRunLoopThread* thread, LMRunLoopThreadFunction function, void* data, bool wait);
// Stops the thread's run loop; with `wait` returns after the thread has run its exit callback.
void LMRunLoopThreadStop(LMRunLoopThread* thread, bool wait);
