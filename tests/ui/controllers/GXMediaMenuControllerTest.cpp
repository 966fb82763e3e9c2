/*
 * Drives a GXMediaMenuController on a simulated remote and clock, and checks its preview pane,
 * action button, spinner and message. Rows come from in-memory providers whose factory counts the
 * controls it makes, so a test can tell a kept preview from one made again. A key press moves the
 * selection, the list later announces that it has settled, and the preview changes once the
 * controller's delay has run out. Tests therefore wait for the settling first and then advance the
 * clock by amounts just under or over that delay.
 */
#include "ui/controllers/GXMediaMenuController.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaAsset.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/FakeApplianceManager.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXListControlInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vtest::FixedHeightFactory;
using vtest::TestProvider;

// A media menu whose rows with an even index get an action button.
class MediaMenu final : public GXMediaMenuController {
public:
    bool actions = false;
    // Odd rows, and every row while actions is off, get a null handler, which is how a row says it
    // has no button. The handler itself returns true and does nothing else, since the tests look
    // at the button's place and focus and never trigger it.
    pf::IRef<GXSelectionHandler> actionSelectionHandlerForItemAtIndex(int64_t index) override {
        if (!actions || index % 2) return nullptr;
        return pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([](GXControl&) { return true; }));
    }
    // The button's item is the row index itself, so a test can read back from the button which row
    // it belongs to.
    pf::Value actionItemAtIndex(int64_t index) override { return pf::Value(index); }

private:
    ~MediaMenu() override = default;
};

class GXMediaMenuControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // Each row is 50 high; the action button test relies on that number for the button's size
        // and its centring on the row.
        factory = pf::make<FixedHeightFactory>(50);
        movies = TestProvider::withData({"Up", "Heat", "Jaws"}, pf::IRef<GXControlFactory>(factory));
        empty = TestProvider::withData({}, pf::IRef<GXControlFactory>(factory));
    }
    // The providers go in before the push, so the list already has its rows when the menu comes up
    // and the first preview can be checked right after settle().
    pf::Ref<MediaMenu> push(std::vector<pf::IRef<GXProvider>> providers) {
        auto menu = pf::make<MediaMenu>();
        menu->list()->setProviders(std::move(providers));
        ui().pushController(menu);
        ui().settle();
        return menu;
    }
    // Moves the clock on until the list tells that its selection settled.
    void untilTheListSettles(MediaMenu& menu) {
        // Waits at most 300 steps of 0.01, three simulated seconds, and stops at the first step
        // that brings the notification, so a caller can measure a delay from there. The final
        // check fails on no notification and also on two within one step. A failed ASSERT here
        // leaves only this helper, and the calling test goes on.
        int settled = 0;
        // Observing this list's own notification object keeps the settling of another list from
        // ending the wait.
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            ListControlSelectionFinalizedNotification, menu.list()->notificationObject(), nullptr,
            [&settled](pf::Notification*) { ++settled; });
        for (int step = 0; step < 300 && settled == 0; ++step) ui().advance(0.01);
        // The block holds a reference to the local counter, so it has to be unregistered before
        // this function returns.
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        ASSERT_EQ(settled, 1);
    }
    static std::string previewName(const MediaMenu& menu) {
        // The word "none" lets a failed comparison show that there was no preview, instead of
        // crashing on a null control.
        return menu.previewControl() ? menu.previewControl()->name() : std::string("none");
    }

    pf::Ref<FixedHeightFactory> factory;
    pf::Ref<TestProvider> movies;
    pf::Ref<TestProvider> empty;
};

TEST_F(GXMediaMenuControllerTest, ThePreviewPaneSpinnerAndMessageHaveTheirPlaces) {
    auto menu = push({pf::IRef<GXProvider>(movies)});
    EXPECT_EQ(menu->previewContainer()->frame(), (pf::Rect{0, 0, 666, 720}));
    EXPECT_EQ(menu->list()->frame(), (pf::Rect{655, 22, 587, 612}));

    menu->setShowSpinner(true);
    menu->setNoContentMessage(std::string("No Movies"));
    ui().settle();
    ASSERT_TRUE(menu->showSpinner());
    EXPECT_TRUE(menu->spinner()->spins());
    // The spinner is a square of three quarters of the theme's icon height. Its centre lies
    // halfway across the list and 60% up its height: x = 655 + 293.5 = 948.5, y = 22 + 367.2 =
    // 389.2.
    const double b = GXThemeInfo::sharedTheme()->listIconHeight() * 0.75;
    EXPECT_EQ(menu->spinner()->frame(), (pf::Rect{655 + 587 * 0.5 - b * 0.5, 22 + 612 * 0.6 - b * 0.5, b, b}));
    EXPECT_EQ(menu->noContentMessage(), "No Movies");
    const pf::Size size = menu->noContentMessageControl()->frame().size;
    EXPECT_GT(size.width, 0);
    // The message is placed by the space left over, not by its centre: half of the spare width and
    // 65% of the spare height lie before it, and both are rounded down to whole points. The size
    // is read from the control because it depends on the text.
    EXPECT_EQ(menu->noContentMessageControl()->frame().origin,
              (pf::Point{std::floor(655 + (587 - size.width) * 0.5), std::floor(22 + (612 - size.height) * 0.65)}));

    menu->setShowSpinner(false);
    menu->setNoContentMessage(std::string());
    EXPECT_FALSE(menu->showSpinner());
    // An empty message removes the control altogether, while the text getter still answers with an
    // empty string.
    EXPECT_EQ(menu->noContentMessageControl(), nullptr);
    EXPECT_EQ(menu->noContentMessage(), "");
}

TEST_F(GXMediaMenuControllerTest, ThePreviewFollowsTheRowOnceTheListSettles) {
    // The second provider has no data and so adds no row. The first preview is there right after
    // the push, without waiting out the delay.
    auto menu = push({pf::IRef<GXProvider>(movies), pf::IRef<GXProvider>(empty)});
    EXPECT_FLOAT_EQ(menu->controlDelay(), 0.3f);
    EXPECT_EQ(previewName(*menu), "Up");
    EXPECT_EQ(menu->previewControl()->frame(), (pf::Rect{0, 0, 666, 720}));

    ui().press(kGXRemoteDownButton);
    untilTheListSettles(*menu);
    // The delay counts from the settling: after 0.25 it is still short of 0.3, and the next 0.1
    // brings it to 0.35 and past it.
    ui().advance(0.25);
    EXPECT_EQ(previewName(*menu), "Up");  // still waiting for the delay
    ui().advance(0.1);
    EXPECT_EQ(previewName(*menu), "Heat");

    // A scroll that starts cancels the pending update.
    ui().press(kGXRemoteDownButton);
    untilTheListSettles(*menu);
    // The list has settled on "Jaws" and its update is pending when this arrives. One second is
    // more than three times the delay, so a preview still showing "Heat" means the update was
    // dropped and not just late.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(ListControlScrollWillStartNotification,
                                                                       menu->list()->notificationObject());
    ui().advance(1);
    EXPECT_EQ(previewName(*menu), "Heat");
}

TEST_F(GXMediaMenuControllerTest, AnUnchangedItemKeepsItsPreview) {
    auto menu = push({pf::IRef<GXProvider>(movies)});
    menu->setControlDelay(0);
    GXControl* shown = menu->previewControl();
    ASSERT_NE(shown, nullptr);
    // Compared with the count after the update: an equal count shows that the factory made
    // nothing, which the unchanged pointer alone would not prove.
    const int made = factory->controlsMade;
    menu->updatePreviewController();
    EXPECT_EQ(menu->previewControl(), shown);
    EXPECT_EQ(factory->controlsMade, made);  // the factory was not asked again

    // Resetting asks again even for the same item.
    menu->resetPreviewController();
    // The old pointer is used for its identity only. The name stays "Up", so only a different
    // address shows that the preview was made again.
    EXPECT_NE(menu->previewControl(), shown);
    EXPECT_EQ(previewName(*menu), "Up");

    // A model update on top of the stack reloads the rows and makes the preview again.
    shown = menu->previewControl();
    menu->refreshControllerForModelUpdateToObject(pf::Value("Up"));
    EXPECT_NE(menu->previewControl(), shown);
    EXPECT_EQ(previewName(*menu), "Up");

    // Rows show whether their items can play: a change of that reloads them.
    for (const char* name : {GXMediaAssetBecamePlayableNotification, GXMediaAssetBecameUnplayableNotification,
                             GXDownloadStateModifiedNotification}) {
        // Cleared in each pass, so every one of the three notifications has to cause a reload of
        // its own.
        factory->asked.clear();
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, nullptr);
        // The reload's requests are checked once the run loop is idle, not straight after the
        // post.
        ui().runUntilIdle();
        EXPECT_FALSE(factory->asked.empty()) << name;
    }

    // A provider without data takes the preview away.
    movies->data.clear();
    // The data was emptied behind the controller's back, so this call is what makes it find no
    // item. Both the preview pointer and the container's subviews must be gone.
    menu->updatePreviewController();
    EXPECT_EQ(menu->previewControl(), nullptr);
    EXPECT_TRUE(menu->previewContainer()->subviews().empty());
}

// Counts the window-size changes that reach it.
class SizeFollower final : public GXControl {
public:
    int changes = 0;
    // Counts first and then passes the change on, so the control still does its normal work on a
    // resize.
    void windowMaxBoundsChanged() override {
        ++changes;
        GXControl::windowMaxBoundsChanged();
    }

private:
    ~SizeFollower() override = default;
};

TEST_F(GXMediaMenuControllerTest, ACoveredScreenStillFollowsTheWindowAndItsListOnceUncovered) {
    auto menu = push({pf::IRef<GXProvider>(movies)});
    auto follower = pf::make<SizeFollower>();
    menu->addSubview(follower);

    // Another screen covers the menu (it leaves the tree and is deactivated), then goes.
    ui().pushController(pf::make<GXController>());
    ui().settle();
    ASSERT_FALSE(menu->active());
    ui().stack().popController();
    ui().settle();
    ASSERT_TRUE(menu->active());

    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXWindowMaxBoundsChanged, nullptr);
    // Exactly one: 0 would mean the menu lost its window observation when it was covered, 2 that
    // coming back registered it a second time.
    EXPECT_EQ(follower->changes, 1);

    // The list's observations came back with the activation, once each.
    menu->setControlDelay(0);
    ui().press(kGXRemoteDownButton);
    // With a delay of 0 the preview is already due when the list reports settling, so it is
    // checked without advancing the clock further.
    untilTheListSettles(*menu);
    EXPECT_EQ(previewName(*menu), "Heat");
}

TEST_F(GXMediaMenuControllerTest, TheActionButtonSitsBesideItsRowAndTakesTheFocusOnRight) {
    // Built by hand because push() makes and shows the menu in one go, while actions has to be set
    // before the menu first asks for handlers.
    auto menu = pf::make<MediaMenu>();
    menu->actions = true;
    menu->list()->setProviders({pf::IRef<GXProvider>(movies)});
    ui().pushController(menu);
    ui().settle();
    // Once the rows are laid out.
    menu->updatePreviewController();
    ui().settle();
    ASSERT_NE(menu->actionControl(), nullptr);
    EXPECT_EQ(menu->actionControl()->object(), pf::Value(int64_t(0)));
    const pf::Rect button = menu->actionControl()->frame();
    EXPECT_EQ(button.size, (pf::Size{50, 50}));
    GXControl* row = menu->list()->rowAtIndex(0);
    const pf::Rect rowFrame = row->frame();
    // A row's frame is in the coordinates of its superview, so the middle of its right edge is
    // converted from there to the menu's. The button starts at that x and, being 50 high, 25 below
    // that y; integral() then brings the rectangle to whole points.
    const pf::Point edge = row->superview()->convertPointToControl(
        {rowFrame.origin.x + rowFrame.size.width, rowFrame.origin.y + rowFrame.size.height / 2}, menu.get());
    EXPECT_EQ(button, (pf::Rect{edge.x, edge.y - 25, 50, 50}.integral()));

    ui().press(kGXRemoteRightButton);
    // Right moves the focus from the list to the button, and Left below gives it back to the list.
    EXPECT_EQ(ui().focusedControl(), menu->actionControl());
    ui().press(kGXRemoteRightButton);  // left to the base: nothing lies to the right
    EXPECT_EQ(ui().focusedControl(), menu->actionControl());
    ui().press(kGXRemoteLeftButton);
    EXPECT_EQ(menu->focusedControl(), menu->list());

    // A row without a handler has no button.
    menu->setControlDelay(0);
    ui().press(kGXRemoteDownButton);
    // The selection is now on row 1. Its index is odd, so the handler is null and the button of
    // row 0 has to go.
    untilTheListSettles(*menu);
    EXPECT_EQ(menu->actionControl(), nullptr);
}

TEST_F(GXMediaMenuControllerTest, PlayOffersTheRowToTheAppliances) {
    // Made before the menu so that it is in place when Play is pressed; it records each object
    // offered to it.
    FakeApplianceManager manager;
    auto menu = push({pf::IRef<GXProvider>(movies)});
    ui().press(kGXRemoteDownButton);
    // Pressed right after Down, without waiting for the list to settle: the object offered is that
    // of the newly selected row, not of the previewed one.
    ui().press(kGXRemotePlayPauseButton);
    ASSERT_EQ(manager.offeredToPlay.size(), 1u);
    EXPECT_EQ(manager.offeredToPlay[0], pf::Value("Heat"));
}

}  // namespace
