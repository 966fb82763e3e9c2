#pragma once

#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// Character sets, locale symbols and conversions between the system 8-bit encoding, UTF-8 and
// UTF-16, as the media core's string calls use them.
inline constexpr OSStatus kLMBufferTooSmallErr = -8785;
inline constexpr OSStatus kLMUnmappableCharErr = -8739;

// The 8-bit encoding of PStr255 and plain C strings.
LMTextEncoding LMGetSystemEncoding();

OSStatus LMSystemBytesToUni(const uint8_t* bytes, int64_t length, UniChar* units, int64_t capacity, int64_t* count);
OSStatus LMUTF8BytesToUni(const uint8_t* bytes, int64_t length, UniChar* units, int64_t capacity, int64_t* count);
OSStatus LMUniToSystemBytes(const UniChar* units, int64_t count, uint8_t* bytes, int64_t capacity, int64_t* length);
OSStatus LMUniToUTF8Bytes(const UniChar* units, int64_t count, uint8_t* bytes, int64_t capacity, int64_t* length);
OSStatus LMUniToBytesWithEncoding(const UniChar* units, int64_t count, uint8_t* bytes, int64_t capacity,
                                  int64_t* length, LMTextEncoding encoding);

// First character of the current locale's symbols, looked up once; U+FFFD when unavailable.
UniChar LMDecimalSeparator();
UniChar LMGroupingSeparator();
UniChar LMTimeSeparator();
// Forgets the looked-up symbols, so that a changed default locale is read again.
void LMResetLocaleSymbols();

enum : int {
    kLMCharClassIllegal = 0,
    kLMCharClassOther = 1,
    kLMCharClassDigit = 2,
    kLMCharClassPunctuation = 4,
    kLMCharClassWhitespace = 8,
    kLMCharClassControl = 16,
};
int LMUniCharGetClass(UniChar character);
// The same, from a table of the first 256 code points filled on first use.
int LMUniCharGetCachedClass(UniChar character);

// Normalisation forms: 0 NFD, 1 NFKD, 2 NFC, 3 NFKC.
OSStatus LMUStrNormalize(UniChar* ustr, int form);
