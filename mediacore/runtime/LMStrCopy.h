#pragma once

#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"

#include <cstdint>

// Copying, appending and converting the fixed-size string kinds. Null arguments are ignored and
// results are cut silently at the kind's limit (255 for PStr255 and UStr255). Positions are
// 1-based. PStr255 and plain C strings are in the system 8-bit encoding unless the name says UTF8.
void LMPStrCopy(const uint8_t* src, uint8_t* dst);
void LMPStrCopyMax(const uint8_t* src, uint8_t* dst, int64_t n);
void LMUStrCopy(const UniChar* src, UniChar* dst);
void LMUStrCopyMax(const UniChar* src, UniChar* dst, int64_t n);
// Copies at most n units (and 255) of a NUL-terminated UTF-16 string, then a 0 unit.
void LMUniCStrCopyMax(const UniChar* src, UniChar* dst, int64_t n);
int64_t LMStrCopyMax(const char* src, char* dst, int64_t size);
void LMStrCopyBytes(const char* src, int64_t n, char* dst, int64_t size);
void LMPStrFromStrUntil(const char* cstr, uint8_t* pstr, int64_t max);
void LMPStrAppendPStr(const uint8_t* src, uint8_t* dst);
void LMPStrAppendPStrMax(const uint8_t* src, uint8_t* dst, int64_t max);
void LMPStrAppendStr(const char* cstr, uint8_t* dst);
void LMUStrAppend(const UniChar* src, UniChar* dst);
void LMUStrAppendPStr(const uint8_t* pstr, UniChar* ustr);
void LMUStrAppendStr(const char* cstr, UniChar* ustr);
void LMStrAppendMax(const char* src, char* dst, int64_t size);
int64_t LMStrAppendBytesMax(const char* src, int64_t n, char* dst, int64_t size);
void LMPStrInsert(const uint8_t* src, int64_t position, uint8_t* dst);
void LMPStrDelete(uint8_t* pstr, int64_t position, int64_t count);
void LMUStrDelete(UniChar* ustr, int64_t position, int64_t count);

OSStatus LMStrToUStr(const char* cstr, UniChar* ustr);
OSStatus LMPStrToUStr(const uint8_t* pstr, UniChar* ustr);
OSStatus LMUStrToPStr(const UniChar* ustr, uint8_t* pstr);
int64_t LMUStrToStr(const UniChar* ustr, char* buffer, int64_t size);
OSStatus LMUTF8ToUStr(const uint8_t* bytes, int64_t n, UniChar* ustr);
OSStatus LMUStrToUTF8Str(const UniChar* ustr, char* buffer, int64_t size);

int64_t LMUniCStrLength(const UniChar* units);
int64_t LMStrLength(const char* text);
// Swaps the bytes of min(n, max) units in place (stored preference text is big-endian).
void LMUniSwapBytes(UniChar* units, int64_t n, int64_t max);
bool LMUStrIsEmpty(const UniChar* ustr);
bool LMUStrIsNonEmpty(const UniChar* ustr);
void LMUStrTrimTrailingWhitespace(UniChar* ustr);
// Copies a run without its punctuation into a length-prefixed buffer of `capacity` units.
void LMUStrRemovePunctuation(const UniChar* units, int64_t n, int64_t capacity, UniChar* out);

// Bridges to platform strings (a null Value for missing input).
pf::Value LMPFStringCreateWithUStr(const UniChar* ustr);
pf::Value LMPFStringCreateWithUStrAllocator(const void* allocator, const UniChar* ustr);
pf::Value LMPFStringCreateWithUTF8CString(const char* text);
pf::Value LMPFStringCreateWithUniCStr(const UniChar* units);
OSStatus LMPFStringGetUStr(const pf::Value& string, UniChar* ustr);
OSStatus LMPFStringToUStr(const pf::Value& string, UniChar* ustr, int64_t max);
OSStatus LMPFStringGetUniChars(const pf::Value& string, UniChar* buffer, int64_t max, int64_t* count);
OSStatus LMPFStringGetUTF8CString(const pf::Value& string, char* buffer, int64_t size);
// New buffers of the encoding's maximum size plus one, freed with LMMemFree; null on failure.
char* LMPFStringCopyUTF8CString(const pf::Value& string);
char* LMPFStringCopyCStringWithEncoding(const pf::Value& string, LMTextEncoding encoding);
