/*
 * Keeps the list of data servers in step with what a discovery reports. Enabling starts a browse
 * with this manager as listener; each service found becomes a server, which moves from discovered
 * to resolving and then to available, or back to discovered on failure. A lost service or a
 * disabled discovery disconnects the server's clients and marks it gone. _groupID doubles as the
 * on/off switch: without it, found services are ignored.
 */
#include "platform/services/KRXLNSDataServerManager.h"

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXLNSDataServer.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSDataServerManagerDelegate.h"
#include "platform/services/KRXLNSFakeDiscovery.h"

#include <algorithm>

// Without a discovery of its own the manager gets the fake one, so _discovery can be used without
// null checks.
KRXLNSDataServerManager::KRXLNSDataServerManager(pf::IRef<KRXLNSDiscovery> discovery)
    : _discovery(discovery ? std::move(discovery)
                           : pf::IRef<KRXLNSDiscovery>(pf::make<KRXLNSFakeDiscovery>())) {}

KRXLNSDataServerManager::~KRXLNSDataServerManager() {
    // The discovery holds this manager as a plain listener pointer.
    if (_groupID) _discovery->stopBrowsing();
}

void KRXLNSDataServerManager::enableDiscoveryWithGroupIDIncludePhotoAppServers(
    const std::string& groupID, bool includePhotoAppServers) {
    // An empty group is ignored and does not turn a running discovery off; that takes
    // disableDiscovery.
    if (groupID.empty()) return;
    if (_groupID == groupID && _includePhotoAppServers == includePhotoAppServers) return;
    // Changing the group or the flag drops all present servers first, since they were found under
    // the old settings.
    if (_groupID) disableDiscovery();
    _groupID = groupID;
    _includePhotoAppServers = includePhotoAppServers;
    _networkAvailable = true;  // until the new browse says otherwise
    // Comes last, because a discovery may report from within this call, and the callbacks read the
    // group, the flag and the network state set above.
    _discovery->startBrowsing(groupID, includePhotoAppServers, this);
}

void KRXLNSDataServerManager::disableDiscovery() {
    if (!_groupID) return;
    pf::Ref<KRXLNSDataServerManager> protectedThis(this);
    // Browsing stops before the servers are forgotten, so no new one is added meanwhile.
    _discovery->stopBrowsing();
    _groupID.reset();
    // Works on a copy, because forgetServer erases from _servers and would upset a loop over it.
    auto servers = _servers;
    for (const auto& server : servers) forgetServer(server);
}

// The order of the checks matters: off hides everything else, and a missing network hides servers
// that are still listed.
int32_t KRXLNSDataServerManager::discoveryState() const {
    if (!_groupID) return kDiscoveryOff;
    if (!_networkAvailable) return kDiscoveryNoNetwork;
    return lansharesOfTypes(kKRXDataServerTypeLibrary | kKRXDataServerTypePhotoApp).empty()
               ? kDiscoveryNoLibraries
               : kDiscoveryLibrariesAvailable;
}

std::vector<pf::Ref<KRXDataServer>> KRXLNSDataServerManager::lansharesOfTypes(uint32_t typeMask) const {
    std::vector<pf::Ref<KRXDataServer>> found;
    for (const auto& server : _servers) {
        if (server->serverType() & typeMask) found.push_back(server);
    }
    return found;
}

void KRXLNSDataServerManager::resolveServer(const pf::Ref<KRXDataServer>& server) {
    auto lanshare = pf::dynamicCast<KRXLNSDataServer>(server);
    // Servers this manager no longer lists, or never did, are ignored, as are those already
    // resolving or available.
    if (!lanshare || std::find(_servers.begin(), _servers.end(), lanshare) == _servers.end()) return;
    if (lanshare->serverStatus() != kKRXDataServerStatusDiscovered) return;
    // Set before the request, because the discovery may answer from within it, and
    // discoveryResolvedService drops answers for a server that is not resolving.
    lanshare->setServerStatus(kKRXDataServerStatusResolving);
    _discovery->resolveService(lanshare->lanshareServerID()->serviceName());
}

pf::Ref<KRXLNSDataServer> KRXLNSDataServerManager::serverForServiceName(
    const std::string& serviceName) const {
    for (const auto& server : _servers) {
        if (server->lanshareServerID()->serviceName() == serviceName) return server;
    }
    return nullptr;
}

void KRXLNSDataServerManager::discoveryFoundService(
    const pf::Ref<KRXLNSDataServerConfiguration>& found) {
    if (!_groupID || !found || !found->serverID()) return;
    if (found->serverType() == kKRXDataServerTypePhotoApp && !_includePhotoAppServers) return;
    if (serverForServiceName(found->serverID()->serviceName())) return;
    // Catches a library announced under a second service name. The first server stays, and the
    // second name gets none.
    for (const auto& server : _servers) {
        if (server->serverID() == pf::Value(found->serverID())) return;  // the same library again
    }
    pf::Ref<KRXLNSDataServerManager> protectedThis(this);
    // The delegate may retype the configuration; the discovery's own copy stays as it was.
    auto configuration = pf::make<KRXLNSDataServerConfiguration>(
        found->serverID(), found->serverType(), found->sharingVersion(), found->displayName());
    auto delegate = _delegate.strongRef();
    pf::Ref<KRXDataServer> made =
        delegate ? delegate->lanshareDataServerManagerDataServerWithConfiguration(this, configuration)
                 : pf::Ref<KRXDataServer>(pf::make<KRXLNSDataServer>(configuration, protectedThis));
    auto server = pf::dynamicCast<KRXLNSDataServer>(made);
    // A delegate can turn a library down by returning null; a server of another class is dropped
    // too.
    if (!server) return;
    if (delegate) {
        // Clients are registered before the server is published, so whoever learns of it through
        // addServer finds them in place.
        for (const auto& client : delegate->lanshareDataServerManagerDataClientsWithServer(this, made)) {
            server->registerDataClient(client);
        }
    }
    server->setServerStatus(kKRXDataServerStatusDiscovered);
    _servers.push_back(server);
    KRXDataServer::addServer(server);
}

// The caller must pass a reference of its own, not an element of _servers: the erase below would
// destroy that element while it is still in use here.
void KRXLNSDataServerManager::forgetServer(const pf::Ref<KRXLNSDataServer>& server) {
    std::erase(_servers, server);
    for (const auto& client : server->registeredDataClients()) {
        // Clients are disconnected while the server is still published; only then is it marked
        // gone and removed.
        if (client->status() != kKRXDataClientStatusNotConnected) client->disconnect();
    }
    server->setServerStatus(kKRXDataServerStatusGone);
    KRXDataServer::removeServer(server);
}

void KRXLNSDataServerManager::discoveryLostService(const std::string& serviceName) {
    pf::Ref<KRXLNSDataServerManager> protectedThis(this);
    if (auto server = serverForServiceName(serviceName)) forgetServer(server);
}

void KRXLNSDataServerManager::discoveryResolvedService(const std::string& serviceName, bool ok) {
    auto server = serverForServiceName(serviceName);
    // Ignores an answer that comes after the server was lost or when no resolve is pending.
    if (!server || server->serverStatus() != kKRXDataServerStatusResolving) return;
    // Failure returns the server to discovered, the one status from which resolveServer starts, so
    // it can be tried again.
    server->setServerStatus(ok ? kKRXDataServerStatusAvailable : kKRXDataServerStatusDiscovered);
}

// Changes only what discoveryState reports; the servers already listed stay.
void KRXLNSDataServerManager::discoveryNetworkChanged(bool available) {
    _networkAvailable = available;
}
