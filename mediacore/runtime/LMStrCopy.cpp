/*
 * Copies, joins, edits and converts text between C strings, length-prefixed strings of bytes or
 * UTF-16 units, and platform string values. A length-prefixed string keeps its length in element 0
 * and its text from element 1, so a full one takes 256 elements. Conversions from and to the
 * system encoding go through systemUnits and systemBytes, whose temporary result is then cut to
 * fit the destination. Appending a different kind of string first converts it into a local
 * 256-element buffer and then uses the append for matching kinds.
 */
#include "mediacore/runtime/LMStrCopy.h"

#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMTextSystem.h"
#include "mediacore/runtime/LMUnicodeRepair.h"
#include "platform/base/Value.h"

#include <algorithm>
#include <cstring>

namespace {

int64_t clamp255(int64_t n) { return std::clamp<int64_t>(n, 0, 255); }
int64_t ulen(const UniChar* u) { return u ? std::min<int64_t>(u[0], 255) : 0; }

// Writes up to 255 units plus the length, so ustr needs room for 256 unless the text is known to
// be shorter.
void setUStr(UniChar* ustr, const std::u16string& units) {
    int64_t n = clamp255(int64_t(units.size()));
    std::memcpy(ustr + 1, units.data(), size_t(n) * sizeof(UniChar));
    ustr[0] = UniChar(n);
}

// Undecodable bytes give an empty string, which LMStrToUStr and LMPStrToUStr store while returning
// kLMNoErr.
std::u16string systemUnits(const uint8_t* bytes, int64_t n) {
    if (!bytes || n <= 0) return {};
    auto units = LMDecodeBytes(bytes, size_t(n), LMGetSystemEncoding());
    return units ? *units : std::u16string();
}

// Encodes unit by unit, so that characters the system encoding lacks are dropped rather than
// losing the whole text.
std::string systemBytes(const UniChar* units, int64_t n) {
    std::string out;
    for (int64_t i = 0; units && i < n; ++i) {
        // A high surrogate is encoded together with the unit after it, so that a character beyond
        // U+FFFF reaches the encoder whole. The extra unit is then skipped by adding take - 1 to
        // i.
        int64_t take = ((units[i] >= 0xD800 && units[i] <= 0xDBFF) && i + 1 < n) ? 2 : 1;
        auto bytes = LMEncodeUnits(std::u16string_view(reinterpret_cast<const char16_t*>(units + i), size_t(take)),
                                   LMGetSystemEncoding());
        if (bytes) out += *bytes;
        i += take - 1;
    }
    return out;
}

}  // namespace

void LMPStrCopy(const uint8_t* src, uint8_t* dst) { LMPStrCopyMax(src, dst, 255); }

void LMPStrCopyMax(const uint8_t* src, uint8_t* dst, int64_t n) {
    if (!src || !dst) return;
    // The smallest of source length, n and 255 wins, and a negative n counts as 0. A 10-byte
    // source with n of 4 gives 4 bytes, for which dst needs 5.
    int64_t count = std::min<int64_t>(src[0], clamp255(n));
    std::memmove(dst + 1, src + 1, size_t(count));
    dst[0] = uint8_t(count);
}

void LMUStrCopy(const UniChar* src, UniChar* dst) { LMUStrCopyMax(src, dst, 255); }

void LMUStrCopyMax(const UniChar* src, UniChar* dst, int64_t n) {
    if (!src || !dst) return;
    int64_t count = std::min(ulen(src), clamp255(n));
    // memmove allows the two strings to overlap, and the length is written only after the text has
    // moved.
    std::memmove(dst + 1, src + 1, size_t(count) * sizeof(UniChar));
    dst[0] = UniChar(count);
}

void LMUniCStrCopyMax(const UniChar* src, UniChar* dst, int64_t n) {
    if (!src || !dst) return;
    // The closing 0 comes on top of limit, so dst needs up to n + 1 units; in LMStrCopyMax the
    // size already includes it.
    int64_t limit = clamp255(n), i = 0;
    for (; i < limit && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

// "hello" with a size of 4 becomes "hel" and returns 3, the count without the terminator.
int64_t LMStrCopyMax(const char* src, char* dst, int64_t size) {
    if (!src || !dst || size <= 0) return 0;
    int64_t i = 0;
    for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = '\0';
    return i;
}

// Does not stop at a terminator in src, so src must be readable for n bytes, or for size - 1 if
// that is less.
void LMStrCopyBytes(const char* src, int64_t n, char* dst, int64_t size) {
    if (!src || !dst || size <= 0) return;
    int64_t count = std::clamp<int64_t>(n, 0, size - 1);
    std::memmove(dst, src, size_t(count));
    dst[count] = '\0';
}

void LMPStrFromStrUntil(const char* cstr, uint8_t* pstr, int64_t max) {
    if (!cstr || !pstr) return;
    int64_t limit = clamp255(max), i = 0;
    for (; i < limit && cstr[i]; ++i) pstr[i + 1] = uint8_t(cstr[i]);
    pstr[0] = uint8_t(i);
}

void LMPStrAppendPStrMax(const uint8_t* src, uint8_t* dst, int64_t max) {
    if (!src || !dst) return;
    int64_t limit = clamp255(max);
    int64_t have = dst[0];
    // With a limit of 20, 15 bytes present and 10 to add, 5 are added. If dst is already over the
    // limit, the difference is negative, the clamp gives 0 and dst keeps its text.
    int64_t add = std::clamp<int64_t>(limit - have, 0, src[0]);
    std::memmove(dst + 1 + have, src + 1, size_t(add));
    dst[0] = uint8_t(have + add);
}

void LMPStrAppendPStr(const uint8_t* src, uint8_t* dst) { LMPStrAppendPStrMax(src, dst, 255); }

void LMPStrAppendStr(const char* cstr, uint8_t* dst) {
    if (!cstr || !dst) return;
    uint8_t p[256];
    LMPStrFromStrUntil(cstr, p, 255);
    LMPStrAppendPStr(p, dst);
}

void LMUStrAppend(const UniChar* src, UniChar* dst) {
    if (!src || !dst) return;
    int64_t have = ulen(dst);
    // ulen caps have at 255, so the room left cannot be negative.
    int64_t add = std::min(255 - have, ulen(src));
    std::memmove(dst + 1 + have, src + 1, size_t(add) * sizeof(UniChar));
    dst[0] = UniChar(have + add);
}

void LMUStrAppendPStr(const uint8_t* pstr, UniChar* ustr) {
    if (!pstr || !ustr) return;
    UniChar u[256];
    if (LMPStrToUStr(pstr, u) == kLMNoErr) LMUStrAppend(u, ustr);
}

void LMUStrAppendStr(const char* cstr, UniChar* ustr) {
    if (!cstr || !ustr) return;
    UniChar u[256];
    if (LMStrToUStr(cstr, u) == kLMNoErr) LMUStrAppend(u, ustr);
}

void LMStrAppendMax(const char* src, char* dst, int64_t size) {
    if (!src || !dst || size <= 0) return;
    (void)LMStrAppendBytesMax(src, int64_t(std::strlen(src)), dst, size);
}

int64_t LMStrAppendBytesMax(const char* src, int64_t n, char* dst, int64_t size) {
    if (!dst || size <= 0) return 0;
    // The search for the end stops at size. A buffer with no terminator counts as full: have drops
    // to size - 1 and the last byte becomes the terminator.
    int64_t have = int64_t(strnlen(dst, size_t(size)));
    if (have >= size) have = size - 1;
    int64_t add = src ? std::clamp<int64_t>(n, 0, size - 1 - have) : 0;
    std::memmove(dst + have, src, size_t(add));
    dst[have + add] = '\0';
    return have + add;
}

void LMPStrInsert(const uint8_t* src, int64_t position, uint8_t* dst) {
    if (!src || !dst || position < 1) return;
    int64_t have = dst[0], add = src[0];
    // Position have + 1 appends. A result over 255 bytes leaves dst unchanged; here nothing is
    // cut.
    if (position > have + 1 || have + add > 255) return;
    uint8_t copy[256];
    std::memcpy(copy, src, size_t(add) + 1);  // the source may be the destination
    // Inserting "XY" at position 3 of "abcd" moves 4 - 3 + 1 = 2 bytes from 3 to 5, and the copy
    // then fills 3 and 4 to give "abXYcd". The tail must move first or it would be overwritten.
    std::memmove(dst + position + add, dst + position, size_t(have - position + 1));
    std::memcpy(dst + position, copy + 1, size_t(add));
    dst[0] = uint8_t(have + add);
}

void LMPStrDelete(uint8_t* pstr, int64_t position, int64_t count) {
    // A range reaching past the end is refused whole, not shortened.
    if (!pstr || position < 1 || count < 0 || position + count - 1 > pstr[0]) return;
    // Deleting 3 bytes at position 2 of "abcdef" moves the last 6 - 4 = 2 bytes from 5 to 2,
    // leaving "aef".
    std::memmove(pstr + position, pstr + position + count, size_t(pstr[0] - (position + count - 1)));
    pstr[0] = uint8_t(pstr[0] - count);
}

void LMUStrDelete(UniChar* ustr, int64_t position, int64_t count) {
    if (!ustr || position < 1 || count < 0 || position + count - 1 > ulen(ustr)) return;
    int64_t n = ulen(ustr);
    std::memmove(ustr + position, ustr + position + count, size_t(n - (position + count - 1)) * sizeof(UniChar));
    ustr[0] = UniChar(n - count);
}

OSStatus LMStrToUStr(const char* cstr, UniChar* ustr) {
    if (!cstr || !ustr) return kLMParamErr;
    setUStr(ustr, systemUnits(reinterpret_cast<const uint8_t*>(cstr), std::min<int64_t>(int64_t(std::strlen(cstr)), 255)));
    return kLMNoErr;
}

OSStatus LMPStrToUStr(const uint8_t* pstr, UniChar* ustr) {
    if (!pstr || !ustr) return kLMParamErr;
    setUStr(ustr, systemUnits(pstr + 1, pstr[0]));
    return kLMNoErr;
}

OSStatus LMUStrToPStr(const UniChar* ustr, uint8_t* pstr) {
    if (!ustr || !pstr) return kLMParamErr;
    std::string bytes = systemBytes(ustr + 1, ulen(ustr));
    int64_t n = clamp255(int64_t(bytes.size()));
    std::memcpy(pstr + 1, bytes.data(), size_t(n));
    pstr[0] = uint8_t(n);
    return kLMNoErr;
}

int64_t LMUStrToStr(const UniChar* ustr, char* buffer, int64_t size) {
    if (!ustr || !buffer || size <= 1) {
        // A size of 1 has room for the terminator alone, which is still written.
        if (buffer && size == 1) buffer[0] = '\0';
        return 0;
    }
    std::string bytes = systemBytes(ustr + 1, ulen(ustr));
    int64_t n = std::min<int64_t>(int64_t(bytes.size()), size - 1);
    std::memcpy(buffer, bytes.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

OSStatus LMUTF8ToUStr(const uint8_t* bytes, int64_t n, UniChar* ustr) {
    if (!ustr || (!bytes && n > 0)) return kLMParamErr;
    int64_t count = 0;
    // Converts straight into the text part, offering room for 255 units; count then becomes the
    // length unit.
    LMUTF8ToUni(bytes, n, ustr + 1, 255, &count);
    ustr[0] = UniChar(count);
    return kLMNoErr;
}

OSStatus LMUStrToUTF8Str(const UniChar* ustr, char* buffer, int64_t size) {
    if (!ustr || !buffer || size <= 0) return kLMParamErr;
    std::string text = LMUniToUTF8Repaired(ustr + 1, ulen(ustr));
    // Text that does not fit with its terminator is an error and leaves the buffer untouched,
    // whereas LMUStrToStr cuts it. A 10-byte text needs a size of 11.
    if (int64_t(text.size()) >= size) return kLMParamErr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kLMNoErr;
}

int64_t LMUniCStrLength(const UniChar* units) {
    int64_t n = 0;
    while (units && units[n]) ++n;
    return n;
}

int64_t LMStrLength(const char* text) { return text ? int64_t(std::strlen(text)) : 0; }

void LMUniSwapBytes(UniChar* units, int64_t n, int64_t max) {
    if (!units) return;
    // The shifts work on int, and the cast drops what rises above 16 bits: 0x1234 gives 0x123412,
    // then 0x3412.
    for (int64_t i = 0; i < std::min(n, max); ++i) units[i] = UniChar((units[i] >> 8) | (units[i] << 8));
}

// Null counts as empty.
bool LMUStrIsEmpty(const UniChar* ustr) { return !ustr || ustr[0] == 0; }
bool LMUStrIsNonEmpty(const UniChar* ustr) { return !LMUStrIsEmpty(ustr); }

void LMUStrTrimTrailingWhitespace(UniChar* ustr) {
    if (!ustr) return;
    // With the length in unit 0, ustr[n] is the last character, so lowering the length is enough
    // to drop it. A string of whitespace alone ends at length 0.
    int64_t n = ulen(ustr);
    while (n > 0 && LMUniCharGetCachedClass(ustr[n]) == kLMCharClassWhitespace) --n;
    ustr[0] = UniChar(n);
}

void LMUStrRemovePunctuation(const UniChar* units, int64_t n, int64_t capacity, UniChar* out) {
    if (!out || capacity <= 0) return;
    int64_t written = 0;
    // capacity includes the length unit, so a capacity of 4 keeps three characters at most.
    // Skipped punctuation uses up no room.
    for (int64_t i = 0; units && i < n && written < capacity - 1; ++i) {
        if (LMUniCharGetCachedClass(units[i]) == kLMCharClassPunctuation) continue;
        out[1 + written++] = units[i];
    }
    out[0] = UniChar(written);
}

pf::Value LMPFStringCreateWithUStr(const UniChar* ustr) {
    if (!ustr) return {};
    return LMPFStringCreateWithCharacters(ustr + 1, ulen(ustr));
}

// Values need no allocator; the argument is accepted for the callers that pass one.
pf::Value LMPFStringCreateWithUStrAllocator(const void*, const UniChar* ustr) { return LMPFStringCreateWithUStr(ustr); }

pf::Value LMPFStringCreateWithUTF8CString(const char* text) {
    return LMPFStringCreateWithCString(text, kLMTextEncodingUTF8);
}

pf::Value LMPFStringCreateWithUniCStr(const UniChar* units) {
    if (!units) return {};
    return LMPFStringCreateWithCharacters(units, LMUniCStrLength(units));
}

OSStatus LMPFStringGetUStr(const pf::Value& string, UniChar* ustr) { return LMPFStringToUStr(string, ustr, 256); }

OSStatus LMPFStringToUStr(const pf::Value& string, UniChar* ustr, int64_t max) {
    if (!string.isString() || !ustr || max < 2) return kLMParamErr;
    std::u16string units = LMPFStringUnits(string);
    // max also counts the length unit: 256 allows the full 255 units, and a max of 10 cuts the
    // text to 9.
    int64_t n = std::min<int64_t>({int64_t(units.size()), max - 1, 255});
    std::memcpy(ustr + 1, units.data(), size_t(n) * sizeof(UniChar));
    ustr[0] = UniChar(n);
    return kLMNoErr;
}

OSStatus LMPFStringGetUniChars(const pf::Value& string, UniChar* buffer, int64_t max, int64_t* count) {
    // Cleared before the checks, so a refused call reports 0 units.
    if (count) *count = 0;
    if (!string.isString() || !buffer || max < 0) return kLMParamErr;
    std::u16string units = LMPFStringUnits(string);
    // The buffer gets neither length nor terminator, so count is how the caller learns how much
    // was written.
    int64_t n = std::min<int64_t>(int64_t(units.size()), max);
    std::memcpy(buffer, units.data(), size_t(n) * sizeof(UniChar));
    if (count) *count = n;
    return kLMNoErr;
}

OSStatus LMPFStringGetUTF8CString(const pf::Value& string, char* buffer, int64_t size) {
    if (!string.isString() || !buffer) return kLMParamErr;
    const std::string& text = string.stringValue();
    if (int64_t(text.size()) >= size) return kLMParamErr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kLMNoErr;
}

char* LMPFStringCopyCStringWithEncoding(const pf::Value& string, LMTextEncoding encoding) {
    if (!string.isString() || encoding == kLMTextEncodingInvalid) return nullptr;
    // The extra byte is for the terminator, which the maximum size is taken not to include.
    int64_t size = LMPFStringGetMaximumSizeForEncoding(LMPFStringGetLength(string), encoding) + 1;
    auto* buffer = static_cast<char*>(LMMemAlloc(size_t(size)));
    if (!buffer) return nullptr;
    if (!LMPFStringGetCString(string, buffer, size, encoding)) {
        // A failed conversion frees the buffer here; after success the caller owns it.
        LMMemFree(buffer);
        return nullptr;
    }
    return buffer;
}

char* LMPFStringCopyUTF8CString(const pf::Value& string) {
    return LMPFStringCopyCStringWithEncoding(string, kLMTextEncodingUTF8);
}
