/*
 * Drives the box's Wi-Fi through one shared service: power, auto-join, scans, joins, forgetting,
 * signal readings and link events. A one-time set-up, run on first use, configures the service and
 * sets up an attached device. Scans and joins end in callbacks that post notifications carrying
 * the results, apart from a join refused at once, which fails in the call itself. Managed network
 * names are loaded on a serial queue and published under a lock, while link-event handlers live in
 * a registry with its own locks.
 */
#include "settings/network/GXHarbexManager.h"

#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXLog.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXIPConfiguration.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace {

// What the class keeps for the life of the process. Everything but the managed list is touched
// on the main thread only.
struct HarbexState {
    bool initialized = false;
    // Set once the service was found available; methods that need the service test this or get no
    // device from copyCurrentWiFiDeviceClient().
    bool clientAvailable = false;
    // Tells that setUpDevice() has run, even for a device without a name, so it can be true while
    // interfaceName is empty.
    bool deviceSetUp = false;
    std::optional<std::string> interfaceName;
    pf::Ref<pf::DispatchQueue> managedQueue;
    // Guards the managed pointer alone, which the queue writes and currentNetworkIsManaged()
    // reads.
    std::mutex managedLock;
    // Replaced whole, so a reader sees the old list or the new one.
    std::shared_ptr<const std::vector<std::string>> managed;
};

// Never destroyed, so work still on the managed queue at process exit finds live state.
HarbexState& state() {
    static auto* harbex = new HarbexState();
    return *harbex;
}

pf::WiFiService& service() { return pf::WiFiService::shared(); }

void setUnavailableError(pf::Ref<pf::Error>* error) { pf::setError(error, errorWithGXError(kGXErrorHarbexUnavailable)); }

pf::Ref<pf::Error> harbexError(int code) {
    return pf::Error::errorWithDomainCodeUserInfo(kGXHarbexErrorDomain, code, pf::Value());
}

// Runs at first set-up and again after the service restarts, so that a restarted service gets
// these properties anew.
void configureManager() {
    pf::WiFiService& wifi = service();
    wifi.setProperty(kGXHarbexWoWStateProperty, 1);
    wifi.setProperty(kGXHarbexAssociationModeProperty, 1);
    wifi.setProperty(kGXHarbexRetryCapProperty, 120);
    wifi.setProperty(kGXHarbexBlacklistingDisabledProperty, 1);
    wifi.setProperty(kGXHarbexStagedAutoJoinProperty, 0);
}

void setUpDevice(const std::string& device);

// Does nothing once a device is set up. With no device attached it leaves deviceSetUp false, so a
// later attach event or setHarbexEnabled(true) can still complete the set-up.
void checkDeviceSetUp() {
    if (state().deviceSetUp) return;
    std::optional<std::string> device = GXHarbexManager::copyCurrentWiFiDeviceClient();
    if (!device) {
        _KRXLog(4, kKRXSystemLog, "HX: no wireless device to set up");
        return;
    }
    setUpDevice(*device);
}

// Entry points call this first, and repeated calls return at once. If the service is unavailable,
// initialized stays set and clientAvailable stays false, so later calls do not look for the
// service again.
void initialize() {
    HarbexState& harbex = state();
    if (harbex.initialized) return;
    // Set before the work below because that work comes back here: checkDeviceSetUp() calls
    // copyCurrentWiFiDeviceClient(), which calls initialize(). Set any later, the two would
    // recurse without end.
    harbex.initialized = true;
    // Created before the availability check, as updateManagedNetworks() and the wait for tests use
    // the queue even without a Wi-Fi service.
    harbex.managedQueue = pf::DispatchQueue::serial("Managed WiFi Network Queue");
    if (!service().isAvailable()) {
        _KRXLog(3, kKRXSystemLog, "HX: Wi-Fi networking is unavailable");
        return;
    }
    harbex.clientAvailable = true;
    configureManager();
    service().setDeviceAttachedHandler([](const std::string& device) {
        if (device.empty()) {
            _KRXLog(3, kKRXSystemLog, "HX: a wireless device attached without a name; ignored");
            return;
        }
        setUpDevice(device);
    });
    service().setNotificationHandler([](int) {});
    service().setServiceRestartedHandler([] { configureManager(); });
    // Covers a device that is already attached; one that comes later arrives through the attach
    // handler.
    checkDeviceSetUp();
}

// Runs for the device found at start and again for each named one that attaches. A new name
// replaces the recorded one with a log entry, while an empty name leaves the former one in place.
void setUpDevice(const std::string& device) {
    HarbexState& harbex = state();
    if (harbex.deviceSetUp) _KRXLog(3, kKRXSystemLog, "HX: a wireless device is set up again");
    // Must come before setHarbexEnabled() below, which would otherwise queue another
    // checkDeviceSetUp() on the main queue.
    harbex.deviceSetUp = true;
    if (device.empty()) {
        _KRXLog(3, kKRXSystemLog, "HX: the wireless device has no interface name");
    } else {
        if (harbex.interfaceName && *harbex.interfaceName != device)
            _KRXLog(3, kKRXSystemLog, "HX: wireless interface changed from %@ to %@", *harbex.interfaceName, device);
        harbex.interfaceName = device;
    }
    // Interface 0 is the wired one: while it is active, auto-join is turned off and the wireless
    // network is left; otherwise wireless is enabled.
    GXHarbexManager::setHarbexEnabled(!GXIPConfiguration::currentConfiguration()->isActiveForInterface(0));
    GXHarbexManager::updateManagedNetworks();
}

// Empty both when there is no device and when the device is on no network; callers cannot tell the
// two apart.
std::optional<pf::WiFiNetwork> currentNetwork() {
    std::optional<std::string> device = GXHarbexManager::copyCurrentWiFiDeviceClient();
    if (!device) return std::nullopt;
    return service().currentNetwork(*device);
}

void post(const char* name, const pf::Ref<pf::Object>& object) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, object.get());
}

}  // namespace

// Gives an empty value for a null notification, a null object or an object of another type. That
// covers the scan notification posted without an object when there is no device.
pf::Value GXHarbexNotificationObject::valueOfNotification(const pf::Notification* notification) {
    auto* object = notification ? dynamic_cast<GXHarbexNotificationObject*>(notification->object()) : nullptr;
    return object ? object->value() : pf::Value();
}

// The name a directed scan asked for; empty for an undirected scan or a notification without this
// object type.
std::optional<std::string> GXHarbexNotificationObject::directedNameOfNotification(const pf::Notification* notification) {
    auto* object = notification ? dynamic_cast<GXHarbexNotificationObject*>(notification->object()) : nullptr;
    return object ? object->directedName() : std::nullopt;
}

void GXHarbexManager::checkHarbexPower() {
    initialize();
    std::optional<std::string> device = copyCurrentWiFiDeviceClient();
    if (!device) {
        _KRXLog(3, kKRXSystemLog, "HX: no wireless device to power");
        return;
    }
    // An unknown power state counts as powered, so the adapter is switched on only when the
    // service reports it off.
    if (service().isPowered(*device).value_or(true)) return;
    _KRXForceLog(5, "GXLog", "HX: powering on the wireless adapter %@", *device);
    if (!service().setPowered(*device, true)) _KRXLog(3, kKRXSystemLog, "HX: could not power on %@", *device);
}

// Enabling turns auto-join on and makes sure a device gets set up; disabling turns auto-join off
// and then leaves the current network.
void GXHarbexManager::setHarbexEnabled(bool enabled) {
    initialize();
    if (!state().clientAvailable) {
        _KRXLog(3, kKRXSystemLog, "HX: no Wi-Fi service to %@", enabled ? "enable" : "disable");
        return;
    }
    // Turned off before the network is left below, so auto-join is not still on when the
    // connection drops.
    service().setAutoJoinEnabled(enabled);
    service().setProperty(kGXHarbexWoWStateProperty, enabled ? 1 : 0);
    if (enabled) {
        // Deferred to a later turn of the main queue; checkDeviceSetUp() tests deviceSetUp again
        // there, so several queued calls still set the device up once.
        if (!state().deviceSetUp) pf::DispatchQueue::main()->async([] { checkDeviceSetUp(); });
        return;
    }
    std::optional<std::string> device = copyCurrentWiFiDeviceClient();
    if (!device) {
        _KRXLog(3, kKRXSystemLog, "HX: no wireless device to leave its network");
        return;
    }
    if (service().currentNetwork(*device) && !service().disassociate(*device))
        _KRXLog(3, kKRXSystemLog, "HX: could not leave the current network");
}

std::optional<std::string> GXHarbexManager::wirelessInterfaceName() {
    initialize();
    return state().interfaceName;
}

// Takes the first device the service lists, asked afresh on each call. Empty means either no
// service or no device, so callers can use this as their one availability test.
std::optional<std::string> GXHarbexManager::copyCurrentWiFiDeviceClient() {
    initialize();
    if (!state().clientAvailable) return std::nullopt;
    std::vector<std::string> devices = service().devices();
    if (devices.empty()) return std::nullopt;
    return devices.front();
}

// Returns before the list is loaded. The queue is serial, so of several updates the one queued
// last is published last.
void GXHarbexManager::updateManagedNetworks() {
    initialize();
    state().managedQueue->async([] {
        std::optional<std::vector<std::string>> names = KRXConfigurationProfileService::managedWiFiNetworkNames();
        // The fallback is for a missing answer, not an empty one: an empty managed list is kept
        // and means that no network is managed.
        if (!names) names = KRXConfigurationProfileService::installedWiFiPayloadSSIDs();
        std::shared_ptr<const std::vector<std::string>> list;
        // With neither source answering, the list stays null and replaces the former one.
        if (names) list = std::make_shared<const std::vector<std::string>>(std::move(*names));
        // Taken after the lookups, so a reader waits for a pointer swap and not for the profile
        // service.
        std::lock_guard lock(state().managedLock);
        state().managed = std::move(list);
    });
}

void GXHarbexManager::waitForManagedNetworksForTesting() {
    initialize();
    // The empty task runs after those already queued, so when it returns, earlier updates are
    // published.
    state().managedQueue->sync([] {});
}

bool GXHarbexManager::currentNetworkIsManaged() {
    std::shared_ptr<const std::vector<std::string>> managed;
    {
        std::lock_guard lock(state().managedLock);
        // Copying the shared pointer keeps this list alive after the lock is released, even if an
        // update replaces it during the search.
        managed = state().managed;
    }
    // Before the first update has finished, or when no list could be had, no network counts as
    // managed.
    if (!managed) return false;
    std::optional<pf::WiFiNetwork> current = currentNetwork();
    if (!current) return false;
    return std::find(managed->begin(), managed->end(), current->ssid) != managed->end();
}

bool GXHarbexManager::prepareNetworkIfKnown(GXHarbexNetwork* network) {
    initialize();
    if (!state().clientAvailable) {
        _KRXLog(3, kKRXSystemLog, "HX: no Wi-Fi service to look up known networks");
        return false;
    }
    if (!network || !network->wiFiNetworkRef()) return false;
    // Merges into the caller's own network record, which is why the mutable reference is passed;
    // false means the lookup could not be made or the service's merge gave false.
    return service().mergeKnownNetwork(*network->mutableWiFiNetworkRef());
}

void GXHarbexManager::collectWirelessNetworks() { collectWirelessNetworksWithSSID(std::nullopt); }

// Starts a scan and returns at once; the results come as a GXHarbexNetworkScanResultsAvailable
// notification. A missing or empty name scans for networks in general, a given one makes the scan
// directed.
void GXHarbexManager::collectWirelessNetworksWithSSID(const std::optional<std::string>& ssid) {
    initialize();
    std::optional<std::string> device = copyCurrentWiFiDeviceClient();
    if (!device) {
        _KRXLog(3, kKRXSystemLog, "HX: no wireless device to scan with");
        // Posted even without a device, so that observers waiting for an end to the scan get one;
        // its null object reads as an empty value.
        post(GXHarbexNetworkScanResultsAvailable, nullptr);
        return;
    }
    // The service keeps the box's scan parameters; only the name changes per scan.
    pf::WiFiService& wifi = service();
    wifi.setProperty(kGXHarbexScanTypeProperty, 1);
    wifi.setProperty(kGXHarbexBSSTypeProperty, 2);
    wifi.setProperty(kGXHarbexScanMergeProperty, 1);
    wifi.setProperty(kGXHarbexPHYModeProperty, 30);
    pf::WiFiScanRequest request;
    bool directed = ssid && !ssid->empty();
    if (directed) request.ssid = *ssid;
    std::optional<std::string> directedName = directed ? ssid : std::nullopt;
    wifi.scan(*device, request, [directed, directedName](std::vector<pf::WiFiNetwork> found, int error) {
        // An error is logged but does not stop the notification: whatever was found is still
        // posted, possibly an empty array.
        if (error) _KRXLog(3, kKRXSystemLog, "HX: scan ended with %d", error);
        pf::Value networks = pf::Value::array();
        for (auto& record : found) {
            // Networks that do not give their name are left out of the results.
            if (record.ssid.empty()) continue;
            auto network = GXHarbexNetwork::networkWithWiFiNetwork(std::move(record));
            // Marks the result as found by name; a later join copies this flag into its request.
            if (directed) network->setDirected(true);
            networks.append(pf::Value(network));
        }
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            GXHarbexNetworkScanResultsAvailable,
            pf::make<GXHarbexNotificationObject>(std::move(networks), directedName).get());
    });
}

// Gives 0 without a current network, which barsForSignalStrength() turns into 0 bars.
float GXHarbexManager::getCurrentRawWirelessSignalStrength() {
    std::optional<pf::WiFiNetwork> current = currentNetwork();
    return current ? float(current->scaledRSSI) : 0.0f;
}

// Scales the strength to maxBars and rounds up, so a weak but present signal shows a bar. With 5
// bars, 0.5 gives 2.5 and so 3 bars, 0.1 gives 0.5 and so 1 bar, and 1.5 gives 8, cut to 5.
int64_t GXHarbexManager::barsForSignalStrength(float strength, uint32_t maxBars) {
    // A negative sample would otherwise show as negative bars.
    float bars = std::ceil(strength * float(maxBars));
    return std::clamp<int64_t>(int64_t(bars), 0, maxBars);
}

int64_t GXHarbexManager::getCurrentWirelessSignalStrength() { return getCurrentWirelessSignalStrengthForMaxBars(5); }

int64_t GXHarbexManager::getCurrentWirelessSignalStrengthForMaxBars(uint32_t maxBars) {
    return barsForSignalStrength(getCurrentRawWirelessSignalStrength(), maxBars);
}

// Gives 0 when there is no current network.
int64_t GXHarbexManager::currentWirelessChannel() {
    std::optional<pf::WiFiNetwork> current = currentNetwork();
    if (!current) {
        _KRXLog(3, kKRXSystemLog, "HX: no current network for its channel");
        return 0;
    }
    return current->channel;
}

// An empty identifier from the service is reported as none, so a returned value is never an empty
// string.
std::optional<std::string> GXHarbexManager::currentWirelessBSSID() {
    std::optional<pf::WiFiNetwork> current = currentNetwork();
    if (!current || current->bssid.empty()) return std::nullopt;
    return current->bssid;
}

// True means the attempt was accepted, not that the network is joined: the outcome follows in a
// GXHarbexNetworkJoinAttemptResultsAvailable notification. False sets the error and posts no
// notification.
bool GXHarbexManager::associateWithNetworkPasswordError(GXHarbexNetwork* network, const std::optional<std::string>&,
                                                        pf::Ref<pf::Error>* error) {
    initialize();
    std::optional<std::string> device = copyCurrentWiFiDeviceClient();
    if (!device || !network || !network->wiFiNetworkRef()) {
        _KRXLog(3, kKRXSystemLog, "HX: no Wi-Fi service, device or network to join");
        setUnavailableError(error);
        return false;
    }
    pf::WiFiService& wifi = service();
    // A copy, so setting the directed flag for this attempt leaves the caller's record unchanged.
    pf::WiFiNetwork target = *network->wiFiNetworkRef();
    target.isDirected = network->isDirected();
    // Off for the length of the attempt, so auto-join does not pick a network meanwhile. Each way
    // out below must turn it on again.
    wifi.setAutoJoinEnabled(false);

    // The working network is left only once the new one is joined, so a wrong password does
    // not cost the box its connection.
    std::optional<std::string> replaced;
    if (std::optional<pf::WiFiNetwork> current = wifi.currentNetwork(*device)) {
        // Noted before joining, since afterwards the current network is another one. A managed
        // network, or one with the target's own name, is not noted and so is not forgotten later.
        if (!currentNetworkIsManaged() && current->ssid != target.ssid) replaced = current->ssid;
    }

    // A service that refuses at once answers inside the call; no result follows then.
    auto immediate = std::make_shared<bool>(true);
    // Shared with the callback, which may run after this method has returned and its locals are
    // gone.
    auto immediateResult = std::make_shared<std::optional<int>>();
    std::string name = target.ssid;
    bool directed = target.isDirected;
    wifi.associate(*device, target, [immediate, immediateResult, replaced, directed](int result,
                                                                                  std::optional<pf::WiFiNetwork> joined) {
        // True while associate() has not yet returned. A failure now is stored for the code below
        // to return as an error; a success is stored too but goes on to be reported here.
        if (*immediate) {
            *immediateResult = result;
            if (result != pf::kWiFiAssociationSucceeded) return;
        }
        pf::WiFiService& wifi = service();
        pf::Value info = pf::Value::dictionary();
        // Observers tell failure by the "error" key; "network" is there when the service handed
        // back a joined network.
        if (result != pf::kWiFiAssociationSucceeded) info.setObjectForKey(pf::Value(harbexError(result)), "error");
        if (result == pf::kWiFiAssociationSucceeded && replaced && !wifi.removeKnownNetwork(*replaced))
            _KRXLog(3, kKRXSystemLog, "HX: could not forget the network left behind");
        std::optional<pf::WiFiNetwork> reported = joined;
        if (reported) {
            reported->associationDate = pf::Clock::currentDate();
            reported->isDirected = directed;
            if (!wifi.addKnownNetwork(*reported)) _KRXLog(3, kKRXSystemLog, "HX: could not keep the joined network");
            // Cleared after addKnownNetwork() has received the full record and before the copy for
            // the notification is made, so observers do not get the password.
            reported->password.clear();
            info.setObjectForKey(pf::Value(GXHarbexNetwork::networkWithWiFiNetwork(*reported)), "network");
        }
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            GXHarbexNetworkJoinAttemptResultsAvailable, pf::make<GXHarbexNotificationObject>(std::move(info)).get());
        if (reported) {
            // A channel of 0 is left out of the usage figures, while the signal strength is pushed
            // for every reported network.
            if (reported->channel) GXUsageReporter::pushValueForDistributionKey(double(reported->channel), kGXHarbexChannelUsageKey);
            GXUsageReporter::pushValueForDistributionKey(double(float(reported->scaledRSSI)), kGXHarbexRSSIUsageKey);
        }
        // Reached for a success or a later failure; a failure inside the call returned earlier and
        // is handled after associate().
        wifi.setAutoJoinEnabled(true);
    });
    *immediate = false;
    // An empty value means the result is still to come, and an immediate success has already been
    // posted by the callback; both fall through to true.
    if (*immediateResult && **immediateResult != pf::kWiFiAssociationSucceeded) {
        int code = **immediateResult;
        _KRXLog(3, kKRXSystemLog, "HX: Immediate failure to associate with network (%@) %d", name, code);
        pf::setError(error, harbexError(code));
        // No result will follow to turn it back on.
        wifi.setAutoJoinEnabled(true);
        return false;
    }
    return true;
}

// Disables the known network, leaves the current one, then removes the entry. A refusal of any of
// these steps is logged and the method still gives true; false means no service or no device.
bool GXHarbexManager::forgetWiFiNetworkError(const std::optional<pf::WiFiNetwork>& network, pf::Ref<pf::Error>* error) {
    initialize();
    if (!state().clientAvailable) {
        setUnavailableError(error);
        return false;
    }
    // Nothing to forget counts as success, provided the service is available.
    if (!network) return true;
    pf::WiFiService& wifi = service();
    if (!wifi.disableKnownNetwork(network->ssid)) _KRXLog(3, kKRXSystemLog, "HX: could not disable a known network");
    std::optional<std::string> device = copyCurrentWiFiDeviceClient();
    if (!device) {
        _KRXLog(3, kKRXSystemLog, "HX: no wireless device to forget a network with");
        setUnavailableError(error);
        return false;
    }
    if (!wifi.disassociate(*device)) _KRXLog(3, kKRXSystemLog, "HX: could not leave the network to forget");
    if (!wifi.removeKnownNetwork(network->ssid)) _KRXLog(3, kKRXSystemLog, "HX: the network to forget was not known");
    return true;
}

// Being on no network is a success; a missing service or device is an error.
bool GXHarbexManager::forgetCurrentNetworkWithError(pf::Ref<pf::Error>* error) {
    std::optional<std::string> device = copyCurrentWiFiDeviceClient();
    if (!device) {
        setUnavailableError(error);
        return false;
    }
    if (std::optional<pf::WiFiNetwork> current = service().currentNetwork(*device))
        return forgetWiFiNetworkError(current, error);
    return true;
}

// A null network becomes an empty record, which forgetWiFiNetworkError() treats as nothing to
// forget.
bool GXHarbexManager::forgetNetworkError(GXHarbexNetwork* network, pf::Ref<pf::Error>* error) {
    return forgetWiFiNetworkError(network ? network->wiFiNetworkRef() : std::nullopt, error);
}

namespace {

// The link-event registrations. The service gets one forwarding function per service object, put
// in place once and never taken back, so a service reporting from its own thread never races a
// change of its handler; removal only touches this table.
struct LinkEventRegistry {
    // Guards the table, the next number and the forwarding service, and is held briefly. Where
    // both locks are needed, calling is taken first; the reverse order could deadlock.
    std::mutex lock;
    std::map<uint64_t, std::shared_ptr<GXHarbexManager::LinkEventHandler>> handlers;
    // Starts at 1 because addLinkEventHandler() returns 0 for "not registered" and
    // removeLinkEventHandler() ignores 0.
    uint64_t next = 1;
    pf::WiFiService* forwardingService = nullptr;
    // Held while a handler runs, so that removal waits for a call under way.
    std::recursive_mutex calling;
};

LinkEventRegistry& linkEvents() {
    static LinkEventRegistry* registry = new LinkEventRegistry;  // lives until exit
    return *registry;
}

// Builds one event and hands it to each registered handler in order of registration, on the thread
// the service reports from.
void forwardLinkEvent(const std::string& interfaceName, bool linkUp, double rssi) {
    LinkEventRegistry& registry = linkEvents();
    pf::Value event = pf::Value::dictionary({{"interface", interfaceName}, {"link-up", linkUp}, {"rssi", rssi}});
    std::lock_guard calling(registry.calling);
    std::vector<std::shared_ptr<GXHarbexManager::LinkEventHandler>> handlers;
    {
        std::lock_guard lock(registry.lock);
        // Copied so that handlers run without the table lock and may themselves add or remove
        // registrations. The shared pointers keep a handler alive until it returns, even if it
        // removes itself.
        for (auto& [id, handler] : registry.handlers) handlers.push_back(handler);
    }
    for (auto& handler : handlers) (*handler)(event);
}

}  // namespace

// The returned number is what removeLinkEventHandler() takes; an empty handler is refused with 0.
uint64_t GXHarbexManager::addLinkEventHandler(LinkEventHandler handler) {
    if (!handler) return 0;
    LinkEventRegistry& registry = linkEvents();
    pf::WiFiService* wifi = &service();
    bool install = false;
    uint64_t id;
    {
        std::lock_guard lock(registry.lock);
        id = registry.next++;
        registry.handlers[id] = std::make_shared<LinkEventHandler>(std::move(handler));
        // True for the first registration and again if the shared service is a different object by
        // then, which needs the forwarding function put in place too.
        install = registry.forwardingService != wifi;
        registry.forwardingService = wifi;
    }
    // Done after the table lock is released, so the service is not called with it held.
    if (install) wifi->setLinkEventHandler(forwardLinkEvent);
    return id;
}

void GXHarbexManager::removeLinkEventHandler(uint64_t registration) {
    if (!registration) return;
    LinkEventRegistry& registry = linkEvents();
    // Waits until handlers running on another thread have finished, so the caller may free what
    // its handler uses once this returns. The mutex is recursive, so a handler can remove a
    // registration from inside its own call.
    std::lock_guard calling(registry.calling);
    std::lock_guard lock(registry.lock);
    registry.handlers.erase(registration);
}

// Clears the state so that the next call runs initialize() afresh; link-event registrations are
// kept.
void GXHarbexManager::resetForTesting() {
    HarbexState& harbex = state();
    // Drains pending updates first, as one finishing later would publish its list into the cleared
    // state.
    if (harbex.managedQueue) harbex.managedQueue->sync([] {});
    harbex.initialized = false;
    harbex.clientAvailable = false;
    harbex.deviceSetUp = false;
    harbex.interfaceName.reset();
    std::lock_guard lock(harbex.managedLock);
    harbex.managed.reset();
}
