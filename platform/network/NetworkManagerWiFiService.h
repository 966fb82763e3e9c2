#pragma once

#include "platform/network/NetworkManagerAPI.h"
#include "platform/network/OneOutcome.h"
#include "platform/network/WiFiService.h"

#include <map>
#include <memory>

namespace pf {


// The Wi-Fi service over NetworkManager's D-Bus API: its wireless devices, access points and
// saved 802-11-wireless connections. A join hands the password to NetworkManager with the
// connection (it keeps secrets in its own store, readable by root only) and never logs it.
// Main thread.
class NetworkManagerWiFiService final : public WiFiService {
public:
    NetworkManagerWiFiService();
    ~NetworkManagerWiFiService() override;

    // NetworkManager's failure reason (a device state reason) as an association result.
    static int associationResultForReason(uint32_t reason);
    // The AKM selectors of a WPA or RSN flags word; nullopt when it names no key management.
    static std::optional<std::vector<int>> selectorsForFlags(uint32_t flags);

    bool isAvailable() override;
    void setDeviceAttachedHandler(std::function<void(const std::string&)> handler) override;
    void setNotificationHandler(std::function<void(int)> handler) override { _notification = std::move(handler); }
    void setServiceRestartedHandler(std::function<void()> handler) override { _restarted = std::move(handler); }
    void setLinkEventHandler(std::function<void(const std::string&, bool, double)> handler) override {
        _linkEvent = std::move(handler);
    }
    bool isAutoJoinEnabled() override { return _autoJoin; }
    void setAutoJoinEnabled(bool enabled) override;
    void setProperty(const std::string& name, int64_t value) override { _properties[name] = value; }
    std::optional<int64_t> property(const std::string& name) override;
    std::vector<std::string> devices() override;
    std::vector<WiFiNetwork> knownNetworks() override;
    bool addKnownNetwork(const WiFiNetwork& network) override;
    bool removeKnownNetwork(const std::string& ssid) override;
    bool disableKnownNetwork(const std::string& ssid) override;
    bool mergeKnownNetwork(WiFiNetwork& network) override;
    std::optional<bool> isPowered(const std::string& device) override;
    bool setPowered(const std::string& device, bool powered) override;
    std::optional<WiFiNetwork> currentNetwork(const std::string& device) override;
    void scan(const std::string& device, const WiFiScanRequest& request, ScanDone done) override;
    void associate(const std::string& device, const WiFiNetwork& network, AssociationDone done) override;
    bool disassociate(const std::string& device) override;

private:
    struct Association {
        std::string devicePath;
        WiFiNetwork network;
        OneOutcome<int, std::optional<WiFiNetwork>> outcome;
    };
    struct Scan {
        std::string devicePath;
        bool directed = false;
        int64_t lastScan = 0;
        OneOutcome<std::vector<WiFiNetwork>, int> outcome;
    };
    std::string devicePath(const std::string& interfaceName);
    std::vector<std::string> accessPointPaths(const std::string& devicePath);
    std::optional<WiFiNetwork> accessPoint(const std::string& path);
    std::vector<NetworkManagerAPI::SavedConnection> wirelessConnections();
    std::string connectionForSSID(const std::string& ssid);
    void deviceStateChanged(const std::string& path, uint32_t state, uint32_t reason);
    void finishScan(const std::string& devicePath);
    void serviceRestarted();

    std::unique_ptr<DBusClient> _bus;
    bool _autoJoin = true;
    std::map<std::string, int64_t> _properties;
    std::vector<Association> _associations;
    std::vector<Scan> _scans;
    std::function<void(const std::string&)> _deviceAttached;
    std::function<void(int)> _notification;
    std::function<void()> _restarted;
    std::function<void(const std::string&, bool, double)> _linkEvent;
};

}  // namespace pf
