#include "app/vimmera/UserInterface.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/KeyEvent.h"
#include "platform/graphics/Output.h"
#include "tests/support/TestRoot.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/window/GXWindow.h"

#include <gtest/gtest.h>

namespace {

// A screen with two buttons side by side; the left one takes the focus first.
struct TwoButtonScreen {
    TwoButtonScreen() : row(GXControl::control()) {
        row->setAcceptsFocus(true);
        row->setFrame({0, 0, 1280, 720});
        for (int i = 0; i < 2; ++i) {
            auto button = GXControl::control();
            button->setAcceptsFocus(true);
            button->setName(i == 0 ? "Left" : "Right");
            button->setFrame({240.0 + 600 * i, 300, 200, 120});
            row->addSubview(button);
            buttons.push_back(button);
        }
    }
    pf::Ref<GXController> controller() const {
        return pf::Ref<GXController>(GXController::controllerWithContentControl(row).get());
    }

    pf::Ref<GXControl> row;
    std::vector<pf::Ref<GXControl>> buttons;
};

pf::KeyEvent key(pf::KeyEvent::Type type, uint16_t usage) {
    pf::KeyEvent event;
    event.type = type;
    event.usage = usage;
    return event;
}

}  // namespace

// The program's own set-up, as plain `vimmera --headless` runs it: the key the platform window
// gives reaches the focused control of the root screen through the framework's recognizers, the
// application's queue and the window's dispatch.
TEST(ProgramUserInterface, AWindowKeyMovesTheFocusOnTheRootScreen) {
    vtest::TestRoot root;
    TwoButtonScreen screen;
    pf::OutputOptions headless;
    headless.headless = true;
    vimmera::UserInterfaceOptions options;
    options.rootScreen = [&] { return screen.controller(); };
    auto output = vimmera::showUserInterface(headless, options);

    vimmera::runReadyWork();
    EXPECT_EQ(GXApplicationStackManager::sharedInstance()->stack()->count(), 1u);
    ASSERT_EQ(GXWindow::focusedLeafControl(), screen.buttons[0].get());

    output->deliverKey(key(pf::KeyEvent::Type::KeyDown, pf::kKeyUsageRightArrow));
    output->deliverKey(key(pf::KeyEvent::Type::KeyUp, pf::kKeyUsageRightArrow));
    vimmera::runReadyWork();
    EXPECT_EQ(GXWindow::focusedLeafControl(), screen.buttons[1].get());

    // And back: the left arrow is the remote's Left.
    output->deliverKey(key(pf::KeyEvent::Type::KeyDown, pf::kKeyUsageLeftArrow));
    output->deliverKey(key(pf::KeyEvent::Type::KeyUp, pf::kKeyUsageLeftArrow));
    vimmera::runReadyWork();
    EXPECT_EQ(GXWindow::focusedLeafControl(), screen.buttons[0].get());

    output->stop();
    vimmera::stopUserInterface();
}
