#include "apps/settings/SettingsNetworkViewController.h"

#include "apps/settings/SettingsMetadataView.h"
#include "apps/settings/SettingsNetworkAdvancedViewController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "media/player/GXDownloadManager.h"
#include "media/player/GXDownloadTestManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXIPConfiguration.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr int64_t kWired = 0;
constexpr int64_t kWireless = 1;
constexpr int32_t kInterfaceRow = 0;
constexpr int32_t kDiagnosticsRow = 1;
constexpr int32_t kSummaryRow = 2;

using namespace SettingsUtilities;

// The summary's pairs: label key and value type, in the order they show.
struct SummaryRow {
    const char* label;
    int32_t type;
};
constexpr SummaryRow kWiredSummary[] = {
    {"WQUSettingNetworkEthernetIP", kNetworkStringWiredAddress},
    {"WQUSettingNetworkEthernetSubnetMask", kNetworkStringWiredSubnetMask},
    {"WQUSettingNetworkEthernetRouter", kNetworkStringWiredRouter},
    {"WQUSettingNetworkEthernetDNS", kNetworkStringWiredDNS},
    {"WQUSettingNetworkEthernetMAC", kNetworkStringWiredMAC},
};
constexpr SummaryRow kWirelessSummary[] = {
    {"WQUSettingNetworkName", kNetworkStringNetworkName},
    {"WQUSettingNetworkWirelessIP", kNetworkStringWirelessAddress},
    {"WQUSettingNetworkWirelessSubnetMask", kNetworkStringWirelessSubnetMask},
    {"WQUSettingNetworkWirelessRouter", kNetworkStringWirelessRouter},
    {"WQUSettingNetworkWirelessDNS", kNetworkStringWirelessDNS},
    {"WQUSettingNetworkWirelessMAC", kNetworkStringWirelessMAC},
    {"WQUSettingNetworkSignalStrength", kNetworkTextureSignal},
};

bool speedTestAvailable() {
    auto manager = GXDownloadManager::downloadTestManager();
    return manager && manager->networkDiagnosticsAvailable() && pf::NetworkUtilities::isInternetAvailable();
}

}  // namespace

pf::Ref<SettingsNetworkViewController> SettingsNetworkViewController::control() {
    auto screen = pf::make<SettingsNetworkViewController>();
    screen->_setUp();
    return screen;
}

SettingsNetworkViewController::SettingsNetworkViewController() = default;

SettingsNetworkViewController::~SettingsNetworkViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _decommissionNetworkUpdateTimer();
    for (GXMenuView* menu : {static_cast<GXMenuView*>(_mediaMenuView.get()), _resultMenuView.get()}) {
        if (!menu || !menu->list()) continue;
        menu->list()->setDataSource(nullptr);
        menu->list()->setDelegate(nullptr);
    }
}

void SettingsNetworkViewController::_setUp() {
    pf::Ref<SettingsNetworkViewController> self(this);
    _mediaMenuView = pf::make<GXMediaMenuView>();
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _mediaMenuView->setPreview(pf::make<SettingsPreviewView>());
    _mediaMenuView->setTitle(SettingsLocalizedString("WQUSettingNetwork"));
    _ipConfig = GXIPConfiguration::currentConfiguration();
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsNetworkViewController::_networkChanged, kKRXPhysicalNetworkStateChanged, nullptr);
    addLabel(kSettingsNetworkControllerLabel);
    _infoView = pf::make<SettingsMetadataView>();
    _infoView->setHorizontalPadding(GXScaleWidthToScreen(28));
    _updateNetworkInfo();
    setView(_mediaMenuView);
}

bool SettingsNetworkViewController::refreshing() const { return _updateTimer && _updateTimer->isValid(); }

bool SettingsNetworkViewController::_onWirelessOnly() const {
    return _ipConfig && !_ipConfig->isActiveForInterface(kWired) && _ipConfig->isActiveForInterface(kWireless);
}

int32_t SettingsNetworkViewController::_selectedRow() const {
    auto path = _mediaMenuView->list()->selectedIndexPath();
    return path ? path->row() : -1;
}

// Refresh.

void SettingsNetworkViewController::_updateNetworkInfo() {
    _ipConfig = GXIPConfiguration::currentConfiguration();
    _showSpeedTest = speedTestAvailable();
    _updateNetworkSummary();
    _updateNetworkChangeText();
    _mediaMenuView->list()->reload();
    _mediaMenuView->setNeedsLayout();
}

void SettingsNetworkViewController::_updateNetworkSummary() {
    std::vector<std::string> labels;
    std::vector<pf::Value> values;
    if (_selectedRow() == kInterfaceRow) {
        const GXIPConfiguration& config = *_ipConfig;
        const bool wired = config.isActiveForInterface(kWired);
        auto add = [&](const SummaryRow& row) {
            labels.emplace_back(row.label);
            if (row.type == kNetworkTextureSignal)
                values.emplace_back(networkTextureForType(row.type, config));
            else if (row.type == kNetworkStringNetworkName)
                values.emplace_back(config.wirelessNetwork().empty() ? GXLocalizedString("UntitledWirelessNetworkName")
                                                                     : config.wirelessNetwork());
            else
                values.emplace_back(networkStringForType(row.type, config));
        };
        if (wired)
            for (const auto& row : kWiredSummary) add(row);
        else
            for (const auto& row : kWirelessSummary) add(row);
    }
    std::vector<std::string> texts;
    for (const auto& label : labels) texts.push_back(SettingsLocalizedString(label));
    _infoView->setValuesForLabels(values, texts);
    _infoView->setNeedsLayout();
    _labels = std::move(labels);
    _values = std::move(values);
}

void SettingsNetworkViewController::_updateNetworkChangeText() {
    std::string key;
    switch (_selectedRow()) {
        case kInterfaceRow:
            if (_ipConfig->isActiveForInterface(kWired))
                key = "WQUSettingNetworkWiredAdvancedSettingsText";
            else if (_ipConfig->isActiveForInterface(kWireless))
                key = "WQUSettingNetworkWirelessAdvancedSettingsText";
            else
                key = "WQUSettingNetworkWirelessNotConfiguredText";
            break;
        case kDiagnosticsRow:
            key = _showSpeedTest ? "WQUNetworkSpeedTestInfoText" : "WQUNetworkTroubleshootingText";
            break;
        default: break;
    }
    _instructionKey = key;
    if (auto* preview = dynamic_cast<SettingsPreviewView*>(_mediaMenuView->preview()))
        preview->setInstructionTextWithAttributes(
            key.empty() ? std::nullopt : std::optional<std::string>(SettingsLocalizedString(key)),
            GXThemeInfo::sharedTheme()->promptTextAttributes());
}

// The refresh timer runs only on Wi-Fi alone, while the screen is on top.

void SettingsNetworkViewController::_commissionNetworkUpdateTimer() {
    if (refreshing()) return;
    pf::Weak<SettingsNetworkViewController> weakThis(this);
    _updateTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kRefreshSeconds, true, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_updateNetworkInfo();
    });
}

void SettingsNetworkViewController::_decommissionNetworkUpdateTimer() {
    if (_updateTimer) _updateTimer->invalidate();
    _updateTimer = nullptr;
}

void SettingsNetworkViewController::wasPushed() {
    GXViewController::wasPushed();
    if (_onWirelessOnly()) _commissionNetworkUpdateTimer();
}

void SettingsNetworkViewController::wasExhumed() {
    GXViewController::wasExhumed();
    _updateNetworkInfo();
    if (_ipConfig->isActiveForInterface(kWireless)) _commissionNetworkUpdateTimer();
}

void SettingsNetworkViewController::wasPopped() {
    GXViewController::wasPopped();
    _decommissionNetworkUpdateTimer();
}

void SettingsNetworkViewController::wasBuried() {
    GXViewController::wasBuried();
    _decommissionNetworkUpdateTimer();
}

void SettingsNetworkViewController::_networkChanged(pf::Notification*) {
    _updateNetworkInfo();
    if (_onWirelessOnly())
        _commissionNetworkUpdateTimer();
    else
        _decommissionNetworkUpdateTimer();
}

std::string SettingsNetworkViewController::accessibilityScreenContent() const { return _infoView->accessibilityLabel(); }

// The list, by state.

std::optional<int32_t> SettingsNetworkViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section != 0) return 0;
    switch (_controllerState) {
        case kStateJoinFinished: return 1;
        case kStateJoinFailed: return 3;
        default: return 3;
    }
}

pf::Ref<GXControl> SettingsNetworkViewController::_resultItemWithTitle(const char* key) {
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(SettingsLocalizedString(key), item->centeredTextAttributes());
    return item;
}

std::optional<pf::Ref<GXControl>> SettingsNetworkViewController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                             const pf::IndexPath& path) {
    const int32_t row = path.row();
    if (_controllerState == kStateJoinFinished) {
        if (row == 0) return _resultItemWithTitle("WQUSettingDone");
        return std::nullopt;
    }
    if (_controllerState == kStateJoinFailed) {
        static const char* const kTitles[] = {"WQUSettingChooseNetwork", "WQUSettingConfigureWireless",
                                              "WQUSettingContinueNoInternet"};
        if (row >= 0 && row < 3) return _resultItemWithTitle(kTitles[row]);
        return std::nullopt;
    }
    auto item = _networkMenuStateItemForRow(row);
    if (!item) return std::nullopt;
    return item;
}

pf::Ref<GXControl> SettingsNetworkViewController::_networkMenuStateItemForRow(int32_t row) {
    if (row == kSummaryRow) return _infoView;
    if (row != kInterfaceRow && row != kDiagnosticsRow) return nullptr;
    auto item = GXMenuItem::control();
    if (row == kInterfaceRow) {
        if (_ipConfig->isActiveForInterface(kWired)) {
            item->setText(SettingsLocalizedString("WQUSettingNetworkShowEthernet"));
        } else {
            item->setText(SettingsLocalizedString("WQUSettingNetworkShowWireless"));
            if (!_ipConfig->wirelessNetwork().empty()) item->setRightJustifiedText(_ipConfig->wirelessNetwork());
        }
    } else {
        item->setText(SettingsLocalizedString(_showSpeedTest ? "WQUSettingNetworkDownloadSpeedTestMenuText"
                                                             : "WQUSettingTroubleshooting"));
    }
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return item;
}

std::optional<float> SettingsNetworkViewController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    if (_controllerState != kStateNetworkMenu || path.row() != kSummaryRow) return std::nullopt;
    // Room for the longest summary (the wireless one) under the two rows.
    return GXThemeInfo::sharedTheme()->settingsAboutRowHeight() * float(std::size(kWirelessSummary) + 1);
}

bool SettingsNetworkViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath*) {
    _updateNetworkSummary();
    _updateNetworkChangeText();
    return true;
}

bool SettingsNetworkViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    switch (_controllerState) {
        case kStateJoinFinished: _selectionFinishedStateSelectItem(); break;
        case kStateJoinFailed: _configFailedStateSelectItemForRow(path->row()); break;
        default: _networkMenuStateSelectItemForRow(path->row()); break;
    }
    return true;
}

void SettingsNetworkViewController::_networkMenuStateSelectItemForRow(int32_t row) {
    if (row == kInterfaceRow) {
        if (_ipConfig->isActiveForInterface(kWired))
            _configureEthernet();
        else
            _configureWiFi();
    } else if (row == kDiagnosticsRow) {
        if (_showSpeedTest)
            _doNetworkDownloadSpeedTest();
        else
            _openTroubleshooting();
    }
}

void SettingsNetworkViewController::_selectionFinishedStateSelectItem() {
    _controllerState = kStateNetworkMenu;
    _resultMenuView = nullptr;
    _mediaMenuView->list()->reload();
    setView(_mediaMenuView);
}

void SettingsNetworkViewController::_configFailedStateSelectItemForRow(int32_t row) {
    switch (row) {
        case 0: _configureWiFi(); break;
        case 1: _swapToTCPIPConfig(); break;
        case 2:
            if (GXControllerStack* controllers = stack(); controllers && controllers->peekController() == this)
                controllers->popController();
            break;
        default: break;
    }
}

// What the rows open.

void SettingsNetworkViewController::_pushScreen(pf::Ref<GXController> screen) {
    if (!screen) return;
    if (GXControllerStack* controllers = stack()) controllers->pushController(std::move(screen));
}

void SettingsNetworkViewController::_configureWiFi() {
    _pushScreen(KRXHXNetworkMenuController::initWithNotifying(
        pf::IWeak<KRXHXNetworkSelectionDelegate>(pf::Ref<SettingsNetworkViewController>(this)), false));
}

void SettingsNetworkViewController::_configureEthernet() {
    if (!_ipConfig->isActiveForInterface(kWired)) return;
    _pushScreen(SettingsNetworkAdvancedViewController::initForWireless(false));
}

void SettingsNetworkViewController::_doNetworkDownloadSpeedTest() {
    _pushScreen(SettingsScreens::makeScreen("SettingsNetworkSpeedTestViewController"));
}

void SettingsNetworkViewController::_openTroubleshooting() {
    _pushScreen(SettingsScreens::makeScreen("SettingsTroubleshootingController"));
}

void SettingsNetworkViewController::_swapToTCPIPConfig() {
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    auto advanced = SettingsNetworkAdvancedViewController::initForWireless(!_ipConfig->isActiveForInterface(kWired));
    pf::Ref<SettingsNetworkViewController> protectedThis(this);
    controllers->swapController(advanced);
    advanced->configureDHCP();
}

// A join's result.

void SettingsNetworkViewController::networkWasSelected(GXHarbexNetwork* network, bool connectionTestPassed) {
    pf::Ref<SettingsNetworkViewController> protectedThis(this);
    auto menu = GXMenuView::menuViewWithListAlignment(1);
    menu->list()->setDataSource(pf::IWeak<GXListViewDataSource>(protectedThis));
    menu->list()->setDelegate(pf::IWeak<GXListViewDelegate>(protectedThis));
    // What the texts and the failure's reason are read from: the configuration the join left.
    auto fresh = GXIPConfiguration::currentConfiguration();
    if (connectionTestPassed) {
        _controllerState = kStateJoinFinished;
        _configureSelectionFinishedStateMenu(*menu, *fresh);
    } else {
        _controllerState = kStateJoinFailed;
        _configureFailedMenuText(*menu, *fresh, network ? network->name().value_or("") : std::string());
    }
    if (_resultMenuView && _resultMenuView->list()) {
        _resultMenuView->list()->setDataSource(nullptr);
        _resultMenuView->list()->setDelegate(nullptr);
    }
    _resultMenuView = menu;
    menu->list()->reload();
    setView(menu);
    if (GXControllerStack* controllers = stack()) controllers->popToController(protectedThis);
}

void SettingsNetworkViewController::_configureSelectionFinishedStateMenu(GXMenuView& menu,
                                                                         const GXIPConfiguration& config) {
    const std::string& name = config.wirelessNetwork();
    if (!name.empty()) {
        menu.setTitle(SettingsLocalizedString("WQUSettingNetworkWirelessSucceededTitle"));
        menu.setMenuDescription(pf::format(SettingsLocalizedString("WQUSettingNetworkWirelessSucceededText"), name));
    } else {
        menu.setTitle(SettingsLocalizedString("WQUSettingNetworkNoNetworkJoinedTitle"));
        menu.setMenuDescription(SettingsLocalizedString("WQUSettingNetworkNoNetworkJoinedText"));
    }
}

void SettingsNetworkViewController::_configureFailedMenuText(GXMenuView& menu, const GXIPConfiguration& config,
                                                             const std::string& networkName) {
    const bool wirelessUp = config.isActiveForInterface(kWireless);
    // The local network answered: the box has an address of its own from DHCP.
    const bool localNetworkReached =
        wirelessUp && config.useDHCPForInterface(kWireless) && !config.IPaddressForInterface(kWireless).empty();
    std::string description;
    if (localNetworkReached) {
        menu.setTitle(SettingsLocalizedString("WQUSettingNetworkWirelessInternetFailedTitle"));
        description = pf::format(SettingsLocalizedString("WQUSettingNetworkWirelessLANOKInternetFailedText"), networkName);
    } else {
        menu.setTitle(SettingsLocalizedString("WQUSettingNetworkWirelessFailedTitle"));
        description = pf::format(SettingsLocalizedString("WQUSettingNetworkWirelessFailedText"), networkName);
    }
    if (wirelessUp && !config.useDHCPForInterface(kWireless))
        description += SettingsLocalizedString("WQUSettingNetworkSetupFailureAndStaticIPSetWirelessText");
    menu.setMenuDescription(description);
}
