/*
 * Listens for system-wide names through one shared transport and reposts each as a process
 * notification. The static calls forward to the shared instance, whose _registrations maps a
 * system name to its process name, its token and the transport that issued the token. The
 * transport is opened by the first registration, replaced when it no longer listens in the current
 * folder, and dropped with the last registration. Tokens therefore belong to the transport stored
 * beside them.
 */
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"

#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXLog.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Answers the transport's token, which registration treats as a failure when it is 0. The handler
// captures the process name by value because it runs long after this call has returned, and it
// ignores the name it is passed.
int observe(pf::SystemNotifications& transport, const std::string& systemName, const std::string& processName) {
    return transport.addObserverForName(systemName, [processName](const std::string&) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(processName, nullptr);
    });
}

}  // namespace

GXTolvarNotificationTranslator::GXTolvarNotificationTranslator(SingletonKey) {}

void GXTolvarNotificationTranslator::_reopenTransport() {
    pf::Ref<pf::SystemNotifications> transport = pf::SystemNotifications::create();
    if (!transport) return;  // the old socket still hears what it can
    // The names are copied out first because the second loop rewrites entries of the dictionary
    // this one walks.
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& [systemName, registration] : _registrations.dictionaryValue())
        names.emplace_back(systemName, registration[kNameKey].stringValue());
    for (const auto& [systemName, processName] : names) {
        int token = observe(*transport, systemName, processName);
        _registrations.setObjectForKey(pf::Value::dictionary({{kRunLoopSourceKey, pf::Value(transport)},
                                                              {kTokenKey, token},
                                                              {kNameKey, processName}}),
                                       systemName);
    }
    // Each entry refers to the new transport by now, so this assignment drops the translator's
    // last reference to the old one. Until here the old one stays in place.
    _transport = std::move(transport);
}

GXTolvarNotificationTranslator::~GXTolvarNotificationTranslator() {
    for (const auto& name : _registrations.allKeys()) (void)_deregisterTolvarNotification(name);
}

bool GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
    const std::string& systemName, const std::string& processName) {
    return sharedInstance()->_registerTolvarNotificationSendsNotificationNamed(systemName, processName);
}

bool GXTolvarNotificationTranslator::deregisterTolvarNotification(const std::string& systemName) {
    return sharedInstance()->_deregisterTolvarNotification(systemName);
}

int32_t GXTolvarNotificationTranslator::notificationTokenForTolvarNotification(const std::string& systemName) {
    return int32_t(sharedInstance()->_registrationForTolvarNotification(systemName)[kTokenKey].intValue());
}

bool GXTolvarNotificationTranslator::_registerTolvarNotificationSendsNotificationNamed(
    const std::string& systemName, const std::string& processName) {
    // Posts go to the notification folder of the box's root of now; what was registered in
    // another root's folder moves with it.
    if (_transport && !_transport->listensInCurrentFolder()) _reopenTransport();
    // Read only after the possible reopening, which replaces the entries. With "a" registered for
    // "x", asking again for "x" answers true and asking for "y" answers false, and neither adds a
    // second observer.
    const pf::Value& existing = _registrations[systemName];
    if (!existing.isNull()) return existing[kNameKey].stringValue() == processName;

    if (!_transport) {
        pf::Ref<pf::Error> error;
        // Callbacks run on the loop current now: registrations are made on the main thread.
        _transport = pf::SystemNotifications::create(&error);
        if (!_transport) {
            _KRXLog(3, kKRXSystemLog, "GXTNT: Failed to create mach port for %s.", systemName.c_str());
            return false;
        }
    }
    int token = observe(*_transport, systemName, processName);
    // Returning before anything is stored leaves the name unregistered, so a later call can try
    // again.
    if (token == 0) {
        _KRXLog(3, kKRXSystemLog, "GXTNT: Failed to register for %s.", systemName.c_str());
        return false;
    }
    _registrations.setObjectForKey(pf::Value::dictionary({{kRunLoopSourceKey, pf::Value(_transport)},
                                                          {kTokenKey, token},
                                                          {kNameKey, processName}}),
                                   systemName);
    return true;
}

bool GXTolvarNotificationTranslator::_deregisterTolvarNotification(const std::string& systemName) {
    // This local value also holds the transport, so clearing _transport below does not release the
    // last reference before the function returns.
    pf::Value registration = _registrations[systemName];
    if (registration.isNull()) return true;
    int64_t token = registration[kTokenKey].intValue();
    _KRXForceLog(5, "GXLog", "GXTNT: deregistering %@ (token:%d rls:%@ name:%@)", systemName, int(token),
                 registration[kRunLoopSourceKey], registration[kNameKey]);
    // A token of 0 stands for no observer, so only the entry is removed.
    if (token != 0 && _transport) _transport->removeObserver(int(token));
    _registrations.removeObjectForKey(systemName);
    // With nothing left to hear, the socket goes too: a later registration opens one in the box's
    // notification folder of that moment, where posts go then.
    if (_registrations.count() == 0) _transport = nullptr;
    return true;
}

pf::Value GXTolvarNotificationTranslator::_registrationForTolvarNotification(const std::string& systemName) const {
    return _registrations[systemName];
}

// Entries are keyed by system name, so finding one by token takes a walk over them all; without a
// match the answer is a null value, as in the lookup by name.
pf::Value GXTolvarNotificationTranslator::_registrationForToken(int32_t token) const {
    for (const auto& [name, registration] : _registrations.dictionaryValue())
        if (registration[kTokenKey].intValue() == token) return registration;
    return pf::Value();
}
