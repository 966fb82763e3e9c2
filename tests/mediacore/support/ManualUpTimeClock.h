#pragma once

#include "platform/foundation/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace mctest {

// The platform's manual clock, installed for the object's life.
class ManualUpTimeClock {
public:
    ManualUpTimeClock() : _clock(pf::ManualClock::install()) {}
    // Standing at a wall date of the test's choosing.
    explicit ManualUpTimeClock(pf::Date start) : _clock(pf::ManualClock::install(start)) {}
    ~ManualUpTimeClock() { pf::Clock::setCurrent(nullptr); }
    ManualUpTimeClock(const ManualUpTimeClock&) = delete;
    ManualUpTimeClock& operator=(const ManualUpTimeClock&) = delete;

    void advanceSeconds(double seconds) { _clock->advance(seconds); }
    void advanceMicroseconds(int64_t microseconds) { _clock->advance(double(microseconds) * 1e-6); }

private:
    std::shared_ptr<pf::ManualClock> _clock;
};

// Waits (in real time, bounded) until `condition` holds; for state that other threads reach.
inline bool eventually(const std::function<bool()>& condition, int limitMilliseconds = 5000) {
    for (int waited = 0; waited < limitMilliseconds; ++waited) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

}  // namespace mctest
