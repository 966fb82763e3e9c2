#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

namespace pf {
class HTTPMessage;
}

// One response kept by the store client's memory cache, with what the cache judges it by.
inline constexpr uint8_t kLMContentClassOther = 0;
inline constexpr uint8_t kLMContentClassHTML = 1;
inline constexpr uint8_t kLMContentClassXML = 2;
inline constexpr uint8_t kLMContentClassXHTML = 3;
inline constexpr uint8_t kLMContentClassPlist = 4;

struct LMURLCacheEntry {
    int32_t referenceCount;
    pf::Value body;          // data; null for a 304
    pf::Value headerFields;  // dictionary
    uint32_t cost;           // 0 until first asked
    pf::Ref<pf::Object> request;
    std::string key;
    std::string url;
    int32_t statusCode;
    int64_t date;      // seconds since 1904, GMT
    int32_t maxAge;    // -1: none
    double expiry;     // up-time seconds; -1: none
    uint8_t contentClass;
    pf::Value vary;  // header name -> the request's value, or U+0001 when it had none
    double storeExpiry;  // set and read by the store client; -1: none
    std::string sessionCookie;
};

// Null when the URL or key is missing.
LMURLCacheEntry* LMURLCacheEntryCreate(const pf::Ref<pf::Object>& request, const std::string& url,
                                       const std::string& key, int32_t status, const pf::Value& body,
                                       const pf::Value& headerFields);
LMURLCacheEntry* LMURLCacheEntryCreateWithResponse(const pf::Ref<pf::Object>& request, const std::string& url,
                                                   const std::string& key, const pf::HTTPMessage* response);
LMURLCacheEntry* LMURLCacheEntryCreateWithKey(const std::string& key);
void LMURLCacheEntryRetain(LMURLCacheEntry* entry);
void LMURLCacheEntryRelease(LMURLCacheEntry* entry);
const void* LMURLCacheEntryRetainCallBack(const void* allocator, const void* entry);
void LMURLCacheEntryReleaseCallBack(const void* allocator, const void* entry);
void LMURLCacheEntrySetMaxAge(LMURLCacheEntry* entry, int32_t seconds);
const uint8_t* LMURLCacheEntryGetBytePtr(const LMURLCacheEntry* entry);
size_t LMURLCacheEntryGetLength(const LMURLCacheEntry* entry);
uint32_t LMURLCacheEntryGetCost(LMURLCacheEntry* entry);
pf::Value LMURLCacheEntryGetHeader(const LMURLCacheEntry* entry, const std::string& name);
// False when "Vary" makes the response uncacheable.
bool LMURLCacheEntryCaptureVary(LMURLCacheEntry* entry, const pf::HTTPMessage* request, const pf::HTTPMessage* response);
int32_t LMURLCacheMaxAgeFromHeaders(const pf::Value& headerFields);
