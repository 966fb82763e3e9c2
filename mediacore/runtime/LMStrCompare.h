#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"

#include <cstdint>

// Compares, equality tests and searches of the media core's texts under one flag word:
//   0x01 case-insensitive            0x02 leading characters up to 32 are dropped from both
//   0x04 fast paths off              0x08 8-bit fast path off / diacritic-insensitive
//   0x10 digits leave the fast path / numeric ordering
//   0x20 UTF-16 compare skips its fast path / forced ordering
//   0x80 UTF-16 fast paths off; full paths also non-literal, localized and width-insensitive
// Plain ASCII names are decided without the collator; anything where code order and collation
// could differ goes to ICU. Three-way results are -1, 0 or 1.
inline constexpr uint32_t kLMCompareFlagCaseInsensitive = 0x01;
inline constexpr uint32_t kLMCompareFlagSkipLeadingBlanks = 0x02;
inline constexpr uint32_t kLMCompareFlagNoFastPath = 0x04;
inline constexpr uint32_t kLMCompareFlagDiacriticInsensitive = 0x08;
inline constexpr uint32_t kLMCompareFlagNumeric = 0x10;
inline constexpr uint32_t kLMCompareFlagForced = 0x20;
inline constexpr uint32_t kLMCompareFlagUnicode = 0x80;

// 8-bit texts in the system encoding.
int LMTextCompare(const uint8_t* text1, int64_t length1, const uint8_t* text2, int64_t length2, uint32_t flags);
bool LMTextEqual(const uint8_t* text1, int64_t length1, const uint8_t* text2, int64_t length2, uint32_t flags);
bool LMPStrEqual(const uint8_t* a, const uint8_t* b, uint32_t flags);
bool LMStrEqualPStr(const char* cstr, const uint8_t* pstr, uint32_t flags);
bool LMStrEqual(const char* a, const char* b, bool caseInsensitive);
bool LMStrEqualPFString(const char* cstr, const pf::Value& string, bool caseInsensitive);
bool LMStrHasPrefix(const char* str, const char* prefix, uint32_t flags);
bool LMPStrHasSuffix(const uint8_t* pstr, const char* suffix, uint32_t flags);
// 1-based position of the first occurrence, 0 when none.
int64_t LMTextFind(const uint8_t* text, int64_t n, const uint8_t* key, int64_t keyLength, bool caseInsensitive);
int64_t LMPStrFindStr(const uint8_t* pstr, const char* cstr, bool caseInsensitive);
bool LMPStrContainsStr(const uint8_t* pstr, const char* cstr, bool caseInsensitive);

// UTF-16 runs and UStr255.
int LMUniCompare(const UniChar* p, int64_t n, const UniChar* q, int64_t m, uint32_t flags);
int LMUStrCompare(const UniChar* a, const UniChar* b, uint32_t flags);
int LMUniCompareASCII(const UniChar* p, int64_t n, const UniChar* q, int64_t m, bool caseInsensitive);
bool LMUniEqual(const UniChar* p, int64_t n, const UniChar* q, int64_t m, uint32_t flags);
bool LMUStrEqual(const UniChar* a, const UniChar* b, uint32_t flags);
bool LMUStrEqualExact(const UniChar* a, const UniChar* b);
bool LMUniCStrEqual(const UniChar* a, const UniChar* b);
bool LMStrEqualUStr(const char* cstr, const UniChar* ustr, uint32_t flags);
bool LMUniHasPrefix(const UniChar* p, int64_t n, const UniChar* prefix, int64_t m, uint32_t flags);
int64_t LMUniFind(const UniChar* p, int64_t n, const UniChar* q, int64_t m, uint32_t flags);
bool LMUStrContains(const UniChar* a, const UniChar* b, uint32_t flags);
bool LMUniIsASCIIComparable(const UniChar* units, int64_t n, uint32_t flags);
int LMStrCompareNumerically(const char* a, const char* b);

// Builds the table of characters whose code order matches the collation (done on first use).
void LMInitASCIICompareTable();
