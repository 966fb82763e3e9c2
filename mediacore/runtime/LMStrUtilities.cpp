/*
 * Converts between numbers, hexadecimal, four-character codes and the string kinds of the media
 * core, and takes names, header lines and tokens apart. Pascal strings hold their length in byte
 * 0, UniChar strings in unit 0, and the text follows from index 1 without a terminator. Callers
 * own every buffer and must size it for the longest result. Most functions accept null and answer
 * with an empty string, zero or an early return. The extension functions share two dot finders,
 * and the code functions share one packing routine, so a change there reaches all of them.
 */
#include "mediacore/runtime/LMStrUtilities.h"

#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMTextSystem.h"
#include "mediacore/runtime/LMUnicodeCompare.h"
#include "mediacore/runtime/LMUnicodeRepair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The length unit can hold far more than 255, so it is capped here to keep readers inside a
// 256-unit buffer. Null counts as empty.
int64_t ulen(const UniChar* u) { return u ? std::min<int64_t>(u[0], 255) : 0; }

int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void asciiToUStr(const char* text, UniChar* ustr) {
    int64_t n = std::min<int64_t>(int64_t(std::strlen(text)), 255);
    for (int64_t i = 0; i < n; ++i) ustr[i + 1] = uint8_t(text[i]);
    ustr[0] = UniChar(n);
}

// Upper-cases ASCII letters and pads with blanks, so "mp3" packs as 'MP3 '. Characters after the
// fourth are ignored, and empty input gives 0 instead of four blanks.
LMFourCharCode packCode(const uint8_t* chars, int64_t n) {
    if (n < 1) return 0;
    LMFourCharCode code = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t c = i < n ? chars[i] : ' ';
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
        code = (code << 8) | c;
    }
    return code;
}

// The dot of an 8-bit extension: among the last five characters, never the first, stopping at a blank.
int64_t extensionDot(const uint8_t* text, int64_t n) {
    if (n < 2) return -1;
    // The index is 0-based, and at most four characters can follow the dot: in "song.mp3" n is 8,
    // the search runs from 7 down to 3 and finds the dot at 4.
    for (int64_t i = n - 1; i >= std::max<int64_t>(1, n - 5); --i) {
        if (text[i] == ' ') return -1;
        if (text[i] == '.') return i;
    }
    return -1;
}

// For UStr255: among the last sixteen characters, the first included, stopping at a blank.
int64_t ustrExtensionDot(const UniChar* ustr) {
    int64_t n = ulen(ustr);
    // Positions are 1-based here because unit 0 is the length, so up to fifteen characters can
    // follow the dot. This is why callers compute the extension's length differently from the
    // 8-bit case.
    for (int64_t i = n; i >= std::max<int64_t>(1, n - 15); --i) {
        if (ustr[i] == ' ') return -1;
        if (ustr[i] == '.') return i;
    }
    return -1;
}

}  // namespace

void LMSInt64ToUStr(int64_t value, UniChar* ustr) {
    if (!ustr) return;
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    asciiToUStr(text, ustr);
}

int32_t LMStrToSInt32(const char* text) {
    int value = 0;
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "42
    // tracks" gives 42.
    if (!text || std::sscanf(text, "%d", &value) != 1) return 0;
    return value;
}

int32_t LMPStrToSInt32(const uint8_t* pstr) {
    if (!pstr) return 0;
    char text[256];
    // The length byte is at most 255, which leaves room for the NUL in 256 chars.
    std::memcpy(text, pstr + 1, pstr[0]);
    text[pstr[0]] = '\0';
    return LMStrToSInt32(text);
}

void LMUInt64ToHexPStr(uint64_t value, uint8_t* pstr) {
    if (!pstr) return;
    // The shift runs from 60 down to 0, so leading zeros are written as well and the length is the
    // same for every value.
    for (int i = 0; i < 16; ++i) pstr[1 + i] = uint8_t(kHexDigits[(value >> (60 - 4 * i)) & 0xF]);
    pstr[0] = 16;
}

void LMUInt64ToHexUStr(uint64_t value, UniChar* ustr) {
    if (!ustr) return;
    for (int i = 0; i < 16; ++i) ustr[1 + i] = UniChar(kHexDigits[(value >> (60 - 4 * i)) & 0xF]);
    ustr[0] = 16;
}

void LMBytesToHexPStr(const uint8_t* bytes, int64_t n, uint8_t* pstr) {
    if (!pstr) return;
    pstr[0] = 0;
    // 127 bytes make 254 digits; 128 would make 256, which the length byte cannot hold.
    if (!bytes || n < 0 || n > 127) return;
    for (int64_t i = 0; i < n; ++i) {
        pstr[1 + 2 * i] = uint8_t(kHexDigits[bytes[i] >> 4]);
        pstr[2 + 2 * i] = uint8_t(kHexDigits[bytes[i] & 0xF]);
    }
    pstr[0] = uint8_t(2 * n);
}

void LMBytesToHexStr(const uint8_t* bytes, int64_t n, char* buffer, int64_t size) {
    if (!buffer || size <= 0) return;
    buffer[0] = '\0';
    // The strict comparison keeps a place for the NUL: three bytes need a size of at least 7.
    if (!bytes || n < 0 || 2 * n >= size) return;
    for (int64_t i = 0; i < n; ++i) {
        buffer[2 * i] = kHexDigits[bytes[i] >> 4];
        buffer[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
    buffer[2 * n] = '\0';
}

void LMHexStrToBytes(const char* text, int64_t n, uint8_t* buffer, int64_t size) {
    if (!text || !buffer || n < 0 || 2 * size < n) return;
    // The digits are ORed in below, so the buffer must start at zero. Bytes behind the decoded
    // ones stay zero.
    std::memset(buffer, 0, size_t(size));
    int64_t byteCount = (n + 1) / 2;
    // For "ABC" byteCount is 2: 'C' and 'B' fill the low and high half of byte 1, and 'A' the low
    // half of byte 0, which gives 0A BC.
    for (int64_t i = n - 1, nibble = 0; i >= 0; --i, ++nibble) {
        int c = std::toupper(uint8_t(text[i]));
        // Only hex digits are defined; others contribute their low bits, unchecked.
        int value = hexValue(c);
        if (value < 0) value = c & 0xF;
        int64_t index = byteCount - 1 - nibble / 2;
        buffer[index] = uint8_t(buffer[index] | (nibble % 2 ? value << 4 : value));
    }
}

bool LMStrIsHex(const char* text, int64_t n) {
    // An empty run counts as hexadecimal, and this comes before the null check, so null text with
    // no length is accepted too.
    if (n < 1) return true;
    if (!text) return false;
    for (int64_t i = 0; i < n; ++i)
        if (hexValue(uint8_t(text[i])) < 0) return false;
    return true;
}

uint64_t LMHexPStrToUInt64(const uint8_t* pstr) {
    if (!pstr) return 0;
    uint64_t value = 0;
    for (int i = 1; i <= pstr[0]; ++i) {
        int digit = hexValue(pstr[i]);
        // With more than sixteen digits the earlier ones are shifted out and the last sixteen
        // remain.
        if (digit >= 0) value = (value << 4) | uint64_t(digit);
    }
    return value;
}

LMFourCharCode LMFourCharCodeFromStr(const char* text, int64_t n) {
    if (!text || n < 1) return 0;
    return packCode(reinterpret_cast<const uint8_t*>(text), n);
}

LMFourCharCode LMFourCharCodeFromPStr(const uint8_t* pstr) { return pstr ? packCode(pstr + 1, pstr[0]) : 0; }

LMFourCharCode LMFourCharCodeFromUStr(const UniChar* ustr) {
    int64_t n = ulen(ustr);
    uint8_t chars[255];
    for (int64_t i = 0; i < n; ++i) {
        // A unit that does not fit in a byte makes the whole code 0 instead of being cut down.
        if (ustr[1 + i] > 255) return 0;
        chars[i] = uint8_t(ustr[1 + i]);
    }
    return packCode(chars, n);
}

LMFourCharCode LMFourCharCodeFromUStrExtension(const UniChar* ustr) {
    UniChar extension[256];
    // Sets the length unit even for a null name, so the test that follows reads a defined value.
    LMUStrGetExtension(ustr, extension);
    return extension[0] ? LMFourCharCodeFromUStr(extension) : 0;
}

void LMFourCharCodeToUStr(LMFourCharCode code, UniChar* ustr) {
    if (!ustr) return;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t c = uint8_t(code >> (24 - 8 * i));
        // A zero code stops at its first byte and gives an empty string.
        if (c == '.' || c < 33 || c > 254) break;
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        ustr[1 + n++] = c;
    }
    ustr[0] = UniChar(n);
}

void LMFourCharCodeToStr(LMFourCharCode code, char* buffer) {
    if (!buffer) return;
    // Bytes are copied as they are, without the case change or early stop of the UniChar form; the
    // buffer needs five chars.
    for (int i = 0; i < 4; ++i) buffer[i] = char(code >> (24 - 8 * i));
    buffer[4] = '\0';
}

int64_t LMStrGetExtensionOffset(const char* text, int64_t n) {
    if (!text) return -1;
    int64_t dot = extensionDot(reinterpret_cast<const uint8_t*>(text), n);
    return dot < 0 ? -1 : dot + 1;
}

void LMPStrGetExtension(const uint8_t* pstr, uint8_t* extension) {
    if (!extension) return;
    extension[0] = 0;
    if (!pstr) return;
    int64_t dot = extensionDot(pstr + 1, pstr[0]);
    if (dot < 0) return;
    // For "a.mp3" the length is 5 and the dot is at 1, so three bytes are copied, starting at
    // pstr[3].
    int64_t n = pstr[0] - dot - 1;
    std::memcpy(extension + 1, pstr + 2 + dot, size_t(n));
    extension[0] = uint8_t(n);
}

void LMUStrGetExtension(const UniChar* ustr, UniChar* extension) {
    if (!extension) return;
    extension[0] = 0;
    if (!ustr) return;
    int64_t dot = ustrExtensionDot(ustr);
    if (dot < 0) return;
    // For "a.mp3" the 1-based dot is 2, so 5 - 2 = 3 units are copied, starting at ustr[3].
    int64_t n = ulen(ustr) - dot;
    std::memcpy(extension + 1, ustr + dot + 1, size_t(n) * sizeof(UniChar));
    extension[0] = UniChar(n);
}

void LMUStrSplitExtension(const UniChar* ustr, UniChar* name, UniChar* extension) {
    // The extension is collected locally and written last, so `name` or `extension` may be the
    // same buffer as `ustr`.
    UniChar ext[256];
    LMUStrGetExtension(ustr, ext);
    if (name && ustr) {
        int64_t dot = ustrExtensionDot(ustr);
        // A name ending in '.' has no extension and keeps its dot.
        int64_t keep = (dot >= 0 && ext[0] > 0) ? dot - 1 : ulen(ustr);
        // The ranges may be the same when a name is split in place, hence memmove.
        std::memmove(name + 1, ustr + 1, size_t(keep) * sizeof(UniChar));
        name[0] = UniChar(keep);
    }
    if (extension) LMUStrCopy(ext, extension);
}

bool LMUStrStripExtension(UniChar* ustr, const UniChar* extension) {
    if (!ustr) return false;
    UniChar ext[256];
    LMUStrGetExtension(ustr, ext);
    if (ext[0] == 0) return false;
    if (extension && LMUniCompareWithOptions(ext + 1, ext[0], extension + 1, ulen(extension),
                                             kLMCompareCaseInsensitive) != 0)
        return false;
    // Only the length changes: "song.mp3" goes from 8 to 8 - 3 - 1 = 4, and the old units stay
    // behind it.
    ustr[0] = UniChar(ulen(ustr) - ext[0] - 1);
    return true;
}

bool LMStrFindAndCopyLine(const char* text, const char* key, uint8_t* pstr, int64_t max, bool caseInsensitive,
                          const char** next) {
    // Both outputs are reset first, so a failed search leaves no old values in them.
    if (next) *next = nullptr;
    if (pstr) pstr[0] = 0;
    if (!text) return false;
    const char* at = text;
    // On success `at` stands just after the key, so the key itself is not copied. Without a key
    // the line at the start of the text is taken.
    if (key && *key) {
        auto fold = [&](char c) { return caseInsensitive && c >= 'a' && c <= 'z' ? char(c - 32) : c; };
        size_t matched = 0, keyLength = std::strlen(key);
        while (matched < keyLength) {
            if (!*at) return false;
            if (fold(*at) == fold(key[matched]))
                ++matched;
            else
                matched = 0;
            ++at;
        }
    }
    // The limit applies even when `pstr` is null, because a Pascal string holds at most 255 bytes.
    int64_t limit = std::clamp<int64_t>(max, 0, 255), n = 0;
    while (*at && *at != '\r' && *at != '\n' && n < limit) {
        if (pstr) pstr[1 + n] = uint8_t(*at);
        ++n;
        ++at;
    }
    if (pstr) pstr[0] = uint8_t(n);
    // Header lines end with CR LF, so the next line starts two characters on.
    if (next && (*at == '\r' || *at == '\n')) *next = at[1] ? at + 2 : at + 1;
    return true;
}

const char* LMStrNextLine(const char* text, const char** start, int64_t* length) {
    // The last line is reported through `start` and `length` although the function returns null,
    // so callers must use the line before they test the result. Text that ends in a line break
    // yields one more, empty line.
    if (start) *start = text;
    if (length) *length = 0;
    if (!text) return nullptr;
    const char* at = text;
    while (*at && *at != '\r' && *at != '\n') ++at;
    if (length) *length = at - text;
    if (!*at) return nullptr;
    // CR LF counts as one break; a lone CR or LF also ends a line.
    if (*at == '\r' && at[1] == '\n') return at + 2;
    return at + 1;
}

const UniChar* LMUniGetToken(const UniChar* units, UniChar delimiter, UniChar* ustr) {
    if (ustr) ustr[0] = 0;
    if (!units) return nullptr;
    int64_t n = 0;
    const UniChar* at = units;
    while (*at && *at != delimiter && *at != '\r' && *at != '\n') {
        // Units past 255 are not stored, but the scan goes on to the end of the token so the
        // returned pointer is still right.
        if (ustr && n < 255) ustr[1 + n++] = *at;
        ++at;
    }
    if (ustr) ustr[0] = UniChar(n);
    // Null means that the line or the text ended here. The test for 0 matters because a zero
    // delimiter would match the terminator and send the caller past the end.
    return *at == delimiter && delimiter != 0 ? at + 1 : nullptr;
}

void LMPStrRemovePercentEscapes(uint8_t* pstr) {
    if (!pstr) return;
    // Decoding happens in place. `out` never overtakes `i`, so no unread byte is overwritten:
    // "%41b" becomes "Ab", and an incomplete escape such as "%4" is copied unchanged.
    int n = pstr[0], out = 1;
    for (int i = 1; i <= n; ++i) {
        int high = i + 2 <= n ? hexValue(pstr[i + 1]) : -1;
        int low = i + 2 <= n ? hexValue(pstr[i + 2]) : -1;
        if (pstr[i] == '%' && high >= 0 && low >= 0) {
            pstr[out++] = uint8_t(high << 4 | low);
            i += 2;
        } else {
            pstr[out++] = pstr[i];
        }
    }
    pstr[0] = uint8_t(out - 1);
}

OSStatus LMUStrRemovePercentEscapes(const UniChar* src, UniChar* dst) {
    if (!src) return kLMMemFullErr;
    if (!dst) return kLMParamErr;
    int64_t n = ulen(src);
    std::string bytes;
    for (int64_t i = 1; i <= n; ++i) {
        int high = i + 2 <= n && src[i + 1] < 128 ? hexValue(src[i + 1]) : -1;
        int low = i + 2 <= n && src[i + 2] < 128 ? hexValue(src[i + 2]) : -1;
        if (src[i] == '%') {
            // Unlike the Pascal form, a malformed escape fails the whole call, and `dst` is then
            // left untouched because it is written only at the end.
            if (high < 0 || low < 0) return kLMParamErr;
            // Escapes stand for UTF-8 bytes, so they are collected before decoding: "%C3%A9"
            // becomes one character.
            bytes += char(high << 4 | low);
            i += 2;
        } else {
            bytes += LMUniToUTF8Repaired(src + i, 1);
        }
    }
    auto units = LMDecodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kLMTextEncodingUTF8);
    if (!units) return kLMParamErr;
    int64_t count = std::min<int64_t>(int64_t(units->size()), 255);
    std::memcpy(dst + 1, units->data(), size_t(count) * sizeof(UniChar));
    dst[0] = UniChar(count);
    return kLMNoErr;
}

void LMUStrReplaceFirstParam(UniChar* out, int64_t max, const UniChar* templateText, const UniChar* text) {
    if (!out) return;
    out[0] = 0;
    if (!templateText) return;
    max = std::clamp<int64_t>(max, 0, 1024);
    // The template may be longer than a UStr255 holds (its length unit says how long).
    std::u16string result(reinterpret_cast<const char16_t*>(templateText + 1),
                          size_t(std::min<int64_t>(templateText[0], max)));
    auto isMark = [](char16_t c) { return c == u'%' || c == u'^'; };
    size_t at = std::u16string::npos;
    for (size_t i = 0; i + 1 < result.size(); ++i) {
        if (isMark(result[i]) && result[i + 1] == u's') {
            at = i;
            break;
        }
    }
    if (at == std::u16string::npos) {
        // Starts one above '9' so that the first digit found wins. Equal digits keep the earlier
        // place, and "%2 of %1" has its %1 replaced first.
        char16_t lowest = u'9' + 1;
        for (size_t i = 0; i + 1 < result.size(); ++i) {
            char16_t d = result[i + 1];
            if (isMark(result[i]) && d >= u'1' && d <= u'9' && d < lowest) {
                lowest = d;
                at = i;
            }
        }
    }
    if (at != std::u16string::npos) {
        result.erase(at, 2);
        // Room is measured after the placeholder is gone, so a long `text` is cut and the rest of
        // the template survives. With max 10 and "Track %1", four units fit. A null `text` just
        // removes the placeholder.
        int64_t room = std::max<int64_t>(0, max - int64_t(result.size()));
        int64_t take = std::min<int64_t>({ulen(text), room, 255});
        if (text) result.insert(at, reinterpret_cast<const char16_t*>(text + 1), size_t(take));
    }
    int64_t n = std::min<int64_t>(int64_t(result.size()), max);
    std::memcpy(out + 1, result.data(), size_t(n) * sizeof(UniChar));
    out[0] = UniChar(n);
}

void LMUStrReplaceFirstParamWithSInt64(UniChar* out, const UniChar* templateText, int64_t value) {
    UniChar number[256];
    LMSInt64ToUStr(value, number);
    LMUStrReplaceFirstParam(out, 255, templateText, number);
}

void LMUStrInsertGroupingSeparators(UniChar* ustr) {
    if (!ustr) return;
    int64_t n = ulen(ustr);
    // Six digits need one separator and seven need two. A result that would pass 255 units leaves
    // the string ungrouped.
    int64_t separators = n > 0 ? (n - 1) / 3 : 0;
    if (separators == 0 || n + separators > 255) return;
    UniChar separator = LMGroupingSeparator();
    UniChar digits[256];
    // The digits are copied aside because each separator moves the following ones to the right
    // within the same buffer.
    std::memcpy(digits, ustr + 1, size_t(n) * sizeof(UniChar));
    int64_t out = 1;
    for (int64_t i = 0; i < n; ++i) {
        // For "1234567" separators go in before index 1 and index 4. The test on i keeps "123456"
        // from starting with one.
        if (i > 0 && (n - i) % 3 == 0) ustr[out++] = separator;
        ustr[out++] = digits[i];
    }
    ustr[0] = UniChar(out - 1);
}
