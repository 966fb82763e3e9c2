/*
 * Asks for the four-digit code of one remote app and hands it to the pairing manager together with
 * the app's service name. The outcome comes back as a notification: success and removal close the
 * screen, while a failure asks for the code again. Each handler first checks that the result
 * concerns this app.
 */
#include "apps/settings/SettingsTapdeckPINEntryController.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "ui/controllers/GXControllerStack.h"

namespace {

constexpr uint32_t kTapdeckPINDigits = 4;

std::string serviceNameOf(const pf::Value& info) { return info[GXTapdeckServiceNameKey].stringValue(); }

}  // namespace

pf::Ref<SettingsTapdeckPINEntryController> SettingsTapdeckPINEntryController::initWithTapdeckInfo(const pf::Value& info) {
    // The service name is what the manager is given and what results are matched by; without one,
    // no result could ever be taken as this screen's.
    if (serviceNameOf(info).empty()) return nullptr;
    return pf::make<SettingsTapdeckPINEntryController>(info);
}

// The base class is built before _remoteInfo, so the title has to read the display name from the
// parameter.
SettingsTapdeckPINEntryController::SettingsTapdeckPINEntryController(const pf::Value& info)
    : KRXPINController(kTapdeckPINDigits, true,
                       pf::format(SettingsLocalizedString("WQUPairWithTapdeckTitle"),
                                  info[GXTapdeckDisplayNameKey].stringValue()),
                       SettingsLocalizedString("WQUPairWithTapdeckInstructions"), std::nullopt, false),
      _remoteInfo(info) {
    // The service name is copied into the block, so that the block needs no hold on the screen.
    const std::string serviceName = serviceNameOf(_remoteInfo);
    setPinEntryCompleteBlock([serviceName](const std::string& code) {
        if (auto* manager = KRXTapdeckManagerInterface::shared()) manager->pairWithTapdeckWithPIN(serviceName, code);
    });
    auto center = pf::NotificationCenter::defaultCenter();
    using C = SettingsTapdeckPINEntryController;
    center->addObserverSelectorNameObject(this, &C::_pairingSucceeded, GXRemotePairingSucceededNotification, nullptr);
    center->addObserverSelectorNameObject(this, &C::_pairingFailed, GXRemotePairingFailedNotification, nullptr);
    // A pairing that was removed is treated as a cancellation.
    center->addObserverSelectorNameObject(this, &C::_pairingCanceled, GXRemotePairingRemovedNotification, nullptr);
}

SettingsTapdeckPINEntryController::~SettingsTapdeckPINEntryController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// The results name the app as its service name, or as a record holding it; a result for another
// app waiting at the same time is not this screen's.
bool SettingsTapdeckPINEntryController::_isForThisRemote(pf::Notification* notification) const {
    pf::Value value = VQLumoraNotificationObject::valueOfNotification(notification);
    std::string name = value.isString() ? value.stringValue() : serviceNameOf(value);
    // The empty test keeps a notification without a usable name from matching.
    return !name.empty() && name == serviceNameOf(_remoteInfo);
}

void SettingsTapdeckPINEntryController::_pairingSucceeded(pf::Notification* notification) {
    if (!_isForThisRemote(notification)) return;
    // Taking the app off the pairable list may let go of this screen, and _removeSelf still needs
    // it.
    pf::Ref<SettingsTapdeckPINEntryController> protectedThis(this);
    if (auto* manager = KRXTapdeckManagerInterface::shared()) manager->removePairableTapdeck(serviceNameOf(_remoteInfo));
    _removeSelf();
}

void SettingsTapdeckPINEntryController::_pairingFailed(pf::Notification* notification) {
    if (!_isForThisRemote(notification)) return;
    // The screen stays open, and its completion block still holds the service name for the next
    // code.
    pinFailedTryAgainWithTitlePrompt(SettingsLocalizedString("WQUPairWithTapdeckFailedTitle"),
                                     SettingsLocalizedString("WQUPairWithTapdeckFailedInstructions"));
}

void SettingsTapdeckPINEntryController::_pairingCanceled(pf::Notification* notification) {
    if (!_isForThisRemote(notification)) return;
    // Unlike after a success, the app is not taken off the pairable list here.
    _removeSelf();
}

void SettingsTapdeckPINEntryController::_removeSelf() {
    // The reference made for the call keeps the screen alive until the stack has removed it. A
    // screen on no stack has nothing to leave.
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}
