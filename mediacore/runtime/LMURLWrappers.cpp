/*
 * Builds, takes apart and edits platform URLs and percent-escaped text for callers that may hold
 * no URL. Creation from bytes decodes them to UTF-8 first, then joins creation from a string in
 * one helper that decides whether a base applies. The getters test for a null URL before asking
 * the platform, and some of them turn an empty part into a null Value. Path edits resolve a short
 * relative reference against the URL, so the platform's resolver does the rewriting.
 */
#include "mediacore/runtime/LMURLWrappers.h"

#include "platform/base/Strings.h"
#include "platform/foundation/URL.h"

#include <cstring>
#include <string>

namespace {

// A null pointer and a pointer to a null URL both count as having no base; the text is then parsed
// on its own.
pf::URL urlFromText(const std::string& text, const pf::URL* base) {
    if (base && *base) return pf::URL::URLWithStringRelativeToURL(text, *base);
    return pf::URL::URLWithString(text);
}

// Null bytes are accepted with length 0 and refused with a positive length. A failed decode ends
// as a null URL in the caller.
std::optional<std::string> decodeText(const uint8_t* bytes, int64_t length, LMTextEncoding encoding) {
    if (length < 0 || (!bytes && length > 0) || encoding == kLMTextEncodingInvalid) return std::nullopt;
    auto units = LMDecodeBytes(bytes, size_t(length), encoding);
    if (!units) return std::nullopt;
    return LMUTF16ToUTF8(*units);
}

// Makes an absent part and an empty one look alike to the caller: both are a null Value.
pf::Value nonEmpty(std::string text) { return text.empty() ? pf::Value() : pf::Value(std::move(text)); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

pf::URL LMPFURLCreateWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding, const pf::URL* base) {
    std::optional<std::string> text = decodeText(bytes, length, encoding);
    return text ? urlFromText(*text, base) : pf::URL();
}

pf::URL LMPFURLCreateWithString(const pf::Value& string, const pf::URL* base) {
    return string.isString() ? urlFromText(string.stringValue(), base) : pf::URL();
}

pf::URL LMPFURLCreateAbsoluteURLWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding,
                                          const pf::URL* base) {
    return LMPFURLCreateWithBytes(bytes, length, encoding, base);
}

pf::URL LMPFURLCreateFromFileSystemRepresentation(const uint8_t* path, int64_t length, bool isDirectory) {
    if (!path || length <= 0) return {};
    std::string text(reinterpret_cast<const char*>(path), size_t(length));
    if (!pf::isValidUTF8(text)) return {};
    // The length check above keeps back() off an empty string. The closing slash marks a
    // directory: "/a/b" becomes "/a/b/", and "/a/b/" stays as it is.
    if (isDirectory && text.back() != '/') text += '/';
    return pf::URL::fileURLWithPath(text);
}

// The buffer needs room for the path and its terminating null: a 5-byte path fails with size 5 and
// fits with size 6. On failure the buffer is left unwritten.
bool LMPFURLGetFileSystemRepresentation(const pf::URL& url, uint8_t* buffer, int64_t size) {
    if (!url || !url.isFileURL() || !buffer || size <= 0) return false;
    std::string path = url.path();
    if (int64_t(path.size()) >= size) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

pf::URL LMPFURLCopyAbsoluteURL(const pf::URL& url) { return url; }
pf::Value LMPFURLGetString(const pf::URL& url) { return url ? pf::Value(url.absoluteString()) : pf::Value(); }

bool LMPFURLCanBeDecomposed(const pf::URL& url) {
    if (!url) return false;
    const std::string& text = url.absoluteString();
    return text.compare(url.scheme().size(), 3, "://") == 0;
}

pf::Value LMPFURLCopyScheme(const pf::URL& url) { return url ? pf::Value(url.scheme()) : pf::Value(); }
pf::Value LMPFURLCopyPath(const pf::URL& url) { return url ? pf::Value(url.percentEncodedPath()) : pf::Value(); }
pf::Value LMPFURLCopyHostName(const pf::URL& url) { return url ? nonEmpty(url.host()) : pf::Value(); }
pf::Value LMPFURLCopyUserName(const pf::URL& url) { return url ? nonEmpty(url.user()) : pf::Value(); }
pf::Value LMPFURLCopyPassword(const pf::URL& url) { return url ? nonEmpty(url.password()) : pf::Value(); }

// Presence is decided by hasQuery and not by the text, so unlike the host or user name an empty
// query text is not turned into null here.
pf::Value LMPFURLCopyQueryString(const pf::URL& url) {
    return url && url.hasQuery() ? pf::Value(url.query()) : pf::Value();
}

pf::Value LMPFURLCopyLastPathComponent(const pf::URL& url) { return url ? pf::Value(url.lastPathComponent()) : pf::Value(); }
pf::Value LMPFURLCopyPathExtension(const pf::URL& url) { return url ? nonEmpty(url.pathExtension()) : pf::Value(); }
int32_t LMPFURLGetPortNumber(const pf::URL& url) { return url ? url.port() : -1; }
int32_t LMPFURLGetPortNumber(const pf::URL* url) { return url ? LMPFURLGetPortNumber(*url) : -1; }

pf::Value LMPFURLCreateStringByReplacingPercentEscapes(const pf::Value& string, const pf::Value& leaveEscaped) {
    if (!string.isString()) return {};
    const std::string& text = string.stringValue();
    const std::string keep = leaveEscaped.isString() ? leaveEscaped.stringValue() : std::string();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text. In "%4" the second is missing, so both values are
        // -1 and the whole call gives null rather than a partly decoded string.
        int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return {};
        char decoded = char(high << 4 | low);
        // "%2F" has high 2 and low 15, which makes '/'. With '/' in leaveEscaped its three
        // characters are copied unchanged. Bytes from 0x80 up are pieces of longer characters, so
        // they are decoded whatever leaveEscaped holds.
        if (uint8_t(decoded) < 0x80 && keep.find(decoded) != std::string::npos)
            out.append(text, i, 3);
        else
            out += decoded;
        i += 2;
    }
    // Validity is checked on the whole result because one character may span several escapes:
    // "%C3%A9" is one letter, while "%C3" alone gives null.
    return pf::isValidUTF8(out) ? pf::Value(out) : pf::Value();
}

pf::Value LMPFURLCreateStringByAddingPercentEscapes(const pf::Value& string, const pf::Value& leaveUnescaped,
                                                    const pf::Value& legalToEscape, LMTextEncoding encoding) {
    if (!string.isString() || encoding == kLMTextEncodingInvalid) return {};
    auto bytes = LMEncodeUnits(LMUTF8ToUTF16(string.stringValue()), encoding);
    if (!bytes) return {};
    const std::string leave = leaveUnescaped.isString() ? leaveUnescaped.stringValue() : std::string();
    const std::string legal = legalToEscape.isString() ? legalToEscape.stringValue() : std::string();
    // The percent sign is in this set, so text that is already escaped is escaped again: "%20"
    // becomes "%2520" unless leaveUnescaped holds '%'.
    static constexpr char kNeverInURL[] = "\"%<>[\\]^`{|}";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : *bytes) {
        uint8_t b = uint8_t(c);
        bool escape = b <= 0x20 || b >= 0x7F || std::strchr(kNeverInURL, c) || legal.find(c) != std::string::npos;
        // Runs after the test above, so leaveUnescaped wins over legalToEscape for a character in
        // both. Bytes from 0x80 up stay escaped regardless.
        if (escape && b < 0x80 && leave.find(c) != std::string::npos) escape = false;
        if (escape) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return pf::Value(out);
}

pf::URL LMPFURLCreateCopyAppendingPathComponent(const pf::URL& url, const pf::Value& component, bool isDirectory) {
    if (!url || !component.isString()) return {};
    std::string reference = pf::URL::percentEncode(component.stringValue(), "!$&'()*+,;=:@");
    if (isDirectory) reference += '/';
    const std::string& path = url.percentEncodedPath();
    // Resolving replaces the last segment, so a path without a closing '/' keeps its last one.
    if (!path.empty() && path.back() != '/') {
        // Appending "c" to ".../a/b" resolves "b/c", which replaces "b" and gives ".../a/b/c"; a
        // bare "c" would give ".../a/c".
        std::string last = path.substr(path.rfind('/') + 1);
        reference = last + "/" + reference;
    }
    return url.resolve(reference);
}

pf::URL LMPFURLCreateCopyDeletingLastPathComponent(const pf::URL& url) {
    if (!url) return {};
    const std::string& path = url.percentEncodedPath();
    // "." drops what follows the last slash, so "/a/b" gives "/a/". A path that already ends in a
    // slash needs "..": "/a/b/" also gives "/a/".
    return url.resolve(!path.empty() && path.back() == '/' ? ".." : ".");
}
