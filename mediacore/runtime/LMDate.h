#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// The media core's calendar: seconds since 1904-01-01 00:00, in local time or in GMT as each call
// says; unsigned 32-bit where the library's files hold them.
struct LMDateRec {
    int16_t year;
    int16_t month;      // 1-12
    int16_t day;        // 1-31
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek;  // 1 Sunday to 7 Saturday
};

inline constexpr int64_t kLMSecondsFrom1904To1970 = 2082844800;
inline constexpr double kLMSecondsFrom1904To2001 = 3061152000.0;

// The clock in 64 bits, seconds since 1904: what the box says or sends about the present reads
// these, as they run on past 2040-02-06 06:28:15 GMT.
int64_t LMGetDateTime64();
int64_t LMGetGMTDateTime64();
// The same, cut to the 32 bits the library's files keep (added, played, modified, bookmarked):
// these wrap to 1904 on 2040-02-06.
uint32_t LMGetDateTime(uint32_t* seconds = nullptr);
uint32_t LMGetGMTDateTime(uint32_t* seconds = nullptr);
uint32_t LMGetGMTSeconds();
uint32_t LMLocalToGMTSeconds(uint32_t local, uint32_t* gmt = nullptr);
uint32_t LMGMTToLocalSeconds(uint32_t gmt, uint32_t* local = nullptr);
// The local calendar fields of a GMT moment.
void LMSecondsToDateRecGMT(uint32_t gmt, LMDateRec* record);
// The fields of a local time.
void LMSecondsToDate(uint32_t local, LMDateRec* record);
void LMDateToSeconds(const LMDateRec* record, uint32_t* local);

// Date flags: 0x1 the input is local time; 0x2 short date, 0x40 long, 0x80 full; 0x10 short
// time, 0x10|0x20 long time; 0x4 or 0x200 allow the day window, 0x8 the week window.
inline constexpr uint32_t kLMDateInputIsLocal = 0x1;
inline constexpr uint32_t kLMDateShortDate = 0x2;
inline constexpr uint32_t kLMDateDayWindow = 0x4;
inline constexpr uint32_t kLMDateWeekWindow = 0x8;
inline constexpr uint32_t kLMDateShowTime = 0x10;
inline constexpr uint32_t kLMDateLongTime = 0x20;
inline constexpr uint32_t kLMDateLongDate = 0x40;
inline constexpr uint32_t kLMDateFullDate = 0x80;
inline constexpr uint32_t kLMDateDayWindowAlso = 0x200;

void LMDateToLocalizedUStr(uint32_t seconds, uint32_t flags, UniChar* ustr);
// Within the day or week window a day word ("Today", "Yesterday", "Tomorrow", else the weekday's
// name, in the current locale), with kLMDateShowTime followed by a blank and the time; otherwise
// the localized date.
void LMDateToRelativeUStr(uint32_t seconds, uint32_t flags, UniChar* ustr);

class LMString;
void LMDateToString(LMString& string, uint32_t seconds, uint32_t flags);

// The absolute time (seconds since 2001) of a date text in the HTTP, ISO 8601 or plain
// "YYYY-MM-DD" form (a day without a time is 12:00 GMT); 0 when it does not parse.
double LMDateParseAbsoluteTime(const char* text);
