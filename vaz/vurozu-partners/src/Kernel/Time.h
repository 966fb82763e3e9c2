#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::DURAdiroz {

// A count of milliseconds: a point on one of the clocks, or a duration. As a time-out, 0 means
// no limit.
class Time {
public:
    Time(uint64_t days = 0, uint64_t hours = 0, uint64_t minutes = 0, uint64_t seconds = 0,
         uint64_t milliseconds = 0)
        : mMs(days * 86400000ull + hours * 3600000ull + minutes * 60000ull + seconds * 1000ull +
              milliseconds) {}

    static Time fromMs(uint64_t milliseconds) { return Time(0, 0, 0, 0, milliseconds); }

    // The box clock's wall time (milliseconds since the epoch) and its monotonic uptime in
    // milliseconds, so that a test's manual clock drives them.
    static Time now();
    static Time mono();

    uint64_t ms() const { return mMs; }
    // "days:hours:minutes:seconds:milliseconds".
    std::string text() const;

    friend bool operator==(const Time&, const Time&) = default;
    friend auto operator<=>(const Time&, const Time&) = default;
    Time operator+(const Time& other) const { return fromMs(mMs + other.mMs); }
    // Saturates at 0: a deadline in the past is a zero delay, never a huge one.
    Time operator-(const Time& other) const { return fromMs(mMs > other.mMs ? mMs - other.mMs : 0); }

private:
    uint64_t mMs;
};

}  // namespace duzuraz::DURAdiroz
