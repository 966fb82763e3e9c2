#pragma once

#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

// Gives a test the screen size it names and puts the 1280 x 720 screen back afterwards.
class ScreenTest : public testing::Test {
protected:
    void useScreen(double width, double height) {
        GXScreen::setDrawingBounds({0, 0, width, height});
    }
    void TearDown() override {
        GXScreen::setHasMainScreen(true);
        GXScreen::setDrawingBounds({0, 0, 1280, 720});
    }
};
