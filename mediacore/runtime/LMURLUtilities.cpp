/*
 * Edits, reads and builds URLs held as strings in pf::Value, and converts between file URLs and
 * LMFileRef. The query functions work on the text itself: every append goes through
 * LMURLAppendQueryParameter, which escapes the key and value, and reading splits the query first
 * and unescapes afterwards. The building functions have pf::URL parse the result and return an
 * empty value when it does not. No state is shared, and functions that change a URL replace the
 * caller's value in place.
 */
#include "mediacore/runtime/LMURLUtilities.h"

#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Everything but letters, digits and these is escaped; this escapes ";/?:@&=+$,[]" on top of
// the characters that are never legal in a URL.
constexpr std::string_view kQueryComponentAllowed = "-._~!*'()";

// A part without '=' is its own key, so "flag" sorts among the keys as "flag".
std::string sortKey(const std::string& part) {
    size_t equals = part.find('=');
    return equals == std::string::npos ? part : part.substr(0, equals);
}

// The first part's leading characters, as many as the shorter key, against the second's key;
// then the shorter key, then the shorter part.
bool partBefore(const std::string& a, const std::string& b) {
    std::string keyA = sortKey(a), keyB = sortKey(b);
    size_t n = std::min(keyA.size(), keyB.size());
    int order = a.compare(0, n, keyB, 0, n);
    if (order != 0) return order < 0;
    if (keyA.size() != keyB.size()) return keyA.size() < keyB.size();
    // Values are not compared, only the total length: "a=3" goes before "a=22", while "a=2" and
    // "a=1" tie.
    return a.size() < b.size();
}

}  // namespace

OSStatus LMURLAppendQueryParameter(pf::Value* url, const pf::Value& key, const pf::Value& value) {
    // A rejected call leaves the URL unchanged.
    if (!url || !url->isString() || !key.isString() || !value.isString()) return kLMParamErr;
    std::string text = url->stringValue();
    size_t lastSlash = text.rfind('/');
    size_t question = text.find('?', lastSlash == std::string::npos ? 0 : lastSlash);
    text += question != std::string::npos ? "&" : "?";
    // Since '&', '=' and '%' are escaped in both key and value, they cannot be taken for
    // separators when the query is split again: the value "b&c" is written as "b%26c".
    text += pf::percentEncode(key.stringValue(), kQueryComponentAllowed);
    text += "=";
    text += pf::percentEncode(value.stringValue(), kQueryComponentAllowed);
    *url = pf::Value(std::move(text));
    return kLMNoErr;
}

OSStatus LMURLAppendQueryParameterUStr(pf::Value* url, const pf::Value& key, const UniChar* value) {
    if (!value) return kLMParamErr;
    // Unit 0 holds the length. Capping it at 255 keeps the view inside a UStr255 even when that
    // unit holds a larger number.
    std::u16string_view units(reinterpret_cast<const char16_t*>(value + 1), std::min<size_t>(value[0], 255));
    return LMURLAppendQueryParameter(url, key, pf::Value(LMUTF16ToUTF8(units)));
}

OSStatus LMURLAppendQueryParameterSInt64(pf::Value* url, const pf::Value& key, int64_t value) {
    return LMURLAppendQueryParameter(url, key, pf::Value(std::to_string(value)));
}

void LMURLAppendQueryDictionary(const pf::Value& dictionary, pf::Value* url) {
    if (!dictionary.isDictionary()) return;
    // Parameters are appended in the dictionary's iteration order, each by a separate call, so the
    // first may bring the '?' and the following ones see it and use '&'.
    for (const auto& [key, value] : dictionary.dictionaryValue()) {
        std::string text;
        if (value.isString()) {
            text = value.stringValue();
        } else if (value.isBool()) {
            text = value.boolValue() ? "true" : "false";
        } else if (value.isInteger()) {
            text = std::to_string(value.intValue());
        } else if (value.isReal()) {
            text = pf::toString(value.doubleValue());
        } else {
            // Values of other kinds, such as nested dictionaries, are left out and the caller is
            // not told.
            continue;
        }
        (void)LMURLAppendQueryParameter(url, pf::Value(key), pf::Value(text));  // skipped on failure
    }
}

void LMURLSortQueryParameters(pf::Value* url) {
    if (!url || !url->isString()) return;
    const std::string& text = url->stringValue();
    size_t question = text.find('?');
    if (question == std::string::npos) return;
    std::vector<std::string> parts = pf::split(std::string_view(text).substr(question + 1), "&");
    if (parts.empty()) return;
    // The sort has to be stable, because partBefore treats parts with equal keys and equal lengths
    // as ties: "b=1&a=2&a=1" becomes "a=2&a=1&b=1", with the two "a" parts in their old order.
    std::stable_sort(parts.begin(), parts.end(), partBefore);
    *url = pf::Value(text.substr(0, question + 1) + pf::join(parts, "&"));
}

void LMURLQueryAddToDictionary(pf::Value* dictionary, const pf::Value& query) {
    if (!dictionary || !dictionary->isDictionary() || !query.isString()) return;
    for (const std::string& part : pf::split(query.stringValue(), "&")) {
        size_t equals = part.find('=');
        std::optional<std::string> key, value;
        if (equals == std::string::npos) {
            key = pf::percentDecode(part);
            value = std::string();
        } else {
            // Splitting comes before decoding, so an escaped "%3D" stays part of the text instead
            // of ending the key. Only the first '=' splits: "k=a=b" gives the key "k" and the
            // value "a=b".
            key = pf::percentDecode(std::string_view(part).substr(0, equals));
            value = pf::percentDecode(std::string_view(part).substr(equals + 1));
        }
        // A part that does not decode is dropped on its own; the remaining parts are still added.
        if (!key || !value) continue;
        dictionary->setObjectForKey(pf::Value(*value), *key);
    }
}

// A query that is not a string gives an empty dictionary here, whereas LMURLCreateQueryDictionary
// gives an empty value for a URL that is not a string or does not parse.
pf::Value LMURLQueryCreateDictionary(const pf::Value& query) {
    pf::Value dictionary = pf::Value::dictionary();
    LMURLQueryAddToDictionary(&dictionary, query);
    return dictionary;
}

pf::Value LMURLCreateQueryDictionary(const pf::Value& url) {
    if (!url.isString() || !pf::URL::URLWithString(url.stringValue())) return {};
    std::string text = url.stringValue();
    text = text.substr(0, text.find('#'));
    pf::Value dictionary = pf::Value::dictionary();
    size_t question = text.find('?');
    if (question != std::string::npos) LMURLQueryAddToDictionary(&dictionary, pf::Value(text.substr(question + 1)));
    return dictionary;
}

pf::Value LMURLCreateWithComponents(const void*, const pf::Value& scheme, const pf::Value& host, int32_t port,
                                    const pf::Value& user, const pf::Value& password) {
    if (!scheme.isString() || scheme.stringValue().empty() || !host.isString() || host.stringValue().empty()) {
        return {};
    }
    std::string text = scheme.stringValue() + "://";
    // A password counts only together with a user; without one it is ignored.
    if (user.isString()) {
        text += pf::percentEncode(user.stringValue(), pf::kURLUserAllowed);
        if (password.isString()) text += ":" + pf::percentEncode(password.stringValue(), pf::kURLPasswordAllowed);
        text += "@";
    }
    text += host.stringValue() + ":" + std::to_string(port);
    pf::URL parsed = pf::URL::URLWithString(text);
    if (!parsed) return {};
    return pf::Value(parsed.absoluteString());
}

pf::Value LMURLCreateAbsoluteString(const pf::Value& url, const pf::Value& base) {
    if (!url.isString()) return {};
    pf::URL resolved;
    // A base that is not a string means no base, and the URL is parsed alone. A string base that
    // does not parse fails the call instead of being ignored.
    if (base.isString()) {
        pf::URL baseURL = pf::URL::URLWithString(base.stringValue());
        if (!baseURL) return {};
        resolved = pf::URL::URLWithStringRelativeToURL(url.stringValue(), baseURL);
    } else {
        resolved = pf::URL::URLWithString(url.stringValue());
    }
    return resolved ? pf::Value(resolved.absoluteString()) : pf::Value();
}

pf::URL LMPFURLCreateWithFileRef(const void*, const LMFileRef* ref) {
    if (!LMFileRefIsValid(ref)) return {};
    std::string path = ref->path;
    // Relative URLs resolve against the last slash: "c" against "/a/b/" is "/a/b/c", but against
    // "/a/b" it is "/a/c". The root already ends in a slash and must not get a second.
    if ((ref->flags & kLMFileRefDirectory) && path != "/") path += '/';
    return pf::URL::fileURLWithPath(path);
}

bool LMPFURLGetFileRef(const pf::URL& url, LMFileRef* ref) {
    if (!ref) return false;
    // Cleared before the URL is looked at, so a URL that is not a file URL, or whose path is empty
    // or too long, leaves a zeroed ref.
    std::memset(ref, 0, sizeof *ref);
    if (!url || !url.isFileURL()) return false;
    std::string path = url.path();
    if (path.empty() || path.size() > 1023) return false;
    return LMFileRefFromPath(path.c_str(), ref) == kLMNoErr;
}

bool LMPFStreamGetPeerAddress(int nativeSocket, sockaddr_storage* address) {
    if (nativeSocket < 0 || !address) return false;
    std::memset(address, 0, sizeof *address);
    // getpeername reads this as the room available and overwrites it with the address size.
    // sockaddr_storage is large enough for every address family; a socket without a peer makes the
    // call fail and gives false.
    socklen_t length = sizeof *address;
    return getpeername(nativeSocket, reinterpret_cast<sockaddr*>(address), &length) == 0;
}
