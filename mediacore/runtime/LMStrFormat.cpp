/*
 * Turns byte counts, durations and signed numbers into display text. Digits are mostly built as
 * ASCII in a small char buffer and then moved into a UStr255, where unit 0 holds the length and up
 * to 255 units follow. Separators from the text system are added there, and the result becomes an
 * LMString. The duration and millisecond functions all end in writeFields. The only shared state
 * is the cached byte-count base, read from the preferences on first use and kept until it is
 * reset.
 */
#include "mediacore/runtime/LMStrFormat.h"

#include "mediacore/runtime/LMPreferenceSource.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTextSystem.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// 0 until read, then 1000 or 1024.
std::atomic<uint32_t> byteCountBase{0};

// No lock is taken, so threads that arrive together before the first store may each read the
// preference and store their result.
uint64_t base() {
    uint32_t cached = byteCountBase.load(std::memory_order_acquire);
    if (!cached) {
        cached = LMCurrentPreferenceSource().boolValue("si-prefixes", false) ? 1000 : 1024;
        byteCountBase.store(cached, std::memory_order_release);
    }
    return cached;
}

void setASCII(UniChar* ustr, const char* text) {
    size_t n = std::min<size_t>(std::strlen(text), 255);
    for (size_t i = 0; i < n; ++i) ustr[1 + i] = uint8_t(text[i]);
    ustr[0] = UniChar(n);
}

void appendUnit(UniChar* ustr, UniChar unit) {
    // A full string drops further units silently, so the length unit never passes 255.
    if (ustr[0] < 255) ustr[1 + ustr[0]++] = unit;
}

void appendASCII(UniChar* ustr, const char* text) {
    for (; *text; ++text) appendUnit(ustr, uint8_t(*text));
}

// Writes numbers with the time separator between them; the first is not padded.
void writeFields(UniChar* ustr, const uint32_t* fields, int count) {
    ustr[0] = 0;
    char text[16];
    for (int i = 0; i < count; ++i) {
        if (i > 0) appendUnit(ustr, LMTimeSeparator());
        // With ':' as separator, the fields 1, 5 and 9 give "1:05:09".
        std::snprintf(text, sizeof text, i == 0 ? "%u" : "%02u", fields[i]);
        appendASCII(ustr, text);
    }
}

}  // namespace

void LMResetByteCountBase() { byteCountBase.store(0); }

LMString LMFormatByteCount(uint64_t count, bool alwaysShowFraction) {
    if (count == kLMByteCountUnknown) return LMCopyLocalizedString(0x27110005);
    if (count == 0) return LMCopyLocalizedString(0x27110001);
    uint64_t b = base();
    uint64_t value, scale;
    int digits;
    uint32_t templateNumber;
    // With base 1024, a count of 1572864 is at least b * b, so value becomes 1536, whole 1 and
    // fraction (10 * 512 + 1023) / 1024 = 5, which reads 1.5 MB.
    if (count >= b * b * b) {
        value = count / (b * b), templateNumber = 0x27110004, digits = 2, scale = 100;
    } else if (count >= b * b) {
        value = count / b, templateNumber = 0x27110003, digits = 1, scale = 10;
    } else {
        value = count, templateNumber = 0x27110002, digits = 1, scale = 1;
    }
    uint64_t whole = value / b;
    uint64_t fraction = (scale * (value % b) + b - 1) / b;  // rounded up
    // For KB the scale is 1, so a remainder always lands here: a count of 1 gives whole 0 and
    // fraction 1, which becomes 1 KB. The carry does not change the unit, so a count just under 1
    // GB reads 1024 MB, grouped.
    if (fraction == scale) {
        ++whole;
        fraction = 0;
    }
    UStr255 number;
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(whole));
    setASCII(number, text);
    // Must run before the decimal part is appended, because it counts every unit in the string as
    // a digit.
    LMUStrInsertGroupingSeparators(number);
    if (fraction != 0 || alwaysShowFraction) {
        appendUnit(number, LMDecimalSeparator());
        std::snprintf(text, sizeof text, "%0*llu", digits, static_cast<unsigned long long>(fraction));
        appendASCII(number, text);
    }
    return LMString::formatParam1(LMCopyLocalizedString(templateNumber), LMString(number));
}

void LMByteCountToString(LMString& string, uint64_t count, bool alwaysShowFraction) {
    string = LMFormatByteCount(count, alwaysShowFraction);
}

void LMFormatDurationDHM(UniChar* ustr, uint32_t days, uint32_t hours, uint32_t minutes) {
    if (!ustr) return;
    uint32_t fields[] = {days, hours, minutes};
    // Leading zero fields are left out, but minutes always stay, and a zero hour behind a day is
    // kept as "00".
    int first = days ? 0 : (hours ? 1 : 2);
    writeFields(ustr, fields + first, 3 - first);
}

void LMFormatDurationDHMS(UniChar* ustr, uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds) {
    if (!ustr) return;
    uint32_t fields[] = {days, hours, minutes, seconds};
    int first = days ? 0 : (hours ? 1 : 2);
    writeFields(ustr, fields + first, 4 - first);
}

void LMDurationToString(LMString& string, uint64_t seconds, uint32_t flags) {
    UStr255 text;
    bool dropSeconds = flags & kLMDurationDropSeconds;
    // Rounds to the nearest minute: 89 seconds give 60, 90 give 120.
    uint64_t total = dropSeconds ? (seconds + 30) / 60 * 60 : seconds;
    uint64_t minutes = total / 60 % 60;
    // Without the days flag hours run past 23, so 90000 seconds show 25 hours instead of 1 day and
    // 1 hour.
    uint64_t hours = total / 3600;
    uint64_t days = 0;
    if (flags & kLMDurationShowDays) {
        days = hours / 24;
        hours %= 24;
    }
    if (dropSeconds)
        LMFormatDurationDHM(text, uint32_t(days), uint32_t(hours), uint32_t(minutes));
    else
        LMFormatDurationDHMS(text, uint32_t(days), uint32_t(hours), uint32_t(minutes), uint32_t(total % 60));
    string = LMString(text);
}

void LMFormatMilliseconds(UniChar* ustr, uint64_t milliseconds, int fractionDigits) {
    if (!ustr) return;
    if (fractionDigits > 3) fractionDigits = 3;
    // Only a text without a fraction is rounded, so 1500 ms show as 2 seconds; with fraction
    // digits the rest is cut off.
    if (fractionDigits <= 0) milliseconds += 500;
    uint64_t seconds = milliseconds / 1000;
    LMFormatDurationDHMS(ustr, 0, uint32_t(seconds / 3600), uint32_t(seconds / 60 % 60), uint32_t(seconds % 60));
    if (fractionDigits <= 0) return;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03u", unsigned(milliseconds % 1000));
    digits[fractionDigits] = '\0';
    // Trailing zeros go too: 1250 ms with two digits end in "25", 1500 ms in "5", and 1000 ms get
    // no separator at all.
    for (int i = fractionDigits - 1; i >= 0 && digits[i] == '0'; --i) digits[i] = '\0';
    if (!digits[0]) return;
    appendUnit(ustr, LMDecimalSeparator());
    appendASCII(ustr, digits);
}

void LMMillisecondsToString(LMString& string, uint64_t milliseconds, int fractionDigits) {
    UStr255 text;
    LMFormatMilliseconds(text, milliseconds, fractionDigits);
    string = LMString(text);
}

void LMSignedFloatToString(LMString& string, double value) { string = LMString::format("%+3.1f", value); }

void LMStringLocalizeNumberSeparators(LMString& out, const LMString& in) {
    std::u16string units(reinterpret_cast<const char16_t*>(in.getUniChars()), size_t(in.getLength()));
    // One pass over the units keeps a separator that was just written from being replaced again
    // when the locale swaps ',' and '.'.
    for (char16_t& c : units) {
        if (c == u',')
            c = char16_t(LMGroupingSeparator());
        else if (c == u'.')
            c = char16_t(LMDecimalSeparator());
    }
    out = LMString(reinterpret_cast<const UniChar*>(units.data()), int64_t(units.size()));
}

void LMDecimalSeparatorString(LMString& string) {
    UniChar separator = LMDecimalSeparator();
    string = LMString(&separator, 1);
}
