#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// The platform's string-compare option bits.
inline constexpr uint32_t kLMCompareCaseInsensitive = 0x01;
inline constexpr uint32_t kLMCompareBackwards = 0x04;
inline constexpr uint32_t kLMCompareAnchored = 0x08;
inline constexpr uint32_t kLMCompareNonliteral = 0x10;
inline constexpr uint32_t kLMCompareLocalized = 0x20;
inline constexpr uint32_t kLMCompareNumerically = 0x40;
inline constexpr uint32_t kLMCompareDiacriticInsensitive = 0x80;
inline constexpr uint32_t kLMCompareWidthInsensitive = 0x100;
inline constexpr uint32_t kLMCompareForcedOrdering = 0x200;

// Three-way compare (-1, 0, 1) of two UTF-16 runs with the platform's compare options. Literal
// compares order by code unit (after case folding when asked); the others collate with ICU.
int LMUniCompareWithOptions(const UniChar* p, int64_t n, const UniChar* q, int64_t m,
                            uint32_t options);

// Finds `key` in `text` with the compare options (case, diacritics, anchored, backwards).
// True with the 0-based location and length of the match.
bool LMUniFindWithOptions(const UniChar* text, int64_t n, const UniChar* key, int64_t m,
                          uint32_t options, int64_t* location, int64_t* length);
