/*
 * Compares, searches, converts and parses UTF-8 text passed as string views. Code that walks
 * characters goes through decodeAt, which turns ill-formed bytes into U+FFFD and still moves
 * forward, so such loops end on bad input. Option-based comparison and search first map both texts
 * to keys whose units remember their bytes in the original, while localized comparison goes to ICU
 * collators. Those collators are the only state kept between calls; they belong to one thread and
 * are rebuilt when ICU's default locale changes. Strict parsers and decoders report failure as
 * nullopt, whereas intValue, doubleValue and boolValue read what they can from the front of the
 * text.
 */
#include "platform/base/Strings.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace pf {

namespace {

// The length is at least 1 even when `valid` is false, and the code point is then U+FFFD, so a
// caller can add the length without checking for an endless loop.
struct Decoded {
    uint32_t codePoint;
    size_t length;  // bytes used; for an ill-formed sequence, its maximal valid-looking prefix
    bool valid;
};

// One code point at s[i]; rejects overlong forms, surrogates and values above U+10FFFF.
Decoded decodeAt(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // `i` must be below s.size(), since this first read is not checked; the loop further down
    // checks the bytes that follow.
    unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1, true};
    size_t need;
    uint32_t cp;
    // Only the second byte has special bounds. After E0 it starts at A0 and after F0 at 90, as
    // lower values would be overlong; after ED it ends at 9F to keep out surrogates, and after F4
    // at 8F to stay within U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }
    // E2 82 AC gives 0x02, then 0x82, then 0x20AC. With E2 82 41 the third byte fails at k = 2, so
    // two bytes are used up and the 41 is decoded afresh as "A".
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return {0xFFFD, k, false};
        unsigned char c = byte(i + k);
        unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) return {0xFFFD, k, false};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, need + 1, true};
}


icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Full case folding can change the length: "Straße" becomes "strasse". Offsets into the result
// therefore must not be used on the original.
std::string folded(std::string_view s) {
    icu::UnicodeString u = unicode(s);
    u.foldCase(U_FOLD_CASE_DEFAULT);
    return utf8(u);
}

// Library comparisons promise only the sign of their result, so this narrows it to exactly -1, 0
// or 1.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// ICU collators may not be shared between threads, so each thread keeps its own, made again
// when the user's language (ICU's default locale) has changed since.
struct Collators {
    std::string localeName;
    std::unique_ptr<icu::Collator> exact, caseless, standard;
    Collators() {
        // Kept so that collators() can notice that the default locale is no longer the one these
        // were built for.
        localeName = icu::Locale::getDefault().getName();
        UErrorCode status = U_ZERO_ERROR;
        exact.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status)) exact.reset();
        // ICU calls do nothing when handed a status that already holds a failure, so each creation
        // starts from a fresh one; one failed collator then does not take the others with it.
        status = U_ZERO_ERROR;
        caseless.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        // Secondary strength ignores case, a tertiary difference, but still tells accents apart.
        if (U_SUCCESS(status) && caseless) caseless->setStrength(icu::Collator::SECONDARY);
        else caseless.reset();
        status = U_ZERO_ERROR;
        standard.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        if (U_SUCCESS(status) && standard) {
            standard->setStrength(icu::Collator::SECONDARY);
            // Runs of digits compare by their numeric value, which puts "file2" before "file10".
            standard->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        } else {
            standard.reset();
        }
    }
};

// The reference is for the calling thread only, and a later call on that thread replaces the
// object if the locale has changed, so it should not be stored.
Collators& collators() {
    thread_local std::unique_ptr<Collators> c;
    if (!c || c->localeName != icu::Locale::getDefault().getName()) c = std::make_unique<Collators>();
    return *c;
}

int collate(icu::Collator* collator, std::string_view a, std::string_view b) {
    // Without a collator (no ICU data) code point order is the honest fallback.
    if (!collator) return sign(a.compare(b));
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                               icu::StringPiece(b.data(), int32_t(b.size())), status);
    // A failed comparison takes the same fallback as a missing collator. Byte order of well-formed
    // UTF-8 is also code point order.
    if (U_FAILURE(status)) return sign(a.compare(b));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view skipBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isAsciiBlank(s[i])) ++i;
    return s.substr(i);
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding sign '=' gives -1 like any other foreign character, so the decoder has to deal with
// it before calling this.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// One code point of a comparison key, with the byte range of the original it came from.
struct KeyUnit {
    uint32_t codePoint;
    size_t begin, end;
};

void appendMapped(std::vector<KeyUnit>& key, const icu::UnicodeString& mapped, size_t begin, size_t end,
                  unsigned options) {
    for (int32_t k = 0; k < mapped.length();) {
        UChar32 c = mapped.char32At(k);
        k += U16_LENGTH(c);
        // This works only on decomposed text, where "é" has become "e" and U+0301: the mark is
        // dropped and the "e" keeps the two-byte range of the whole character. A mark standing
        // alone leaves no unit at all, so a key can be empty for non-empty text.
        if ((options & kCompareDiacriticInsensitive) && u_charType(c) == U_NON_SPACING_MARK) continue;
        // Simple folding maps one code point to one, so "ß" does not match "ss" here, unlike in
        // the functions that use folded().
        if (options & kCompareCaseInsensitive) c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        key.push_back({uint32_t(c), begin, end});
    }
}

// The text as the options see it, one original character at a time, so that a match in the key
// maps back to bytes of the original.
std::vector<KeyUnit> comparisonKey(std::string_view s, unsigned options) {
    std::vector<KeyUnit> key;
    key.reserve(s.size());
    UErrorCode status = U_ZERO_ERROR;
    // The normalizers are shared instances owned by ICU and must not be deleted.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    for (size_t i = 0; i < s.size();) {
        Decoded d = decodeAt(s, i);
        size_t begin = i;
        // Ill-formed bytes enter the key as U+FFFD, so two different bad bytes compare as equal.
        i += d.length;
        bool decomposes = options & (kCompareDiacriticInsensitive | kCompareWidthInsensitive);
        // A literal comparison keeps a precomposed "é" different from "e" followed by U+0301.
        // Ignoring diacritics or width needs decomposition, so either of those options overrides
        // the literal one here.
        if ((options & kCompareLiteral) && !decomposes) {
            appendMapped(key, icu::UnicodeString(UChar32(d.codePoint)), begin, i, options);
            continue;
        }
        // Only the compatibility form NFKD maps full-width and half-width variants to their
        // ordinary characters; NFD leaves them distinct.
        const icu::Normalizer2* normalizer = options & kCompareWidthInsensitive ? nfkd : nfd;
        icu::UnicodeString mapped;
        UErrorCode error = U_ZERO_ERROR;
        if (normalizer) normalizer->normalize(icu::UnicodeString(UChar32(d.codePoint)), mapped, error);
        if (!normalizer || U_FAILURE(error)) mapped = icu::UnicodeString(UChar32(d.codePoint));
        appendMapped(key, mapped, begin, i, options);
    }
    return key;
}

bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Orders by code point, with a key that is a prefix of the other coming first. In numeric mode,
// runs of ASCII digits that meet at the same point are compared as whole numbers.
int compareKeys(const std::vector<KeyUnit>& a, const std::vector<KeyUnit>& b, bool numeric) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && isDigit(a[i].codePoint) && isDigit(b[j].codePoint)) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei].codePoint)) ++ei;
            while (ej < b.size() && isDigit(b[ej].codePoint)) ++ej;
            size_t si = i, sj = j;  // skip leading zeros, then the longer run is the larger number
            while (si + 1 < ei && a[si].codePoint == '0') ++si;
            while (sj + 1 < ej && b[sj].codePoint == '0') ++sj;
            // Comparing run lengths and then digits avoids any conversion, so numbers of any
            // length work. For "a10" and "a9" the runs are 2 and 1 digits long, hence the result
            // 1; "007" and "7" tie, and the comparison goes on behind both runs.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj) {
                if (a[si].codePoint != b[sj].codePoint) return a[si].codePoint < b[sj].codePoint ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        if (a[i].codePoint != b[j].codePoint) return a[i].codePoint < b[j].codePoint ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// A thread's collators for option sets, made on first use of each set.
icu::Collator* collatorFor(unsigned options) {
    struct Cache {
        std::string localeName;
        std::map<unsigned, std::unique_ptr<icu::Collator>> collators;
    };
    thread_local Cache cache;
    const char* localeName = icu::Locale::getDefault().getName();
    // Collators built for another locale would sort by the wrong rules, so a change of locale
    // empties the cache. Pointers handed out earlier on this thread die with it.
    if (cache.localeName != localeName) {
        cache.collators.clear();
        cache.localeName = localeName;
    }
    // Options that do not affect a collator are masked out, so sets that differ only in those
    // share one entry.
    unsigned relevant = options & (kCompareCaseInsensitive | kCompareDiacriticInsensitive | kCompareNumeric |
                                   kCompareWidthInsensitive);
    auto& slot = cache.collators[relevant];
    if (slot) return slot.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    // The slot stays empty on failure, so the caller falls back to code point order and the next
    // call tries again.
    if (U_FAILURE(status) || !collator) return nullptr;
    bool caseless = relevant & kCompareCaseInsensitive;
    bool accentless = relevant & kCompareDiacriticInsensitive;
    // Primary strength ignores accents and case together. When only accents are to be ignored, the
    // separate case level brings the case distinction back.
    if (accentless) {
        collator->setStrength(icu::Collator::PRIMARY);
        if (!caseless) collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
    } else if (caseless || (relevant & kCompareWidthInsensitive)) {
        // Secondary strength also ignores width, which only the tertiary level tells apart.
        collator->setStrength(icu::Collator::SECONDARY);
        if (!caseless) collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
    }
    if (relevant & kCompareNumeric) collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // The collator is stored only after all its settings succeeded, so a partly configured one is
    // never reused.
    if (U_FAILURE(status)) return nullptr;
    slot = std::move(collator);
    return slot.get();
}

}  // namespace

// Writes the shortest form, as decodeAt demands: U+00E9 becomes C3 A9. Surrogates and values above
// U+10FFFF are replaced by U+FFFD, so whatever is passed, the appended bytes are well-formed.
void appendUTF8(std::string& out, uint32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// With the localized option the collator decides and the literal option has no effect. Otherwise
// the keys are compared by code point, the same for every locale.
int compareWithOptions(std::string_view a, std::string_view b, unsigned options) {
    if (options & kCompareLocalized) return collate(collatorFor(options), a, b);
    return compareKeys(comparisonKey(a, options), comparisonKey(b, options), options & kCompareNumeric);
}

// Returns a byte offset into `s`. The match length is in bytes of `s` and can differ from the
// needle's: finding "e" in "é" without regard to diacritics gives 2. It is set to 0 first, so it
// is defined when nothing is found.
size_t findWithOptions(std::string_view s, std::string_view needle, unsigned options, size_t* matchLength) {
    if (matchLength) *matchLength = 0;
    std::vector<KeyUnit> text = comparisonKey(s, options);
    std::vector<KeyUnit> key = comparisonKey(needle, options);
    // An empty key is never found, which includes a needle made up only of marks that the options
    // ignore. The size check also keeps the subtraction for `last` from wrapping.
    if (key.empty() || key.size() > text.size()) return kNotFound;
    auto matchesAt = [&](size_t at) {
        for (size_t k = 0; k < key.size(); ++k) {
            if (text[at + k].codePoint != key[k].codePoint) return false;
        }
        // A match must cover whole characters of the original: not start or end inside the
        // expansion of one character.
        if (at > 0 && text[at - 1].begin == text[at].begin) return false;
        size_t last = at + key.size() - 1;
        // When diacritics count, "é" is the two units "e" and U+0301 with one `begin`, so a search
        // for "e" is turned down here rather than matching half a character.
        if (last + 1 < text.size() && text[last + 1].begin == text[last].begin) return false;
        return true;
    };
    size_t last = text.size() - key.size();
    bool backwards = options & kCompareBackwards;
    bool anchored = options & kCompareAnchored;
    for (size_t n = 0; n <= last; ++n) {
        // Going backwards, the first position tried is the last possible one. Together with the
        // anchored option, which stops after one try, this tests the end of the text instead of
        // its start.
        size_t at = backwards ? last - n : n;
        if (matchesAt(at)) {
            if (matchLength) *matchLength = text[at + key.size() - 1].end - text[at].begin;
            return text[at].begin;
        }
        if (anchored) break;
    }
    return kNotFound;
}

// Uses full folding, so "ß" equals "SS", and orders by UTF-16 code unit without regard to locale.
int compareCaseInsensitive(std::string_view a, std::string_view b) {
    return sign(unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT));
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b) {
    return compareCaseInsensitive(a, b) == 0;
}

int localizedCompare(std::string_view a, std::string_view b) {
    return collate(collators().exact.get(), a, b);
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    return collate(collators().caseless.get(), a, b);
}

// Ignores case and reads digit runs as numbers, through the collator set up for that; the two
// functions above it compare digits one by one.
int localizedStandardCompare(std::string_view a, std::string_view b) {
    return collate(collators().standard.get(), a, b);
}

// An ill-formed sequence counts as one unit, the same as utf16FromUTF8 writes for it, so the two
// agree on bad input.
size_t utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        Decoded d = decodeAt(s, i);
        units += d.codePoint >= 0x10000 ? 2 : 1;
        i += d.length;
    }
    return units;
}

// An index equal to the length gives s.size(). One past the end, or inside a surrogate pair, gives
// kNotFound: in "a😀b" index 3 is byte 5, but index 2 is skipped as the count goes from 1 to 3.
size_t utf8OffsetForUTF16Index(std::string_view s, size_t index) {
    size_t units = 0;
    size_t i = 0;
    while (i < s.size() && units < index) {
        Decoded d = decodeAt(s, i);
        units += d.codePoint >= 0x10000 ? 2 : 1;
        i += d.length;
    }
    return units == index ? i : kNotFound;
}

// An offset inside a character counts that character whole, so offset 1 in "é" gives 1. Offsets
// past the end give the full length.
size_t utf16IndexForUTF8Offset(std::string_view s, size_t offset) {
    size_t units = 0;
    for (size_t i = 0; i < s.size() && i < offset;) {
        Decoded d = decodeAt(s, i);
        units += d.codePoint >= 0x10000 ? 2 : 1;
        i += d.length;
    }
    return units;
}

std::optional<std::string> substringWithUTF16Range(std::string_view s, size_t location, size_t length) {
    // Keeps `location + length` from wrapping around to a small index that would look valid. A
    // range that cuts a surrogate pair or passes the end also yields nullopt.
    if (length > SIZE_MAX - location) return std::nullopt;
    size_t begin = utf8OffsetForUTF16Index(s, location);
    if (begin == kNotFound) return std::nullopt;
    size_t end = utf8OffsetForUTF16Index(s, location + length);
    if (end == kNotFound) return std::nullopt;
    return std::string(s.substr(begin, end - begin));
}

// The root locale keeps the result independent of the user's language; under Turkish rules "i"
// would become a dotted capital. The length may change, as "ß" becomes "SS".
std::string uppercase(std::string_view s) { return utf8(unicode(s).toUpper(icu::Locale::getRoot())); }

std::string lowercase(std::string_view s) { return utf8(unicode(s).toLower(icu::Locale::getRoot())); }

// With no break iterator given, ICU finds the words itself. It also lowers the remaining letters:
// "hELLO wORLD" becomes "Hello World".
std::string capitalized(std::string_view s) {
    return utf8(unicode(s).toTitle(nullptr, icu::Locale::getRoot()));
}

bool isInCharacterSet(uint32_t c, CharacterSet set) {
    // The range 0x0A to 0x0D takes in line feed, vertical tab, form feed and carriage return. None
    // of the newline characters count as plain whitespace below.
    bool newline = (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
    bool whitespace = c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 ||
                      (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
    switch (set) {
    case CharacterSet::Whitespace: return whitespace;
    case CharacterSet::Newline: return newline;
    case CharacterSet::WhitespaceAndNewline: return whitespace || newline;
    }
    return false;
}

std::string trim(std::string_view s, CharacterSet set) {
    size_t begin = 0;
    while (begin < s.size()) {
        Decoded d = decodeAt(s, begin);
        if (!d.valid || !isInCharacterSet(d.codePoint, set)) break;
        begin += d.length;
    }
    // The tail is found by scanning forward and noting the end of the last character to keep, so
    // decoding always starts on a boundary. For " a b " `begin` is 1 and `end` becomes 4. Text of
    // nothing but blanks leaves both equal and gives an empty string. Ill-formed bytes are kept.
    size_t end = begin;
    for (size_t i = begin; i < s.size();) {
        Decoded d = decodeAt(s, i);
        i += d.length;
        if (!d.valid || !isInCharacterSet(d.codePoint, set)) end = i;
    }
    return std::string(s.substr(begin, end - begin));
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    // An empty separator would be found at `start` again and again without moving on, so the text
    // comes back whole.
    if (separator.empty()) return {std::string(s)};
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = s.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
    // The rest is added even when empty, so n separators give n + 1 parts: ",a," splits into "",
    // "a" and "". That lets join with the same separator restore the text.
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

bool hasPrefix(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool hasSuffix(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

bool hasPrefixCaseInsensitive(std::string_view s, std::string_view prefix) {
    // The view points into a temporary string, which lives until the end of this full expression;
    // it must not be stored in a variable.
    return std::string_view(folded(s)).starts_with(folded(prefix));
}

bool hasSuffixCaseInsensitive(std::string_view s, std::string_view suffix) {
    return std::string_view(folded(s)).ends_with(folded(suffix));
}

bool contains(std::string_view s, std::string_view needle) {
    return s.find(needle) != std::string_view::npos;
}

// An empty needle counts as contained, whereas findWithOptions reports it as not found.
bool containsCaseInsensitive(std::string_view s, std::string_view needle) {
    return folded(s).find(folded(needle)) != std::string::npos;
}

size_t find(std::string_view s, std::string_view needle, size_t from) {
    if (from > s.size()) return kNotFound;
    size_t at = s.find(needle, from);
    return at == std::string_view::npos ? kNotFound : at;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(s.substr(start, at - start));
        out.append(to);
        // Continues behind the replaced piece and never searches the inserted text, so replacing
        // "aa" by "b" in "aaa" gives "ba", and a `to` that contains `from` cannot loop.
        start = at + from.size();
    }
    out.append(s.substr(start));
    return out;
}

// Works on bytes, so "é" becomes %C3%A9. Zero and non-ASCII bytes are encoded even if `allowed`
// lists them; '%' itself becomes %25 unless it is listed.
std::string percentEncode(std::string_view s, std::string_view allowed) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    (c < 0x80 && c != 0 && allowed.find(char(c)) != std::string_view::npos);
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> percentDecodeBytes(std::string_view s) {
    std::vector<uint8_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(uint8_t(s[i]));
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, while "%4"
        // fails. A plus sign is copied as it is, not turned into a space.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(uint8_t(hi * 16 + lo));
        i += 2;
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view s) {
    auto bytes = percentDecodeBytes(s);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // "%FF" is acceptable to percentDecodeBytes but not here, because the result has to be
    // well-formed text.
    if (!isValidUTF8(text)) return std::nullopt;
    return text;
}

std::string base64Encode(const void* bytes, size_t length) {
    auto p = static_cast<const uint8_t*>(bytes);
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    // Written as `i + 2 < length` because `length - 2` would wrap for lengths below 2. "Man" is
    // 0x4D616E, which splits into 19, 22, 5 and 46, giving "TWFu".
    for (; i + 2 < length; i += 3) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    // One leftover byte fills two digits, the second padded with four zero bits: "M" gives 19 and
    // 16, written as "TQ==".
    if (length - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64Encode(std::string_view bytes) { return base64Encode(bytes.data(), bytes.size()); }

std::string base64Encode(const std::vector<uint8_t>& bytes) {
    return base64Encode(bytes.data(), bytes.size());
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text, bool ignoreWhitespace) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (ignoreWhitespace && isAsciiBlank(c)) continue;
        clean += c;
    }
    // Checked after the blanks are gone, so wrapped lines do not upset the count. Padding is
    // therefore required, and empty input decodes to an empty vector.
    if (clean.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        bool last = i + 4 == clean.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = clean[i + size_t(k)];
            // Padding is accepted only in the last two places of the last group; anywhere else '='
            // falls through to base64Value and fails.
            if (c == '=' && last && k >= 2) {
                ++padding;
                v[k] = 0;
                continue;
            }
            if (padding) return std::nullopt;  // data after padding
            v[k] = base64Value(c);
            if (v[k] < 0) return std::nullopt;
        }
        uint32_t bits = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        out.push_back(uint8_t(bits >> 16));
        // Each padding sign removes one output byte: "TQ==" has two, so only 0x4D is written.
        if (padding < 2) out.push_back(uint8_t(bits >> 8));
        if (padding < 1) out.push_back(uint8_t(bits));
    }
    return out;
}

std::optional<int64_t> parseInt(std::string_view s, int base) {
    // std::from_chars takes a minus but no plus, so the plus is removed here. It stays in front of
    // a minus, which makes "+-5" fail instead of reading as -5.
    if (s.starts_with('+') && !s.substr(1).starts_with('-')) s.remove_prefix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // The whole text has to be used up, so blanks, trailing characters and values out of range all
    // give nullopt.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

std::optional<uint64_t> parseUnsigned(std::string_view s, int base) {
    // No check for a following minus is needed, since std::from_chars refuses one for unsigned
    // types.
    if (s.starts_with('+')) s.remove_prefix(1);
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view s) {
    if (s.starts_with('+') && !s.substr(1).starts_with('-')) s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // std::from_chars also reads "inf" and "nan", which the finite check turns away.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Skips leading blanks, takes one sign and reads digits up to the first other character: "12abc"
// gives 12, and text without digits gives 0.
int64_t intValue(std::string_view s) {
    s = skipBlanks(s);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (char c : s) {
        if (c < '0' || c > '9') break;
        magnitude = magnitude * 10 + uint64_t(c - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    // INT64_MIN is returned directly because its magnitude, 2^63, does not fit in int64_t and
    // could not be negated there.
    if (negative) return magnitude == limit ? INT64_MIN : -int64_t(magnitude);
    return int64_t(magnitude);
}

double doubleValue(std::string_view s) {
    s = skipBlanks(s);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // The sign is already removed, and std::from_chars would accept a second minus, so "--5" is
    // stopped here and gives 0.
    if (s.empty() || s[0] == '-' || s[0] == '+') return 0;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) return negative ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc() || !std::isfinite(value)) return 0;  // "inf" and "nan" are not numbers here
    return negative ? -value : value;
}

// Decides by the first character after blanks, one sign and leading zeros: "007" is true because
// of the 7, "0" runs out and is false, and "no" is false.
bool boolValue(std::string_view s) {
    s = skipBlanks(s);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    while (!s.empty() && s[0] == '0') s.remove_prefix(1);
    if (s.empty()) return false;
    char c = s[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// std::to_chars gives the shortest text that reads back as the same double, with '.' in every
// locale, so a finite value survives parseDouble unchanged.
std::string toString(double value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

bool isValidUTF8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        Decoded d = decodeAt(s, i);
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

std::string repairUTF8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // A broken sequence yields one U+FFFD for its whole valid-looking prefix: E2 82 41 becomes
        // one replacement followed by "A". Well-formed characters are copied byte for byte.
        Decoded d = decodeAt(s, i);
        if (d.valid)
            out.append(s.substr(i, d.length));
        else
            appendUTF8(out, 0xFFFD);
        i += d.length;
    }
    return out;
}

std::u16string utf16FromUTF8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        Decoded d = decodeAt(s, i);
        uint32_t c = d.valid ? d.codePoint : 0xFFFD;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600; its top ten bits, 0x3D, give D83D and its low ten, 0x200,
            // give DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += d.length;
    }
    return out;
}

}  // namespace pf

namespace pf {

// Splits into what a reader sees as characters, so "e" followed by U+0301 stays one piece.
// Ill-formed input comes back as U+FFFD, so the joined pieces can differ from `s`.
std::vector<std::string> composedCharacterSequences(std::string_view s) {
    std::vector<std::string> sequences;
    if (s.empty()) return sequences;
    const icu::UnicodeString text = unicode(s);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) {
        // Without break data, whole code points are still never split.
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
            sequences.push_back(utf8(text.tempSubStringBetween(i, text.moveIndex32(i, 1))));
        return sequences;
    }
    // The iterator refers to `text` rather than owning a copy, so `text` has to outlive it.
    breaks->setText(text);
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next())
        sequences.push_back(utf8(text.tempSubStringBetween(start, end)));
    return sequences;
}

// Counts UTF-16 units after canonical decomposition, not bytes: a precomposed "é" gives 2. If the
// normalizer is unavailable or fails, the length without decomposition is returned.
size_t decomposedLength(std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString text = unicode(s);
    if (U_FAILURE(status) || !nfd) return size_t(text.length());
    const icu::UnicodeString decomposed = nfd->normalize(text, status);
    return U_FAILURE(status) ? size_t(text.length()) : size_t(decomposed.length());
}

}  // namespace pf
