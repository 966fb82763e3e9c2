#pragma once

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <functional>

namespace vtest {

// Runs the main run loop until `done` holds, for at most `seconds` of real time in case a peer
// never answers. True when it held.
inline bool runMainLoopUntil(const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pf::RunLoop::main()->runOnce(0.05);
    }
    return true;
}

}  // namespace vtest
