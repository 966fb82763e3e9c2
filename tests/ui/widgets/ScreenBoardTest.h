#pragma once

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"

namespace vtest {

// A shown screen whose full-size view (`board`) the test puts its controls on, on the
// harness's manual clock.
class ScreenBoardTest : public UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        board = GXControl::control();
        board->setFrame({0, 0, 1280, 720});
        auto screen = pf::make<GXViewController>();
        screen->setView(board);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    pf::Ref<GXControl> board;
};

}  // namespace vtest
