// The end-to-end hand check of the touch-pad remotes: the program's own user interface, headless,
// with a column of three buttons as its root screen, the box's sharing server and the
// network-remote manager; the python remote, paired, asks for the channel and sends two "down"
// button frames, and the focus ends where two Down presses of the remote put it.

#include "app/vimmera/UserInterface.h"
#include "platform/graphics/Output.h"
#include "sharing/server/KRXTapdeckManager.h"
#include "tests/sharing/RunningBox.h"
#include "ui/core/controllers/GXContentController.h"
#include "ui/core/controllers/GXController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/window/GXWindow.h"

#include <gtest/gtest.h>

namespace {

using shtest::RunningBox;

// Three buttons one above the other (y grows upwards), the top one focused first.
struct ButtonColumn {
    ButtonColumn() : column(GXControl::control()) {
        column->setAcceptsFocus(true);
        column->setFrame({0, 0, 1280, 720});
        for (int i = 0; i < 3; ++i) {
            auto button = GXControl::control();
            button->setAcceptsFocus(true);
            button->setName("Row " + std::to_string(i));
            button->setFrame({540, 480.0 - 180 * i, 200, 120});
            column->addSubview(button);
            buttons.push_back(button);
        }
    }
    pf::Ref<GXController> controller() const {
        return pf::Ref<GXController>(GXController::controllerWithContentControl(column).get());
    }
    pf::Ref<GXControl> column;
    std::vector<pf::Ref<GXControl>> buttons;
};

TEST(TouchpadRemote, TwoDownFramesMoveTheFocusAsTwoDownPressesDo) {
    if (!shtest::inFreshProcess()) return;
    shtest::PairedRemotes paired;
    RunningBox box(1);
    ButtonColumn screen;
    pf::OutputOptions headless;
    headless.headless = true;
    vimmera::UserInterfaceOptions options;
    options.rootScreen = [&] { return screen.controller(); };
    auto output = vimmera::showUserInterface(headless, options);
    vimmera::runReadyWork();
    ASSERT_EQ(GXWindow::focusedLeafControl(), screen.buttons[0].get());

    KRXTapdeckManager::installStartupService();
    (void)KRXTapdeckManager::sharedInstance();
    RunningBox::Child python({"python3", VIMMERA_TOUCHPAD_REMOTE_SCRIPT, std::to_string(box.port), "frame:1", "frame:1"},
                             box.root.pathFor("python.out"));
    EXPECT_EQ(python.wait(), 0) << shtest::readFile(box.root.pathFor("python.out"));
    EXPECT_TRUE(RunningBox::pumpUntil([&] {
        vimmera::runReadyWork();
        return GXWindow::focusedLeafControl() == screen.buttons[2].get();
    })) << "focus on " << (GXWindow::focusedLeafControl() ? GXWindow::focusedLeafControl()->name() : "nothing");

    output->stop();
    vimmera::stopUserInterface();
    KRXTapdeckManagerInterface::setShared(nullptr);
}

}  // namespace
