#pragma once

#include "apps/settings/KRXPINController.h"
#include "platform/base/Value.h"

namespace pf {
class Notification;
}

// The PIN screen for a remote-control app waiting to pair: the user types the four digits the app
// shows, and the sharing server completes the pairing. Only results for this screen's app are
// acted on: success takes the app off the waiting list and leaves, failure asks for another try,
// the app withdrawing leaves. Main thread.
class SettingsTapdeckPINEntryController : public KRXPINController {
public:
    // Null for a record without a service name.
    static pf::Ref<SettingsTapdeckPINEntryController> initWithTapdeckInfo(const pf::Value& info);
    explicit SettingsTapdeckPINEntryController(const pf::Value& info);

    const pf::Value& remoteInfo() const { return _remoteInfo; }

protected:
    ~SettingsTapdeckPINEntryController() override;

private:
    bool _isForThisRemote(pf::Notification* notification) const;
    void _pairingSucceeded(pf::Notification* notification);
    void _pairingFailed(pf::Notification* notification);
    void _pairingCanceled(pf::Notification* notification);
    void _removeSelf();

    const pf::Value _remoteInfo;
};
