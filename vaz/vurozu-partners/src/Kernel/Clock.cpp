#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <cerrno>
#include <ctime>

namespace duzuraz::DURAdiroz {

namespace {

uint64_t readMs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000ull + static_cast<uint64_t>(ts.tv_nsec) / 1000000ull;
}

timespec toTimespec(uint64_t ms) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000ull);
    ts.tv_nsec = static_cast<long>((ms % 1000ull) * 1000000ull);
    return ts;
}

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> sInstalled{nullptr};

// How often a thread waiting on the manual clock looks at it again, in real milliseconds.
constexpr uint64_t kManualPollMs = 2;

}  // namespace

Clock::~Clock() = default;

Clock& Clock::current() {
    Clock* clock = sInstalled.load();
    return clock ? *clock : systemClock();
}

Clock* Clock::install(Clock* clock) { return sInstalled.exchange(clock); }

uint64_t SystemClock::monoMs() { return readMs(CLOCK_MONOTONIC); }

uint64_t SystemClock::wallMs() { return readMs(CLOCK_REALTIME); }

int SystemClock::timedWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint64_t deadlineMs) {
    // Conditions of the kernel are created on CLOCK_MONOTONIC (ConditionVariable).
    const timespec deadline = toTimespec(deadlineMs);
    return pthread_cond_timedwait(condition, mutex, &deadline);
}

int SystemClock::sleepMs(uint64_t milliseconds) {
    timespec request = toTimespec(milliseconds);
    if (nanosleep(&request, nullptr) == 0) return 0;
    return errno;
}

ManualClock::ManualClock(uint64_t startMonoMs, uint64_t startWallMs)
    : mMono(startMonoMs), mMonoBase(startMonoMs), mWallBase(startWallMs) {}

int ManualClock::timedWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint64_t deadlineMs) {
    mWaiters.fetch_add(1);
    int result = ETIMEDOUT;
    while (mMono.load() < deadlineMs) {
        const timespec slice = toTimespec(readMs(CLOCK_MONOTONIC) + kManualPollMs);
        const int rc = pthread_cond_timedwait(condition, mutex, &slice);
        if (rc != ETIMEDOUT) {
            result = rc;
            break;
        }
    }
    mWaiters.fetch_sub(1);
    return result;
}

int ManualClock::sleepMs(uint64_t milliseconds) {
    mWaiters.fetch_add(1);
    const uint64_t target = mMono.load() + milliseconds;
    while (mMono.load() < target) {
        timespec slice = toTimespec(kManualPollMs);
        nanosleep(&slice, nullptr);
    }
    mWaiters.fetch_sub(1);
    return 0;
}

}  // namespace duzuraz::DURAdiroz
