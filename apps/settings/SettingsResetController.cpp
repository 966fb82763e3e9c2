/*
 * Shows a short menu that leads to erasing all settings or to the restore screen, each only after
 * a confirmation. A chosen row goes to a handler that asks first, then checks whether the action
 * can go ahead, and either moves on to another screen or posts a notice saying why not. The
 * dialogs return the user's answer directly, so each handler reads top to bottom. A language
 * change sends the user back to the general settings screen.
 */
#include "apps/settings/SettingsResetController.h"

#include "apps/settings/SettingsGeneralViewController.h"
#include "apps/settings/SettingsRestoreController.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/SystemApplicationService.h"
#include "radio/service/PFDeviceInterface.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kCentredList = 1;
constexpr int64_t kCancelAnswer = 0;

// The two confirmations: "SettingsCancel" (focused, also Menu and auto-dismissal) or the action.
bool confirm(const char* text, const char* subtext, const char* action, const char* identifier) {
    // The answer is a button index, so the order of the buttons matters: cancel must stay first to
    // match kCancelAnswer, which also serves as the focused, Menu and auto-dismissal index.
    // Swapping the two buttons would turn a dismissal into consent.
    int64_t chosen = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            std::nullopt, SettingsLocalizedString(text), SettingsLocalizedString(subtext),
            SettingsLocalizedString("SettingsCancel"), SettingsLocalizedString(action), std::nullopt, kCancelAnswer,
            std::string(identifier), kCancelAnswer, true, kCancelAnswer);
    return chosen != kCancelAnswer;
}

// A dialog with a single button, whose answer is dropped because every way out means the same.
void postNotice(const std::optional<std::string>& text, const std::optional<std::string>& subtext,
                const std::string& button, const char* identifier) {
    (void)GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            std::nullopt, text, subtext, button, std::nullopt, std::nullopt, 0, std::string(identifier), 0, true, 0);
}

}  // namespace

SettingsResetController::SettingsResetController() {
    _menuView = GXMenuView::menuViewWithListAlignment(kCentredList);
    _menuView->setTitle(SettingsLocalizedString("WQUSettingReset"));
    _menuView->setMenuDescription(SettingsLocalizedString("SettingsResetAndRestoreInfoText"));
    pf::Ref<SettingsResetController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
    // The notification centre keeps the block for as long as it is registered. A strong capture
    // would keep the screen alive, and the destructor that removes the observer would never run.
    pf::Weak<SettingsResetController> weak(this);
    _languageObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXLanguageChanged, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto screen = weak.strongRef()) screen->_languageSelected();
        });
}

SettingsResetController::~SettingsResetController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_languageObserver.get());
    // The list may outlive this screen if something else still holds the menu view, so both of its
    // links back are cleared here.
    if (GXListView* list = _menuView ? _menuView->list() : nullptr) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

// Callers should show the controller returned here; constructing the screen directly skips the
// passcode step.
pf::Ref<GXController> SettingsResetController::makeGuarded() {
    return SettingsUtilities::guardedByPasscode(pf::make<SettingsResetController>());
}

std::string SettingsResetController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

// The title and description are set once, in the constructor, so they would stay in the old
// language. Leaving for the general screen drops this one, and the next visit builds it afresh.
void SettingsResetController::_languageSelected() {
    if (stack()) stack()->popToControllerOfClass<SettingsGeneralViewController>();
}

std::optional<int32_t> SettingsResetController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? kRowCount : 0;
}

std::optional<pf::Ref<GXControl>> SettingsResetController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                       const pf::IndexPath& path) {
    // Indexed by row, so the order must agree with the row constants that
    // listDidSelectItemAtIndexPath switches on; otherwise a label would trigger another row's
    // action.
    static const char* const keys[kRowCount] = {"SettingsCancel", "SettingsResetAll", "SettingsRestore"};
    if (path.row() < 0 || path.row() >= kRowCount) return std::nullopt;
    auto item = pf::make<GXMenuItem>();
    item->setTextWithAttributes(SettingsLocalizedString(keys[path.row()]), item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool SettingsResetController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // Removing the controller from the stack may release the last other reference, so this one
    // keeps the object alive until the method returns.
    pf::Ref<SettingsResetController> protectedThis(this);
    switch (path->row()) {
        case kCancelRow:
            if (stack()) stack()->removeController(pf::Ref<GXController>(this));
            return true;
        case kResetAllRow:
            GXSoundHandler::playSound(kSelectionSound);
            _resetAllSettings();
            return true;
        case kRestoreRow:
            GXSoundHandler::playSound(kSelectionSound);
            _restore();
            return true;
        default:
            return false;
    }
}

void SettingsResetController::_resetAllSettings() {
    pf::Ref<SettingsResetController> protectedThis(this);
    if (!confirm("SettingsResetAllText", "SettingsResetAllSubtext", "SettingsResetAll", "ResetAllModalIdentifier"))
        return;
    // Counted once confirmed but before the attempt, so it includes failures: three confirmed
    // resets of which one is refused give 3 here and 1 under the failed key.
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.settings.resetall");
    auto* device = PFDeviceInterface::shared();
    // A missing device interface takes the same path as a refused erase: the failure is counted
    // and the notice shown.
    if (device && device->performObliteratePreservingPaths(std::nullopt)) {
        // The spinner goes up first and covers the menu during the delay. The restart block
        // captures nothing, so it runs even if this screen has gone by then.
        if (stack()) stack()->pushController(pf::make<GXTextWithSpinnerController>("", ""));
        // The erase is carried out at the next start, so the box restarts once the spinner is up.
        pf::DispatchQueue::main()->after(kSettingsRestartDelaySeconds,
                                         [] { pf::SystemApplicationService::shutDown(true); });
        return;
    }
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.settings.resetall.failed");
    postNotice(SettingsLocalizedString("SettingsResetAllFailedText"), std::nullopt, GXLocalizedString("OK"),
               "SettingsResetFailedModalIdentifier");
}

void SettingsResetController::_restore() {
    pf::Ref<SettingsResetController> protectedThis(this);
    if (!confirm("SettingsRestoreText", "SettingsRestoreSubtext", "SettingsRestore", "RestoreModalIdentifier")) return;
    auto director = KRXSWUpdateDirector::sharedInstance();
    // Checked after the confirmation, so an update that began while the dialog was open is noticed
    // too. A mere check for updates blocks the restore just as a download does, and both write the
    // same log line.
    if (director->isUpdateCheckInProgress() || director->isUpdateDownloadInProgress()) {
        postNotice(SettingsLocalizedString("SettingsRestoreUpdatingAlreadyText"),
                   SettingsLocalizedString("SettingsRestoreUpdatingAlreadySubtext"),
                   SettingsLocalizedString("SettingsRestoreCancelMenuItemCancel"),
                   "SettingsRestoreUpdatingModalIdentifier");
        _KRXForceLog(5, "GXLog", "RESTORE: Did not start restore - update downloading.");
        return;
    }
    // Unlike the reset count, this one comes after the check, so a restore turned away by an
    // update is not counted.
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.settings.restore");
    if (stack()) stack()->pushController(pf::make<SettingsRestoreController>());
}
