#pragma once

#include <cstdint>

// The box's power manager. Sleeping is not wired to the hardware on this machine yet: the
// time-out is remembered for the process and nothing else happens.
namespace KRXPowerManager {

void setSleepTimeout(int64_t minutes);
// 0 until set.
int64_t sleepTimeout();
// NO: nothing puts the box to sleep on this machine yet.
bool isDeviceAsleep();

}  // namespace KRXPowerManager
