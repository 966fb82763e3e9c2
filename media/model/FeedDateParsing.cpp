#include "media/model/FeedDateParsing.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view text) : _s(text) {}
    bool atEnd() const { return _i >= _s.size(); }
    char peek() const { return atEnd() ? '\0' : _s[_i]; }
    void skipSpaces() {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(_s[_i]))) ++_i;
    }
    bool skip(char c) {
        if (peek() != c) return false;
        ++_i;
        return true;
    }
    std::string_view letters() {
        size_t start = _i;
        while (!atEnd() && std::isalpha(static_cast<unsigned char>(_s[_i]))) ++_i;
        return _s.substr(start, _i - start);
    }
    // Between min and max digits; the count read goes to *count.
    bool number(size_t min, size_t max, unsigned& out, size_t* count = nullptr) {
        size_t start = _i;
        unsigned value = 0;
        while (!atEnd() && _i - start < max && std::isdigit(static_cast<unsigned char>(_s[_i])))
            value = value * 10 + unsigned(_s[_i++] - '0');
        if (count) *count = _i - start;
        if (_i - start < min) return false;
        out = value;
        return true;
    }
    size_t position() const { return _i; }
    void rewind(size_t position) { _i = position; }

private:
    std::string_view _s;
    size_t _i = 0;
};

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

bool sameWord(std::string_view word, const char* name) {
    return word.size() == std::strlen(name) && strncasecmp(word.data(), name, word.size()) == 0;
}

int indexOf(std::string_view word, const char* const* shortNames, const char* const* longNames,
            int count) {
    for (int i = 0; i < count; ++i) {
        if (sameWord(word, shortNames[i]) || sameWord(word, longNames[i])) return i;
    }
    return -1;
}

// Minutes east of UTC for the zone names RFC 822 allows.
bool namedZoneOffset(std::string_view name, int& minutes) {
    struct Zone {
        const char* name;
        int hours;
    };
    static const Zone zones[] = {{"GMT", 0},  {"UT", 0},   {"UTC", 0},  {"Z", 0},
                                 {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
                                 {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    for (const auto& zone : zones) {
        if (sameWord(name, zone.name)) {
            minutes = zone.hours * 60;
            return true;
        }
    }
    return false;
}

std::optional<pf::Date> rfc822Date(std::string_view text) {
    Cursor c(text);
    c.skipSpaces();
    size_t start = c.position();
    std::string_view word = c.letters();
    if (!word.empty()) {
        if (indexOf(word, kDays, kLongDays, 7) < 0) return std::nullopt;
        c.skip(',');
        c.skipSpaces();
    } else {
        c.rewind(start);
    }

    unsigned day = 0, year = 0, hour = 0, minute = 0, second = 0;
    size_t yearDigits = 0;
    if (!c.number(1, 2, day)) return std::nullopt;
    c.skipSpaces();
    int month = indexOf(c.letters(), kMonths, kLongMonths, 12);
    if (month < 0) return std::nullopt;
    c.skipSpaces();
    if (!c.number(2, 4, year, &yearDigits) || yearDigits == 3) return std::nullopt;
    // Two-digit years as RFC 2822 reads them: 00-49 are 2000-2049, 50-99 are 1950-1999.
    if (yearDigits == 2) year += year < 50 ? 2000 : 1900;
    c.skipSpaces();
    if (!c.number(2, 2, hour) || !c.skip(':') || !c.number(2, 2, minute)) return std::nullopt;
    if (c.skip(':') && !c.number(2, 2, second)) return std::nullopt;
    c.skipSpaces();

    int offsetMinutes = 0;
    if (c.peek() == '+' || c.peek() == '-') {
        int sign = c.peek() == '-' ? -1 : 1;
        c.skip(c.peek());
        unsigned hhmm = 0;
        size_t digits = 0;
        if (!c.number(4, 4, hhmm, &digits) || hhmm % 100 > 59 || hhmm / 100 > 23) return std::nullopt;
        offsetMinutes = sign * int(hhmm / 100 * 60 + hhmm % 100);
    } else if (!c.atEnd()) {
        if (!namedZoneOffset(c.letters(), offsetMinutes)) return std::nullopt;
    }
    c.skipSpaces();
    if (!c.atEnd()) return std::nullopt;

    // The platform reader checks the calendar; the weekday it needs is not checked against the
    // date, so any one serves.
    int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    std::string canonical =
        pf::format("Mon, %02u %s %04u %02u:%02u:%02u %s%02d%02d", day, kMonths[month], year, hour,
                   minute, second, offsetMinutes < 0 ? "-" : "+", absolute / 60, absolute % 60);
    return pf::Date::fromRFC1123(canonical);
}

}  // namespace

std::optional<pf::Date> dateFromFeedText(std::string_view text) {
    std::string trimmed = pf::trim(text);
    if (trimmed.empty()) return std::nullopt;
    if (auto date = pf::Date::fromISO8601(trimmed)) return date;
    return rfc822Date(trimmed);
}
