#include "mediacore/runtime/LMUpTime.h"

#include <atomic>
#include <ctime>

namespace {

class MonotonicClock final : public LMClock {
public:
    int64_t upTimeMicroseconds() const override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }
};

MonotonicClock& monotonicClock() {
    static MonotonicClock* clock = new MonotonicClock();
    return *clock;
}

std::atomic<LMClock*> installedClock{nullptr};
// Microseconds of up-time at the first start, plus one so that 0 means "not recorded".
std::atomic<int64_t> startUpTimePlusOne{0};

}  // namespace

void LMSetClock(LMClock* clock) { installedClock.store(clock, std::memory_order_release); }

const LMClock& LMCurrentClock() {
    LMClock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : monotonicClock();
}

// The monotonic clock already counts in nanoseconds; there is no ratio to compute.
void LMTimebaseInitialize() {}

int64_t LMUpTimeMicroseconds() { return LMCurrentClock().upTimeMicroseconds(); }
double LMUpTimeSeconds() { return double(LMUpTimeMicroseconds()) * 1e-6; }

void LMRecordStartUpTime() {
    int64_t expected = 0;
    startUpTimePlusOne.compare_exchange_strong(expected, LMUpTimeMicroseconds() + 1);
}

uint64_t LMMillisecondsSinceStart() {
    int64_t start = startUpTimePlusOne.load();
    if (start == 0) return 0;
    int64_t elapsed = LMUpTimeMicroseconds() - (start - 1);
    return elapsed > 0 ? uint64_t(elapsed / 1000) : 0;
}

uint32_t LMSecondsSinceStart() { return uint32_t(LMMillisecondsSinceStart() / 1000); }
