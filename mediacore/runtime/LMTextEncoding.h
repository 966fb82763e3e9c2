#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text encodings as the media core numbers them, and conversions between them and UTF-16. Every
// other text call of the runtime converts through these.
using LMTextEncoding = uint32_t;

inline constexpr LMTextEncoding kLMTextEncodingMacRoman = 0;
inline constexpr LMTextEncoding kLMTextEncodingUnicode = 0x0100;
inline constexpr LMTextEncoding kLMTextEncodingISOLatin1 = 0x0201;
inline constexpr LMTextEncoding kLMTextEncodingWindowsLatin1 = 0x0500;
inline constexpr LMTextEncoding kLMTextEncodingASCII = 0x0600;
inline constexpr LMTextEncoding kLMTextEncodingUTF8 = 0x08000100;
inline constexpr LMTextEncoding kLMTextEncodingUTF16BE = 0x10000100;
inline constexpr LMTextEncoding kLMTextEncodingUTF16LE = 0x14000100;
// The all-ones value: no encoding. Calls given it behave as if given no object.
inline constexpr LMTextEncoding kLMTextEncodingInvalid = 0xFFFFFFFF;

// True for the encodings this runtime can convert.
bool LMTextEncodingIsSupported(LMTextEncoding encoding);

// Decodes bytes into UTF-16; nullopt when the encoding is unknown or the bytes do not decode.
// `external` honours a byte-order mark for the UTF-16 encodings and skips one for UTF-8.
std::optional<std::u16string> LMDecodeBytes(const uint8_t* bytes, size_t length,
                                            LMTextEncoding encoding, bool external = false);
// Encodes UTF-16; nullopt when a character cannot be written in the encoding.
std::optional<std::string> LMEncodeUnits(std::u16string_view units, LMTextEncoding encoding);

// UTF-8 <-> UTF-16 for text that is known to be well-formed (ill-formed parts become U+FFFD).
std::u16string LMUTF8ToUTF16(std::string_view utf8);
std::string LMUTF16ToUTF8(std::u16string_view units);
