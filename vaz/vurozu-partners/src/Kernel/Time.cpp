/*
 * Reads the box clock into Time values and prints a Time as five colon-separated fields, days
 * first and without zero padding: 90061001 ms prints as 1:1:1:1:1.
 */
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <cstdio>

namespace duzuraz::DURAdiroz {

Time Time::now() { return fromMs(Clock::wallMs()); }

Time Time::mono() { return fromMs(Clock::monoMs()); }

std::string Time::text() const {
    char buffer[64];
    const unsigned long long total = mMs;
    std::snprintf(buffer, sizeof buffer, "%llu:%llu:%llu:%llu:%llu", total / 86400000ull,
                  total / 3600000ull % 24, total / 60000ull % 60, total / 1000ull % 60,
                  total % 1000ull);
    return buffer;
}

}  // namespace duzuraz::DURAdiroz
