#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/dnssd/DNSServiceDiscovery.h"

#include <cstdint>
#include <string>

namespace pf {

class NetService;
class Timer;
namespace dnssd {
class ServiceRefSource;
}

// Told on the run loop of the thread that started the resolve or the publication.
class NetServiceDelegate {
public:
    virtual ~NetServiceDelegate() = default;
    virtual void netServiceDidResolveAddress(NetService& service) {}
    virtual void netServiceDidNotResolve(NetService& service, int32_t error) {}
    virtual void netServiceDidPublish(NetService& service) {}
    virtual void netServiceDidNotPublish(NetService& service, int32_t error) {}
    virtual void netServiceDidStop(NetService& service) {}
};

// One DNS-SD service instance: found by a browser and resolved, or made here and published.
class NetService final : public Object {
public:
    // A service to publish; the port is in host order.
    NetService(std::string domain, std::string type, std::string name, int port);
    // A service to resolve, on one interface (0: any).
    NetService(std::string domain, std::string type, std::string name, uint32_t interfaceIndex = 0);

    void setDelegate(IWeak<NetServiceDelegate> delegate) { _delegate = std::move(delegate); }

    const std::string& name() const { return _name; }
    const std::string& type() const { return _type; }
    const std::string& domain() const { return _domain; }
    uint32_t interfaceIndex() const { return _interfaceIndex; }
    // Known once resolved: the host target with its final dot, the port in host order, the TXT bytes.
    const std::string& hostName() const { return _hostName; }
    int port() const { return _port; }
    const Bytes& TXTRecordData() const { return _txt; }

    // Ends in resolved or not resolved; the time-out runs on the current clock.
    void resolveWithTimeout(double seconds);
    // A name taken on the network moves the service to the next free one; name() answers it.
    void publish();
    void stop();

    // Key to data. An entry without "=" gets empty data, the first of equal keys wins, and an
    // entry that runs past the end ends the walk.
    static Value::Dictionary dictionaryFromTXTRecordData(const Bytes& txt);

    std::string description() const override;

private:
    ~NetService() override;
    void finishResolve(bool resolved, int32_t error);
    void resolved(uint32_t interfaceIndex, const char* host, uint16_t portNetworkOrder, const uint8_t* txt,
                  uint16_t length);
    void registered(int32_t error, const char* name);
    static void resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*, const char*,
                             uint16_t, uint16_t, const unsigned char*, void*);
    static void registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType, const char*, const char*,
                              const char*, void*);

    const std::string _domain;
    const std::string _type;
    std::string _name;
    const uint32_t _interfaceIndex = 0;
    std::string _hostName;
    int _port = -1;
    Bytes _txt;
    IWeak<NetServiceDelegate> _delegate;
    Ref<dnssd::ServiceRefSource> _resolve;
    Ref<Timer> _resolveTimer;
    Ref<dnssd::ServiceRefSource> _publication;
};

}  // namespace pf
