/*
 * Builds a data server from what discovery learned, passing name, ID and type on to the base
 * class.
 */
#include "platform/services/KRXLNSDataServer.h"

#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSDataServerManager.h"

// The type is read from the configuration here, so retyping it has to happen before the server is
// made.
KRXLNSDataServer::KRXLNSDataServer(const pf::Ref<KRXLNSDataServerConfiguration>& configuration,
                                   const pf::Ref<KRXLNSDataServerManager>& dataServerManager)
    : KRXDataServer(configuration->displayName(), pf::Value(configuration->serverID()),
                    configuration->serverType()),
      _configuration(configuration),
      _dataServerManager(dataServerManager) {}

KRXLNSDataServer::~KRXLNSDataServer() = default;

pf::Ref<KRXLNSDataServerID> KRXLNSDataServer::lanshareServerID() const {
    return _configuration->serverID();
}

// Null once the manager is gone; callers must check.
pf::Ref<KRXLNSDataServerManager> KRXLNSDataServer::dataServerManager() const {
    return _dataServerManager.strongRef();
}
