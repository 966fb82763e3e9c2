#pragma once

#include "platform/network/DBusClient.h"
#include "platform/network/OneOutcome.h"
#include "platform/network/VPNService.h"

#include <map>
#include <memory>

namespace pf {

// VPN sessions over NetworkManager: its saved IPSec connections (strongSwan, Libreswan, L2TP
// plug-ins), each known by the connection's UUID, started and stopped as active connections.
// Secrets stay with NetworkManager's own agents. Main thread.
class NetworkManagerVPNService final : public VPNService {
public:
    NetworkManagerVPNService();
    ~NetworkManagerVPNService() override;

    std::vector<VPNConfiguration> configurations() override;
    VPNStatus status(const std::string& identifier) override;
    void setStatusHandler(StatusHandler handler) override { _statusHandler = std::move(handler); }
    void setConfigurationsChangedHandler(std::function<void()> handler) override { _changed = std::move(handler); }
    void start(const std::string& identifier, StartDone done) override;
    void stop(const std::string& identifier) override;

private:
    std::string activeConnectionFor(const std::string& identifier);
    void activeStateChanged(const std::string& activePath, uint32_t state);
    void report(const std::string& identifier, VPNStatus status);

    std::unique_ptr<DBusClient> _bus;
    std::map<std::string, VPNStatus> _reported;
    std::map<std::string, std::string> _activeOf;  // active connection path → identifier
    // Every start still open, by configuration id: a second start of a session waits beside the first.
    std::multimap<std::string, OneOutcome<bool, const std::string&>> _starts;
    StatusHandler _statusHandler;
    std::function<void()> _changed;
    // Held only here: a start's completion that runs after the service has gone finds it expired.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace pf
