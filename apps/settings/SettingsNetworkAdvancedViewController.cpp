/*
 * Shows one interface's address and DNS settings as a list, opens an entry screen for a chosen
 * value, and saves the result. The rows are drawn from fields that hold a copy of the current
 * configuration; a finished entry changes one field, and the save builds a new configuration from
 * all of them. After a save the network's notices take over: the one before the change puts up a
 * progress screen, the one after it reads the fields again and returns here. A one-shot timer
 * stands in for the second notice where it may not come. Forgetting a wireless network uses the
 * same path but ends on the network screen.
 */
#include "apps/settings/SettingsNetworkAdvancedViewController.h"

#include "apps/settings/SettingsNetworkViewController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

// Played whenever a choice or a typed value is refused.
constexpr int32_t kLimitSound = 17;
constexpr int32_t kErrorAlertType = 2;

using namespace SettingsUtilities;

}  // namespace

// Setup wraps the screen in references for the list, so it runs on the finished object and not in
// the constructor. A screen made without this call has no menu, which is why the destructor tests
// for one.
pf::Ref<SettingsNetworkAdvancedViewController> SettingsNetworkAdvancedViewController::initForWireless(bool wireless) {
    auto screen = pf::make<SettingsNetworkAdvancedViewController>(wireless);
    screen->_setUp();
    return screen;
}

SettingsNetworkAdvancedViewController::SettingsNetworkAdvancedViewController(bool wireless)
    : _forWireless(wireless), _showForgetNetwork(wireless) {}

SettingsNetworkAdvancedViewController::~SettingsNetworkAdvancedViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _decommissionNetworkUpdateTimer();
    if (_mediaMenuView && _mediaMenuView->list()) {
        _mediaMenuView->list()->setDataSource(nullptr);
        _mediaMenuView->list()->setDelegate(nullptr);
    }
}

void SettingsNetworkAdvancedViewController::_setUp() {
    _mediaMenuView = pf::make<GXMediaMenuView>();
    _ipConfig = GXIPConfiguration::currentConfiguration();
    // The list is fed from these fields, so they are filled before the list gets its data source.
    _readCurrentConfiguration();

    auto center = pf::NotificationCenter::defaultCenter();
    // State changes are accepted from any sender, while the notice of a coming change is taken
    // from the shared settings facade alone. Both registrations end in the destructor.
    center->addObserverSelectorNameObject(this, &SettingsNetworkAdvancedViewController::_networkChanged,
                                          kKRXPhysicalNetworkStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsNetworkAdvancedViewController::_networkStateWillChange,
                                          GXNetWillChange, KRXSettingsFacade::sharedInstance().get());

    pf::Ref<SettingsNetworkAdvancedViewController> self(this);
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    auto preview = pf::make<SettingsPreviewView>();
    preview->setInstructionTextWithAttributes(SettingsLocalizedString("WQUSettingNetworkAdvancedInfoText"),
                                              GXThemeInfo::sharedTheme()->promptTextAttributes());
    _mediaMenuView->setPreview(preview);
    _mediaMenuView->setTitle(
        SettingsLocalizedString(_forWireless ? "WQUSettingNetworkChangeWireless" : "WQUSettingNetworkChangeWired"));
    setView(_mediaMenuView);
}

void SettingsNetworkAdvancedViewController::_readCurrentConfiguration() {
    // The values stay raw: empty when the interface has none, the not-applicable text is only shown.
    const int64_t i = _interface();
    _address = _ipConfig->IPaddressForInterface(i);
    _subnetMask = _ipConfig->subnetMaskForInterface(i);
    _router = _ipConfig->routerForInterface(i);
    // Only the first server is kept, since the DNS row and its entry work on a single value. An
    // empty list gives an empty string, which the row shows as not applicable.
    const auto& servers = _ipConfig->dnsAddressesForInterface(i);
    _dns = servers.empty() ? std::string() : servers.front();
    _usesDHCP = _ipConfig->useDHCPForInterface(i);
    _usesManualDNS = _ipConfig->useManualDNSForInterface(i);
}

// A timer that is still held but no longer valid counts as none, so a new one can be started.
bool SettingsNetworkAdvancedViewController::fallbackScheduled() const { return _updateTimer && _updateTimer->isValid(); }

// Something else may still hold the screen after it leaves the stack. Stopping the timer here
// keeps the fallback from reloading and popping on behalf of a screen that is no longer shown.
void SettingsNetworkAdvancedViewController::wasPopped() {
    GXViewController::wasPopped();
    _decommissionNetworkUpdateTimer();
}

// Sections and rows.

SettingsNetworkAdvancedViewController::Row SettingsNetworkAdvancedViewController::_rowAt(const pf::IndexPath& path) const {
    // The wired screen has no forget section: its sections are the wireless one's less one.
    const int32_t section = path.section() + (_showForgetNetwork ? 0 : 1);
    const int32_t row = path.row();
    // From here on sections are numbered as on the wireless screen. On the wired one, section 1
    // row 0 becomes section 2 row 0, which is ConfigureDNS; on the wireless one, section 1 row 3
    // is Router.
    switch (section) {
        case 0: return row == 0 ? Row::Forget : Row::None;
        case 1: {
            static const Row kAddressRows[] = {Row::ConfigureIPv4, Row::Address, Row::SubnetMask, Row::Router};
            return row >= 0 && row < 4 ? kAddressRows[row] : Row::None;
        }
        case 2: return row == 0 ? Row::ConfigureDNS : row == 1 ? Row::DNS : Row::None;
        default: return Row::None;
    }
}

std::optional<int32_t> SettingsNetworkAdvancedViewController::numberOfSectionsInList(GXListView&) {
    return _showForgetNetwork ? 3 : 2;
}

std::optional<int32_t> SettingsNetworkAdvancedViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // Rows for the forget, address and DNS sections. The counts and the shift below must agree
    // with _rowAt, or the list would ask for rows that come back as None.
    static const int32_t kRows[] = {1, 4, 2};
    const int32_t index = section + (_showForgetNetwork ? 0 : 1);
    return index >= 0 && index < 3 ? kRows[index] : 0;
}

std::optional<pf::Ref<GXControl>> SettingsNetworkAdvancedViewController::listSectionHeaderForSection(GXListView&,
                                                                                                     int32_t section) {
    // The section number is not shifted here, because the first section shown has no divider on
    // either screen. The answer is an optional that holds a null reference, which is not the same
    // as nullopt.
    if (section == 0) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsNetworkAdvancedViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    const Row row = _rowAt(path);
    if (row == Row::None) return std::nullopt;
    const bool wireless = _forWireless;
    auto item = GXMenuItem::control();
    auto valueText = [](const std::string& value) {
        return value.empty() ? SettingsLocalizedString("WQUSettingNotApplicable") : value;
    };
    bool dimmed = false;
    switch (row) {
        case Row::Forget:
            item->setText(SettingsLocalizedString("WQUSettingNetworkForgetMenuText"));
            dimmed = GXHarbexManager::currentNetworkIsManaged();
            if (_isForgettingNetwork) item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
            break;
        case Row::ConfigureIPv4:
            item->setText(SettingsLocalizedString("WQUSettingNetworkAdvancedConfigureIPv4"));
            item->setRightJustifiedText(
                SettingsLocalizedString(_usesDHCP ? "WQUSettingNetworkAdvancedDHCP" : "WQUSettingNetworkAdvancedManual"));
            break;
        case Row::Address:
            item->setText(SettingsLocalizedString(wireless ? "WQUSettingNetworkWirelessIP" : "WQUSettingNetworkEthernetIP"));
            item->setRightJustifiedText(valueText(_address));
            dimmed = _usesDHCP;
            break;
        case Row::SubnetMask:
            item->setText(SettingsLocalizedString(wireless ? "WQUSettingNetworkWirelessSubnetMask"
                                                           : "WQUSettingNetworkEthernetSubnetMask"));
            item->setRightJustifiedText(valueText(_subnetMask));
            dimmed = _usesDHCP;
            break;
        case Row::Router:
            item->setText(
                SettingsLocalizedString(wireless ? "WQUSettingNetworkWirelessRouter" : "WQUSettingNetworkEthernetRouter"));
            item->setRightJustifiedText(valueText(_router));
            dimmed = _usesDHCP;
            break;
        case Row::ConfigureDNS:
            item->setText(SettingsLocalizedString("WQUSettingNetworkAdvancedConfigureDNS"));
            item->setRightJustifiedText(SettingsLocalizedString(_usesManualDNS ? "WQUSettingNetworkAdvancedDNSManual"
                                                                               : "WQUSettingNetworkAdvancedDNSAuto"));
            break;
        case Row::DNS:
            item->setText(SettingsLocalizedString(wireless ? "WQUSettingNetworkWirelessDNS" : "WQUSettingNetworkEthernetDNS"));
            item->setRightJustifiedText(valueText(_dns));
            dimmed = !_usesManualDNS;
            break;
        case Row::None: return std::nullopt;
    }
    if (row != Row::Forget) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    item->setDimmed(dimmed);
    // A dimmed row can't take focus: address rows while DHCP supplies their values, the DNS row
    // while DNS is automatic, and forget while the network is managed. The selection handlers test
    // the same conditions again and don't rely on this.
    if (dimmed) item->setAcceptsFocus(false);
    return pf::Ref<GXControl>(item);
}

bool SettingsNetworkAdvancedViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // A null path, with no row in focus, gets the general text.
    const bool forget = path && _rowAt(*path) == Row::Forget;
    if (auto* preview = dynamic_cast<SettingsPreviewView*>(_mediaMenuView->preview()))
        preview->setInstructionTextWithAttributes(
            SettingsLocalizedString(forget ? "WQUNetworkForgetInfoText" : "WQUSettingNetworkAdvancedInfoText"),
            GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

bool SettingsNetworkAdvancedViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    switch (_rowAt(*path)) {
        case Row::Forget:
            // Asked afresh at the press and not taken from the row's dimming, since the answer may
            // have changed since the row was drawn.
            if (GXHarbexManager::currentNetworkIsManaged())
                GXSoundHandler::playSound(kLimitSound);
            else
                _forgetNetwork();
            break;
        case Row::ConfigureIPv4: configureDHCP(); break;
        case Row::Address: _configureIP(); break;
        case Row::SubnetMask: _configureSubnet(); break;
        case Row::Router: _configureRouter(); break;
        case Row::ConfigureDNS: _configureAutoDNS(); break;
        case Row::DNS: _configureDNS(); break;
        case Row::None: return false;
    }
    return true;
}

void SettingsNetworkAdvancedViewController::_reloadMenuItems() {
    _mediaMenuView->list()->reload();
    _mediaMenuView->setNeedsLayout();
}

// Opening a value.

void SettingsNetworkAdvancedViewController::configureDHCP() {
    // The same flow serves address and DNS; its second argument tells them apart, false here and
    // true in _configureAutoDNS. This screen is passed along as the flow's delegate.
    if (GXControllerStack* controllers = stack())
        controllers->pushController(KRXTCPIPConfigController::initWithWireless(
            _forWireless, false, pf::IWeak<KRXTCPIPConfigDelegate>(pf::Ref<SettingsNetworkAdvancedViewController>(this))));
}

void SettingsNetworkAdvancedViewController::_configureAutoDNS() {
    auto flow = KRXTCPIPConfigController::initWithWireless(
        _forWireless, true, pf::IWeak<KRXTCPIPConfigDelegate>(pf::Ref<SettingsNetworkAdvancedViewController>(this)));
    // Automatic DNS comes with an automatic address only.
    if (!_usesDHCP) flow->setShouldDisableAuto(true);
    if (GXControllerStack* controllers = stack()) controllers->pushController(flow);
}

// The new entry is kept in the caller's slot because entryComplete finds out which value was
// edited by comparing the entry's address with the four slots. The starting value is set before
// the push, so the entry opens with it filled in.
void SettingsNetworkAdvancedViewController::_openEntry(pf::Ref<KRXDottedQuadEntryController>& slot, const char* title,
                                                       const char* prompt, const std::string& initial) {
    slot = KRXDottedQuadEntryController::initWithTitle(
        GXLocalizedString(title), GXLocalizedString(prompt), std::nullopt,
        pf::IWeak<KRXDottedQuadEntryDelegate>(pf::Ref<SettingsNetworkAdvancedViewController>(this)));
    slot->setDottedQuad(initial);
    if (GXControllerStack* controllers = stack()) controllers->pushController(slot);
}

void SettingsNetworkAdvancedViewController::_configureIP() {
    if (_usesDHCP) return GXSoundHandler::playSound(kLimitSound);
    _openEntry(_ipController, "NetworkSetupIPConfigTitle", "NetworkSetupIPPromptText", _address);
}

void SettingsNetworkAdvancedViewController::_configureSubnet() {
    if (_usesDHCP) return GXSoundHandler::playSound(kLimitSound);
    // Without a mask the entry starts from a common one, and nothing is stored unless the user
    // confirms it.
    _openEntry(_maskController, "NetworkSetupSubnetConfigTitle", "NetworkSetupSubnetPromptText",
               _subnetMask.empty() ? "255.255.255.0" : _subnetMask);
}

void SettingsNetworkAdvancedViewController::_configureRouter() {
    if (_usesDHCP) return GXSoundHandler::playSound(kLimitSound);
    // With no router known, the entry starts from the box's own address, so that often only the
    // last part has to be changed.
    _openEntry(_routerController, "NetworkSetupRouterConfigTitle", "NetworkSetupRouterPromptText",
               _router.empty() ? _address : _router);
}

void SettingsNetworkAdvancedViewController::_configureDNS() {
    if (!_usesManualDNS) return GXSoundHandler::playSound(kLimitSound);
    _openEntry(_dnsController, "NetworkSetupDNSTitle", "NetworkSetupDNSPromptText", _dns);
}

// An entry ended.

void SettingsNetworkAdvancedViewController::entryComplete(KRXDottedQuadEntryController& entry) {
    // Keeps the screen alive to the end of the method, since the save and the pops below may
    // release other references to it. The other handlers that pop do the same.
    pf::Ref<SettingsNetworkAdvancedViewController> protectedThis(this);
    std::string* field = nullptr;
    bool accepted = false;
    const std::string value = entry.dottedQuad();
    // An entry that matches none of the slots is ignored, for example one whose slot has since
    // been replaced or cleared.
    if (&entry == _ipController.get()) {
        field = &_address;
        accepted = isIPv4Address(value);
    } else if (&entry == _maskController.get()) {
        field = &_subnetMask;
        accepted = isSubnetMask(value);
    } else if (&entry == _routerController.get()) {
        field = &_router;
        accepted = isIPv4Address(value);
    } else if (&entry == _dnsController.get()) {
        // No server (the entry's 0.0.0.0) leaves DNS automatic.
        field = &_dns;
        accepted = value.empty() || isIPv4Address(value);
    } else {
        return;
    }
    if (!accepted) {
        // The entry stays open with what was typed, for the user to mend.
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    if (*field != value) {
        *field = value;
        _contentDirty = true;
    }
    // Letting go of the slots may free the entry, so it must not be used after this line. Its
    // value was copied at the start.
    _ipController = _maskController = _routerController = _dnsController = nullptr;
    if (_contentDirty) {
        _saveCurrentConfigurationShowingProgress(true);
    } else {
        _reloadMenuItems();
        _popBackHere();
    }
}

// Saving.

bool SettingsNetworkAdvancedViewController::_manualAddressIsComplete() const {
    return isIPv4Address(_address) && isSubnetMask(_subnetMask) && routerIsInSubnet(_router, _address, _subnetMask);
}

void SettingsNetworkAdvancedViewController::_saveCurrentConfigurationShowingProgress(bool showProgress) {
    pf::Ref<SettingsNetworkAdvancedViewController> protectedThis(this);
    const int64_t i = _interface();
    // With manual addressing and all three fields empty, confirming an address and then a mask
    // only stores them in the fields and plays the sound. Confirming a router that fits them makes
    // the set complete, and that third entry is the one that saves. Until then the rows show the
    // typed values although the network doesn't use them.
    if (!_usesDHCP && !_manualAddressIsComplete()) {
        // A manual address needs all three values in one network; nothing is saved until then.
        GXSoundHandler::playSound(kLimitSound);
        _reloadMenuItems();
        _popBackHere();
        return;
    }
    auto desired = pf::make<GXIPConfiguration>();
    if (_usesDHCP)
        desired->setUseDHCPForInterface(i);
    else
        desired->setAddressSubnetMaskRouterForInterface(_address, _subnetMask, _router, i);
    // Manual DNS is written only together with a server. If the mode is manual but the field is
    // empty, neither call is made and the new configuration keeps its default for DNS.
    if (_usesManualDNS && !_dns.empty()) {
        desired->setDNSAddressesForInterface({_dns}, i);
        desired->setUseManualDNSForInterface(i);
    }
    const bool saved = KRXSettingsFacade::sharedInstance()->saveConfiguration(*desired);
    if (!saved) _KRXLog(3, kKRXSystemLog, "NET: Failed to save network configuration: %@", desired->description());
    // Without progress a failed save is only logged. _forgetNetwork asks for this, as it goes on
    // to forget the network whatever the result.
    if (showProgress) configurationComplete(saved, i);
}

void SettingsNetworkAdvancedViewController::configurationComplete(bool success, int64_t) {
    // A success is followed by the network's own notices.
    if (success) return;
    pf::Ref<SettingsNetworkAdvancedViewController> protectedThis(this);
    // The title's text names the network it failed on; the interface's stands for it here.
    std::string network = SettingsLocalizedString("WQUSettingBuiltInEthernet");
    if (_forWireless)
        network = _ipConfig->wirelessNetwork().empty() ? GXLocalizedString("UntitledWirelessNetworkName")
                                                       : _ipConfig->wirelessNetwork();
    auto alert = GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
        kErrorAlertType, pf::format(SettingsLocalizedString("WQUSettingNetworkWirelessFailedText"), network),
        SettingsLocalizedString("WQUSettingNetworkIPConfigLANOKInternetFailedText"), std::nullopt);
    alert->setEventDelegateSelector(protectedThis, &SettingsNetworkAdvancedViewController::_exitErrorDialogWithAnyPress);
    // Entries above this screen go first, so the alert lies directly on it and closing the alert
    // leads back to the list.
    _popBackHere();
    if (GXControllerStack* controllers = stack()) controllers->pushController(alert);
}

bool SettingsNetworkAdvancedViewController::_exitErrorDialogWithAnyPress(GXEvent& event) {
    // Just an event with a nonzero remote action and a value of 1 closes the alert. Other events
    // leave it open, yet the method returns true for them as well.
    if (event.remoteAction() != 0 && event.value() == 1) _popBackHere();
    return true;
}

// The flag is raised before the reload, so the row shows its spinner, and before the save, so a
// notice of the coming change doesn't cover the list with the progress screen. DHCP has to be
// switched on with the fields cleared: in manual mode the empty address would fail the
// completeness test and the save would stop early. The configuration is reset first and the
// network forgotten after it.
void SettingsNetworkAdvancedViewController::_forgetNetwork() {
    pf::Ref<SettingsNetworkAdvancedViewController> protectedThis(this);
    _isForgettingNetwork = true;
    _reloadMenuItems();
    _address.clear();
    _subnetMask.clear();
    _router.clear();
    _dns.clear();
    _usesDHCP = true;
    _usesManualDNS = false;
    _saveCurrentConfigurationShowingProgress(false);
    GXHarbexManager::forgetCurrentNetworkWithError(nullptr);
}

// The network's notices.

void SettingsNetworkAdvancedViewController::_networkStateWillChange(pf::Notification* notification) {
    pf::Ref<SettingsNetworkAdvancedViewController> protectedThis(this);
    const pf::Value& info = notification->userInfo();
    const pf::Value& interface = info[GXNetWillChangeInterfaceKey];
    // A notice for another interface is ignored. One that carries no interface number is taken to
    // concern this screen.
    if (interface.isNumber() && interface.intValue() != _interface()) return;
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    // A progress screen already on top means an earlier notice was handled, and a second one would
    // be stacked over it.
    if (GXController* top = controllers->peekController(); top && top->identifier() == kSettingsNetworkWillChangeIdentifier)
        return;
    // While forgetting, the spinner in the row is the progress, so no screen is pushed. The timer
    // is started in case no change notice follows.
    if (_isForgettingNetwork) {
        _commissionNetworkUpdateTimer();
        return;
    }
    // An open entry or flow is removed before the progress screen goes up, so that nothing of it
    // is left between the two.
    _popBackHere();
    // Only DNS changed: no interface change will follow to end the progress.
    if (info[GXNetWillChangeNeedsTimer].boolValue()) _commissionNetworkUpdateTimer();
    auto progress = pf::make<GXTextWithSpinnerController>("", SettingsLocalizedString("WQUSettingNetworkApplyingSettings"));
    progress->setIdentifier(kSettingsNetworkWillChangeIdentifier);
    controllers->pushController(progress);
}

// Runs both for the notice and for the fallback timer, which passes null, so the argument must not
// be read. The timer is stopped first: if the real notice arrives in time, the fallback doesn't do
// the same work again later.
void SettingsNetworkAdvancedViewController::_networkChanged(pf::Notification*) {
    pf::Ref<SettingsNetworkAdvancedViewController> protectedThis(this);
    _decommissionNetworkUpdateTimer();
    if (_isForgettingNetwork) {
        _popToNetworkScreen();
        return;
    }
    // Reading the fields again replaces whatever was typed but not saved with what the network
    // really uses.
    _ipConfig = GXIPConfiguration::currentConfiguration();
    _readCurrentConfiguration();
    _reloadMenuItems();
    _popBackHere();
    // With the interface no longer active there is nothing to configure, so the user is taken on
    // to the network screen.
    if (!_ipConfig->isActiveForInterface(_interface())) _popToNetworkScreen();
}

void SettingsNetworkAdvancedViewController::_commissionNetworkUpdateTimer() {
    // A running timer is left as it is, so repeated notices don't push the deadline back.
    if (fallbackScheduled()) return;
    // The block holds the screen weakly; a strong reference would keep a closed screen alive until
    // the timer fired.
    pf::Weak<SettingsNetworkAdvancedViewController> weakThis(this);
    _updateTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kFallbackSeconds, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_networkChanged(nullptr);
    });
}

void SettingsNetworkAdvancedViewController::_decommissionNetworkUpdateTimer() {
    if (_updateTimer) _updateTimer->invalidate();
    _updateTimer = nullptr;
}

void SettingsNetworkAdvancedViewController::_popBackHere() {
    // Does nothing off the stack or when this screen is already on top, so callers needn't check
    // what is open.
    GXControllerStack* controllers = stack();
    if (controllers && controllers->peekController() != this)
        controllers->popToController(pf::Ref<GXController>(this));
}

void SettingsNetworkAdvancedViewController::_popToNetworkScreen() {
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    if (!controllers->controllersOfClass(typeid(SettingsNetworkViewController)).empty()) {
        controllers->popToControllerOfClass<SettingsNetworkViewController>();
        return;
    }
    // In the network screen's place (after a failed join): nothing left to show here.
    controllers->popToController(pf::Ref<GXController>(this));
    // Removal comes after the pop, so the screens above are gone by then and the one below this
    // screen is what the user sees.
    controllers->removeController(pf::Ref<GXController>(this));
}
