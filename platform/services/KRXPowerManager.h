#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The box's power manager. Sleeping is not wired to the hardware on this machine: the set-up,
// the time-out and the notifications that count as activity are remembered for the process, and
// a request to sleep is only logged.
// Posted on the main thread (object nil) before the box wakes and before it sleeps.
inline constexpr const char* kKRXPowerManagerDeviceWillWakeNotification = "KRXPowerManagerDeviceWillWakeNotification";
inline constexpr const char* kKRXPowerManagerDeviceWillSleepNotification = "KRXPowerManagerDeviceWillSleepNotification";

namespace KRXPowerManager {

void setupPowerManagement();
bool isPowerManagementSetUp();

void setSleepTimeout(int64_t minutes);
// 0 until set.
int64_t sleepTimeout();
// NO: nothing puts the box to sleep on this machine yet (tests set it).
bool isDeviceAsleep();
void setDeviceAsleepForTesting(bool asleep);
void sleepDevice();
// Brings an asleep box back: posts kKRXPowerManagerDeviceWillWakeNotification first. An awake box
// is left alone.
void wakeDevice();

// A notification whose posting restarts the sleep timer (user activity, playback). Registering a
// name twice keeps one entry.
void registerNotificationInvalidatingSleepTimer(const std::string& name);
std::vector<std::string> sleepTimerInvalidatingNotifications();

void resetForTesting();

}  // namespace KRXPowerManager
