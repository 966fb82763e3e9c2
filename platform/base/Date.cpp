#include "platform/base/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pf {

// Replaced by the foundation's clock once it exists.
Date Date::now() {
    using namespace std::chrono;
    double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return dateWithTimeIntervalSince1970(unix);
}

std::string Date::iso8601String() const {
    double unix = timeIntervalSince1970();
    double whole = std::floor(unix);
    time_t t = time_t(whole);
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string out = buf;
    double fraction = unix - whole;
    if (fraction > 0) {
        char frac[16];
        std::snprintf(frac, sizeof frac, "%.3f", fraction);
        out += frac + 1;  // skip the leading 0
    }
    return out + "Z";
}

std::optional<Date> Date::fromISO8601(std::string_view) { return std::nullopt; }
std::string Date::rfc1123String() const {
    time_t t = time_t(std::floor(timeIntervalSince1970()));
    struct tm tm {};
    gmtime_r(&t, &tm);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Reads the date out of its tokens rather than by one fixed pattern (the way RFC 6265 section
// 5.1.1 reads cookie dates), so the RFC 1123, RFC 850 and asctime forms all parse: a time
// "hh:mm:ss", a day of one or two digits, a month name and a year of two to four digits.
std::optional<Date> Date::fromRFC1123(std::string_view text) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '-' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '-' && text[i] != '\t') ++i;
        std::string_view token = text.substr(start, i - start);
        if (token.empty()) continue;
        int h, m, s;
        char tail;
        std::string tokenText(token);
        if (hour < 0 && token.find(':') != std::string_view::npos) {
            if (std::sscanf(tokenText.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return std::nullopt;
            hour = h, minute = m, second = s;
        } else if (isDigit(token[0])) {
            for (char c : token)
                if (!isDigit(c)) return std::nullopt;
            int value = std::atoi(tokenText.c_str());
            if (day < 0 && token.size() <= 2)
                day = value;
            else if (year < 0 && token.size() >= 2 && token.size() <= 4)
                year = token.size() == 2 ? (value < 70 ? 2000 + value : 1900 + value) : value;
            else
                return std::nullopt;
        } else if (month < 0 && token.size() >= 3) {
            std::string prefix;
            for (char c : token.substr(0, 3)) prefix += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            for (int k = 0; k < 12; ++k)
                if (prefix == kMonths[k])
                    month = k;
        }
    }
    if (hour < 0 || day < 1 || day > 31 || month < 0 || year < 1601 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    time_t t = timegm(&tm);
    if (tm.tm_mday != day) return std::nullopt;  // 31 February and the like
    return dateWithTimeIntervalSince1970(double(t));
}

}  // namespace pf
