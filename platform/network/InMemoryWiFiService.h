#pragma once

#include "platform/network/OneOutcome.h"
#include "platform/network/WiFiService.h"

#include <map>
#include <string>
#include <vector>

namespace pf {

// A Wi-Fi service kept in memory: the program's own when it may not change the machine's
// networks (it logs what it is asked, SSIDs at most), and the one tests script. Devices, the
// networks a scan finds, each SSID's association result and a silent or restarting service are
// set by its owner. Main thread.
class InMemoryWiFiService : public WiFiService {
public:
    InMemoryWiFiService();
    ~InMemoryWiFiService() override;

    // Scripting.
    void setAvailable(bool available) { _available = available; }
    void addDevice(const std::string& interfaceName);
    void setAccessPoints(std::vector<WiFiNetwork> networks) { _accessPoints = std::move(networks); }
    // The result an association with `ssid` ends with (0 unless set).
    void setAssociationResult(const std::string& ssid, int result) { _results[ssid] = result; }
    // The service refuses an association with `ssid` at once: it answers inside the call.
    void setImmediateAssociationResult(const std::string& ssid, int result) { _immediateResults[ssid] = result; }
    // A silent service answers nothing: requests wait for their time-out.
    void setSilent(bool silent) { _silent = silent; }
    // The service restarts: every pending request fails, then the restart handler runs.
    void restartService();
    void postLinkEvent(const std::string& interfaceName, bool linkUp, double scaledRSSI);
    // What it was asked, one line each ("associate Home"), oldest first.
    const std::vector<std::string>& calls() const { return _calls; }
    // The SSID of the last directed scan.
    const std::string& lastDirectedSSID() const { return _lastDirectedSSID; }

    bool isAvailable() override { return _available; }
    void setDeviceAttachedHandler(std::function<void(const std::string&)> handler) override;
    void setNotificationHandler(std::function<void(int)> handler) override { _notification = std::move(handler); }
    void setServiceRestartedHandler(std::function<void()> handler) override { _restarted = std::move(handler); }
    void setLinkEventHandler(std::function<void(const std::string&, bool, double)> handler) override {
        _linkEvent = std::move(handler);
    }
    bool isAutoJoinEnabled() override { return _autoJoin; }
    void setAutoJoinEnabled(bool enabled) override;
    void setProperty(const std::string& name, int64_t value) override;
    std::optional<int64_t> property(const std::string& name) override;
    std::vector<std::string> devices() override;
    std::vector<WiFiNetwork> knownNetworks() override { return _known; }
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
    struct Device {
        std::string name;
        bool powered = true;
        std::optional<WiFiNetwork> current;
    };
    Device* device(const std::string& name);
    void record(std::string line);

    bool _available = true;
    bool _silent = false;
    bool _autoJoin = true;
    std::vector<Device> _devices;
    std::vector<WiFiNetwork> _accessPoints;
    std::vector<WiFiNetwork> _known;
    std::map<std::string, int> _results;
    std::map<std::string, int> _immediateResults;
    std::map<std::string, int64_t> _properties;
    std::vector<std::string> _calls;
    std::string _lastDirectedSSID;
    std::vector<OneOutcome<std::vector<WiFiNetwork>, int>> _pendingScans;
    std::vector<OneOutcome<int, std::optional<WiFiNetwork>>> _pendingAssociations;
    std::function<void(const std::string&)> _deviceAttached;
    std::function<void(int)> _notification;
    std::function<void()> _restarted;
    std::function<void(const std::string&, bool, double)> _linkEvent;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace pf
