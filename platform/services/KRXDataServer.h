#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class KRXDataClient;

// A source of libraries: the box itself (the default server, holding the cloud music library,
// radio and the other built-in clients) or a computer on the network. A server holds its data
// clients, one per client type. The known servers form one process-wide list; additions and
// removals are announced with kKRXDataServersChangedNotification.
//
// Server types (bits): 1 not served, 2 library, 4 library of an older sharing version, 8 photo
// application. Status: 0 gone, 1 discovered, 2 resolving, 3 available.
class KRXDataServer : public pf::Object {
public:
    // 0 when the two server IDs name the same server.
    using Comparator = std::function<int(const pf::Value& a, const pf::Value& b)>;

    KRXDataServer(std::string name, pf::Value serverID, uint32_t serverType);

    // The box's own server (type 1, status 3), made and listed on first use.
    static pf::Ref<KRXDataServer> defaultServer();
    // The listed servers whose type has a bit of the mask, in the order they were added.
    static std::vector<pf::Ref<KRXDataServer>> serversOfTypes(uint32_t typeMask);
    // The listed server whose ID the comparator (or, without one, equality) matches.
    static pf::Ref<KRXDataServer> findServerWithServerIDComparator(const pf::Value& serverID,
                                                                   const Comparator& comparator = {});
    static void addServer(const pf::Ref<KRXDataServer>& server);
    // The server whose screens the user is in: the last one made active while it is still
    // listed, else the box's own. Null makes the box's own active again.
    static pf::Ref<KRXDataServer> activeServer();
    static void setActiveServer(const pf::Ref<KRXDataServer>& server);
    static void removeServer(const pf::Ref<KRXDataServer>& server);

    std::string name() const;
    void setName(std::string name);
    const pf::Value& serverID() const { return _serverID; }
    uint32_t serverType() const;
    void setServerType(uint32_t type);
    int32_t serverStatus() const;
    // Announces a change with kKRXDataServerStatusDidChangeNotification.
    void setServerStatus(int32_t status);
    // A server that came back after it was lost (discovery marks it); false until then.
    bool isRecovered() const;
    void setRecovered(bool recovered);

    // A second client of a type takes the first one's place.
    void registerDataClient(const pf::Ref<KRXDataClient>& client);
    void unregisterDataClient(const pf::Ref<KRXDataClient>& client);
    std::vector<pf::Ref<KRXDataClient>> registeredDataClients() const;
    pf::Ref<KRXDataClient> dataClientOfType(uint32_t clientType) const;

    pf::Value objectForKey(const std::string& key) const;
    void setObjectForKey(pf::Value value, const std::string& key);

    std::string description() const override;

protected:
    ~KRXDataServer() override;

private:
    const pf::Value _serverID;
    mutable std::mutex _lock;
    std::string _name;
    uint32_t _serverType;
    int32_t _serverStatus = 0;
    bool _recovered = false;
    std::vector<pf::Ref<KRXDataClient>> _clients;
    pf::Value _keyedValues = pf::Value::dictionary();
};
