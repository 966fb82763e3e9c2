#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Value kinds of a request property.
enum : uint32_t {
    kKRXPropertyByte = 1,
    kKRXPropertyInt32 = 2,
    kKRXPropertyInt64 = 3,
    kKRXPropertyBoolean = 4,
    kKRXPropertyCriteriaList = 5,  // a SearchCriteriaList*, the request's own
    kKRXPropertyString = 6,        // a pf::Value string
    kKRXPropertyNameList = 7,      // a pf::Value array of strings
    kKRXPropertyRequestKind = 9,   // int32_t
    kKRXPropertyBrowseType = 10,   // int32_t
    kKRXPropertySeedType = 11,     // int32_t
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
    virtual ~KRXServerRequest() = default;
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

    // Made right after construction by whoever creates the request.
    void setSelfReference(const std::shared_ptr<KRXServerRequest>& self);
    // Pushes a strong reference from the weak self-reference (an empty one when the request is
    // already going away).
    void pushKeepAlive();
    // Pops the last keep-alive reference; that may destroy the request.
    void popKeepAlive();
    size_t keepAliveCount();

private:
    std::mutex _keepAliveMutex;
    std::weak_ptr<KRXServerRequest> _self;
    std::vector<std::shared_ptr<KRXServerRequest>> _keepAlive;
};
