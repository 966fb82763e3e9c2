/*
 * Tests when GXPopUpManager shows, queues, replaces and removes pop-ups, and how
 * GXPopupDialogControl dismisses itself and computes its frames. The manager is a shared instance
 * that lives on from test to test, so the fixture starts with a fresh user action and removes its
 * pop-ups at the end. Time is a manual clock: a pop-up posted soon after a user action or marked
 * as immediate appears at once, while others wait in a queue for the next action. The dialog tests
 * do without the fixture and only need a window scope.
 */
#include "ui/controllers/GXPopUpManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AnimationScheduler.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/ResolutionNormalization.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a press on the remote: it ends the idle time and lets queued pop-ups appear.
void userActs() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("GXUserActionNotification",
                                                                        nullptr);
}

// Options that show a pop-up at once, however long the user has been idle.
const pf::Value kNow = pf::Value::dictionary({{kGXPopUpPostImmediately, true}});

}  // namespace

class GXPopUpManagerTest : public testing::Test {
protected:
    // The members, the manual clock among them, are built before SetUp runs, so this action is
    // timed on that clock and each test begins with an active user.
    void SetUp() override { userActs(); }
    void TearDown() override {
        // Pop-ups left in the shared manager would show up in the next test. An identifier that a
        // new test uses has to be added to this list.
        for (const char* id : {"a", "b", "c", "status", "volume"}) manager->removePopUpWithIdentifier(id);
        // Comes after the removals, so that they still run on the manual clock.
        pf::Clock::setCurrent(nullptr);
    }
    // Lists the panel's subviews from back to front, and is empty when there is no panel.
    std::vector<std::string> shownIdentifiers() const {
        std::vector<std::string> ids;
        if (!manager->panel()) return ids;
        for (const auto& c : manager->panel()->subviews())
            ids.push_back(c->valueForKey(kGXPopUpIdentifierKey).stringValue());
        return ids;
    }

    std::shared_ptr<pf::ManualClock> clock = pf::ManualClock::install();
    WindowScope windows;
    pf::Ref<GXPopUpManager> manager = GXPopUpManager::sharedInstance();
};

TEST_F(GXPopUpManagerTest, DisplayTimesAreCappedAndTinyPopUpsIgnored) {
    struct Case {
        pf::Size size;
        pf::Value timeout;
        bool shown;
        double displayTime;
    } cases[] = {
        {{0, 0.5}, pf::Value(), false, 0},
        {{0.2, 0.0001}, pf::Value(), false, 0},
        {{0.2, 0.2}, pf::Value(300.0), true, 120},
        {{0.2, 0.2}, pf::Value(), true, 5},
        {{-0.2, 0.2}, pf::Value(30.0), true, 30},
    };
    // A size with no width or next to no height is ignored: 0.0001 of a 720-point screen is less
    // than a tenth of a point. A timeout of 300 is cut to 120, a missing one becomes 5, and 30 is
    // kept. The negative width of the last case does not keep the pop-up from showing.
    for (const auto& c : cases) {
        pf::Value options = kNow;
        if (!c.timeout.isNull()) options.setObjectForKey(c.timeout, kGXPopUpTimeoutValueKey);
        auto control = GXControl::control();
        manager->postPopUpWithControlIdentifierPositionSizeOptions(control, "status", 0, c.size, options);
        EXPECT_EQ(control->superview() != nullptr, c.shown) << c.size.width << "x" << c.size.height;
        if (c.shown) {
            EXPECT_EQ(control->valueForKey(kGXPopUpDisplayDurationKey).doubleValue(), c.displayTime);
        }
        // Frees the identifier for the next case, which would otherwise be posted as a
        // replacement.
        manager->removePopUpWithIdentifier("status");
    }
    // The window goes away with its last pop-up.
    EXPECT_EQ(manager->popUpContainerWindow(), nullptr);
}

TEST_F(GXPopUpManagerTest, PopUpsPostedWhileIdleWaitForTheNextUserAction) {
    // A minute without user action counts as idle, so the posts below are queued and no window is
    // made yet.
    clock->advance(60);
    for (const char* id : {"a", "b", "c"})
        manager->postPopUpWithControlIdentifierPositionSizeOptions(GXControl::control(), id, 0,
                                                                   {0.1, 0.1}, pf::Value());
    EXPECT_EQ(manager->queuedPopUpCount(), 3u);
    EXPECT_EQ(manager->popUpContainerWindow(), nullptr);
    userActs();
    EXPECT_EQ(manager->queuedPopUpCount(), 0u);
    // The queue comes out with the newest at the back: "c" is the first subview, and "a", posted
    // first, lies in front.
    EXPECT_EQ(shownIdentifiers(), (std::vector<std::string>{"c", "b", "a"}));

    // Posting to be shown at once ignores an hour without the remote.
    clock->advance(3600);
    manager->postPopUpWithControlIdentifierPositionSizeOptions(GXControl::control(), "volume", 0,
                                                               {0.1, 0.1}, kNow);
    EXPECT_EQ(shownIdentifiers().back(), "volume");
}

TEST_F(GXPopUpManagerTest, ABottomRightPopUpSitsInsideTheMargin) {
    auto control = GXControl::control();
    manager->postPopUpWithControlIdentifierPositionSizeOptions(
        control, "status", kGXPopUpPositionBottom | kGXPopUpPositionRight, {0.1, 0.1}, kNow);
    ASSERT_NE(manager->panel(), nullptr);
    EXPECT_EQ(manager->panel()->frame(), pf::Rect(0, 0, 1280, 720));
    // The pop-up's frame is only worked out during layout, so this has to run before the frame is
    // read.
    manager->panel()->layoutIfNeeded();
    pf::Rect frame = control->frame();
    // The same fraction for width and height gives a square, so both are measured against one
    // length and not against the screen's width and height separately.
    EXPECT_EQ(frame.size, pf::Size(65, 65));
    // The margin is 5% on each axis: 1280 - 64 = 1216 for the right edge and 720 * 0.05 = 36 for
    // the bottom, with y counted from the bottom.
    EXPECT_EQ(frame.origin.x + frame.size.width, 1216);
    EXPECT_EQ(frame.origin.y, 36);
    // The pop-up window stays out of the focus.
    EXPECT_NE(WindowScope::root()->focusedControl(), WindowScope::windows().back()->plane());
}

TEST_F(GXPopUpManagerTest, ReplacingAndRepostingPopUps) {
    auto first = GXControl::control(), second = GXControl::control();
    manager->postPopUpWithControlIdentifierPositionSizeOptions(first, "a", 0, {0.1, 0.1}, kNow);
    manager->postPopUpWithControlIdentifierPositionSizeOptions(second, "a", 0, {0.1, 0.1}, kNow);
    // A different control under the same identifier takes the place of the first one.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), manager->panel());
    // The same control again takes it down.
    manager->postPopUpWithControlIdentifierPositionSizeOptions(second, "a", 0, {0.1, 0.1}, kNow);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(manager->popUpContainerWindow(), nullptr);

    // Back to idle, so that the two posts below are queued; sharing an identifier, they leave one
    // entry and not two.
    clock->advance(60);
    manager->postPopUpWithControlIdentifierPositionSizeOptions(first, "b", 0, {0.1, 0.1}, pf::Value());
    manager->postPopUpWithControlIdentifierPositionSizeOptions(second, "b", 0, {0.1, 0.1}, pf::Value());
    EXPECT_EQ(manager->queuedPopUpCount(), 1u);
}

TEST_F(GXPopUpManagerTest, APopUpFadesOutAfterItsDisplayTime) {
    auto control = GXControl::control();
    manager->postPopUpWithControlIdentifierPositionSizeOptions(control, "status", 0, {0.1, 0.1}, kNow);
    // No timeout was given, so the display time is 5: after 4 nothing fades yet, and after another
    // 1.5 the total of 5.5 is past it. The run loop has to turn each time for a due timer to fire.
    clock->advance(4);
    pf::RunLoop::current()->runOnce();
    EXPECT_EQ(control->layer()->animationForKey("PopupFadeout"), nullptr);
    clock->advance(1.5);
    pf::RunLoop::current()->runOnce();
    ASSERT_NE(control->layer()->animationForKey("PopupFadeout"), nullptr);
    // The ticks carry the fade to its end. The control stays in the panel while it fades, and only
    // afterwards are the control and the window removed.
    pf::AnimationScheduler::shared().tick(pf::graphicsNow() + 1);
    pf::AnimationScheduler::shared().tick(pf::graphicsNow() + 2);
    EXPECT_EQ(control->superview(), nullptr);
    EXPECT_EQ(manager->popUpContainerWindow(), nullptr);
    EXPECT_TRUE(WindowScope::windows().empty());
}

TEST_F(GXPopUpManagerTest, TheReaderSpeaksAPopUpUnlessToldOnlyToCacheIt) {
    // This setting is global, so it is switched off again before the test ends.
    GXAXSetScreenReaderEnabled(true);
    std::vector<bool> cacheOnly;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXAXFocusContextDidChangeNotification, nullptr, nullptr, [&](pf::Notification* n) {
            cacheOnly.push_back(n->userInfo()[GXAXFocusContextCacheOnlyKey].boolValue());
        });
    manager->postPopUpWithControlIdentifierPositionSizeOptions(GXControl::control(), "a", 0,
                                                               {0.1, 0.1}, kNow);
    pf::Value quiet = kNow;
    // The pop-up still announces a focus change, but one marked as cache only.
    quiet.setObjectForKey(false, kGXPopUpShouldSpeakControlAfterPosting);
    manager->postPopUpWithControlIdentifierPositionSizeOptions(GXControl::control(), "b", 0,
                                                               {0.1, 0.1}, quiet);
    // The block writes to a local vector by reference and must not outlive it.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    GXAXSetScreenReaderEnabled(false);
    // One entry for each post, in order: the first is spoken, the second only cached.
    EXPECT_EQ(cacheOnly, (std::vector<bool>{false, true}));
}

TEST(GXPopupDialogControl, ClosesItsDialogWhenDialogsAreDismissedAutomatically) {
    WindowScope windows;
    auto dialog = pf::make<GXPopupDialogControl>("popup");
    GXDialog::postDialogWithControlIdentifierStyleOpaque(dialog, "popup", 0, false);
    ASSERT_TRUE(GXDialog::isDialogPostedWithIdentifier("popup"));
    GXDialog::autoDismissAllDialogs();
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("popup"));

    bool asked = false;
    // The comma expression notes the call and then returns false. A handler set here decides the
    // result, and autoDismiss() passes its answer on.
    dialog->setAutoDismissHandler([&] { return asked = true, false; });
    EXPECT_FALSE(dialog->autoDismiss());
    EXPECT_TRUE(asked);
}

TEST(GXPopupDialogControl, TheBackdropFramesTheContentWithItsInsets) {
    WindowScope scope;  // the insets of a 720-line screen, not of whichever screen an earlier test left
    auto dialog = pf::make<GXPopupDialogControl>("popup");
    auto content = GXControl::control();
    content->setBounds({0, 0, 400, 200});
    dialog->setContentView(content);
    // The extra inset is given in normalized units, so the 10 design points are converted first.
    dialog->setExtraInsetSize({pf::ResolutionNormalization::normalizedFromWidth(10),
                               pf::ResolutionNormalization::normalizedFromHeight(10)});
    // Backdrop inset 70 + 20, plus the extra 10: the content starts 100 points in.
    pf::Size size = dialog->sizeThatFits({1280, 720});
    // Both sides of each axis get the 100 points: 400 + 200 = 600 and 200 + 200 = 400.
    EXPECT_EQ(size, pf::Size(600, 400));
    pf::Value frames = dialog->_computeFramesForSize({1280, 720});
    // The content comes first and the backdrop second; the backdrop is as wide as the whole
    // dialog.
    ASSERT_EQ(frames.count(), 2u);
    EXPECT_EQ(frames[0]["view"].objectValueAs<GXControl>(), content);
    EXPECT_EQ(frames[0]["frame"]["x"].doubleValue(), 100);
    EXPECT_EQ(frames[1]["frame"]["width"].doubleValue(), 600);
}

// An open dialog's insets follow the display: at 1080 lines they are half as long again.
TEST(GXPopupDialogControl, AnOpenDialogFollowsADisplaySizeChange) {
    WindowScope scope;
    auto dialog = pf::make<GXPopupDialogControl>("popup");
    auto content = GXControl::control();
    content->setBounds({0, 0, 400, 200});
    dialog->setContentView(content);
    struct Case {
        pf::Rect bounds;
        double contentX, contentY;  // 70 + 20 + 43 design points, in points of the screen
    };
    // No extra inset is set here, so the standard 43 applies and the sum is 133. At 1080 lines
    // that is 133 * 1.5 = 199.5, rounded to 200. Going back to 720 with the same dialog shows that
    // the larger insets are not kept.
    for (const Case& c : {Case{{0, 0, 1920, 1080}, 200, 200}, Case{{0, 0, 1280, 720}, 133, 133}}) {
        // Set before the frames are computed, because the insets follow the window's bounds.
        GXWindow::setMaxBounds(c.bounds);
        pf::Value frames = dialog->_computeFramesForSize(c.bounds.size);
        EXPECT_EQ(frames[0]["frame"]["x"].doubleValue(), c.contentX) << c.bounds.size.width;
        EXPECT_EQ(frames[0]["frame"]["y"].doubleValue(), c.contentY) << c.bounds.size.width;
    }
}
