#pragma once

#include "platform/foundation/Clock.h"
#include "platform/graphics/AnimationScheduler.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Transaction.h"

#include <gtest/gtest.h>

#include <memory>

// Stands the clock still for a test. now() reads and sets the animation time; advance() moves it
// and runs the reports that became due.
class GraphicsClockTest : public testing::Test {
protected:
    // Reads and moves the manual clock like a variable: `now() += 0.5`.
    class Now {
    public:
        explicit Now(pf::ManualClock* clock) : _clock(clock) {}
        operator double() const { return _clock->uptime(); }
        Now& operator=(double t) {
            _clock->advance(t - _clock->uptime());
            return *this;
        }
        Now& operator+=(double seconds) {
            _clock->advance(seconds);
            return *this;
        }

    private:
        pf::ManualClock* _clock;
    };

    void SetUp() override { clock = pf::ManualClock::install(pf::Date(1000)); }
    void TearDown() override {
        pf::Transaction::flush();
        pf::Clock::setCurrent(nullptr);
    }

    Now now() { return Now(clock.get()); }
    void advance(double seconds) {
        clock->advance(seconds);
        pf::AnimationScheduler::shared().tick();
    }

    std::shared_ptr<pf::ManualClock> clock;
};
