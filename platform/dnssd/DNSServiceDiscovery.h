#pragma once

// The DNS Service Discovery programming interface the media core and the shell call: browse,
// resolve, record queries, registration, TXT records and shared connections. Replies wait on the
// connection they were made on and are delivered only by DNSServiceProcessResult, on the thread
// that calls it.

#include <cstdint>

struct _DNSServiceRef_t;
struct _DNSRecordRef_t;
typedef _DNSServiceRef_t* DNSServiceRef;
typedef _DNSRecordRef_t* DNSRecordRef;
typedef uint32_t DNSServiceFlags;
typedef int32_t DNSServiceErrorType;

enum : DNSServiceFlags {
    kDNSServiceFlagsMoreComing = 0x1,
    kDNSServiceFlagsAdd = 0x2,
    kDNSServiceFlagsNoAutoRename = 0x8,
    kDNSServiceFlagsLongLivedQuery = 0x100,
    kDNSServiceFlagsShareConnection = 0x4000,
};

enum : uint16_t {
    kDNSServiceType_A = 1,
    kDNSServiceType_TXT = 16,
    kDNSServiceType_AAAA = 28,
    kDNSServiceClass_IN = 1,
};

enum : uint32_t { kDNSServiceInterfaceIndexAny = 0 };
enum { kDNSServiceMaxDomainName = 1009 };

// Every error lies below -65536, so none equals a media-core status and callers pass them on.
enum : DNSServiceErrorType {
    kDNSServiceErr_NoError = 0,
    kDNSServiceErr_Unknown = -65537,
    kDNSServiceErr_NoMemory = -65539,
    kDNSServiceErr_BadParam = -65540,
    kDNSServiceErr_BadReference = -65541,
    kDNSServiceErr_NameConflict = -65548,
    kDNSServiceErr_Invalid = -65549,
    kDNSServiceErr_ServiceNotRunning = -65563,
};

typedef void (*DNSServiceBrowseReply)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                      DNSServiceErrorType errorCode, const char* serviceName,
                                      const char* regtype, const char* replyDomain, void* context);
typedef void (*DNSServiceResolveReply)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                       DNSServiceErrorType errorCode, const char* fullname,
                                       const char* hosttarget, uint16_t port, uint16_t txtLen,
                                       const unsigned char* txtRecord, void* context);
typedef void (*DNSServiceQueryRecordReply)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                           DNSServiceErrorType errorCode, const char* fullname,
                                           uint16_t rrtype, uint16_t rrclass, uint16_t rdlen,
                                           const void* rdata, uint32_t ttl, void* context);
typedef void (*DNSServiceRegisterReply)(DNSServiceRef sdRef, DNSServiceFlags flags, DNSServiceErrorType errorCode,
                                        const char* name, const char* regtype, const char* domain, void* context);

[[nodiscard]] DNSServiceErrorType DNSServiceCreateConnection(DNSServiceRef* sdRef);
// The descriptor is readable exactly while replies wait; it is the layer's to read and close.
int DNSServiceRefSockFD(DNSServiceRef sdRef);
// Delivers the waiting replies in order (blocking until one waits); kDNSServiceErr_ServiceNotRunning
// once the daemon went away.
DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef);
// Stops an operation, or a connection with all its operations (whose references end with it);
// none of their callbacks runs after.
void DNSServiceRefDeallocate(DNSServiceRef sdRef);

// With kDNSServiceFlagsShareConnection, *sdRef holds the connection on entry and the operation on
// return, and the operation's replies arrive through the connection.
[[nodiscard]] DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                   const char* regtype, const char* domain,
                                                   DNSServiceBrowseReply callBack, void* context);
[[nodiscard]] DNSServiceErrorType DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                    const char* name, const char* regtype, const char* domain,
                                                    DNSServiceResolveReply callBack, void* context);
[[nodiscard]] DNSServiceErrorType DNSServiceQueryRecord(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                                        uint32_t interfaceIndex, const char* fullname,
                                                        uint16_t rrtype, uint16_t rrclass,
                                                        DNSServiceQueryRecordReply callBack, void* context);
[[nodiscard]] DNSServiceErrorType DNSServiceRegister(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                     const char* name, const char* regtype, const char* domain,
                                                     const char* host, uint16_t port, uint16_t txtLen,
                                                     const void* txtRecord, DNSServiceRegisterReply callBack,
                                                     void* context);
// Only the registration's own TXT record (recordRef null) can be replaced.
[[nodiscard]] DNSServiceErrorType DNSServiceUpdateRecord(DNSServiceRef sdRef, DNSRecordRef recordRef,
                                                         DNSServiceFlags flags, uint16_t rdlen, const void* rdata,
                                                         uint32_t ttl);
// fullName holds at least kDNSServiceMaxDomainName bytes.
[[nodiscard]] DNSServiceErrorType DNSServiceConstructFullName(char* fullName, const char* service,
                                                              const char* regtype, const char* domain);

// A TXT record being built. The layer keeps its own storage when created with (0, null); a given
// buffer is used as the storage and never grown past its length.
struct TXTRecordRef {
    union {
        char privateData[16];
        void* forceAlignment;
    } opaque;
};
void TXTRecordCreate(TXTRecordRef* txtRecord, uint16_t bufferLen, void* buffer);
void TXTRecordDeallocate(TXTRecordRef* txtRecord);
// A null value gives the entry "key"; setting a key again replaces its entry.
[[nodiscard]] DNSServiceErrorType TXTRecordSetValue(TXTRecordRef* txtRecord, const char* key, uint8_t valueSize,
                                                    const void* value);
uint16_t TXTRecordGetLength(const TXTRecordRef* txtRecord);
const void* TXTRecordGetBytesPtr(const TXTRecordRef* txtRecord);
