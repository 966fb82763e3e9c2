#pragma once

#include "platform/base/Date.h"
#include "platform/foundation/URLError.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Association results: 0, or one of the service's errors.
inline constexpr int kWiFiAssociationSucceeded = 0;
inline constexpr int kWiFiErrorFirst = -3900;
inline constexpr int kWiFiErrorTimeout = -3905;
inline constexpr int kWiFiErrorAccessPointFull = -3913;
inline constexpr int kWiFiErrorInvalidPMK = -3924;
inline constexpr int kWiFiErrorUnknown = -3931;
// A request still open when the service goes: the platform's own cancelled code.
inline constexpr int kWiFiErrorCancelled = static_cast<int>(PFURLErrorCancelled);

// AKM suite selectors of IEEE 802.11 as networks list them.
inline constexpr int kWiFiAKM8021X = 1;
inline constexpr int kWiFiAKMPSK = 2;
inline constexpr int kWiFiAKMSAE = 8;

// One wireless network as the service describes it. The password travels with the record to
// the association only; nothing writes it to a log or a preference.
struct WiFiNetwork {
    std::string ssid;
    double scaledRSSI = 0;  // 0 … 1
    std::string bssid;
    int channel = 0;
    std::optional<std::vector<int>> wpaSelectors;  // present when the network has a WPA element
    std::optional<std::vector<int>> rsnSelectors;  // present when it has an RSN element
    bool isWEP = false;
    bool isDirected = false;  // found by a scan for its name (a hidden network)
    bool isDisabled = false;  // a known network kept but not joined automatically
    std::optional<Date> associationDate;
    std::string password;
};

struct WiFiScanRequest {
    std::string ssid;  // empty: every network; else a directed scan for that hidden one
};

// The box's Wi-Fi service: its manager (auto-join, properties, devices, known networks) and
// each device (power, current network, scans, associations). Callbacks and completions arrive
// on the main run loop; every scan and association completes exactly once (a silent service
// times out, a restart fails what is pending, and what is still open when the service is
// destroyed ends with kWiFiErrorCancelled from the main loop's next pass). Main thread.
class WiFiService {
public:
    using ScanDone = std::function<void(std::vector<WiFiNetwork> networks, int error)>;
    using AssociationDone = std::function<void(int result, std::optional<WiFiNetwork> network)>;

    virtual ~WiFiService() = default;

    // False when the service cannot be reached: no manager client.
    virtual bool isAvailable() = 0;
    virtual void setDeviceAttachedHandler(std::function<void(const std::string& interfaceName)> handler) = 0;
    virtual void setNotificationHandler(std::function<void(int type)> handler) = 0;
    virtual void setServiceRestartedHandler(std::function<void()> handler) = 0;
    // The received-signal samples of the current network, as they change.
    virtual void setLinkEventHandler(
        std::function<void(const std::string& interfaceName, bool linkUp, double scaledRSSI)> handler) = 0;

    virtual bool isAutoJoinEnabled() = 0;
    virtual void setAutoJoinEnabled(bool enabled) = 0;
    // The manager's association properties ("WoWState", "AssociationMode", "RetryCap", …); an
    // unknown name is kept and ignored.
    virtual void setProperty(const std::string& name, int64_t value) = 0;
    virtual std::optional<int64_t> property(const std::string& name) = 0;

    // The interface names of the wireless devices.
    virtual std::vector<std::string> devices() = 0;
    virtual std::vector<WiFiNetwork> knownNetworks() = 0;
    [[nodiscard]] virtual bool addKnownNetwork(const WiFiNetwork& network) = 0;
    [[nodiscard]] virtual bool removeKnownNetwork(const std::string& ssid) = 0;
    [[nodiscard]] virtual bool disableKnownNetwork(const std::string& ssid) = 0;
    // Fills in what the known network of the same SSID stores; false when none is known.
    virtual bool mergeKnownNetwork(WiFiNetwork& network) = 0;

    virtual std::optional<bool> isPowered(const std::string& device) = 0;
    [[nodiscard]] virtual bool setPowered(const std::string& device, bool powered) = 0;
    virtual std::optional<WiFiNetwork> currentNetwork(const std::string& device) = 0;
    virtual void scan(const std::string& device, const WiFiScanRequest& request, ScanDone done) = 0;
    virtual void associate(const std::string& device, const WiFiNetwork& network, AssociationDone done) = 0;
    [[nodiscard]] virtual bool disassociate(const std::string& device) = 0;

    // How long a silent service is waited for (seconds of the monotonic clock).
    void setTimeouts(double scanSeconds, double associationSeconds) {
        _scanTimeout = scanSeconds;
        _associationTimeout = associationSeconds;
    }
    double scanTimeout() const { return _scanTimeout; }
    double associationTimeout() const { return _associationTimeout; }

    // The installed service; until one is installed, one that cannot be reached.
    static WiFiService& shared();
    // The caller keeps it alive; null goes back to the unreachable one.
    static void setShared(WiFiService* service);

private:
    double _scanTimeout = 10;
    double _associationTimeout = 30;
};

}  // namespace pf
