/*
 * Builds alerts for missing connectivity and closes them when the network returns. The factories
 * only choose texts and end in the same constructor, which subscribes to availability changes. A
 * change notification and the one-shot timer armed by a push both lead to _networkStatusChanged,
 * which tests the network, runs the recovery block at most once per registration and then removes
 * the alert from its stack. The subscription starts at construction, so a check can run before the
 * alert is pushed.
 */
#include "ui/controls/GXNetworkAlertController.h"

#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

GXNetworkAlertController::GXNetworkAlertController(int32_t type,
                                                   const std::optional<std::string>& title,
                                                   const std::optional<std::string>& primaryText,
                                                   const std::optional<std::string>& secondaryText)
    : GXAlertController(type, title, primaryText, secondaryText) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXNetworkAlertController::_networkStatusChanged,
        pf::kNetworkAvailabilityChangedNotification, nullptr);
}

GXNetworkAlertController::~GXNetworkAlertController() {
    // A pending timer is stopped and the registration made in the constructor is ended, so neither
    // outlives the alert.
    if (_recheckTimer) _recheckTimer->invalidate();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::_availabilityAlertControllerWithErrorMessage(
    const std::string& message) {
    // No title: the message is the primary text and the advice to check the connection goes below
    // it.
    return pf::make<GXNetworkAlertController>(GXAlertTypeMessage, std::nullopt, message,
                                              GXLocalizedString("CheckNetworkConnection"));
}

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::networkAvailabilityAlertController() {
    return _availabilityAlertControllerWithErrorMessage(GXLocalizedString("NotConnectedToNetwork"));
}

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::internetAvailabilityAlertController() {
    return _availabilityAlertControllerWithErrorMessage(GXLocalizedString("NotConnectedToInternet"));
}

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
    int32_t type, const std::optional<std::string>& title,
    const std::optional<std::string>& primaryText, const std::optional<std::string>& secondaryText) {
    return pf::make<GXNetworkAlertController>(type, title, primaryText, secondaryText);
}

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::alertForError(const pf::Error& error) {
    return pf::make<GXNetworkAlertController>(GXAlertTypeError, std::nullopt,
                                              GXAlertFailureReasonForError(error),
                                              GXAlertRecoverySuggestionForError(error));
}

void GXNetworkAlertController::wasPushed() {
    GXAlertController::wasPushed();
    // A second push while a check is pending keeps the first timer. Once a check has run the
    // pointer is null again, so a later push arms a new one.
    if (_recheckTimer) return;
    // The alert holds the timer and the timer holds the block, so a strong reference here would
    // form a cycle.
    pf::Weak<GXNetworkAlertController> weakThis(this);
    _recheckTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRecheckInterval, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->_networkStatusChanged(nullptr);
        });
}

void GXNetworkAlertController::_networkStatusChanged(pf::Notification*) {
    // The block or the removal below may drop the last outside reference to the alert.
    pf::Ref<GXNetworkAlertController> protectedThis(this);
    // Any check uses up the timer, even one that finds the network still down; after that only a
    // notification or another push leads to a new check.
    if (_recheckTimer) {
        _recheckTimer->invalidate();
        _recheckTimer = nullptr;
    }
    // Both tests must pass: the screen this alert stands for would be replaced by another alert
    // at once if only the physical network were back, every time the check ran.
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable() || !pf::NetworkUtilities::isInternetAvailable())
        return;
    if (_networkRecoveryBlock) {
        // The block is moved out and the member cleared before the call, so a check triggered from
        // inside the block cannot run it again, and a block registered there is kept.
        RecoveryBlock block = std::move(_networkRecoveryBlock);
        _networkRecoveryBlock = nullptr;
        block();
    }
    // The stack is looked up after the block, which may have changed it. The alert is removed by
    // identity rather than popped, because the block may have pushed a screen above it.
    if (GXControllerStack* stack = this->stack()) stack->removeController(protectedThis);
}
