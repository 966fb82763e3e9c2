#include "ui/core/events/GXEventClock.h"

#include "platform/foundation/Clock.h"

namespace {
// Host ticks are nanoseconds of the monotonic clock, so the tick ratio is one.
constexpr double kTickRatio = 1.0;

uint64_t hostTicks() { return uint64_t(pf::Clock::currentUptime() * 1e9); }
}  // namespace

double GXCurrentTimeInSeconds() { return double(hostTicks()) * kTickRatio / 1e9; }

uint64_t GXHostTimeFromSeconds(double seconds) { return uint64_t(seconds * 1e9 / kTickRatio); }
