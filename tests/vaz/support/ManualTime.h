#pragma once

#include "platform/foundation/Clock.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vaztest {

// A manual box clock for one test, counted in the kernel's milliseconds.
class ManualTime {
public:
    ManualTime() : mClock(pf::ManualClock::install()) {}
    // Starting at `start`, such as the real date, so that certificates made now are valid.
    explicit ManualTime(pf::Date start) : mClock(pf::ManualClock::install(start)) {}
    ~ManualTime() { pf::Clock::setCurrent(nullptr); }
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;

    void advance(uint64_t milliseconds) { mClock->advance(static_cast<double>(milliseconds) / 1000.0); }
    uint64_t monoMs() const { return duzuraz::DURAdiroz::Clock::monoMs(); }
    uint64_t wallMs() const { return duzuraz::DURAdiroz::Clock::wallMs(); }
    int waiters() const { return duzuraz::DURAdiroz::Clock::waiters(); }
    // Whether a thread now waits until that moment of the uptime.
    bool waitingUntil(uint64_t monoMs) const {
        const std::vector<uint64_t> all = duzuraz::DURAdiroz::Clock::deadlines();
        return std::find(all.begin(), all.end(), monoMs) != all.end();
    }

private:
    std::shared_ptr<pf::ManualClock> mClock;
};

}  // namespace vaztest
