#pragma once

#include "mediacore/runtime/LMUpTime.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace mctest {

// Up-time that moves only when the test advances it; installed for the object's life.
class ManualUpTimeClock final : public LMClock {
public:
    ManualUpTimeClock() { LMSetClock(this); }
    ~ManualUpTimeClock() override { LMSetClock(nullptr); }

    int64_t upTimeMicroseconds() const override { return _now.load(); }
    bool advancesByItself() const override { return false; }
    void advanceSeconds(double seconds) { _now.fetch_add(int64_t(seconds * 1e6)); }
    void advanceMicroseconds(int64_t microseconds) { _now.fetch_add(microseconds); }

private:
    std::atomic<int64_t> _now{1000000};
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
