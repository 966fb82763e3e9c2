/*
 * Reads "Authorization" headers into dictionaries, makes and checks nonces, and judges Digest
 * responses. A nonce carries its own time stamp and a hash of that stamp with a per-process
 * secret, so no list of issued nonces is kept. ShDigestVerify takes the record
 * ShAuthorizationParse made and works in a fixed order: nonce, response, then nonce count, so a
 * request with a wrong response never moves a count. The state that lasts between calls is the
 * secret and the table of nonce counts, and the table has its own mutex because several threads
 * may verify at once.
 */
#include "mediacore/sharing/ShAuthentication.h"

#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMDigest.h"
#include "mediacore/runtime/LMFoundationWrappers.h"

#include <sys/random.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// getrandom may deliver fewer bytes than asked, or fail when a signal interrupts it, so the loop
// goes on until all 16 bytes are filled; a failed call adds nothing and is repeated.
struct ServerSecret {
    uint8_t bytes[16];
    ServerSecret() {
        size_t filled = 0;
        while (filled < sizeof(bytes)) {
            ssize_t n = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
            if (n > 0) filled += size_t(n);
        }
    }
};

// Drawn at the first call and the same for the rest of the process, since checking a nonce means
// hashing its stamp again with the same secret. After a restart earlier nonces no longer match.
const ServerSecret& serverSecret() {
    static const ServerSecret secret;
    return secret;
}

LMTextEncoding encodingFor(bool legacy) { return legacy ? kLMTextEncodingISOLatin1 : kLMTextEncodingUTF8; }

// The value's text in the flag's encoding; false when it is not a string or cannot be converted.
bool textOf(const pf::Value& value, bool legacy, std::string* text) {
    if (!value.isString()) return false;
    if (!legacy) {
        *text = value.stringValue();
        return true;
    }
    // A character takes one byte in Latin-1 and at least one in UTF-8, so the UTF-8 size plus a
    // zero byte is always enough: "é" shrinks from two bytes to one.
    std::vector<char> buffer(value.stringValue().size() + 1);
    if (!LMPFStringGetCString(value, buffer.data(), int64_t(buffer.size()), kLMTextEncodingISOLatin1)) return false;
    *text = buffer.data();
    return true;
}

// The flag picks only the case of the hex digits; the text is hashed as the bytes it is given in,
// so callers convert the encoding first.
std::string md5Hex(const std::string& text, bool legacy) {
    LMDigest digest{};
    LMDigestBytes(kLMDigestMD5, text.data(), text.size(), &digest);
    char hex[65];
    LMDigestToHexString(&digest, hex, legacy);
    return hex;
}

// Separators end a token, which is how '=' closes a parameter name and ',' an unquoted value.
bool isTokenChar(unsigned char c) {
    if (c < 32 || c >= 128) return false;
    return !std::strchr("()<>@,;:\\\"[]?={} \t", c);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t skipSpace(const std::string& text, size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

size_t tokenEnd(const std::string& text, size_t at) {
    while (at < text.size() && isTokenChar(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Stores name=value pairs until something does not fit, and keeps the pairs read before that:
// `qop=auth, nc=00000001, x` yields qop and nc, and the lone x is dropped. Callers must therefore
// expect missing parameters.
void parseDigestParameters(const std::string& text, size_t at, pf::Value* record) {
    for (;;) {
        at = skipSpace(text, at);
        size_t nameEnd = tokenEnd(text, at);
        if (nameEnd == at) return;
        std::string name = lowered(text.substr(at, nameEnd - at));
        at = skipSpace(text, nameEnd);
        if (at >= text.size() || text[at] != '=') return;
        at = skipSpace(text, at + 1);
        std::string value;
        if (at < text.size() && text[at] == '"') {
            // A quote after a backslash does not close the string, and the backslash stays in the
            // value. An empty quoted value is kept, while an unterminated one ends the parse
            // without being stored.
            size_t end = at + 1;
            while (end < text.size() && !(text[end] == '"' && text[end - 1] != '\\')) ++end;
            if (end >= text.size()) return;
            value = text.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            size_t end = tokenEnd(text, at);
            if (end == at) return;
            value = text.substr(at, end - at);
            at = end;
        }
        record->setObjectForKey(pf::Value(std::move(value)), name);
        at = skipSpace(text, at);
        if (at >= text.size() || text[at] != ',') return;
        ++at;
    }
}

// The string value converted back from the flag's encoding into a string value.
pf::Value stringFrom(const std::string& text, bool legacy) {
    return LMPFStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()),
                                     encodingFor(legacy), false);
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Gathers the differences of all positions instead of leaving at the first one, so the time does
// not show how many leading digits were right. Only the length is answered early, and for an MD5
// in hex that is known to be 32.
bool equalsConstantTime(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(a[i])) ^
                                                 std::tolower(static_cast<unsigned char>(b[i])));
    }
    return difference == 0;
}

// Nonce counts seen with qop, per nonce and client nonce (a nonce names only the second it was
// made in, so clients share it); forgotten once the nonce itself has aged out.
struct NonceCounts {
    std::mutex mutex;
    std::map<std::string, uint64_t> lastCount;
};

NonceCounts& nonceCounts() {
    static NonceCounts counts;
    return counts;
}

// The first eight characters must be hex digits, as stoul throws otherwise. ShDigestCheckNonce
// tests them beforehand, and the keys of the count table begin with nonces that passed that check.
uint32_t nonceTime(const std::string& nonce) { return uint32_t(std::stoul(nonce.substr(0, 8), nullptr, 16)); }

// The nonce's stamp is the clock's low 32 bits: the age is read modulo 2^32, so a nonce made just
// before the 32-bit seconds since 1904 wrap (2040-02-06) is as fresh just after.
bool nonceIsStale(uint32_t made) {
    // Made at 0xFFFFFFF0 and read at 0x00000010, the difference is 0x20, an age of 32 seconds. An
    // age of exactly 300 is still good and 301 is stale; 60 seconds ahead is good and 61 is not.
    // The 64-bit type lets the lowest 32-bit value be negated without overflow.
    const int64_t age = int32_t(uint32_t(LMGetDateTime64()) - made);
    return (age > 0 && age > int64_t(kShDigestNonceLifetime)) || (age < 0 && -age > int64_t(kShDigestNonceLead));
}

// Counts must rise but may skip: after 00000002, both 00000002 and 00000001 are refused and
// 00000005 is accepted. At most eight hex digits are taken, so the conversion cannot overflow.
bool acceptNonceCount(const std::string& nonce, const std::string& clientNonce, const std::string& countText) {
    if (countText.empty() || countText.size() > 8) return false;
    for (char c : countText)
        if (!isHexDigit(c)) return false;
    uint64_t count = std::stoull(countText, nullptr, 16);
    NonceCounts& counts = nonceCounts();
    // Held from the lookup to the store; otherwise two connections sending the same count could
    // both pass.
    std::lock_guard lock(counts.mutex);
    // Each call drops the entries whose nonce is stale. They are no longer needed, because
    // ShDigestVerify turns a stale nonce away before it gets here. The key starts with the nonce,
    // so its stamp can be read straight from the key.
    for (auto it = counts.lastCount.begin(); it != counts.lastCount.end();) {
        it = nonceIsStale(nonceTime(it->first)) ? counts.lastCount.erase(it) : std::next(it);
    }
    auto [entry, inserted] = counts.lastCount.try_emplace(nonce + ":" + clientNonce, 0);
    if (!inserted && count <= entry->second) return false;
    // A first count of 0 is refused. The entry stays at 0, so the next acceptable count is 1 or
    // more.
    if (inserted && count == 0) return false;
    entry->second = count;
    return true;
}

}  // namespace

pf::Value ShAuthorizationParse(const pf::Value& header, bool legacy) {
    std::string text;
    if (!textOf(header, legacy, &text)) return pf::Value();
    // From here on a header that cannot be read further gives back what was found so far, possibly
    // an empty dictionary, and not null.
    pf::Value record = pf::Value::dictionary();
    if (text.empty() || !isTokenChar(static_cast<unsigned char>(text[0]))) return record;
    size_t schemeEnd = tokenEnd(text, 0);
    if (schemeEnd == 0) return record;
    std::string scheme = text.substr(0, schemeEnd);
    record.setObjectForKey(stringFrom(scheme, legacy), "Scheme");
    size_t at = skipSpace(text, schemeEnd);
    std::string lowerScheme = lowered(scheme);
    if (lowerScheme == "basic") {
        std::string encoded = text.substr(at);
        std::vector<uint8_t> decoded(LMBase64DecodedMaxLength(uint32_t(encoded.size())) + 1);
        uint32_t length = LMBase64Decode(encoded.data(), uint32_t(encoded.size()), decoded.data(),
                                         uint32_t(decoded.size()), false);
        std::string credentials(reinterpret_cast<const char*>(decoded.data()), length);
        // Only the first colon separates, so a password may contain colons: "user:a:b" gives
        // "user" and "a:b".
        size_t colon = credentials.find(':');
        if (colon != std::string::npos) {
            pf::Value user = stringFrom(credentials.substr(0, colon), legacy);
            pf::Value password = stringFrom(credentials.substr(colon + 1), legacy);
            // Both or neither are recorded, so a record never holds a name without its password.
            if (user.isString() && password.isString()) {
                record.setObjectForKey(user, "username");
                record.setObjectForKey(password, "password");
            }
        }
    } else if (lowerScheme == "digest") {
        // The parser stores the raw bytes of the header; they are collected apart and converted
        // from the flag's encoding before they enter the record.
        pf::Value parameters = pf::Value::dictionary();
        parseDigestParameters(text, at, &parameters);
        for (const auto& [name, value] : parameters.dictionaryValue()) {
            std::string raw;
            if (textOf(value, false, &raw)) record.setObjectForKey(stringFrom(raw, legacy), name);
        }
    }
    return record;
}

OSStatus ShDigestHashHex(const char* text, char* output, size_t capacity, bool legacy) {
    if (!text || !output || capacity < 33) return -50;
    std::string input = std::string(text) + ":";
    // The secret is appended with its length because it may contain zero bytes.
    input.append(reinterpret_cast<const char*>(serverSecret().bytes), sizeof(serverSecret().bytes));
    std::string hex = md5Hex(input, legacy);
    std::memcpy(output, hex.c_str(), 33);
    return 0;
}

OSStatus ShDigestMakeNonceText(char* buffer, size_t capacity, bool legacy) {
    if (!buffer || capacity < 41) return -50;
    // The nine bytes are eight digits and a zero, which ends the text that is hashed next and is
    // then overwritten by the first hash digit. Input and output share the buffer; this works
    // because ShDigestHashHex copies its input before it writes. With 41 bytes, 33 remain for the
    // hash, exactly its minimum.
    std::snprintf(buffer, 9, legacy ? "%08x" : "%08X", unsigned(uint32_t(LMGetDateTime64())));
    return ShDigestHashHex(buffer, buffer + 8, capacity - 8, legacy);
}

pf::Value ShDigestMakeNonce(bool legacy) {
    char text[41];
    if (ShDigestMakeNonceText(text, sizeof(text), legacy) != 0) return pf::Value();
    return LMPFStringCreateWithCString(text, kLMTextEncodingISOLatin1);
}

bool ShDigestCheckNonce(const pf::Value& nonce, bool legacy, bool* stale) {
    if (stale) *stale = false;
    std::string text;
    if (!textOf(nonce, true, &text) || text.size() != 40) return false;
    for (char c : text)
        if (!isHexDigit(c)) return false;
    char expected[33];
    if (ShDigestHashHex(text.substr(0, 8).c_str(), expected, sizeof(expected), legacy) != 0) return false;
    // Compared byte for byte, so a nonce whose hash digits come back in the other case does not
    // count as ours.
    if (std::memcmp(expected, text.data() + 8, 32) != 0) return false;
    // Age is looked at only after the hash has matched, so `stale` is set only for a nonce made
    // with this secret.
    if (nonceIsStale(nonceTime(text))) {
        if (stale) *stale = true;
        return false;
    }
    return true;
}

pf::Value ShDigestHA1(const pf::Value& user, const pf::Value& realm, const pf::Value& password, bool legacy) {
    std::string u, r, p;
    if (!textOf(user, legacy, &u) || !textOf(realm, legacy, &r) || !textOf(password, legacy, &p)) return pf::Value();
    return pf::Value(md5Hex(u + ":" + r + ":" + p, legacy));
}

// The older form without qop, MD5(HA1:nonce:MD5(method:uri)). The first argument must already be
// 32 characters long; any text that cannot be converted gives null.
pf::Value ShDigestResponse(const pf::Value& ha1, const pf::Value& nonce, const pf::Value& method, const pf::Value& uri,
                           bool legacy) {
    std::string h, n, m, u;
    if (!textOf(ha1, legacy, &h) || h.size() != 32 || !textOf(nonce, legacy, &n) || !textOf(method, legacy, &m) ||
        !textOf(uri, legacy, &u))
        return pf::Value();
    std::string ha2 = md5Hex(m + ":" + u, legacy);
    return pf::Value(md5Hex(h + ":" + n + ":" + ha2, legacy));
}

ShDigestVerdict ShDigestVerify(const pf::Value& authorization, const pf::Value& method, const pf::Value& password,
                               bool legacy) {
    const pf::Value& scheme = authorization["Scheme"];
    if (lowered(scheme.stringValue()) != "digest") return ShDigestVerdict::Refused;
    const pf::Value& realm = authorization["realm"];
    const pf::Value& nonce = authorization["nonce"];
    // The realm is matched case-blind, but the client's own spelling is hashed below, since that
    // is what the client hashed.
    if (lowered(realm.stringValue()) != kShDigestRealm) return ShDigestVerdict::Refused;
    bool stale = false;
    // A stale nonce is let through to the comparison, because its verdict depends on whether the
    // response is right.
    if (!ShDigestCheckNonce(nonce, legacy, &stale) && !stale) return ShDigestVerdict::Refused;
    std::string response, user, realmText, pass, methodText, uri, nonceText;
    if (!textOf(authorization["response"], legacy, &response) || !textOf(authorization["username"], legacy, &user) ||
        !textOf(realm, legacy, &realmText) || !textOf(password, legacy, &pass) || !textOf(method, legacy, &methodText) ||
        !textOf(authorization["uri"], legacy, &uri) || !textOf(nonce, legacy, &nonceText))
        return ShDigestVerdict::Refused;
    const pf::Value& qop = authorization["qop"];
    if (!qop.isNull() && qop.stringValue() != "auth") return ShDigestVerdict::Refused;
    std::string count = authorization["nc"].stringValue();
    std::string cnonce = authorization["cnonce"].stringValue();
    bool matched = false;
    // Comparing case-blind is not enough: the hex text of both inner hashes is hashed again, so
    // "AB" and "ab" there lead to different final digests.
    for (bool lowerCase : {false, true}) {
        std::string ha1 = md5Hex(user + ":" + realmText + ":" + pass, lowerCase);
        std::string ha2 = md5Hex(methodText + ":" + uri, lowerCase);
        std::string middle = qop.isNull() ? nonceText : nonceText + ":" + count + ":" + cnonce + ":auth";
        // Both forms are always computed, so the time taken says nothing about which one matched.
        matched |= equalsConstantTime(md5Hex(ha1 + ":" + middle + ":" + ha2, lowerCase), response);
    }
    if (!matched) return ShDigestVerdict::Refused;
    // Only a client that proved the password is told to retry with a fresh nonce; to anyone else
    // an aged nonce reads as a wrong password.
    if (stale) return ShDigestVerdict::StaleNonce;
    // Comes last because it records the count: only a request with the right response and a fresh
    // nonce may use one up. Without qop there is no count to check.
    if (!qop.isNull() && !acceptNonceCount(nonceText, cnonce, count)) return ShDigestVerdict::Refused;
    return ShDigestVerdict::Accepted;
}
