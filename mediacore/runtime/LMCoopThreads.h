#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// What the thread primitives and the broadcast need of the cooperative thread manager: the
// identity of the cooperative thread that runs, blocking and waking it, yielding, and running a
// call on the main cooperative thread. The manager installs itself when it starts; until then
// the built-in services treat the main thread as the one cooperative thread.
class LMCoopThreadServices {
public:
    using PerformProc = void (*)(void* context);

    virtual ~LMCoopThreadServices() = default;
    virtual OSStatus initialize();
    virtual void terminate();
    // The calling thread's cooperative id (above 1), or 0 when it is not a cooperative thread.
    virtual uint32_t currentThreadID();
    virtual uint32_t mainThreadID();
    // Blocks the calling cooperative thread until `wake` names it; a wake that comes first is
    // kept, so the next block returns at once.
    virtual OSStatus block();
    virtual OSStatus wake(uint32_t threadID);
    virtual OSStatus yield(uint32_t delayMilliseconds);
    // Runs `proc` on the main cooperative thread (at once when the caller is that thread) and
    // returns when it has run.
    virtual OSStatus performOnMainThread(PerformProc proc, void* context);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void LMSetCoopThreadServices(LMCoopThreadServices* services);
LMCoopThreadServices& LMCoopThreads();

inline constexpr uint32_t kLMMainCoopThreadID = 2;
