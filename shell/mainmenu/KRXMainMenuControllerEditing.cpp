// Rearranging the grid and hiding channels from it: the overlay shown while editing, the hide
// dialog behind the parental passcode, saving the order when editing ends, and the one-time hint.

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/prefs/PreferenceStore.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/mainmenu/KRXMainMenuButtonGrid.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "shell/mainmenu/KRXMainMenuServices.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/controls/GXMessagePopupOptionContentControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXCursorControl.h"

#include <cmath>

namespace {

constexpr const char* kShellDomain = "com.zelto.dorvane";
constexpr const char* kSkipGridEditHintKey = "MainMenuSkipGridEditHint";
constexpr const char* kEditGridHintDialog = "EditGridHintDialog";
constexpr const char* kContextualMenuDialog = "ApplianceIconContextualMenu";
constexpr int64_t kDialogStyle = 3;
constexpr double kDialogDismissDelay = 0.1;
constexpr double kOverlayShownFor = 5.0;
constexpr double kOverlayFadeIn = 0.25;
constexpr double kOverlayFadeOutAtEnd = 0.25;
constexpr double kOverlayFadeOutAfterTimeout = 0.6;

// The dismissal runs later from the main queue, after the button handler that asked for it has
// returned. The identifier is copied into a string that the block owns.
void dismissDialogLater(const char* identifier) {
    std::string name = identifier;
    pf::DispatchQueue::main()->after(kDialogDismissDelay, [name] { GXDialog::dismissDialogWithIdentifier(name); });
}

// Only builds the fade. The caller adds it to a view and decides what happens to the opacity once
// it ends.
pf::Ref<PFBasicAnimation> overlayFade(double from, double to, double duration) {
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(pf::Value(from));
    fade->setToValue(pf::Value(to));
    fade->setDuration(duration);
    fade->setTimingFunction(pf::TimingFunction::easeOut());
    return fade;
}

}  // namespace

// MARK: Which appliances

bool KRXMainMenuController::_applianceCanBeHidden(const pf::IRef<GXAppliance>& appliance) const {
    // A null appliance, such as an empty selection, can't be hidden, and neither can Settings. An
    // appliance demoted from the row into the grid is still primary, so it can't be hidden there
    // either.
    if (!appliance) return false;
    const GXApplianceInfo& info = *appliance->applianceInfo();
    if (info.key() == kKRXSettingsApplianceKey) return false;
    return !info.primaryAppliance();
}

int32_t KRXMainMenuController::indexOfGridSelection() const {
    return _internetContentGrid ? _internetContentGrid->selectedIndex() : GXNotFound;
}

pf::IRef<GXAppliance> KRXMainMenuController::gridSelection() const {
    // Null without a grid; callers pass the result to _applianceCanBeHidden, which accepts null.
    return _internetContentGrid ? _internetContentGrid->dataItemAtIndex(indexOfGridSelection()) : nullptr;
}

// MARK: The overlay

void KRXMainMenuController::_buildContextMenuOverlay() {
    _internetContextualMenuOverlay = pf::make<GXControl>(_layoutInfo["contextMenuOverlay"]);
    _internetContextualMenuOverlay->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0.94));
    _internetContextualMenuOverlay->setBorderColor(PFColor::colorWithRGBA(0.3, 0.3, 0.3, 1));
    _internetContextualMenuOverlay->setBorderWidth(2);
    _internetContextualMenuOverlay->layer()->setCornerRadius(12);
    auto label = pf::make<GXTextControl>();
    label->setTextWithAttributes(GXApplicationLocalizedString("MainMenuEditOverlayLabel"),
                                 GXTextAttributesForFontStyle(20, 0, nullptr, 2, 3));
    // The label is measured within the overlay and then centred in it. Rounding down keeps the
    // centre on whole coordinates: an overlay 301 wide gives 150, not 150.5.
    pf::Size size = label->sizeThatFits(_internetContextualMenuOverlay->bounds().size);
    label->setBounds({0, 0, size.width, size.height});
    pf::Size overlay = _internetContextualMenuOverlay->bounds().size;
    label->setCenter({std::floor(overlay.width / 2), std::floor(overlay.height / 2)});
    _internetContextualMenuOverlay->addSubview(label);
}

void KRXMainMenuController::_installContextMenuOverlayIfNecessary() {
    // A superview means that the overlay is already up, so a second call neither adds it again nor
    // restarts its timer.
    if (!_internetContextualMenuOverlay || _internetContextualMenuOverlay->superview()) return;
    // The overlay offers hiding, so it isn't shown for an item that can't be hidden. Editing
    // itself goes on without it.
    if (!_applianceCanBeHidden(gridSelection())) return;
    // Play/pause goes to the grid, not to the audio player, while the overlay offers it.
    if (auto* services = KRXMainMenuServices::shared())
        services->registerIgnorePlayPauseForClient(true, _uniqueIDForPlayPauseRegistration);
    pf::Transaction::begin();
    view()->addSubview(_internetContextualMenuOverlay);
    _internetContextualMenuOverlay->setAlpha(1);
    _internetContextualMenuOverlay->addAnimationForKey(overlayFade(0, 1, kOverlayFadeIn), "opacity");
    pf::Transaction::commit();

    // A timer left from an earlier session would fade out this overlay too soon. The new one fires
    // once after five seconds and takes the overlay away although editing may continue; play/pause
    // is released along with it.
    if (_contextualMenuOverlayTimer) _contextualMenuOverlayTimer->invalidate();
    pf::Weak<KRXMainMenuController> weak(this);
    _contextualMenuOverlayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kOverlayShownFor, false, [weak](pf::Timer*) {
            if (auto self = weak.strongRef()) self->_removeContextMenuOverlayIfNecessaryWithFadeDuration(kOverlayFadeOutAfterTimeout);
        });
}

void KRXMainMenuController::_removeContextMenuOverlayIfNecessary() {
    // Stops the timer before fading, so the time-out can't start a second fade after editing has
    // ended.
    if (_contextualMenuOverlayTimer) _contextualMenuOverlayTimer->invalidate();
    _contextualMenuOverlayTimer = nullptr;
    _removeContextMenuOverlayIfNecessaryWithFadeDuration(kOverlayFadeOutAtEnd);
}

void KRXMainMenuController::_removeContextMenuOverlayIfNecessaryWithFadeDuration(double seconds) {
    // An overlay that was not put up, as for an item that can't be hidden, has no superview; the
    // method then leaves the play/pause registration alone.
    if (!_internetContextualMenuOverlay || !_internetContextualMenuOverlay->superview()) return;
    if (auto* services = KRXMainMenuServices::shared())
        services->unregisterIgnorePlayPauseForClient(_uniqueIDForPlayPauseRegistration);
    // The completion block holds this reference, so the overlay can be removed even if the
    // controller is gone by then.
    pf::Ref<GXControl> overlay = _internetContextualMenuOverlay;
    pf::Transaction::begin();
    auto fade = overlayFade(1, 0, seconds);
    // The overlay's own alpha is still 1. Holding the last frame of the fade keeps it from
    // flashing back between the end of the animation and its removal.
    fade->setFillMode(pf::FillMode::Forwards);
    fade->setRemovedOnCompletion(false);
    pf::Transaction::setCompletionBlock([overlay] {
        overlay->removeFromSuperview();
        // The held fade would keep the overlay invisible, so it is removed to let the same overlay
        // be shown in the next edit session.
        overlay->removeAnimationForKey("opacity");
    });
    overlay->addAnimationForKey(fade, "opacity");
    pf::Transaction::commit();
}

// MARK: Edit mode

bool KRXMainMenuController::gridViewDidBeginEditing(GXGridView& grid) {
    if (&grid != _internetContentGrid.get()) return false;
    // From here on updateBoundAvailableAppliances only records that an update is needed, until
    // gridViewDidEndEditing clears this flag.
    _isGridViewEditing = true;
    if (_cursor) _cursor->setAlpha(0);
    _installContextMenuOverlayIfNecessary();
    return true;
}

// The order of steps matters: the new order is saved first, then edit mode ends, then any
// postponed update runs, so that _arrangeAppliances already sorts by what the user has just
// chosen.
bool KRXMainMenuController::gridViewDidEndEditing(GXGridView& grid) {
    if (&grid != _internetContentGrid.get()) return false;
    _removeContextMenuOverlayIfNecessary();
    std::vector<std::string> keys;
    // The 4 below must match kSettingsDefaultIndex, where _arrangeAppliances puts Settings if the
    // saved order doesn't name it. Left in fifth place, Settings is omitted and returns there on
    // each rearrangement; moved to index 1, it is saved and sorted like the others.
    for (size_t i = 0; i < _otherAppliances.size(); ++i) {
        const std::string& key = _otherAppliances[i]->applianceInfo()->key();
        // Settings at its default place stays out of the saved order and keeps floating there.
        if (key == kKRXSettingsApplianceKey && i == 4) continue;
        keys.push_back(key);
    }
    KRXSettingsFacade::sharedInstance()->setOrderedAppIdentifiers(keys);
    if (_cursor) _cursor->setAlpha(1);
    _isGridViewEditing = false;
    // Does nothing unless an update was requested in the meantime. The edit flag is already down,
    // so requests that this call sets off are queued in the normal way.
    _updateAppliancesIfNeeded();
    return true;
}

bool KRXMainMenuController::gridDidPlayItemAtIndex(GXGridView& grid, int32_t) {
    // Play acts on the selected item, not on the index passed in, and only in edit mode; in all
    // other cases the method returns false.
    if (&grid != _internetContentGrid.get() || !_isGridViewEditing) return false;
    pf::IRef<GXAppliance> selected = gridSelection();
    if (!_applianceCanBeHidden(selected)) return false;
    _displayContextMenuForMerchant(selected);
    return true;
}

std::optional<std::string> KRXMainMenuController::didBeginEditingSaylineStringForGrid(GXGridView& grid) {
    if (&grid != _internetContentGrid.get() || !_isGridViewEditing) return std::nullopt;
    // Items that can be hidden get the extended announcement, by the same test that decides
    // whether the overlay is shown.
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey(
        _applianceCanBeHidden(gridSelection()) ? "itemStartedExtendedEditMode" : "itemStartedEditMode");
}

// MARK: Hiding

void KRXMainMenuController::_displayContextMenuForMerchant(const pf::IRef<GXAppliance>& appliance) {
    if (!appliance) return;
    // Both strings are copied because the handler runs later and does not hold on to the
    // appliance.
    const std::string name = appliance->applianceInfo()->name().value_or("");
    const std::string merchant = appliance->applianceInfo()->merchantIdentifier().value_or("");
    auto content = GXMessagePopupOptionContentControl::control();
    content->setTitle(name);
    content->setPrimaryText(pf::format(GXApplicationLocalizedString("MainMenuEditDialogDescription"), name));
    // The order of the titles is part of the logic: the handler takes index 0 as Hide and anything
    // else as Cancel.
    content->setButtonTitles({GXApplicationLocalizedString("MainMenuEditDialogHideLabel"), GXLocalizedString("Cancel")});
    pf::Weak<KRXMainMenuController> weak(this);
    content->setActionHandler([weak, merchant](GXMessagePopupOptionContentControl&, uint32_t index) {
        auto self = weak.strongRef();
        if (!self || index != 0) {
            dismissDialogLater(kContextualMenuDialog);
            return;
        }
        auto* parental = GXParentalControlManagerInterface::shared();
        // Without an answer from parental controls the channel is treated as guarded.
        bool guarded = !parental || parental->accessControlEnabled();
        // Without access control the channel is hidden right away; otherwise a passcode screen
        // comes first and the hiding waits for its notice.
        if (!guarded) {
            self->_hideInternetApplianceWithMerchantIdentifier(merchant);
            dismissDialogLater(kContextualMenuDialog);
            return;
        }
        auto* passcodes = GXParentalControlsPasscodeControllerInterface::shared();
        pf::Ref<GXController> passcode =
            passcodes ? passcodes->passcodeControllerWithTitlePromptModeHideDigitsUserInfo(
                            GXLocalizedString("GXParentalControlsPasscodeEnterTitle"),
                            GXLocalizedString("GXParentalControlsPasscodeEnterPrompt"), 0, true,
                            pf::Value::dictionary({{"KRXMainMenuMerchantID", merchant}}))
                      : nullptr;
        GXDialog::dismissDialogWithIdentifier(kContextualMenuDialog);
        // With no passcode screen available the dialog just closes and nothing is hidden.
        if (!passcode) return;
        // Ends an earlier passcode request, so its observers aren't registered twice. It has to
        // come before the assignment below, because stopObservingPasscode clears
        // _pendingPasscodeController.
        self->stopObservingPasscode();
        self->_pendingPasscodeController = passcode;
        // The passcode screen names the channel to hide in its notice.
        auto center = pf::NotificationCenter::defaultCenter();
        // No sender is given, so the notice is accepted from any object. Both observers are in
        // place before the passcode screen is pushed.
        center->addObserverSelectorNameObject(self.get(), &KRXMainMenuController::_parentalControlsPINSuccessfullyEntered,
                                              GXPasscodeSuccessfullyEnteredNotification, nullptr);
        center->addObserverSelectorNameObject(self.get(), &KRXMainMenuController::_parentalControlsPINCancelled,
                                              GXPasscodeEntryCanceledNotification, nullptr);
        if (GXControllerStack* stack = self->stackForPushing()) stack->pushController(passcode);
    });
    auto popup = pf::make<GXPopupDialogControl>(kContextualMenuDialog);
    popup->setContentView(content);
    GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, kContextualMenuDialog, kDialogStyle, false);
}

void KRXMainMenuController::stopObservingPasscode() {
    // The pending controller doubles as the sign that observers are registered, so repeated calls
    // are harmless.
    if (!_pendingPasscodeController) return;
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXPasscodeSuccessfullyEnteredNotification, nullptr);
    center->removeObserverNameObject(this, GXPasscodeEntryCanceledNotification, nullptr);
    _pendingPasscodeController = nullptr;
}

void KRXMainMenuController::_parentalControlsPINSuccessfullyEntered(pf::Notification* notification) {
    // Observing ends before anything else, so one request leads to at most one hide, even if the
    // notice turns out to carry no merchant.
    stopObservingPasscode();
    if (!notification) return;
    const pf::Value& merchant = notification->userInfo()["KRXMainMenuMerchantID"];
    if (merchant.isString()) _hideInternetApplianceWithMerchantIdentifier(merchant.stringValue());
}

void KRXMainMenuController::_parentalControlsPINCancelled(pf::Notification*) { stopObservingPasscode(); }

void KRXMainMenuController::_hideInternetApplianceWithMerchantIdentifier(const std::string& merchantIdentifier) {
    // An appliance without a merchant identifier arrives here as an empty string and is ignored.
    // Otherwise only the access mode in parental controls changes; the grid's list is not touched
    // here.
    if (merchantIdentifier.empty()) return;
    if (auto* parental = GXParentalControlManagerInterface::shared())
        parental->setAccessModeForMerchantIdentifier(1, merchantIdentifier);
}

// MARK: The hint

void KRXMainMenuController::_displayOneTimeGridEditHint() {
    auto preferences = pf::PreferenceStore::sharedInstance();
    if (preferences->copyAppValue(kSkipGridEditHintKey, kShellDomain).boolValue()) return;
    // Recorded before the check for a custom order. A user who has already rearranged the grid is
    // thus marked as done without seeing the hint, and won't get it later if that order is reset.
    preferences->setAppValue(kSkipGridEditHintKey, pf::Value(true), kShellDomain);
    if (KRXSettingsFacade::sharedInstance()->hasCustomOrderedAppIdentifiers()) return;
    // The block captures nothing from the controller, so the hint appears even if the menu has
    // gone away in the meantime.
    pf::DispatchQueue::main()->after(kDialogDismissDelay, [] {
        auto content = GXMessagePopupOptionContentControl::control();
        content->setTitle(GXApplicationLocalizedString("MainMenuEditHintTitle"));
        content->setPrimaryText(GXApplicationLocalizedString("MainMenuEditHintDescription"));
        content->setButtonTitles({GXLocalizedString("OK")});
        content->setMinimumDisplayTimeInterval(0.5);
        content->setActionHandler([](GXMessagePopupOptionContentControl&, uint32_t) {
            GXDialog::dismissDialogWithIdentifier(kEditGridHintDialog);
        });
        auto popup = pf::make<GXPopupDialogControl>(kEditGridHintDialog);
        popup->setContentView(content);
        GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, kEditGridHintDialog, kDialogStyle, false);
    });
}
