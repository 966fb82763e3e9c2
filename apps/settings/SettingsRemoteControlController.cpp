#include "apps/settings/SettingsRemoteControlController.h"

#include "accounts/KRXLanshareEnablingInterface.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsRemoteLearningController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsTapdeckPINEntryController.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "sharing/library/KRXLanshareAccountCreationController.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "shell/services/TVPeripheralManager.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

constexpr int32_t kKeyboardOriginator = 2;
constexpr uint32_t kOriginatorRemoteBit = 4;
constexpr int32_t kLimitSound = 18;
constexpr int kRemoteNameHistoryItems = 20;
constexpr const char* kPairedRemoteRemoveDialogTag = "WQUSettingsPairedRemoteRemoveDialogTag";

KRXHIDSystemClientInterface* receiver() { return KRXHIDSystemClientInterface::shared(); }

pf::Value learnedRemotes() {
    auto* client = receiver();
    pf::Value remotes = client ? client->remotes() : pf::Value();
    return remotes.isArray() ? remotes : pf::Value(pf::Value::Array{});
}

pf::Value tapdecks(bool paired) {
    auto* manager = KRXTapdeckManagerInterface::shared();
    pf::Value list = manager ? (paired ? manager->pairedTapdecks() : manager->pairableTapdecks()) : pf::Value();
    return list.isArray() ? list : pf::Value(pf::Value::Array{});
}

std::string filled(const char* key, const std::string& value) { return pf::format(SettingsLocalizedString(key), value); }

void removeFromStack(GXController& controller) {
    if (GXControllerStack* stack = controller.stack()) stack->removeController(pf::Ref<GXController>(&controller));
}

pf::Ref<GXControl> divider(const char* key) {
    auto header = pf::make<GXHorizontalDividerControl>();
    header->setLabel(SettingsLocalizedString(key));
    header->setDrawsLine(true);
    return header;
}

}  // namespace

void SettingsRemoteControlController::registerScreen() {
    SettingsScreens::registerScreen("SettingsRemoteControlController",
                                    [] { return pf::Ref<GXController>(pf::make<SettingsRemoteControlController>()); });
}

void SettingsRemoteControlController::initialize() {
    static bool done = false;
    if (done) return;
    done = true;
    auto history = GXTextEntryHistory::sharedInstance();
    history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kSettingsTextEntryHistoryClient,
                                                                     {kSettingsLearnRemoteNameBehavior},
                                                                     kRemoteNameHistoryItems);
    const pf::Value remotes = learnedRemotes();
    for (size_t i = 0; i < remotes.count(); ++i)
        if (remotes[i]["name"].isString())
            history->setHistoryItem(remotes[i]["name"].stringValue(), {kSettingsTextEntryHistoryClient},
                                    {kSettingsLearnRemoteNameBehavior});
}

SettingsRemoteControlController::SettingsRemoteControlController()
    : _menuView(pf::make<GXMediaMenuView>()), _preview(pf::make<SettingsPreviewView>()) {
    initialize();
    _menuView->setTitle(SettingsLocalizedString("WQUSettingRemoteControl"));
    pf::Ref<SettingsRemoteControlController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _menuView->setPreview(_preview);
    setView(_menuView);
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {GXRemotePairingSucceededNotification, GXRemoteReadyForPairingNotification,
                             GXRemotePairingRemovedNotification, GXPairRemoteNotification, GXUnpairRemoteNotification})
        center->addObserverSelectorNameObject(this, &SettingsRemoteControlController::_pairingUpdate, name, nullptr);
}

SettingsRemoteControlController::~SettingsRemoteControlController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (GXListView* list = _menuView->list()) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

void SettingsRemoteControlController::_pairingUpdate(pf::Notification*) { _reload(); }

void SettingsRemoteControlController::_reload() {
    if (GXListView* list = _menuView->list()) list->reload();
}

void SettingsRemoteControlController::wasExhumed() {
    _reload();
    GXViewController::wasExhumed();
}

std::string SettingsRemoteControlController::accessibilityLabel() const { return _menuView->accessibilityLabel(); }

bool SettingsRemoteControlController::_showOtherRemotesSectionDivider() const { return learnedRemotes().count() > 0; }
bool SettingsRemoteControlController::_havePairableRemotes() const { return tapdecks(false).count() > 0; }
bool SettingsRemoteControlController::_havePairedRemotes() const { return tapdecks(true).count() > 0; }
bool SettingsRemoteControlController::_showPairableOrPairedRemotes() const {
    return _havePairableRemotes() || _havePairedRemotes();
}

SettingsRemoteControlController::Section SettingsRemoteControlController::logicalSection(int32_t visibleSection) const {
    if (visibleSection <= 0) return kMainSection;
    if (visibleSection == 1 && _showPairableOrPairedRemotes()) return kRemoteAppsSection;
    return kLearnedRemotesSection;
}

std::optional<int32_t> SettingsRemoteControlController::numberOfSectionsInList(GXListView&) {
    return 1 + (_showPairableOrPairedRemotes() ? 1 : 0) + (_showOtherRemotesSectionDivider() ? 1 : 0);
}

std::optional<int32_t> SettingsRemoteControlController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    switch (logicalSection(section)) {
    case kMainSection: return _showOtherRemotesSectionDivider() ? 2 : 3;
    case kRemoteAppsSection: return int32_t(tapdecks(false).count() + tapdecks(true).count());
    case kLearnedRemotesSection: return int32_t(learnedRemotes().count() + 1);
    }
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsRemoteControlController::listSectionHeaderForSection(GXListView&,
                                                                                             int32_t section) {
    switch (logicalSection(section)) {
    case kMainSection: return std::nullopt;
    case kRemoteAppsSection: return divider("WQUPINPairedRemoteDividerLabel");
    case kLearnedRemotesSection: return divider("WQULearningRemoteDividerLabel");
    }
    return std::nullopt;
}

std::optional<pf::Ref<GXControl>> SettingsRemoteControlController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = pf::make<GXMenuItem>();
    const int32_t row = path.row();
    switch (logicalSection(path.section())) {
    case kMainSection: {
        if (row == 0) {
            const bool paired = receiver() && receiver()->isPairedWithZeltoRemote();
            item->setText(SettingsLocalizedString(paired ? "WQUSettingUnpairRemote" : "WQUSettingPairRemote"));
        } else if (row == 1) {
            item->setText(SettingsLocalizedString("WQUSettingRemoteApp"));
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        } else {
            item->setText(SettingsLocalizedString("WQUSettingLearn"));
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        }
        break;
    }
    case kRemoteAppsSection: {
        const pf::Value pairable = tapdecks(false), paired = tapdecks(true);
        const size_t index = size_t(row);
        if (index < pairable.count()) {
            item->setText(pairable[index][GXTapdeckDisplayNameKey].stringValue());
            item->setRightJustifiedText(SettingsLocalizedString("WQUPairWithTapdeckPairText"));
        } else if (index - pairable.count() < paired.count()) {
            item->setText(paired[index - pairable.count()][GXTapdeckDisplayNameKey].stringValue());
            item->addAccessoryOfType(kGXMenuItemAccessorySyncLink);
        } else {
            item->setText(SettingsLocalizedString("WQUTapdeckInstructionsLabel"));
            item->setDimmed(true);
        }
        break;
    }
    case kLearnedRemotesSection: {
        if (row == 0) {
            item->setText(SettingsLocalizedString("WQUSettingLearn"));
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        } else {
            const pf::Value remotes = learnedRemotes();
            if (size_t(row - 1) < remotes.count()) item->setText(remotes[size_t(row - 1)]["name"].stringValue());
        }
        break;
    }
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsRemoteControlController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    pf::IRef<GXImageProxy> proxy = SettingsPreviewView::defaultProductImageProxy();
    pf::Point offset{0, 0};
    pf::Size scale{1, 1};
    pf::Ref<KRXImage> overlay;
    float imageReflection = 0;
    std::optional<std::string> instructions;
    const int32_t row = path->row();
    switch (logicalSection(path->section())) {
    case kMainSection:
        if (row == 0) {
            overlay = KRXResourceImageProxy::imageProxyWithImageNameImageType("Remote", "png")->imageForImageSize(
                GXImageSize(0));
            instructions = SettingsLocalizedString("WQUSettingRemoteInstructions");
        } else if (row == 1) {
            proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType("RemoteAppIcon", "png");
            offset = {0.27, 0};
            scale = {0.9, 0.9};
            imageReflection = 0.25f;
            instructions = SettingsLocalizedString("WQUSettingRemoteAppInstructionsText");
        } else {
            instructions = SettingsLocalizedString("WQULearningRemoteInstructionsText");
        }
        break;
    case kRemoteAppsSection: {
        const pf::Value pairable = tapdecks(false), paired = tapdecks(true);
        const size_t index = size_t(row);
        if (index < pairable.count())
            instructions = filled("WQUPINPairableRemoteInstructionsText", pairable[index][GXTapdeckDisplayNameKey].stringValue());
        else if (index - pairable.count() < paired.count())
            instructions = filled("WQUPINPairedRemoteInstructionsText",
                                  paired[index - pairable.count()][GXTapdeckDisplayNameKey].stringValue());
        else
            instructions = std::string();
        break;
    }
    case kLearnedRemotesSection:
        if (row == 0) instructions = SettingsLocalizedString("WQULearningRemoteInstructionsText");
        break;
    }
    _preview->setImageProxyWithOffsetScale(proxy, offset, scale);
    _preview->setImageReflectionAmount(imageReflection);
    _preview->setOverlayImageWithOffsetScale(overlay, {0.655, 0.1574}, {0.57, 0.57});
    _preview->setOverlayReflectionAmount(0);
    _preview->setInstructionTextWithAttributes(instructions, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

bool SettingsRemoteControlController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    pf::Ref<SettingsRemoteControlController> protectedThis(this);
    const int32_t row = path->row();
    switch (logicalSection(path->section())) {
    case kMainSection:
        if (row == 0) _handleZeltoRemoteSettingSelected();
        else if (row == 1) _handleRemoteAppItemSelected();
        else _handle3rdPartyRemoteSettingSelectedAtRow(0);
        return true;
    case kRemoteAppsSection: {
        const pf::Value pairable = tapdecks(false);
        if (size_t(row) < pairable.count()) {
            auto pin = SettingsTapdeckPINEntryController::initWithTapdeckInfo(pairable[size_t(row)]);
            if (pin && stack()) stack()->pushController(pin);
        } else {
            _handlePairedRemoteSettingSelectedAtRow(row);
        }
        return true;
    }
    case kLearnedRemotesSection:
        _handle3rdPartyRemoteSettingSelectedAtRow(row);
        return true;
    }
    return false;
}

// The maker's remote

void SettingsRemoteControlController::_handleZeltoRemoteSettingSelected() {
    GXApplicationInterface* application = GXApplicationInterface::shared();
    GXEvent* event = application ? application->currentEvent() : nullptr;
    // Pairing is never toggled from a keyboard: the keyboard's user may not hold the remote.
    if (event && (event->originator() & ~kOriginatorRemoteBit) == kKeyboardOriginator) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    auto* client = receiver();
    if (!client) return;
    // The pairing and unpairing counters are kept by the peripheral manager when the receiver
    // reports the change, so that one change is counted once.
    const bool wasPaired = client->isPairedWithZeltoRemote();
    if (wasPaired)
        client->unpairZeltoRemote();
    else
        client->pairZeltoRemote();
    // The row follows the request at once; the receiver's report reloads the list later.
    if (auto* item = dynamic_cast<GXMenuItem*>(_menuView->list()->visibleRowAtIndexPath(*pf::IndexPath::make(0, 0))))
        item->setText(SettingsLocalizedString(wasPaired ? "WQUSettingPairRemote" : "WQUSettingUnpairRemote"));
}

// Remote apps

void SettingsRemoteControlController::_handleRemoteAppItemSelected() {
    auto dialog = pf::make<GXModalOptionDialog>(true);
    dialog->setCancelIndex(1);
    dialog->setTitle(SettingsLocalizedString("WQUSettingRemoteApp"));
    auto* lanshare = KRXLanshareEnablingInterface::shared();
    if (lanshare && lanshare->lnsGroupID()) {
        dialog->setPrimaryInfoText(SettingsLocalizedString("WQUSettingRemoteAppLNSOnText"));
        dialog->addOptionTextIsDefault(GXLocalizedString("OK"), true);
        (void)dialog->runModal();
        return;
    }
    dialog->setPrimaryInfoText(SettingsLocalizedString("WQUSettingRemoteAppLNSOffText"));
    dialog->addOptionTextIsDefault(SettingsLocalizedString("WQUSettingRemoteAppTurnLNSOn"), true);
    dialog->addOptionText(GXLocalizedString("Cancel"));
    if (dialog->runModal() != 0) return;
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->pushController(pf::make<KRXLanshareAccountCreationController>());
}

void SettingsRemoteControlController::_handlePairedRemoteSettingSelectedAtRow(int32_t row) {
    const pf::Value pairable = tapdecks(false), paired = tapdecks(true);
    const size_t index = size_t(row) - pairable.count();
    if (row < 0 || size_t(row) < pairable.count() || index >= paired.count()) return;  // the instructions row
    const pf::Value& app = paired[index];
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTag(kPairedRemoteRemoveDialogTag);
    dialog->setTitle(filled("WQUUnpairWithTapdeckTitle", app[GXTapdeckDisplayNameKey].stringValue()));
    dialog->setHeaderWidthFactor(1.8f);
    dialog->setPrimaryInfoText(SettingsLocalizedString("WQUUnpairWithTapdeckDescription"));
    dialog->addOptionText(GXLocalizedString("Cancel"));
    dialog->addOptionText(SettingsLocalizedString("WQUUnpairWithTapdeckRemoveButton"));
    dialog->setUserInfo(pf::Value::dictionary({{GXTapdeckServiceNameKey, app[GXTapdeckServiceNameKey]}}));
    dialog->setActionSelectorTarget(&SettingsRemoteControlController::_removePairedRemoteDialogOptionSelected, this);
    if (stack()) stack()->pushController(dialog);
}

void SettingsRemoteControlController::_removePairedRemoteDialogOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsRemoteControlController> protectedThis(this);
    removeFromStack(dialog);
    if (dialog.tagString() != kPairedRemoteRemoveDialogTag || dialog.selectedIndex() != 1) return;
    if (auto* manager = KRXTapdeckManagerInterface::shared())
        manager->removePairedTapdeck(dialog.userInfo()[GXTapdeckServiceNameKey].stringValue());
    _reload();
}

// Learned remotes

void SettingsRemoteControlController::_handle3rdPartyRemoteSettingSelectedAtRow(int32_t row) {
    if (row == 0) {
        auto dialog = pf::make<GXOptionDialog>();
        dialog->setTitle(SettingsLocalizedString("WQULearnRemoteLearnRemote"));
        dialog->setPrimaryInfoText(SettingsLocalizedString("WQULearnRemoteIntroMessage"));
        dialog->setHeaderWidthFactor(2.0f);
        dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteOptionBegin"));
        dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteOptionCancel"));
        dialog->setActionSelectorTarget(&SettingsRemoteControlController::_openingMessageOptionSelected, this);
        if (stack()) stack()->pushController(dialog);
        return;
    }
    const pf::Value remotes = learnedRemotes();
    if (row < 1 || size_t(row - 1) >= remotes.count()) {
        // The receiver's list got shorter since the row was made: there is no remote to offer.
        _reload();
        return;
    }
    const pf::Value& remote = remotes[size_t(row - 1)];
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTitle(filled("WQULearnRemoteOptionTitle", remote["name"].stringValue()));
    dialog->setUserInfo(remote);
    dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteOptionRenameRemote"));
    dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteOptionDeleteRemote"));
    dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteBasicSetup"));
    dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteExtendedSetup"));
    dialog->setActionSelectorTarget(&SettingsRemoteControlController::_learnRemoteOptionSelected, this);
    if (stack()) stack()->pushController(dialog);
}

void SettingsRemoteControlController::_openingMessageOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsRemoteControlController> protectedThis(this);
    if (dialog.selectedIndex() == 0 && stack()) stack()->pushController(pf::make<SettingsRemoteLearningController>());
    removeFromStack(dialog);
}

void SettingsRemoteControlController::_learnRemoteOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsRemoteControlController> protectedThis(this);
    pf::Ref<GXOptionDialog> protectedDialog(&dialog);
    auto* client = receiver();
    if (!client) return;
    const pf::Value remote = dialog.userInfo();
    const std::string name = remote["name"].stringValue();
    switch (dialog.selectedIndex()) {
    case 0: {
        std::optional<std::string> renamed = SettingsRemoteLearningController::runRemoteNameDialog(name);
        if (!renamed || renamed->empty()) return;
        dialog.setTitle(filled("WQULearnRemoteOptionTitle", *renamed));
        client->setNameOfRemote(*renamed, remote);
        pf::Value updated = remote;
        updated.setObjectForKey(*renamed, "name");
        dialog.setUserInfo(updated);
        _reload();
        return;
    }
    case 1: {
        GXControllerStack* dialogStack = dialog.stack();
        removeFromStack(dialog);
        const int64_t confirmed = GXOptionAlertControl::postDeleteConfirmationWithNameIdentifier(
            filled("WQULearnRemoteOptionTitle", name), std::string("DeleteRemoteModalIdentifier"));
        if (confirmed != 0) {
            client->deleteRemote(remote);
            GXUsageReporter::incrementScalarKey("com.zelto.vimmera.remote.thirdparty.unpaired");
            _reload();
        } else if (dialogStack) {
            dialogStack->pushController(protectedDialog);
        }
        return;
    }
    case 2:
    case 3: {
        auto learning = pf::make<SettingsRemoteLearningController>();
        learning->setRemoteSetToEditForExtendedCodes(remote, dialog.selectedIndex() == 3);
        if (stack()) stack()->pushController(learning);
        return;
    }
    default: return;
    }
}
