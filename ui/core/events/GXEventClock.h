#pragma once

#include <cstdint>

// The clock of every event time stamp: the host's monotonic ticks in seconds. It reads the
// current pf::Clock, so tests that install a manual clock stamp events with its time.
double GXCurrentTimeInSeconds();
uint64_t GXHostTimeFromSeconds(double seconds);
