#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

class LMString;

// Display texts for byte counts, durations, milliseconds and signed numbers, with the locale's
// separators.
inline constexpr uint64_t kLMByteCountUnknown = ~uint64_t(0);

// Whole KB below a megabyte (rounded up), one decimal for MB, two for GB; base 1000 when the
// "si-prefixes" preference is on, else 1024.
LMString LMFormatByteCount(uint64_t count, bool alwaysShowFraction);
void LMByteCountToString(LMString& string, uint64_t count, bool alwaysShowFraction);
// Forgets the "si-prefixes" setting read at first use.
void LMResetByteCountBase();

void LMFormatDurationDHM(UniChar* ustr, uint32_t days, uint32_t hours, uint32_t minutes);
void LMFormatDurationDHMS(UniChar* ustr, uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds);
inline constexpr uint32_t kLMDurationShowDays = 0x1;
inline constexpr uint32_t kLMDurationDropSeconds = 0x2;
void LMDurationToString(LMString& string, uint64_t seconds, uint32_t flags);
void LMFormatMilliseconds(UniChar* ustr, uint64_t milliseconds, int fractionDigits);
void LMMillisecondsToString(LMString& string, uint64_t milliseconds, int fractionDigits);
void LMSignedFloatToString(LMString& string, double value);

// Every ',' becomes the grouping separator and every '.' the decimal separator.
void LMStringLocalizeNumberSeparators(LMString& out, const LMString& in);
void LMDecimalSeparatorString(LMString& string);
