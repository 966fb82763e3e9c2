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

// How many times the shared connection was rebuilt after the daemon failed, since start-up.
uint32_t LintroRestartsRun();
