#include "platform/graphics/Compositor.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/KeyEvent.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXKeyCommandControl.h"

#include <gtest/gtest.h>

namespace {

pf::Ref<GXContentController> screenOfColour(double r, double g, double b) {
    auto screen = pf::make<GXContentController>();
    screen->setBackgroundColor(PFColor::colorWithRGBA(r, g, b, 1));
    return screen;
}

// The colour at the centre of a screenshot written to a file and read back, as 0xRRGGBB.
uint32_t centreOfScreenshot(pf::Compositor& compositor, const std::string& path) {
    // Past every transition the changes started.
    compositor.renderFrame(pf::graphicsNow() + 5);
    EXPECT_TRUE(compositor.snapshot()->writePNGToFile(path));
    pf::Ref<pf::Image> shot = pf::Image::imageWithContentsOfFile(path);
    EXPECT_TRUE(shot);
    return shot ? shot->pixelAt(640, 360) & 0xffffff : 0;
}

}  // namespace

// Escape on the window's keyboard, as the root view hears it; what it becomes is posted to the
// application.
void pressEscape() {
    constexpr uint16_t kEscape = 0x29;
    using Type = pf::KeyEvent::Type;
    GXWindow::rootView()->handleKeyEvent({Type::KeyDown, kEscape, 0, false, {}, 0});
    GXWindow::rootView()->handleKeyEvent({Type::KeyUp, kEscape, 0, false, {}, 0});
}

TEST(HeadlessStackRun, TheMenuKeyBringsTheFirstScreenBack) {
    vtest::TestRoot box;
    FakeSettingsFacade settings;
    RecordingApplication application;
    WindowScope windows;
    MainStackScope mainStack;
    auto compositor = pf::make<pf::Compositor>(1280, 720);
    compositor->setRootLayer(pf::Ref<PFLayer>(GXWindow::rootLayer()));

    auto manager = GXApplicationStackManager::sharedInstance();
    manager->show();
    GXControllerStack* stack = manager->stack();
    stack->pushController(screenOfColour(1, 0, 0));
    stack->pushController(screenOfColour(0, 0, 1));
    EXPECT_EQ(centreOfScreenshot(*compositor, box.pathFor("second.png")), 0x0000ffu);
    size_t pushed = stack->count();

    pressEscape();
    // The application drains its queue into the window, as its first responder does.
    ASSERT_FALSE(application.events.empty());
    EXPECT_EQ(application.events.front()->remoteAction(), kGXRemoteMenuButton);
    for (auto& event : application.events) (void)GXWindow::dispatchEvent(*event);
    EXPECT_EQ(stack->count(), pushed - 1);
    EXPECT_EQ(centreOfScreenshot(*compositor, box.pathFor("first.png")), 0xff0000u);
}
