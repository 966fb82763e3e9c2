#include "apps/settings/SettingsMelviraController.h"

#include "apps/settings/SettingsDeviceNameController.h"
#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsOlventSecurityController.h"
#include "apps/settings/SettingsParentalControlsViewController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "radio/service/PFDeviceInterface.h"
#include "receiver/KRXMelviraManager.h"
#include "receiver/KRXMelviraSpeakerRows.h"
#include "receiver/KRXSliderMenuItemView.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr int32_t kSettingsSection = 0;
constexpr int32_t kSpeakersSection = 1;
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLimitSound = 17;
constexpr int32_t kHiddenAccessMode = 1;
constexpr int32_t kAskAccessMode = 2;
constexpr const char* kCRDModeTypeNotification = "CRDMode.Type";
constexpr const char* kDefaultRouteCacheKey = "default";

pf::Ref<KRXSettingsFacade> facade() { return KRXSettingsFacade::sharedInstance(); }
KRXMelviraManagerInterface* speakers() { return KRXMelviraManagerInterface::shared(); }

int32_t crdAccessMode() {
    return GXParentalControlManager::sharedInstance()->accessModeForApplianceCategoryIdentifier(
        kSETTINGSApplianceIdentifier, kSettingsOlventCRDCategory);
}
bool restrictionsOn() { return GXParentalControlManager::sharedInstance()->accessControlEnabled(); }

std::string onOff(bool on) { return GXLocalizedString(on ? "On" : "Off"); }

// How a sender proves itself, as the security row shows it; none when nothing is asked.
std::optional<std::string> securityValue() {
    auto settings = facade();
    std::optional<std::string> value;
    if (settings->melviraPasswordIsEnabled()) value = GXLocalizedString("OlventSecurityPasswordItem");
    else if (settings->melviraPinModeIsEnabled()) value = GXLocalizedString("OlventSecurityOnscreenCodeItem");
    if (!settings->olventVerifyDevicesIsEnabled()) return value;
    if (!value) return GXLocalizedString("OlventSecurityVerified");
    return pf::format(GXLocalizedString("OlventSecurityVerifiedAndRestrictedFormat"), *value);
}

const char* securityFocusKey() {
    auto settings = facade();
    bool verify = settings->olventVerifyDevicesIsEnabled();
    if (settings->melviraPasswordIsEnabled())
        return verify ? "OlventSecurityVerifyDeviceAndPasswordInstructionalText" : "OlventPasscodeInstructionalText";
    if (settings->melviraPinModeIsEnabled())
        return verify ? "OlventSecurityVerifyDeviceAndOnscreenCodeInstructionalText" : "OlventPINInstructionalText";
    return verify ? "OlventSecurityVerifyDeviceInstructionalText" : "OlventNoSecurityInstructionalText";
}

}  // namespace

pf::Ref<SettingsMelviraController> SettingsMelviraController::init() {
    auto screen = pf::make<SettingsMelviraController>();
    screen->_setUp();
    return screen;
}

SettingsMelviraController::SettingsMelviraController() = default;

void SettingsMelviraController::registerScreen() {
    SettingsScreens::registerScreen("SettingsMelviraController",
                                    [] { return pf::Ref<GXController>(SettingsMelviraController::init()); });
}

SettingsMelviraController::~SettingsMelviraController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    SettingsTearDownMenuScreen(_menuView);
}

void SettingsMelviraController::_setUp() {
    _speakersEnabled = !KRXDevice::isStoreDemoMode();
    SettingsSetUpMenuScreen(*this, GXLocalizedString("MelviraTitle"), _menuView, _preview);
    SettingsShowOlventIcon(*_preview);
    if (!_speakersEnabled) return;
    if (auto* manager = speakers()) _sortedSpeakers = manager->pickableSpeakers();
    auto center = pf::NotificationCenter::defaultCenter();
    using C = SettingsMelviraController;
    center->addObserverSelectorNameObject(this, &C::_reloadOlventSpeakers, KRXMelviraSpeakerUpdateNotification, nullptr);
    center->addObserverSelectorNameObject(this, &C::_speakerWillBeSelected, KRXMelviraSpeakerWillBeSelectedNotification,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &C::_speakerWasSelected, KRXMelviraSpeakerWasSelectedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &C::_speakerSelectionWasCanceled,
                                          KRXMelviraSpeakerUserCanceledSelectionNotification, nullptr);
    center->addObserverSelectorNameObject(this, &C::_CRDPreferenceChanged, kCRDModeTypeNotification, nullptr);
}

void SettingsMelviraController::_reload() {
    if (_menuView) _menuView->list()->reload();
}

std::string SettingsMelviraController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsMelviraController::wasPushed() {
    GXViewController::wasPushed();
    if (auto* manager = _speakersEnabled ? speakers() : nullptr) manager->setDiscoveryActiveForVisibleList(true);
}

void SettingsMelviraController::wasPopped() {
    GXViewController::wasPopped();
    if (auto* manager = _speakersEnabled ? speakers() : nullptr) manager->setDiscoveryActiveForVisibleList(false);
}

void SettingsMelviraController::wasExhumed() {
    GXViewController::wasExhumed();
    _reload();
}

bool SettingsMelviraController::_crdModeItemHidden() const {
    return restrictionsOn() && crdAccessMode() == kHiddenAccessMode;
}

int32_t SettingsMelviraController::_itemForRow(int32_t row) const {
    return _crdModeItemHidden() && row >= kCRDModeItem ? row + 1 : row;
}

std::optional<int32_t> SettingsMelviraController::numberOfSectionsInList(GXListView&) {
    return _speakersEnabled ? 2 : 1;
}

std::optional<int32_t> SettingsMelviraController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kSettingsSection) return _crdModeItemHidden() ? kItemCount - 1 : kItemCount;
    if (section == kSpeakersSection && _speakersEnabled) return int32_t(_sortedSpeakers.size());
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsMelviraController::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (section != kSpeakersSection) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(GXLocalizedString("MelviraSpeakersDividerLabel"));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsMelviraController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                         const pf::IndexPath& path) {
    pf::Ref<GXControl> item;
    if (path.section() == kSettingsSection) item = _settingsItemForRow(path.row());
    else if (path.section() == kSpeakersSection) item = _speakerItemForRow(path.row());
    if (!item) return std::nullopt;
    return item;
}

pf::Ref<GXControl> SettingsMelviraController::_settingsItemForRow(int32_t row) {
    int32_t count = _crdModeItemHidden() ? kItemCount - 1 : kItemCount;
    if (row < 0 || row >= count) return nullptr;
    int32_t item = _itemForRow(row);
    auto settings = facade();
    bool receiverOn = settings->melviraIsEnabled();
    auto menuItem = pf::make<GXRetailHiddenMenuItem>();
    std::optional<std::string> value;
    switch (item) {
        case kOlventItem:
            menuItem->setText(GXLocalizedString("OlventItem"));
            value = onOff(receiverOn);
            break;
        case kCRDModeItem:
            menuItem->setText(GXLocalizedString("OlventCRDModeItem"));
            value = onOff(settings->olventCRDModeType() == 1);
            menuItem->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            menuItem->setDimmed(!receiverOn);
            break;
        case kPreferCloudItem:
            menuItem->setText(GXLocalizedString("OlventPreferCloudItem"));
            value = settings->olventPreferCloudPlayback() ? GXLocalizedString("OlventPreferCloudAutoValue") : onOff(false);
            break;
        case kNameItem:
            menuItem->setText(GXLocalizedString("OlventNameItem"));
            value = PFDeviceInterface::currentHWDeviceName();
            menuItem->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            break;
        case kSecurityItem:
            menuItem->setText(GXLocalizedString("OlventSecurityTitle"));
            value = securityValue();
            menuItem->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            menuItem->setDimmed(!receiverOn);
            break;
        default: return nullptr;
    }
    menuItem->setRightJustifiedText(value);
    // In store demo mode the row keeps this behind the access sequence and only refuses.
    pf::Weak<SettingsMelviraController> weakThis(this);
    menuItem->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithInvocation([weakThis, row](GXControl&) {
            if (auto self = weakThis.strongRef()) self->_handleSettingsItemSelectedForRow(row);
            return true;
        })));
    return menuItem;
}

pf::Ref<GXControl> SettingsMelviraController::_speakerItemForRow(int32_t row) {
    auto* manager = speakers();
    if (!manager || row < 0 || size_t(row) >= _sortedSpeakers.size()) return nullptr;
    const pf::Value& speaker = _sortedSpeakers[size_t(row)];
    bool isDefault = manager->speakerIsDefaultRoute(speaker);
    std::string uid = KRXMelviraManager::speakerUIDForInfo(speaker);
    std::string key = isDefault ? kDefaultRouteCacheKey : uid;
    pf::Ref<KRXSliderMenuItemView> item;
    if (auto cached = _rowItemCache.find(key); cached != _rowItemCache.end()) {
        item = cached->second;
        item->prepareForReuse();
    } else {
        if (_rowItemCache.size() >= kRowCacheLimit) _rowItemCache.clear();
        item = pf::make<KRXSliderMenuItemView>();
        _rowItemCache[key] = item;
    }
    item->setText(manager->speakerNameForInfo(speaker));
    item->setIdentifier(uid);
    if (KRXMelviraManager::speakerHasPassword(speaker) || KRXMelviraManager::speakerHasPINCode(speaker))
        item->addAccessoryOfType(kKRXSliderAccessoryLock);
    bool chosenHere = _selectedSpeakerIsConnecting && !_selectedSpeakerInfo.isNull() &&
                      KRXMelviraManager::speakerUIDForInfo(_selectedSpeakerInfo) == uid;
    if (chosenHere) item->addAccessoryOfType(kKRXSliderAccessorySpinner);
    else if (manager->speakerIsSelected(speaker)) KRXMelviraConfigureSelectedSpeakerSliderMenuItem(*item);
    item->addAccessoryOfType(isDefault || KRXMelviraManager::speakerSupportsOlventVideo(speaker) ? kKRXSliderAccessoryTV
                                                                                                 : kKRXSliderAccessorySpeaker);
    return item;
}

bool SettingsMelviraController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kSettingsSection) _handleSettingsItemSelectedForRow(path->row());
    else if (path->section() == kSpeakersSection) _handleSpeakerItemSelectedForRow(path->row());
    else return false;
    return true;
}

void SettingsMelviraController::_handleSettingsItemSelectedForRow(int32_t row) {
    pf::Ref<SettingsMelviraController> protectedThis(this);
    auto settings = facade();
    bool receiverOn = settings->melviraIsEnabled();
    switch (_itemForRow(row)) {
        case kOlventItem:
            GXSoundHandler::playSound(kSelectionSound);
            settings->setMelviraIsEnabled(!receiverOn);
            break;
        case kCRDModeItem:
            if (!receiverOn) return GXSoundHandler::playSound(kLimitSound);
            _pushCRDMode();
            break;
        case kPreferCloudItem:
            GXSoundHandler::playSound(kSelectionSound);
            settings->setOlventPreferCloudPlayback(!settings->olventPreferCloudPlayback());
            break;
        case kNameItem:
            if (stack()) stack()->pushController(SettingsDeviceNameController::init());
            break;
        case kSecurityItem:
            if (!receiverOn) return GXSoundHandler::playSound(kLimitSound);
            if (stack()) stack()->pushController(SettingsOlventSecurityController::init());
            break;
        default: return;
    }
    _reload();
}

void SettingsMelviraController::_pushCRDMode() {
    pf::Ref<GXController> screen = SettingsScreens::makeScreen("SettingsOlventCRDModeController");
    if (!screen || !stack()) return;
    if (restrictionsOn() && crdAccessMode() == kAskAccessMode) {
        // Fails closed: without the passcode screen the guarded screen does not open.
        auto* passcodes = GXParentalControlsPasscodeControllerInterface::shared();
        if (!passcodes) return;
        screen = passcodes->passcodeEntryControllerGuardingHideDigits(screen, true);
        if (!screen) return;
    }
    stack()->pushController(screen);
}

void SettingsMelviraController::_handleSpeakerItemSelectedForRow(int32_t row) {
    auto* manager = speakers();
    if (!manager || row < 0 || size_t(row) >= _sortedSpeakers.size()) return;
    pf::Value speaker = _sortedSpeakers[size_t(row)];
    if (manager->speakerIsSelected(speaker)) return GXSoundHandler::playSound(kLimitSound);
    GXSoundHandler::playSound(kSelectionSound);
    _selectedSpeakerInfo = speaker;
    _selectedSpeakerIsConnecting = true;
    _reload();
    pf::Ref<SettingsMelviraController> protectedThis(this);
    manager->selectRoute(speaker);
}

bool SettingsMelviraController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!_preview) return false;
    std::optional<std::string> text;
    if (path && path->section() == kSettingsSection) text = _focusTextForItem(_itemForRow(path->row()));
    else if (path && path->section() == kSpeakersSection) text = _speakerFocusText();
    _preview->setInstructionTextWithAttributes(text, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

std::optional<std::string> SettingsMelviraController::_focusTextForItem(int32_t item) const {
    switch (item) {
        case kOlventItem: return GXLocalizedString("OlventInstructionalText");
        case kCRDModeItem: return GXLocalizedString("OlventCRDModeInstructionalText");
        case kPreferCloudItem:
            return GXLocalizedString(facade()->olventPreferCloudPlayback() ? "OlventPreferCloudAutoInstructionalText"
                                                                           : "OlventPreferCloudOffInstructionalText");
        case kNameItem: return GXLocalizedString("OlventNameInstructionalText");
        case kSecurityItem: return GXLocalizedString(securityFocusKey());
        default: return std::nullopt;
    }
}

std::optional<std::string> SettingsMelviraController::_speakerFocusText() const {
    auto* manager = speakers();
    if (!manager) return std::nullopt;
    for (const pf::Value& speaker : manager->pickableSpeakers()) {
        if (!manager->speakerIsSelected(speaker)) continue;
        std::string name = manager->speakerNameForInfo(speaker);
        if (name.empty()) return std::nullopt;
        return pf::format(GXLocalizedString(manager->speakerIsDefaultRoute(speaker) ? "OlventLocalText" : "OlventRedirectedText"),
                          name);
    }
    return std::nullopt;
}

void SettingsMelviraController::_reloadOlventSpeakers(pf::Notification*) {
    if (auto* manager = speakers()) _sortedSpeakers = manager->pickableSpeakers();
    _reload();
}

void SettingsMelviraController::_speakerWillBeSelected(pf::Notification*) {
    _selectedSpeakerIsConnecting = true;
    _reload();
}

void SettingsMelviraController::_speakerWasSelected(pf::Notification*) {
    _selectedSpeakerIsConnecting = false;
    _reload();
}

void SettingsMelviraController::_speakerSelectionWasCanceled(pf::Notification*) {
    _selectedSpeakerIsConnecting = false;
    _reload();
}

void SettingsMelviraController::_CRDPreferenceChanged(pf::Notification*) {
    if (_menuView) _menuView->list()->reloadItemAtIndexPath(*pf::IndexPath::make(kSettingsSection, kCRDModeItem));
}
