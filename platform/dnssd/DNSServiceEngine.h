#pragma once

// What carries the DNS-SD calls out: avahi in the program, a scripted fake in tests. The engine
// calls its sinks from any thread it likes; destroying an operation or a client returns only once
// none of their sink calls runs any more, and none follows.

#include "platform/dnssd/DNSServiceDiscovery.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf::dnssd {

enum class AddressFamily : uint8_t { Unspecified, IPv4, IPv6 };

struct EngineReply {
    bool add = true;
    DNSServiceErrorType error = kDNSServiceErr_NoError;
    uint32_t interfaceIndex = 0;
    // Which family a browse event was seen on: the layer reports an instance once per interface.
    AddressFamily family = AddressFamily::Unspecified;
    std::string name;     // instance name (browse, register) or full name (resolve, query)
    std::string type;     // base service type with its final dot
    std::string domain;   // with its final dot
    std::string host;     // resolve: the host target, with its final dot
    uint16_t portNetworkOrder = 0;
    std::vector<uint8_t> data;  // TXT bytes (resolve) or rdata (query)
    uint16_t rrtype = 0;
    uint16_t rrclass = 0;
};

class EngineSink {
public:
    virtual void deliver(EngineReply reply) = 0;

protected:
    ~EngineSink() = default;
};

class EngineClientSink {
public:
    // The daemon went away; the client delivers nothing more.
    virtual void engineFailed() = 0;

protected:
    ~EngineClientSink() = default;
};

class EngineOperation {
public:
    virtual ~EngineOperation() = default;
    // Replaces an established registration's TXT record.
    virtual DNSServiceErrorType updateTXT(const std::vector<uint8_t>& txt) { return kDNSServiceErr_BadReference; }
};

struct BrowseRequest {
    uint32_t interfaceIndex = 0;
    std::string type;      // base type without its final dot, e.g. "_daap._tcp"
    std::string subtype;   // "" or e.g. "_abc"
};

struct ResolveRequest {
    uint32_t interfaceIndex = 0;
    std::string name;
    std::string type;      // without its final dot
};

struct QueryRequest {
    uint32_t interfaceIndex = 0;
    std::string fullName;  // escaped, with its final dot
    uint16_t rrtype = 0;
    uint16_t rrclass = 0;
};

struct RegisterRequest {
    bool noAutoRename = false;
    uint32_t interfaceIndex = 0;
    std::string name;      // "" is the daemon's host name
    std::string type;      // without its final dot
    std::vector<std::string> subtypes;
    uint16_t portNetworkOrder = 0;
    std::vector<uint8_t> txt;  // never empty: a zero-length record is one empty string
};

class EngineClient {
public:
    virtual ~EngineClient() = default;
    virtual DNSServiceErrorType browse(const BrowseRequest&, EngineSink&, std::unique_ptr<EngineOperation>* out) = 0;
    virtual DNSServiceErrorType resolve(const ResolveRequest&, EngineSink&, std::unique_ptr<EngineOperation>* out) = 0;
    virtual DNSServiceErrorType query(const QueryRequest&, EngineSink&, std::unique_ptr<EngineOperation>* out) = 0;
    virtual DNSServiceErrorType registerService(const RegisterRequest&, EngineSink&,
                                                std::unique_ptr<EngineOperation>* out) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    // kDNSServiceErr_ServiceNotRunning when the daemon cannot be reached.
    virtual DNSServiceErrorType connect(EngineClientSink&, std::unique_ptr<EngineClient>* out) = 0;
};

// The engine new connections use: avahi unless a test installed another. Null puts avahi back.
// The installed engine must outlive every connection made on it.
void setEngine(Engine* engine);
Engine& currentEngine();
Engine& avahiEngine();

}  // namespace pf::dnssd
