/*
 * Builds the About rows afresh from the device, display and network services and hands them to a
 * single info view. Network changes, display changes, the timer, Up and Select all end in
 * _configureAboutControl(), which also keeps the rows in _labels and _values for the height and
 * the spoken text. _ipConfig is the shared network snapshot: _updateNetworkInfo() replaces it
 * before a rebuild, while the other paths reuse the last one. Screens must come from init(), since
 * the constructor alone makes neither the views nor the snapshot.
 */
#include "apps/settings/SettingsAboutViewController.h"

#include "apps/settings/MediaMenuWithCopyrightView.h"
#include "apps/settings/SettingsMetadataView.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/PFDeviceInterface.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/KRXMelviraManagerInterface.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXSelectionLozengeLayer.h"
#include "ui/widgets/KRXVersionInfo.h"

namespace {

// Interface numbers for isActiveForInterface(). Only _onWirelessOnly() uses them; the rows choose
// between wired and wireless through activePortValueForConfig().
constexpr int64_t kWired = 0;
constexpr int64_t kWireless = 1;

std::string notApplicable() { return SettingsLocalizedString("WQUSettingNotApplicable"); }

std::string orNotApplicable(const std::string& text) { return text.empty() ? notApplicable() : text; }

// Empty both when there is no client and when the client has no ID; _advanceMoreInfoItem() takes
// that as the sign to leave the detail out.
std::string advertisingID() {
    auto client = KRXRadioDataClient::radioDataClient();
    return client ? client->admoraID().value_or("") : "";
}

// A missing preference and a blank one both fall back to the default host, so the reachability
// check is not given an empty name.
std::string networkTimeServer() {
    std::optional<std::string> host = sharedDorvanePreferences()->stringForKey(kSettingsNetworkTimeServerKey);
    return host && !host->empty() ? *host : kSettingsDefaultNetworkTimeServer;
}

}  // namespace

// Two steps, because _setUp() takes counted and weak references to the screen, which calls for an
// object that pf::make already owns.
pf::Ref<SettingsAboutViewController> SettingsAboutViewController::init() {
    auto screen = pf::make<SettingsAboutViewController>();
    screen->_setUp();
    return screen;
}

SettingsAboutViewController::SettingsAboutViewController() = default;

// The notification centre was given a raw this, and the list was given the screen as source and
// delegate, so these ties are cut before the members go. The null checks cover a screen that was
// constructed but not set up.
SettingsAboutViewController::~SettingsAboutViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _decommissionNetworkUpdateTimer();
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

void SettingsAboutViewController::_setUp() {
    _infoView = pf::make<SettingsMetadataView>();
    _infoView->setAcceptsFocus(true);
    _infoView->setAvoidsCursor(true);
    _menuView = pf::make<MediaMenuWithCopyrightView>();
    _menuView->setTitle(SettingsLocalizedString("WQUSettingAbout"));
    pf::Ref<SettingsAboutViewController> self(this);
    // Weak references, because the screen owns the menu view: strong ones would form a cycle that
    // keeps both alive.
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _menuView->list()->setCursor(nullptr);
    _menuView->list()->setBackingCursor(nullptr);
    _menuView->setPreview(pf::make<SettingsPreviewView>());
    setView(_menuView);
    _ipConfig = GXIPConfiguration::currentConfiguration();

    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &SettingsAboutViewController::_networkChanged,
                                          kKRXPhysicalNetworkStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsAboutViewController::_displayConfigurationChanged,
                                          GXDisplayManagerConfigurationEnd, nullptr);
    // Comes last because it fills _infoView, which has to exist by now. The rows are thus ready
    // before the screen is pushed.
    _updateNetworkInfo();
}

std::optional<int32_t> SettingsAboutViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? 1 : 0;
}

// The path is ignored because section 0 holds the only item. The view is kept, so a rebuild
// changes its rows in place.
std::optional<pf::Ref<GXControl>> SettingsAboutViewController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                           const pf::IndexPath&) {
    return pf::Ref<GXControl>(_infoView);
}

// Follows the rows of the last rebuild: the seven of a wired connection without extras give 10 row
// heights, the nine of a wireless one give 12.
std::optional<float> SettingsAboutViewController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    // The rows start two row heights under the top; a wrapped value may take one more.
    return GXThemeInfo::sharedTheme()->settingsAboutRowHeight() * float(_labels.size() + 3);
}

bool SettingsAboutViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath*) {
    _toggleVersionAndProductType();
    return true;
}

// False whenever the wired interface is active, even with Wi-Fi up as well, and false without a
// snapshot. The timer is started only after this returns true.
bool SettingsAboutViewController::_onWirelessOnly() const {
    return _ipConfig && !_ipConfig->isActiveForInterface(kWired) && _ipConfig->isActiveForInterface(kWireless);
}

bool SettingsAboutViewController::refreshing() const { return _updateTimer && _updateTimer->isValid(); }

// Decides from the latest snapshot, taken at setup or at a network change since; _networkChanged()
// revises the choice if the connection changes later.
void SettingsAboutViewController::wasPushed() {
    GXViewController::wasPushed();
    if (_onWirelessOnly()) _commissionNetworkUpdateTimer();
}

void SettingsAboutViewController::wasExhumed() {
    GXViewController::wasExhumed();
    if (_onWirelessOnly()) _commissionNetworkUpdateTimer();
}

void SettingsAboutViewController::wasPopped() {
    GXViewController::wasPopped();
    _decommissionNetworkUpdateTimer();
}

// Undone by wasExhumed(), which starts the timer again if Wi-Fi is still the only connection.
void SettingsAboutViewController::wasBuried() {
    GXViewController::wasBuried();
    _decommissionNetworkUpdateTimer();
}

// The base class sees the event first, and Up counts only if it was left unhandled. Events of the
// same action with a value other than 1 fall through, so they do not advance the detail a second
// time.
bool SettingsAboutViewController::gxEventAction(GXEvent& event) {
    if (GXViewController::gxEventAction(event)) return true;
    int32_t action = event.remoteAction();
    if ((action == kGXRemoteUpButton || action == kGXRemoteTouchUp) && event.value() == 1) {
        _advanceMoreInfoItem();
        return true;
    }
    return false;
}

// Does nothing while a timer is valid, so push, exhume and network changes can all ask without
// stacking timers. The block holds the screen weakly: the screen owns the timer, and a strong
// capture would keep the screen alive for as long as the timer repeats.
void SettingsAboutViewController::_commissionNetworkUpdateTimer() {
    if (refreshing()) return;
    pf::Weak<SettingsAboutViewController> weakThis(this);
    _updateTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kNetworkRefreshSeconds, true, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_updateNetworkInfo();
    });
}

// Invalidates before letting go, since dropping this reference alone may leave a scheduled
// repeating timer running. Harmless without a timer, as in the destructor after a pop.
void SettingsAboutViewController::_decommissionNetworkUpdateTimer() {
    if (_updateTimer) _updateTimer->invalidate();
    _updateTimer = nullptr;
}

// The snapshot has to be renewed first: the rebuild reads _ipConfig and would otherwise show the
// previous addresses.
void SettingsAboutViewController::_updateNetworkInfo() {
    _ipConfig = GXIPConfiguration::currentConfiguration();
    _configureAboutControl();
}

// The update also renews the snapshot that _onWirelessOnly() then tests, so it has to come first.
// If the wired interface becomes active beside Wi-Fi, the test turns false and the timer stops;
// once Wi-Fi is alone again, it restarts.
void SettingsAboutViewController::_networkChanged(pf::Notification*) {
    _updateNetworkInfo();
    if (_onWirelessOnly()) {
        if (!refreshing()) _commissionNetworkUpdateTimer();
    } else if (refreshing()) {
        _decommissionNetworkUpdateTimer();
    }
}

void SettingsAboutViewController::_displayConfigurationChanged(pf::Notification*) { _configureAboutControl(); }

// Collects labels and values in two parallel vectors and publishes them together. The first four
// rows have fixed places (name 0, product 1, serial number 2, version 3), which
// _toggleVersionAndProductType() relies on. The detail must stay behind the network rows with only
// the clock row after it, because _advanceMoreInfoItem() finds it by counting from the end. Needs
// a non-null _ipConfig.
void SettingsAboutViewController::_configureAboutControl() {
    std::vector<std::string> labels;
    std::vector<pf::Value> values;
    auto row = [&](const char* label, pf::Value value) {
        labels.emplace_back(label);
        values.push_back(std::move(value));
    };

    row("WQUSettingAboutName", PFDeviceInterface::currentHWDeviceName());
    if (_productInfoType == 0) {
        row("WQUSettingAboutModelNumber", orNotApplicable(KRXDevice::modelNumber()));
    } else {
        std::string part = KRXDevice::marketingPartNumber();
        // The region is appended only to a known part number; otherwise it would trail the
        // not-applicable text.
        row("WQUSettingAboutMarketingPartNumber", part.empty() ? notApplicable() : part + KRXDevice::regionInfo());
    }
    row("WQUSettingAboutSerialNumber", KRXDevice::serialNumber());
    if (_versionType == 0) {
        row("WQUSettingAboutVersion", pf::format("%@ (%@)", orNotApplicable(KRXVersionInfo::versionSoftware()),
                                                 orNotApplicable(KRXVersionInfo::versionSoftwareBuild().value_or(""))));
    } else {
        row("WQUSettingAboutOSVersion", pf::format("%@ (%@)", KRXVersionInfo::currentOSVersion(),
                                                   KRXVersionInfo::currentOSBuildVersion()));
    }
    auto display = GXDisplayManager::sharedInstance();
    // Without a current mode the row stays, with an empty value.
    auto mode = display->currentMode();
    row("WQUSettingAboutTVResolution", mode ? display->uiStringForDisplayMode(*mode) : "");

    const GXIPConfiguration& config = *_ipConfig;
    // One connection is shown, with two rows for wired and four for wireless. Any port value other
    // than wired takes the wireless branch.
    if (SettingsUtilities::activePortValueForConfig(config) == SettingsUtilities::kActivePortWired) {
        row("WQUSettingNetworkEthernetIP",
            SettingsUtilities::networkStringForType(SettingsUtilities::kNetworkStringWiredAddress, config));
        row("WQUSettingNetworkEthernetMAC",
            SettingsUtilities::networkStringForType(SettingsUtilities::kNetworkStringWiredMAC, config));
    } else {
        row("WQUSettingWirelessNetwork", config.wirelessNetwork().empty() ? GXLocalizedString("UntitledWirelessNetworkName")
                                                                          : config.wirelessNetwork());
        row("WQUSettingNetworkWirelessIP",
            SettingsUtilities::networkStringForType(SettingsUtilities::kNetworkStringWirelessAddress, config));
        row("WQUSettingNetworkWirelessMAC",
            SettingsUtilities::networkStringForType(SettingsUtilities::kNetworkStringWirelessMAC, config));
        // This value is a picture, which is why the rows carry pf::Value and not plain strings.
        row("WQUSettingNetworkSignalStrength",
            pf::Value(GXThemeInfo::sharedTheme()->harbexImageForSignalStrength(config.wirelessSignalQuality())));
    }

    // Adds at most one detail row. Type none, or a number outside the enum given to
    // setMoreInfoType(), adds nothing.
    switch (_moreInfoType) {
        case kMoreInfoChannel: {
            int64_t channel = GXHarbexManager::currentWirelessChannel();
            row("WQUSettingAboutWiFiDetailsChannel", channel == 0 ? notApplicable() : pf::format("%d", int(channel)));
            break;
        }
        case kMoreInfoBSSID:
            row("WQUSettingAboutWiFiDetailsBSSID", orNotApplicable(GXHarbexManager::currentWirelessBSSID().value_or("")));
            break;
        case kMoreInfoDeviceID: {
            auto* speakers = KRXMelviraManagerInterface::shared();
            row("WQUSettingAboutLintroDeviceID", speakers ? speakers->lintroDeviceID() : "");
            break;
        }
        case kMoreInfoAdvertisingID: row("WQUSettingAboutAdmoraID", advertisingID()); break;
        default: break;
    }

    // The reachability check is made only while the clock is judged wrong. The value is a
    // localized format filled with two texts, the state of the dialog and the state of the server.
    // Skipped needs both flags: a dialog that was shown but not dismissed still reads as not set.
    if (!KRXTimeUtilities::networkTimeIsApproximatelyCorrect()) {
        auto facade = KRXSettingsFacade::sharedInstance();
        bool skipped = facade->showedNetworkTimeDialog() && facade->userDismissedNetworkTimeDialog();
        bool reachable = GXIPConfiguration::internetServerReachable(networkTimeServer());
        row("WQUSettingNetworkTimeLabel",
            pf::format(SettingsLocalizedString("WQUSettingNetworkTimeValueFormat"),
                       SettingsLocalizedString(skipped ? "WQUSettingNetworkTimeSkipped" : "WQUSettingNetworkTimeNotSet"),
                       SettingsLocalizedString(reachable ? "WQUSettingNetworkTimeReachable"
                                                         : "WQUSettingNetworkTimeUnreachable")));
    }

    _infoView->setWrapValueText(true);
    // Handed over before the moves below, after which the local vectors no longer hold the rows.
    _infoView->setValuesForLabels(values, labels);
    _labels = std::move(labels);
    _values = std::move(values);
    _infoView->setNeedsLayout();
}

// Wireless steps through none, BSSID, channel, device ID, advertising ID and back to none; wired
// enters at the device ID and so passes over the two Wi-Fi details. The order is set by this
// switch and not by the enum's numbers, so a new detail needs its own case here.
void SettingsAboutViewController::_advanceMoreInfoItem() {
    switch (_moreInfoType) {
        case kMoreInfoNone:
            _moreInfoType = SettingsUtilities::activePortValueForConfig(*_ipConfig) == SettingsUtilities::kActivePortWired
                                ? kMoreInfoDeviceID
                                : kMoreInfoBSSID;
            break;
        case kMoreInfoBSSID: _moreInfoType = kMoreInfoChannel; break;
        case kMoreInfoChannel: _moreInfoType = kMoreInfoDeviceID; break;
        // Without an advertising ID the cycle ends one step early instead of showing an empty row.
        case kMoreInfoDeviceID: _moreInfoType = advertisingID().empty() ? kMoreInfoNone : kMoreInfoAdvertisingID; break;
        default: _moreInfoType = kMoreInfoNone; break;
    }
    _configureAboutControl();
    // The rebuild above has to come first, as the index counts in the new _labels. Nine wireless
    // rows and a detail make 10 labels, so the detail is at 10 - 1 = 9; with the clock row there
    // are 11, and 11 - 2 is 9 again.
    if (_moreInfoType != kMoreInfoNone && GXAXIsScreenReaderEnabled()) {
        // The detail is the row after the network rows, before any network-time row.
        size_t detail = _labels.size() - (KRXTimeUtilities::networkTimeIsApproximatelyCorrect() ? 1 : 2);
        if (GXSayline* reader = GXSayline::shared())
            reader->speakString(GXAXJoinLabels(SettingsLocalizedString(_labels[detail]), _values[detail].stringValue()));
    }
}

// Each field flips from its own value, so if the setters left the two different, they stay
// different.
void SettingsAboutViewController::_toggleVersionAndProductType() {
    _versionType = _versionType == 0 ? 1 : 0;
    // Logged only on the change to the system version, so of two Selects in a row one writes the
    // report.
    if (_versionType == 1) {
        // The report carries no serial number: that stays on the screen only.
        auto* device = PFDeviceInterface::shared();
        _KRXForceLog(5, "GXLog", "%@", device ? device->configurationInfo() : std::string());
    }
    _productInfoType = _productInfoType == 0 ? 1 : 0;
    _configureAboutControl();
    if (GXAXIsScreenReaderEnabled()) {
        // Product is row 1 and version row 3, whatever else shows.
        if (GXSayline* reader = GXSayline::shared())
            reader->speakString(GXAXJoinLabels({SettingsLocalizedString(_labels[1]), _values[1].stringValue(),
                                                SettingsLocalizedString(_labels[3]), _values[3].stringValue()}));
    }
}
