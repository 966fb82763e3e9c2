#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include "platform/foundation/Clock.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <mutex>
#include <set>

namespace duzuraz::DURAdiroz {

namespace {

// How often a thread waiting on a manual clock looks at it again, in real milliseconds.
constexpr uint64_t kManualPollMs = 2;

std::atomic<int> sWaiters{0};

uint64_t realMonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000ull + static_cast<uint64_t>(ts.tv_nsec) / 1000000ull;
}

timespec toTimespec(uint64_t ms) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000ull);
    ts.tv_nsec = static_cast<long>((ms % 1000ull) * 1000000ull);
    return ts;
}

uint64_t toMs(double seconds) { return seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds * 1000.0)); }

struct Deadlines {
    std::mutex mutex;
    std::multiset<uint64_t> pending;
};

Deadlines& pendingDeadlines() {
    static Deadlines* all = new Deadlines;  // waits may run during static teardown
    return *all;
}

class WaiterCount {
public:
    explicit WaiterCount(uint64_t deadlineMs) {
        Deadlines& all = pendingDeadlines();
        std::lock_guard guard(all.mutex);
        mAt = all.pending.insert(deadlineMs);
        sWaiters.fetch_add(1);
    }
    ~WaiterCount() {
        Deadlines& all = pendingDeadlines();
        std::lock_guard guard(all.mutex);
        all.pending.erase(mAt);
        sWaiters.fetch_sub(1);
    }
    WaiterCount(const WaiterCount&) = delete;
    WaiterCount& operator=(const WaiterCount&) = delete;

private:
    std::multiset<uint64_t>::iterator mAt;
};

}  // namespace

uint64_t Clock::monoMs() { return toMs(pf::Clock::currentUptime()); }

uint64_t Clock::wallMs() { return toMs(pf::Clock::currentDate().timeIntervalSince1970()); }

int Clock::waiters() { return sWaiters.load(); }

std::vector<uint64_t> Clock::deadlines() {
    Deadlines& all = pendingDeadlines();
    std::lock_guard guard(all.mutex);
    return {all.pending.begin(), all.pending.end()};
}

int Clock::timedWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint64_t deadlineMs) {
    WaiterCount counted(deadlineMs);
    for (;;) {
        const auto clock = pf::Clock::current();
        const uint64_t now = toMs(clock->uptime());
        if (now >= deadlineMs) return ETIMEDOUT;
        // The kernel's conditions run on CLOCK_MONOTONIC (ConditionVariable); the remaining time
        // is carried over to it, or cut into short slices while the clock stands still.
        const bool manual = !clock->advancesOnItsOwn();
        const uint64_t slice = manual ? kManualPollMs : deadlineMs - now;
        const timespec until = toTimespec(realMonotonicMs() + slice);
        const int rc = pthread_cond_timedwait(condition, mutex, &until);
        if (rc != ETIMEDOUT) return rc;
        // An expired slice may have taken a signal meant for this waiter, so while the clock
        // stands still every slice goes back to the caller, which re-checks its condition.
        if (manual) return toMs(pf::Clock::current()->uptime()) >= deadlineMs ? ETIMEDOUT : 0;
    }
}

int Clock::sleepMs(uint64_t milliseconds) {
    const uint64_t target = monoMs() + milliseconds;
    WaiterCount counted(target);
    for (;;) {
        const auto clock = pf::Clock::current();
        const uint64_t now = toMs(clock->uptime());
        if (now >= target) return 0;
        timespec request = toTimespec(clock->advancesOnItsOwn() ? target - now : kManualPollMs);
        if (nanosleep(&request, nullptr) != 0) return errno;
    }
}

}  // namespace duzuraz::DURAdiroz
