#pragma once

#include <pthread.h>

#include <cstdint>
#include <vector>

namespace duzuraz::DURAdiroz {

// The kernel's view of the box clock (pf::Clock): milliseconds of its wall date and of its
// monotonic uptime, and waits whose deadlines are counted on that uptime. When a test installs
// a manual pf::Clock, waiting threads look at it every couple of real milliseconds, so advancing
// it releases them promptly without anyone sleeping for the simulated time.
class Clock {
public:
    static uint64_t monoMs();
    static uint64_t wallMs();
    // Waits on `condition` (whose `mutex` the caller holds) until it is signalled or the uptime
    // reaches `deadlineMs`. 0 on a wake-up, which may come early (callers re-check their
    // condition), ETIMEDOUT at the deadline, else the error.
    static int timedWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint64_t deadlineMs);
    // 0, EINTR or another error.
    static int sleepMs(uint64_t milliseconds);
    // Threads now inside timedWait or sleepMs (tests wait for a waiter before advancing).
    static int waiters();
    // The uptime deadlines of those threads, earliest first (tests wait for a thread to be
    // waiting until a given moment before they move the clock on).
    static std::vector<uint64_t> deadlines();
};

}  // namespace duzuraz::DURAdiroz
