#include "platform/services/KRXPowerManager.h"

#include <atomic>

namespace KRXPowerManager {
namespace {
std::atomic<int64_t> timeoutMinutes{0};
}  // namespace

void setSleepTimeout(int64_t minutes) { timeoutMinutes.store(minutes, std::memory_order_relaxed); }
int64_t sleepTimeout() { return timeoutMinutes.load(std::memory_order_relaxed); }

bool isDeviceAsleep() { return false; }

}  // namespace KRXPowerManager
