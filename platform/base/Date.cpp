/*
 * Converts between Date and its ISO 8601 and HTTP text forms, doing the calendar arithmetic
 * itself, without the C library's time zone or locale-dependent formatting. Parsing runs a Reader
 * over the text into a Fields, which dateFromFields() range-checks and turns into seconds by way
 * of daysFromCivil(). Writing goes the other way: the seconds are split into whole days and a time
 * of day, and civilFromDays() names the day. Both directions work in UTC, and a parsed zone offset
 * is taken off before the Date is made.
 */
#include "platform/base/Date.h"

#include "platform/foundation/Clock.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pf {

namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor; yoe
    // below then stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Turns the month into March = 0 to February = 11; adding -3 to an unsigned month wraps round
    // to the right value. 1 March gives day 0 and 29 February gives 337 + 28 = 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date has era
    // 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

// The inverse of daysFromCivil(), also for days before 1970. Day 0 gives era 4, yoe 369, doy 306
// and mp 10, hence 1 January, and the year goes up by one to 1970 because January closes the
// March-based year.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365; otherwise the last days of a
    // long era would be counted into a later year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {int64_t(yoe) + era * 400 + (m <= 2), m, d};
}

// The month must be 1 to 12, as it indexes the table unchecked. Century years are leap only when
// divisible by 400: 2000 is, 1900 is not.
unsigned daysInMonth(int64_t year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Gathers what a parser has read. The defaults stand for parts the text may leave out, so a date
// with no clock or zone becomes midnight UTC.
struct Fields {
    int64_t year = 0;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    int offsetSeconds = 0;  // east of UTC
};

// The month is tested before daysInMonth() is called, and || stops there, which keeps the table
// index in range.
std::optional<Date> dateFromFields(const Fields& f) {
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month))
        return std::nullopt;
    // A leap second (60) reads as the first second of the next minute.
    if (f.hour > 23 || f.minute > 59 || f.second > 60) return std::nullopt;
    // The offset is subtracted because it is east of UTC: 12:00 at +02:00 is 10:00 UTC.
    double unix = double(daysFromCivil(f.year, f.month, f.day)) * 86400.0 + f.hour * 3600.0 +
                  f.minute * 60.0 + f.second + f.fraction - f.offsetSeconds;
    return Date::dateWithTimeIntervalSince1970(unix);
}

// A small reading cursor; every read answers false instead of running past the end.
class Reader {
public:
    explicit Reader(std::string_view text) : _s(text) {}
    bool atEnd() const { return _i == _s.size(); }
    char peek() const { return atEnd() ? '\0' : _s[_i]; }
    bool skip(char c) {
        if (peek() != c) return false;
        ++_i;
        return true;
    }
    void skipSpaces() {
        while (peek() == ' ') ++_i;
    }
    // Between min and max digits.
    bool digits(size_t min, size_t max, unsigned& out) {
        size_t start = _i;
        uint64_t v = 0;
        // Stops after max digits and leaves further ones unread, so an overlong number fails at
        // the next separator or atEnd(). Callers ask for at most four digits, which fits unsigned.
        // On failure the cursor is not moved back; the parsers give up instead of retrying.
        while (_i < _s.size() && _i - start < max && _s[_i] >= '0' && _s[_i] <= '9')
            v = v * 10 + unsigned(_s[_i++] - '0');
        if (_i - start < min) return false;
        out = unsigned(v);
        return true;
    }
    // One of `names` (case-insensitive, whole word); its index or -1.
    int word(const char* const* names, int count) {
        // Takes the whole run of letters before comparing, so "Monday" does not pass for "Mon".
        // The cast keeps negative char values out of isalpha().
        size_t start = _i;
        while (_i < _s.size() && std::isalpha(static_cast<unsigned char>(_s[_i]))) ++_i;
        std::string_view w = _s.substr(start, _i - start);
        for (int k = 0; k < count; ++k) {
            if (w.size() == std::strlen(names[k]) && strncasecmp(w.data(), names[k], w.size()) == 0)
                return k;
        }
        return -1;
    }
    // "HH:MM:SS"
    bool clock(Fields& f) {
        return digits(2, 2, f.hour) && skip(':') && digits(2, 2, f.minute) && skip(':') &&
               digits(2, 2, f.second);
    }
    // "GMT", "UTC", "Z", or a numeric "+HHMM" offset, then the end of the text.
    bool httpZone(Fields& f) {
        skipSpaces();
        static const char* const names[] = {"GMT", "UTC", "UT", "Z"};
        // Named zones leave the offset at 0. No colon is allowed in a numeric one: "+01:00" is
        // read as one hour, and the ":00" left over then fails atEnd().
        if (peek() == '+' || peek() == '-') {
            if (!numericOffset(f, false)) return false;
        } else if (word(names, 4) < 0) {
            return false;
        }
        skipSpaces();
        return atEnd();
    }
    // "+HH", "+HHMM" or "+HH:MM".
    bool numericOffset(Fields& f, bool allowColon) {
        // The sign is noted before skip() consumes it. "-0530" gives -(5 * 3600 + 30 * 60) =
        // -19800.
        int sign = peek() == '-' ? -1 : 1;
        if (!skip('+') && !skip('-')) return false;
        unsigned h = 0, m = 0;
        if (!digits(2, 2, h)) return false;
        if (allowColon && skip(':')) {
            if (!digits(2, 2, m)) return false;
        } else if (!atEnd() && peek() >= '0' && peek() <= '9') {
            if (!digits(2, 2, m)) return false;
        }
        if (h > 23 || m > 59) return false;
        f.offsetSeconds = sign * int(h * 3600 + m * 60);
        return true;
    }

    // Does no bounds check, so call it only for characters that peek() has already shown to be
    // there.
    void advance(size_t n) { _i += n; }

private:
    std::string_view _s;
    size_t _i = 0;
};

int64_t twoDigitYear(unsigned yy) { return yy < 51 ? 2000 + yy : 1900 + yy; }

// The day name has to be a known one but is not compared with the date.
std::optional<Date> parseRFC1123(std::string_view text) {
    Reader r(text);
    Fields f;
    if (r.word(kDayNames, 7) < 0 || !r.skip(',')) return std::nullopt;
    r.skipSpaces();
    unsigned day = 0, year = 0;
    if (!r.digits(1, 2, day)) return std::nullopt;
    r.skipSpaces();
    int month = r.word(kMonthNames, 12);
    if (month < 0) return std::nullopt;
    r.skipSpaces();
    if (!r.digits(4, 4, year)) return std::nullopt;
    r.skipSpaces();
    if (!r.clock(f) || !r.httpZone(f)) return std::nullopt;
    f.year = year;
    f.month = unsigned(month + 1);
    f.day = day;
    return dateFromFields(f);
}

std::optional<Date> parseRFC850(std::string_view text) {
    Reader r(text);
    Fields f;
    if (r.word(kLongDayNames, 7) < 0 || !r.skip(',')) return std::nullopt;
    r.skipSpaces();
    unsigned day = 0, year = 0;
    if (!r.digits(2, 2, day) || !r.skip('-')) return std::nullopt;
    int month = r.word(kMonthNames, 12);
    if (month < 0 || !r.skip('-') || !r.digits(2, 2, year)) return std::nullopt;
    r.skipSpaces();
    if (!r.clock(f) || !r.httpZone(f)) return std::nullopt;
    f.year = twoDigitYear(year);
    f.month = unsigned(month + 1);
    f.day = day;
    return dateFromFields(f);
}

// This form puts the year after the clock and has no zone, so the offset stays 0. skipSpaces()
// copes with a space-padded day such as "Jan  1".
std::optional<Date> parseAsctime(std::string_view text) {
    Reader r(text);
    Fields f;
    if (r.word(kDayNames, 7) < 0) return std::nullopt;
    r.skipSpaces();
    int month = r.word(kMonthNames, 12);
    if (month < 0) return std::nullopt;
    r.skipSpaces();
    unsigned day = 0, year = 0;
    if (!r.digits(1, 2, day)) return std::nullopt;
    r.skipSpaces();
    if (!r.clock(f)) return std::nullopt;
    r.skipSpaces();
    if (!r.digits(4, 4, year)) return std::nullopt;
    r.skipSpaces();
    if (!r.atEnd()) return std::nullopt;
    f.year = year;
    f.month = unsigned(month + 1);
    f.day = day;
    return dateFromFields(f);
}

}  // namespace

// Replaced by the foundation's clock once it exists.
Date Date::now() { return Clock::currentDate(); }

std::string Date::iso8601String() const {
    double unix = timeIntervalSince1970();
    // The bound also keeps unix * 1000 within int64_t for llround().
    if (!std::isfinite(unix) || std::fabs(unix) > 1e15) return "(invalid date)";
    // Whole milliseconds first, so that 0.9996 s becomes the next second rather than ".1000".
    int64_t ms = std::llround(unix * 1000.0);
    // Rounds down for negative values, so the remainder is never negative: -1 ms becomes second -1
    // and 999 ms, printed as 23:59:59.999 on 1969-12-31. The split into days below does the same.
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int64_t millis = ms - seconds * 1000;
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t inDay = seconds - days * 86400;
    Civil c = civilFromDays(days);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(c.year),
                  c.month, c.day, int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60));
    std::string out = buf;
    if (millis) {
        std::snprintf(buf, sizeof buf, ".%03d", int(millis));
        out += buf;
    }
    return out + "Z";
}

std::optional<Date> Date::fromISO8601(std::string_view text) {
    Reader r(text);
    Fields f;
    unsigned year = 0;
    if (!r.digits(4, 4, year) || !r.skip('-') || !r.digits(2, 2, f.month) || !r.skip('-') ||
        !r.digits(2, 2, f.day))
        return std::nullopt;
    f.year = year;
    if (r.atEnd()) return dateFromFields(f);  // a date alone is midnight UTC
    if (!r.skip('T') && !r.skip('t') && !r.skip(' ')) return std::nullopt;
    if (!r.digits(2, 2, f.hour) || !r.skip(':') || !r.digits(2, 2, f.minute)) return std::nullopt;
    if (r.skip(':')) {
        if (!r.digits(2, 2, f.second)) return std::nullopt;
        if (r.skip('.') || r.skip(',')) {
            // Adds digit by digit, so ".25" is 0.2 + 0.05. The number of digits is free, but a
            // separator with none after it is refused.
            double scale = 0.1;
            size_t count = 0;
            while (r.peek() >= '0' && r.peek() <= '9') {
                f.fraction += (r.peek() - '0') * scale;
                scale /= 10;
                r.advance(1);
                ++count;
            }
            if (!count) return std::nullopt;
        }
    }
    // Text without a zone is taken as UTC.
    if (r.skip('Z') || r.skip('z')) {
    } else if (r.peek() == '+' || r.peek() == '-') {
        if (!r.numericOffset(f, true)) return std::nullopt;
    }
    if (!r.atEnd()) return std::nullopt;
    return dateFromFields(f);
}

std::string Date::rfc1123String() const {
    double unix = timeIntervalSince1970();
    if (!std::isfinite(unix) || std::fabs(unix) > 1e15) return "(invalid date)";
    // Drops the fraction by rounding down, also before 1970, whereas iso8601String() rounds to the
    // nearest millisecond.
    int64_t seconds = int64_t(std::floor(unix));
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t inDay = seconds - days * 86400;
    Civil c = civilFromDays(days);
    // days % 7 lies between -6 and 6, so adding 11 keeps it positive. Day 0 gives 11 % 7 = 4,
    // Thursday, and day -1 gives 3, Wednesday.
    int weekday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02u %s %04lld %02d:%02d:%02d GMT", kDayNames[weekday], c.day,
                  kMonthNames[c.month - 1], static_cast<long long>(c.year), int(inDay / 3600),
                  int(inDay / 60 % 60), int(inDay % 60));
    return buf;
}

std::optional<Date> Date::fromRFC1123(std::string_view text) {
    // Each attempt reads from the start with its own Reader. The forms exclude one another by the
    // length of the day name and the comma after it, so the order does not change the result.
    if (auto d = parseRFC1123(text)) return d;
    if (auto d = parseRFC850(text)) return d;
    return parseAsctime(text);
}

}  // namespace pf
