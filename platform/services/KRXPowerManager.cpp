#include "platform/services/KRXPowerManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace KRXPowerManager {
namespace {
std::atomic<int64_t> timeoutMinutes{0};
std::atomic<bool> setUp{false};

std::mutex& namesLock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::string>& names() {
    static auto* list = new std::vector<std::string>;
    return *list;
}
}  // namespace

void setupPowerManagement() { setUp.store(true, std::memory_order_relaxed); }
bool isPowerManagementSetUp() { return setUp.load(std::memory_order_relaxed); }

void setSleepTimeout(int64_t minutes) { timeoutMinutes.store(minutes, std::memory_order_relaxed); }
int64_t sleepTimeout() { return timeoutMinutes.load(std::memory_order_relaxed); }

namespace {
std::atomic<bool> asleepForTesting{false};
}  // namespace

bool isDeviceAsleep() { return asleepForTesting.load(std::memory_order_relaxed); }

void setDeviceAsleepForTesting(bool asleep) { asleepForTesting.store(asleep, std::memory_order_relaxed); }

void sleepDevice() { _KRXLog(3, kKRXPowerManagementLog, "Sleep requested; this machine stays awake"); }

void wakeDevice() {
    if (!asleepForTesting.exchange(false, std::memory_order_relaxed)) return;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillWakeNotification,
                                                                        nullptr);
}

void registerNotificationInvalidatingSleepTimer(const std::string& name) {
    std::lock_guard lock(namesLock());
    if (std::find(names().begin(), names().end(), name) == names().end()) names().push_back(name);
}

std::vector<std::string> sleepTimerInvalidatingNotifications() {
    std::lock_guard lock(namesLock());
    return names();
}

void resetForTesting() {
    asleepForTesting.store(false, std::memory_order_relaxed);
    setUp.store(false, std::memory_order_relaxed);
    timeoutMinutes.store(0, std::memory_order_relaxed);
    std::lock_guard lock(namesLock());
    names().clear();
}

}  // namespace KRXPowerManager
