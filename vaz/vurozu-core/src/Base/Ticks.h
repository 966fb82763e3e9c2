#pragma once

#include <cstdint>

namespace duzuraz {

// A media time with its unit. Play positions and durations travel in this form between the
// session, the subtitle side and the play-data persistor.
struct Ticks {
    enum Unit : uint32_t {
        kUnitFiveHundredths = 0,  // 1/500 s
        kUnitMilliseconds = 1,
        kUnit90kHz = 2,           // 1/90000 s
        kUnit100ns = 3,
    };

    bool valid = false;
    uint64_t value = 0;
    uint32_t unit = kUnitMilliseconds;

    Ticks() = default;
    Ticks(bool valid, uint64_t value, uint32_t unit) : valid(valid), value(value), unit(unit) {}

    // Kept 64-bit all the way: a 32-bit result wraps after seven weeks of milliseconds. A unit
    // without a rate converts to 0.
    uint64_t toMilliseconds() const {
        switch (unit) {
        case kUnitMilliseconds: return value;
        case kUnitFiveHundredths: return value * 1000 / 500;
        case kUnit90kHz: return value * 1000 / 90000;
        case kUnit100ns: return value * 1000 / 10000000;
        default: return 0;
        }
    }

    bool operator==(const Ticks& other) const = default;
};

}  // namespace duzuraz
