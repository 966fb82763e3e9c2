#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"
#include "platform/dnssd/DNSServiceDiscovery.h"
#include "platform/dnssd/ServiceRefSource.h"

#include <cstdint>

// What a browse client hears about the instances of its type. Called on the main thread, never
// with the manager's lock held.
class LintroDiscoverDelegate {
public:
    virtual ~LintroDiscoverDelegate() = default;
    // The instance's first TXT answer; the dictionary is null when the record held no pair.
    virtual void serviceFound(uint32_t serviceId, const pf::Value& txt) = 0;
    virtual void serviceRemoved(uint32_t serviceId) = 0;
};

struct LMCallbackProc;

// One address of a discovered instance, as a connection attempt gets it.
struct LintroAddress {
    uint8_t isIPv6;
    uint8_t ipv6[16];  // network order
    uint32_t scopeID;  // the interface of a link-local address, else 0
    uint32_t ipv4;     // host order
};

// One connection attempt, on a worker thread of its own: 1 when it connected (with its value in
// *value), anything else a failure. The cancel check answers 0 (go on), -128 (another attempt
// connected or the time is up) or -50 (the connection was abandoned).
using LintroConnectProc = int32_t (*)(uint32_t serviceId, uint32_t addressId, const LintroAddress* address,
                                      const char* type, const char* host, uint16_t port, LMCallbackProc* cancelCheck,
                                      void* userContext, uint32_t* value);

// What a connection client hears, on the main thread.
class LintroConnectDelegate {
public:
    virtual ~LintroConnectDelegate() = default;
    // Once, at the first attempt that connected.
    virtual void serviceConnected(uint32_t serviceId, void* userContext, uint32_t value) = 0;
    // Exactly once, when no attempt is outstanding: 0 with the first success's value, else -1.
    virtual void connectFinished(uint32_t serviceId, void* userContext, int32_t status, uint32_t value) = 0;
    // Milliseconds after the first attempt at which the others give up; 0: no limit.
    virtual uint32_t connectTimeout(uint32_t, void*) { return 0; }
    virtual LintroConnectProc connectFunction() = 0;
};

// The manager keeps one shared DNS-SD connection for every browse of the process; instances are
// known to their clients by a service id (from 100 up). Browse start and stop run on the main
// thread; the lookups by id may be called from any thread.
// -50 off the main thread, for an empty type or a type already browsed.
OSStatus LintroBrowseStart(const char* type, const char* domain, uint32_t value, LintroDiscoverDelegate* delegate);
void LintroBrowseStop(const char* type);
bool LintroServiceExists(uint32_t serviceId);
// Cut to the buffer and NUL-terminated; empty when no instance has that id.
void LintroCopyServiceName(uint32_t serviceId, char* buffer, size_t size);
bool LintroServiceHasName(uint32_t serviceId, const char* name);
// Resolves the instance, looks up its IPv4 and IPv6 addresses and runs one attempt per address,
// the first at once and the others from 300 ms after it. Main thread; -50 without a browse
// holding the instance or while a connection to it is still under way.
OSStatus LintroConnect(uint32_t serviceId, LintroConnectDelegate* delegate, void* userContext, uint32_t flags);
// How many connection events of a code ('ConS', 'ConF', 'ResF', 'ResT', 'HBNF', 'HBNT', 'HBNS')
// the manager has handled since start-up.
uint32_t LintroConnectEventsHandled(LMFourCharCode code);

// A registration the caller owns: its reference and the source that delivers its replies.
struct LintroServiceRecord {
    DNSServiceRef ref = nullptr;
    pf::Ref<pf::dnssd::ServiceRefSource> source;
};
// Delivers the registration's replies on the main run loop; a failure of the reference ends the
// registration silently (the record is detached).
OSStatus LintroAttachServiceRef(LintroServiceRecord* record);
void LintroDetachServiceRef(LintroServiceRecord* record);

// "txtvers=1" first, then each string key with its string value as UTF-8.
OSStatus LintroTXTRecordCreateFromDictionary(const pf::Value& dictionary, TXTRecordRef* txtRecord);
void LintroTXTRecordDispose(TXTRecordRef* txtRecord);
DNSServiceErrorType LintroTXTRecordUpdate(DNSServiceRef ref, const TXTRecordRef* txtRecord);
// Null when no entry held a key and a value; a key seen again keeps its first value.
pf::Value LintroTXTRecordCopyDictionary(const uint8_t* bytes, size_t length);

// base ["_" suffix] ["_" number], the base shortened one UTF-16 unit at a time until the name
// fits 63 UTF-8 bytes; `out` holds at least 64 bytes. True when the base was shortened.
bool LintroMakeServiceName(const UniChar* base, const UniChar* suffix, uint32_t number, char* out);
OSStatus LintroGetVersion(uint32_t* out);

// Ends every browse, resolve and query with the shared connection; no delegate is called after.
void LintroShutdown();
// How many times the shared connection was rebuilt after the daemon failed, since start-up.
uint32_t LintroRestartsRun();
