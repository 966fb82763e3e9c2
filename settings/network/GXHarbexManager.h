#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/network/WiFiService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXHarbexNetwork;
namespace pf {
class Notification;
}

// The object of the Wi-Fi notifications: the centre carries objects only, their payload is a
// plain value (a list of networks, a result dictionary).
class GXHarbexNotificationObject final : public pf::Object {
public:
    explicit GXHarbexNotificationObject(pf::Value value, std::optional<std::string> directedName = std::nullopt)
        : _value(std::move(value)), _directedName(std::move(directedName)) {}
    const pf::Value& value() const { return _value; }
    // The name a scan for one hidden network asked for; none for a scan of every network.
    const std::optional<std::string>& directedName() const { return _directedName; }
    // Null for a notification without one.
    static pf::Value valueOfNotification(const pf::Notification* notification);
    // None for a notification without an object.
    static std::optional<std::string> directedNameOfNotification(const pf::Notification* notification);

private:
    ~GXHarbexNotificationObject() override = default;
    const pf::Value _value;
    const std::optional<std::string> _directedName;
};

// Object: the networks found (GXHarbexNetwork, only those with a name, in the service's order),
// with the name a directed scan asked for, so that its answer, even an empty one, is told from a
// list scan's; or none when there was no wireless device to scan with.
inline constexpr const char* GXHarbexNetworkScanResultsAvailable = "GXHarbexNetworkScanResultsAvailable";
// Object: {"network": the joined network, when the service gave one; "error": domain
// "com.zelto.harbex" with the service's result, when it is not 0; "requestedInformation"}.
inline constexpr const char* GXHarbexNetworkJoinAttemptResultsAvailable = "GXHarbexNetworkJoinAttemptResultsAvailable";
inline constexpr const char* kGXHarbexErrorDomain = "com.zelto.harbex";
// The framework error of every request that finds no Wi-Fi service or device.
inline constexpr int32_t kGXErrorHarbexUnavailable = 501;

inline constexpr const char* kGXHarbexChannelUsageKey = "com.zelto.vimmera.perf.network.wifi.channel";
inline constexpr const char* kGXHarbexRSSIUsageKey = "com.zelto.vimmera.perf.network.wifi.rssi";

// What the manager asks of the Wi-Fi service: its property names and the values of the box's
// wireless set-up.
inline constexpr const char* kGXHarbexWoWStateProperty = "WoWState";
inline constexpr const char* kGXHarbexAssociationModeProperty = "AssociationMode";
inline constexpr const char* kGXHarbexRetryCapProperty = "RetryCap";
inline constexpr const char* kGXHarbexBlacklistingDisabledProperty = "BlacklistingDisabled";
inline constexpr const char* kGXHarbexStagedAutoJoinProperty = "StagedAutoJoin";
inline constexpr const char* kGXHarbexScanTypeProperty = "ScanType";
inline constexpr const char* kGXHarbexBSSTypeProperty = "ScanBSSType";
inline constexpr const char* kGXHarbexScanMergeProperty = "ScanMerge";
inline constexpr const char* kGXHarbexPHYModeProperty = "ScanPHYMode";

// The shell's one way to the box's wireless adapter: power, automatic joining, scans, joins and
// forgets, the current network's signal, and the networks profiles manage. Class operations
// only; the first use sets the adapter up. Main thread, but for the managed list, which any
// thread may read.
class GXHarbexManager {
public:
    GXHarbexManager() = delete;

    static void checkHarbexPower();
    static void setHarbexEnabled(bool enabled);
    static std::optional<std::string> wirelessInterfaceName();
    // The first wireless device, or none.
    static std::optional<std::string> copyCurrentWiFiDeviceClient();
    // The link events of the wireless devices ({"interface", "link-up", "rssi"}), told to
    // `handler` on whatever thread the service reports them; answers the registration, which
    // removeLinkEventHandler() ends (after it returns the handler is not called again). Any thread.
    using LinkEventHandler = std::function<void(const pf::Value& event)>;
    static uint64_t addLinkEventHandler(LinkEventHandler handler);
    static void removeLinkEventHandler(uint64_t registration);

    static void updateManagedNetworks();
    static bool currentNetworkIsManaged();
    static bool prepareNetworkIfKnown(GXHarbexNetwork* network);

    static void collectWirelessNetworks();
    static void collectWirelessNetworksWithSSID(const std::optional<std::string>& ssid);

    static float getCurrentRawWirelessSignalStrength();
    static int64_t getCurrentWirelessSignalStrength();
    static int64_t getCurrentWirelessSignalStrengthForMaxBars(uint32_t maxBars);
    static int64_t currentWirelessChannel();
    static std::optional<std::string> currentWirelessBSSID();

    // The password is carried by the network; the argument is not used.
    static bool associateWithNetworkPasswordError(GXHarbexNetwork* network, const std::optional<std::string>& password,
                                                  pf::Ref<pf::Error>* error);
    static bool forgetCurrentNetworkWithError(pf::Ref<pf::Error>* error);
    static bool forgetNetworkError(GXHarbexNetwork* network, pf::Ref<pf::Error>* error);
    static bool forgetWiFiNetworkError(const std::optional<pf::WiFiNetwork>& network, pf::Ref<pf::Error>* error);

    // The bars of a raw signal strength, 0 … maxBars.
    static int64_t barsForSignalStrength(float strength, uint32_t maxBars);
    // Blocks until the managed list has been rebuilt (tests and tools).
    static void waitForManagedNetworksForTesting();
    // Forgets the set-up so that the next use sets up the service now installed.
    static void resetForTesting();
};
