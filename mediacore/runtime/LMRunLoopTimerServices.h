#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <functional>

namespace pf {
class RunLoop;
}

// What the runtime needs of the run-loop timer service: a one-shot timer on a given run loop.
// The timer service installs itself when it starts; until then the run loop's own delayed
// perform stands in.
class LMRunLoopTimerServices {
public:
    virtual ~LMRunLoopTimerServices() = default;
    virtual OSStatus scheduleOneShot(pf::RunLoop* runLoop, double delaySeconds, std::function<void()> fire);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void LMSetRunLoopTimerServices(LMRunLoopTimerServices* services);
LMRunLoopTimerServices& LMRunLoopTimers();
