/*
 * Checks how the focus cursor, its badge copy, the widgets built from pictures and the selection
 * lozenges size, hide and animate themselves. Cursor tests call `show()`, move the focus with
 * `focus()`, which also settles the interface, and then read the cursor layer's frame, alpha or
 * pictures. Widget tests build parts from flat-coloured pictures and run `layoutSubcontrols()` by
 * hand before reading frames. The main bundle path and the shared application are global state, so
 * whoever replaces them puts them back. A test that needs another screen size picks it before its
 * first `ui()` call.
 */
#include "ui/lists/GXCursorControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/MatchMoveAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PropertyAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMultiPartWidgetLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorLayer.h"
#include "ui/lists/GXSelectionLozengeLayer.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Makes a picture of one flat colour. The tests that use it care about its width and height, from
// which parts take their size and aspect, and not about what it shows.
pf::Ref<KRXImage> picture(int width, int height, uint32_t colour = 0xFF336699u) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// A focusable control with an optional badge of its own.
class BadgedControl final : public GXControl {
public:
    // Without this, `setFocusedControl` in the fixture's `focus()` would have no control that
    // takes the focus.
    BadgedControl() { setAcceptsFocus(true); }
    GXHorizontalSegmentedWidget* badge() const override { return ownBadge.get(); }
    // The cursor tests change `radius` between focus moves to steer which corner picture the
    // cursor picks; 0 asks for square corners.
    float preferredCursorRadius() const override { return radius; }
    pf::Ref<GXHorizontalSegmentedWidget> ownBadge;
    float radius = 0;
};

// Three focusable controls and a cursor control on a pushed screen; the project's placeholder
// pictures are the theme's images.
class GXCursorControlScreen : public vtest::UIHarnessTest {
protected:
    // The order matters: the bundle path is set before the theme's cache is purged, so that images
    // looked up afterwards come from the built resources and not from an earlier lookup. The view
    // is filled completely before its controller is pushed, and the final settle lets the push
    // finish before a test moves the focus.
    void show() {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
        GXThemeInfo::sharedTheme()->purgeCache();
        view = GXControl::control();
        view->setAcceptsFocus(true);
        view->setFrame(GXWindowFrame());
        for (int i = 0; i < 3; ++i) {
            auto control = pf::make<BadgedControl>();
            // The controls start at x = 100, 400 and 700, so with a width of 200 their centres are
            // x = 200, 500 and 800, all at y = 150. Expected cursor positions further down rest on
            // these numbers.
            control->setFrame({100.0 + 300 * i, 100, 200, 100});
            view->addSubview(control);
            items.push_back(control);
        }
        cursor = pf::make<GXCursorControl>();
        // The cursor control covers the whole view, so its coordinates equal the view's and cursor
        // frames can be compared directly with the controls' frames.
        cursor->setFrame(view->bounds());
        view->addSubview(cursor);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }
    static pf::Rect GXWindowFrame() { return {0, 0, 1280, 720}; }
    void focus(int index) {
        view->setFocusedControl(items[size_t(index)].get());
        // Settling lets the cursor's move end, so a frame read next is the final one. A test that
        // wants to see the state in between has to set the focused control itself.
        ui().settle();
    }
    pf::Rect cursorFrame() const { return cursor->cursorLayer()->frame(); }
    void TearDown() override {
        // The path is global, so it is cleared here, or later tests would find this fixture's
        // resources.
        pf::Bundle::setMainBundlePath("");
        UIHarnessTest::TearDown();
    }

    pf::Ref<GXControl> view;
    std::vector<pf::Ref<BadgedControl>> items;
    pf::Ref<GXCursorControl> cursor;
};

}  // namespace

// MARK: Multi-part widget and segmented widget

TEST_F(GXCursorControlScreen, AMultiPartWidgetLowerThanTwoCornersGetsCornersHalfItsHeight) {
    ui();
    auto widget = pf::make<GXMultiPartWidgetLayer>();
    widget->setBottomRightCorner(picture(20, 10));
    widget->setTopLeftCorner(picture(20, 10));
    widget->setBottomLeftCorner(picture(20, 10));
    widget->setTopRightCorner(picture(20, 10));
    widget->setLeftEdge(picture(20, 4));
    widget->setRightEdge(picture(20, 4));
    widget->setTopEdge(picture(4, 10));
    widget->setBottomEdge(picture(4, 10));
    widget->setCenterImage(picture(4, 4));
    // A height of 15 is less than the 20 that two corners of 10 need, which forces the corners to
    // shrink.
    widget->setFrame({0, 0, 200, 15});
    widget->layoutSubcontrols();
    // Corners 7 high (half of 15) keep their 2:1 aspect; edges and centre never go negative.
    EXPECT_EQ(widget->bottomLeftCornerControl()->frame(), pf::Rect(0, 0, 14, 7));
    // y grows upwards: the top corner starts at 15 - 7 = 8, and its x is 200 - 14 = 186. Between
    // the two corners 15 - 14 = 1 point of height is left for the side edges and the centre, and
    // 200 - 28 = 172 points of width for the top edge.
    EXPECT_EQ(widget->topRightCornerControl()->frame(), pf::Rect(186, 8, 14, 7));
    EXPECT_EQ(widget->leftEdgeControl()->frame(), pf::Rect(0, 7, 14, 1));
    EXPECT_EQ(widget->topEdgeControl()->frame(), pf::Rect(14, 8, 172, 7));
    EXPECT_EQ(widget->centerControl()->frame(), pf::Rect(14, 7, 172, 1));
    // The edge size comes from the pictures, two corners of 20 x 10, and is not reduced with the
    // shrunken layout.
    EXPECT_EQ(widget->edgeSize(), pf::Size(40, 20));

    // Without pictures every part has no size, whatever the bounds.
    widget->clearImageMap();
    widget->setFrame({0, 0, 300, 100});
    widget->layoutSubcontrols();
    for (GXControl* part : {widget->bottomLeftCornerControl(), widget->topRightCornerControl(),
                            widget->leftEdgeControl(), widget->rightEdgeControl()})
        EXPECT_EQ(part->frame().size.width, 0) << part->frame().description();
    // With no corners or edges to make room for, the centre takes the whole bounds, even though it
    // has no picture either.
    EXPECT_EQ(widget->centerControl()->frame(), pf::Rect(0, 0, 300, 100));
    EXPECT_EQ(widget->bottomLeftCorner(), nullptr);
}

TEST_F(GXCursorControlScreen, PartsAntialiasTheirOuterEdgesUnlessMadeWhileThatWasSuppressed) {
    ui();
    auto widget = pf::make<GXMultiPartWidgetLayer>();
    widget->setTopLeftCorner(picture(4, 4));
    widget->setCenterImage(picture(4, 4));
    // A corner smooths just the two sides that lie on the widget's outline. Its inner sides touch
    // neighbouring parts, where smoothing would let a seam show. The centre has no outer side and
    // so keeps the platform's default mask.
    EXPECT_EQ(widget->topLeftCornerControl()->layer()->edgeAntialiasingMask(),
              pf::kLayerLeftEdge | pf::kLayerTopEdge);
    const uint32_t platformDefault = GXControl::control()->layer()->edgeAntialiasingMask();
    EXPECT_EQ(widget->centerControl()->layer()->edgeAntialiasingMask(), platformDefault);
    // The flag counts at the moment a part is made. The bottom right corner is made while it is
    // on, and setting a new picture after it is off reuses that part, so the part still has the
    // default mask.
    widget->setSuppressAntiAliasingMask(true);
    widget->setBottomRightCorner(picture(4, 4));
    widget->setSuppressAntiAliasingMask(false);
    widget->setBottomRightCorner(picture(4, 4));
    EXPECT_EQ(widget->bottomRightCornerControl()->layer()->edgeAntialiasingMask(), platformDefault);
}

TEST_F(GXCursorControlScreen, PartsOfArtDrawnFor1080LinesScaleToA720LineScreen) {
    ui();
    auto widget = pf::make<GXMultiPartWidgetLayer>();
    // Pictures drawn for 1080 lines shrink by 720 / 1080 on this screen: a corner of 30 becomes
    // 20, the right corner starts at 300 - 20 = 280, and the left edge fills the 100 - 2 x 20 = 60
    // points between the corners.
    widget->setSourceArtSceneHeight(1080);
    widget->setBottomRightCorner(picture(30, 30));
    widget->setBottomLeftCorner(picture(30, 30));
    widget->setLeftEdge(picture(30, 6));
    widget->setFrame({0, 0, 300, 100});
    widget->layoutSubcontrols();
    EXPECT_EQ(widget->bottomLeftCornerControl()->frame(), pf::Rect(0, 0, 20, 20));
    EXPECT_EQ(widget->bottomRightCornerControl()->frame(), pf::Rect(280, 0, 20, 20));
    EXPECT_EQ(widget->leftEdgeControl()->frame(), pf::Rect(0, 20, 20, 60));
}

TEST_F(GXCursorControlScreen, FourSegmentsShareTheFreeWidthInWholeGaps) {
    ui();
    auto widget = pf::make<GXHorizontalSegmentedWidget>();
    // Zero is raised to one segment. From there the two end caps count as segments, so three
    // segments have one centre piece and four have two.
    widget->setNumSegments(0);
    EXPECT_EQ(widget->numSegments(), 1);
    widget->setNumSegments(3);
    EXPECT_EQ(widget->centerLayers().size(), 1u);
    widget->setNumSegments(4);
    ASSERT_EQ(widget->centerLayers().size(), 2u);
    widget->setLeftImageCenterImageRightImage(picture(10, 20), picture(20, 20), picture(10, 20));
    // The pieces take 10 + 20 + 20 + 10 = 60 of the 100 points, which leaves 40 for three gaps.
    // Each gap is rounded down from 13.33 to 13 and the lost point is split between both ends, so
    // the row starts at 0.5 and ends at 99.5.
    widget->setFrame({0, 0, 100, 20});
    widget->layoutSubcontrols();
    // The rounding rest, 3 x (40 / 3 - 13) / 2, goes before the left cap; then gaps of 13.
    const double xs[] = {0.5, 23.5, 56.5, 89.5};
    GXControl* pieces[] = {widget->leftEndLayer(), widget->centerLayers()[0].get(),
                           widget->centerLayers()[1].get(), widget->rightEndLayer()};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(pieces[i]->frame().origin.x, xs[i], 1e-9) << i;
        EXPECT_EQ(pieces[i]->frame().size.width, i == 0 || i == 3 ? 10 : 20);
    }

    // One segment: the centre takes what the caps leave.
    widget->setNumSegments(1);
    widget->layoutSubcontrols();
    // The centre is stretched here and not kept at its picture's width of 20: 100 - 10 - 10 = 80.
    // Both caps stay, although there is just one segment.
    EXPECT_EQ(widget->centerLayer()->frame(), pf::Rect(10, 0, 80, 20));
    EXPECT_EQ(widget->rightEndLayer()->frame(), pf::Rect(90, 0, 10, 20));
}

TEST_F(GXCursorControlScreen, ALabelMayReachOverFortyPercentOfTheCaps) {
    ui();
    auto widget = pf::make<GXHorizontalSegmentedWidget>();
    widget->setLeftImageCenterImageRightImage(picture(10, 30), picture(20, 30), picture(10, 30));
    EXPECT_EQ(widget->sizeThatFits({123, 45}), pf::Size(123, 45));  // no label: as offered
    std::string text = "Badge";
    widget->setTextWithAttributes(&text, nullptr);
    ASSERT_NE(widget->attributedString(), nullptr);
    // The widget adds its label as the last subview, which is how the test gets at it.
    auto* label = dynamic_cast<GXTextControl*>(widget->subviews().back().get());
    ASSERT_NE(label, nullptr);
    double tw = label->renderedSize().width;
    // Guards the formula below: a text of 8 points or less would fit wholly over the caps, and the
    // sum would no longer describe the width.
    ASSERT_GT(tw, 8);
    pf::Size fit = widget->sizeThatFits({0, 0});
    EXPECT_EQ(fit.height, 30);
    // Each cap is 10 wide and lends the label 40 percent, 4 points, so 8 points of the text need
    // no centre. A text 50 wide would give 20 + 42 = 62. The offered size of zero plays no part
    // once there is a label.
    EXPECT_EQ(fit.width, 20 + std::ceil(tw - 8));
    widget->setTextWithAttributes(nullptr, nullptr);
    EXPECT_EQ(widget->attributedString(), nullptr);
}

// MARK: Cursor geometry and images

struct HaloCase {
    // Screen height in lines, cursor style, and the size the cursor is expected to have around a
    // control of 200 x 100.
    int height;
    int32_t style;
    pf::Size size;
};

class GXCursorControlHalo : public GXCursorControlScreen, public testing::WithParamInterface<HaloCase> {};

TEST_P(GXCursorControlHalo, TheHaloReachesHalfOfItBeyondEachSideOfTheFrame) {
    const HaloCase& c = GetParam();
    // The size has to be set before `show()`, since that starts the interface and lays out the
    // screen.
    if (c.height == 1080) useSize(1920, 1080);
    show();
    cursor->setCursorStyle(c.style);
    focus(0);
    ASSERT_NE(cursor->cursorLayer(), nullptr);
    pf::Rect frame = cursorFrame();
    EXPECT_EQ(frame.size, c.size);
    // The halo adds the same amount on opposite sides, so the cursor's centre stays on the centre
    // of the first control, (200, 150).
    EXPECT_EQ(frame.origin.x + frame.size.width / 2, 200);
    EXPECT_EQ(frame.origin.y + frame.size.height / 2, 150);
    EXPECT_EQ(cursor->cursorLayer()->alpha(), 1);
}

// Style 0 adds 48 points to both dimensions at 720 lines, 24 on each side, and 72 at 1080 lines,
// which is 1.5 times as much. Style 2 adds 52 and 78. Style 7 is expected to measure the same as
// style 0.
INSTANTIATE_TEST_SUITE_P(Styles, GXCursorControlHalo,
                         testing::Values(HaloCase{720, 0, {248, 148}}, HaloCase{1080, 0, {272, 172}},
                                         HaloCase{720, 2, {252, 152}}, HaloCase{1080, 2, {278, 178}},
                                         HaloCase{720, 7, {248, 148}}));

TEST_F(GXCursorControlScreen, TheCornerRadiusPicksTheNearestDrawnRounding) {
    show();
    focus(0);
    auto theme = GXThemeInfo::sharedTheme();
    struct Case {
        float radius;
        pf::Ref<KRXImage> corner;
    };
    // The radii sit at the limits between pictures. Halfway values do not all round the same way:
    // 2.5, midway between square and 5, goes up to 5, while 15, midway between 12 and 18, goes
    // down to 12.
    const Case cases[] = {{8, theme->cursorLowerRight5px()},   {9, theme->cursorLowerRight12px()},
                          {15, theme->cursorLowerRight12px()}, {16, theme->cursorLowerRight18px()},
                          {2, theme->cursorLowerRightSquare()}, {2.5f, theme->cursorLowerRight5px()}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.corner);
        // The radius is changed while the other control has the focus, and the loop returns to
        // control 0 after each case. That makes each `focus(1)` a real change of focus, on which
        // the cursor chooses its pictures anew.
        items[1]->radius = c.radius;
        focus(1);
        EXPECT_EQ(cursor->cursorLayer()->bottomRightCorner(), c.corner->image().get()) << c.radius;
        focus(0);
    }
    // The square and 18-pixel pictures are drawn for 1080 lines, the others for 720.
    items[1]->radius = 16;
    focus(1);
    EXPECT_EQ(cursor->cursorLayer()->sourceArtSceneHeight(), 1080);
    // Going from an 18-pixel to a 5-pixel corner has to reset the source height as well, or the
    // new pictures would be scaled by the wrong factor.
    items[0]->radius = 5;
    focus(0);
    EXPECT_EQ(cursor->cursorLayer()->sourceArtSceneHeight(), 720);
    EXPECT_EQ(cursor->cursorLayer()->centerImage(), theme->cursorChewyCenter()->image().get());
}

TEST_F(GXCursorControlScreen, AControlThatAvoidsTheCursorHidesItAndShrinksItToTheCentre) {
    show();
    focus(0);
    items[1]->setAvoidsCursor(true);
    focus(1);
    ASSERT_NE(cursor->cursorLayer(), nullptr);
    EXPECT_EQ(cursor->cursorLayer()->alpha(), 0);
    // The cursor collapses to a point at the centre of control 1, x = 400 + 100 and y = 100 + 50,
    // and does not stay around control 0.
    EXPECT_EQ(cursorFrame(), pf::Rect(500, 150, 0, 0));

    // With this setting the layer is removed altogether when the focus reaches a control that
    // avoids the cursor. Code that reads `cursorLayer()` must therefore expect null.
    cursor->setCursorTrackingDisabledWhenAvoidsCursor(true);
    focus(0);
    EXPECT_EQ(cursor->cursorLayer()->alpha(), 1);
    focus(1);
    EXPECT_EQ(cursor->cursorLayer(), nullptr);
}

TEST_F(GXCursorControlScreen, TheParentLosingFocusLeavesTheCursorTransparentWhereItStands) {
    show();
    focus(1);
    pf::Rect before = cursorFrame();
    // Pushing a second screen takes the focus from the whole view, not just from one control.
    // Unlike the move to a control that avoids the cursor, this keeps the cursor's frame and
    // changes just its alpha.
    auto next = pf::make<GXViewController>();
    auto nextView = GXControl::control();
    nextView->setAcceptsFocus(true);
    next->setView(nextView);
    ui().pushController(next);
    ui().settle();
    ASSERT_FALSE(view->isFocused());
    EXPECT_EQ(cursor->cursorLayer()->alpha(), 0);
    EXPECT_EQ(cursorFrame(), before);
}

TEST_F(GXCursorControlScreen, AnInactiveCursorIgnoresFocusAndComesBackInPlaceAtOnce) {
    show();
    focus(0);
    cursor->setCursorInactive(true);
    EXPECT_EQ(cursor->cursorLayer(), nullptr);
    // The focus moves while there is no layer. The cursor has to find out on its return that
    // control 2 is focused, or it would come back at control 0.
    focus(2);
    EXPECT_EQ(cursor->cursorLayer(), nullptr);
    cursor->setCursorInactive(false);
    ASSERT_NE(cursor->cursorLayer(), nullptr);
    EXPECT_EQ(cursor->trackedControl(), items[2].get());
    // In place without gliding: no animation of the new layer's geometry.
    EXPECT_EQ(cursor->cursorLayer()->animationForKey("position"), nullptr);
    EXPECT_EQ(cursorFrame().origin.x + cursorFrame().size.width / 2, 800);
}

TEST_F(GXCursorControlScreen, TheCopyOfABadgeFollowsItAndOutlivesTheFocusForAMoment) {
    show();
    auto badge = pf::make<GXHorizontalSegmentedWidget>();
    badge->setLeftImageCenterImageRightImage(picture(4, 10), picture(4, 10), picture(4, 10));
    // The frame is in the control's coordinates. With control 0 at (100, 100) the badge lies at
    // (250, 180) on the screen, which is where the copy is expected.
    badge->setFrame({150, 80, 40, 20});
    // Control 0 gets its badge while another control is focused, so the following `focus(0)` is
    // the moment at which the cursor first meets the badge.
    focus(1);
    items[0]->ownBadge = badge;
    items[0]->addSubview(badge);
    focus(0);
    GXHorizontalSegmentedWidget* copy = cursor->badgeCopy();
    ASSERT_NE(copy, nullptr);
    // The original turns transparent while its copy is up, otherwise the badge would be seen
    // twice.
    EXPECT_EQ(badge->alpha(), 0);
    EXPECT_EQ(copy->frame(), pf::Rect(250, 180, 40, 20));
    ASSERT_NE(dynamic_cast<pf::MatchMoveAnimation*>(copy->animationForKey("MatchMove")), nullptr);
    // The badge moves on: the copy is put where the badge is shown now.
    items[0]->setFrame({110, 100, 200, 100});
    auto* follow = dynamic_cast<pf::MatchMoveAnimation*>(copy->animationForKey("MatchMove"));
    ASSERT_NE(follow, nullptr);
    // Moving the control by 10 points puts the badge at (260, 180), and half its size of 40 x 20
    // more gives the centre (280, 190). The presentation layer is checked too, because the
    // match-move animation changes where the copy is shown.
    EXPECT_EQ(follow->matchedPosition(), pf::Point(280, 190));
    EXPECT_EQ(copy->layer()->presentationLayer()->position(), pf::Point(280, 190));

    // The focus is set directly and not through `focus()`, whose settling could run past the short
    // time in which the old copy still exists.
    view->setFocusedControl(items[1].get());
    ui().runUntilIdle();
    EXPECT_EQ(cursor->previousTrackedControl(), items[0].get());
    ASSERT_NE(cursor->previousBadgeCopy(), nullptr);
    // The old copy is still there after 0.17 seconds and gone after 0.18. At that point the
    // original badge must be visible again, or control 0 would be left with no badge at all.
    ui().advance(0.17);
    EXPECT_NE(cursor->previousBadgeCopy(), nullptr);
    ui().advance(0.01);
    EXPECT_EQ(cursor->previousBadgeCopy(), nullptr);
    EXPECT_EQ(badge->alpha(), 1);
}

// MARK: Text-entry cursor timing

namespace {

// An application whose event being dispatched the test chooses.
class EventApplication final : public GXApplicationInterface {
public:
    // The previous application is stored before this object takes its place, and the destructor
    // restores it. Instances must therefore end in the reverse order of their creation, as local
    // objects do.
    EventApplication() : _previous(shared()) { setShared(this); }
    ~EventApplication() override { setShared(_previous); }
    void postEvent(pf::Ref<GXEvent>) override {}
    void adjustToDisplayChange() override {}
    // Answers null until a test sets `event`, just as when nothing is being dispatched.
    GXEvent* currentEvent() const override { return event.get(); }
    pf::Ref<GXEvent> event;

private:
    GXApplicationInterface* _previous;
};

}  // namespace

TEST_F(GXCursorControlScreen, TheTextEntryCursorMovesWithTheKeyBeingHandled) {
    ui();
    EventApplication application;
    auto layer = pf::make<GXTextEntryCursorLayer>();
    EXPECT_EQ(layer->haloPercentage(), 0.1);
    // A function and not a stored value, because the layer derives its timing from the current
    // event each time it is asked.
    auto timing = [&] { return layer->animationTimingFunction(); };

    application.event = GXEvent::eventWithActionValue(kGXRemoteDownButton, 1);
    EXPECT_EQ(layer->animationDuration(), 0.125);
    EXPECT_TRUE(timing()->isEqual(*pf::TimingFunction::withControlPoints(0.198, 0.5, 0.5, 1.0)));

    // Builds a held Down key whose dictionary carries the repeat count, which decides between the
    // two curves below.
    auto repeat = [](int64_t count) {
        return GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            kGXRemoteDownButton, 2, 0, 0,
            pf::Value::dictionary({{kGXEventValueRepeatCountKey, count}}));
    };
    application.event = repeat(1);
    // While a key is held, one move lasts slightly longer than the wait for the next repeat, so
    // the cursor does not come to rest between steps. The first repeat eases out; from the second
    // on the movement is linear and keeps an even speed.
    EXPECT_DOUBLE_EQ(layer->animationDuration(), application.event->nextRepeatDelay() + 0.1);
    EXPECT_TRUE(timing()->isEqual(*pf::TimingFunction::easeOut()));
    application.event = repeat(2);
    EXPECT_TRUE(timing()->isEqual(*pf::TimingFunction::linear()));

    // Each change asks afresh, so the action carries the event's timing.
    auto action = layer->preferredActionForKey("position");
    auto* animation = dynamic_cast<pf::Animation*>(action.get());
    ASSERT_NE(animation, nullptr);
    EXPECT_DOUBLE_EQ(animation->duration(), application.event->nextRepeatDelay() + 0.1);
}

// MARK: Lozenges

TEST_F(GXCursorControlScreen, TheBlueGlowShowsOnlyWhenFocusedAndToldToShow) {
    useSize(1920, 1080);
    ui();
    auto lozenge = pf::make<GXBlueGlowSelectionLozengeLayer>();
    EXPECT_TRUE(lozenge->isHidden());
    // A request to show is not remembered: made without focus it has no effect, and gaining the
    // focus later does not reveal the glow. The caller must focus first and then show. Losing the
    // focus hides the glow again by itself.
    lozenge->setHidden(false);
    EXPECT_TRUE(lozenge->isHidden());
    lozenge->setFocused(true);
    EXPECT_TRUE(lozenge->isHidden());
    lozenge->setHidden(false);
    EXPECT_FALSE(lozenge->isHidden());
    lozenge->setFocused(false);
    EXPECT_TRUE(lozenge->isHidden());

    EXPECT_EQ(lozenge->topGlowHeight(), 38);
    EXPECT_EQ(lozenge->bottomGlowHeight(), 38);
    EXPECT_EQ(lozenge->edgeGlowWidth(), 39);
    EXPECT_EQ(lozenge->animationDuration(), 0.2);
}

TEST_F(GXCursorControlScreen, DisablingAnimationOnTheNextLayoutMakesOnlyThatLayoutJump) {
    show();
    auto lozenge = pf::make<GXBlueGlowSelectionLozengeLayer>();
    lozenge->setFrame({0, 0, 400, 100});
    view->addSubview(lozenge);
    lozenge->setFocused(true);
    lozenge->setHidden(false);
    // Lets the first layout and its animations end. A leftover "bounds" animation would make the
    // check for a jump fail.
    ui().settle();
    ASSERT_NE(lozenge->topEdgeControl(), nullptr);

    // The flag is used up by one layout: that pass sets the new bounds without an animation and
    // clears the flag, so the resize after it animates again.
    lozenge->setDisableAnimationOnNextSubcontrolLayout(true);
    lozenge->setFrame({0, 0, 500, 120});
    lozenge->layoutSubcontrols();
    EXPECT_EQ(lozenge->topEdgeControl()->animationForKey("bounds"), nullptr);
    EXPECT_FALSE(lozenge->disablesAnimationOnNextSubcontrolLayout());

    lozenge->setFrame({0, 0, 300, 80});
    lozenge->layoutSubcontrols();
    EXPECT_NE(lozenge->topEdgeControl()->animationForKey("bounds"), nullptr);
}

TEST_F(GXCursorControlScreen, TheBackingShowsTheFocusInItsColourAndFadesBetweenThem) {
    ui();
    auto backing = pf::make<GXBlueGlowSelectionLozengeLayerBacking>();
    // A backing without any colour counts as fully transparent, so both ways of showing nothing
    // pass.
    auto alpha = [&] { return backing->backgroundColor() ? backing->backgroundColor()->alpha() : 0; };
    EXPECT_EQ(alpha(), 0);
    backing->setFocused(true);
    EXPECT_NEAR(alpha(), 0.12, 1e-9);
    EXPECT_EQ(backing->backgroundColor()->red(), 1);
    backing->setFocused(false);
    // Without this option an unfocused backing shows nothing; with it, it keeps a fainter tint,
    // 0.08 against 0.12 when focused.
    backing->setUsesDimmedUnfocusedBackground(true);
    EXPECT_NEAR(alpha(), 0.08, 1e-9);
    auto fade = backing->preferredActionForKey("backgroundColor");
    auto* animation = dynamic_cast<pf::Animation*>(fade.get());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 0.2);
    // These sizes are given for 1920 x 1080 and scaled to the screen in float, so 2 lines become
    // about 1.33 and 34 points about 22.67. The expected values use the same float arithmetic,
    // which allows an exact comparison.
    EXPECT_EQ(backing->topGlowHeight(), 2.0f * 720 / 1080);
    EXPECT_EQ(backing->edgeInset(), 34.0f * 1280 / 1920);
}

TEST_F(GXCursorControlScreen, AnUnboundedLozengeNeitherFocusedNorBrighterDrawsNothing) {
    ui();
    // This test does not call `show()`, so it sets the resource path itself; the focused lozenge
    // needs it to find its images.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    auto lozenge = pf::make<GXUnboundedSelectionLozengeLayer>();
    lozenge->setFrame({0, 0, 40, 20});
    EXPECT_EQ(lozenge->topImage(), nullptr);
    EXPECT_EQ(lozenge->bottomImage(), nullptr);
    auto context = pf::GraphicsContext::bitmapContext(40, 20);
    lozenge->drawRect(lozenge->bounds(), *context);
    // The top byte of a pixel is its alpha. Zero in the middle of a fresh bitmap means that the
    // drawing left no mark.
    EXPECT_EQ(context->makeImage()->pixelAt(20, 10) >> 24, 0u);

    lozenge->setFocused(true);
    EXPECT_NE(lozenge->topImage(), nullptr);
    EXPECT_NE(lozenge->bottomImage(), nullptr);
    pf::Bundle::setMainBundlePath("");
}

namespace {

// Notes the application's event being dispatched when a press reaches it.
class EventWitness final : public GXControl {
public:
    EventWitness() { setAcceptsFocus(true); }
    bool gxEventAction(GXEvent& event) override {
        // Compares addresses, not contents: the application must report the very event being
        // handled. Presses that fail this leave `seen` empty, which the test then notices.
        // Returning true marks the event as handled.
        GXEvent* current = GXApplicationInterface::shared()->currentEvent();
        if (current == &event) seen.push_back(event.remoteAction());
        return true;
    }
    std::vector<int32_t> seen;
};

}  // namespace

TEST_F(GXCursorControlScreen, TheApplicationAnswersTheEventBeingDispatchedAndNothingAfter) {
    ui();
    auto witness = pf::make<EventWitness>();
    auto screen = pf::make<GXViewController>();
    screen->setView(witness);
    ui().pushController(screen);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().runUntilIdle();
    EXPECT_FALSE(witness->seen.empty());
    for (int32_t action : witness->seen) EXPECT_EQ(action, kGXRemoteSelectButton);
    // The current event must be cleared when the dispatch ends. A stale one would go on setting
    // the text-entry cursor's timing and would point to an event that may be gone.
    EXPECT_EQ(GXApplicationInterface::shared()->currentEvent(), nullptr);
}
