// The value matchers of search criteria: texts, 64-bit integers and booleans.

#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMTextSystem.h"

namespace {

// The class comes from the shared character tables, so the word test and this one agree on what
// each character is.
bool isPunctuation(UniChar c) { return LMUniCharGetCachedClass(c) == kLMCharClassPunctuation; }

// Whether the occurrence at `at` (0-based) starts a word of `value`.
bool atWordStart(const UniChar* value, int64_t at, bool skipPunctuation) {
    // `before` may be -1 from here on, so each read of value[before] needs its own range test
    // first.
    int64_t before = at - 1;
    if (skipPunctuation) {
        while (before >= 0 && isPunctuation(value[before])) --before;
        // Nothing but punctuation lies in front, which counts as the start of the text.
        if (before < 0) return true;
    }
    return before < 0 || LMUniCharGetCachedClass(value[before]) == kLMCharClassWhitespace;
}

// Without the word option one hit is enough; with it, later hits are tried until one starts a
// word.
bool contains(const UniChar* value, int64_t n, const UniChar* operand, int64_t m, uint32_t operatorWord,
              uint32_t flags) {
    UniChar stripped[512];
    const bool dropPunctuation = operatorWord & kSearchOptIgnorePunctuation;
    if (dropPunctuation) {
        LMUStrRemovePunctuation(value, n, 512, stripped);
        // The stripped text is length-prefixed: unit 0 holds the count and the characters begin at
        // unit 1.
        value = stripped + 1;
        n = stripped[0];
    }
    if (n < m || m == 0) return false;  // an empty operand is found nowhere
    // LMUniFind counts from 1 and gives 0 for no hit, so 1 is the start of the value and needs no
    // word test.
    int64_t found = LMUniFind(value, n, operand, m, flags);
    if (found == 0) return false;
    if (!(operatorWord & kSearchOptWord) || found == 1) return true;
    int64_t start = found - 1;
    for (;;) {
        if (atWordStart(value, start, dropPunctuation)) return true;
        // The next search begins one unit after the failed hit, so overlapping hits are seen and
        // the loop ends. Traced for "art" in "cart art": the first hit has start 1 after a "c";
        // window 2 leaves "rt art", found is 4, start becomes 5, and the space before it gives a
        // match.
        int64_t window = start + 1;
        if (n - window < m) return false;
        found = LMUniFind(value + window, n - window, operand, m, flags);
        if (found == 0) return false;
        start = window + found - 1;
    }
}

// Reached only with a known operator, so negation cannot turn an error into a match.
OSStatus finish(uint32_t operatorWord, bool matched, bool* result) {
    *result = (operatorWord & kSearchOptNegate) ? !matched : matched;
    return kLMNoErr;
}

}  // namespace

OSStatus LMCriteriaMatchString(uint32_t operatorWord, const UniChar* value, int64_t n, const UniChar* operand,
                               int64_t m, const UniChar* high, int64_t highLength, bool* result) {
    if (!result) return kLMParamErr;
    *result = false;
    // A null text is accepted only with length 0; the block below then gives it a real address to
    // work with.
    if ((!value && n) || (!operand && m)) return kLMParamErr;
    if (!value || !operand) {
        static const UniChar empty = 0;
        value = value ? value : &empty;
        operand = operand ? operand : &empty;
    }
    // Diacritics are ignored for every operator; case and punctuation only on request.
    uint32_t flags = kLMCompareFlagDiacriticInsensitive;
    if (operatorWord & kSearchOptIgnoreCase) flags |= kLMCompareFlagCaseInsensitive;
    if (operatorWord & kSearchOptIgnorePunctuation) flags |= 0x40;
    bool matched = false;
    switch (operatorWord & kSearchOpCodeMask) {
    case kSearchOpIs: matched = LMUniEqual(value, n, operand, m, flags); break;
    case kSearchOpEndsWith:
        matched = n >= m && LMUniEqual(value + (n - m), m, operand, m, flags);
        break;
    case kSearchOpStartsWith:
        // Only the first m units are searched, so a hit can lie nowhere but at the start. An empty
        // operand does not match.
        matched = n >= m && m > 0 && LMUniFind(value, m, operand, m, flags) == 1;
        break;
    case kSearchOpContains: matched = contains(value, n, operand, m, operatorWord, flags); break;
    case kSearchOpGreater: matched = LMUniCompare(value, n, operand, m, flags) > 0; break;
    case kSearchOpGreaterOrEqual: matched = LMUniCompare(value, n, operand, m, flags) >= 0; break;
    case kSearchOpLess: matched = LMUniCompare(value, n, operand, m, flags) < 0; break;
    case kSearchOpLessOrEqual: matched = LMUniCompare(value, n, operand, m, flags) <= 0; break;
    case kSearchOpInRange:
    case kSearchOpInsideRange: {
        // *result is already false here, so this error does not match either.
        if (!high && highLength) return kLMParamErr;
        static const UniChar none = 0;
        const UniChar* h = high ? high : &none;
        int low = LMUniCompare(value, n, operand, m, flags);
        int top = LMUniCompare(value, n, h, highLength, flags);
        // The two range operators differ only at the ends: a value equal to a bound is in range
        // but not inside it.
        matched = (operatorWord & kSearchOpCodeMask) == kSearchOpInRange ? (low >= 0 && top <= 0) : (low > 0 && top < 0);
        break;
    }
    // An operator this matcher does not know is an error, and an error never matches.
    default: return kLMParamErr;
    }
    return finish(operatorWord, matched, result);
}

OSStatus LMCriteriaMatchInteger64(uint32_t operatorWord, int64_t value, int64_t low, int64_t high, bool* result) {
    if (!result) return kLMParamErr;
    *result = false;
    bool matched = false;
    switch (operatorWord & kSearchOpCodeMask) {
    case kSearchOpIs: matched = value == low; break;
    case kSearchOpGreater: matched = value > low; break;
    case kSearchOpGreaterOrEqual: matched = value >= low; break;
    case kSearchOpLess: matched = value < low; break;
    case kSearchOpLessOrEqual: matched = value <= low; break;
    case kSearchOpInRange: matched = low <= value && value <= high; break;
    case kSearchOpInsideRange: matched = low < value && value < high; break;
    // Here `low` is a bit mask: 5 with mask 4 matches, 5 with mask 2 does not.
    case kSearchOpAnyBit: matched = (value & low) != 0; break;
    // `low` is the mask and `high` the wanted bits: value 11 with mask 6 leaves 2, which matches
    // only if `high` is 2.
    case kSearchOpMasked: matched = (value & low) == high; break;
    default: return kLMParamErr;
    }
    return finish(operatorWord, matched, result);
}

OSStatus LMCriteriaMatchBoolean(uint32_t operatorWord, int64_t value, int64_t operand, bool* result) {
    if (!result) return kLMParamErr;
    *result = false;
    if ((operatorWord & kSearchOpCodeMask) != kSearchOpIs) return kLMParamErr;
    // Compares truth and not numbers, so 5 and 1 are equal.
    return finish(operatorWord, (value == 0) == (operand == 0), result);
}
