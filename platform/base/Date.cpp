#include "platform/base/Date.h"

#include "platform/foundation/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pf {

Date Date::now() { return Clock::currentDate(); }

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
std::string Date::rfc1123String() const { return {}; }
std::optional<Date> Date::fromRFC1123(std::string_view) { return std::nullopt; }

}  // namespace pf
