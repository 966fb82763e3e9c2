/*
 * Converts between 32-bit seconds since 1904, POSIX time, calendar fields and localized text.
 * Conversions pass through signed 64-bit POSIX seconds, where the C library supplies the fields
 * and the zone offset, and come back cut to 32 bits. Text output starts from the relative form,
 * which picks a day word when the date is near enough and otherwise falls back to ICU's date and
 * time formatter. A local value already contains the zone offset, so the code must keep track of
 * which kind it holds and apply the offset just once.
 */
#include "mediacore/runtime/LMDate.h"

#include "mediacore/runtime/LMString.h"
#include "platform/base/Date.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

int64_t posixOf(uint32_t seconds) { return int64_t(seconds) - kLMSecondsFrom1904To1970; }
// The cast wraps modulo 2^32. POSIX 0 gives 2082844800, and times before 1904 or past the 32-bit
// end come out as other valid-looking values.
uint32_t secondsOf(int64_t posix) { return uint32_t(posix + kLMSecondsFrom1904To1970); }

// Seconds east of GMT of the default time zone at a POSIX moment.
int64_t zoneOffset(int64_t posix) {
    // The offset belongs to the given moment, daylight saving included, so two dates in one zone
    // can differ. A failed conversion counts as GMT.
    time_t t = time_t(posix);
    tm fields{};
    if (!localtime_r(&t, &fields)) return 0;
    return fields.tm_gmtoff;
}

int64_t nowPOSIX() { return int64_t(pf::Date::now().timeIntervalSince1970()); }

// The C fields count years from 1900 and months and weekdays from 0. Monday 1 January 2024 arrives
// as 124, 0 and weekday 1, and is stored as 2024, 1 and 2.
void fill(LMDateRec* record, const tm& fields) {
    record->year = int16_t(fields.tm_year + 1900);
    record->month = int16_t(fields.tm_mon + 1);
    record->day = int16_t(fields.tm_mday);
    record->hour = int16_t(fields.tm_hour);
    record->minute = int16_t(fields.tm_min);
    record->second = int16_t(fields.tm_sec);
    record->dayOfWeek = int16_t(fields.tm_wday + 1);
}

// When several date bits are set the longest form wins: 0x82 gives the full date.
icu::DateFormat::EStyle dateStyle(uint32_t flags) {
    if (flags & kLMDateFullDate) return icu::DateFormat::kFull;
    if (flags & kLMDateLongDate) return icu::DateFormat::kLong;
    if (flags & kLMDateShortDate) return icu::DateFormat::kShort;
    return icu::DateFormat::kNone;
}

icu::DateFormat::EStyle timeStyle(uint32_t flags) {
    if ((flags & kLMDateShowTime) && (flags & kLMDateLongTime)) return icu::DateFormat::kLong;
    if (flags & kLMDateShowTime) return icu::DateFormat::kShort;
    return icu::DateFormat::kNone;
}

// A UniChar string keeps its length in element 0 and its text from element 1, at most 255 units,
// so longer text is cut. With an offset, that many units already in place are kept and counted in
// the length.
void setUStr(UniChar* ustr, const icu::UnicodeString& text, int offset = 0) {
    int32_t n = std::min(text.length(), 255 - offset);
    text.extract(0, n, reinterpret_cast<UChar*>(ustr + 1 + offset));
    ustr[0] = UniChar(n + offset);
}

// "Today", "Yesterday" or "Tomorrow" for a date that many days from now (local calendar days),
// else the name of its day of the week (1 Sunday); the locale's words, capitalised to begin the
// text. Empty when the locale has no words.
icu::UnicodeString dayWord(int64_t daysFromNow, int dayOfWeek) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale::getDefault(), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    if (U_FAILURE(status)) return {};
    UDateDirection direction = UDAT_DIRECTION_PLAIN;
    UDateAbsoluteUnit unit = UDAT_ABSOLUTE_DAY;
    if (daysFromNow == 0) {
        direction = UDAT_DIRECTION_THIS;
    } else if (daysFromNow == -1) {
        direction = UDAT_DIRECTION_LAST;
    } else if (daysFromNow == 1) {
        direction = UDAT_DIRECTION_NEXT;
    } else {
        // The weekday units follow one another from Sunday, so day 4 becomes Sunday + 3,
        // Wednesday. The clamp keeps a bad day number inside the seven.
        unit = UDateAbsoluteUnit(UDAT_ABSOLUTE_SUNDAY + std::clamp(dayOfWeek, 1, 7) - 1);
    }
    icu::UnicodeString word;
    formatter.format(direction, unit, word, status);
    return U_FAILURE(status) ? icu::UnicodeString() : word;
}

}  // namespace

int64_t LMGetGMTDateTime64() { return nowPOSIX() + kLMSecondsFrom1904To1970; }

int64_t LMGetDateTime64() {
    // The clock is read once, so the offset belongs to the same moment it is added to.
    const int64_t now = nowPOSIX();
    return now + zoneOffset(now) + kLMSecondsFrom1904To1970;
}

uint32_t LMGetGMTDateTime(uint32_t* seconds) {
    const uint32_t now = uint32_t(LMGetGMTDateTime64());
    if (seconds) *seconds = now;
    return now;
}

uint32_t LMGetGMTSeconds() { return LMGetGMTDateTime(nullptr); }

uint32_t LMGetDateTime(uint32_t* seconds) {
    const uint32_t local = uint32_t(LMGetDateTime64());
    if (seconds) *seconds = local;
    return local;
}

uint32_t LMLocalToGMTSeconds(uint32_t local, uint32_t* gmt) {
    int64_t asIfGMT = posixOf(local);
    // The offset depends on the GMT moment being sought, so it is looked up twice. In New York on
    // 10 March 2024 the clocks change at 07:00 GMT. Local 04:00 read as GMT falls before that,
    // offset -5 h, guess 09:00. The offset at the guess is -4 h, which gives the right 08:00 GMT.
    int64_t guess = asIfGMT - zoneOffset(asIfGMT);
    uint32_t result = secondsOf(asIfGMT - zoneOffset(guess));
    if (gmt) *gmt = result;
    return result;
}

uint32_t LMGMTToLocalSeconds(uint32_t gmt, uint32_t* local) {
    int64_t posix = posixOf(gmt);
    uint32_t result = secondsOf(posix + zoneOffset(posix));
    if (local) *local = result;
    return result;
}

void LMSecondsToDateRecGMT(uint32_t gmt, LMDateRec* record) {
    if (!record) return;
    time_t t = time_t(posixOf(gmt));
    tm fields{};
    if (localtime_r(&t, &fields)) fill(record, fields);
}

void LMSecondsToDate(uint32_t local, LMDateRec* record) {
    if (!record) return;
    time_t t = time_t(posixOf(local));
    tm fields{};
    // gmtime_r splits the value without a zone, as the offset is already in it; localtime_r would
    // add it a second time.
    if (gmtime_r(&t, &fields)) fill(record, fields);
}

// The inverse of LMSecondsToDate. dayOfWeek is not read, and timegm normalises fields outside
// their range: 32 January becomes 1 February.
void LMDateToSeconds(const LMDateRec* record, uint32_t* local) {
    if (!record || !local) return;
    tm fields{};
    fields.tm_year = record->year - 1900;
    fields.tm_mon = record->month - 1;
    fields.tm_mday = record->day;
    fields.tm_hour = record->hour;
    fields.tm_min = record->minute;
    fields.tm_sec = record->second;
    *local = secondsOf(int64_t(timegm(&fields)));
}

void LMDateToLocalizedUStr(uint32_t seconds, uint32_t flags, UniChar* ustr) {
    if (!ustr) return;
    ustr[0] = 0;
    uint32_t gmt = (flags & kLMDateInputIsLocal) ? LMLocalToGMTSeconds(seconds) : seconds;
    icu::DateFormat::EStyle date = dateStyle(flags), time = timeStyle(flags);
    if (date == icu::DateFormat::kNone && time == icu::DateFormat::kNone) return;
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(date, time, icu::Locale::getDefault()));
    if (!formatter) return;
    icu::UnicodeString text;
    // ICU wants milliseconds since 1970 in GMT and applies the default zone itself, which is why
    // local input was turned into GMT first.
    formatter->format(double(posixOf(gmt)) * 1000.0, text);
    setUStr(ustr, text);
}

void LMDateToRelativeUStr(uint32_t seconds, uint32_t flags, UniChar* ustr) {
    if (!ustr) return;
    ustr[0] = 0;
    bool dayWindow = flags & (kLMDateDayWindow | kLMDateDayWindowAlso);
    bool weekWindow = flags & kLMDateWeekWindow;
    if (!(flags & (kLMDateDayWindow | kLMDateWeekWindow))) {
        LMDateToLocalizedUStr(seconds, flags, ustr);
        return;
    }
    uint32_t local = (flags & kLMDateInputIsLocal) ? seconds : LMGMTToLocalSeconds(seconds);
    uint32_t now = LMGetDateTime();
    int64_t distance = std::abs(int64_t(now) - int64_t(local));
    LMDateRec date{}, today{};
    LMSecondsToDate(local, &date);
    LMSecondsToDate(now, &today);
    // Weekdays of yesterday and tomorrow, wrapping between Saturday (7) and Sunday (1).
    int before = today.dayOfWeek == 1 ? 7 : today.dayOfWeek - 1;
    int after = today.dayOfWeek == 7 ? 1 : today.dayOfWeek + 1;
    bool relative = false;
    // The limit is one second under 49 hours, which can reach over two midnights, so the weekday
    // must also match. At Wednesday 01:00, Monday 23:00 is only 26 hours back but is neither
    // yesterday, today nor tomorrow.
    if (dayWindow && distance <= 176399 &&
        (date.dayOfWeek == today.dayOfWeek || date.dayOfWeek == before || date.dayOfWeek == after))
        relative = true;
    // Just under seven days. A date six days back has the same weekday as tomorrow, so its bare
    // name would be ambiguous; on a Wednesday, last Thursday gets the full date instead.
    if (!relative && weekWindow && distance <= 604799 && !(distance > 176400 && date.dayOfWeek == after))
        relative = true;
    if (!relative) {
        LMDateToLocalizedUStr(local, flags | kLMDateInputIsLocal, ustr);
        return;
    }
    // The day word, then with the time a blank and the time: without the word yesterday's
    // evening would read as today's.
    icu::UnicodeString text = dayWord(int64_t(local / 86400) - int64_t(now / 86400), date.dayOfWeek);
    if (flags & kLMDateShowTime) {
        UStr255 time;
        // The day word stands in for the short date, so that bit is cleared before the time is
        // formatted.
        LMDateToLocalizedUStr(local, (flags | kLMDateInputIsLocal) & ~kLMDateShortDate, time);
        text.append(u' ').append(reinterpret_cast<const UChar*>(time + 1), int32_t(time[0]));
    }
    setUStr(ustr, text);
}

void LMDateToString(LMString& string, uint32_t seconds, uint32_t flags) {
    UStr255 text;
    LMDateToRelativeUStr(seconds, flags, text);
    string = LMString(text);
}

// The network layer's general date reader will take this over; until then the platform's HTTP
// and ISO 8601 readers serve, and a bare day (as the store's cut-off dates are written) is noon GMT.
double LMDateParseAbsoluteTime(const char* text) {
    if (!text) return 0;
    int year = 0, month = 0, day = 0;
    char trailing = 0;
    // The extra %c detects text after the day. "2024-03-05" converts three items and is taken
    // here; "2024-03-05T10:00" converts four and goes on to the readers below.
    if (std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &trailing) == 3) {
        if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
        tm fields{};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        fields.tm_hour = 12;
        return double(timegm(&fields)) - pf::Date::kTimeIntervalBetween1970AndReferenceDate;
    }
    if (auto date = pf::Date::fromRFC1123(text)) return date->timeIntervalSinceReferenceDate();
    if (auto date = pf::Date::fromISO8601(text)) return date->timeIntervalSinceReferenceDate();
    return 0;
}
