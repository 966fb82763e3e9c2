/*
 * Runs the language step by pushing a chooser above itself and waiting for the language-changed
 * notification. That notification, not a call from the chooser, ends the step and clears both
 * screens from the stack. The chooser is not stored: the setters and the highlighted-language
 * query look it up on the stack each time, so they reach it only while it is there.
 */
#include "system/setup/HNLanguageController.h"

#include "platform/foundation/NotificationCenter.h"
#include "settings/setup/KRXLanguageChooserController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// The topmost chooser on the stack of `controller`, if any.
KRXLanguageChooserController* topChooser(const GXController& controller) {
    auto* controllers = controller.stack();
    if (!controllers) return nullptr;
    auto choosers = controllers->controllersOfClass(typeid(KRXLanguageChooserController));
    // The last match counts as the topmost one.
    return choosers.empty() ? nullptr : dynamic_cast<KRXLanguageChooserController*>(choosers.back().get());
}

}  // namespace

HNLanguageController::HNLanguageController() {
    setView(GXControl::control());
    // The block stays registered for as long as the observer does, so a strong capture would keep
    // the destructor from ever running and removing it.
    pf::Weak<HNLanguageController> weakThis(this);
    _languageObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXLanguageChanged, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->languageSelected(notification);
        });
}

HNLanguageController::~HNLanguageController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_languageObserver.get());
}

void HNLanguageController::wasPushed() {
    GXViewController::wasPushed();
    // Left until the push because the chooser needs this controller's stack to go onto.
    _showLanguageChooser();
}

void HNLanguageController::_showLanguageChooser() {
    auto chooser = KRXLanguageChooserController::controlOOB();
    // The greeting choice is handed over only here, so it has to be set before this controller is
    // pushed.
    chooser->setUseSaylineGreeting(_useSaylineGreeting);
    chooser->setCanBePopped(false);
    if (auto* controllers = stack()) controllers->pushController(chooser);
}

// Claims the Menu button and leaves other events unhandled.
bool HNLanguageController::gxEventAction(GXEvent& event) { return event.remoteAction() == kGXRemoteMenuButton; }

void HNLanguageController::languageSelected(pf::Notification*) {
    auto* controllers = stack();
    if (!controllers) return;
    // Leaving the stack may drop the last outside reference, so this one keeps the controller
    // alive to the end of the method.
    pf::Ref<GXController> self(this);
    // The chooser and its wait screen go with it; the driver below comes back to the top.
    controllers->popToController(self);
    // The pop leaves this controller on top, so it has to be taken off separately.
    controllers->removeController(self);
}

void HNLanguageController::setScanningForBluetoothDevicesDisabled(bool disabled) {
    if (disabled == _scanningForBluetoothDevicesDisabled) return;
    _scanningForBluetoothDevicesDisabled = disabled;
    // Clearing the flag is stored but not passed on to a chooser already showing.
    if (!disabled) return;
    if (auto* chooser = topChooser(*this)) chooser->setScanningForBluetoothDevicesDisabled(true);
}

void HNLanguageController::setPromptForAutomaticSetupDisabled(bool disabled) {
    if (disabled == _promptForAutomaticSetupDisabled) return;
    _promptForAutomaticSetupDisabled = disabled;
    // Unlike the Bluetooth flag, this one is forwarded in both directions.
    if (auto* chooser = topChooser(*this)) chooser->setPromptForAutomaticSetupDisabled(disabled);
}

std::optional<std::string> HNLanguageController::highlightedLocalization() const {
    if (auto* chooser = topChooser(*this)) return chooser->highlightedLocalization();
    return std::nullopt;
}
