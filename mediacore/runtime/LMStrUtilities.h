#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// Numbers, hexadecimal, four-character codes, file-name extensions, header lines and tokens,
// percent escapes and parameter substitution over the media core's string kinds.
void LMSInt64ToUStr(int64_t value, UniChar* ustr);
int32_t LMPStrToSInt32(const uint8_t* pstr);
int32_t LMStrToSInt32(const char* text);

// Exactly 16 upper-case digits, most significant first.
void LMUInt64ToHexPStr(uint64_t value, uint8_t* pstr);
void LMUInt64ToHexUStr(uint64_t value, UniChar* ustr);
// 2n upper-case digits; more than 127 bytes give an empty string.
void LMBytesToHexPStr(const uint8_t* bytes, int64_t n, uint8_t* pstr);
// Only when 2n < size; otherwise an empty string.
void LMBytesToHexStr(const uint8_t* bytes, int64_t n, char* buffer, int64_t size);
// Decodes from the last character backwards, so an odd count leaves the first high nibble 0.
void LMHexStrToBytes(const char* text, int64_t n, uint8_t* buffer, int64_t size);
bool LMStrIsHex(const char* text, int64_t n);
// Skips characters that are not hex digits ("DE:AD" is 0xDEAD).
uint64_t LMHexPStrToUInt64(const uint8_t* pstr);

LMFourCharCode LMFourCharCodeFromStr(const char* text, int64_t n);
LMFourCharCode LMFourCharCodeFromPStr(const uint8_t* pstr);
LMFourCharCode LMFourCharCodeFromUStr(const UniChar* ustr);
LMFourCharCode LMFourCharCodeFromUStrExtension(const UniChar* ustr);
// Lower-cased, stopping at '.' or a byte outside 33..254 ('MP3 ' gives "mp3").
void LMFourCharCodeToUStr(LMFourCharCode code, UniChar* ustr);
// Four characters, most significant byte first, and a NUL.
void LMFourCharCodeToStr(LMFourCharCode code, char* buffer);

// Offset just after the extension's dot, or -1.
int64_t LMStrGetExtensionOffset(const char* text, int64_t n);
void LMPStrGetExtension(const uint8_t* pstr, uint8_t* extension);
void LMUStrGetExtension(const UniChar* ustr, UniChar* extension);
void LMUStrSplitExtension(const UniChar* ustr, UniChar* name, UniChar* extension);
// Removes '.' and the extension when it equals `extension` ignoring case (any, when null).
bool LMUStrStripExtension(UniChar* ustr, const UniChar* extension);

bool LMStrFindAndCopyLine(const char* text, const char* key, uint8_t* pstr, int64_t max, bool caseInsensitive,
                          const char** next);
const char* LMStrNextLine(const char* text, const char** start, int64_t* length);
const UniChar* LMUniGetToken(const UniChar* units, UniChar delimiter, UniChar* ustr);

void LMPStrRemovePercentEscapes(uint8_t* pstr);
OSStatus LMUStrRemovePercentEscapes(const UniChar* src, UniChar* dst);
// Replaces the first placeholder (%s or ^s, else the lowest of %1..%9 / ^1..^9) with `text`.
// `out` holds `max` units (at most 1024) plus the length unit.
void LMUStrReplaceFirstParam(UniChar* out, int64_t max, const UniChar* templateText, const UniChar* text);
void LMUStrReplaceFirstParamWithSInt64(UniChar* out, const UniChar* templateText, int64_t value);
// For a run of n digits, one grouping separator before each group of three from the right.
void LMUStrInsertGroupingSeparators(UniChar* ustr);
