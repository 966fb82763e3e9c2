// The up-next view: its layout at 1920 x 1080 and 1280 x 720, its four states with the
// animations that carry it between them, what it does with presses in each, and the glow.

#include "channels/screens/KRXRelatedPlaybackView.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SizedControl final : public GXControl {
public:
    explicit SizedControl(pf::Size size) : _size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    ~SizedControl() override = default;
    pf::Size _size;
};

// Feeds an options list of one row of a given height: the list's natural height.
class OneRow final : public pf::Object, public GXListViewDataSource, public GXListViewDelegate {
public:
    explicit OneRow(double height) : _height(float(height)) {}
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 1; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override {
        auto row = GXControl::control();
        row->setAcceptsFocus(true);
        return row;
    }
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override { return _height; }

private:
    float _height;
};

// Notes the handled flag as it arrives, then overwrites it with the prepared answer. The order
// matters: noting it afterwards would record the answer and not what the view passed in.
class RecordingDelegate final : public pf::Object, public KRXRelatedPlaybackViewDelegate {
public:
    void relatedPlaybackViewDidReceiveEventWasHandled(GXControl&, GXEvent&, bool& handled) override {
        received.push_back(handled);
        handled = answer;
    }
    std::vector<bool> received;
    bool answer = true;
};

// Compares within a millionth because lengths scaled by two thirds have no exact binary form. The
// trace names the part, since a failure in here would otherwise not say which frame was wrong.
void expectFrame(const pf::Rect& actual, const pf::Rect& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

class KRXRelatedPlaybackViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { useSize(1920, 1080); }

    // Returns the view with its three parts set but with no frame and no layout, so it has not
    // begun to present.
    pf::Ref<KRXRelatedPlaybackView> makeView(pf::Size related, double listHeight) {
        ui();
        auto view = pf::make<KRXRelatedPlaybackView>();
        player = pf::make<SizedControl>(pf::Size{1920, 1080});
        view->setPlayerView(player);
        view->setRelatedPlayerView(pf::make<SizedControl>(related));
        rows = pf::make<OneRow>(listHeight);
        auto list = pf::make<GXListView>();
        // The list holds its data source and delegate weakly. The fixture's rows member is what
        // keeps the object alive for the length of the test; a local would be gone once this
        // function returned.
        list->setDataSource(pf::IWeak<GXListViewDataSource>(rows));
        list->setDelegate(pf::IWeak<GXListViewDelegate>(rows));
        // The expected frames below rest on the list's natural height being exactly its one row,
        // so that is checked first. The looser tolerance leaves room for the row height being a
        // float.
        EXPECT_NEAR(list->sizeThatFits({0, 0}).height, listHeight, 1e-3);
        view->setOptionsView(list);
        return view;
    }
    // The view as a screen of its own, laid out and so presenting.
    pf::Ref<KRXRelatedPlaybackView> show(pf::Size related = {400, 300}, double listHeight = 200) {
        auto view = makeView(related, listHeight);
        view->setFrame(GXScreen::drawingBounds());
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().runUntilIdle();
        view->layoutIfNeeded();
        return view;
    }

    // Held by the fixture so that a test can still examine the player after a dismissal has taken
    // it out of the view.
    pf::Ref<GXControl> player;
    pf::Ref<OneRow> rows;
};

TEST_F(KRXRelatedPlaybackViewTest, LayoutAt1080) {
    struct Case {
        const char* name;
        pf::Size related;
        double list;
        pf::Rect player, glow, relatedFrame, options;
        bool scrolls;
    };
    // In the first case the tile, a gap of 38 and the list make 675 + 38 + 200 = 913, and half of
    // the remaining 167 rounds down to a bottom edge of 83. The tile then starts at 83 + 200 + 38
    // = 321. The related control shares the tile's top edge, 996, and the glow reaches 30 beyond
    // the tile on every side. A related control 1000 high is taller than that block, so it sets
    // the top instead: 40 + 1000 = 1040. With zero related width the tile is centred at 360.
    const Case cases[] = {
        {"fitting", {400, 300}, 200, {70, 321, 1200, 675}, {40, 291, 1260, 735}, {1382, 696, 400, 300},
         {269, 83, 802, 200}, false},
        {"zero width", {0, 300}, 200, {360, 321, 1200, 675}, {330, 291, 1260, 735}, {1582, 696, 0, 300},
         {559, 83, 802, 200}, false},
        {"tall related", {400, 1000}, 200, {70, 365, 1200, 675}, {40, 335, 1260, 735}, {1382, 40, 400, 1000},
         {269, 127, 802, 200}, false},
        {"list over the limit", {400, 300}, 300, {70, 321, 1200, 675}, {40, 291, 1260, 735}, {1382, 696, 400, 300},
         {269, 83, 802, 200}, true},
        {"list at the limit", {400, 300}, 240, {70, 341, 1200, 675}, {40, 311, 1260, 735}, {1382, 716, 400, 300},
         {269, 63, 802, 240}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView(c.related, c.list);
        view->setFrame({0, 0, 1920, 1080});
        view->layoutSubcontrols();
        expectFrame(view->playerView()->frame(), c.player, "player");
        expectFrame(view->playerGlow()->frame(), c.glow, "glow");
        expectFrame(view->relatedPlayerView()->frame(), c.relatedFrame, "related");
        expectFrame(view->actingOptionsView()->frame(), c.options, "options");
        // A scroll view exists only when the list is too tall. A list of 300 is shown through a
        // window of 200, while one of 240 still gets its full height and no scroll view.
        EXPECT_EQ(view->optionsScrollView() != nullptr, c.scrolls);
        EXPECT_EQ(view->optionsView()->cursor(), view->optionsViewCursor());
        EXPECT_EQ(view->optionsView()->backingCursor(), view->optionsViewBackingCursor());
        // The backing cursor stays invisible until the presenting animation has finished.
        EXPECT_EQ(view->optionsViewBackingCursor()->alpha(), 0);
        EXPECT_EQ(view->playerView()->superview(), view.get());
        // The first layout with real bounds is what starts the presentation.
        EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateAnimating);
        // The glow's cursor surrounds the tile.
        expectFrame(view->playerGlow()->focusCursorFrame(), view->playerView()->frame(), "glow cursor");
        EXPECT_EQ(view->sizeThatFits({10, 10}), (pf::Size{1920, 1080}));
    }
}

// With empty bounds, layout leaves the player without a superview and the state untouched, so the
// presentation is not used up before there is room for it.
TEST(KRXRelatedPlaybackViewLayout, NothingWithoutBoundsAndAZeroGlowCursor) {
    auto view = pf::make<KRXRelatedPlaybackView>();
    view->setPlayerView(pf::make<SizedControl>(pf::Size{10, 10}));
    view->layoutSubcontrols();
    EXPECT_EQ(view->playerView()->superview(), nullptr);
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateNotPresented);
    EXPECT_EQ(view->playerGlow()->focusCursorFrame(), pf::Rect{});
}

class KRXRelatedPlaybackView720Test : public KRXRelatedPlaybackViewTest {
protected:
    void SetUp() override { useSize(1280, 720); }
};

TEST_F(KRXRelatedPlaybackView720Test, GridLengthsScaleExactly) {
    auto view = makeView({200, 150}, 100);
    view->setFrame({0, 0, 1280, 720});
    view->layoutSubcontrols();
    const double k = 720.0 / 1080.0;
    // Block 450 + 25.33 + 100 high, centred: its top at 575.33 + 72.
    const double top = 675 * k + 38 * k + 100 + 72;
    expectFrame(view->playerView()->frame(), {70 * k, top - 675 * k, 1200 * k, 675 * k}, "player");
    expectFrame(view->playerGlow()->frame(), {40 * k, top - 705 * k, 1260 * k, 735 * k}, "glow");
    expectFrame(view->actingOptionsView()->frame(), {70 * k + 132, top - 713 * k - 100, 802 * k, 100}, "options");
    EXPECT_EQ(view->optionsScrollView(), nullptr);
}

TEST_F(KRXRelatedPlaybackViewTest, VisibilityIsAnnouncedOnlyWhenItChanges) {
    auto view = makeView({400, 300}, 200);
    std::vector<bool> announced;
    view->setVisibilityHandler([&](bool visible) { announced.push_back(visible); });
    view->setState(1);
    view->setState(2);
    view->setState(3);
    view->setState(0);
    // Four state changes give two announcements, one on becoming visible and one on returning to
    // state 0.
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

TEST_F(KRXRelatedPlaybackViewTest, PresentsAndDismissesWithAnimation) {
    auto view = show();
    // The harness clock has not been advanced since the layout, so the view is caught at the start
    // of its transition, with its cursor held inactive.
    ASSERT_EQ(view->state(), KRXRelatedPlaybackView::kStateAnimating);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->cursor()->cursorInactive());
    // The cast gives the braced list a single element type; without it the glow's derived pointer
    // type would stop the loop from compiling.
    for (GXControl* part : {view->playerView(), static_cast<GXControl*>(view->playerGlow()), view->actingOptionsView(),
                            view->relatedPlayerView()})
        EXPECT_NE(part->animationForKey(KRXRelatedPlaybackView::kTransitionAnimationKey), nullptr);
    // A step of 1.1 seconds is enough to carry the transition past its end, where the cursor wakes
    // and the backing cursor appears.
    ui().advance(1.1);
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStatePresented);
    EXPECT_FALSE(view->cursor()->cursorInactive());
    EXPECT_EQ(view->optionsViewBackingCursor()->alpha(), 1);

    view->transitionBackWithAnimation(true);
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateAnimating);
    EXPECT_TRUE(view->isPlayerFocused());
    // The player stays in the view while the way back is animated and is removed only at the end.
    EXPECT_EQ(player->superview(), view.get());
    ui().advance(1.1);
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateDismissed);
    EXPECT_EQ(player->superview(), nullptr);
    EXPECT_EQ(player->animationForKey(KRXRelatedPlaybackView::kTransitionAnimationKey), nullptr);
    // Kept where the dismissal left them until shown again.
    EXPECT_NE(view->relatedPlayerView()->animationForKey(KRXRelatedPlaybackView::kTransitionAnimationKey), nullptr);
    // Activation takes a dismissed view back to its starting state, from which a layout can
    // present it again.
    view->controlWasActivated();
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateNotPresented);
}

TEST_F(KRXRelatedPlaybackViewTest, DismissalWithoutAnimationIsImmediate) {
    auto view = show();
    ui().advance(1.1);
    view->transitionBackWithAnimation(false);
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateDismissed);
    EXPECT_EQ(player->superview(), nullptr);
    EXPECT_TRUE(view->cursor()->cursorInactive());
    EXPECT_TRUE(view->isPlayerFocused());
    // Hidden now: a second call does nothing.
    view->transitionBackWithAnimation(true);
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateDismissed);
    // From the dismissed state a fresh layout does not start another presentation, unlike a layout
    // from the starting state.
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->state(), KRXRelatedPlaybackView::kStateDismissed);
}

TEST_F(KRXRelatedPlaybackViewTest, PressesReachTheDelegateOnlyWhenPresented) {
    auto view = makeView({400, 300}, 200);
    auto delegate = pf::make<RecordingDelegate>();
    view->setDelegate(pf::IWeak<KRXRelatedPlaybackViewDelegate>(delegate));
    for (int32_t state : {0, 1, 2}) {
        view->setState(state);
        auto event = GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1);
        // Before state 3 the view reports the press as handled yet tells the delegate nothing, so
        // presses made during a transition are swallowed.
        EXPECT_TRUE(view->gxEventAction(*event)) << state;
    }
    EXPECT_TRUE(delegate->received.empty());
    view->setState(3);
    auto event = GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1);
    delegate->answer = false;
    // Once presented, the delegate's answer becomes the result of the call.
    EXPECT_FALSE(view->gxEventAction(*event));
    delegate->answer = true;
    EXPECT_TRUE(view->gxEventAction(*event));
    // Both presses arrive with the flag false, so the answer given to one does not carry over to
    // the next.
    EXPECT_EQ(delegate->received, (std::vector<bool>{false, false}));
}

TEST_F(KRXRelatedPlaybackViewTest, GlowIsAFocusableLabelledElement) {
    auto view = makeView({400, 300}, 200);
    KRXRelatedPlaybackPlayerGlow* glow = view->playerGlow();
    EXPECT_EQ(view->subviews().front().get(), glow);
    EXPECT_TRUE(glow->acceptsFocus());
    EXPECT_TRUE(glow->isAccessibilityElement());
    EXPECT_FALSE(glow->accessibilityOutputsRange());
    EXPECT_EQ(glow->accessibilityLabel(), "UpNextCurrentVideo");
    EXPECT_FLOAT_EQ(glow->focusCursorHaloAdjutment(), -6);
    // Although the glow accepts focus, the related control is the one that gets it by default.
    EXPECT_EQ(view->defaultFocus(), view->relatedPlayerView());
}

}  // namespace
