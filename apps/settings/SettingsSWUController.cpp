#include "apps/settings/SettingsSWUController.h"

#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXMainThread.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUDownloadController.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXHiddenSelectionMenuItem.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int32_t kLimitSound = 17;
constexpr const char* kCancelDialog = "UpdateCancel";
constexpr int64_t kCancelAnswer = 1;

pf::Ref<KRXSWUpdateDirector> director() { return KRXSWUpdateDirector::sharedInstance(); }

const KRXSWUDownloadController::TimeKeys& progressLabelKeys() {
    static const KRXSWUDownloadController::TimeKeys keys{
        "WQUSettingUpdateQueued",
        "WQUSettingUpdateProgressTimeHoursLabel",
        "WQUSettingUpdateProgressTimeMinutesLabel",
        "WQUSettingUpdateProgressTimeMinuteLabel",
        "WQUSettingUpdateProgressTimeAlmostDoneLabel",
        "WQUSettingUpdateProgressLabel"};
    return keys;
}

}  // namespace

const std::vector<int32_t>& SettingsSWUController::seedOptionsSequence() {
    static const std::vector<int32_t> sequence{kGXRemoteLeftButton, kGXRemoteLeftButton, kGXRemoteRightButton};
    return sequence;
}

pf::Ref<SettingsSWUController> SettingsSWUController::init() {
    auto screen = pf::make<SettingsSWUController>();
    screen->_setUp();
    return screen;
}

SettingsSWUController::SettingsSWUController() { addLabel(kKRXSWUControllerAllowsUpdateWithoutPromptLabel); }

void SettingsSWUController::registerScreen() {
    SettingsScreens::registerScreen("SettingsSWUController",
                                    [] { return pf::Ref<GXController>(SettingsSWUController::init()); });
}

SettingsSWUController::~SettingsSWUController() {
    for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    if (GXListView* list = _list()) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

void SettingsSWUController::_setUp() {
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setTitle(SettingsLocalizedString("WQUSettingUpdates"));
    pf::Ref<SettingsSWUController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _preview = pf::make<SettingsPreviewView>();
    _preview->setProgressHidden(true);
    _menuView->setPreview(_preview);
    setView(_menuView);
    observe(KRXSWUCheckStarted, &SettingsSWUController::_updateCheckStarted);
    observe(KRXSWUCheckFinished, &SettingsSWUController::_updateCheckFinished);
    observe(KRXSWUDownloadStarted, &SettingsSWUController::_updateDownloadStarted);
    observe(KRXSWUDownloadFinished, &SettingsSWUController::_updateDownloadFinished);
    observe(KRXSWUApplyFailed, &SettingsSWUController::_updateApplyFailed);
    observe(KRXSWUProgress, &SettingsSWUController::_updateProgress);
}

void SettingsSWUController::observe(const char* name, void (SettingsSWUController::*handler)(pf::Notification*)) {
    pf::Weak<SettingsSWUController> weak(this);
    _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, nullptr, nullptr, [weak, handler](pf::Notification* n) {
            if (auto self = weak.strongRef()) (self.get()->*handler)(n);
        }));
}

GXListView* SettingsSWUController::_list() const { return _menuView ? _menuView->list() : nullptr; }

bool SettingsSWUController::_updateRowSelected() const {
    GXListView* list = _list();
    pf::Ref<pf::IndexPath> path = list ? list->selectedIndexPath() : nullptr;
    return path && path->row() == kUpdateRow;
}

std::string SettingsSWUController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

std::optional<int32_t> SettingsSWUController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? kRowCount : 0;
}

std::optional<pf::Ref<GXControl>> SettingsSWUController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                     const pf::IndexPath& path) {
    if (path.row() == kUpdateRow) {
        auto item = pf::make<GXHiddenSelectionMenuItem>();
        item->setText(SettingsLocalizedString("WQUSettingUpdateSoftware"));
        auto updates = director();
        if (updates->isUpdateCheckInProgress() || updates->isUpdateDownloadInProgress())
            item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
        item->setEvents(seedOptionsSequence());
        pf::Weak<SettingsSWUController> weakThis(this);
        item->setHiddenSelectionHandler(
            pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([weakThis](GXControl&) {
                if (auto self = weakThis.strongRef()) self->_seedSoftwareUpdateSettingSelected();
                return true;
            })));
        return pf::Ref<GXControl>(item);
    }
    if (path.row() == kAutoApplyRow) {
        auto item = pf::make<GXMenuItem>();
        item->setText(SettingsLocalizedString("WQUSettingUpdatesAutoApply"));
        bool on = KRXSettingsFacade::sharedInstance()->automaticallyApplySoftwareUpdates();
        item->setRightJustifiedText(SettingsLocalizedString(on ? "WQUSettingOn" : "WQUSettingOff"));
        return pf::Ref<GXControl>(item);
    }
    return std::nullopt;
}

bool SettingsSWUController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_preview) return false;
    std::optional<std::string> instructions;
    if (path->row() == kAutoApplyRow)
        instructions = SettingsLocalizedString(KRXSettingsFacade::sharedInstance()->automaticallyApplySoftwareUpdates()
                                                   ? "WQUSettingUpdatesAutoApplyOnText"
                                                   : "WQUSettingUpdatesAutoApplyOffText");
    _preview->setInstructionTextWithAttributes(instructions, GXThemeInfo::sharedTheme()->promptTextAttributes());
    _showHideProgressUI();
    return true;
}

bool SettingsSWUController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->row() == kAutoApplyRow) {
        auto facade = KRXSettingsFacade::sharedInstance();
        facade->setAutomaticallyApplySoftwareUpdates(!facade->automaticallyApplySoftwareUpdates());
        _reloadList();
        return true;
    }
    if (path->row() == kUpdateRow) {
        _softwareUpdate(false);
        return true;
    }
    return false;
}

void SettingsSWUController::_seedSoftwareUpdateSettingSelected() {
    if (auto* checker = KRXSWUCheckerInterface::shared()) checker->emitConfiguration();
    _softwareUpdate(true);
}

void SettingsSWUController::_softwareUpdate(bool showOptions) {
    if (KRXDevice::isStoreDemoMode() && !showOptions) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    _updateDownloadPercentage = 0;
    auto updates = director();
    if (updates->isUpdateCheckInProgress()) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    if (!updates->isUpdateDownloadInProgress()) {
        updates->startManualUpdateCheck(showOptions);
        return;
    }
    // The dialog runs its own loop; the screen stays alive until it answers.
    pf::Ref<SettingsSWUController> protectedThis(this);
    _showingCancelDialog = true;
    int64_t answer = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            localizedStoreString("SWUpdateConfirmTitle"), localizedStoreString("SWUpdateCancelText"), std::nullopt,
            localizedStoreString("SWUpdateCancelMenuItemContinue"), localizedStoreString("SWUpdateCancelMenuItemCancel"),
            std::nullopt, 0, std::string(kCancelDialog), -1, true, -1);
    _showingCancelDialog = false;
    if (answer != kCancelAnswer) return;
    updates->cancelUpdates();
    _reloadList();
}

void SettingsSWUController::_showHideProgressUI() {
    if (!_preview) return;
    auto updates = director();
    bool queued = updates->isUpdateDownloadQueued();
    if (!(updates->isUpdateDownloadInProgress() || queued) || !_updateRowSelected()) {
        _preview->setProgressHidden(true);
        return;
    }
    if (_preview->isProgressHidden() && _updateDownloadPercentage == 0) {
        _preview->setProgressLabelWithAttributes(
            SettingsLocalizedString(queued ? "WQUSettingUpdateQueued" : "WQUSettingUpdateProgressLabel"),
            GXThemeInfo::sharedTheme()->syncProgressMainAttributes());
        _preview->setProgressPercentage(0);
    }
    _preview->setProgressHidden(false);
}

void SettingsSWUController::_reloadList() {
    if (GXListView* list = _list()) list->reload();
    _showHideProgressUI();
}

void SettingsSWUController::reloadLater() {
    pf::Ref<SettingsSWUController> self(this);
    KRXPerformBlockOnMainThread([self] { self->_reloadList(); });
}

std::string SettingsSWUController::progressLabelText(double seconds, bool queued, float percentage) {
    bool almostDone = int64_t(seconds) > 0 && percentage > 0;
    auto text = KRXSWUDownloadController::timeTextFor(seconds, queued, almostDone, progressLabelKeys());
    return pf::format(SettingsLocalizedString(text.key), text.number);
}

void SettingsSWUController::_updateCheckStarted(pf::Notification* notification) {
    if (!notification->userInfo()[KRXSWUCheckAutoCheckKey].boolValue()) _reloadList();
}

void SettingsSWUController::_updateCheckFinished(pf::Notification* notification) {
    if (!notification->userInfo()[KRXSWUCheckAutoCheckKey].boolValue()) reloadLater();
}

void SettingsSWUController::_updateDownloadStarted(pf::Notification*) { _reloadList(); }

void SettingsSWUController::_updateDownloadFinished(pf::Notification*) {
    if (_showingCancelDialog) GXDialog::dismissDialogWithIdentifier(kCancelDialog);
    reloadLater();
}

void SettingsSWUController::_updateApplyFailed(pf::Notification*) { reloadLater(); }

void SettingsSWUController::_updateProgress(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    _updateDownloadPercentage = float(info[KRXSWUProgressAmountKey].doubleValue());
    if (!_preview) return;
    _preview->setProgressPercentage(_updateDownloadPercentage);
    _preview->setProgressLabelWithAttributes(
        progressLabelText(info[KRXSWUProgressTimeKey].doubleValue(), info[KRXSWUProgressQueuedKey].boolValue(),
                          _updateDownloadPercentage),
        GXThemeInfo::sharedTheme()->syncProgressMainAttributes());
    _preview->setNeedsLayout();
}
