#include "mediacore/runtime/LMUnicodeCompare.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/stsearch.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>

namespace {

constexpr uint32_t kCollatingOptions = kLMCompareNonliteral | kLMCompareLocalized |
                                       kLMCompareNumerically | kLMCompareDiacriticInsensitive |
                                       kLMCompareWidthInsensitive;

icu::UnicodeString unicode(const UniChar* units, int64_t count) {
    if (!units || count <= 0) return icu::UnicodeString();
    return icu::UnicodeString(reinterpret_cast<const UChar*>(units), int32_t(count));
}

std::unique_ptr<icu::Collator> makeCollator(uint32_t options) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& locale = (options & kLMCompareLocalized) ? icu::Locale::getDefault()
                                                                : icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    if (options & kLMCompareDiacriticInsensitive)
        collator->setStrength(icu::Collator::PRIMARY);
    else if (options & kLMCompareCaseInsensitive)
        collator->setStrength(icu::Collator::SECONDARY);
    else
        collator->setStrength(icu::Collator::TERTIARY);
    if (options & kLMCompareNumerically)
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return collator;
}

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Width folding (full-width Latin to ASCII and the like) through compatibility decomposition.
icu::UnicodeString foldWidth(const icu::UnicodeString& s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) return s;
    icu::UnicodeString out = nfkc->normalize(s, status);
    return U_FAILURE(status) ? s : out;
}

}  // namespace

int LMUniCompareWithOptions(const UniChar* p, int64_t n, const UniChar* q, int64_t m,
                            uint32_t options) {
    icu::UnicodeString a = unicode(p, n);
    icu::UnicodeString b = unicode(q, m);
    if (options & kLMCompareWidthInsensitive) {
        a = foldWidth(a);
        b = foldWidth(b);
    }
    if (!(options & kCollatingOptions)) {
        if (options & kLMCompareCaseInsensitive) return sign(a.caseCompare(b, U_FOLD_CASE_DEFAULT));
        return sign(a.compare(b));
    }
    std::unique_ptr<icu::Collator> collator = makeCollator(options);
    if (!collator) return sign(a.compare(b));
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = collator->compare(a, b, status);
    if (U_FAILURE(status)) return sign(a.compare(b));
    if (result == UCOL_EQUAL && (options & kLMCompareForcedOrdering)) return sign(a.compare(b));
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

bool LMUniFindWithOptions(const UniChar* text, int64_t n, const UniChar* key, int64_t m,
                          uint32_t options, int64_t* location, int64_t* length) {
    if (!text || !key || n <= 0 || m <= 0 || m > n) return false;
    icu::UnicodeString haystack = unicode(text, n);
    icu::UnicodeString needle = unicode(key, m);
    int64_t foundAt = -1;
    int64_t foundLength = 0;
    if (options & (kLMCompareDiacriticInsensitive | kLMCompareNonliteral | kLMCompareLocalized |
                   kLMCompareWidthInsensitive)) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator = makeCollator(options);
        if (!collator) return false;
        auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
        if (!ruleBased) return false;
        icu::StringSearch search(needle, haystack, ruleBased, nullptr, status);
        if (U_FAILURE(status)) return false;
        int32_t index = (options & kLMCompareBackwards) ? search.last(status) : search.first(status);
        if (U_FAILURE(status) || index == USEARCH_DONE) return false;
        foundAt = index;
        foundLength = search.getMatchedLength();
    } else {
        bool fold = options & kLMCompareCaseInsensitive;
        icu::UnicodeString h = haystack, k = needle;
        if (fold) {
            // Simple case folding keeps one unit per unit, so positions stay those of the text.
            for (int32_t i = 0; i < h.length(); ++i) h.setCharAt(i, char16_t(u_foldCase(h.charAt(i), U_FOLD_CASE_DEFAULT)));
            for (int32_t i = 0; i < k.length(); ++i) k.setCharAt(i, char16_t(u_foldCase(k.charAt(i), U_FOLD_CASE_DEFAULT)));
        }
        int32_t index = (options & kLMCompareBackwards) ? h.lastIndexOf(k) : h.indexOf(k);
        if (index < 0) return false;
        foundAt = index;
        foundLength = m;
    }
    if (options & kLMCompareAnchored) {
        bool atEdge = (options & kLMCompareBackwards) ? foundAt + foundLength == n : foundAt == 0;
        if (!atEdge) return false;
    }
    if (location) *location = foundAt;
    if (length) *length = foundLength;
    return true;
}
