#include "platform/services/KRXLMRSPushNotificationRegistrar.h"

#include <mutex>

namespace {

std::mutex registrarMutex;
std::optional<int64_t> registered;

}  // namespace

void KRXLMRSPushNotificationRegistrar::registerForUser(int64_t accountIdentifier) {
    std::lock_guard lock(registrarMutex);
    registered = accountIdentifier;
}

std::optional<int64_t> KRXLMRSPushNotificationRegistrar::registeredUser() {
    std::lock_guard lock(registrarMutex);
    return registered;
}

void KRXLMRSPushNotificationRegistrar::resetForTesting() {
    std::lock_guard lock(registrarMutex);
    registered.reset();
}
