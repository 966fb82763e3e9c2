#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pf {

enum class VPNStatus { Invalid = 0, Disconnected = 1, Connecting = 2, Connected = 3, Reasserting = 4, Disconnecting = 5 };

// One configured IPSec VPN. Its id is the connection's UUID, never anything made from a secret.
struct VPNConfiguration {
    std::string identifier;
    std::string name;
    std::string serviceType;  // the network manager's VPN plug-in name
};

// The box's VPN sessions: one per configuration id. Status and configuration events and start
// completions arrive on the main run loop; every start completes exactly once (connected, a
// failure, or the time-out of 30 s unless set; one still open when the service is destroyed
// ends "cancelled" from the main loop's next pass). Main thread.
class VPNService {
public:
    using StatusHandler = std::function<void(const std::string& identifier, VPNStatus status)>;
    // Connected or the failure's text.
    using StartDone = std::function<void(bool connected, const std::string& error)>;

    virtual ~VPNService() = default;

    virtual std::vector<VPNConfiguration> configurations() = 0;
    virtual VPNStatus status(const std::string& identifier) = 0;
    virtual void setStatusHandler(StatusHandler handler) = 0;
    virtual void setConfigurationsChangedHandler(std::function<void()> handler) = 0;
    virtual void start(const std::string& identifier, StartDone done) = 0;
    virtual void stop(const std::string& identifier) = 0;

    static std::string statusText(VPNStatus status);
    // The network manager's IPSec plug-ins (strongSwan, Libreswan, L2TP).
    static bool isIPSecServiceType(const std::string& serviceType);

    void setStartTimeout(double seconds) { _startTimeout = seconds; }
    double startTimeout() const { return _startTimeout; }

    static VPNService& shared();
    static void setShared(VPNService* service);

private:
    double _startTimeout = 30;
};

}  // namespace pf
