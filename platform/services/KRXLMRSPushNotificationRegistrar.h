#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Tells the store's push service which account this box receives pushes for, and where the box's
// push token is registered for a service's pushes. No such service exists for this box: the
// registrar keeps the last account and the last registration URL (none allowed), which is what the
// store would be told.
class KRXLMRSPushNotificationRegistrar {
public:
    KRXLMRSPushNotificationRegistrar() = delete;

    static void registerForUser(int64_t accountIdentifier);
    static std::optional<int64_t> registeredUser();
    static void registerTokenWithURL(const std::optional<std::string>& url);
    // Whether a token registration was made, and with which URL.
    static bool hasRegisteredToken();
    static std::optional<std::string> registeredTokenURL();
    static void resetForTesting();
};
