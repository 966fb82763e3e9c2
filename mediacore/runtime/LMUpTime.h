#pragma once

#include <cstdint>

// The media core's monotonic time, read from the platform clock, so that a test's manual clock
// drives every timer, time-out and timed wait of the runtime without sleeping.
void LMTimebaseInitialize();
int64_t LMUpTimeMicroseconds();
double LMUpTimeSeconds();
// False while the platform clock moves only when told (a test's manual clock); timed waits
// then look at it often instead of sleeping until a deadline of real time.
bool LMUpTimeAdvancesByItself();
// Whole seconds and milliseconds of up-time since the runtime first started (0 before).
uint32_t LMSecondsSinceStart();
uint64_t LMMillisecondsSinceStart();
// Set once by the runtime's first start, never cleared.
void LMRecordStartUpTime();
