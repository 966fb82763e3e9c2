#include "mediacore/runtime/LMUpTime.h"

#include "platform/foundation/Clock.h"

#include <atomic>
#include <cmath>

namespace {
// Microseconds of up-time at the first start, plus one so that 0 means "not recorded".
std::atomic<int64_t> startUpTimePlusOne{0};
}  // namespace

// The platform clock already counts in seconds; there is no ratio to compute.
void LMTimebaseInitialize() {}

int64_t LMUpTimeMicroseconds() { return std::llround(pf::Clock::currentUptime() * 1e6); }
double LMUpTimeSeconds() { return pf::Clock::currentUptime(); }
bool LMUpTimeAdvancesByItself() { return pf::Clock::current()->advancesOnItsOwn(); }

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
