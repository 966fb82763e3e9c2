/*
 * Orders, matches and searches texts held as 8-bit runs, C strings, length-prefixed strings or
 * UTF-16 runs. Thin wrappers turn their kind of string into a pointer and a length and pass these
 * to LMTextCompare, LMTextFind, LMUniCompare, LMUniEqual or LMUniFind. Apart from LMTextFind,
 * which works on bytes alone, these first try to settle the answer unit by unit on plain ASCII,
 * and hand the texts to the LMUnicodeCompare functions when they cannot. The UTF-16 fast paths
 * share one table of comparable characters, built on first use by asking the collator.
 */
#include "mediacore/runtime/LMStrCompare.h"

#include "mediacore/runtime/LMTextSystem.h"
#include "mediacore/runtime/LMUnicodeCompare.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Set with release order once asciiComparable is filled, so a thread that loads true with acquire
// order also sees the finished table.
std::atomic<bool> asciiTableReady{false};
bool asciiComparable[128];

// The test against 'z' comes before the lookup and keeps the index inside the 128 entries, so
// characters from '{' on are never comparable.
bool isASCIIComparable(UniChar c) {
    if (!asciiTableReady.load(std::memory_order_acquire)) LMInitASCIICompareTable();
    return c <= 'z' && asciiComparable[c];
}

bool isDigit(UniChar c) { return c >= '0' && c <= '9'; }
// Folds towards upper case, so 'a' (97) becomes 'A' (65); letters beyond ASCII pass unchanged.
UniChar foldASCII(UniChar c) { return (c >= 'a' && c <= 'z') ? UniChar(c - 32) : c; }
uint8_t foldByte(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

// Moves the caller's own pointer and length, both passed by reference. Control characters go as
// well as spaces, since the test is for codes up to 32, and a text of nothing else ends with
// length 0.
template <typename T> void skipBlanks(const T*& p, int64_t& n) {
    while (n > 0 && p && p[0] <= 32) {
        ++p;
        --n;
    }
}

// Expects at least one length to be 0: two empty texts are equal, otherwise the empty one comes
// first.
int orderOfEmpty(int64_t n, int64_t m) { return n == 0 ? (m == 0 ? 0 : -1) : 1; }

// The options of the full UTF-16 paths.
uint32_t unicodeCompareOptions(uint32_t flags) {
    // Without 0x80 the flag word goes through unchanged as the option word; with it, the flags are
    // translated one by one.
    if (!(flags & kLMCompareFlagUnicode)) return flags;
    uint32_t options = kLMCompareNonliteral | kLMCompareLocalized | kLMCompareWidthInsensitive;
    if (flags & kLMCompareFlagCaseInsensitive) options |= kLMCompareCaseInsensitive;
    if (flags & kLMCompareFlagDiacriticInsensitive) options |= kLMCompareDiacriticInsensitive;
    if (flags & kLMCompareFlagNumeric) options |= kLMCompareNumerically;
    if (flags & kLMCompareFlagForced) options |= kLMCompareForcedOrdering;
    return options;
}

// Same translation as unicodeCompareOptions, except that with 0x80 set the numeric and
// forced-ordering flags are dropped.
uint32_t unicodeEqualOptions(uint32_t flags) {
    if (!(flags & kLMCompareFlagUnicode)) return flags;
    uint32_t options = kLMCompareNonliteral | kLMCompareLocalized | kLMCompareWidthInsensitive;
    if (flags & kLMCompareFlagCaseInsensitive) options |= kLMCompareCaseInsensitive;
    if (flags & kLMCompareFlagDiacriticInsensitive) options |= kLMCompareDiacriticInsensitive;
    return options;
}

// Null, empty and undecodable input all come back as an empty string, so a caller cannot tell them
// apart.
std::u16string systemUnits(const uint8_t* text, int64_t length) {
    if (!text || length <= 0) return {};
    auto units = LMDecodeBytes(text, size_t(length), LMGetSystemEncoding());
    return units ? *units : std::u16string();
}

const UniChar* unitsPtr(const std::u16string& s) { return reinterpret_cast<const UniChar*>(s.data()); }

// Unit 0 holds the length; the cap keeps a larger value there from leading reads past a 256-unit
// buffer.
int64_t ustrLength(const UniChar* ustr) { return ustr ? std::min<int64_t>(ustr[0], 255) : 0; }

int64_t uniCStrLength(const UniChar* s) {
    int64_t n = 0;
    while (s && s[n]) ++n;
    return n;
}

}  // namespace

void LMInitASCIICompareTable() {
    bool table[128] = {};
    table[' '] = table['!'] = table['.'] = table['0'] = true;
    // Marks a character only if the collator puts it after the last one marked. If 'C' did not
    // sort after 'B', it would stay false and 'D' would be tested against 'B'. The marked
    // characters of a run therefore rise in code order and collation order alike.
    auto walk = [&](UniChar first, UniChar last, UniChar previous) {
        for (UniChar c = first; c <= last; ++c) {
            if (LMUniCompareWithOptions(&c, 1, &previous, 1, 0) > 0) {
                table[c] = true;
                previous = c;
            }
        }
    };
    // Each run starts from a character accepted without a test: '0', 'A' and 'a'.
    walk('1', '9', '0');
    table['A'] = true;
    walk('B', 'Z', 'A');
    table['a'] = true;
    walk('b', 'z', 'a');
    std::memcpy(asciiComparable, table, sizeof table);
    asciiTableReady.store(true, std::memory_order_release);
}

// Walks both texts while their bytes are below 0x80 and returns at the first difference: "abc"
// against "abd" gives -1, and with case ignored "ABC" against "abc" gives 0. A higher byte met
// before any difference sends both texts through decoding and the collator.
int LMTextCompare(const uint8_t* text1, int64_t length1, const uint8_t* text2, int64_t length2, uint32_t flags) {
    if (!text1) length1 = 0;
    if (!text2) length2 = 0;
    if (flags & kLMCompareFlagSkipLeadingBlanks) {
        skipBlanks(text1, length1);
        skipBlanks(text2, length2);
    }
    if (!(flags & (kLMCompareFlagNoFastPath | kLMCompareFlagDiacriticInsensitive))) {
        if (length1 == 0 || length2 == 0) return orderOfEmpty(length1, length2);
        bool fold = flags & kLMCompareFlagCaseInsensitive;
        int64_t i = 0;
        for (; i < length1 && i < length2; ++i) {
            uint8_t a = text1[i], b = text2[i];
            if (a >= 0x80 || b >= 0x80) break;
            if (fold) {
                a = foldByte(a);
                b = foldByte(b);
            }
            if (a != b) return a < b ? -1 : 1;
        }
        // Reaching an end means that no difference and no high byte came before it, so the shorter
        // text goes first, as "ab" before "abc". After a break on a high byte, i is below both
        // lengths and control falls through.
        if (i == length1 || i == length2) {
            if (i == length1 && i == length2) return 0;
            return i == length1 ? -1 : 1;
        }
    }
    // Decoding starts at the beginning of the texts, not at i, but leading blanks dropped above
    // stay dropped.
    std::u16string a = systemUnits(text1, length1), b = systemUnits(text2, length2);
    uint32_t options = 0;
    if (flags & kLMCompareFlagCaseInsensitive) options |= kLMCompareCaseInsensitive;
    if (flags & kLMCompareFlagDiacriticInsensitive) options |= kLMCompareDiacriticInsensitive;
    return LMUniCompareWithOptions(unitsPtr(a), int64_t(a.size()), unitsPtr(b), int64_t(b.size()), options);
}

bool LMTextEqual(const uint8_t* text1, int64_t length1, const uint8_t* text2, int64_t length2, uint32_t flags) {
    return LMTextCompare(text1, length1, text2, length2, flags) == 0;
}

// Byte 0 is the length and the text starts at byte 1. A null string is passed on with length 0,
// like an empty one.
bool LMPStrEqual(const uint8_t* a, const uint8_t* b, uint32_t flags) {
    return LMTextEqual(a ? a + 1 : nullptr, a ? a[0] : 0, b ? b + 1 : nullptr, b ? b[0] : 0, flags);
}

bool LMStrEqualPStr(const char* cstr, const uint8_t* pstr, uint32_t flags) {
    return LMTextEqual(reinterpret_cast<const uint8_t*>(cstr), cstr ? int64_t(std::strlen(cstr)) : 0,
                       pstr ? pstr + 1 : nullptr, pstr ? pstr[0] : 0, flags);
}

// Compares bytes without decoding, so letters beyond ASCII match only when their bytes are
// identical. A null equals only another null, not an empty string.
bool LMStrEqual(const char* a, const char* b, bool caseInsensitive) {
    if (!a || !b) return a == b;
    for (;; ++a, ++b) {
        uint8_t x = uint8_t(*a), y = uint8_t(*b);
        if (caseInsensitive) {
            x = foldByte(x);
            y = foldByte(y);
        }
        if (x != y) return false;
        // x equals y here, so a zero means both strings ended together.
        if (!x) return true;
    }
}

bool LMStrEqualPFString(const char* cstr, const pf::Value& string, bool caseInsensitive) {
    if (!cstr || !string.isString()) return false;
    // Going through c_str() ends the comparison at the first zero byte inside the string.
    return LMStrEqual(cstr, string.stringValue().c_str(), caseInsensitive);
}

bool LMStrHasPrefix(const char* str, const char* prefix, uint32_t flags) {
    if (!str || !prefix) return false;
    size_t n = std::strlen(str), m = std::strlen(prefix);
    if (m > n) return false;
    // Only the first m bytes of str take part, so both sides have the same length.
    return LMTextEqual(reinterpret_cast<const uint8_t*>(str), int64_t(m), reinterpret_cast<const uint8_t*>(prefix),
                       int64_t(m), flags);
}

bool LMPStrHasSuffix(const uint8_t* pstr, const char* suffix, uint32_t flags) {
    if (!pstr || !suffix) return false;
    size_t n = pstr[0], m = std::strlen(suffix);
    if (m > n) return false;
    // For the 8-byte text "Song.mp3" and the suffix ".mp3", n - m is 4, so the comparison starts
    // at pstr + 5, which is the dot.
    return LMTextEqual(pstr + 1 + (n - m), int64_t(m), reinterpret_cast<const uint8_t*>(suffix), int64_t(m), flags);
}

// Tries each start in turn: "nan" in "banana" fails at 0 and 1 and matches at 2, which is returned
// as 3. The loop bound keeps reads inside the text and leaves no start to try when the key is
// longer than the text.
int64_t LMTextFind(const uint8_t* text, int64_t n, const uint8_t* key, int64_t keyLength, bool caseInsensitive) {
    if (!text || !key || n <= 0 || keyLength <= 0) return 0;
    auto same = [&](uint8_t a, uint8_t b) { return caseInsensitive ? foldByte(a) == foldByte(b) : a == b; };
    for (int64_t at = 0; at + keyLength <= n; ++at) {
        if (!same(text[at], key[0])) continue;
        int64_t i = 1;
        while (i < keyLength && same(text[at + i], key[i])) ++i;
        if (i == keyLength) return at + 1;
    }
    return 0;
}

int64_t LMPStrFindStr(const uint8_t* pstr, const char* cstr, bool caseInsensitive) {
    if (!pstr || !cstr) return 0;
    return LMTextFind(pstr + 1, pstr[0], reinterpret_cast<const uint8_t*>(cstr), int64_t(std::strlen(cstr)),
                      caseInsensitive);
}

bool LMPStrContainsStr(const uint8_t* pstr, const char* cstr, bool caseInsensitive) {
    return LMPStrFindStr(pstr, cstr, caseInsensitive) > 0;
}

int LMUniCompare(const UniChar* p, int64_t n, const UniChar* q, int64_t m, uint32_t flags) {
    if (!p) n = 0;
    if (!q) m = 0;
    if (flags & kLMCompareFlagSkipLeadingBlanks) {
        skipBlanks(p, n);
        skipBlanks(q, m);
    }
    if (!(flags & (kLMCompareFlagNoFastPath | kLMCompareFlagForced | kLMCompareFlagUnicode))) {
        if (n == 0 || m == 0) return orderOfEmpty(n, m);
        bool fold = flags & kLMCompareFlagCaseInsensitive;
        bool digitsLeave = flags & kLMCompareFlagNumeric;
        // Stays true while the code order of the units read so far is enough for an answer; once
        // false, result is ignored and the collator compares the runs.
        bool decided = true;
        int result = 0;
        int64_t i = 0;
        for (; i < n && i < m; ++i) {
            UniChar a = p[i], b = q[i];
            // With the numeric flag, "track 2" and "track 10" agree up to the digit and then go to
            // the collator, which can weigh 2 against 10. By code alone '2' is above '1', so
            // "track 10" would come first.
            if (!isASCIIComparable(a) || !isASCIIComparable(b) || (digitsLeave && (isDigit(a) || isDigit(b)))) {
                decided = false;
                break;
            }
            if (fold) {
                a = foldASCII(a);
                b = foldASCII(b);
            }
            if (a == b) continue;
            result = a < b ? -1 : 1;
            // A following accent or other non-ASCII character may change the order.
            if ((i + 1 < n && p[i + 1] >= 128) || (i + 1 < m && q[i + 1] >= 128)) decided = false;
            break;
        }
        if (decided) {
            if (result) return result;
            if (i == n && i == m) return 0;
            if (i == n || i == m) return i == n ? -1 : 1;
        }
    }
    return LMUniCompareWithOptions(p, n, q, m, unicodeCompareOptions(flags));
}

int LMUStrCompare(const UniChar* a, const UniChar* b, uint32_t flags) {
    return LMUniCompare(a ? a + 1 : nullptr, ustrLength(a), b ? b + 1 : nullptr, ustrLength(b), flags);
}

// Orders by code unit, with neither the table nor the collator. Only a-z are folded, and a run
// that is a prefix of the other comes first.
int LMUniCompareASCII(const UniChar* p, int64_t n, const UniChar* q, int64_t m, bool caseInsensitive) {
    if (!p) n = 0;
    if (!q) m = 0;
    for (int64_t i = 0; i < n && i < m; ++i) {
        UniChar a = caseInsensitive ? foldASCII(p[i]) : p[i];
        UniChar b = caseInsensitive ? foldASCII(q[i]) : q[i];
        if (a != b) return a < b ? -1 : 1;
    }
    return n == m ? 0 : (n < m ? -1 : 1);
}

bool LMUniEqual(const UniChar* p, int64_t n, const UniChar* q, int64_t m, uint32_t flags) {
    if (!p) n = 0;
    if (!q) m = 0;
    if (n == 0 && m == 0) return true;
    if (flags & kLMCompareFlagSkipLeadingBlanks) {
        skipBlanks(p, n);
        skipBlanks(q, m);
    }
    // Tested again because dropping blanks may have used up one run or both.
    if (n == 0 || m == 0) return n == m;
    if (!(flags & (kLMCompareFlagNoFastPath | kLMCompareFlagUnicode))) {
        bool fold = flags & kLMCompareFlagCaseInsensitive;
        int64_t i = 0;
        for (; i < n && i < m; ++i) {
            UniChar a = p[i], b = q[i];
            if (!isASCIIComparable(a) || !isASCIIComparable(b)) break;
            if (fold) {
                a = foldASCII(a);
                b = foldASCII(b);
            }
            if (a != b) return false;
        }
        if (i == n && i == m) return true;
        // One run ended: unequal, unless what is left could combine with what came before.
        if (i == n || i == m) {
            // "caf" against "cafe" is settled here, since the next unit 'e' is plain ASCII. If the
            // next unit were a combining accent such as U+0301, the collator would compare the
            // runs.
            UniChar next = i == n ? q[i] : p[i];
            if (next < 128) return false;
        }
    }
    return LMUniCompareWithOptions(p, n, q, m, unicodeEqualOptions(flags)) == 0;
}

bool LMUStrEqual(const UniChar* a, const UniChar* b, uint32_t flags) {
    return LMUniEqual(a ? a + 1 : nullptr, ustrLength(a), b ? b + 1 : nullptr, ustrLength(b), flags);
}

bool LMUStrEqualExact(const UniChar* a, const UniChar* b) { return LMUStrEqual(a, b, 0); }

bool LMUniCStrEqual(const UniChar* a, const UniChar* b) {
    int64_t n = uniCStrLength(a), m = uniCStrLength(b);
    // The length test must come first, as memcmp reads n units from both. The test for 0 keeps
    // null pointers away from memcmp, and makes null equal to empty.
    return n == m && (n == 0 || std::memcmp(a, b, size_t(n) * sizeof(UniChar)) == 0);
}

bool LMStrEqualUStr(const char* cstr, const UniChar* ustr, uint32_t flags) {
    std::u16string units = systemUnits(reinterpret_cast<const uint8_t*>(cstr), cstr ? int64_t(std::strlen(cstr)) : 0);
    return LMUniEqual(unitsPtr(units), int64_t(units.size()), ustr ? ustr + 1 : nullptr, ustrLength(ustr), flags);
}

// An empty prefix matches even a null run, because LMUniEqual takes two empty runs as equal.
bool LMUniHasPrefix(const UniChar* p, int64_t n, const UniChar* prefix, int64_t m, uint32_t flags) {
    if (!p) n = 0;
    if (!prefix) m = 0;
    if (m > n) return false;
    return LMUniEqual(p, m, prefix, m, flags);
}

int64_t LMUniFind(const UniChar* p, int64_t n, const UniChar* q, int64_t m, uint32_t flags) {
    if (!p || !q || n <= 0 || m <= 0) return 0;
    // The numeric flag is masked out, so digits inside the key do not rule out the fast search; a
    // leading digit still does, through its character class.
    if (!(flags & kLMCompareFlagNoFastPath) && LMUniIsASCIIComparable(q, m, flags & ~kLMCompareFlagNumeric)) {
        bool fold = flags & kLMCompareFlagCaseInsensitive;
        // Lower-cases A-Z and the Latin-1 capitals (but not the multiplication sign).
        auto lower = [fold](UniChar c) -> UniChar {
            if (!fold) return c;
            if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215)) return UniChar(c + 32);
            return c;
        };
        bool nonASCII = false;
        // The first non-ASCII unit met ends the fast search and leaves the answer to
        // LMUniFindWithOptions.
        for (int64_t at = 0; at + m <= n && !nonASCII; ++at) {
            int64_t i = 0;
            for (; i < m; ++i) {
                if (p[at + i] >= 128) {
                    nonASCII = true;
                    break;
                }
                if (lower(p[at + i]) != lower(q[i])) break;
            }
            if (i == m) return at + 1;
        }
        // The search above stops early at mismatches and may not have read every unit, so the text
        // is scanned in full: "not found" is final only when all of it is ASCII.
        for (int64_t at = 0; at < n && !nonASCII; ++at) nonASCII = p[at] >= 128;
        if (!nonASCII) return 0;
    }
    uint32_t options = kLMCompareNonliteral | kLMCompareWidthInsensitive;
    if (flags & kLMCompareFlagCaseInsensitive) options |= kLMCompareCaseInsensitive;
    if (flags & kLMCompareFlagDiacriticInsensitive) options |= kLMCompareDiacriticInsensitive;
    int64_t location = 0;
    if (!LMUniFindWithOptions(p, n, q, m, options, &location, nullptr)) return 0;
    // location counts from 0 and the result from 1, which leaves 0 free to mean no match.
    return location + 1;
}

bool LMUStrContains(const UniChar* a, const UniChar* b, uint32_t flags) {
    return LMUniFind(a ? a + 1 : nullptr, ustrLength(a), b ? b + 1 : nullptr, ustrLength(b), flags) > 0;
}

// A run that begins with a digit, punctuation, whitespace or a control character is refused,
// although such characters may pass further in: "Vol. 2" can qualify without the numeric flag, "2
// Vol." cannot. An empty run qualifies unless fast paths are off.
bool LMUniIsASCIIComparable(const UniChar* units, int64_t n, uint32_t flags) {
    if (flags & kLMCompareFlagNoFastPath) return false;
    if (!units || n <= 0) return true;
    int firstClass = LMUniCharGetCachedClass(units[0]);
    if (firstClass == kLMCharClassDigit || firstClass == kLMCharClassPunctuation ||
        firstClass == kLMCharClassWhitespace || firstClass == kLMCharClassControl)
        return false;
    for (int64_t i = 0; i < n; ++i) {
        if (!isASCIIComparable(units[i])) return false;
        if ((flags & kLMCompareFlagNumeric) && isDigit(units[i])) return false;
    }
    return true;
}

// Goes straight to the collator with numeric ordering as the only option, so "9" comes before
// "10". A null string counts as empty.
int LMStrCompareNumerically(const char* a, const char* b) {
    std::u16string x = systemUnits(reinterpret_cast<const uint8_t*>(a), a ? int64_t(std::strlen(a)) : 0);
    std::u16string y = systemUnits(reinterpret_cast<const uint8_t*>(b), b ? int64_t(std::strlen(b)) : 0);
    return LMUniCompareWithOptions(unitsPtr(x), int64_t(x.size()), unitsPtr(y), int64_t(y.size()), kLMCompareNumerically);
}
