#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <string>

// Text that enters the media core from UTF-16 units or UTF-8 bytes is made well-formed here:
// unpaired surrogates, noncharacters and malformed sequences become U+FFFD. These never fail.

// Decodes UTF-8 into at most `capacity` units; returns the position after the last byte used.
const uint8_t* LMUTF8ToUni(const uint8_t* bytes, int64_t n, UniChar* units, int64_t capacity, int64_t* count);
// UTF-16 with every unpaired surrogate and noncharacter replaced by one U+FFFD.
std::u16string LMSanitizeUniChars(const UniChar* units, int64_t count);
// UTF-8 of UTF-16 units, with the same replacements.
std::string LMUniToUTF8Repaired(const UniChar* units, int64_t count);

bool LMIsNoncharacter(uint32_t codePoint);
