#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXLNSDiscovery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KRXDataServer;
class KRXLNSDataServer;
class KRXLNSDataServerManagerDelegate;

// Keeps the data servers of the computers of one Lanshare group. Discovery (a seam) reports the
// libraries it finds; the delegate turns each into a data server with its clients, which joins
// the process-wide server list with status 1 (discovered). resolveServer takes a server through
// 2 (resolving) to 3 (available); a library that leaves ends with status 0 and leaves the list.
// Main thread.
//
// Discovery state: 0 off, 1 no network, 2 libraries available, 3 browsing, none found.
class KRXLNSDataServerManager final : public pf::Object, private KRXLNSDiscoveryListener {
public:
    static constexpr int32_t kDiscoveryOff = 0;
    static constexpr int32_t kDiscoveryNoNetwork = 1;
    static constexpr int32_t kDiscoveryLibrariesAvailable = 2;
    static constexpr int32_t kDiscoveryNoLibraries = 3;

    // Without a discovery, a scripted one that finds nothing until told.
    explicit KRXLNSDataServerManager(pf::IRef<KRXLNSDiscovery> discovery = nullptr);

    void setDelegate(pf::IWeak<KRXLNSDataServerManagerDelegate> delegate) { _delegate = delegate; }
    const pf::IRef<KRXLNSDiscovery>& discovery() const { return _discovery; }

    std::optional<std::string> lanshareGroupID() const { return _groupID; }
    void enableDiscoveryWithGroupIDIncludePhotoAppServers(const std::string& groupID,
                                                          bool includePhotoAppServers);
    void disableDiscovery();
    int32_t discoveryState() const;

    // The known servers whose type has a bit of the mask, in the order they were found.
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) const;
    // A discovered server starts resolving; others are left as they are.
    void resolveServer(const pf::Ref<KRXDataServer>& server);

private:
    ~KRXLNSDataServerManager() override;

    void discoveryFoundService(const pf::Ref<KRXLNSDataServerConfiguration>& configuration) override;
    void discoveryLostService(const std::string& serviceName) override;
    void discoveryResolvedService(const std::string& serviceName, bool ok) override;
    void discoveryNetworkChanged(bool available) override;

    pf::Ref<KRXLNSDataServer> serverForServiceName(const std::string& serviceName) const;
    void forgetServer(const pf::Ref<KRXLNSDataServer>& server);

    pf::IRef<KRXLNSDiscovery> _discovery;
    pf::IWeak<KRXLNSDataServerManagerDelegate> _delegate;
    std::optional<std::string> _groupID;
    bool _includePhotoAppServers = false;
    bool _networkAvailable = true;
    std::vector<pf::Ref<KRXLNSDataServer>> _servers;
};
