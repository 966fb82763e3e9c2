#pragma once

#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <cstdint>
#include <string>

namespace pf {
class SystemNotifications;
}

// Turns system-wide notifications (posted by name between the box's programs) into process
// notifications of the shell's own names, posted on the main thread's default centre with no
// object. Only programs of the same user on this box are heard. Registrations are made and
// dropped on the main thread.
class GXTolvarNotificationTranslator final : public GXSingleton<GXTolvarNotificationTranslator> {
public:
    static constexpr const char* kRunLoopSourceKey = "RunLoopSourceKey";
    static constexpr const char* kTokenKey = "TokenKey";
    static constexpr const char* kNameKey = "NameKey";

    explicit GXTolvarNotificationTranslator(SingletonKey);

    // Yes when the system name now maps to the process name; a name registered before keeps its
    // first registration (yes for the same process name, no for another).
    static bool registerTolvarNotificationSendsNotificationNamed(const std::string& systemName,
                                                                 const std::string& processName);
    // Always yes.
    static bool deregisterTolvarNotification(const std::string& systemName);
    // 0 when not registered.
    static int32_t notificationTokenForTolvarNotification(const std::string& systemName);

    bool _registerTolvarNotificationSendsNotificationNamed(const std::string& systemName,
                                                           const std::string& processName);
    bool _deregisterTolvarNotification(const std::string& systemName);
    pf::Value _registrationForTolvarNotification(const std::string& systemName) const;
    pf::Value _registrationForToken(int32_t token) const;

private:
    ~GXTolvarNotificationTranslator() override;
    // A new socket in the folder of now, carrying every registration over.
    void _reopenTransport();

    pf::Value _registrations = pf::Value::dictionary();
    pf::Ref<pf::SystemNotifications> _transport;
};
