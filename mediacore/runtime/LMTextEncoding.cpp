/*
 * Converts between bytes in a numbered encoding and UTF-16 through ICU. The number is mapped to an
 * ICU converter name, a converter is opened for that one call and set to stop on errors, and the
 * whole buffer goes through it at once, so a conversion either succeeds completely or gives
 * nullopt. The two UTF-8 helpers at the end use icu::UnicodeString instead and substitute for
 * ill-formed parts rather than fail. Nothing is kept between calls.
 */
#include "mediacore/runtime/LMTextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// The one list of supported encodings. A number without a case here, kLMTextEncodingInvalid
// included, gives null, which turns into false from LMTextEncodingIsSupported and nullopt from
// conversions of non-empty input.
const char* converterName(LMTextEncoding encoding) {
    switch (encoding) {
    case kLMTextEncodingMacRoman: return "macintosh";
    case kLMTextEncodingISOLatin1: return "ISO-8859-1";
    case kLMTextEncodingWindowsLatin1: return "windows-1252";
    case kLMTextEncodingASCII: return "US-ASCII";
    case kLMTextEncodingUTF8: return "UTF-8";
    case kLMTextEncodingUnicode: return "UTF-16";
    case kLMTextEncodingUTF16BE: return "UTF-16BE";
    case kLMTextEncodingUTF16LE: return "UTF-16LE";
    default: return nullptr;
    }
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte or character it cannot map, so that callers can
// tell undecodable input from text.
Converter strictConverter(LMTextEncoding encoding) {
    const char* name = converterName(encoding);
    if (!name) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) return nullptr;
    // ICU's default callbacks would write a substitute character and carry on. An ICU call handed
    // a failed status does nothing, so one check after both calls covers them.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

}  // namespace

bool LMTextEncodingIsSupported(LMTextEncoding encoding) { return converterName(encoding) != nullptr; }

std::optional<std::u16string> LMDecodeBytes(const uint8_t* bytes, size_t length,
                                            LMTextEncoding encoding, bool external) {
    // Tested before the pointer and the encoding, so empty input succeeds even with null bytes or
    // an unknown encoding.
    if (length == 0) return std::u16string();
    if (!bytes) return std::nullopt;
    const char* source = reinterpret_cast<const char*>(bytes);
    if (external && encoding == kLMTextEncodingUTF8 && length >= 3 && bytes[0] == 0xEF &&
        bytes[1] == 0xBB && bytes[2] == 0xBF) {
        source += 3;
        length -= 3;
    }
    // Without a byte-order mark, plain "UTF-16" reads big-endian, as the platform does.
    if (encoding == kLMTextEncodingUnicode && !(length >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) ||
                                                                (bytes[0] == 0xFF && bytes[1] == 0xFE))))
        encoding = kLMTextEncodingUTF16BE;
    Converter converter = strictConverter(encoding);
    if (!converter) return std::nullopt;
    // No supported encoding yields more than one UTF-16 unit per byte (four UTF-8 bytes give two
    // units), so length units suffice; the extra one is for ICU's terminator.
    std::u16string out(length + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t count = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()),
                                  int32_t(out.size()), source, int32_t(length), &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(size_t(count));
    if (!out.empty() && out[0] == 0xFEFF && (encoding == kLMTextEncodingUnicode || external))
        out.erase(0, 1);
    return out;
}

std::optional<std::string> LMEncodeUnits(std::u16string_view units, LMTextEncoding encoding) {
    if (units.empty()) return std::string();
    // ICU's "UTF-16" converter would write a byte-order mark first. UTF-16BE writes just the
    // units, so "A" becomes 00 41.
    if (encoding == kLMTextEncodingUnicode) encoding = kLMTextEncodingUTF16BE;
    Converter converter = strictConverter(encoding);
    if (!converter) return std::nullopt;
    // UTF-8 needs at most three bytes per unit, so 10 units take 30 of the 44 bytes reserved here.
    std::string out(units.size() * 4 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t count = ucnv_fromUChars(converter.get(), out.data(), int32_t(out.size()),
                                    reinterpret_cast<const UChar*>(units.data()),
                                    int32_t(units.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(size_t(count));
    return out;
}

std::u16string LMUTF8ToUTF16(std::string_view utf8) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), size_t(s.length()));
}

std::string LMUTF16ToUTF8(std::u16string_view units) {
    icu::UnicodeString s(reinterpret_cast<const UChar*>(units.data()), int32_t(units.size()));
    std::string out;
    s.toUTF8String(out);
    return out;
}
