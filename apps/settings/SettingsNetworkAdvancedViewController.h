#pragma once

#include "settings/network/KRXDottedQuadEntryController.h"
#include "settings/network/KRXTCPIPConfigController.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>

class GXIPConfiguration;
class GXMediaMenuView;
namespace pf {
class Notification;
class Timer;
}

// The progress screen's identifier while a saved configuration is being applied.
inline constexpr const char* kSettingsNetworkWillChangeIdentifier = "kSettingsNetworkWillChangeIdentifier";

// One interface's IPv4 settings: automatic or manual address with its address, mask and router,
// automatic or manual DNS with one server, and (wireless only) forgetting the joined network.
// An entered value is taken only when it is an IPv4 address (a mask also contiguous); a manual
// address is saved only with a mask and a router inside its network. A save shows progress
// until the interface changes, or for 2 s when only DNS changed. Main thread.
class SettingsNetworkAdvancedViewController : public GXViewController,
                                              public GXListViewDataSource,
                                              public GXListViewDelegate,
                                              public KRXDottedQuadEntryDelegate,
                                              public KRXTCPIPConfigDelegate {
public:
    static constexpr double kFallbackSeconds = 2.0;

    static pf::Ref<SettingsNetworkAdvancedViewController> initForWireless(bool wireless);
    explicit SettingsNetworkAdvancedViewController(bool wireless);

    // Starts the automatic/manual address flow.
    void configureDHCP();

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    bool forWireless() const { return _forWireless; }
    bool usesDHCP() const { return _usesDHCP; }
    bool usesManualDNS() const { return _usesManualDNS; }
    bool isForgettingNetwork() const { return _isForgettingNetwork; }
    // The values as held: empty when absent.
    const std::string& address() const { return _address; }
    const std::string& subnetMask() const { return _subnetMask; }
    const std::string& router() const { return _router; }
    const std::string& dns() const { return _dns; }
    bool fallbackScheduled() const;
    KRXDottedQuadEntryController* ipController() const { return _ipController.get(); }
    KRXDottedQuadEntryController* maskController() const { return _maskController.get(); }
    KRXDottedQuadEntryController* routerController() const { return _routerController.get(); }
    KRXDottedQuadEntryController* dnsController() const { return _dnsController.get(); }

    void entryComplete(KRXDottedQuadEntryController& entry) override;
    void configurationComplete(bool success, int64_t interface) override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void wasPopped() override;

protected:
    ~SettingsNetworkAdvancedViewController() override;

private:
    // The rows by what they are, whichever section they stand in.
    enum class Row { Forget, ConfigureIPv4, Address, SubnetMask, Router, ConfigureDNS, DNS, None };
    Row _rowAt(const pf::IndexPath& path) const;
    int64_t _interface() const { return _forWireless ? 1 : 0; }
    void _setUp();
    void _readCurrentConfiguration();
    bool _manualAddressIsComplete() const;
    void _saveCurrentConfigurationShowingProgress(bool showProgress);
    void _reloadMenuItems();
    void _forgetNetwork();
    void _configureIP();
    void _configureSubnet();
    void _configureRouter();
    void _configureDNS();
    void _configureAutoDNS();
    void _openEntry(pf::Ref<KRXDottedQuadEntryController>& slot, const char* title, const char* prompt,
                    const std::string& initial);
    void _networkStateWillChange(pf::Notification* notification);
    void _networkChanged(pf::Notification* notification);
    void _commissionNetworkUpdateTimer();
    void _decommissionNetworkUpdateTimer();
    bool _exitErrorDialogWithAnyPress(GXEvent& event);
    void _popBackHere();
    void _popToNetworkScreen();

    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<KRXDottedQuadEntryController> _ipController, _maskController, _routerController, _dnsController;
    std::string _address, _subnetMask, _router, _dns;
    pf::Ref<GXIPConfiguration> _ipConfig;
    bool _forWireless;
    bool _usesDHCP = false;
    bool _usesManualDNS = false;
    bool _showForgetNetwork;
    bool _isForgettingNetwork = false;
    bool _contentDirty = false;
    pf::Ref<pf::Timer> _updateTimer;
};
