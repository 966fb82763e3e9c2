#pragma once

#include "platform/base/Object.h"
#include "platform/store/KRXPFUserNotification.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXTextEntryDialog;
class KRXPFUserNotification;
class KRXPFUserNotificationCenter;
class QVAccount;

// Posted by a view controller (the sender) once it has sent its answer.
inline constexpr const char* KRXUserNotificationDoneNotification = "KRXUserNotificationDoneNotification";

// The dialog of one question of the store's service: shown on the first wake-up, closed when the
// question dies, times out or is cancelled, and answered exactly once (a button, or -1 for cancel).
// Main thread.
class KRXPFUserNotificationViewController final : public pf::Object {
public:
    static constexpr const char* kModalIdentifier = "KRXPFUserNotificationModalIdentifier";

    KRXPFUserNotificationViewController(pf::Ref<KRXPFUserNotification> notification,
                                        pf::Weak<KRXPFUserNotificationCenter> center);

    void update() {}
    void cancel() { _shouldCancel = true; }
    // Every pass of the main loop: closes, times out, or shows the dialog.
    void wakeup();
    void _activate();
    void _sendResponse(int64_t index);
    // The password of the record, if it may be filled in.
    std::optional<std::string> _passwordForAccount(const QVAccount& account) const;

    const pf::Ref<KRXPFUserNotification>& notification() const { return _notification; }
    void setNotification(pf::Ref<KRXPFUserNotification> notification) { _notification = std::move(notification); }
    bool passwordAutofillRequiresOneClick() const { return _passwordAutofillRequiresOneClick; }
    void setPasswordAutofillRequiresOneClick(bool required) { _passwordAutofillRequiresOneClick = required; }
    bool shouldCancel() const { return _shouldCancel; }
    void setShouldCancel(bool cancel) { _shouldCancel = cancel; }
    bool isActivated() const { return _activated; }
    void setActivated(bool activated) { _activated = activated; }
    double creationTime() const { return _creationTime; }
    void setCreationTime(double time) { _creationTime = time; }
    bool hasResponded() const { return _responded; }

private:
    ~KRXPFUserNotificationViewController() override;

    int64_t activateTextEntry();
    void _configureUsernameTextEntryDialog(GXTextEntryDialog& dialog);
    // The stored password when the user agreed to send it; none shows the password screen.
    std::optional<std::string> _configurePasswordTextEntryDialog(GXTextEntryDialog& dialog);
    void configurePlainTextEntryDialog(GXTextEntryDialog& dialog);
    // The typed text; none when the entry was left or closed without being submitted.
    std::optional<std::string> runEntry(GXTextEntryDialog& dialog);

    bool _passwordAutofillRequiresOneClick = false;
    bool _shouldCancel = false;
    bool _activated = false;
    bool _responded = false;
    pf::Ref<KRXPFUserNotification> _notification;
    // Seconds of the monotonic clock; 0 until activated with a time-out.
    double _creationTime = 0;
    pf::Weak<KRXPFUserNotificationCenter> _center;
};
