#pragma once

#include <mutex>

namespace pf {

// A lock its holder may take again, for objects whose locked methods call each other (a queue's
// lock held while a handler posts to the same queue).
class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }
    [[nodiscard]] bool try_lock() { return _mutex.try_lock(); }

private:
    std::recursive_mutex _mutex;
};

}  // namespace pf
