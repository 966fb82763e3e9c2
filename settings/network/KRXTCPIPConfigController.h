#pragma once

#include "settings/network/KRXDottedQuadEntryController.h"
#include "settings/network/SettingsNetworkAutoModeViewController.h"

#include <optional>
#include <string>

// Told the result of saving an interface's configuration (0 wired, 1 wireless).
class KRXTCPIPConfigDelegate {
public:
    virtual void configurationComplete(bool success, int64_t interface) = 0;

protected:
    ~KRXTCPIPConfigDelegate() = default;
};

// Sets one interface's IPv4 configuration by hand: automatic or manual first, then the address,
// mask, router and DNS screens (only DNS for the DNS-only flow), then one save. It pops none of
// its screens; the delegate reacts to the result.
class KRXTCPIPConfigController final : public SettingsNetworkAutoModeViewController,
                                       public SettingsNetworkAutoModeSelectionDelegate,
                                       public KRXDottedQuadEntryDelegate {
public:
    KRXTCPIPConfigController(bool wireless, bool forDNS, bool useDHCP, pf::IWeak<KRXTCPIPConfigDelegate> delegate);
    static pf::Ref<KRXTCPIPConfigController> initWithWireless(bool wireless, bool forDNS,
                                                              pf::IWeak<KRXTCPIPConfigDelegate> delegate);

    bool showOnlyDNS() const { return _showOnlyDNS; }
    void setShowOnlyDNS(bool only) { _showOnlyDNS = only; }

    void autoModeChosen(bool automatic, bool forDNS) override;
    void entryComplete(KRXDottedQuadEntryController& entry) override;

    KRXDottedQuadEntryController* ipController() const { return _ipController.get(); }
    KRXDottedQuadEntryController* maskController() const { return _maskController.get(); }
    KRXDottedQuadEntryController* routerController() const { return _routerController.get(); }
    KRXDottedQuadEntryController* dnsController() const { return _dnsController.get(); }

private:
    ~KRXTCPIPConfigController() override;
    int64_t interface() const { return _forWireless ? 1 : 0; }
    void _readCurrentConfiguration();
    void _saveConfiguration();
    // The entry screen in `slot`, made on first need and then pushed again as it stands.
    void _pushEntry(pf::Ref<KRXDottedQuadEntryController>& slot, const char* title, const char* prompt,
                    const std::string& initial);

    pf::IWeak<KRXTCPIPConfigDelegate> _configurationDelegate;
    std::optional<std::string> _address, _subnetMask, _router, _dns;
    pf::Ref<KRXDottedQuadEntryController> _ipController, _maskController, _routerController, _dnsController;
    bool _useDHCP = false;
    bool _showOnlyDNS = false;
};
