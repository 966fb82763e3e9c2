/*
 * Converts between UTF-8 and UTF-16 one code point at a time, putting U+FFFD where the input is
 * not well-formed or holds a noncharacter. One decoder serves UTF-8 input and another serves both
 * functions that read UTF-16. Each step consumes at least one byte or unit, so the loops end on
 * damaged input too.
 */
#include "mediacore/runtime/LMUnicodeRepair.h"

#include "platform/base/Strings.h"

namespace {

constexpr UniChar kReplacement = 0xFFFD;

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }
bool isHigh(UniChar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(UniChar u) { return u >= 0xDC00 && u <= 0xDFFF; }

// One code point from UTF-8 at `at`, or 0xFFFFFFFF for a malformed sequence; `used` is the
// number of bytes it takes (a malformed lead takes its whole run of continuation bytes).
uint32_t decodeOne(const uint8_t* at, int64_t left, int64_t* used) {
    uint8_t lead = at[0];
    *used = 1;
    if (lead < 0x80) return lead;
    // Counts the lead and the continuation bytes behind it, stopping at the end of input. For E2
    // 82 41 the run is 2: the cut sequence becomes one U+FFFD and the 'A' is decoded next.
    int64_t run = 1;
    while (run < left && isContinuation(at[run])) ++run;
    auto malformed = [&]() -> uint32_t {
        *used = run;
        return 0xFFFFFFFF;
    };
    // C0 and C1 are left out because they could only spell values below 0x80 in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !isContinuation(at[1])) return malformed();
        *used = 2;
        return (uint32_t(lead & 0x1F) << 6) | (at[1] & 0x3F);
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !isContinuation(at[1]) || !isContinuation(at[2])) return malformed();
        uint32_t value = (uint32_t(lead & 0x0F) << 12) | (uint32_t(at[1] & 0x3F) << 6) | (at[2] & 0x3F);
        // Leads E1 to EC give 0x1000 to 0xCFFF, which holds no overlong form, surrogate or
        // noncharacter. E0 can be overlong, ED can give surrogates and EF noncharacters, so those
        // values are tested.
        bool plain = lead >= 0xE1 && lead <= 0xEC;
        if (!plain && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF) || LMIsNoncharacter(value)))
            return malformed();
        *used = 3;
        return value;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !isContinuation(at[1]) || !isContinuation(at[2]) || !isContinuation(at[3])) return malformed();
        uint32_t value = (uint32_t(lead & 0x07) << 18) | (uint32_t(at[1] & 0x3F) << 12) |
                         (uint32_t(at[2] & 0x3F) << 6) | (at[3] & 0x3F);
        if (value <= 0xFFFF || value > 0x10FFFF || (value & 0xFFFE) == 0xFFFE) return malformed();
        *used = 4;
        return value;
    }
    return malformed();
}

// The next code point of UTF-16 at index i (advancing it); unpaired surrogates read as U+FFFD.
uint32_t nextCodePoint(const UniChar* units, int64_t count, int64_t& i) {
    UniChar u = units[i++];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate in the last place
    // fails the bounds test before the next unit is read.
    if (isHigh(u) && i < count && isLow(units[i])) return 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (units[i++] - 0xDC00);
    if (isHigh(u) || isLow(u)) return kReplacement;
    return u;
}

}  // namespace

bool LMIsNoncharacter(uint32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// A sequence cut off at n counts as malformed and is consumed, so a caller that decodes in chunks
// must split between characters.
const uint8_t* LMUTF8ToUni(const uint8_t* bytes, int64_t n, UniChar* units, int64_t capacity, int64_t* count) {
    int64_t written = 0;
    int64_t at = 0;
    while (bytes && units && at < n && written < capacity) {
        int64_t used = 1;
        uint32_t c = decodeOne(bytes + at, n - at, &used);
        if (c == 0xFFFFFFFF || (c >= 0xD800 && c <= 0xDFFF) || LMIsNoncharacter(c)) c = kReplacement;
        if (c > 0xFFFF) {
            // A pair is not split: with one unit of room left the loop stops before consuming the
            // bytes, and the returned position lets the caller resume there.
            if (capacity - written < 2) break;
            // For U+1F600 the offset is 0xF600; its upper bits 0x3D give D83D and its lower ten
            // bits 0x200 give DE00.
            units[written++] = UniChar(0xD800 + ((c - 0x10000) >> 10));
            units[written++] = UniChar(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units[written++] = UniChar(c);
        }
        at += used;
    }
    if (count) *count = written;
    return bytes ? bytes + at : nullptr;
}

std::u16string LMSanitizeUniChars(const UniChar* units, int64_t count) {
    std::u16string out;
    if (!units || count <= 0) return out;
    out.reserve(size_t(count));
    for (int64_t i = 0; i < count;) {
        int64_t start = i;
        uint32_t c = nextCodePoint(units, count, i);
        // A noncharacter above U+FFFF takes two units and is replaced by one, so the result can be
        // shorter than the input but not longer.
        if (LMIsNoncharacter(c)) {
            out += char16_t(kReplacement);
        } else if (c == kReplacement && units[start] != kReplacement) {
            out += char16_t(kReplacement);
        } else {
            out.append(reinterpret_cast<const char16_t*>(units + start), size_t(i - start));
        }
    }
    return out;
}

std::string LMUniToUTF8Repaired(const UniChar* units, int64_t count) {
    std::string out;
    if (!units || count <= 0) return out;
    out.reserve(size_t(count));
    for (int64_t i = 0; i < count;) {
        uint32_t c = nextCodePoint(units, count, i);
        if (LMIsNoncharacter(c)) c = kReplacement;
        pf::appendUTF8(out, c);
    }
    return out;
}
