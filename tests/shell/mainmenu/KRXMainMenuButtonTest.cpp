/*
 * Pins down the geometry, badge and title behaviour of a main menu button, then the layout,
 * reordering, scrolling and focus moves of the grid that holds such buttons. ButtonScreen puts the
 * control under test into a plain 1280 by 720 screen beside a second focusable control, so that
 * focus can be given and taken. GridScreen adds a list and a focused item that the grid reads and
 * writes through bindings, which lets a test see each change from the owner's side. Coordinates
 * have their origin at the bottom left, so a title with a smaller y sits beneath its image.
 */
#include "shell/mainmenu/KRXMainMenuButton.h"
#include "shell/mainmenu/KRXMainMenuButtonGrid.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "shell/mainmenu/GXBaseAppliance.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ButtonScreen : public vtest::UIHarnessTest {
protected:
    // `control` shown in a plain screen, with `other` beside it to take the focus away.
    void show(const pf::Ref<GXControl>& control, const pf::Rect& frame) {
        view = GXControl::control();
        view->setAcceptsFocus(true);
        view->setFrame({0, 0, 1280, 720});
        other = GXControl::control();
        other->setAcceptsFocus(true);
        other->setFrame({1200, 0, 10, 10});
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        control->setFrame(frame);
        view->addSubview(control);
        view->addSubview(other);
        // The focus starts on `other`, so the control under test is first laid out unfocused.
        view->setFocusedControl(other.get());
        ui().settle();
        control->layoutIfNeeded();
    }
    // Counts the notices recorded so far; tests compare two readings, since the first badge may
    // already have caused one.
    size_t badgeNotices() { return ui().notificationCount(kKRXCursorTrackedBadgeUpdated); }

    pf::Ref<GXControl> view;
    pf::Ref<GXControl> other;
};

pf::Value buttonLayout(bool alwaysShowsTitle) {
    return pf::Value::dictionary({{"titleAttributes", pf::Value::dictionary({{"fontSize", 18}})},
                                  {"titleGap", 10},
                                  {"alwaysShowsTitle", alwaysShowsTitle}});
}

TEST_F(ButtonScreen, TileCursorAndTitleSitWhereTheLayoutPutsThem) {
    auto button = pf::make<KRXMainMenuButton>(buttonLayout(true));
    button->setTitle("Movies");
    show(button, {100, 50, 200, 150});
    // For a 200 by 150 button the image loses 4 points on each side, 200 - 8 = 192, and 40 at the
    // bottom for the title, 150 - 40 = 110.
    EXPECT_EQ(button->_frameForImageControl(), (pf::Rect{4, 40, 192, 110}));
    EXPECT_EQ(button->imageControl()->frame(), (pf::Rect{4, 40, 192, 110}));
    // The cursor frame is in the parent's coordinates and 2 points inside the image: 100 + 4 + 2 =
    // 106 and 50 + 40 + 2 = 92, with 192 - 4 = 188 and 110 - 4 = 106.
    EXPECT_EQ(button->focusCursorFrame(), (pf::Rect{106, 92, 188, 106}));
    EXPECT_EQ(button->preferredCursorRadius(), 18);
    // A title of height h is centred at 40 - h/2 - 10 + 2; with the sizes the font gives, its
    // centre is what a 20-high title would put at (100, 22) moved by the difference in height.
    pf::Rect title = button->titleControl()->frame();
    double h = title.size.height;
    // Half a point of tolerance leaves room for the title's frame being rounded, as its size
    // depends on the font.
    EXPECT_NEAR(title.origin.x + title.size.width / 2, 100, 0.5);
    EXPECT_NEAR(title.origin.y + h / 2, 22 - (h - 20) / 2, 0.5);
}

TEST_F(ButtonScreen, BadgeGoingToZeroIsRemovedAndTheNextLayoutTellsTheCursor) {
    auto button = pf::make<KRXMainMenuButton>(buttonLayout(false));
    show(button, {100, 50, 200, 150});
    button->setNumberBadgeValue(3);
    button->layoutIfNeeded();
    ASSERT_TRUE(button->badge());
    EXPECT_EQ(button->badge()->attributedString() ? "3" : "", "3");
    // The count is taken after the badge's first layout, so a notice for its arrival is not mixed
    // up with the later ones.
    size_t before = badgeNotices();
    // Unchanged badge, unchanged frame: nothing to tell.
    button->setNeedsLayout();
    button->layoutIfNeeded();
    EXPECT_EQ(badgeNotices(), before);

    button->setNumberBadgeValue(0);
    // The badge is dropped at once, but the notice waits for the layout below. The cursor is told
    // a single time, when the new geometry is in place.
    EXPECT_FALSE(button->badge());
    button->layoutIfNeeded();
    EXPECT_EQ(badgeNotices(), before + 1);
}

TEST_F(ButtonScreen, UnfocusedTitlesHideUnlessAlwaysShownAndTheFocusedOneIsFullBright) {
    auto hides = pf::make<KRXMainMenuButton>(buttonLayout(false));
    auto shows = pf::make<KRXMainMenuButton>(buttonLayout(true));
    hides->setAcceptsFocus(true);
    // The title is longer than the button is wide so that the focused button has a reason to
    // scroll it.
    hides->setTitle("A title far too long to fit in the two hundred points of a button");
    shows->setTitle("Shown");
    show(hides, {100, 50, 200, 150});
    view->addSubview(shows);
    shows->setFrame({400, 50, 200, 150});
    ui().settle();
    EXPECT_TRUE(hides->titleControl()->isHidden());
    EXPECT_FALSE(shows->titleControl()->isHidden());
    // An unfocused title that stays visible is dimmed; the fade test below pins the value at 0.8.
    EXPECT_LT(shows->titleControl()->alpha(), 1);

    view->setFocusedControl(hides.get());
    ui().settle();
    EXPECT_FALSE(hides->titleControl()->isHidden());
    EXPECT_EQ(hides->titleControl()->alpha(), 1);
    EXPECT_TRUE(hides->titleControl()->autoScrolls());
    EXPECT_FALSE(shows->titleControl()->autoScrolls());
}

// The title fades in 0.25 s as the focus comes and goes: from dimmed to full brightness and
// back, and a title shown only on the focused button fades in as it shows.
TEST_F(ButtonScreen, TheTitleFadesAsTheFocusComesAndGoes) {
    auto button = pf::make<KRXMainMenuButton>(buttonLayout(true));
    auto hides = pf::make<KRXMainMenuButton>(buttonLayout(false));
    for (auto& each : {button, hides}) {
        each->setAcceptsFocus(true);
        each->setTitle("Movies");
    }
    show(button, {100, 50, 200, 150});
    view->addSubview(hides);
    hides->setFrame({400, 50, 200, 150});
    ui().settle();
    // The presentation state gives the opacity at this moment of an animation, whereas the
    // control's own alpha already holds the end value.
    auto opacity = [](GXControl& title) { return title.layer()->presentationState(pf::graphicsNow()).opacity; };
    EXPECT_DOUBLE_EQ(opacity(*button->titleControl()), 0.8);
    EXPECT_TRUE(hides->titleControl()->isHidden());

    // The cases run in order and each starts from the focus the one before it left: button, then
    // other, then hides. Changing their order would make the `from` values wrong.
    struct Case {
        const char* what;
        KRXMainMenuButton* watched;
        GXControl* focus;
        double from, to;
    } cases[] = {
        {"focused", button.get(), button.get(), 0.8, 1.0},
        {"unfocused", button.get(), other.get(), 1.0, 0.8},
        {"a hidden title focused", hides.get(), hides.get(), 0.8, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GXMarqueeTextControl& title = *c.watched->titleControl();
        view->setFocusedControl(c.focus);
        ui().runUntilIdle();
        EXPECT_FALSE(title.isHidden());
        // This is half of the 0.25 s fade. The value must lie strictly between the two ends, which
        // shows that a fade is running without fixing its curve.
        ui().advance(0.125);
        double halfway = opacity(title);
        EXPECT_GT(halfway, std::min(c.from, c.to));
        EXPECT_LT(halfway, std::max(c.from, c.to));
        // 0.125 + 0.2 = 0.325 s in all, past the 0.25 s of the fade, so the end value must be
        // reached exactly.
        ui().advance(0.2);
        EXPECT_DOUBLE_EQ(opacity(title), c.to);
    }
    // The hidden title came with the fade of its showing.
    view->setFocusedControl(other.get());
    ui().settle();
    EXPECT_TRUE(hides->titleControl()->isHidden());
    view->setFocusedControl(hides.get());
    ui().runUntilIdle();
    auto* shown = dynamic_cast<PFBasicAnimation*>(hides->titleControl()->animationForKey("hidden"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->duration(), 0.25);
}

// MARK: The grid

class Item final : public GXBaseAppliance {
public:
    using GXBaseAppliance::GXBaseAppliance;
};

// Keys run from "item.0" upwards with the index as preferred order, so an order of keys shows
// directly which item went where.
std::vector<pf::IRef<GXAppliance>> items(int count) {
    std::vector<pf::IRef<GXAppliance>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(pf::make<Item>(pf::make<GXApplianceInfo>("item." + std::to_string(i), std::nullopt, false, float(i))));
    return list;
}

class GridScreen : public ButtonScreen {
protected:
    // The bindings capture the fixture, so the grid works on `list` and `focused` and must not be
    // used after the fixture is gone. The list is filled before it is bound, and a second call
    // would replace what an earlier grid shows.
    pf::Ref<KRXMainMenuButtonGrid> makeGrid(const pf::Value& layout, int count) {
        list = items(count);
        auto grid = pf::make<KRXMainMenuButtonGrid>(layout);
        grid->bindItems([this] { return list; }, [this](KRXMainMenuButtonGrid::Items moved) { list = moved; });
        grid->bindFocusedItem([this] { return focused; }, [this](pf::IRef<GXAppliance> item) { focused = item; });
        grid->bindItemTitleWithBlock([](const pf::IRef<GXAppliance>& item) { return item->applianceInfo()->key(); });
        return grid;
    }
    // Reads the bound list and not the grid's buttons, so it shows what the grid has written back.
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const auto& item : list) out.push_back(item->applianceInfo()->key());
        return out;
    }
    KRXMainMenuButtonGrid::Items list;
    pf::IRef<GXAppliance> focused;
};

TEST_F(GridScreen, AShortRowIsCentred) {
    // Three buttons of 200 over 0 to 600 in a row of 1000, five columns: moved right by 200.
    pf::Value layout = pf::Value::dictionary({{"numberOfColumns", 5}, {"itemHeight", 150}, {"horizontalGap", 0}});
    auto grid = makeGrid(layout, 3);
    grid->setShouldAlignCenter(true);
    show(grid, {0, 300, 1000, 150});
    ASSERT_EQ(grid->subviews().size(), 3u);
    EXPECT_EQ(grid->subviews()[0]->frame().origin.x, 200);
    // The last button's right edge at 800 leaves 200 free in the row of 1000, the same as on the
    // left.
    EXPECT_EQ(grid->subviews()[2]->frame().origin.x + grid->subviews()[2]->frame().size.width, 800);

    grid->setShouldAlignCenter(false);
    // The test asks for a new layout pass itself, so that the changed alignment is applied before
    // the frame is read.
    grid->setNeedsLayout();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->subviews()[0]->frame().origin.x, 0);
}

// With five items the indices run from 0 to 4. A proposal past the end gives back the starting
// index and not the last one: 3 to 7 stays at 3. A proposal below zero lands on the first place: 1
// to -2 gives 0. One inside the list is taken as it is.
TEST_F(GridScreen, MovesStayInsideTheItems) {
    pf::Value layout = pf::Value::dictionary({{"numberOfColumns", 3}, {"itemHeight", 150}});
    auto grid = makeGrid(layout, 5);
    grid->setAllowsReordering(true);
    struct Case {
        int32_t from, proposed, target;
    } cases[] = {{4, 5, 4}, {3, 7, 3}, {1, -2, 0}, {0, -3, 0}, {1, 3, 3}};
    for (const auto& c : cases) EXPECT_EQ(grid->targetIndexForMove(c.from, c.proposed), c.target) << c.from << "->" << c.proposed;
    EXPECT_TRUE(grid->canMoveItemAtIndex(0));
    grid->setAllowsReordering(false);
    EXPECT_FALSE(grid->canMoveItemAtIndex(0));
}

TEST_F(GridScreen, AMoveWritesTheNewOrderBackAtOnce) {
    pf::Value layout = pf::Value::dictionary({{"numberOfColumns", 3}, {"itemHeight", 150}});
    auto grid = makeGrid(layout, 4);
    grid->setAllowsReordering(true);
    show(grid, {0, 100, 900, 400});
    grid->focusControlAtIndex(0);
    ui().settle();
    EXPECT_TRUE(grid->moveItemAtIndex(0, 2));
    // The item is taken out and put in at its target, so moving index 0 to 2 shifts items 1 and 2
    // forward by one instead of swapping two items.
    EXPECT_EQ(order(), (std::vector<std::string>{"item.1", "item.2", "item.0", "item.3"}));
    // The focus binding names the item, not the place, so it still holds item.0 after the move.
    EXPECT_EQ(focused->applianceInfo()->key(), "item.0");
}

TEST_F(GridScreen, ScrollingSnapsToRowBoundaries) {
    // Rows of 130 with gaps of 20: the pitch is 150. A scroll control 400 high over a grid 1000
    // high with its anchor in the middle has its first row at the top at h = 400 - 1000 + 500.
    pf::Value layout = pf::Value::dictionary({{"numberOfColumns", 5}, {"itemHeight", 130}, {"verticalGap", 20}});
    auto grid = makeGrid(layout, 30);
    auto scroll = pf::make<GXScrollControl>();
    scroll->setBounds({0, 0, 1000, 400});
    grid->setBounds({0, 0, 1000, 1000});
    // The centre is far from every proposed value, because a proposal equal to the current centre
    // is returned unchanged, as the last check shows.
    grid->setCenter({5000, 5000});
    // The boundaries are -100, then -100 + 150 = 50, then 200. A proposal goes up to the next one:
    // 10 gives 50 and 51 gives 200, while an exact 50 stays. Anything under the first boundary,
    // such as -250, is held at -100.
    struct Case {
        double proposed, expected;
    } cases[] = {{10, 50}, {200, 200}, {-250, -100}, {-100, -100}, {-101, -100}, {51, 200}, {50, 50}};
    for (const auto& c : cases) {
        pf::Point adjusted = grid->scrollControlAdjustScrollPosition(*scroll, {7, c.proposed});
        EXPECT_EQ(adjusted.y, c.expected) << "proposed " << c.proposed;
        // Snapping concerns the vertical alone; the x of 7 passes through.
        EXPECT_EQ(adjusted.x, 7);
    }
    // The grid's own centre is left alone.
    EXPECT_EQ(grid->scrollControlAdjustScrollPosition(*scroll, {5000, 5000}), (pf::Point{5000, 5000}));
}

TEST_F(GridScreen, BiasLeansVerticalMovesToItsSide) {
    pf::Value layout = pf::Value::dictionary({{"numberOfColumns", 3}, {"itemHeight", 150}});
    auto grid = makeGrid(layout, 3);
    show(grid, {0, 100, 900, 200});
    // Focus candidates are handed over as layers, so the test passes the middle button's layer and
    // measures against that layer's own position.
    const pf::Object& candidate = *grid->subviews()[1]->layer();
    double x = grid->subviews()[1]->layer()->position().x;
    struct Case {
        int32_t bias;
        double dx;
    } cases[] = {{KRXMainMenuButtonGrid::kBiasNone, 0}, {KRXMainMenuButtonGrid::kBiasRight, 4}, {KRXMainMenuButtonGrid::kBiasLeft, -4}};
    // The lean is 4 points to the side of the bias, enough to break a tie between two equally near
    // buttons without outweighing a real distance.
    for (const auto& c : cases) {
        grid->setNavigationalBias(c.bias);
        EXPECT_EQ(grid->positionForFocusCandidate(candidate).x, x + c.dx) << c.bias;
    }
}

TEST_F(GridScreen, NetworkRemotesMoveAmongTheLaidOutButtonsAndStayAtTheEdge) {
    // Two rows of three; the phone's remote starts on the middle of the top row.
    pf::Value layout = pf::Value::dictionary({{"numberOfColumns", 3}, {"itemHeight", 150}});
    auto grid = makeGrid(layout, 6);
    show(grid, {0, 100, 900, 400});
    view->setFocusedControl(grid.get());
    ui().settle();
    // Indices 0 to 2 are the top row and 3 to 5 the bottom one. From index 1, Down gives 1 + 3 =
    // 4, Right 2 and Left 0; Up has no row above it and gives back 1 itself.
    struct Case {
        int32_t action;
        int32_t expected;
    } cases[] = {{kGXRemoteDownButton, 4}, {kGXRemoteRightButton, 2}, {kGXRemoteLeftButton, 0}, {kGXRemoteUpButton, 1}};
    for (const auto& c : cases) {
        // Each case starts again from the middle of the top row, so that no result depends on the
        // case before it.
        grid->setFocusedControl(grid->buttonAtIndex(1));
        GXControl* from = grid->focusedControl();
        ASSERT_TRUE(from);
        pf::Rect frame = from->frame();
        // The point is the centre of the focused button in the grid's own coordinates, the same
        // space as the buttons' frames.
        pf::Point point{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
        // The originator marks the event as coming from a network remote, the kind of event whose
        // next control this test asks the grid for.
        auto event = GXEvent::eventWithActionValueAtTimeOriginator(c.action, 1, 0, kGXEventOriginatorNetworkRemote);
        GXControl* next = grid->focusedControlForEventFocusPoint(*event, point);
        ASSERT_TRUE(next) << "action " << c.action << ": nothing that way keeps the focus where it is";
        EXPECT_EQ(next, grid->buttonAtIndex(c.expected)) << "action " << c.action;
    }
}

}  // namespace
