/*
 * Adapts the optional-returning conversions to status codes and caller-supplied buffers, and adds
 * locale symbols, character classes and in-place normalisation. The byte and UTF-16 calls funnel
 * into two routines, which differ on a full buffer: decoding cuts the text to fit, encoding
 * refuses and writes nothing. The decimal and grouping symbols are kept in atomics shared by all
 * threads until LMResetLocaleSymbols clears them. The class table is built once and then only
 * read.
 */
#include "mediacore/runtime/LMTextSystem.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

OSStatus decode(const uint8_t* bytes, int64_t length, LMTextEncoding encoding, UniChar* units, int64_t capacity,
                int64_t* count) {
    // Zeroed before any check, so the caller reads a defined count on every error return too.
    if (count) *count = 0;
    if (!units || capacity <= 0 || (!bytes && length > 0)) return kLMParamErr;
    if (length <= 0) return kLMNoErr;
    auto decoded = LMDecodeBytes(bytes, size_t(length), encoding);
    if (!decoded) return kLMMemFullErr;
    // Text longer than the buffer is cut and still answers kLMNoErr: 10 decoded units with a
    // capacity of 4 give a count of 4.
    int64_t n = std::min<int64_t>(int64_t(decoded->size()), capacity);
    std::memcpy(units, decoded->data(), size_t(n) * sizeof(UniChar));
    if (count) *count = n;
    return kLMNoErr;
}

// Symbols are cached as their code plus one, so that 0 means "not looked up yet".
std::atomic<uint32_t> decimalSeparator{0};
std::atomic<uint32_t> groupingSeparator{0};

// Threads that find the cache empty together each do the lookup and store their own result, so no
// lock is needed. The plus one is done in 32 bits and cannot wrap to 0: '.' (0x2E) is kept as
// 0x2F, and 0xFFFF would be kept as 0x10000.
UniChar symbol(std::atomic<uint32_t>& cache, icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
    uint32_t cached = cache.load(std::memory_order_acquire);
    if (cached) return UniChar(cached - 1);
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale::getDefault(), status);
    // A failed lookup is cached like a real symbol, so U+FFFD keeps being returned until
    // LMResetLocaleSymbols.
    UniChar value = 0xFFFD;
    if (U_SUCCESS(status)) {
        icu::UnicodeString text = symbols.getSymbol(which);
        if (text.length() > 0) value = text.charAt(0);
    }
    cache.store(uint32_t(value) + 1, std::memory_order_release);
    return value;
}

// The order of the tests decides characters that fit several classes: a tab is also white space
// but answers Control, while a space (32) passes the first test and answers Whitespace. ICU counts
// only the Unicode punctuation categories as punctuation, so '+' and '$' end up as Other.
int classify(UniChar c) {
    if (c < 32 || u_charType(c) == U_CONTROL_CHAR) return kLMCharClassControl;
    if (U16_IS_SURROGATE(c)) return kLMCharClassOther;  // half of a legal pair
    if (!u_isdefined(c) || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE) return kLMCharClassIllegal;
    if (u_isdigit(c)) return kLMCharClassDigit;
    if (u_isUWhiteSpace(c)) return kLMCharClassWhitespace;
    if (u_ispunct(c)) return kLMCharClassPunctuation;
    return kLMCharClassOther;
}

}  // namespace

// This system has no localisation bundle of its own; the classic western 8-bit encoding is the
// system encoding.
LMTextEncoding LMGetSystemEncoding() { return kLMTextEncodingMacRoman; }

OSStatus LMSystemBytesToUni(const uint8_t* bytes, int64_t length, UniChar* units, int64_t capacity, int64_t* count) {
    return decode(bytes, length, LMGetSystemEncoding(), units, capacity, count);
}

OSStatus LMUTF8BytesToUni(const uint8_t* bytes, int64_t length, UniChar* units, int64_t capacity, int64_t* count) {
    return decode(bytes, length, kLMTextEncodingUTF8, units, capacity, count);
}

OSStatus LMUniToBytesWithEncoding(const UniChar* units, int64_t count, uint8_t* bytes, int64_t capacity,
                                  int64_t* length, LMTextEncoding encoding) {
    if (length) *length = 0;
    if (!bytes || (!units && count > 0)) return kLMParamErr;
    if (count <= 0) return kLMNoErr;
    auto encoded = LMEncodeUnits(std::u16string_view(reinterpret_cast<const char16_t*>(units), size_t(count)), encoding);
    // nullopt also stands for an encoding without a converter, so that case gets this status as
    // well.
    if (!encoded) return kLMUnmappableCharErr;
    // Nothing is written and the length stays 0, so the caller does not learn the size needed.
    // U+00E9 in UTF-8 takes two bytes and is refused at capacity 1.
    if (int64_t(encoded->size()) > capacity) return kLMBufferTooSmallErr;
    std::memcpy(bytes, encoded->data(), encoded->size());
    if (length) *length = int64_t(encoded->size());
    return kLMNoErr;
}

OSStatus LMUniToSystemBytes(const UniChar* units, int64_t count, uint8_t* bytes, int64_t capacity, int64_t* length) {
    return LMUniToBytesWithEncoding(units, count, bytes, capacity, length, LMGetSystemEncoding());
}

OSStatus LMUniToUTF8Bytes(const UniChar* units, int64_t count, uint8_t* bytes, int64_t capacity, int64_t* length) {
    return LMUniToBytesWithEncoding(units, count, bytes, capacity, length, kLMTextEncodingUTF8);
}

UniChar LMDecimalSeparator() { return symbol(decimalSeparator, icu::DecimalFormatSymbols::kDecimalSeparatorSymbol); }
UniChar LMGroupingSeparator() { return symbol(groupingSeparator, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol); }
UniChar LMTimeSeparator() { return u':'; }

void LMResetLocaleSymbols() {
    decimalSeparator.store(0);
    groupingSeparator.store(0);
}

int LMUniCharGetClass(UniChar character) { return classify(character); }

int LMUniCharGetCachedClass(UniChar character) {
    static const auto* table = [] {
        // Never freed, so the table stays usable while static objects are being destroyed at exit.
        // The largest class value is 16, which fits a byte.
        auto* classes = new uint8_t[256];
        for (int c = 0; c < 256; ++c) classes[c] = uint8_t(classify(UniChar(c)));
        return classes;
    }();
    return character < 256 ? table[character] : classify(character);
}

// Works in place on a length-prefixed buffer that must have room for all 256 units, because the
// result can be longer than the input. On an error the buffer is left as it was.
OSStatus LMUStrNormalize(UniChar* ustr, int form) {
    if (!ustr) return kLMParamErr;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = nullptr;
    switch (form) {
    // These instances belong to ICU and must not be deleted.
    case 0: normalizer = icu::Normalizer2::getNFDInstance(status); break;
    case 1: normalizer = icu::Normalizer2::getNFKDInstance(status); break;
    case 2: normalizer = icu::Normalizer2::getNFCInstance(status); break;
    case 3: normalizer = icu::Normalizer2::getNFKCInstance(status); break;
    default: return kLMParamErr;
    }
    if (U_FAILURE(status)) return kLMMemFullErr;
    // This constructor copies the units, so writing the result back over ustr later does not
    // disturb the source.
    icu::UnicodeString text(reinterpret_cast<const UChar*>(ustr + 1), int32_t(std::min<UniChar>(ustr[0], 255)));
    icu::UnicodeString normalized = normalizer->normalize(text, status);
    if (U_FAILURE(status)) return kLMMemFullErr;
    // Decomposition can outgrow the buffer: 200 units of U+00E9 under NFD become 400, of which 255
    // are kept, ending in an "e" without its accent.
    int32_t n = std::min(normalized.length(), 255);
    normalized.extract(0, n, reinterpret_cast<UChar*>(ustr + 1));
    ustr[0] = UniChar(n);
    return kLMNoErr;
}
