#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pf {

// Work of one kind that runs on other threads, counted from its start to its end, so that a test
// can wait until none runs: the next test then sees nothing of it, and a test program ends only
// once no thread of it still works while the process's exit code tears the libraries down.
class WorkInFlight {
public:
    void begin() {
        std::lock_guard lock(_mutex);
        ++_count;
    }
    void end() {
        std::lock_guard lock(_mutex);
        if (--_count == 0) _none.notify_all();
    }
    // At most `timeout`; whether none runs.
    bool waitUntilNone(std::chrono::milliseconds timeout) {
        std::unique_lock lock(_mutex);
        return _none.wait_for(lock, timeout, [&] { return _count == 0; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _none;
    int _count = 0;
};

}  // namespace pf
