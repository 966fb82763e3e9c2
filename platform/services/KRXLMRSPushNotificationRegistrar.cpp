#include "platform/services/KRXLMRSPushNotificationRegistrar.h"

#include <mutex>

namespace {

std::mutex registrarMutex;
std::optional<int64_t> registered;
bool tokenRegistered = false;
std::optional<std::string> tokenURL;

}  // namespace

void KRXLMRSPushNotificationRegistrar::registerForUser(int64_t accountIdentifier) {
    std::lock_guard lock(registrarMutex);
    registered = accountIdentifier;
}

std::optional<int64_t> KRXLMRSPushNotificationRegistrar::registeredUser() {
    std::lock_guard lock(registrarMutex);
    return registered;
}

void KRXLMRSPushNotificationRegistrar::registerTokenWithURL(const std::optional<std::string>& url) {
    std::lock_guard lock(registrarMutex);
    tokenRegistered = true;
    tokenURL = url;
}

bool KRXLMRSPushNotificationRegistrar::hasRegisteredToken() {
    std::lock_guard lock(registrarMutex);
    return tokenRegistered;
}

std::optional<std::string> KRXLMRSPushNotificationRegistrar::registeredTokenURL() {
    std::lock_guard lock(registrarMutex);
    return tokenURL;
}

void KRXLMRSPushNotificationRegistrar::resetForTesting() {
    std::lock_guard lock(registrarMutex);
    registered.reset();
    tokenRegistered = false;
    tokenURL.reset();
}
