#pragma once

#include "platform/base/Value.h"
#include "settings/network/KRXHXNetworkMenuController.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>
#include <vector>

class GXIPConfiguration;
class GXMediaMenuView;
class GXMenuView;
class SettingsMetadataView;
namespace pf {
class Notification;
class Timer;
}

inline constexpr const char* kSettingsNetworkControllerLabel = "kSettingsNetwork";

// The network screen: which interface is in use with its addresses (shown while the first row
// has the focus), the way to Wi-Fi set-up or to the wired interface's settings, and the speed
// test when the box offers it and the internet answers (else the troubleshooting page). A Wi-Fi
// join started here ends on a result menu in place of the list. On Wi-Fi alone the summary
// refreshes every 10 s while the screen is on top. It never writes a setting. Main thread.
class SettingsNetworkViewController : public GXViewController,
                                      public GXListViewDataSource,
                                      public GXListViewDelegate,
                                      public KRXHXNetworkSelectionDelegate {
public:
    enum ControllerState : int32_t { kStateNetworkMenu = 0, kStateJoinFinished = 1, kStateJoinFailed = 2 };
    static constexpr double kRefreshSeconds = 10;

    static pf::Ref<SettingsNetworkViewController> control();
    SettingsNetworkViewController();

    int32_t controllerState() const { return _controllerState; }
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    // The join's result menu while one is shown.
    GXMenuView* resultMenuView() const { return _resultMenuView.get(); }
    SettingsMetadataView* infoView() const { return _infoView.get(); }
    bool showSpeedTest() const { return _showSpeedTest; }
    bool refreshing() const;
    // The pairs last given to the summary pane: label keys and values (texts or a picture).
    const std::vector<std::string>& summaryLabels() const { return _labels; }
    const std::vector<pf::Value>& summaryValues() const { return _values; }
    // The preview's instruction key last set, "" for none.
    const std::string& instructionKey() const { return _instructionKey; }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void networkWasSelected(GXHarbexNetwork* network, bool connectionTestPassed) override;

    void wasPushed() override;
    void wasPopped() override;
    void wasBuried() override;
    void wasExhumed() override;
    std::string accessibilityScreenContent() const override;

protected:
    ~SettingsNetworkViewController() override;

private:
    void _setUp();
    bool _onWirelessOnly() const;
    int32_t _selectedRow() const;
    void _updateNetworkInfo();
    void _updateNetworkSummary();
    void _updateNetworkChangeText();
    void _networkChanged(pf::Notification* notification);
    void _commissionNetworkUpdateTimer();
    void _decommissionNetworkUpdateTimer();
    void _configureWiFi();
    void _configureEthernet();
    void _doNetworkDownloadSpeedTest();
    void _openTroubleshooting();
    void _swapToTCPIPConfig();
    pf::Ref<GXControl> _networkMenuStateItemForRow(int32_t row);
    pf::Ref<GXControl> _resultItemWithTitle(const char* key);
    void _networkMenuStateSelectItemForRow(int32_t row);
    void _selectionFinishedStateSelectItem();
    void _configFailedStateSelectItemForRow(int32_t row);
    void _configureSelectionFinishedStateMenu(GXMenuView& menu, const GXIPConfiguration& config);
    void _configureFailedMenuText(GXMenuView& menu, const GXIPConfiguration& config, const std::string& networkName);
    void _pushScreen(pf::Ref<GXController> screen);

    int32_t _controllerState = kStateNetworkMenu;
    pf::Ref<GXIPConfiguration> _ipConfig;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<GXMenuView> _resultMenuView;
    pf::Ref<SettingsMetadataView> _infoView;
    pf::Ref<pf::Timer> _updateTimer;
    bool _showSpeedTest = false;
    std::vector<std::string> _labels;
    std::vector<pf::Value> _values;
    std::string _instructionKey;
};
