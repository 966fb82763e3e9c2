#pragma once

#include <mutex>

namespace pf {

// A lock for sections of a few dozen nanoseconds that several threads enter constantly (a queue
// one side posts to and the other drains). A plain lock puts a thread that finds it taken to
// sleep at once, so the two sides of a stream of small posts pay a system call for every other
// post; this one looks again for about a microsecond first, and sleeps only behind a holder that
// is off its core. Usable with std::lock_guard and std::unique_lock.
class BriefLock {
public:
    BriefLock() = default;
    BriefLock(const BriefLock&) = delete;
    BriefLock& operator=(const BriefLock&) = delete;

    void lock() {
        for (int i = 0; i < kLooks; ++i) {
            if (_mutex.try_lock()) return;
            relax();
        }
        _mutex.lock();
    }
    void unlock() { _mutex.unlock(); }
    [[nodiscard]] bool try_lock() { return _mutex.try_lock(); }

private:
    static constexpr int kLooks = 64;

    static void relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield");
#endif
    }

    std::mutex _mutex;
};

}  // namespace pf
