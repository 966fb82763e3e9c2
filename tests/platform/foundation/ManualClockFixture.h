#pragma once

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <memory>

// Installs a manual clock for the test and puts the system clock back afterwards.
class ManualClockTest : public testing::Test {
protected:
    void SetUp() override { clock = pf::ManualClock::install(pf::Date(1000)); }
    void TearDown() override { pf::Clock::setCurrent(nullptr); }

    pf::Date in(double seconds) const { return clock->date().dateByAddingTimeInterval(seconds); }

    std::shared_ptr<pf::ManualClock> clock;
};
