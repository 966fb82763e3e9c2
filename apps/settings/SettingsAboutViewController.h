#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>
#include <vector>

class GXIPConfiguration;
class MediaMenuWithCopyrightView;
class SettingsMetadataView;
namespace pf {
class Notification;
class Timer;
}

// The preference naming the host whose reachability the network-time row reports.
inline constexpr const char* kSettingsNetworkTimeServerKey = "NetworkTimeServer";
inline constexpr const char* kSettingsDefaultNetworkTimeServer = "pool.ntp.org";

// About this box: one focusable block of label and value rows (name, model, serial number,
// software version, television resolution, the addresses of the network in use, Wi-Fi signal,
// an extra detail that Up cycles through, and the clock's state when it is wrong) over the
// copyright line. Select swaps model and version for part number and system version. On Wi-Fi
// alone the network rows refresh every 10 s while the screen is on top. Main thread.
class SettingsAboutViewController : public GXViewController,
                                    public GXListViewDataSource,
                                    public GXListViewDelegate {
public:
    enum MoreInfoType : int32_t { kMoreInfoNone = 0, kMoreInfoChannel = 1, kMoreInfoBSSID = 2, kMoreInfoDeviceID = 3,
                                  kMoreInfoAdvertisingID = 4 };
    static constexpr double kNetworkRefreshSeconds = 10;

    static pf::Ref<SettingsAboutViewController> init();
    SettingsAboutViewController();

    MediaMenuWithCopyrightView* menuView() const { return _menuView.get(); }
    SettingsMetadataView* infoView() const { return _infoView.get(); }
    int32_t moreInfoType() const { return _moreInfoType; }
    void setMoreInfoType(int32_t type) { _moreInfoType = type; }
    int32_t versionType() const { return _versionType; }
    void setVersionType(int32_t type) { _versionType = type; }
    int32_t productInfoType() const { return _productInfoType; }
    void setProductInfoType(int32_t type) { _productInfoType = type; }
    bool refreshing() const;
    // The rows last given to the info view: labels (keys) and values (texts or pictures).
    const std::vector<std::string>& rowLabels() const { return _labels; }
    const std::vector<pf::Value>& rowValues() const { return _values; }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void wasPushed() override;
    void wasExhumed() override;
    void wasPopped() override;
    void wasBuried() override;
    bool gxEventAction(GXEvent& event) override;

    void _configureAboutControl();
    void _advanceMoreInfoItem();
    void _toggleVersionAndProductType();

protected:
    ~SettingsAboutViewController() override;

private:
    void _setUp();
    void _updateNetworkInfo();
    void _networkChanged(pf::Notification* notification);
    void _displayConfigurationChanged(pf::Notification* notification);
    void _commissionNetworkUpdateTimer();
    void _decommissionNetworkUpdateTimer();
    bool _onWirelessOnly() const;

    pf::Ref<MediaMenuWithCopyrightView> _menuView;
    pf::Ref<SettingsMetadataView> _infoView;
    pf::Ref<GXIPConfiguration> _ipConfig;
    pf::Ref<pf::Timer> _updateTimer;
    int32_t _moreInfoType = kMoreInfoNone;
    int32_t _versionType = 0;
    int32_t _productInfoType = 0;
    std::vector<std::string> _labels;
    std::vector<pf::Value> _values;
};
