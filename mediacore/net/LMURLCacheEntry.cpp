#include "mediacore/net/LMURLCacheEntry.h"

#include "mediacore/net/LMCookies.h"
#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPMessage.h"

#include <cctype>
#include <cstdlib>
#include <new>

namespace {

constexpr const char* kNoValue = "\x01";

std::string lowered(std::string_view text) { return pf::HTTPHeaderFields::lowercased(text); }

// The header field of that name in a dictionary, whatever the spelling of the name.
pf::Value headerValue(const pf::Value& fields, std::string_view name) {
    for (const auto& [key, value] : fields.dictionaryValue())
        if (pf::HTTPHeaderFields::namesEqual(key, name)) return value;
    return {};
}

bool isASCIISpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Only ASCII white space goes, so the bytes of whatever charset the body is in stay as they are.
pf::Bytes trimmedBody(const pf::Bytes& body) {
    size_t start = 0, end = body.size();
    while (start < end && isASCIISpace(body[start])) ++start;
    while (end > start && isASCIISpace(body[end - 1])) --end;
    return pf::Bytes(body.begin() + long(start), body.begin() + long(end));
}

uint8_t contentClassOf(const pf::Value& fields) {
    std::string type = lowered(headerValue(fields, "Content-Type").stringValue());
    if (type.find("/xml") != std::string::npos) return kLMContentClassXML;
    if (type.find("/html") != std::string::npos) return kLMContentClassHTML;
    if (type.find("/xhtml") != std::string::npos) return kLMContentClassXHTML;
    if (type.find("/x-zelto-plist") != std::string::npos || type.find("/plist") != std::string::npos)
        return kLMContentClassPlist;
    return kLMContentClassOther;
}

void applyMaxAge(LMURLCacheEntry* entry, int32_t seconds) {
    if (seconds < -1) seconds = 0;
    entry->maxAge = seconds;
    entry->expiry = seconds == -1 ? -1.0 : LMUpTimeSeconds() + seconds;
}

void parseHeaders(LMURLCacheEntry* entry) {
    if (entry->headerFields.isDictionary()) {
        entry->contentClass = contentClassOf(entry->headerFields);
        entry->maxAge = LMURLCacheMaxAgeFromHeaders(entry->headerFields);
        LMString cookie;
        LMCookieCopyValue(&cookie, MusicStoreCopySessionCookieName(), entry->key);
        entry->sessionCookie = cookie.getUTF8CString() ? cookie.getUTF8CString() : "";
        double parsed = 0;
        pf::Value date = headerValue(entry->headerFields, "Date");
        // A server's date past 2040 is kept as it is; one beyond any calendar is not a date.
        if (date.isString() && LMDateParse(date.stringValue().c_str(), &parsed) == kLMNoErr && parsed + kLMSecondsFrom1904To2001 >= 0 &&
            parsed + kLMSecondsFrom1904To2001 <= double(INT64_MAX / 2))
            entry->date = int64_t(parsed + kLMSecondsFrom1904To2001);
        else
            entry->date = LMGetGMTDateTime64();
        uint8_t cls = entry->contentClass;
        if ((cls == kLMContentClassXML || cls == kLMContentClassXHTML || cls == kLMContentClassPlist) &&
            entry->body.isData() && !entry->body.dataValue().empty())
            entry->body = pf::Value(trimmedBody(entry->body.dataValue()));
    } else {
        entry->contentClass = kLMContentClassOther;
        entry->maxAge = -1;
        entry->date = LMGetGMTDateTime64();
    }
    if (entry->statusCode == 304 && entry->maxAge == -1) entry->maxAge = 0;
    applyMaxAge(entry, entry->maxAge);
}

LMURLCacheEntry* newEntry() {
    auto* entry = new (std::nothrow) LMURLCacheEntry();
    if (!entry) return nullptr;
    entry->referenceCount = 1;
    entry->maxAge = -1;
    entry->expiry = -1.0;
    entry->storeExpiry = -1.0;
    return entry;
}

}  // namespace

LMURLCacheEntry* LMURLCacheEntryCreate(const pf::Ref<pf::Object>& request, const std::string& url,
                                       const std::string& key, int32_t status, const pf::Value& body,
                                       const pf::Value& headerFields) {
    if (url.empty() || key.empty()) return nullptr;
    LMURLCacheEntry* entry = newEntry();
    if (!entry) return nullptr;
    entry->request = request;
    entry->url = url;
    entry->key = key;
    entry->statusCode = status;
    entry->body = body;
    entry->headerFields = headerFields;
    parseHeaders(entry);
    return entry;
}

LMURLCacheEntry* LMURLCacheEntryCreateWithResponse(const pf::Ref<pf::Object>& request, const std::string& url,
                                                   const std::string& key, const pf::HTTPMessage* response) {
    if (!response) return nullptr;
    int32_t status = response->responseStatusCode();
    pf::Value body = status == 304 ? pf::Value() : pf::Value(response->body());
    return LMURLCacheEntryCreate(request, url, key, status, body, response->allHeaderFields());
}

LMURLCacheEntry* LMURLCacheEntryCreateWithKey(const std::string& key) {
    LMURLCacheEntry* entry = newEntry();
    if (!entry) return nullptr;
    entry->key = entry->url = key;
    return entry;
}

void LMURLCacheEntryRetain(LMURLCacheEntry* entry) {
    if (entry) ++entry->referenceCount;
}

void LMURLCacheEntryRelease(LMURLCacheEntry* entry) {
    if (!entry || entry->referenceCount <= 0) return;
    if (--entry->referenceCount == 0) delete entry;
}

const void* LMURLCacheEntryRetainCallBack(const void*, const void* entry) {
    LMURLCacheEntryRetain(static_cast<LMURLCacheEntry*>(const_cast<void*>(entry)));
    return entry;
}

void LMURLCacheEntryReleaseCallBack(const void*, const void* entry) {
    LMURLCacheEntryRelease(static_cast<LMURLCacheEntry*>(const_cast<void*>(entry)));
}

void LMURLCacheEntrySetMaxAge(LMURLCacheEntry* entry, int32_t seconds) {
    if (entry) applyMaxAge(entry, seconds);
}

const uint8_t* LMURLCacheEntryGetBytePtr(const LMURLCacheEntry* entry) {
    return entry && entry->body.isData() && !entry->body.dataValue().empty() ? entry->body.dataValue().data() : nullptr;
}

size_t LMURLCacheEntryGetLength(const LMURLCacheEntry* entry) {
    return entry && entry->body.isData() ? entry->body.dataValue().size() : 0;
}

uint32_t LMURLCacheEntryGetCost(LMURLCacheEntry* entry) {
    if (!entry) return 0;
    if (entry->cost == 0)
        entry->cost = uint32_t(pf::utf16Length(entry->key) + pf::utf16Length(entry->url) + LMURLCacheEntryGetLength(entry) + 76);
    return entry->cost;
}

pf::Value LMURLCacheEntryGetHeader(const LMURLCacheEntry* entry, const std::string& name) {
    if (!entry) return {};
    pf::Value value = headerValue(entry->headerFields, name);
    return value.isString() ? value : pf::Value();
}

bool LMURLCacheEntryCaptureVary(LMURLCacheEntry* entry, const pf::HTTPMessage* request, const pf::HTTPMessage* response) {
    if (!entry || !response || entry->vary.isDictionary()) return true;
    std::optional<std::string> vary = response->headerFieldValue("Vary");
    if (!vary) return true;
    pf::Value map = pf::Value::dictionary();
    for (const std::string& item : pf::split(*vary, ",")) {
        std::string name = pf::HTTPHeaderFields::trimmedValue(item);
        if (name == "*") return false;
        if (name.empty() || pf::HTTPHeaderFields::namesEqual(name, "Accept-Encoding") ||
            pf::HTTPHeaderFields::namesEqual(name, "User-Agent"))
            continue;
        std::optional<std::string> value = request ? request->headerFieldValue(name) : std::nullopt;
        map.setObjectForKey(pf::Value(value ? *value : std::string(kNoValue)), name);
    }
    entry->vary = map;
    return true;
}

int32_t LMURLCacheMaxAgeFromHeaders(const pf::Value& headerFields) {
    pf::Value zeltoMaxAge = headerValue(headerFields, "X-Zelto-Max-Age");
    if (zeltoMaxAge.isString()) {
        char* end = nullptr;
        long value = std::strtol(zeltoMaxAge.stringValue().c_str(), &end, 10);
        if (end != zeltoMaxAge.stringValue().c_str() && value >= 0 && value <= INT32_MAX) return int32_t(value);
    }
    pf::Value control = headerValue(headerFields, "Cache-Control");
    if (!control.isString()) return -1;
    std::vector<std::string> items = pf::split(control.stringValue(), ",");
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        std::string item = lowered(pf::HTTPHeaderFields::trimmedValue(*it));
        if (item == "no-cache") return 0;
        if (item.rfind("max-age", 0) == 0) {
            size_t at = 7;
            while (at < item.size() && item[at] == ' ') ++at;
            if (at >= item.size() || item[at] != '=') return 0;
            ++at;
            while (at < item.size() && item[at] == ' ') ++at;
            char* end = nullptr;
            long value = std::strtol(item.c_str() + at, &end, 10);
            if (end == item.c_str() + at) return 0;
            return int32_t(std::max<long>(std::min<long>(value, INT32_MAX), INT32_MIN));
        }
    }
    return -1;
}
