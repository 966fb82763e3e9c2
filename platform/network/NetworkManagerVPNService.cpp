/*
 * Lists saved IPSec VPN connections, starts and stops them through NetworkManager and reports
 * their status. A start is kept in _starts as an outcome until activation, failure, stop or
 * time-out settles it. The manager's answer to the start links the active connection's path to the
 * identifier in _activeOf, and later state signals find their session through that map. Status
 * changes pass through report, which drops repeats. The constructor subscribes to the signals;
 * without a bus, the list is empty and starts fail.
 */
#include "platform/network/NetworkManagerVPNService.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkManagerAPI.h"
#include "platform/services/KRXLog.h"

namespace pf {
namespace {

using namespace NetworkManagerAPI;
// The manager uses one name for both its bus name and its main interface, so kNM stands in both
// places below.
constexpr const char* kNM = kService;
constexpr const char* kNMPath = NetworkManagerAPI::kPath;

// Active connection states.
constexpr uint32_t kActivating = 1, kActivated = 2, kDeactivating = 3, kDeactivated = 4;

// States outside the first three, such as 0 for unknown, count as disconnected.
VPNStatus statusForState(uint32_t state) {
    switch (state) {
    case kActivating: return VPNStatus::Connecting;
    case kActivated: return VPNStatus::Connected;
    case kDeactivating: return VPNStatus::Disconnecting;
    default: return VPNStatus::Disconnected;
    }
}

}  // namespace

NetworkManagerVPNService::NetworkManagerVPNService() {
    std::string reason;
    _bus = DBusClient::connectToSystemBus(&reason);
    if (!_bus) {
        _KRXLog(3, kKRXSystemLog, "VPN: no system bus (%@)", reason);
        return;
    }
    for (const char* member : {"NewConnection", "ConnectionRemoved"}) {
        _bus->subscribe(kNM, kSettings, member, kSettingsPath, [this](const std::string&, const std::string&, GVariant*) {
            // The handler is looked at when the signal comes, so it may be set after construction.
            if (_changed) _changed();
        });
    }
    _bus->subscribe(kNM, kActive, "StateChanged", "", [this](const std::string& path, const std::string&, GVariant* parameters) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
        guint32 state = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &state, &reason);
        activeStateChanged(path, state);
    });
}

NetworkManagerVPNService::~NetworkManagerVPNService() {
    // No reply or signal reaches the service once its bus is gone, so a start still open ends
    // here: cancelled, from the main loop, without the service. A time-out already due still
    // comes first, once.
    _bus.reset();
    // Each completion then finds _alive expired and goes straight to the caller's done, touching
    // no member.
    for (const auto& [identifier, outcome] : _starts) outcome.finishLater(false, "cancelled");
}

std::vector<VPNConfiguration> NetworkManagerVPNService::configurations() {
    std::vector<VPNConfiguration> found;
    if (!_bus) return found;
    for (const auto& connection : savedConnections(*_bus)) {
        std::string serviceType = connection.string("vpn", "service-type");
        if (connection.string("connection", "type") != "vpn" || !VPNService::isIPSecServiceType(serviceType)) continue;
        found.push_back({connection.string("connection", "uuid"), connection.string("connection", "id"), serviceType});
    }
    return found;
}

// Walks the active connections and asks each for its UUID, one blocking call apiece, until one
// matches; empty when none does. Needs a bus, which callers check first.
std::string NetworkManagerVPNService::activeConnectionFor(const std::string& identifier) {
    GVariant* active = _bus->property(kNM, kNMPath, kNM, "ActiveConnections");
    if (!active) return {};
    std::string match;
    GVariantIter iter;
    g_variant_iter_init(&iter, active);
    const gchar* path = nullptr;
    while (match.empty() && g_variant_iter_next(&iter, "&o", &path)) {
        GVariant* uuid = _bus->property(kNM, path, kActive, "Uuid");
        if (DBusValues::string(uuid) == identifier) match = path;
        if (uuid) g_variant_unref(uuid);
    }
    g_variant_unref(active);
    return match;
}

VPNStatus NetworkManagerVPNService::status(const std::string& identifier) {
    if (!_bus) return VPNStatus::Invalid;
    std::string active = activeConnectionFor(identifier);
    if (active.empty()) {
        // Not active: a listed configuration is merely down, while an identifier that
        // configurations() leaves out is invalid.
        for (const auto& configuration : configurations()) {
            if (configuration.identifier == identifier) return VPNStatus::Disconnected;
        }
        return VPNStatus::Invalid;
    }
    GVariant* state = _bus->property(kNM, active, kActive, "State");
    // The connection may have ended since it was found; the default then gives Disconnected.
    VPNStatus status = statusForState(static_cast<uint32_t>(DBusValues::integer(state, nullptr, kDeactivated)));
    if (state) g_variant_unref(state);
    return status;
}

void NetworkManagerVPNService::report(const std::string& identifier, VPNStatus status) {
    // A missing entry starts as the enum's zero value, so a first report of that value counts as
    // no change. The new status is stored before the handler runs, so a nested report compares
    // against it.
    auto& last = _reported[identifier];
    if (last == status) return;
    last = status;
    if (_statusHandler) _statusHandler(identifier, status);
}

void NetworkManagerVPNService::activeStateChanged(const std::string& activePath, uint32_t state) {
    auto found = _activeOf.find(activePath);
    // Only paths that a start has recorded are known here; signals of other sessions are ignored.
    if (found == _activeOf.end()) return;
    // Copied because erasing the entry would take the string with it.
    std::string identifier = found->second;
    if (state == kDeactivated) _activeOf.erase(found);
    report(identifier, statusForState(state));
    if (state != kActivated && state != kDeactivated) return;
    // Not a walk over _starts itself, since the completions erase entries from it.
    for (const auto& outcome : outcomesOf(_starts, identifier)) {
        if (state == kActivated) outcome.finish(true, "");
        else outcome.finish(false, "the connection ended");
    }
}

void NetworkManagerVPNService::start(const std::string& identifier, StartDone done) {
    std::string error;
    GVariant* reply = _bus ? _bus->callAndWait(kNM, kSettingsPath, kSettings, "GetConnectionByUuid",
                                               g_variant_new("(s)", identifier.c_str()), &error)
                           : nullptr;
    if (!reply) {
        // Even this failure arrives through the main loop, so done does not run inside start.
        RunLoop::main()->perform([done = std::move(done)] { done(false, "no such configuration"); });
        return;
    }
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string connection = path;
    g_variant_unref(reply);
    _KRXLog(3, kKRXSystemLog, "VPN: starting %@", identifier);

    OneOutcome<bool, const std::string&> outcome(
        [this, identifier, alive = std::weak_ptr<bool>(_alive), done = std::move(done)](bool connected,
                                                                                        const std::string& failure) {
            if (alive.expired()) return done(connected, failure);
            // Only this start's entry has finished; another start of the session may wait on.
            bool othersOpen = eraseFinishedOutcomes(_starts, identifier);
            if (!connected && !othersOpen) {
                // A session that never came up is taken down, so a late activation does not linger.
                std::string active = activeConnectionFor(identifier);
                if (!active.empty())
                    _bus->call(kNM, kNMPath, kNM, "DeactivateConnection", g_variant_new("(o)", active.c_str()), 10,
                               [](GVariant*, const std::string&) {});
                report(identifier, VPNStatus::Disconnected);
            }
            done(connected, failure);
        },
        startTimeout(), false, std::string("timed out"));
    // Entered before the call so that stop, a state signal or the destructor can settle it while
    // the answer is outstanding.
    _starts.emplace(identifier, outcome);
    report(identifier, VPNStatus::Connecting);
    _bus->call(kNM, kNMPath, kNM, "ActivateConnection", g_variant_new("(ooo)", connection.c_str(), "/", "/"), startTimeout(),
               [this, identifier, outcome](GVariant* answer, const std::string& failure) {
                   if (!answer) return outcome.finish(false, failure);
                   const gchar* active = nullptr;
                   g_variant_get(answer, "(&o)", &active);
                   // Recorded first, because activeStateChanged drops paths it does not find. A
                   // state signal that came before this answer was dropped that way, and the read
                   // below makes up for it.
                   _activeOf[active] = identifier;
                   // An activation that is already complete sends no further state.
                   GVariant* state = _bus->property(kNM, active, kActive, "State");
                   if (state) {
                       activeStateChanged(active, static_cast<uint32_t>(DBusValues::integer(state)));
                       g_variant_unref(state);
                   }
               });
}

void NetworkManagerVPNService::stop(const std::string& identifier) {
    if (!_bus) return;
    // Waiting starts end first, with a failure; the last one's completion reports Disconnected and
    // may already ask for deactivation.
    for (const auto& outcome : outcomesOf(_starts, identifier)) outcome.finish(false, "stopped");
    std::string active = activeConnectionFor(identifier);
    if (active.empty()) return report(identifier, VPNStatus::Disconnected);
    _bus->call(kNM, kNMPath, kNM, "DeactivateConnection", g_variant_new("(o)", active.c_str()), 10,
               [this, identifier](GVariant*, const std::string& error) {
                   if (!error.empty()) {
                       _KRXLog(3, kKRXSystemLog, "VPN: stopping %@ failed (%@)", identifier, error);
                       // A refused stop may leave the session up, so the real status is asked for.
                       return report(identifier, status(identifier));
                   }
                   report(identifier, VPNStatus::Disconnected);
               });
}

}  // namespace pf
