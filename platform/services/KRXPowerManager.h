#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The box's power manager. Sleep is a state of the program: after the sleep time-out passes
// with none of the registered notifications posted, the manager announces that the box goes to
// sleep (the shell then darkens the picture, quiets the audio and the status light) and the box
// counts as asleep until wakeDevice(). A suspend of the machine by its login manager is
// announced the same way (installed by the network services at start-up).
// Posted on the main thread (object nil) before the box wakes and before it sleeps.
inline constexpr const char* kKRXPowerManagerDeviceWillWakeNotification = "KRXPowerManagerDeviceWillWakeNotification";
inline constexpr const char* kKRXPowerManagerDeviceWillSleepNotification = "KRXPowerManagerDeviceWillSleepNotification";
// Posted on the main thread (object nil) when the thermal level changes; the level is the
// integer under PFThermalNotificationCurrentLevel of the user info.
inline constexpr const char* kKRXPowerManagerThermalNotification = "KRXPowerManagerThermalNotification";
inline constexpr const char* PFThermalNotificationCurrentLevel = "PFThermalNotificationCurrentLevel";

namespace KRXPowerManager {

void setupPowerManagement();
bool isPowerManagementSetUp();

// Minutes of idle time before the box sleeps; 0 or below never sleeps. Setting it restarts the
// count. Main thread.
void setSleepTimeout(int64_t minutes);
// 0 until set.
int64_t sleepTimeout();
bool isDeviceAsleep();
void setDeviceAsleepForTesting(bool asleep);
// Posts kKRXPowerManagerDeviceWillSleepNotification and counts the box asleep; an asleep box is
// left alone. Main thread.
void sleepDevice();
// Brings an asleep box back: posts kKRXPowerManagerDeviceWillWakeNotification first and starts
// the idle count again. An awake box is left alone. Main thread.
void wakeDevice();

// A notification whose posting restarts the sleep timer (user activity, playback). Registering a
// name twice keeps one entry.
void registerNotificationInvalidatingSleepTimer(const std::string& name);
std::vector<std::string> sleepTimerInvalidatingNotifications();

// The thermal level, 0 (cool) to the maximum: 0 while the hottest of /sys/class/thermal's zones
// is below 70 °C, else 1 + (t − 70 °C) / 2 °C rounded down, capped at the maximum (16 unless
// set). Main thread.
int thermalLevel();
int thermalLevelForMillidegrees(int64_t millidegrees, int maximum = 16);
void setMaximumThermalLevel(int maximum);
// Reads the zones again; a new level posts kKRXPowerManagerThermalNotification. Returns it.
int updateThermalLevel();
// Reads the zones every `seconds` on the main run loop (monotonic clock); 0 stops.
void monitorThermalLevel(double seconds);

void resetForTesting();

}  // namespace KRXPowerManager
