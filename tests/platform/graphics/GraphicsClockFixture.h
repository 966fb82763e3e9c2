#pragma once

#include "platform/graphics/AnimationScheduler.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Transaction.h"

#include <gtest/gtest.h>

// Stands the animation clock still for a test; advance() moves it and runs the due reports.
class GraphicsClockTest : public testing::Test {
protected:
    void SetUp() override {
        now() = 1000;
        pf::setGraphicsNowFunction([] { return now(); });
    }
    void TearDown() override {
        pf::Transaction::flush();
        pf::setGraphicsNowFunction(nullptr);
    }

    static double& now() {
        static double value = 1000;
        return value;
    }
    void advance(double seconds) {
        now() += seconds;
        pf::AnimationScheduler::shared().tick();
    }
};
