#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct AppContext;

// Value kinds of a request property.
enum : uint32_t {
    kKRXPropertyByte = 1,
    kKRXPropertyInt32 = 2,
    kKRXPropertyInt64 = 3,
    kKRXPropertyBoolean = 4,
    kKRXPropertyCriteriaList = 5,  // a SearchCriteriaList*, the request's own
    kKRXPropertyString = 6,        // a pf::Value string
    kKRXPropertyNameList = 7,      // a pf::Value array of strings
    kKRXPropertyData = 8,          // a pf::Value of bytes
    kKRXPropertyRequestKind = 9,   // int32_t
    kKRXPropertyBrowseType = 10,   // int32_t
    kKRXPropertySeedType = 11,     // int32_t
    kKRXPropertyMessage = 12,      // a pf::HTTPMessage*, the request's own
};

inline constexpr uint32_t kKRXPropertyKeyCount = 34;
inline constexpr OSStatus kKRXServerRequestCannotBeMade = 148;

// One DAAP or DACP request the server hands to the application. It lives while a strong
// reference exists; the application holds it through the keep-alive list, which it pushes to and
// pops from by hand (the request cannot be owned by a plain pointer otherwise). The sharing
// server core derives the real request from this and answers the properties of its parsed form.
class KRXServerRequest {
public:
    KRXServerRequest() = default;
    // Takes the parsed request over and holds the connection's event.
    KRXServerRequest(AppContext* context, ShParsedRequest* request, const ShConnectionHandle& connection);
    virtual ~KRXServerRequest();
    KRXServerRequest(const KRXServerRequest&) = delete;
    KRXServerRequest& operator=(const KRXServerRequest&) = delete;

    // The property of `key` (0 to 33) into `buffer`: a value of the type its kind names, whose
    // size goes in and out through `size`. -50 for a key outside the table or a too small buffer.
    virtual OSStatus getProperty(uint32_t key, void* buffer, size_t* size, uint32_t* kind);
    // Builds the answer and hands it to the server.
    virtual void complete(int32_t httpStatus, const pf::Value& headers, const pf::Value& body,
                          const pf::Value& contentType, bool allowCompression);
    // The parsed "index" range: false when the request has none. `end` is 0 for an open range.
    virtual bool getIndexRange(int32_t* start, int32_t* end);
    // Whether the "index" range is open ("5-"), running to the last match: its end of 0 alone does
    // not tell "0-" from the single index "0".
    virtual bool indexRangeIsOpen();

    // Made right after construction by whoever creates the request.
    void setSelfReference(const std::shared_ptr<KRXServerRequest>& self);
    // Pushes a strong reference from the weak self-reference (an empty one when the request is
    // already going away).
    void pushKeepAlive();
    // Pops the last keep-alive reference; that may destroy the request.
    void popKeepAlive();
    size_t keepAliveCount();

    // The DACP command of the request as the box performs it: its HTTP status.
    int32_t performControlCommand();

private:
    std::mutex _keepAliveMutex;
    AppContext* _context = nullptr;
    // Guards the parsed request, which `complete` hands back to the server.
    std::mutex _requestMutex;
    ShParsedRequest* _request = nullptr;
    ShConnectionHandle _connection;
    uint32_t _sessionSerial = 0;
    std::weak_ptr<KRXServerRequest> _self;
    std::vector<std::shared_ptr<KRXServerRequest>> _keepAlive;
};
