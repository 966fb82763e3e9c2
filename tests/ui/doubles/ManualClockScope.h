#pragma once

#include "platform/foundation/Clock.h"

#include <memory>

// A manual clock installed for the scope's lifetime; the system clock comes back afterwards.
class ManualClockScope {
public:
    ManualClockScope() : _clock(pf::ManualClock::install()) {}
    ~ManualClockScope() { pf::Clock::setCurrent(nullptr); }
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    pf::ManualClock* operator->() const { return _clock.get(); }
    void advance(double seconds) { _clock->advance(seconds); }

private:
    std::shared_ptr<pf::ManualClock> _clock;
};
