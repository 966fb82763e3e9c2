/*
 * Exercises the window class against the shared manager's display: the order of windows, which
 * planes are shown, where events go, and how the root layer follows display modes and bounds. The
 * window list, root view and screen sizes are static state shared by all tests, so the fixture
 * sets the modes before each test and resets windows and sizes after it. Many effects arrive
 * through the run loop, which is why the tests turn it between making a change and checking it.
 */
#include "ui/core/window/GXWindow.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Output.h"
#include "platform/graphics/KeyEvent.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PFWindow.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogRecorder.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXShellPreferences.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

namespace {

// Holds the display whose modes the tests change, and the helpers that build windows and read the
// shared lists back as plain pointers.
class GXWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The shared manager drives the main display; the tests change that display's modes.
        display = pf::Ref<PFDisplay>(GXDisplayManager::sharedInstance()->display());
        PFDisplay::setMainDisplay(display);
        plug("1920x1080,1280x720");
    }
    void TearDown() override {
        // Windows are reset first, then the modes a test may have changed are put back, and only
        // then is the window class adjusted to them.
        GXWindow::_resetForTesting();
        plug("1920x1080,1280x720");
        GXWindow::adjustToDisplayChange();
        // The display's first mode gives the screens 1920 x 1080, with the fonts and the theme
        // sized for it; later tests expect the usual 1280 x 720, and one that sets only the
        // drawing bounds back would leave the fonts at this size.
        GXWindow::setMaxBounds({0, 0, 1280, 720});
        runLoop();
    }
    // Replaces the display's whole list of modes, given as comma-separated sizes, and turns the
    // run loop so that queued reactions to the change are done on return.
    void plug(std::string_view modes) {
        display->setModes(PFDisplay::parseModes(modes), {});
        runLoop();
    }
    static void runLoop() {
        // Several turns, because work done in one turn can queue more for the next; a wait of 0
        // keeps them from blocking.
        for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    }
    static pf::Ref<GXWindow> windowAt(int32_t level, bool front = true) {
        auto window = GXWindow::window();
        // The level is set before ordering in, so the window enters the list at its final place.
        // With front false it stays out of the list.
        window->setLevel(level);
        if (front) window->orderFront();
        return window;
    }
    // Gives the ordered-in windows from back to front. The pointers own nothing, so the test must
    // keep its own references while it compares them.
    static std::vector<GXWindow*> list() {
        std::vector<GXWindow*> out;
        for (auto& w : GXWindow::windowList()) out.push_back(w.get());
        return out;
    }
    // The subviews of the root view are the planes now shown, from back to front; a window can be
    // ordered in without its plane being here.
    static std::vector<GXControl*> shownPlanes() {
        std::vector<GXControl*> out;
        for (auto& c : GXWindow::rootView()->subviews()) out.push_back(c.get());
        return out;
    }

    vtest::TestRoot root;
    pf::Ref<PFDisplay> display;
};

}  // namespace

TEST_F(GXWindowTest, OrderingKeepsLevelsSortedAndTheOrderWithinALevel) {
    auto one = windowAt(1), two = windowAt(2), three = windowAt(3);
    auto another = windowAt(2, false);
    // Front means front of its own level: the window lands after the other one at level 2 but
    // stays behind level 3.
    another->orderFront();
    EXPECT_EQ(list(), (std::vector<GXWindow*>{one.get(), two.get(), another.get(), three.get()}));
    // Likewise, the back is that of level 2, so the window at level 1 remains behind it.
    another->orderBack();
    EXPECT_EQ(list(), (std::vector<GXWindow*>{one.get(), another.get(), two.get(), three.get()}));
    another->orderAbove(two.get());
    EXPECT_EQ(list(), (std::vector<GXWindow*>{one.get(), two.get(), another.get(), three.get()}));
    auto loose = GXWindow::window();
    loose->setLevel(2);
    another->orderBelow(loose.get());  // not ordered in: as orderBack
    EXPECT_EQ(list(), (std::vector<GXWindow*>{one.get(), another.get(), two.get(), three.get()}));
    // Changing the level of an ordered-in window moves it at once, here from the last place to the
    // first.
    three->setLevel(0);
    EXPECT_EQ(list().front(), three.get());
    EXPECT_EQ(shownPlanes(), (std::vector<GXControl*>{three->plane(), one->plane(),
                                                      another->plane(), two->plane()}));
    // Ordering out takes the window off the list, though the test still holds a reference to it;
    // three of the four remain.
    another->orderOut();
    EXPECT_FALSE(another->isOrderedIn());
    EXPECT_EQ(list().size(), 3u);
}

TEST_F(GXWindowTest, AnOpaqueWindowHidesThePlanesBehindIt) {
    auto back = windowAt(1), middle = windowAt(2), front = windowAt(3);
    // Only planes behind the opaque window go; its own and the one in front stay.
    middle->setIsOpaque(true);
    EXPECT_EQ(shownPlanes(), (std::vector<GXControl*>{middle->plane(), front->plane()}));
    // The hidden plane comes back without its window being ordered in again.
    middle->setIsOpaque(false);
    EXPECT_EQ(shownPlanes().size(), 3u);
}

TEST_F(GXWindowTest, EventsGoToTheFrontMostWindowThatAcceptsFocus) {
    auto event = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
    EXPECT_FALSE(GXWindow::dispatchEvent(*event));  // no window ordered in

    std::vector<std::string> heard;
    auto contentFor = [&](std::string name) {
        auto content = GXControl::control();
        content->setAcceptsFocus(true);
        // The name is copied because the block outlives this call, while the list is shared by
        // reference so that all the contents write to one record. Returning true marks the event
        // as handled, which dispatchEvent passes on.
        content->setEventHandlerBlock([&heard, name](GXEvent&) {
            heard.push_back(name);
            return true;
        });
        return content;
    };
    auto screens = windowAt(0), popUp = windowAt(5);
    screens->setContent(contentFor("screens"));
    popUp->setContent(contentFor("pop-up"));
    // The pop-up is in front at level 5 but refuses focus, so the event has to pass it by and
    // reach level 0.
    popUp->setAcceptsFocus(false);
    GXWindow::_updateRenderedWindows();
    EXPECT_TRUE(GXWindow::dispatchEvent(*event));
    EXPECT_EQ(heard, std::vector<std::string>{"screens"});
    EXPECT_EQ(GXWindow::focusedLeafControl(), screens->content());
    // The content was given no frame here; the window made it fill the drawing bounds.
    EXPECT_EQ(screens->content()->frame(), GXScreen::drawingBounds());
}

TEST_F(GXWindowTest, AWindowOrderedFrontTakesTheEventsUntilItIsOrderedOut) {
    std::vector<std::string> heard;
    auto contentFor = [&](std::string name) {
        auto content = GXControl::control();
        content->setAcceptsFocus(true);
        // Each content adds its own name to the shared record, so the order of names tells which
        // window took each event.
        content->setEventHandlerBlock([&heard, name](GXEvent&) {
            heard.push_back(name);
            return true;
        });
        return content;
    };
    auto event = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
    auto screens = windowAt(0);
    screens->setContent(contentFor("screens"));
    EXPECT_TRUE(GXWindow::dispatchEvent(*event));

    auto dialog = windowAt(1);
    // The dialog was ordered in while empty; once it has content its plane holds the focus and the
    // plane behind has lost it.
    dialog->setContent(contentFor("dialog"));
    EXPECT_EQ(GXWindow::rootView()->focusedControl(), dialog->plane());
    EXPECT_TRUE(dialog->plane()->isFocused());
    EXPECT_FALSE(screens->plane()->isFocused());
    EXPECT_TRUE(GXWindow::dispatchEvent(*event));
    EXPECT_EQ(GXWindow::focusedLeafControl(), dialog->content());

    // With the dialog gone the focus returns to the earlier window by itself; nothing here focuses
    // it again.
    dialog->orderOut();
    EXPECT_TRUE(GXWindow::dispatchEvent(*event));
    EXPECT_EQ(heard, (std::vector<std::string>{"screens", "dialog", "screens"}));
    EXPECT_EQ(GXWindow::focusedLeafControl(), screens->content());
    // The root view still answers no when asked whether it can be focused itself.
    EXPECT_FALSE(GXWindow::rootView()->acceptsFocus());
}

TEST_F(GXWindowTest, TheRootLayerTakesTheInterfaceSizeOfTheCurrentMode) {
    LogRecorder log(kGXDisplayLogComponent);
    GXWindow::adjustToDisplayChange();
    EXPECT_EQ(GXWindow::rootLayer()->bounds(), pf::Rect(0, 0, 1920, 1080));
    EXPECT_EQ(GXScreen::drawingBounds(), pf::Rect(0, 0, 1920, 1080));
    EXPECT_TRUE(GXWindow::rootLayer()->isGeometryFlipped());
    // The mode is itself an interface size, so no replacement is logged.
    EXPECT_TRUE(log.messagesStartingWith("Not using display bounds").empty());

    plug("1920x1200,1280x720");  // the manager picks 1280 x 720
    // The first mode, 1920 x 1200, is 16:10. It is made current by hand to give the display bounds
    // that the root layer can't take over.
    auto wide = display->availableModes()[0];
    ASSERT_TRUE(display->setCurrentMode(wide.get()));
    runLoop();
    // Drops what was logged so far, so the first line checked below comes from the adjustment that
    // follows.
    log.clear();
    GXWindow::adjustToDisplayChange();
    EXPECT_EQ(log.messagesStartingWith("Not using display bounds"),
              std::vector<std::string>{"Not using display bounds (1920.000000, 1200.000000) for "
                                       "root layer; using (1280.000000, 720.000000) instead."});
    EXPECT_EQ(log.lines()[0].level, 4);
    EXPECT_EQ(GXWindow::rootLayer()->bounds(), pf::Rect(0, 0, 1280, 720));
}

// A display in a mode that is no interface size: the program's output shows the root scaled to the
// whole display when the preference allows it, and at the root's own size otherwise.
TEST_F(GXWindowTest, TheScalingDecisionReachesTheProgramsOutput) {
    struct Case {
        bool allowed;
        int width, height;
    };
    // The display is in the same mode both times; the preference alone decides between a 1280 x
    // 720 picture and one of 1920 x 1200.
    for (const Case& c : {Case{false, 1280, 720}, Case{true, 1920, 1200}}) {
        SCOPED_TRACE(c.allowed ? "scaling allowed" : "scaling refused");
        // Stored before the adjustments below, since the decision read back from rootLayerIsScaled
        // is expected to follow it.
        pf::PreferenceStore::sharedInstance()->setAppValue("KRXAllowDisplayScaling", pf::Value(c.allowed),
                                                           kGXShellPreferenceDomain);
        plug("1920x1080,1280x720");
        GXWindow::adjustToDisplayChange();  // no scaling needed: any root context goes
        plug("1920x1200,1280x720");
        // Stops the test if the mode is refused, as the sizes below would then say nothing about
        // scaling.
        ASSERT_TRUE(display->setCurrentMode(display->availableModes()[0].get()));
        runLoop();
        GXWindow::adjustToDisplayChange();
        EXPECT_EQ(GXWindow::rootLayerIsScaled(), c.allowed);

        pf::OutputOptions options;
        // Headless output draws the root layer into the file named here, inside the test's own
        // directory; the size of that picture is what is checked.
        options.headless = true;
        options.screenshotPath = root.pathFor("screen.png");
        ASSERT_EQ(pf::runOutput(options, *GXWindow::rootLayer()), 0);
        auto shot = pf::Image::imageWithContentsOfFile(options.screenshotPath);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->width(), c.width);
        EXPECT_EQ(shot->height(), c.height);
    }
}

// Once the window system is set up the platform window is shown and key, and its keyboard
// reaches the root view first.
TEST_F(GXWindowTest, ThePlatformWindowIsKeyAndItsKeysReachTheRootView) {
    GXWindow::adjustToDisplayChange();
    auto platformWindow = PFWindow::mainWindow();
    EXPECT_TRUE(platformWindow->isKeyWindow());
    EXPECT_FALSE(platformWindow->isHidden());
    // A text event carries typed characters; sent to the platform window, the "q" must turn up as
    // the root view's last text input.
    pf::KeyEvent typed;
    typed.type = pf::KeyEvent::Type::Text;
    typed.text = "q";
    ASSERT_TRUE(platformWindow->sendKeyEvent(typed));
    EXPECT_EQ(GXWindow::rootView()->lastKeyboardTextInput(), "q");
}

TEST_F(GXWindowTest, NewMaxBoundsAreAnnouncedAfterTheCallReturns) {
    // Uses up notices from this adjustment before the observer is added, so the count starts from
    // a quiet state.
    GXWindow::adjustToDisplayChange();
    runLoop();
    int posted = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    // The block writes to a local variable, so the observer has to be removed before the test
    // returns; the token is kept for that.
    auto token = center->addObserverForNameObjectQueueUsingBlock(
        kGXWindowMaxBoundsChanged, nullptr, nullptr, [&](pf::Notification*) { ++posted; });
    // Setting the bounds already in force posts nothing, even after the run loop has turned.
    GXWindow::setMaxBounds(GXScreen::drawingBounds());
    runLoop();
    EXPECT_EQ(posted, 0);
    GXWindow::setMaxBounds({0, 0, 1280, 720});
    // Still 0 straight after the call: the notice waits for the run loop, so observers don't run
    // inside setMaxBounds. The turns below deliver it exactly once.
    EXPECT_EQ(posted, 0);
    runLoop();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(GXWindow::interfaceFrame(), pf::Rect(0, 0, 1280, 720));
    center->removeObserver(token.get());
}
