#pragma once

#include "platform/base/Object.h"

#include <string>

class KRXLNSDataServerConfiguration;

// What a discovery reports to the Lanshare manager, on the main thread.
class KRXLNSDiscoveryListener {
public:
    virtual void discoveryFoundService(const pf::Ref<KRXLNSDataServerConfiguration>& configuration) = 0;
    virtual void discoveryLostService(const std::string& serviceName) = 0;
    // A resolve asked for ended; ok false when the computer could not be reached.
    virtual void discoveryResolvedService(const std::string& serviceName, bool ok) = 0;
    // The network went away (no) or came back (yes).
    virtual void discoveryNetworkChanged(bool available) = 0;

protected:
    virtual ~KRXLNSDiscoveryListener() = default;
};

// Finds the shared libraries of a Lanshare group on the local network. The manager talks to it
// through this seam so that browsing the network can be swapped for a scripted stand-in.
class KRXLNSDiscovery {
public:
    virtual void startBrowsing(const std::string& groupID, bool includePhotoAppServers,
                               KRXLNSDiscoveryListener* listener) = 0;
    virtual void stopBrowsing() = 0;
    virtual void resolveService(const std::string& serviceName) = 0;

protected:
    virtual ~KRXLNSDiscovery() = default;
};
