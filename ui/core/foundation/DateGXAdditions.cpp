/*
 * Builds dates from calendar fields and turns dates into text for the screen, with ICU doing the
 * locale's formatting. Fixed formats are opened on first use and kept for the whole process, each
 * with a mutex that formatWith() holds while formatting. Questions about days and years are
 * answered from the local calendar. Failures in ICU show up as an empty string or a default
 * pf::Date, not as an exception.
 */
#include "ui/core/foundation/DateGXAdditions.h"

#include "platform/base/Format.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <ctime>
#include <memory>
#include <mutex>

namespace {

// ICU counts milliseconds since 1970, pf::Date seconds.
UDate icuDate(pf::Date date) { return date.timeIntervalSince1970() * 1000.0; }

std::string toUTF8(const UChar* text, int32_t length) {
    // A UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
    // units, so the buffer always suffices. For 5 units it has 16 bytes, one of them for the
    // terminator.
    std::string out(size_t(length) * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), int32_t(out.size()), &written, text, length, &status);
    if (U_FAILURE(status)) return {};
    out.resize(size_t(written));
    return out;
}

std::u16string toUTF16(const std::string& text) {
    // UTF-8 never has fewer bytes than the same text has UTF-16 units, so the byte count is a
    // sufficient size. Malformed UTF-8 makes the conversion fail and gives "".
    std::u16string out(text.size() + 1, u'\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &written, text.data(),
                  int32_t(text.size()), &status);
    if (U_FAILURE(status)) return {};
    out.resize(size_t(written));
    return out;
}

struct FormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};
using Formatter = std::unique_ptr<UDateFormat, FormatCloser>;

// The time style comes first, as in udat_open(); UDAT_NONE leaves that half out. The locale and
// time zone are the defaults at the moment of opening, and a formatter that is kept goes on using
// them.
Formatter styleFormatter(UDateFormatStyle time, UDateFormatStyle date) {
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = udat_open(time, date, uloc_getDefault(), nullptr, 0, nullptr, 0, &status);
    return Formatter(U_SUCCESS(status) ? format : nullptr);
}

Formatter patternFormatter(const std::string& pattern) {
    std::u16string pattern16 = toUTF16(pattern);
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, uloc_getDefault(), nullptr, 0,
                                    reinterpret_cast<const UChar*>(pattern16.data()),
                                    int32_t(pattern16.size()), &status);
    return Formatter(U_SUCCESS(status) ? format : nullptr);
}

// Formatters are made once; ICU formatters are not safe to use from two threads at once.
std::string formatWith(UDateFormat* format, std::mutex& lock, pf::Date date) {
    // A formatter that could not be opened is stored as null and yields "" here, so callers need
    // no check of their own.
    if (!format) return {};
    std::lock_guard guard(lock);
    // Text longer than 128 units is reported by ICU as an overflow error and comes back as "", not
    // cut short.
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = udat_format(format, icuDate(date), buffer, 128, nullptr, &status);
    if (U_FAILURE(status)) return {};
    return toUTF8(buffer, length);
}

// Days since 1970-01-01 of the date's local calendar day.
long localDayNumber(pf::Date date) {
    time_t seconds = time_t(date.timeIntervalSince1970());
    struct tm local {};
    localtime_r(&seconds, &local);
    int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
    // Years are counted from March, which puts the leap day at the very end of a year. January and
    // February belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative years too.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Day of the year from March 1, where the 153 stands for the days in each five-month group
    // from March.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
    // 719468 gives 0.
    return era * 146097 + doe - 719468;
}

int localYear(pf::Date date) {
    time_t seconds = time_t(date.timeIntervalSince1970());
    struct tm local {};
    localtime_r(&seconds, &local);
    return local.tm_year + 1900;
}

}  // namespace

pf::Date dateFromYearMonthDayHourMinuteSecondTimeZone(int year, int month, int day, int hour,
                                                       int minute, int second,
                                                       const std::string& timeZone) {
    std::u16string zone = toUTF16(timeZone);
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(reinterpret_cast<const UChar*>(zone.data()), int32_t(zone.size()),
                                    "en_US@calendar=gregorian", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status)) return pf::Date();
    // A new calendar holds the current time; without clearing, its milliseconds would remain in
    // the result.
    ucal_clear(calendar);
    // ICU numbers months from 0, so June is passed as 5. The calendar is lenient by default:
    // January 32 becomes February 1.
    ucal_setDateTime(calendar, year, month - 1, day, hour, minute, second, &status);
    UDate millis = ucal_getMillis(calendar, &status);
    // Closed before the status is looked at, so that a failure does not leak the calendar.
    ucal_close(calendar);
    if (U_FAILURE(status)) return pf::Date();
    return pf::Date::dateWithTimeIntervalSince1970(millis / 1000.0);
}

bool isToday(pf::Date date) { return localDayNumber(date) == localDayNumber(pf::Date::now()); }
// Calendar days are compared, not spans of 24 hours: at 00:10, a date at 23:50 twenty minutes
// earlier is yesterday. Day numbers run on across months and years, so December 31 and January 1
// differ by 1 as well.
bool isYesterday(pf::Date date) { return localDayNumber(pf::Date::now()) == localDayNumber(date) + 1; }
bool isTomorrow(pf::Date date) { return localDayNumber(date) == localDayNumber(pf::Date::now()) + 1; }

std::string stringForMonthDayFormat() {
    static const std::string pattern = [] {
        Formatter shortDate = styleFormatter(UDAT_NONE, UDAT_SHORT);
        if (!shortDate) return std::string("M/d");
        UChar buffer[64];
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = udat_toPattern(shortDate.get(), false, buffer, 64, &status);
        std::string text = U_SUCCESS(status) ? toUTF8(buffer, length) : "M/d";
        size_t month = text.find('M');
        if (month == std::string::npos) month = text.find('m');
        size_t dayField = text.find('d');
        if (dayField == std::string::npos) dayField = text.find('e');
        // Only the order of the two fields is taken from the locale's short date. "dd/MM/y" has
        // the day at 0 and the month at 3 and gives "d/M"; "M/d/yy" gives "M/d".
        return std::string(dayField < month ? "d/M" : "M/d");
    }();
    return pattern;
}

std::string stringForDisplayingMonthDayYear(pf::Date date) {
    static Formatter* format = new Formatter(styleFormatter(UDAT_NONE, UDAT_SHORT));
    static std::mutex* lock = new std::mutex;
    return formatWith(format->get(), *lock, date);
}

// The lock belongs to the formatter, so threads sharing one take turns while separate formatters
// do not wait for each other.
struct GXDateSkeletonFormatter::State {
    Formatter format;
    mutable std::mutex lock;
};

GXDateSkeletonFormatter::GXDateSkeletonFormatter(const std::string& skeleton, const std::string& locale,
                                                 const std::string& timeZone)
    : _state(std::make_unique<State>()) {
    std::string icuLocale = locale;
    for (char& c : icuLocale)
        if (c == '-') c = '_';
    // Points into icuLocale, which must stay unchanged until udat_open() below has used it.
    const char* localeID = icuLocale.empty() ? uloc_getDefault() : icuLocale.c_str();
    // The locale's best pattern for the fields the skeleton names.
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(localeID, &status);
    // Leaving early keeps the format null, and stringFromDate() then returns "".
    if (U_FAILURE(status)) return;
    std::u16string skeleton16 = toUTF16(skeleton);
    UChar pattern[128];
    // The skeleton names fields, not their order: "MMMd" becomes "MMM d" in US English and "d.
    // MMM" in German.
    int32_t length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton16.data()),
                                           int32_t(skeleton16.size()), pattern, 128, &status);
    udatpg_close(generator);
    if (U_FAILURE(status)) return;
    std::u16string zone = toUTF16(timeZone);
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, localeID,
                                    timeZone.empty() ? nullptr : reinterpret_cast<const UChar*>(zone.data()),
                                    timeZone.empty() ? 0 : int32_t(zone.size()), pattern, length, &status);
    _state->format = Formatter(U_SUCCESS(status) ? format : nullptr);
}

GXDateSkeletonFormatter::~GXDateSkeletonFormatter() = default;

std::string GXDateSkeletonFormatter::stringFromDate(pf::Date date) const {
    return formatWith(_state->format.get(), _state->lock, date);
}

std::string stringFromDateWithSkeleton(pf::Date date, const std::string& skeleton) {
    // Opens a pattern generator and a formatter on every call. To format many dates alike, keep
    // one GXDateSkeletonFormatter.
    return GXDateSkeletonFormatter(skeleton, "", "").stringFromDate(date);
}

std::string stringForDisplayingTime12H(pf::Date date) {
    // The locale's short time style decides between 12 and 24 hours, so a German locale shows
    // 24-hour times.
    static Formatter* format = new Formatter(styleFormatter(UDAT_SHORT, UDAT_NONE));
    static std::mutex* lock = new std::mutex;
    return formatWith(format->get(), *lock, date);
}

std::string stringForReleaseDateDisplay(pf::Date date) { return std::to_string(localYear(date)); }

std::string stringForGeneralDisplay(pf::Date date) {
    if (isToday(date)) return GXLocalizedString("TodayDate");
    // Tested before the year, so on January 1 the day before is still shown as yesterday and not
    // as a date of last year.
    if (isYesterday(date)) return GXLocalizedString("YesterdayDate");
    if (localYear(date) == localYear(pf::Date::now())) {
        // The year is left out for dates of the current local year, later ones included: March 5
        // reads "3/5" under "M/d".
        static Formatter* format = new Formatter(patternFormatter(stringForMonthDayFormat()));
        static std::mutex* lock = new std::mutex;
        return formatWith(format->get(), *lock, date);
    }
    return stringForDisplayingMonthDayYear(date);
}

std::string stringFromDateForTVShows(pf::Date date) { return stringForGeneralDisplay(date); }

std::string expiryDescription(pf::Date date) {
    double remaining = date.timeIntervalSinceDate(pf::Date::now());
    if (remaining < 0) return GXLocalizedString("Expired");
    // The limits keep each inserted count at 2 or more, with fractions cut off: 200000 seconds
    // give 2 days, exactly 172800 give 48 hours, and 7201 give 2 hours.
    if (remaining > 172800) return pf::format(GXLocalizedString("ExpiresInDays"), long(remaining / 86400));
    if (remaining > 7200) return pf::format(GXLocalizedString("ExpiresInHours"), long(remaining / 3600));
    // Exactly 7200 seconds still count as an hour, while exactly 3600 go on to the next test and
    // read as 60 minutes.
    if (remaining > 3600) return GXLocalizedString("ExpiresInAnHour");
    if (remaining >= 120) return pf::format(GXLocalizedString("ExpiresInMinutes"), long(remaining / 60));
    // Reached from 0 up to just under 120 seconds.
    return GXLocalizedString("ExpiresInMinute");
}
