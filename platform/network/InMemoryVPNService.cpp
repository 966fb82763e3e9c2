/*
 * Plays VPN sessions out of maps in memory, and holds the process-wide choice of the service that
 * shared() answers. A start enters _starts, moves the session to Connecting and is completed by a
 * task queued on the main loop. stop() and the time-out can end the same outcome earlier. Status
 * changes go through setStatus(), which tells the handler, and the _alive flag lets queued work
 * run after the service has gone without touching it.
 */
#include "platform/network/InMemoryVPNService.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"

#include <atomic>

namespace pf {
namespace {
std::atomic<VPNService*> installed{nullptr};
}  // namespace

VPNService& VPNService::shared() {
    static auto* none = new InMemoryVPNService();
    VPNService* service = installed.load();
    return service ? *service : *none;
}

void VPNService::setShared(VPNService* service) { installed.store(service); }

bool VPNService::isIPSecServiceType(const std::string& serviceType) {
    for (const char* plugIn : {"org.freedesktop.NetworkManager.strongswan", "org.freedesktop.NetworkManager.libreswan",
                               "org.freedesktop.NetworkManager.l2tp"}) {
        if (serviceType == plugIn) return true;
    }
    return false;
}

std::string VPNService::statusText(VPNStatus status) {
    switch (status) {
    case VPNStatus::Invalid: return "Invalid";
    case VPNStatus::Disconnected: return "Disconnected";
    case VPNStatus::Connecting: return "Connecting";
    case VPNStatus::Connected: return "Connected";
    case VPNStatus::Reasserting: return "Reasserting";
    case VPNStatus::Disconnecting: return "Disconnecting";
    }
    return "Invalid";
}

// A start still open ends cancelled from the main loop's next pass, as the real service's does.
InMemoryVPNService::~InMemoryVPNService() {
    *_alive = false;
    for (const auto& [identifier, outcome] : _starts) outcome.finishLater(false, "cancelled");
}

void InMemoryVPNService::addConfiguration(VPNConfiguration configuration) {
    // The status goes in before the handler runs, so a handler that asks for it gets Disconnected
    // and not Invalid.
    _statuses[configuration.identifier] = VPNStatus::Disconnected;
    _configurations.push_back(std::move(configuration));
    if (_changed) _changed();
}

VPNStatus InMemoryVPNService::status(const std::string& identifier) {
    auto found = _statuses.find(identifier);
    return found == _statuses.end() ? VPNStatus::Invalid : found->second;
}

void InMemoryVPNService::setStatus(const std::string& identifier, VPNStatus status) {
    // Repeats end here, which lets stop() and a finishing start both ask for Disconnected while
    // the handler hears of it once.
    if (_statuses[identifier] == status) return;
    _statuses[identifier] = status;
    if (_statusHandler) _statusHandler(identifier, status);
}

void InMemoryVPNService::start(const std::string& identifier, StartDone done) {
    _KRXLog(3, kKRXSystemLog, "VPN (kept in the program): start %@", identifier);
    _calls.push_back("start " + identifier);
    if (status(identifier) == VPNStatus::Invalid) {
        RunLoop::main()->perform([done = std::move(done)] { done(false, "no such configuration"); });
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    OneOutcome<bool, const std::string&> outcome(
        [this, identifier, alive, done = std::move(done)](bool connected, const std::string& error) {
            // A queued activation may still hold the flag after the service has gone.
            auto living = alive.lock();
            if (!living || !*living) return done(connected, error);
            // Only this start has ended; the session goes down with the last start still waiting on it.
            bool othersOpen = eraseFinishedOutcomes(_starts, identifier);
            // With two starts open, the first to time out leaves the session Connecting; the
            // second then finds no other open and takes it to Disconnected.
            if (!connected && !othersOpen) setStatus(identifier, VPNStatus::Disconnected);
            done(connected, error);
        },
        startTimeout(), false, std::string("timed out"));
    // Entered before the status changes: the handler runs inside setStatus(), and a stop() made
    // from there must find this start.
    _starts.emplace(identifier, outcome);
    setStatus(identifier, VPNStatus::Connecting);
    if (_stuck[identifier]) return;
    RunLoop::main()->perform([this, identifier, outcome, alive = _alive] {
        if (!*alive) return outcome.finish(false, "cancelled");
        // A stop() or time-out before this pass has already answered the caller, so the session
        // must not turn Connected afterwards.
        if (!outcome.isPending()) return;
        setStatus(identifier, VPNStatus::Connected);
        outcome.finish(true, "");
    });
}

void InMemoryVPNService::stop(const std::string& identifier) {
    _KRXLog(3, kKRXSystemLog, "VPN (kept in the program): stop %@", identifier);
    _calls.push_back("stop " + identifier);
    // Finishing an outcome removes entries from _starts, so the loop walks the list outcomesOf()
    // gives and not the map.
    for (const auto& outcome : outcomesOf(_starts, identifier)) outcome.finish(false, "stopped");
    if (status(identifier) != VPNStatus::Invalid) setStatus(identifier, VPNStatus::Disconnected);
}

}  // namespace pf
