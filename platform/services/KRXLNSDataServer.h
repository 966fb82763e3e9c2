/*
 * Joins a discovered configuration to the manager that tracks it, so that a server can be traced
 * back to its network service for resolving.
 */
#pragma once

#include "platform/services/KRXDataServer.h"

class KRXLNSDataServerConfiguration;
class KRXLNSDataServerID;
class KRXLNSDataServerManager;

// A computer's shared library found through Lanshare; its server ID is a KRXLNSDataServerID.
class KRXLNSDataServer final : public KRXDataServer {
public:
    KRXLNSDataServer(const pf::Ref<KRXLNSDataServerConfiguration>& configuration,
                     const pf::Ref<KRXLNSDataServerManager>& dataServerManager);

    const pf::Ref<KRXLNSDataServerConfiguration>& configuration() const { return _configuration; }
    pf::Ref<KRXLNSDataServerID> lanshareServerID() const;
    pf::Ref<KRXLNSDataServerManager> dataServerManager() const;

private:
    ~KRXLNSDataServer() override;
    const pf::Ref<KRXLNSDataServerConfiguration> _configuration;
    // Weak because the manager holds its servers strongly; a strong reference here would keep both
    // alive forever.
    const pf::Weak<KRXLNSDataServerManager> _dataServerManager;
};
