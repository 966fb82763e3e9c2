/*
 * Decides when the conference-room card goes onto the application's controller stack, and runs it
 * from push to removal. autoshowIfNeeded pushes either the card or the countdown controller,
 * depending on the parental access mode. A pushed card takes a hold-off on update checks, and
 * _wentAway gives it back whether the card is popped or destroyed. In the ask mode a Menu press is
 * swallowed and a passcode screen goes on top; its success notification removes the card, its
 * cancel notification leaves it up.
 */
#include "receiver/KRXOlventCRDModeShroudController.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "receiver/KRXOlventCRDModeAutostartController.h"
#include "receiver/KRXOlventCRDModeBackgroundFile.h"
#include "receiver/KRXOlventCRDModeMessageControl.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "receiver/KRXOlventUpdateHoldOffInterface.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/parental/SettingsParentalCategories.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

namespace {

constexpr int32_t kHiddenAccessMode = 1;
constexpr int32_t kAskAccessMode = 2;
// Flexible width and height: the card fills the screen as it changes size.
constexpr uint32_t kFlexibleSize = 18;

// The mode's access mode while parental access control is on; none while it is off.
std::optional<int32_t> restrictedAccessMode() {
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    if (!parental || !parental->accessControlEnabled()) return std::nullopt;
    return parental->accessModeForApplianceCategoryIdentifier(kSETTINGSApplianceIdentifier,
                                                              kSettingsOlventCRDCategory);
}

// The receiver's side of the screen saver's seam.
class Shroud final : public KRXOlventCRDModeShroud {
public:
    void autoshowIfNeeded() override { KRXOlventCRDModeShroudController::autoshowIfNeeded(); }
    pf::Ref<GXControl> newMessageControlWithStyle(int style) override {
        return KRXOlventCRDModeMessageControl::controlWithStyle(style);
    }
    // The constructor reads the access mode itself, so a card made this way asks for the passcode
    // on exit just as an autoshown one does.
    pf::Ref<GXController> makeShroudController() override { return pf::make<KRXOlventCRDModeShroudController>(); }
};

}  // namespace

KRXOlventCRDModeShroud* KRXOlventCRDModeShroudController::sharedShroud() {
    static auto* shroud = new Shroud;  // lives until exit, as the slot does not own it
    return shroud;
}

void KRXOlventCRDModeShroudController::autoshowIfNeeded() {
    if (KRXSettingsFacade::sharedInstance()->olventCRDModeType() != 1) return;
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return;
    // The label added in the constructor is what identifies a card here, so repeated calls while
    // one is on top push nothing.
    if (GXController* top = stack->peekController(); top && top->isLabelled(kLabel)) return;
    const std::optional<int32_t> mode = restrictedAccessMode();
    // An empty optional equals neither constant. Mode 1 shows nothing, mode 2 pushes the
    // countdown, and no mode (access control off) falls through to the card itself.
    if (mode == kHiddenAccessMode) return;
    if (mode == kAskAccessMode)
        stack->pushController(pf::make<KRXOlventCRDModeAutostartController>());
    else
        stack->pushController(pf::make<KRXOlventCRDModeShroudController>());
}

KRXOlventCRDModeShroudController::KRXOlventCRDModeShroudController() {
    addLabel(kLabel);
    // Read once: a change of the parental settings while this card exists does not alter how it is
    // left.
    _shouldRequestPINBeforeExit = restrictedAccessMode() == kAskAccessMode;
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    int style = KRXOlventCRDModeMessageControl::kStyleNormal;
    // Only a present file selects the photo style; the other states keep style 1, so a bad path
    // still gives a usable card.
    switch (KRXOlventCRDModeBackgroundFile::stateOfStoredPath(KRXSettingsFacade::sharedInstance()->olventCRDModeBackgroundItem())) {
    case KRXOlventCRDModeBackgroundFile::State::present: style = KRXOlventCRDModeMessageControl::kStylePhoto; break;
    case KRXOlventCRDModeBackgroundFile::State::missing:
        _KRXLog(3, kKRXSystemLog, "CRD background path set but file not found.");
        break;
    case KRXOlventCRDModeBackgroundFile::State::foreign:
        // The path is not shown: it came from a preference anyone could have written.
        _KRXLog(3, kKRXSystemLog, "CRD background path is not the background file; ignored.");
        break;
    case KRXOlventCRDModeBackgroundFile::State::none: break;
    }
    _message = KRXOlventCRDModeMessageControl::controlWithStyle(style);
    _message->setAutoresizingMask(kFlexibleSize);
    addSubview(_message);
}

// Covers a card destroyed without being popped. After a pop the flag and the passcode reference
// are already cleared, so this does nothing more.
KRXOlventCRDModeShroudController::~KRXOlventCRDModeShroudController() { _wentAway(); }

void KRXOlventCRDModeShroudController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    _message->setFrame(bounds());
}

std::string KRXOlventCRDModeShroudController::accessibilityLabel() const { return _message->accessibilityLabel(); }

void KRXOlventCRDModeShroudController::wasPushed() {
    GXController::wasPushed();
    // A second push without a pop between must not take a second hold-off, since _wentAway
    // releases just one.
    if (_holdingOffUpdates) return;
    if (auto* holdOff = KRXOlventUpdateHoldOffInterface::shared()) {
        holdOff->holdOffUpdateChecksFor(kLabel);
        _holdingOffUpdates = true;
    }
}

void KRXOlventCRDModeShroudController::wasPopped() {
    // The base class or the stack may let go of the last reference during the pop, and _wentAway
    // still needs the members.
    pf::Ref<KRXOlventCRDModeShroudController> protectedThis(this);
    GXController::wasPopped();
    _wentAway();
}

void KRXOlventCRDModeShroudController::_wentAway() {
    _stopObservingPasscode();
    if (!_holdingOffUpdates) return;
    // Cleared before the calls below, so that if either leads back here the release and the
    // notification are not repeated.
    _holdingOffUpdates = false;
    if (auto* holdOff = KRXOlventUpdateHoldOffInterface::shared()) holdOff->releaseHoldOffUpdateChecksFor(kLabel);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kDismissedNotification, nullptr);
}

bool KRXOlventCRDModeShroudController::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    if (_shouldRequestPINBeforeExit && (action == kGXRemoteMenuButton || action == kGXRemoteTopMenuButton)) {
        // After the event: the passcode screen must not see the press that asked for it.
        pf::Weak<KRXOlventCRDModeShroudController> weak(this);
        // The block may run after the card is gone, so it holds a weak reference and then does
        // nothing.
        pf::RunLoop::performOnMainThread([weak] {
            if (auto self = weak.strongRef()) self->_requestPINBeforeExit();
        });
        return true;
    }
    return GXController::gxEventAction(event);
}

void KRXOlventCRDModeShroudController::_requestPINBeforeExit() {
    GXControllerStack* stack = this->stack();
    // Checked again because the stack may have changed since the press. With two quick Menu
    // presses, the first block pushes the passcode screen and the second finds it on top and
    // stops.
    if (!stack || stack->peekController() != this) return;
    // Fails closed: without a passcode screen the card stays.
    auto* passcodes = GXParentalControlsPasscodeControllerInterface::shared();
    pf::Ref<GXController> passcode = passcodes ? passcodes->passcodeEntryControllerGuardingHideDigits(nullptr, true) : nullptr;
    if (!passcode) return;
    _stopObservingPasscode();
    _passcodeController = pf::Weak<GXController>(passcode.get());
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are tied to this passcode screen, so a code entered on another one does not
    // remove the card. They are in place before the push, so no answer is missed.
    center->addObserverSelectorNameObject(this, &KRXOlventCRDModeShroudController::_parentalControlPasscodeSuccessful,
                                          GXPasscodeSuccessfullyEnteredNotification, passcode.get());
    center->addObserverSelectorNameObject(this, &KRXOlventCRDModeShroudController::_parentalControlPasscodeCancel,
                                          GXPasscodeEntryCanceledNotification, passcode.get());
    stack->pushController(passcode);
}

void KRXOlventCRDModeShroudController::_stopObservingPasscode() {
    pf::Ref<GXController> passcode = _passcodeController.strongRef();
    _passcodeController = nullptr;
    if (!passcode) return;
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXPasscodeSuccessfullyEnteredNotification, passcode.get());
    center->removeObserverNameObject(this, GXPasscodeEntryCanceledNotification, passcode.get());
}

void KRXOlventCRDModeShroudController::_parentalControlPasscodeSuccessful(pf::Notification*) {
    // Removing the card may drop the stack's reference to it while this method is still running.
    pf::Ref<KRXOlventCRDModeShroudController> protectedThis(this);
    _stopObservingPasscode();
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}

// The card stays and still requires the passcode, so the next Menu press asks again.
void KRXOlventCRDModeShroudController::_parentalControlPasscodeCancel(pf::Notification*) { _stopObservingPasscode(); }
