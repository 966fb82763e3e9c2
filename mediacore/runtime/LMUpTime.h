#pragma once

#include <cstdint>

// The media core's monotonic clock. Every timer, time-out and timed wait of the runtime reads it,
// so a test that installs a manual clock controls them all without sleeping.
class LMClock {
public:
    virtual ~LMClock() = default;
    virtual int64_t upTimeMicroseconds() const = 0;
    // False for a clock that moves only when told (tests); timed waits then look at it often
    // instead of sleeping until a deadline of real time.
    virtual bool advancesByItself() const { return true; }
};

// Installs a clock (null restores the monotonic one). The caller keeps it alive while installed.
void LMSetClock(LMClock* clock);
const LMClock& LMCurrentClock();

void LMTimebaseInitialize();
int64_t LMUpTimeMicroseconds();
double LMUpTimeSeconds();
// Whole seconds and milliseconds of up-time since the runtime first started (0 before).
uint32_t LMSecondsSinceStart();
uint64_t LMMillisecondsSinceStart();
// Set once by the runtime's first start, never cleared.
void LMRecordStartUpTime();
