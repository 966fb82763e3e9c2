/*
 * Walks one interface through its set-up and saves the gathered values in a single write.
 * autoModeChosen starts the flow: an automatic choice saves at once, a manual one pushes the
 * address or the DNS screen. entryComplete then takes over, storing each finished value and
 * pushing the next screen until the DNS entry triggers the save. The optional members carry the
 * state between screens; they start from the current configuration, and _saveConfiguration turns
 * them into a fresh one and reports the outcome.
 */
#include "settings/network/KRXTCPIPConfigController.h"

#include "platform/services/KRXLog.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

std::optional<std::string> present(const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace

KRXTCPIPConfigController::KRXTCPIPConfigController(bool wireless, bool forDNS, bool useDHCP,
                                                   pf::IWeak<KRXTCPIPConfigDelegate> delegate)
    : SettingsNetworkAutoModeViewController(useDHCP, wireless, forDNS, nullptr),
      _configurationDelegate(std::move(delegate)),
      _showOnlyDNS(forDNS) {
    // Needs _forWireless, which the base constructor has set by now, because interface() picks the
    // interface from it.
    _readCurrentConfiguration();
}

KRXTCPIPConfigController::~KRXTCPIPConfigController() = default;

pf::Ref<KRXTCPIPConfigController> KRXTCPIPConfigController::initWithWireless(bool wireless, bool forDNS,
                                                                           pf::IWeak<KRXTCPIPConfigDelegate> delegate) {
    // The base constructor preselects a row from useDHCP, so this has to be known before the
    // screen is made. Without a current configuration the manual row is selected.
    auto current = GXIPConfiguration::currentConfiguration();
    const bool useDHCP = current && current->useDHCPForInterface(wireless ? 1 : 0);
    auto screen = pf::make<KRXTCPIPConfigController>(wireless, forDNS, useDHCP, std::move(delegate));
    // Its own listener for the automatic/manual choice.
    screen->setAutoModeDelegate(pf::IWeak<SettingsNetworkAutoModeSelectionDelegate>(screen));
    return screen;
}

void KRXTCPIPConfigController::_readCurrentConfiguration() {
    auto current = GXIPConfiguration::currentConfiguration();
    if (!current) return;
    const int64_t i = interface();
    _address = present(current->IPaddressForInterface(i));
    _subnetMask = present(current->subnetMaskForInterface(i));
    _router = present(current->routerForInterface(i));
    const auto& dns = current->dnsAddressesForInterface(i);
    // Only the first server is carried through the flow.
    _dns = dns.empty() ? std::nullopt : present(dns.front());
    _useDHCP = current->useDHCPForInterface(i);
}

void KRXTCPIPConfigController::autoModeChosen(bool automatic, bool forDNS) {
    // Saving calls the delegate, which may take this screen off the stack; the extra reference
    // keeps it alive until the method returns.
    pf::Ref<KRXTCPIPConfigController> protectedThis(this);
    if (forDNS) {
        // What DHCP handed out is not to be saved as manual values.
        if (_useDHCP) _address = _subnetMask = _router = std::nullopt;
        if (automatic) {
            _dns = std::nullopt;
            _saveConfiguration();
            return;
        }
    } else if (automatic) {
        _useDHCP = true;
        _address = _subnetMask = _router = _dns = std::nullopt;
        _saveConfiguration();
        return;
    } else {
        // The values read at the start stay as suggestions for the screens, unless an earlier
        // automatic choice has cleared them.
        _useDHCP = false;
    }
    // Each Manual choice starts on a new first screen, at the value the flow holds now: what was
    // typed there and left with Menu is not kept.
    if (_showOnlyDNS || forDNS) {
        _dnsController = nullptr;
        _pushEntry(_dnsController, "NetworkSetupDNSTitle", "NetworkSetupDNSPromptText", _dns.value_or(""));
    } else {
        _ipController = nullptr;
        _pushEntry(_ipController, "NetworkSetupIPConfigTitle", "NetworkSetupIPPromptText", _address.value_or(""));
    }
}

void KRXTCPIPConfigController::_pushEntry(pf::Ref<KRXDottedQuadEntryController>& slot, const char* title,
                                          const char* prompt, const std::string& initial) {
    // `initial` counts only for a new screen. If the user goes back, changes the address and goes
    // on, an existing router screen still shows what it held before.
    if (!slot) {
        slot = KRXDottedQuadEntryController::initWithTitle(
            GXLocalizedString(title), GXLocalizedString(prompt), std::nullopt,
            pf::IWeak<KRXDottedQuadEntryDelegate>(pf::Ref<KRXTCPIPConfigController>(this)));
        slot->setDottedQuad(initial);
    }
    if (auto* controllers = stack()) controllers->pushController(slot);
}

void KRXTCPIPConfigController::entryComplete(KRXDottedQuadEntryController& entry) {
    pf::Ref<KRXTCPIPConfigController> protectedThis(this);
    const std::string value = entry.dottedQuad();
    // Screens are told apart by identity, so one that autoModeChosen has since replaced matches no
    // slot and is ignored.
    if (&entry == _ipController.get()) {
        _address = value;
        _pushEntry(_maskController, "NetworkSetupSubnetConfigTitle", "NetworkSetupSubnetPromptText",
                   _subnetMask.value_or("255.255.255.0"));
    } else if (&entry == _maskController.get()) {
        _subnetMask = value;
        _pushEntry(_routerController, "NetworkSetupRouterConfigTitle", "NetworkSetupRouterPromptText",
                   _router.value_or(_address.value_or("")));
    } else if (&entry == _routerController.get()) {
        _router = value;
        _pushEntry(_dnsController, "NetworkSetupDNSTitle", "NetworkSetupDNSPromptText", _dns.value_or(""));
    } else if (&entry == _dnsController.get()) {
        // An empty entry is no server: DNS then stays automatic.
        _dns = present(value);
        _saveConfiguration();
    }
}

void KRXTCPIPConfigController::_saveConfiguration() {
    pf::Ref<KRXTCPIPConfigController> protectedThis(this);
    auto desired = pf::make<GXIPConfiguration>();
    const int64_t i = interface();
    if (_useDHCP)
        desired->setUseDHCPForInterface(i);
    else
        desired->setAddressSubnetMaskRouterForInterface(_address.value_or(""), _subnetMask.value_or(""),
                                                        _router.value_or(""), i);
    // Independent of the branch above: a DHCP address may be saved together with a manual server.
    if (_dns) {
        desired->setDNSAddressesForInterface({*_dns}, i);
        desired->setUseManualDNSForInterface(i);
    }
    const bool saved = KRXSettingsFacade::sharedInstance()->saveConfiguration(*desired);
    if (!saved) _KRXLog(3, kKRXSystemLog, "NET: Failed to save network configuration: %@", desired->description());
    if (auto delegate = _configurationDelegate.strongRef()) delegate->configurationComplete(saved, i);
}
