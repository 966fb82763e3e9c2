/*
 * Puts the box to sleep after a spell without activity and turns temperature readings into a
 * thermal level. A new time-out or a registered notification leads to restartIdleTimer(), whose
 * one-shot timer ends in sleepDevice(); wakeDevice() undoes that and starts the count again. Flags
 * and minutes are atomics, the registered names have a mutex, and MainState has no lock, so code
 * that touches it has to run on the main thread. The thermal half is separate: a repeating timer
 * calls updateThermalLevel(), which posts only on a change.
 */
#include "platform/services/KRXPowerManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/network/SystemFiles.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

namespace KRXPowerManager {
namespace {
std::atomic<int64_t> timeoutMinutes{0};
std::atomic<bool> setUp{false};
std::atomic<bool> asleep{false};

std::mutex& namesLock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::string>& names() {
    static auto* list = new std::vector<std::string>;
    return *list;
}

// Main-thread state: the idle timer, the observers of the invalidating notifications and the
// thermal reading.
struct MainState {
    pf::Ref<pf::Timer> idleTimer;
    std::vector<pf::Ref<pf::Object>> observers;
    int thermalLevel = 0;
    int maximumThermalLevel = 16;
    pf::Ref<pf::Timer> thermalTimer;
};
MainState& state() {
    static auto* value = new MainState;
    return *value;
}

void post(const char* name) { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, nullptr); }

// The idle count starts again from now; without a time-out, or while asleep, nothing counts.
void restartIdleTimer() {
    auto& main = state();
    // The old timer is cancelled before a new one is made, so two countdowns never run side by
    // side.
    if (main.idleTimer) main.idleTimer->invalidate();
    main.idleTimer = nullptr;
    int64_t minutes = timeoutMinutes.load();
    // Activity while asleep starts no countdown; wakeDevice() does that once it has cleared the
    // flag.
    if (minutes <= 0 || asleep.load()) return;
    // A time-out of 15 minutes gives 900 seconds. The monotonic clock keeps a change of the wall
    // clock from shortening or stretching the wait.
    main.idleTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        static_cast<double>(minutes) * 60, false, [](pf::Timer*) {
            // The one-shot timer has fired, so its reference goes first; sleepDevice() calls
            // restartIdleTimer(), which would otherwise invalidate the timer whose block is still
            // running.
            state().idleTimer = nullptr;
            _KRXLog(3, kKRXPowerManagementLog, "Idle for the sleep time-out; going to sleep");
            sleepDevice();
        });
}

// On the main thread the work is finished when this returns; from another thread it is only
// queued.
void onMain(std::function<void()> work) {
    if (pf::RunLoop::main()->isCurrent()) work();
    else pf::RunLoop::performOnMainThread(std::move(work));
}

}  // namespace

void setupPowerManagement() { setUp.store(true, std::memory_order_relaxed); }
bool isPowerManagementSetUp() { return setUp.load(std::memory_order_relaxed); }

void setSleepTimeout(int64_t minutes) {
    timeoutMinutes.store(minutes, std::memory_order_relaxed);
    onMain(restartIdleTimer);
}
int64_t sleepTimeout() { return timeoutMinutes.load(std::memory_order_relaxed); }

bool isDeviceAsleep() { return asleep.load(std::memory_order_relaxed); }

void setDeviceAsleepForTesting(bool value) { asleep.store(value, std::memory_order_relaxed); }

void sleepDevice() {
    if (asleep.load()) return;
    _KRXLog(3, kKRXPowerManagementLog, "Box going to sleep");
    // Posted before the flag changes, so observers still see isDeviceAsleep() answer false.
    post(kKRXPowerManagerDeviceWillSleepNotification);
    asleep.store(true);
    // With the flag set, this only cancels a countdown that is still running.
    restartIdleTimer();
}

void wakeDevice() {
    if (!asleep.load()) return;
    post(kKRXPowerManagerDeviceWillWakeNotification);
    asleep.store(false);
    // Must follow the clearing of the flag, since restartIdleTimer() starts nothing while the box
    // is asleep.
    restartIdleTimer();
}

void registerNotificationInvalidatingSleepTimer(const std::string& name) {
    {
        // Check and insertion share one lock, so two threads registering the same name add one
        // observer. The lock is released before onMain(), which may run the work at once.
        std::lock_guard lock(namesLock());
        if (std::find(names().begin(), names().end(), name) != names().end()) return;
        names().push_back(name);
    }
    onMain([name] {
        // The block goes through onMain() again, so the timer is touched on the main thread
        // whichever thread runs the block.
        state().observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [](pf::Notification*) { onMain(restartIdleTimer); }));
    });
}

std::vector<std::string> sleepTimerInvalidatingNotifications() {
    std::lock_guard lock(namesLock());
    return names();
}

int thermalLevelForMillidegrees(int64_t millidegrees, int maximum) {
    // Returning early keeps the difference below from going negative, where division would round
    // towards zero.
    if (millidegrees < 70000) return 0;
    // 70000 gives 1, 75000 gives 1 + 5000 / 2000 = 3, and 120000 gives 26, which a maximum of 16
    // caps. The cap is applied in 64 bits, before the narrowing to int.
    int64_t level = 1 + (millidegrees - 70000) / 2000;
    return static_cast<int>(std::min<int64_t>(level, maximum));
}

// A maximum of 0 becomes 1 and 20 becomes 16. The current level stays until the next
// updateThermalLevel().
void setMaximumThermalLevel(int maximum) { state().maximumThermalLevel = std::clamp(maximum, 1, 16); }

int thermalLevel() { return state().thermalLevel; }

int updateThermalLevel() {
    // The hottest zone counts; zones are thermal_zone0, 1, … without gaps, and a box has few.
    std::optional<int64_t> hottest;
    for (int zone = 0; zone < 64; ++zone) {
        auto text = pf::SystemFiles::read("/sys/class/thermal/thermal_zone" + std::to_string(zone) + "/temp", 64);
        // The first zone that cannot be read ends the scan, while one whose text is no number is
        // merely skipped.
        if (!text) break;
        int64_t value = 0;
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error != std::errc()) continue;
        // The first reading becomes the maximum whatever its sign, because value_or() falls back
        // to the reading itself.
        hottest = std::max(hottest.value_or(value), value);
    }
    auto& main = state();
    int level = hottest ? thermalLevelForMillidegrees(*hottest, main.maximumThermalLevel) : 0;
    if (level != main.thermalLevel) {
        // Stored before posting, so an observer that asks thermalLevel() gets the new level.
        main.thermalLevel = level;
        _KRXLog(3, kKRXPowerManagementLog, "Thermal level now %d", level);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXPowerManagerThermalNotification, nullptr,
            pf::Value::dictionary({{PFThermalNotificationCurrentLevel, pf::Value(level)}}));
    }
    return level;
}

void monitorThermalLevel(double seconds) {
    auto& main = state();
    if (main.thermalTimer) main.thermalTimer->invalidate();
    main.thermalTimer = nullptr;
    // Stopping leaves the last level in place. Starting takes no reading at once; the first comes
    // with the timer.
    if (seconds <= 0) return;
    main.thermalTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        seconds, true, [](pf::Timer*) { updateThermalLevel(); });
}

void resetForTesting() {
    asleep.store(false, std::memory_order_relaxed);
    setUp.store(false, std::memory_order_relaxed);
    timeoutMinutes.store(0, std::memory_order_relaxed);
    {
        std::lock_guard lock(namesLock());
        names().clear();
    }
    auto& main = state();
    // Timers and observers are detached while their handles still exist; the assignment below
    // drops the handles.
    if (main.idleTimer) main.idleTimer->invalidate();
    if (main.thermalTimer) main.thermalTimer->invalidate();
    for (auto& token : main.observers) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    main = MainState{};
}

}  // namespace KRXPowerManager
