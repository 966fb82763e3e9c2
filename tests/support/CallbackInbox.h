/*
 * Collects lines under one mutex and wakes waiters on each arrival, so a test can block in
 * waitFor() and then read them by index.
 */
#pragma once

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vtest {

// Lines that callbacks on other threads deliver, waited for; notes whether any came on the
// main thread.
struct CallbackInbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool offMainThread = true;

    void add(std::string line) {
        std::lock_guard lock(mutex);
        // Once a line has come on the main thread this stays false, whatever comes later.
        offMainThread = offMainThread && !pf::RunLoop::main()->isCurrent();
        lines.push_back(std::move(line));
        changed.notify_all();
    }
    // True as soon as `count` lines have come in total, including those delivered before the call;
    // false on timeout.
    bool waitFor(size_t count, double seconds = 5) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return lines.size() >= count; });
    }
    std::string at(size_t i) {
        std::lock_guard lock(mutex);
        return i < lines.size() ? lines[i] : "";
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return lines.size();
    }
};

}  // namespace vtest
