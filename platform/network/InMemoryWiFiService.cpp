/*
 * Answers Wi-Fi requests from scripted lists in memory and logs what it is asked. Scans and
 * associations are wrapped in outcomes that carry their own time-out; the answer is normally
 * queued on the main loop, while a silent service parks the outcome in a pending list. Access to a
 * device goes through device(), which finds nothing while the service is unavailable. Queued
 * answers share the _alive flag, so they can tell that the service has gone before they use it.
 */
#include "platform/network/InMemoryWiFiService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <atomic>

namespace pf {
namespace {
std::atomic<WiFiService*> installed{nullptr};
}  // namespace

WiFiService& WiFiService::shared() {
    // The fallback is built once and marked unavailable: it lists no devices, refuses changes to
    // known networks and fails scans with kWiFiErrorUnknown.
    static auto* unreachable = [] {
        auto* service = new InMemoryWiFiService();
        service->setAvailable(false);
        return service;
    }();
    WiFiService* service = installed.load();
    return service ? *service : *unreachable;
}

void WiFiService::setShared(WiFiService* service) { installed.store(service); }

InMemoryWiFiService::InMemoryWiFiService() = default;

// What is still open ends cancelled, as the real service's requests do: those held by a silent
// service from the main loop's next pass, those whose answer is queued when that answer runs.
InMemoryWiFiService::~InMemoryWiFiService() {
    *_alive = false;
    for (auto& scan : _pendingScans) scan.finishLater({}, kWiFiErrorCancelled);
    for (auto& association : _pendingAssociations) association.finishLater(kWiFiErrorCancelled, std::nullopt);
}

void InMemoryWiFiService::record(std::string line) {
    _KRXLog(3, kKRXSystemLog, "Wi-Fi (kept in the program): %@", line);
    _calls.push_back(std::move(line));
}

// The pointer leads into _devices, and addDevice() may move that storage, so look the device up
// again in later work instead of keeping the pointer.
InMemoryWiFiService::Device* InMemoryWiFiService::device(const std::string& name) {
    if (!_available) return nullptr;
    for (auto& entry : _devices) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

void InMemoryWiFiService::addDevice(const std::string& interfaceName) {
    Device added;
    added.name = interfaceName;
    _devices.push_back(std::move(added));
    // Called after the device is stored, so the handler can already query it by name.
    if (_deviceAttached) _deviceAttached(interfaceName);
}

void InMemoryWiFiService::setDeviceAttachedHandler(std::function<void(const std::string&)> handler) {
    _deviceAttached = std::move(handler);
}

void InMemoryWiFiService::restartService() {
    // The lists are emptied into locals first because finishing a request runs its callback, which
    // may start another one. That new request joins the fresh member list and is neither failed
    // here nor able to disturb these loops.
    auto scans = std::move(_pendingScans);
    auto associations = std::move(_pendingAssociations);
    for (auto& scan : scans) scan.finish({}, kWiFiErrorUnknown);
    for (auto& association : associations) association.finish(kWiFiErrorUnknown, std::nullopt);
    if (_restarted) _restarted();
}

void InMemoryWiFiService::postLinkEvent(const std::string& interfaceName, bool linkUp, double scaledRSSI) {
    if (_linkEvent) _linkEvent(interfaceName, linkUp, scaledRSSI);
}

void InMemoryWiFiService::setAutoJoinEnabled(bool enabled) {
    record(enabled ? "auto-join on" : "auto-join off");
    _autoJoin = enabled;
}

void InMemoryWiFiService::setProperty(const std::string& name, int64_t value) { _properties[name] = value; }

std::optional<int64_t> InMemoryWiFiService::property(const std::string& name) {
    auto found = _properties.find(name);
    return found == _properties.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> InMemoryWiFiService::devices() {
    std::vector<std::string> names;
    if (!_available) return names;
    for (const auto& entry : _devices) names.push_back(entry.name);
    return names;
}

bool InMemoryWiFiService::addKnownNetwork(const WiFiNetwork& network) {
    if (!_available) return false;
    record("add known " + network.ssid);
    // One entry is kept per SSID: adding a known one again replaces it and moves it to the end of
    // the list.
    std::erase_if(_known, [&](const WiFiNetwork& known) { return known.ssid == network.ssid; });
    WiFiNetwork kept = network;
    kept.password.clear();  // secrets stay with whoever asked for the join
    _known.push_back(std::move(kept));
    return true;
}

bool InMemoryWiFiService::removeKnownNetwork(const std::string& ssid) {
    if (!_available) return false;
    record("remove known " + ssid);
    return std::erase_if(_known, [&](const WiFiNetwork& known) { return known.ssid == ssid; }) > 0;
}

bool InMemoryWiFiService::disableKnownNetwork(const std::string& ssid) {
    if (!_available) return false;
    record("disable known " + ssid);
    for (auto& known : _known) {
        if (known.ssid == ssid) known.isDisabled = true;
    }
    // True means the request was taken, even when no known network has this SSID.
    return true;
}

bool InMemoryWiFiService::mergeKnownNetwork(WiFiNetwork& network) {
    if (!_available) return false;
    for (const auto& known : _known) {
        if (known.ssid != network.ssid) continue;
        // The disabled flag is taken from the known entry whatever the caller had, while the
        // association date only fills a gap.
        network.isDisabled = known.isDisabled;
        if (!network.associationDate) network.associationDate = known.associationDate;
        return true;
    }
    return false;
}

std::optional<bool> InMemoryWiFiService::isPowered(const std::string& name) {
    Device* entry = device(name);
    return entry ? std::optional(entry->powered) : std::nullopt;
}

bool InMemoryWiFiService::setPowered(const std::string& name, bool powered) {
    Device* entry = device(name);
    if (!entry) return false;
    record(powered ? "power on " + name : "power off " + name);
    entry->powered = powered;
    // Losing power drops the joined network, and powering on again does not bring it back.
    if (!powered) entry->current.reset();
    return true;
}

std::optional<WiFiNetwork> InMemoryWiFiService::currentNetwork(const std::string& name) {
    Device* entry = device(name);
    return entry ? entry->current : std::nullopt;
}

void InMemoryWiFiService::scan(const std::string& name, const WiFiScanRequest& request, ScanDone done) {
    // Built before the silent check, so a request that nobody answers still ends with
    // kWiFiErrorTimeout and an empty list.
    OneOutcome<std::vector<WiFiNetwork>, int> outcome(std::move(done), scanTimeout(), std::vector<WiFiNetwork>{},
                                                      kWiFiErrorTimeout);
    Device* entry = device(name);
    record(request.ssid.empty() ? "scan" : "directed scan " + request.ssid);
    if (!request.ssid.empty()) _lastDirectedSSID = request.ssid;
    std::vector<WiFiNetwork> found;
    for (const auto& network : _accessPoints) {
        if (request.ssid.empty() || network.ssid == request.ssid) found.push_back(network);
    }
    // The mark is set on the copies in found; the scripted access points stay as their owner gave
    // them.
    for (auto& network : found) network.isDirected = !request.ssid.empty();
    // Parked scans that have since timed out are dropped here, which keeps the list from growing
    // with each silent request.
    std::erase_if(_pendingScans, [](const auto& pending) { return !pending.isPending(); });
    if (_silent) {
        _pendingScans.push_back(outcome);
        return;
    }
    // A missing or unpowered device gives an error and no networks. This is settled at the call,
    // so switching power before the queued answer runs does not alter it.
    int error = entry && entry->powered ? 0 : kWiFiErrorUnknown;
    if (error) found.clear();
    RunLoop::main()->perform([outcome, found = std::move(found), error, alive = _alive] {
        if (*alive) outcome.finish(found, error);
        else outcome.finish({}, kWiFiErrorCancelled);
    });
}

void InMemoryWiFiService::associate(const std::string& name, const WiFiNetwork& network, AssociationDone done) {
    OneOutcome<int, std::optional<WiFiNetwork>> outcome(std::move(done), associationTimeout(), kWiFiErrorTimeout,
                                                        std::optional<WiFiNetwork>{});
    record("associate " + network.ssid);
    // Checked ahead of the silent mode, so an SSID set to be refused is answered inside the call
    // even by a silent service.
    if (auto refused = _immediateResults.find(network.ssid); refused != _immediateResults.end()) {
        outcome.finish(refused->second, std::nullopt);
        return;
    }
    std::erase_if(_pendingAssociations, [](const auto& pending) { return !pending.isPending(); });
    if (_silent) {
        _pendingAssociations.push_back(outcome);
        return;
    }
    auto found = _results.find(network.ssid);
    int result = found == _results.end() ? kWiFiAssociationSucceeded : found->second;
    // An unknown device overrides the scripted result, including a success.
    if (!device(name)) result = kWiFiErrorUnknown;
    // The result is fixed by now, but access points and the device are read when the task runs, so
    // changes made in between count.
    RunLoop::main()->perform([this, outcome, name, network, result, alive = _alive] {
        if (!*alive) return outcome.finish(kWiFiErrorCancelled, std::nullopt);
        std::optional<WiFiNetwork> joined;
        if (result == kWiFiAssociationSucceeded) {
            joined = network;
            for (const auto& accessPoint : _accessPoints) {
                // The loop runs to the end, so the last match wins: with "Home" listed on channel
                // 1 and then on channel 36, the joined network reports 36.
                if (accessPoint.ssid == network.ssid) {
                    joined->bssid = accessPoint.bssid;
                    joined->channel = accessPoint.channel;
                    joined->scaledRSSI = accessPoint.scaledRSSI;
                }
            }
            joined->password.clear();
            // Stored before the outcome finishes, so a callback that asks for the current network
            // sees the new one. The device is looked up afresh because the service may have become
            // unavailable since the call.
            if (Device* entry = device(name)) entry->current = joined;
        }
        outcome.finish(result, joined);
    });
}

bool InMemoryWiFiService::disassociate(const std::string& name) {
    Device* entry = device(name);
    if (!entry) return false;
    record("disassociate " + name);
    // Succeeds on a device that had joined nothing as well; false means there is no such device.
    entry->current.reset();
    return true;
}

}  // namespace pf
