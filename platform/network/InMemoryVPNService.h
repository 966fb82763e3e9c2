#pragma once

#include "platform/network/OneOutcome.h"
#include "platform/network/VPNService.h"

#include <map>
#include <memory>

namespace pf {

// VPN sessions kept in memory: the program's own when it may not start the machine's VPNs (it
// logs what it is asked), and the one tests script. Main thread.
class InMemoryVPNService final : public VPNService {
public:
    ~InMemoryVPNService() override;
    void addConfiguration(VPNConfiguration configuration);
    // A session that never activates: its start waits for the time-out.
    void setNeverActivates(const std::string& identifier) { _stuck[identifier] = true; }
    const std::vector<std::string>& calls() const { return _calls; }
    // The session's status as the network manager would report it (told to the handler when it changes).
    void setStatus(const std::string& identifier, VPNStatus status);

    std::vector<VPNConfiguration> configurations() override { return _configurations; }
    VPNStatus status(const std::string& identifier) override;
    void setStatusHandler(StatusHandler handler) override { _statusHandler = std::move(handler); }
    void setConfigurationsChangedHandler(std::function<void()> handler) override { _changed = std::move(handler); }
    void start(const std::string& identifier, StartDone done) override;
    void stop(const std::string& identifier) override;

private:
    std::vector<VPNConfiguration> _configurations;
    std::map<std::string, VPNStatus> _statuses;
    std::map<std::string, bool> _stuck;
    // Every start still open, by configuration id: a second start of a session waits beside the first.
    std::multimap<std::string, OneOutcome<bool, const std::string&>> _starts;
    StatusHandler _statusHandler;
    std::function<void()> _changed;
    std::vector<std::string> _calls;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace pf
