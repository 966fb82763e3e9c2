/*
 * Hands out the installed one-shot timer service, or a built-in one that uses the run loop's own
 * perform calls while none is installed.
 */
#include "mediacore/runtime/LMRunLoopTimerServices.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>

namespace {
// Atomic because threads may look the service up while another installs one; the pointer is not
// owned.
std::atomic<LMRunLoopTimerServices*> installed{nullptr};

LMRunLoopTimerServices& builtIn() {
    static LMRunLoopTimerServices* services = new LMRunLoopTimerServices();
    return *services;
}
}  // namespace

OSStatus LMRunLoopTimerServices::scheduleOneShot(pf::RunLoop* runLoop, double delaySeconds, std::function<void()> fire) {
    if (!runLoop || !fire) return kLMParamErr;
    // Zero and negative delays both go to the loop without a timer.
    if (delaySeconds <= 0)
        runLoop->perform(std::move(fire));
    else
        runLoop->performAfterDelay(delaySeconds, std::move(fire));
    return kLMNoErr;
}

void LMSetRunLoopTimerServices(LMRunLoopTimerServices* services) { installed.store(services); }

LMRunLoopTimerServices& LMRunLoopTimers() {
    LMRunLoopTimerServices* services = installed.load();
    return services ? *services : builtIn();
}
