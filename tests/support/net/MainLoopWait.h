#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <functional>
#include <thread>

namespace vtest {

// Runs the main run loop until `done` holds, for at most `seconds` of real time in case a peer
// never answers. True when it held. The bound is generous: it only stops a broken test from
// hanging. This is the one definition: a second one elsewhere left the choice to the linker. Under a manual clock the loop cannot wait on its own time,
// so it is run without waiting and looked at again a moment later.
inline bool runMainLoopUntil(const std::function<bool()>& done, double seconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (pf::Clock::current()->advancesOnItsOwn()) {
            pf::RunLoop::main()->runOnce(0.05);
        } else {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

}  // namespace vtest
