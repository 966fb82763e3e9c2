#pragma once

#include <mutex>

namespace pf {

// A plain lock; usable with std::lock_guard and std::unique_lock.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }
    [[nodiscard]] bool try_lock() { return _mutex.try_lock(); }

private:
    std::mutex _mutex;
};

}  // namespace pf
