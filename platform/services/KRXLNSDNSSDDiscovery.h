#pragma once

#include "platform/base/Object.h"
#include "platform/dnssd/NetService.h"
#include "platform/dnssd/NetServiceBrowser.h"
#include "platform/services/KRXLNSDiscovery.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pf {
class Timer;
}
namespace pf::dnssd {
class ServiceRefSource;
}

// Finds the shared libraries of the network with DNS-SD: browses "_daap._tcp." in "local." while
// discovery is on and reads each instance's TXT record before counting it. An instance naming
// another group ("hG") is left out, as is the box's own (its "MID", or its host with the box's
// server port). Sharing version from "Version" (decimal, else 3.12), machine ID from "MID" (hex,
// else a 64-bit FNV-1a hash of the instance name), database ID from "Database ID" (hex, else 0),
// name from "Machine Name" (else the instance name). A resolve looks the host's IPv4 address
// up and enters it with the port as the computer's endpoint in the library directory. Main thread.
class KRXLNSDNSSDDiscovery final : public pf::Object,
                                   public KRXLNSDiscovery,
                                   public pf::NetServiceBrowserDelegate,
                                   public pf::NetServiceDelegate {
public:
    static constexpr const char* kServiceType = "_daap._tcp.";
    static constexpr double kResolveTimeout = 10;
    static constexpr uint32_t kDefaultSharingVersion = 196620;

    // The box's own library as it advertises it: its machine ID, host name and server port.
    struct OwnLibrary {
        uint64_t machineID = 0;
        std::string hostName;
        int port = -1;
    };
    explicit KRXLNSDNSSDDiscovery(std::function<OwnLibrary()> ownLibrary = nullptr);

    void startBrowsing(const std::string& groupID, bool includePhotoAppServers,
                       KRXLNSDiscoveryListener* listener) override;
    void stopBrowsing() override;
    void resolveService(const std::string& serviceName) override;

    static uint64_t machineIDForInstanceName(const std::string& name);

private:
    ~KRXLNSDNSSDDiscovery() override;

    struct Instance {
        pf::Ref<pf::NetService> service;
        bool counted = false;
        bool resolving = false;  // asked for by the manager
        uint64_t machineID = 0;
        // The host's address lookup: its callback's context, and the source that owns the query.
        std::unique_ptr<std::pair<KRXLNSDNSSDDiscovery*, std::string>> addressContext;
        pf::Ref<pf::dnssd::ServiceRefSource> addressQuery;
        pf::Ref<pf::Timer> addressTimer;
        std::string hostName;
        int port = -1;
    };

    void netServiceBrowserDidFindServiceMoreComing(pf::NetServiceBrowser& browser, pf::NetService& service,
                                                   bool moreComing) override;
    void netServiceBrowserDidRemoveServiceMoreComing(pf::NetServiceBrowser& browser, pf::NetService& service,
                                                     bool moreComing) override;
    void netServiceBrowserDidNotSearch(pf::NetServiceBrowser& browser, int32_t error) override;
    void netServiceDidResolveAddress(pf::NetService& service) override;
    void netServiceDidNotResolve(pf::NetService& service, int32_t error) override;

    void countInstance(const std::string& name, Instance& instance);
    void lookUpAddress(const std::string& name, Instance& instance);
    void finishResolve(const std::string& name, std::optional<std::string> address);
    static void stopAddressLookup(Instance& instance);
    static void addressReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*, uint16_t,
                             uint16_t, uint16_t, const void*, uint32_t, void*);

    std::function<OwnLibrary()> _ownLibrary;
    KRXLNSDiscoveryListener* _listener = nullptr;
    std::string _groupID;
    pf::Ref<pf::NetServiceBrowser> _browser;
    std::map<std::string, Instance> _instances;
    bool _toldNoDaemon = false;
};
