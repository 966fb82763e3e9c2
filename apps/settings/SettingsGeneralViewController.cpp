#include "apps/settings/SettingsGeneralViewController.h"

#include "apps/settings/SettingsAboutViewController.h"
#include "apps/settings/SettingsDeviceNameController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "merchants/GXFeatureManager.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/SystemApplicationService.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "radio/service/PFDeviceInterface.h"
#include "settings/GXProfileManagerInterface.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/setup/KRXTimeZoneUtility.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/KRXRetailDemoModeManagerInterface.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/controls/GXHiddenSelectionMenuItem.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <mutex>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kSleepTimerSound = 10;
constexpr int32_t kFullKeyboardStyle = 5;
constexpr int64_t kWired = 0;
constexpr int64_t kSleepNever = -1;
// The rows every box shows; the feature-code and profiles rows follow them.
constexpr int32_t kFixedRows = 17;
constexpr int32_t kDividerGroup = 4;
constexpr size_t kGroupsPerLine = 5;

enum class Kind { Plain, HiddenSequence, DemoLocked };

std::mutex& accessibilityImageLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

pf::IRef<GXImageProxy>& accessibilityImageProxy() {
    static auto* proxy = new pf::IRef<GXImageProxy>;
    return *proxy;
}

pf::IRef<GXImageProxy> resourceProxy(const char* name) {
    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png");
    return pf::IRef<GXImageProxy>(proxy, proxy.get());
}

pf::Ref<KRXPreferences> demoSettings() { return KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain); }

}  // namespace

struct SettingsGeneralViewController::RowInfo {
    const char* text;
    Kind kind;
    bool arrow;
    void (SettingsGeneralViewController::*operation)();
    // A screen of another feature, by class name, for rows without an operation of their own.
    const char* screen;
    bool withSound;
};

const SettingsGeneralViewController::RowInfo& SettingsGeneralViewController::rowInfo(int32_t screenRow) {
    using G = SettingsGeneralViewController;
    static const RowInfo rows[kRowCount] = {
        {"WQUSettingAbout", Kind::HiddenSequence, true, &G::_pushAbout, nullptr, false},
        {"SettingName", Kind::Plain, true, &G::_pushDeviceName, nullptr, false},
        {"WQUSettingNetwork", Kind::DemoLocked, true, nullptr, "SettingsNetworkViewController", false},
        {"WQUSettingParentalControls", Kind::DemoLocked, true, nullptr, "SettingsParentalControlsViewController", false},
        {"WQUSettingRemoteControl", Kind::DemoLocked, true, nullptr, "SettingsRemoteControlController", false},
        {"WQUSettingsBluetooth", Kind::DemoLocked, true, nullptr, "SettingsBluetoothController", false},
        {"WQUSettingUpdates", Kind::DemoLocked, true, nullptr, "SettingsSWUController", false},
        {"WQUSettingTimeZone", Kind::DemoLocked, true, nullptr, "SettingsTimeZoneController", false},
        {"SleepAfter", Kind::DemoLocked, false, &G::_incrementSleepTimeout, nullptr, false},
        {"WQUSettingToggleUsageOptIn", Kind::Plain, true, nullptr, "SettingsAnalyticsViewController", false},
        {"WQUSettingLanguage", Kind::DemoLocked, true, nullptr, "KRXLanguageChooserController", false},
        {"WQUSettingRegionFormat", Kind::DemoLocked, true, nullptr, "KRXLocaleChooserController", false},
        {"WQUSettingAccessibility", Kind::Plain, true, nullptr, "SettingsAccessibilityController", false},
        {"WQUSettingTroubleshooting", Kind::DemoLocked, true, nullptr, "SettingsTroubleshootingController", true},
        {"WQUSettingLegal", Kind::HiddenSequence, true, nullptr, "SettingsLegalController", true},
        {"WQUSettingReset", Kind::DemoLocked, true, nullptr, "SettingsResetController", true},
        {"WQUSettingRestart", Kind::DemoLocked, false, &G::_restartSettingSelected, nullptr, false},
        {"WQUSettingFeatureEnabler", Kind::Plain, true, &G::_featureEnablerSelected, nullptr, false},
        {"WQUSettingsProfiles", Kind::DemoLocked, true, &G::_showInstalledProfiles, nullptr, false},
    };
    return rows[screenRow];
}

void SettingsGeneralViewController::setAccessibilityImageProxy(pf::IRef<GXImageProxy> proxy) {
    std::lock_guard guard(accessibilityImageLock());
    accessibilityImageProxy() = std::move(proxy);
}

pf::Ref<SettingsGeneralViewController> SettingsGeneralViewController::init() {
    auto screen = pf::make<SettingsGeneralViewController>();
    screen->_setUp();
    return screen;
}

SettingsGeneralViewController::SettingsGeneralViewController() = default;

void SettingsGeneralViewController::registerScreen() {
    SettingsScreens::registerScreen("SettingsGeneralViewController",
                                    [] { return pf::Ref<GXController>(SettingsGeneralViewController::init()); });
}

SettingsGeneralViewController::~SettingsGeneralViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (GXListView* list = _list()) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

void SettingsGeneralViewController::_setUp() {
    _showFeatureEnablerByDefault = KRXSettingsFacade::sharedInstance()->runningAnInternalBuild();
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setTitle(SettingsLocalizedString("SETTINGSGeneralName"));
    pf::Ref<SettingsGeneralViewController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _preview = pf::make<SettingsPreviewView>();
    _menuView->setPreview(_preview);
    setView(_menuView);
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &SettingsGeneralViewController::_reload,
                                          kSettingsUserDeviceNameNotification, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsGeneralViewController::_reload,
                                          GXSignificantTimeChangedNotification, nullptr);
}

GXListView* SettingsGeneralViewController::_list() const { return _menuView ? _menuView->list() : nullptr; }

void SettingsGeneralViewController::_reload(pf::Notification*) {
    if (GXListView* list = _list()) list->reload();
}

void SettingsGeneralViewController::wasExhumed() {
    _reload();
    GXViewController::wasExhumed();
}

std::string SettingsGeneralViewController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

bool SettingsGeneralViewController::_showsFeatureEnabler() const {
    return sharedDorvanePreferences()->boolForKeyDefaultValue(kSettingsEnableFeatureEnablerKey,
                                                              _showFeatureEnablerByDefault);
}

int32_t SettingsGeneralViewController::_adjustIndexBasedOnHiddenItemsForIndex(int32_t index) const {
    if (index < kFixedRows) return index;
    return _showsFeatureEnabler() ? index : index + 1;
}

int32_t SettingsGeneralViewController::_selectedScreenRow() const {
    GXListView* list = _list();
    pf::Ref<pf::IndexPath> path = list ? list->selectedIndexPath() : nullptr;
    return path ? _adjustIndexBasedOnHiddenItemsForIndex(path->row()) : -1;
}

std::optional<int32_t> SettingsGeneralViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section != 0) return 0;
    auto* profiles = GXProfileManagerInterface::shared();
    return kFixedRows + (_showsFeatureEnabler() ? 1 : 0) + (profiles && profiles->installedProfileCount() > 0 ? 1 : 0);
}

std::string SettingsGeneralViewController::_sleepTimeoutString() const {
    int64_t minutes = KRXSettingsFacade::sharedInstance()->sleepTimeout();
    if (minutes == kSleepNever) return SettingsLocalizedString("WQUSettingSleepTimeoutNever");
    if (minutes == 60) return pf::format(SettingsLocalizedString("WQUSettingSleepTimeoutFormatOneHour"), int(minutes));
    if (minutes < 60) return pf::format(SettingsLocalizedString("WQUSettingScreenSaverTimeoutFormatMinutes"), int(minutes));
    return pf::format(SettingsLocalizedString("WQUSettingSleepTimeoutFormatHours"), int(minutes / 60));
}

std::optional<std::string> SettingsGeneralViewController::_rightText(int32_t screenRow) const {
    switch (screenRow) {
        case kNameRow: return PFDeviceInterface::currentHWDeviceName();
        case kNetworkRow: {
            auto config = GXIPConfiguration::currentConfiguration();
            if (config->isActiveForInterface(kWired) || config->wirelessNetwork().empty()) return std::nullopt;
            return config->wirelessNetwork();
        }
        case kTimeZoneRow: return KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(false);
        case kSleepRow: return _sleepTimeoutString();
        case kUsageRow:
            return SettingsLocalizedString(KRXSettingsFacade::sharedInstance()->crashReportingEnabled()
                                               ? "WQUSettingUsageOptedIn"
                                               : "WQUSettingUsageOptedOut");
        default: return std::nullopt;
    }
}

std::optional<pf::Ref<GXControl>> SettingsGeneralViewController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                             const pf::IndexPath& path) {
    int32_t screenRow = _adjustIndexBasedOnHiddenItemsForIndex(path.row());
    if (screenRow < 0 || screenRow >= kRowCount) return std::nullopt;
    const RowInfo& info = rowInfo(screenRow);
    pf::Weak<SettingsGeneralViewController> weakThis(this);
    auto operation = GXInvocationSelectionHandler::handlerWithInvocation([weakThis, screenRow](GXControl&) {
        if (auto self = weakThis.strongRef()) self->_performRow(screenRow);
        return true;
    });
    pf::Ref<GXMenuItem> item;
    switch (info.kind) {
        case Kind::Plain: item = pf::make<GXHiddenSelectionMenuItem>(); break;
        case Kind::HiddenSequence: {
            auto hidden = pf::make<GXHiddenSelectionMenuItem>();
            // The demo switches open with the box's own store demo access sequence, the one its
            // locked rows take; a box provisioned without one has no switch here.
            std::vector<int32_t> sequence = GXRetailHiddenMenuItem::storeDemoAccessSequence();
            if (sequence.empty()) {
                item = hidden;
                break;
            }
            hidden->setEvents(std::move(sequence));
            void (SettingsGeneralViewController::*toggle)() = screenRow == kAboutRow
                                                                  ? &SettingsGeneralViewController::_toggleRetailMode
                                                                  : &SettingsGeneralViewController::_toggleRetailChannelMode;
            hidden->setHiddenSelectionHandler(pf::IRef<GXSelectionHandler>(
                GXInvocationSelectionHandler::handlerWithInvocation([weakThis, toggle](GXControl&) {
                    if (auto self = weakThis.strongRef()) (self.get()->*toggle)();
                    return true;
                })));
            item = hidden;
            break;
        }
        case Kind::DemoLocked: {
            auto locked = pf::make<GXRetailHiddenMenuItem>();
            locked->setSelectionHandler(pf::IRef<GXSelectionHandler>(operation));
            item = locked;
            break;
        }
    }
    item->setText(SettingsLocalizedString(info.text));
    if (std::optional<std::string> right = _rightText(screenRow)) item->setRightJustifiedText(*right);
    if (info.arrow) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

bool SettingsGeneralViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    int32_t screenRow = _adjustIndexBasedOnHiddenItemsForIndex(path->row());
    if (screenRow < 0 || screenRow >= kRowCount) return false;
    _performRow(screenRow);
    return true;
}

void SettingsGeneralViewController::_performRow(int32_t screenRow) {
    const RowInfo& info = rowInfo(screenRow);
    if (info.operation) (this->*info.operation)();
    else if (info.screen) _pushScreenNamed(info.screen, info.withSound);
}

void SettingsGeneralViewController::_pushScreenNamed(const char* className, bool withSound) {
    pf::Ref<GXController> screen = SettingsScreens::makeScreen(className);
    if (!screen || !stack()) return;
    if (withSound) GXSoundHandler::playSound(kSelectionSound);
    stack()->pushController(screen);
}

void SettingsGeneralViewController::_pushAbout() {
    if (stack()) stack()->pushController(SettingsAboutViewController::init());
}

void SettingsGeneralViewController::_pushDeviceName() {
    if (!stack()) return;
    GXSoundHandler::playSound(kSelectionSound);
    stack()->pushController(SettingsDeviceNameController::init());
}

void SettingsGeneralViewController::_showInstalledProfiles() { _pushScreenNamed("SettingsProfileViewController", true); }

bool SettingsGeneralViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_preview) return false;
    int32_t screenRow = _adjustIndexBasedOnHiddenItemsForIndex(path->row());
    int32_t type = kPreviewProduct;
    pf::IRef<GXImageProxy> proxy = SettingsPreviewView::defaultProductImageProxy();
    pf::Point offset{0, 0};
    pf::Size scale{1, 1};
    pf::Ref<KRXImage> overlay;
    pf::Point overlayOffset{0, 0};
    pf::Size overlayScale{1, 1};
    std::optional<std::string> instructions;
    switch (screenRow) {
        case kRemotesRow:
            overlay = KRXResourceImageProxy::imageProxyWithImageNameImageType("Remote", "png")->imageForImageSize(
                GXImageSize(0));
            overlayOffset = {0.655, 0.1574};
            overlayScale = {0.57, 0.57};
            break;
        case kBluetoothRow:
            type = kPreviewBluetooth;
            proxy = resourceProxy("BlueToothLogo");
            scale = {0.95, 0.95};
            break;
        case kUsageRow:
            if (_showInverseDeviceID)
                instructions = _inverseDeviceIDText(SettingsLocalizedString("WQUSettingCRIDText"), KRXDevice::inverseUniqueID());
            break;
        case kLanguageRow:
        case kRegionRow:
            type = kPreviewLanguage;
            proxy = resourceProxy("languageFlag");
            break;
        case kAccessibilityRow: {
            std::lock_guard guard(accessibilityImageLock());
            if (accessibilityImageProxy()) {
                type = kPreviewAccessibility;
                proxy = accessibilityImageProxy();
            }
            break;
        }
        default: break;
    }
    if (type != _previewImageType) {
        _previewImageType = type;
        _preview->setImageProxyWithOffsetScale(proxy, offset, scale);
    }
    _preview->setInstructionTextWithAttributes(instructions, GXThemeInfo::sharedTheme()->promptTextAttributes());
    _preview->setOverlayImageWithOffsetScale(overlay, overlayOffset, overlayScale);
    _preview->setOverlayReflectionAmount(0);
    return true;
}

std::string SettingsGeneralViewController::_inverseDeviceIDText(const std::string& label, const std::string& identifier) {
    std::string text = label;
    size_t groups = 0;
    for (size_t at = 0; at < identifier.size(); at += kDividerGroup) {
        text += ' ';
        text += identifier.substr(at, kDividerGroup);
        if (++groups == kGroupsPerLine) text += '\n';
    }
    return text;
}

bool SettingsGeneralViewController::gxEventAction(GXEvent& event) {
    if (_selectedScreenRow() == kUsageRow) {
        int32_t action = event.remoteAction();
        if (action == kGXRemotePlayPauseButton) {
            _showInstalledProfiles();
            return true;
        }
        if (action == kGXRemoteRightButton && event.value() == 1) {
            _toggleShowInverseDeviceID();
            return true;
        }
    }
    return GXViewController::gxEventAction(event);
}

void SettingsGeneralViewController::_toggleShowInverseDeviceID() {
    _showInverseDeviceID = !_showInverseDeviceID;
    _reload();
}

void SettingsGeneralViewController::_incrementSleepTimeout() {
    GXSoundHandler::playSound(kSleepTimerSound);
    auto facade = KRXSettingsFacade::sharedInstance();
    int64_t next = 15;
    switch (facade->sleepTimeout()) {
        case 15: next = 30; break;
        case 30: next = 60; break;
        case 60: next = 300; break;
        case 300: next = 600; break;
        case 600: next = kSleepNever; break;
        default: next = 15; break;
    }
    facade->setSleepTimeout(next);
    _reload();
}

void SettingsGeneralViewController::_restartSettingSelected() {
    GXSoundHandler::playSound(kSelectionSound);
    if (stack()) stack()->pushController(pf::make<GXTextWithSpinnerController>("", ""));
    pf::DispatchQueue::main()->after(kSettingsRestartDelaySeconds, [] { pf::SystemApplicationService::shutDown(true); });
}

void SettingsGeneralViewController::_featureEnablerSelected() {
    auto entry = GXTextEntryController::initWithTextEntryStyle(kFullKeyboardStyle);
    _featureCodeController = entry;
    entry->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(pf::Ref<SettingsGeneralViewController>(this)));
    entry->setTitle(SettingsLocalizedString("WQUSettingFeatureEnabler"));
    entry->setSupplementaryText(SettingsLocalizedString("WQUSettingFeatureEnablerPrimaryText"));
    entry->setTextEntryTextFieldLabel(SettingsLocalizedString("WQUSettingFeatureEnablerEnterCodeLabel"));
    // The feature manager keeps the codes' history under its own client.
    entry->setTextEntryHistoryClientTextEntryBehavior(kGXFeatureManagerHistoryClient, kGXFeatureCodeHistoryBehavior);
    if (stack()) stack()->pushController(entry);
}

void SettingsGeneralViewController::textDidEndEditing(GXTextFieldControl& field) {
    if (!_featureCodeController) return;
    GXFeatureManager::sharedInstance()->toggleSettingForCode(field.stringValue());
    pf::Ref<GXController> entry = _featureCodeController;
    _featureCodeController = nullptr;
    if (stack()) stack()->removeController(entry);
}

namespace {

// The demo switches' question: true when the user chose "Yes".
bool askToSwitch(const char* title, const char* text, const char* identifier) {
    constexpr int64_t kYes = 0;
    constexpr int64_t kNo = 1;
    int64_t chosen = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            SettingsLocalizedString(title), SettingsLocalizedString(text), std::nullopt, localizedStoreString("Yes"),
            localizedStoreString("No"), std::nullopt, kNo, std::string(identifier), kNo, true, kNo);
    return chosen == kYes;
}

}  // namespace

void SettingsGeneralViewController::_toggleRetailMode() {
    bool demo = KRXDevice::isStoreDemoMode();
    pf::Ref<SettingsGeneralViewController> protectedThis(this);
    if (askToSwitch("WQUSettingRetailModeTitle", demo ? "WQUSettingRetailModeExitText" : "WQUSettingRetailModeEntryText",
                    "ToggleRetailModalIdentifier"))
        _enableRetailMode(!demo);
}

void SettingsGeneralViewController::_toggleRetailChannelMode() {
    auto preferences = sharedDorvanePreferences();
    bool channelDemo = preferences->boolForKeyDefaultValue(kSettingsInRetailChannelDemoModeKey, false);
    pf::Ref<SettingsGeneralViewController> protectedThis(this);
    if (!askToSwitch("WQUSettingRetailChannelModeTitle",
                     channelDemo ? "WQUSettingRetailChannelModeExitText" : "WQUSettingRetailChannelModeEntryText",
                     "ToggleRetailChannelModeModalIdentifier"))
        return;
    preferences->setBoolForKey(!channelDemo, kSettingsInRetailChannelDemoModeKey);
    _enableRetailMode(!channelDemo);
}

void SettingsGeneralViewController::_enableRetailMode(bool on) {
    auto demo = demoSettings();
    demo->setBoolForKey(on, KRXDevice::kKRXDeviceStoreDemoModeKey);
    if (!demo->synchronize()) _KRXLog(3, "settings", "SETTING: Could not store the demo mode switch.");
    auto preferences = sharedDorvanePreferences();
    preferences->setBoolForKey(on, kSettingsDownloadRetailDemoMovieKey);
    // Leaving demo mode gives resume back as well.
    preferences->setBoolForKey(on, kSettingsDisableResumeKey);
    if (!on) {
        preferences->setBoolForKey(false, kSettingsInRetailChannelDemoModeKey);
        auto* demoManager = KRXRetailDemoModeManagerInterface::shared();
        std::string cache = demoManager ? demoManager->retailDemoCacheDir() : "";
        if (!cache.empty() && pf::fileExists(cache)) (void)pf::removeItem(cache);
    }
    (void)preferences->synchronize();

    auto resets = pf::make<pf::DispatchGroup>();
    resets->enter();
    resets->enter();
    if (auto store = KRXKeyValueStore::defaultStore()) store->resetForRetailWithCompletionHandler([resets] { resets->leave(); });
    else resets->leave();
    KRXBookmarkService::sharedInstance()->resetForRetailWithCompletion([resets] { resets->leave(); });
    resets->notify(pf::DispatchQueue::main(), [] { pf::SystemApplicationService::shutDown(true); });
}
