/*
 * Keeps the process-wide list of servers and, in each server, its state and data clients. The
 * static functions work on the list under the list's lock and call defaultServer() before taking
 * it, so the built-in server is present first. The instance methods guard their fields with the
 * server's own lock. Where both are held, the list lock comes first. Notifications are posted
 * after the locks are released.
 */
#include "platform/services/KRXDataServer.h"

#include "platform/base/Format.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXKeyedValues.h"
#include "platform/services/KRXMainThread.h"

#include <algorithm>

namespace {

// The lock guards both the list and the active pointer.
struct ServerList {
    std::mutex lock;
    std::vector<pf::Ref<KRXDataServer>> servers;
    // The server the user last entered; held weakly and only while listed.
    pf::Weak<KRXDataServer> active;
};

ServerList& serverList() {
    // Allocated once and never deleted, so the list stays usable by code that runs while the
    // process exits.
    static auto* list = new ServerList();
    return *list;
}

void announceServersChanged(const pf::Ref<KRXDataServer>& server) {
    // Additions and removals post the same notification with the server attached; an observer has
    // to look at the list to tell which one happened.
    KRXPostNotificationOnMainThread(kKRXDataServersChangedNotification, nullptr,
                                    pf::Value::dictionary({{kKRXDataServersChangedServer, server}}));
}

}  // namespace

KRXDataServer::KRXDataServer(std::string name, pf::Value serverID, uint32_t serverType)
    : _serverID(std::move(serverID)), _name(std::move(name)), _serverType(serverType) {}

KRXDataServer::~KRXDataServer() = default;

pf::Ref<KRXDataServer> KRXDataServer::defaultServer() {
    // The static initialiser runs once even when threads race for it. It takes the list lock
    // itself, and std::mutex is not recursive, so callers must call this function before they lock
    // the list.
    static pf::Ref<KRXDataServer>* server = [] {
        auto* made = new pf::Ref<KRXDataServer>(
            pf::make<KRXDataServer>("Vimmera", pf::Value("com.zelto.vimmera.localserver"),
                                    kKRXDataServerTypeNotServed));
        (*made)->_serverStatus = kKRXDataServerStatusAvailable;
        auto& list = serverList();
        std::lock_guard<std::mutex> guard(list.lock);
        // The box's own server goes in front, so it comes first in list order. Neither its status
        // nor its listing is announced.
        list.servers.insert(list.servers.begin(), *made);
        return made;
    }();
    return *server;
}

std::vector<pf::Ref<KRXDataServer>> KRXDataServer::serversOfTypes(uint32_t typeMask) {
    defaultServer();
    auto& list = serverList();
    std::lock_guard<std::mutex> guard(list.lock);
    std::vector<pf::Ref<KRXDataServer>> found;
    for (const auto& server : list.servers) {
        // Sharing one bit is enough: mask 6 finds types 2 and 4 and leaves out the default server,
        // type 1; mask 0 finds none. serverType() takes the server's lock while the list lock is
        // held, so code holding a server's lock must not go on to lock the list.
        if (server->serverType() & typeMask) found.push_back(server);
    }
    return found;
}

pf::Ref<KRXDataServer> KRXDataServer::findServerWithServerIDComparator(
    const pf::Value& serverID, const Comparator& comparator) {
    defaultServer();
    auto& list = serverList();
    std::lock_guard<std::mutex> guard(list.lock);
    for (const auto& server : list.servers) {
        // The comparator gets the listed ID first and the wanted one second. It runs under the
        // list lock, so it must not call the list functions.
        bool same = comparator ? comparator(server->serverID(), serverID) == 0
                               : server->serverID() == serverID;
        if (same) return server;
    }
    return nullptr;
}

void KRXDataServer::addServer(const pf::Ref<KRXDataServer>& server) {
    if (!server) return;
    defaultServer();
    {
        auto& list = serverList();
        std::lock_guard<std::mutex> guard(list.lock);
        // Adding a listed server again changes nothing and announces nothing. The search is for
        // the server itself; serverID is not checked for duplicates.
        if (std::find(list.servers.begin(), list.servers.end(), server) != list.servers.end()) {
            return;
        }
        list.servers.push_back(server);
    }
    // Posted outside the guarded block, so an observer that reads the list does not meet a lock
    // held here.
    announceServersChanged(server);
}

pf::Ref<KRXDataServer> KRXDataServer::activeServer() {
    pf::Ref<KRXDataServer> fallback = defaultServer();
    auto& list = serverList();
    std::lock_guard<std::mutex> guard(list.lock);
    pf::Ref<KRXDataServer> active = list.active.strongRef();
    // A removed server can still be alive through someone else's reference, so a live weak pointer
    // is not enough; it must also be listed.
    if (active && std::find(list.servers.begin(), list.servers.end(), active) != list.servers.end()) return active;
    return fallback;
}

void KRXDataServer::setActiveServer(const pf::Ref<KRXDataServer>& server) {
    defaultServer();
    auto& list = serverList();
    std::lock_guard<std::mutex> guard(list.lock);
    // A null server leaves the weak pointer empty, which makes activeServer() fall back. An
    // unlisted server is stored too, but takes effect only while it is listed.
    list.active = pf::Weak<KRXDataServer>(server.get());
}

void KRXDataServer::removeServer(const pf::Ref<KRXDataServer>& server) {
    // The default server cannot be removed, which keeps activeServer()'s fallback listed.
    if (!server || server == defaultServer()) return;
    {
        auto& list = serverList();
        std::lock_guard<std::mutex> guard(list.lock);
        auto it = std::find(list.servers.begin(), list.servers.end(), server);
        if (it == list.servers.end()) return;
        list.servers.erase(it);
    }
    announceServersChanged(server);
}

std::string KRXDataServer::name() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _name;
}

void KRXDataServer::setName(std::string name) {
    std::lock_guard<std::mutex> guard(_lock);
    _name = std::move(name);
}

uint32_t KRXDataServer::serverType() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _serverType;
}

void KRXDataServer::setServerType(uint32_t type) {
    std::lock_guard<std::mutex> guard(_lock);
    _serverType = type;
}

int32_t KRXDataServer::serverStatus() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _serverStatus;
}

void KRXDataServer::setServerStatus(int32_t status) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Test and write share one lock, so two threads setting the same new status announce it
        // once.
        if (_serverStatus == status) return;
        _serverStatus = status;
    }
    KRXPostNotificationOnMainThread(kKRXDataServerStatusDidChangeNotification,
                                    pf::Ref<KRXDataServer>(this));
}

bool KRXDataServer::isRecovered() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _recovered;
}

void KRXDataServer::setRecovered(bool recovered) {
    std::lock_guard<std::mutex> guard(_lock);
    _recovered = recovered;
}

void KRXDataServer::registerDataClient(const pf::Ref<KRXDataClient>& client) {
    if (!client) return;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Only an equal type is replaced, so clients of types 6 and 2 can be registered together.
        // Removal and insertion happen under one lock, so readers never see the type without a
        // client in between.
        std::erase_if(_clients, [&](const pf::Ref<KRXDataClient>& held) {
            return held->clientType() == client->clientType();
        });
        _clients.push_back(client);
    }
    client->setDataServer(pf::Ref<KRXDataServer>(this));
}

void KRXDataServer::unregisterDataClient(const pf::Ref<KRXDataClient>& client) {
    std::lock_guard<std::mutex> guard(_lock);
    // Removes this very client; another one that has since taken its type stays registered.
    std::erase(_clients, client);
}

std::vector<pf::Ref<KRXDataClient>> KRXDataServer::registeredDataClients() const {
    std::lock_guard<std::mutex> guard(_lock);
    // Returns a copy, so callers can walk it without the lock while clients come and go.
    return _clients;
}

pf::Ref<KRXDataClient> KRXDataServer::dataClientOfType(uint32_t clientType) const {
    std::lock_guard<std::mutex> guard(_lock);
    for (const auto& client : _clients) {
        if (client->clientType() == clientType) return client;
    }
    // A newer sharing version's library (6) still answers for a shared library (2).
    for (const auto& client : _clients) {
        // Reached only when no type is equal. The client must have every requested bit: 6 & 2 is
        // 2, so type 6 answers for 2, but 2 & 6 is not 6, so type 2 does not answer for 6. Without
        // the zero test, type 0 would match the first client.
        if (clientType && (client->clientType() & clientType) == clientType) return client;
    }
    return nullptr;
}

pf::Value KRXDataServer::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> guard(_lock);
    return _keyedValues[key];
}

void KRXDataServer::setObjectForKey(pf::Value value, const std::string& key) {
    std::lock_guard<std::mutex> guard(_lock);
    KRXStoreKeyedValue(_keyedValues, std::move(value), key);
}

std::string KRXDataServer::description() const {
    // The getters each take the lock, so it must not be held here; the values may come from
    // slightly different moments.
    return pf::format("<KRXDataServer \"%s\" %@ type %u status %d>", name().c_str(), _serverID,
                      serverType(), serverStatus());
}
