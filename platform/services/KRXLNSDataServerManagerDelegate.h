#pragma once

#include "platform/base/Object.h"

#include <vector>

class KRXDataClient;
class KRXDataServer;
class KRXLNSDataServerConfiguration;
class KRXLNSDataServerManager;

// Decides what a discovered library becomes: the data server (null ignores it; the delegate may
// change the configuration's server type first) and the data clients that serve it.
class KRXLNSDataServerManagerDelegate {
public:
    virtual pf::Ref<KRXDataServer> lanshareDataServerManagerDataServerWithConfiguration(
        KRXLNSDataServerManager* manager,
        const pf::Ref<KRXLNSDataServerConfiguration>& configuration) = 0;
    virtual std::vector<pf::Ref<KRXDataClient>> lanshareDataServerManagerDataClientsWithServer(
        KRXLNSDataServerManager* manager, const pf::Ref<KRXDataServer>& server) = 0;

protected:
    virtual ~KRXLNSDataServerManagerDelegate() = default;
};
