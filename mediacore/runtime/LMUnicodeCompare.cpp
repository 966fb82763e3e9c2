/*
 * Compares and searches UTF-16 runs by converting both sides to repaired UTF-8 and handing them to
 * the platform with translated option bits. Search results are mapped back to UTF-16 positions
 * before they are returned.
 */
#include "mediacore/runtime/LMUnicodeCompare.h"

#include "mediacore/runtime/LMUnicodeRepair.h"
#include "platform/base/Strings.h"

#include <string>

namespace {

// A null or empty run becomes an empty string, so a compare treats the two alike.
std::string utf8(const UniChar* units, int64_t count) {
    if (!units || count <= 0) return {};
    return LMUniToUTF8Repaired(units, count);
}

// The media core's option bits in the platform's terms. Without the non-literal bit a compare
// is literal, as the media core's callers expect.
unsigned platformOptions(uint32_t options) {
    unsigned out = 0;
    if (options & kLMCompareCaseInsensitive) out |= pf::kCompareCaseInsensitive;
    if (!(options & kLMCompareNonliteral)) out |= pf::kCompareLiteral;
    if (options & kLMCompareBackwards) out |= pf::kCompareBackwards;
    if (options & kLMCompareAnchored) out |= pf::kCompareAnchored;
    if (options & kLMCompareLocalized) out |= pf::kCompareLocalized;
    if (options & kLMCompareNumerically) out |= pf::kCompareNumeric;
    if (options & kLMCompareDiacriticInsensitive) out |= pf::kCompareDiacriticInsensitive;
    if (options & kLMCompareWidthInsensitive) out |= pf::kCompareWidthInsensitive;
    return out;
}

}  // namespace

int LMUniCompareWithOptions(const UniChar* p, int64_t n, const UniChar* q, int64_t m, uint32_t options) {
    std::string a = utf8(p, n), b = utf8(q, m);
    // Backwards and anchored steer a search, so they are masked out of a compare.
    int result = pf::compareWithOptions(a, b, platformOptions(options & ~(kLMCompareBackwards | kLMCompareAnchored)));
    // Breaks ties the looser options leave: "a" and "A" are equal without regard to case, and the
    // literal pass then puts "A" (0x41) first.
    if (result == 0 && (options & kLMCompareForcedOrdering)) result = pf::compareWithOptions(a, b, pf::kCompareLiteral);
    return result;
}

bool LMUniFindWithOptions(const UniChar* text, int64_t n, const UniChar* key, int64_t m, uint32_t options,
                          int64_t* location, int64_t* length) {
    if (!text || !key || n <= 0 || m <= 0) return false;
    std::string haystack = utf8(text, n), needle = utf8(key, m);
    size_t matchLength = 0;
    size_t at = pf::findWithOptions(haystack, needle, platformOptions(options), &matchLength);
    if (at == pf::kNotFound) return false;
    // Back from UTF-8 offsets to the UTF-16 units the caller counts in.
    size_t start = pf::utf16IndexForUTF8Offset(haystack, at);
    if (location) *location = int64_t(start);
    // Both ends are mapped, since bytes and units differ: a match on U+00E9 is 2 bytes long but 1
    // unit.
    if (length) *length = int64_t(pf::utf16IndexForUTF8Offset(haystack, at + matchLength) - start);
    return true;
}
