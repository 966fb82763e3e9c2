/*
 * Lists the display's modes below an automatic row, marks the current choice and starts a switch
 * when another row is picked. _buildSupportedResolutionList is the one place that fills the list
 * and the mark; it runs at set-up and again, through the main queue, after a display configuration
 * change or a selection. Row 0 is automatic, so row n stands for entry n - 1 of _resolutionList. A
 * picked mode goes to the trial, whose result comes back to the chooser if it still exists.
 */
#include "apps/settings/SettingsTVResolutionController.h"

#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/setup/KRXBSRManager.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <mutex>

namespace {

// Allocated once and never destroyed, like the trial below, so both outlast any static object that
// might use them at exit. This lock guards replacedTrial().
std::mutex& trialLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

SettingsTVResolutionController::Trial& replacedTrial() {
    static auto* trial = new SettingsTVResolutionController::Trial;
    return *trial;
}

void runTrial(std::vector<pf::Ref<GXDisplayMode>> modes, SettingsTVResolutionController::TrialCompletion completion) {
    SettingsTVResolutionController::Trial trial;
    {
        // The trial is copied under the lock and run after it is released; a trial that called
        // setTrial while the lock was held would block on it, as std::mutex is not recursive.
        std::lock_guard guard(trialLock());
        trial = replacedTrial();
    }
    if (trial) return trial(std::move(modes), std::move(completion));
    KRXBSRManager::sharedInstance()->enterWithModesWithCompletionBlock(std::move(modes), std::move(completion));
}

}  // namespace

void SettingsTVResolutionController::setTrial(Trial trial) {
    std::lock_guard guard(trialLock());
    replacedTrial() = std::move(trial);
}

// The way to get a working chooser: one made by the constructor alone has no menu and does not
// observe the display.
pf::Ref<SettingsTVResolutionController> SettingsTVResolutionController::init() {
    auto screen = pf::make<SettingsTVResolutionController>();
    screen->_setUp();
    return screen;
}

SettingsTVResolutionController::SettingsTVResolutionController() = default;

SettingsTVResolutionController::~SettingsTVResolutionController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    SettingsTearDownMenuScreen(_menuView);
}

void SettingsTVResolutionController::_setUp() {
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingTVResolution"), _menuView, _preview);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsTVResolutionController::_refreshDisplaySettings, GXDisplayManagerConfigurationEnd, nullptr);
    // Comes after the menu exists, as the rebuild also reloads the list, moves the focus and sets
    // the preview text.
    _buildSupportedResolutionList();
}

std::string SettingsTVResolutionController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsTVResolutionController::_buildSupportedResolutionList() {
    auto manager = GXDisplayManager::sharedInstance();
    _resolutionList = manager->allPotentialModes();
    pf::Ref<GXDisplayMode> current = manager->currentMode();
    // The mode in use is always offered, even once the display has stopped listing it.
    if (current && !manager->displayModeSupported(*current)) _resolutionList.push_back(current);
    // 0 is the automatic row and also stands when there is no current mode. Otherwise it is the
    // mode's index plus one: with modes A, B, C and B in use, i is 1 and row 2 is marked.
    _currentSavedSelection = 0;
    if (current && !manager->currentModeIsAuto()) {
        for (size_t i = 0; i < _resolutionList.size(); ++i) {
            if (_resolutionList[i]->isEqual(*current)) {
                _currentSavedSelection = int64_t(i) + 1;
                break;
            }
        }
    }
    // Without a menu only the list of modes and the mark are brought up to date.
    if (!_menuView) return;
    GXListView* list = _menuView->list();
    list->reload();
    // Follows the reload, so that the row is looked for among the new rows, whose number may have
    // changed.
    list->selectRowAtIndexPath(*pf::IndexPath::make(0, int32_t(_currentSavedSelection)));
    std::optional<std::string> instructions;
    if (current)
        instructions = pf::format(SettingsLocalizedString("WQUSettingCurrentTVResolutionText"),
                                  manager->uiStringForDisplayMode(*current));
    _preview->setInstructionTextWithAttributes(instructions, GXThemeInfo::sharedTheme()->promptTextAttributes());
}

void SettingsTVResolutionController::_refreshDisplaySettings(pf::Notification*) {
    // The rebuild is queued on the main thread wherever the notification was posted, and does
    // nothing if the chooser has gone by then.
    pf::Weak<SettingsTVResolutionController> weakThis(this);
    pf::DispatchQueue::main()->async([weakThis] {
        if (auto self = weakThis.strongRef()) self->_buildSupportedResolutionList();
    });
}

void SettingsTVResolutionController::_handleResolutionChangeResultForMode(int64_t result,
                                                                        const pf::Ref<GXDisplayMode>& mode) {
    // Only a refused mode is reported to the user; other results end here without an alert.
    if (result != kSettingsResolutionTrialRefused) return;
    std::string name = mode ? GXDisplayManager::sharedInstance()->uiStringForDisplayMode(*mode) : std::string();
    pf::Ref<SettingsTVResolutionController> protectedThis(this);
    (void)GXOptionAlertControl::postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        SettingsLocalizedString("WQUSettingTVResolution"),
        pf::format(SettingsLocalizedString("WQUSettingFailedResolutionChangeText"), name),
        SettingsLocalizedString("WQUSettingFailedResolutionChangeSubtext"), GXLocalizedString("OK"), std::nullopt,
        std::nullopt, 0, std::string(kSettingsResolutionChangeFailedIdentifier));
}

std::optional<int32_t> SettingsTVResolutionController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_resolutionList.size()) + 1 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsTVResolutionController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    int32_t row = path.row();
    // The comparison is > and not >=, because the automatic row shifts the modes by one: with 3
    // modes the rows run from 0 to 3, and row 3 reads entry 2.
    if (path.section() != 0 || row < 0 || size_t(row) > _resolutionList.size()) return std::nullopt;
    auto item = GXMenuItem::control();
    if (row == 0) item->setText(SettingsLocalizedString("WQUSettingTVResolutionAutoMenuItem"));
    else item->setText(GXDisplayManager::sharedInstance()->uiStringForDisplayMode(*_resolutionList[size_t(row) - 1]));
    if (row == _currentSavedSelection) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

bool SettingsTVResolutionController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 0) return false;
    int32_t row = path->row();
    // Picking the marked row counts as handled but starts no switch.
    if (row == _currentSavedSelection || row < 0 || size_t(row) > _resolutionList.size()) return true;
    if (row == 0) {
        (void)GXDisplayManager::sharedInstance()->setCurrentModeToAuto();
    } else {
        // Held weakly: a chooser popped while the trial ran has no one to tell.
        pf::Weak<SettingsTVResolutionController> weakThis(this);
        // The trial gets its own reference to the mode, so a rebuild of _resolutionList while it
        // runs does not take the mode away.
        runTrial({_resolutionList[size_t(row) - 1]}, [weakThis](int64_t result, pf::Ref<GXDisplayMode> mode) {
            if (auto self = weakThis.strongRef()) self->_handleResolutionChangeResultForMode(result, mode);
        });
    }
    _refreshDisplaySettings();
    return true;
}
