#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vaztest {

// Waits for something another thread of the client brings about, looking every millisecond or
// two; the limit only ends a broken test.
inline bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20),
                       std::chrono::milliseconds step = std::chrono::milliseconds(2)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace vaztest
