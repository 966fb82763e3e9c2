/*
 * Checks how a screen opens and loses its context menu, then how controllers keep depth limits,
 * labels and a content view. A held button reaches the screen as an event; the screen asks for its
 * entries and, if there are any, shows them in a menu posted as a dialog. Dismissing clears
 * contextMenu() at once, while the dialog stays posted until its shrinking animation has ended, so
 * tests that follow it to the end hold the clock themselves. Usage is read from a shared counter
 * and compared with its value before the step.
 */
#include "ui/controllers/GXController.h"

#include "platform/services/AggregateDictionary.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kUsageKey = "com.zelto.vimmera.visit.contextmenu";

// A screen with the context-menu entries the test gives it.
class MenuScreen final : public GXContentController {
public:
    // Read each time the menu is asked for, so a test can change the entries between two holds.
    std::vector<pf::IRef<GXProvider>> entries;
    int dismissals = 0;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override { return entries; }
    void didDismissContextMenu() override { ++dismissals; }

private:
    ~MenuScreen() override = default;
};

// Sets the frame, focus and activation by hand, because no window does it for this screen.
pf::Ref<MenuScreen> liveScreen() {
    auto screen = pf::make<MenuScreen>();
    screen->setFrame({0, 0, 1280, 720});
    screen->_setControlFocused(true);
    screen->controlWasActivated();
    return screen;
}

// Wraps one menu row in a provider; the text serves as the identifier too.
pf::IRef<GXProvider> entry(const std::string& text) {
    auto item = GXMenuItem::control();
    item->setText(text);
    return GXMediatorProvider::providerWithControlIdentifier(item, text);
}

// Sends only the button-down, with no release, and returns whether the control took the event.
bool hold(GXControl& control) {
    auto event = GXEvent::eventWithActionValue(kGXRemoteContextMenu, kGXEventValueButtonDown);
    return control.gxEventAction(*event);
}

// A dismissed menu's box shrinks away first; its dialog and window go when that has ended.
void letTheMenuShrinkAway(ManualClockScope& clock) {
    // Time moves only by this call under the manual clock. The turns that follow don't wait;
    // several are made so that work queued by one turn can run in the next.
    clock.advance(0.2);
    for (int i = 0; i < 3; ++i) pf::RunLoop::current()->runOnce(0);
}

}  // namespace

TEST(GXController, AHeldCentreWithoutEntriesIsNotTaken) {
    auto screen = liveScreen();
    int64_t before = pf::AggregateDictionary::shared().scalarValueForKey(kUsageKey);
    screen->entries.clear();
    // Returning false leaves the press free for something else to handle.
    EXPECT_FALSE(hold(*screen));
    EXPECT_EQ(screen->contextMenu(), nullptr);
    // Asking for a detail menu directly, with an entry of its own, does not open one on this
    // screen either.
    screen->showDetailContextMenuWithProviderInitialSelection(entry("detail"), 1);
    EXPECT_EQ(screen->contextMenu(), nullptr);
    // Neither attempt counts as a use, since no menu was shown.
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(kUsageKey), before);
}

TEST(GXController, TheContextMenuEndsWithCancelWhichClosesIt) {
    ManualClockScope clock;
    WindowScope windows;
    SoundRecorder sounds;
    auto screen = liveScreen();
    screen->entries = {entry("Play"), entry("Delete")};
    int64_t before = pf::AggregateDictionary::shared().scalarValueForKey(kUsageKey);
    ASSERT_TRUE(hold(*screen));
    // Compared with the earlier value because the counter is shared and may not start at zero.
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(kUsageKey), before + 1);
    GXContextMenuControl* menu = screen->contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(screen->contextMenuIsVisible());
    std::vector<std::string> texts;
    // Each row is what its provider's factory makes of its one datum.
    auto rowOf = [](const pf::IRef<GXProvider>& provider) {
        return pf::dynamicCast<GXMenuItem>(provider->controlFactory()->controlForData(provider->dataAtIndex(0), nullptr, nullptr));
    };
    for (const auto& provider : menu->providers()) texts.push_back(rowOf(provider)->text());
    // The screen supplied two entries; "Cancel" is added after them, so it is the last provider.
    EXPECT_EQ(texts, (std::vector<std::string>{"Play", "Delete", "Cancel"}));

    auto cancel = rowOf(menu->providers().back());
    EXPECT_EQ(cancel->textAttributes()["GXTextAlignmentKey"].intValue(), 2);
    // Calls the row's handler directly, as a selection would, without moving the focus to it.
    EXPECT_TRUE(cancel->selectionHandler()->handleSelectionForControl(*cancel));
    EXPECT_EQ(screen->contextMenu(), nullptr);
    EXPECT_EQ(sounds.waitFor(1), std::vector<uint32_t>{SoundRecorder::idOf(2)});
    // The screen has already let go of the menu, but its dialog is still posted because the clock
    // has not moved.
    EXPECT_TRUE(GXDialog::isDialogCurrentlyPosted());
    letTheMenuShrinkAway(clock);
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
}

TEST(GXController, TheMenuGoesWhenTheScreenIsCoveredOrClosesItself) {
    auto screen = liveScreen();
    screen->entries = {entry("Play")};
    ASSERT_TRUE(hold(*screen));
    screen->wasBuried();
    EXPECT_EQ(screen->contextMenu(), nullptr);

    // Being covered must not stop the screen from opening a menu again.
    ASSERT_TRUE(hold(*screen));
    // The screen drops its menu during autoDismiss, so the test needs its own reference to ask it
    // afterwards.
    pf::Ref<GXContextMenuControl> menu(screen->contextMenu());
    EXPECT_TRUE(menu->autoDismiss());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(screen->contextMenu(), nullptr);
    // Two menus have gone by now, yet didDismissContextMenu was called only once.
    EXPECT_EQ(screen->dismissals, 1);
}

TEST(GXController, AShownMenuIsADialogInFrontOfTheScreen) {
    ManualClockScope clock;
    WindowScope windows;
    auto window = GXWindow::window();
    auto screen = pf::make<MenuScreen>();
    screen->entries = {entry("Play")};
    window->setContent(screen);
    window->orderFront();
    auto press = GXEvent::eventWithActionValue(kGXRemoteContextMenu, kGXEventValueButtonDown);
    // Goes through the window rather than straight to the screen, so focus and activation come
    // from the window here.
    ASSERT_TRUE(GXWindow::dispatchEvent(*press));
    pf::Ref<GXContextMenuControl> menu(screen->contextMenu());
    ASSERT_TRUE(menu);
    // The last window in the list is the front one, and it holds the menu, not the screen.
    EXPECT_EQ(GXWindow::windowList().back()->content(), menu.get());
    screen->dismissContextMenu();
    EXPECT_TRUE(GXDialog::isDialogCurrentlyPosted());
    letTheMenuShrinkAway(clock);
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    // The menu's window has gone with its dialog; the screen's own window is the one left.
    EXPECT_EQ(GXWindow::windowList().size(), 1u);
}

TEST(GXController, TurningDepthLimitingOffForgetsLimitAndLabel) {
    auto controller = pf::make<GXContentController>();
    controller->setDepthLimited(true);
    controller->setMaxDepthLimit(5);
    controller->setDepthLimitLabel("x");
    controller->setDepthLimited(false);
    // Both settings fall back to their empty values, so turning the limit on again later does not
    // revive 5 or "x".
    EXPECT_EQ(controller->maxDepthLimit(), 0);
    EXPECT_EQ(controller->depthLimitLabel(), "");
}

TEST(GXController, DescriptionListsTheLabels) {
    auto controller = pf::make<GXContentController>();
    std::string plain = controller->description();
    controller->addLabel("b");
    controller->addLabel("a");
    // "b" was added first, but the labels are listed in sorted order.
    EXPECT_EQ(controller->description(), plain + " labels: a, b");
    controller->removeLabel("a");
    controller->removeLabel("b");
    // With the last label gone the whole " labels:" suffix goes too.
    EXPECT_EQ(controller->description(), plain);
}

TEST(GXViewController, TheViewIsTheOnlyChildAndFillsTheScreen) {
    auto controller = pf::make<GXViewController>();
    controller->setFrame({0, 0, 640, 360});
    controller->controlWasActivated();
    auto view = GXControl::control();
    controller->setView(view);
    // Setting the same view again must neither add it twice nor take it out.
    controller->setView(view);
    ASSERT_EQ(controller->subviews().size(), 1u);
    controller->layoutIfNeeded();
    EXPECT_EQ(view->frame(), pf::Rect(0, 0, 640, 360));
    // Null removes the current view and clears its link to the parent.
    controller->setView(nullptr);
    EXPECT_TRUE(controller->subviews().empty());
    EXPECT_EQ(view->superview(), nullptr);
}

TEST(GXContentController, MadeWithAContentControlThatFillsIt) {
    auto content = GXControl::control();
    auto controller = GXController::controllerWithContentControl(content);
    controller->controlWasActivated();
    // The frame is set after activation here, and the content must still take the full size at the
    // next layout.
    controller->setFrame({0, 0, 300, 200});
    controller->layoutIfNeeded();
    EXPECT_EQ(content->superview(), controller.get());
    EXPECT_EQ(content->frame(), pf::Rect(0, 0, 300, 200));
}
