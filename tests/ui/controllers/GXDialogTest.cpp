/*
 * Posts, stacks and dismisses dialogs, and checks which of them stay up, when a modal post returns
 * and when the windows go. A modal post normally runs a nested run loop and returns once its
 * dialog is dismissed, so whatever should happen meanwhile is queued beforehand, and a log keeps
 * the order. Posted dialogs and the current clock are shared state, so tests dismiss what they
 * post and put the clock back. Where a fade matters, a manual clock decides when it ends.
 */
#include "ui/controllers/GXDialog.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/WindowScope.h"
#include "tests/ui/doubles/RecordingController.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXModalDisplayable.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXWindow.h"
#include "ui/controllers/KRXAutoDismissable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Queues the block instead of running it, so one queued before a modal post runs inside that
// post's loop. The blocks capture locals by reference, which works because the post does not
// return until they have dismissed its dialog.
void soon(std::function<void()> block) { pf::RunLoop::current()->perform(std::move(block)); }

// Ends every modal loop if a test would otherwise hang, and fails it.
class HangGuard {
public:
    HangGuard() {
        _timer = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(5, false, [](pf::Timer*) {
            ADD_FAILURE() << "a modal loop did not end";
            // The flag is cleared before the loop is stopped, so a modal loop that checks it on
            // waking finds that it is over.
            GXDialog::setIsInModalLoop(false);
            pf::RunLoop::current()->stop();
        });
    }
    // The run loop would otherwise keep the timer, which could then fire during a later test and
    // fail it.
    ~HangGuard() { _timer->invalidate(); }

private:
    pf::Ref<pf::Timer> _timer;
};

// Content that counts how often it was told it is shown modally.
class ModalContent final : public GXControl, public GXModalDisplayable {
public:
    int displayed = 0;
    void controlDidDisplayAsModalDialog() override { ++displayed; }

private:
    ~ModalContent() override = default;
};

// Content that agrees to be closed whenever it is asked, and counts how often that was.
class AgreeingContent final : public GXControl, public KRXAutoDismissable {
public:
    int asked = 0;
    void setAllowAutoDismissWithResult(bool, int64_t) override {}
    bool autoDismiss() override { return ++asked, true; }

private:
    ~AgreeingContent() override = default;
};

// A screen that turns dialogs away as long as suppress is set.
class SuppressingScreen final : public GXContentController {
public:
    bool suppress = true;
    bool suppressAutoDismissableDialogs() override { return suppress; }

private:
    ~SuppressingScreen() override = default;
};

}  // namespace

class GXDialogTest : public testing::Test {
protected:
    WindowScope windows;
    // Declared after windows and so destroyed before it: the timer is gone by the time the window
    // scope ends.
    HangGuard guard;
    std::vector<std::string> log;
};

TEST_F(GXDialogTest, DuringAModalLoopOnlyAContextMenuMayBePosted) {
    GXDialog::postDialogWithControlIdentifierStyleOpaque(GXControl::control(), "below", 0, false);
    soon([&] {
        GXDialog::dismissDialogWithIdentifier("below");  // not on top: the loop runs on
        log.push_back(GXDialog::isInModalLoop() ? "still modal" : "not modal");
        GXDialog::postDialogWithControlIdentifier(GXControl::control(), "alert");
        log.push_back(GXDialog::isDialogPostedWithIdentifier("alert") ? "alert shown" : "alert dropped");
        // The one kind of content let through here; the plain control posted just before was
        // dropped, not kept for later.
        GXDialog::postDialogWithControlIdentifierStyleOpaque(pf::make<GXContextMenuControl>(), "menu", 0,
                                                            false);
        log.push_back(GXDialog::isDialogPostedWithIdentifier("menu") ? "menu shown" : "menu dropped");
        GXDialog::dismissDialogWithIdentifier("menu");
        // Comes last, since dismissing this dialog ends the loop that is running the block.
        GXDialog::dismissDialogWithIdentifier("modal");
    });
    GXDialog::postModalDialogWithControlIdentifierStyleOpaque(GXControl::control(), "modal", 0, false);
    EXPECT_EQ(log, (std::vector<std::string>{"still modal", "alert dropped", "menu shown"}));
    EXPECT_FALSE(GXDialog::isInModalLoop());
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    // Dialogs posted with this call lose their windows as soon as they are dismissed, so no clock
    // has to be advanced first.
    EXPECT_TRUE(WindowScope::windows().empty());
}

TEST_F(GXDialogTest, AModalDialogTakesTheRemoteEventsWhileItIsUp) {
    auto listening = [&](std::string name) {
        auto content = GXControl::control();
        content->setAcceptsFocus(true);
        // The name is captured by copy because the handler outlives this call. Returning true
        // marks the event as handled.
        content->setEventHandlerBlock([this, name](GXEvent&) {
            log.push_back(name);
            return true;
        });
        return content;
    };
    auto screens = GXWindow::window();
    // Below the dialog's window, which sits at level 1.
    screens->setLevel(0);
    screens->setContent(listening("screens"));
    screens->orderFront();
    auto press = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
    soon([&] {
        EXPECT_TRUE(GXWindow::dispatchEvent(*press));
        GXDialog::dismissDialogWithIdentifier("modal");
    });
    // Installed before the post, so that the fade is timed by this clock and ends when the test
    // advances it.
    auto clock = pf::ManualClock::install();
    GXDialog::postModalDialogWithControlIdentifier(listening("dialog"), "modal");
    clock->advance(1);  // the fade out ends and the dialog's window goes
    pf::RunLoop::current()->runOnce(0);
    // The same press again, now that the dialog's window is gone, has to reach the screens
    // beneath.
    EXPECT_TRUE(GXWindow::dispatchEvent(*press));
    EXPECT_EQ(log, (std::vector<std::string>{"dialog", "screens"}));
    pf::Clock::setCurrent(nullptr);
}

TEST_F(GXDialogTest, DismissingTheInnerOfTwoModalDialogsEndsOnlyItsLoop) {
    auto outerContent = pf::make<ModalContent>();
    soon([&] {
        // Queued from within the outer loop, so it runs in the loop that the next line starts.
        soon([&] { GXDialog::dismissDialogWithIdentifier("inner"); });
        GXDialog::postModalDialogWithControlIdentifier(GXControl::control(), "inner");
        log.push_back("inner returned");
        // The flag stays set when the inner loop ends, because the outer dialog is still up and
        // its loop has to go on.
        EXPECT_TRUE(GXDialog::isInModalLoop());
        EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("outer"));
        soon([&] { GXDialog::dismissDialogWithIdentifier("outer"); });
    });
    // Unwrapped, so the content itself hears that it is shown modally.
    GXDialog::postModalDialogWithControlIdentifierStyleOpaque(outerContent, "outer", 0, false);
    log.push_back("outer returned");
    EXPECT_EQ(log, (std::vector<std::string>{"inner returned", "outer returned"}));
    EXPECT_FALSE(GXDialog::isInModalLoop());
    EXPECT_EQ(outerContent->displayed, 1);
}

TEST_F(GXDialogTest, DismissingTheOuterModalDialogFirstDoesNotHang) {
    soon([&] {
        soon([&] {
            // Dismissed from inside the inner loop. The outer post cannot return yet, since its
            // call lies beneath the inner one on the call stack; it does so once the inner dialog
            // has gone too.
            GXDialog::dismissDialogWithIdentifier("outer");
            log.push_back(GXDialog::isInModalLoop() ? "still modal" : "not modal");
            soon([&] { GXDialog::dismissDialogWithIdentifier("inner"); });
        });
        GXDialog::postModalDialogWithControlIdentifier(GXControl::control(), "inner");
        log.push_back("inner returned");
    });
    GXDialog::postModalDialogWithControlIdentifier(GXControl::control(), "outer");
    log.push_back("outer returned");
    EXPECT_EQ(log, (std::vector<std::string>{"still modal", "inner returned", "outer returned"}));
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
}

TEST_F(GXDialogTest, PoppingTheLastControllerOfAStackDialogDismissesIt) {
    StackFixture f;
    auto only = f.make("only");
    soon([&] {
        ASSERT_TRUE(GXDialog::isDialogPostedWithIdentifier("stack"));
        // Removing the only controller leaves the dialog with nothing to show, and that ends the
        // modal post below.
        only->stack()->popController();
    });
    GXDialog::postModalDialogWithControllerIdentifier(only, "stack");
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("stack"));
    EXPECT_EQ(*f.log, std::vector<std::string>{"only pushed"});  // it stays on its stack
}

TEST_F(GXDialogTest, AScreenThatSuppressesDialogsHasAgreeingOnesClosedUnseen) {
    MainStackScope mainStack;
    auto stack = mainStack.stack();
    auto screen = pf::make<SuppressingScreen>();
    stack->pushController(screen);
    auto content = pf::make<AgreeingContent>();
    // Nothing is queued to dismiss this dialog, so the test gets past this line only because no
    // loop is started.
    GXDialog::postModalDialogWithControlIdentifier(content, "agrees");  // returns without a loop
    EXPECT_EQ(content->asked, 1);
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    EXPECT_TRUE(WindowScope::windows().empty());
    screen->suppress = false;  // the main stack outlives the test
}

TEST_F(GXDialogTest, AModalPostOfNoControllerIsLoggedAndShowsNothing) {
    std::vector<KRXLogLine> lines;
    KRXLogSetTestSink([&](const KRXLogLine& line) { lines.push_back(line); });
    GXDialog::postModalDialogWithControllerIdentifier(nullptr, "none");
    // The sink refers to the local vector, so it is taken out before the test ends.
    KRXLogSetTestSink(nullptr);
    // Must hold before the first line is read, hence the assertion that ends the test.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].forced);
    EXPECT_EQ(lines[0].message,
              "GXDialog: Attempting to call postModalDialogWithController with nil controller");
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
}

TEST_F(GXDialogTest, AFadedDialogKeepsItsWindowUntilTheFadeHasEnded) {
    auto clock = pf::ManualClock::install();
    GXDialog::postDialogWithControlIdentifier(GXControl::control(), "faded");
    ASSERT_EQ(WindowScope::windows().size(), 1u);
    // Holding a reference keeps the window readable after the dialog has given it up.
    pf::Ref<GXWindow> window = WindowScope::windows().front();
    EXPECT_EQ(window->level(), 1);
    GXDialog::dismissDialogWithIdentifier("faded");
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    // The clock has not moved, so a turn of the run loop alone must not end the fade. The dialog
    // already counts as dismissed while its window remains.
    pf::RunLoop::current()->runOnce();
    EXPECT_TRUE(window->isOrderedIn());
    clock->advance(1);
    pf::RunLoop::current()->runOnce();
    EXPECT_FALSE(window->isOrderedIn());
    pf::Clock::setCurrent(nullptr);
}

TEST_F(GXDialogTest, DismissingADialogBelowTheTopLeavesTheTopAlone) {
    GXDialog::postDialogWithControlIdentifierStyleOpaque(GXControl::control(), "below", 0, false);
    GXDialog::postDialogWithControlIdentifierStyleOpaque(GXControl::control(), "top", 0, true);
    ASSERT_EQ(WindowScope::windows().size(), 2u);
    // Both windows still exist, but only one is in the root view, so hiding is not the same as
    // dismissing.
    EXPECT_EQ(WindowScope::root()->subviews().size(), 1u);  // the opaque top hides the one below
    GXDialog::dismissDialogWithIdentifier("below");
    // An identifier that no dialog has is ignored, and the top dialog stays.
    GXDialog::dismissDialogWithIdentifier("nothing");
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("below"));
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("top"));
    GXDialog::dismissDialogWithIdentifier("top");
    EXPECT_TRUE(WindowScope::windows().empty());
}
