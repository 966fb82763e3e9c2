#pragma once

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <functional>
#include <thread>

namespace vtest {

// Spins the main loop until `done` holds or `seconds` of real time pass. The bound only ends a
// test that would otherwise hang: a counted number of short turns runs out on a loaded machine
// while another thread is still on its way. Never waits on the loop itself, so it works under a
// manual clock too.
inline bool runMainUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        if (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::TimedOut)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vtest
