#pragma once

#include <cstdint>
#include <optional>

// Tells the store's push service which account this box receives pushes for. No such service
// exists for this box: the registrar keeps the last account registered, which is what the store
// would be told.
class KRXLMRSPushNotificationRegistrar {
public:
    KRXLMRSPushNotificationRegistrar() = delete;

    static void registerForUser(int64_t accountIdentifier);
    static std::optional<int64_t> registeredUser();
    static void resetForTesting();
};
