/*
 * Exercises a poster from its presets through layout, focus, loading, decorated bitmaps, drawing
 * and spoken labels. Most tests build a poster over a fake image proxy, set its options, and then
 * show it, since the first layout decides whether a picture is taken as it is, prepared by a task
 * or left to the container. Image arrivals, failures and memory pressure come in as notifications
 * posted by the test. Many frames follow from one example: a 200 x 300 poster with a 0.15
 * reflection keeps 45 points at the bottom, and a 170 x 255 picture is centred above them at x =
 * 15.
 */
#include "ui/controls/GXPosterControl.h"

#include "media/images/GXImageNotifications.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXNormalization.h"
#include "tests/ui/controls/PosterTestSupport.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterImageControl.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controls/GXPosterReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/KRXPillView.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXCursorControl.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

namespace {

using vtest::asProxy;
using vtest::banded;
using vtest::solidImage;
using vtest::TestProxy;

// Wider than any limit used here, so the title's measured width shows the limit and not the text.
const std::string kLongTitle = "A title far too long for any poster to show on one line at all";

// Registers one id under size codes 2 and 8, the small and large codes posters choose by
// themselves, so either request finds the same picture. A null image gives a proxy that knows its
// id but holds no picture, which suits tests where the cache must supply it.
pf::Ref<TestProxy> proxyWith(const std::string& id, pf::Ref<KRXImage> image) {
    auto proxy = pf::make<TestProxy>();
    proxy->ids = {{2, id}, {8, id}};
    if (image) proxy->images[id] = std::move(image);
    return proxy;
}

// A channel page's overlay as the poster sees it: a cover share, a look name and a red fill.
class TestOverlay final : public GXPosterOverlayControl {
public:
    // On the usual 170 x 255 picture this share gives a side strip 51 wide or a top or bottom
    // strip 76 high, from 76.5 rounded down.
    float cover = 0.3f;
    float coverPercentage() const override { return cover; }
    // Becomes part of the decorated image's cache name, so two looks over the same artwork do not
    // share one bitmap.
    std::string overlayID() const override { return "OVL"; }
    void decorateImageInContextRect(pf::GraphicsContext& context, const pf::Rect& rect) override {
        static const auto red = PFColor::colorWithRGBA(1, 0, 0, 1);
        context.setFillColor(red.get());
        context.fillRect(rect);
    }
};

class TestPill final : public KRXPillView {
public:
    // Public and changed directly by the test. Writing it asks for no layout, so a test that moves
    // a pill already laid out must call setNeedsLayout itself.
    int32_t corner = 0;
    int32_t position() const override { return corner; }
    pf::Size sizeThatFits(pf::Size) const override { return {30, 12}; }
};

// A title badge of a fixed, odd height, so that halving it shows its rounding.
class TestTitleBadge final : public GXControl {
public:
    // Half of 9 is 4.5, so the expected y shows that the offset is floored to -5 and not cut to
    // -4.
    pf::Size sizeThatFits(pf::Size) const override { return {16, 9}; }
};

class GXPosterControlScreen : public vtest::PosterScreen {
protected:
    // Builds a style 1 poster and sets its frame but does not show it, so callers can still change
    // options before the first layout starts any loading.
    pf::Ref<GXPosterControl> normalPoster(pf::Ref<TestProxy> proxy, pf::Rect frame = {100, 50, 200, 300},
                                          const std::string& title = "Title") {
        auto poster = GXPosterControl::posterButtonWithImageProxyTitle(asProxy(proxy), &title);
        poster->setFrame(frame);
        return poster;
    }
    double fontSize(const pf::Value& attributes) { return attributes[GXFontPointSizeKey].doubleValue(); }
};

}  // namespace

// The factories choose the style by what they are given: a tile without a subtitle is style 3,
// with one style 4. Every preset is read before anything is shown, so these values do not depend
// on layout.
TEST_F(GXPosterControlScreen, StylesPresetTheirDecorationsAndTexts) {
    std::string title = "Title", subtitle = "Subtitle";
    auto normal = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, &title);
    EXPECT_EQ(normal->posterStyle(), 1);
    ASSERT_NE(normal->posterBorderColor(), nullptr);
    EXPECT_DOUBLE_EQ(normal->posterBorderColor()->alpha(), 0.15);
    EXPECT_DOUBLE_EQ(normal->posterBorderColor()->red(), 1.0);
    EXPECT_FLOAT_EQ(normal->posterBorderWidth(), 1.0f);
    EXPECT_EQ(normal->reflectionAmount(), 0.15);
    EXPECT_TRUE(normal->drawsFakeAntiAliasTopLine());
    EXPECT_FALSE(normal->alwaysShowTitles());

    auto twoLine = GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(nullptr, &title, &subtitle);
    EXPECT_EQ(twoLine->posterStyle(), 2);
    // Compared exactly, not within a tolerance: the preset must be this very quotient, not a
    // rounded decimal.
    EXPECT_EQ(twoLine->reflectionAmount(), 29.0 / 114.0);
    auto tile = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(nullptr, &title, nullptr);
    EXPECT_EQ(tile->posterStyle(), 3);
    EXPECT_FLOAT_EQ(tile->cropAspectRatio(), 1.0f);
    EXPECT_NEAR(KRXNormToWidth(tile->cornerRadius()), 12, 1e-9);
    EXPECT_NEAR(tile->preferredCursorRadius(), 12, 1e-6);
    auto twoLineTile = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(nullptr, &title, &subtitle);
    EXPECT_EQ(twoLineTile->posterStyle(), 4);
    EXPECT_TRUE(twoLineTile->onlyShowSubtitlesWhenFocused());
    auto polaroid = GXPosterControl::polaroidPosterWithImageProxyTitle(nullptr, &title);
    EXPECT_EQ(polaroid->posterStyle(), 5);
    EXPECT_NE(polaroid->defaultImage(), nullptr);
    EXPECT_TRUE(polaroid->cropAndFill());
    // The size code: large for the polaroid's frame, small for the rest, unless one is set.
    EXPECT_EQ(polaroid->imageSize(), 8u);
    EXPECT_EQ(normal->imageSize(), 2u);
    // An explicit code replaces the one derived from the style.
    normal->setImageSize(4);
    EXPECT_EQ(normal->imageSize(), 4u);

    // Title faces by style, subtitles in one light grey face, ordinals only on styles 1 and 2.
    struct Case {
        GXPosterControl* poster;
        double points;
        bool ordinal;
    } cases[] = {{normal.get(), 19, true}, {twoLine.get(), 20, true}, {tile.get(), 20, false},
                 {twoLineTile.get(), 20, false}, {polaroid.get(), 22, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poster->posterStyle());
        ASSERT_NE(c.poster->title(), nullptr);
        EXPECT_EQ(fontSize(c.poster->title()->attributesAtIndex(0)), c.points);
        // On styles without an ordinal the call is dropped whole: no control is made and the
        // stored number stays 0, so a later reader cannot take it for shown.
        c.poster->setOrdinal(3);
        EXPECT_EQ(c.poster->ordinalControl() != nullptr, c.ordinal);
        EXPECT_EQ(c.poster->ordinal(), c.ordinal ? 3 : 0);
        if (c.ordinal) {
            pf::Value attributes = c.poster->ordinalControl()->attributedString()->attributesAtIndex(0);
            EXPECT_EQ(fontSize(attributes), 22);
            EXPECT_DOUBLE_EQ(attributes[PFForegroundColorKey].objectValueAs<PFColor>()->blue(), 1.0);
        }
    }
    pf::Value felt = polaroid->title()->attributesAtIndex(0);
    EXPECT_EQ(felt[GXFontNameKey].stringValue(), "Marker Felt");
    EXPECT_DOUBLE_EQ(felt[PFForegroundColorKey].objectValueAs<PFColor>()->red(), 0.0);
    pf::Value sub = twoLine->subtitle()->attributesAtIndex(0);
    EXPECT_EQ(fontSize(sub), 18);
    EXPECT_EQ(sub[GXFontNameKey].stringValue(), GXFontNameForStyle(1));
    EXPECT_DOUBLE_EQ(sub[PFForegroundColorKey].objectValueAs<PFColor>()->green(), 0.5);
    // A shared face never carries one poster's alignment to the next.
    auto left = GXPosterControl::control();
    // This poster and the earlier normal one use the same style 1 face with different alignments.
    // Reading the normal title again at the end would give 0 instead of 2 if the alignment had
    // been written into shared attributes.
    left->setTitleAlignment(0);
    left->setPosterStyle(1);
    left->setNonAttributedTitle(&title);
    EXPECT_EQ(left->title()->attributesAtIndex(0)[GXTextAlignmentKey].intValue(), 0);
    EXPECT_EQ(normal->title()->attributesAtIndex(0)[GXTextAlignmentKey].intValue(), 2);

    // The decorated-image cache: square-cornered styles 1 and 2 only; it narrows the antialiasing.
    EXPECT_FALSE(tile->setEnableDecoratedImageCache(true));
    EXPECT_FALSE(tile->decoratedImageCacheEnabled());
    EXPECT_TRUE(normal->setEnableDecoratedImageCache(true));
    EXPECT_TRUE(normal->decoratedImageCacheEnabled());
}

TEST_F(GXPosterControlScreen, SettersKeepTheirRulesAtTheEdges) {
    std::string title = "Plain";
    auto bare = GXPosterControl::control();
    bare->setNonAttributedTitle(&title);
    // Plain text needs a face from the style, and style 0 has none, so nothing is stored. An
    // attributed title brings its own attributes and is accepted on the same poster.
    EXPECT_EQ(bare->title(), nullptr);  // style 0 has no title face
    bare->setTitle(pf::make<pf::AttributedString>("Attributed"));
    ASSERT_NE(bare->title(), nullptr);
    EXPECT_EQ(bare->title()->string(), "Attributed");

    auto poster = normalPoster(pf::make<TestProxy>());
    // Amounts above 1 or below 0 are ignored, not clamped: the preset of 0.15 stays.
    for (double amount : {1.5, -0.1}) {
        poster->setReflectionAmount(amount);
        EXPECT_EQ(poster->reflectionAmount(), 0.15);
    }
    // The number badge: the largest value shows empty (new or not), 0 removes it.
    for (int64_t first : {int64_t(2147483647), int64_t(7)}) {
        SCOPED_TRACE(first);
        poster->setNumberBadgeValue(first);
        poster->setNumberBadgeValue(2147483647);
        ASSERT_NE(poster->badge(), nullptr);
        ASSERT_NE(poster->badge()->attributedString(), nullptr);
        EXPECT_EQ(poster->badge()->attributedString()->string(), "");
        poster->setNumberBadgeValue(0);
        EXPECT_EQ(poster->badge(), nullptr);
    }
    poster->setNumberBadgeValue(12);
    EXPECT_EQ(poster->badge()->attributedString()->string(), "12");

    show(poster);
    auto corner = GXControl::control();
    poster->setBadgeControlAtPositionBadgeInset(corner, 1, {0, 0});
    EXPECT_EQ(poster->badgeAtPosition(1), corner.get());
    // Clears the pending layout that adding the badge asked for. Without this the flag would still
    // be set below, and the check that removing a badge asks for no layout would prove nothing.
    poster->layoutIfNeeded();
    poster->setBadgeControlAtPositionBadgeInset(nullptr, 1, {0, 0});
    EXPECT_EQ(poster->badgeAtPosition(1), nullptr);
    EXPECT_FALSE(poster->layer()->needsLayout());

    poster->setOrdinal(4);
    ASSERT_NE(poster->ordinalControl(), nullptr);
    poster->setOrdinal(0);
    EXPECT_EQ(poster->ordinalControl(), nullptr);
    auto tile = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(nullptr, &title, nullptr);
    tile->setOrdinal(4);
    EXPECT_EQ(tile->ordinalControl(), nullptr);

    std::string subtitle = "Sub";
    poster->setNonAttributedSubtitle(&subtitle);
    GXTextControl* made = poster->subtitleControl();
    poster->setNonAttributedSubtitle(&subtitle);
    // The same subtitle text keeps the existing control; only null removes it.
    EXPECT_EQ(poster->subtitleControl(), made);
    poster->setNonAttributedSubtitle(nullptr);
    EXPECT_EQ(poster->subtitleControl(), nullptr);

    auto pill = pf::make<TestPill>();
    poster->setPillView(pill);
    EXPECT_EQ(pill->superview(), poster.get());
    // The test's own reference keeps the pill alive after the poster lets go, so its superview can
    // still be read.
    poster->setPillView(nullptr);
    EXPECT_EQ(poster->pillView(), nullptr);
    EXPECT_EQ(pill->superview(), nullptr);

    // Antialiasing of the picture: top and bottom only while the decorated cache is on.
    auto art = proxyWith("edges", solidImage(170, 255));
    auto plain = normalPoster(art, {400, 50, 200, 300});
    // Lets the poster load and display in its own layout. By default it waits for a container to
    // ask, and no image control would exist here.
    plain->setIgnoreLoadAndDisplayOnDemand();
    show(plain);
    ASSERT_NE(plain->imageControl(), nullptr);
    plain->setImageEdgeAntialiasingEnabled(true);
    // All four edge bits are set. With the decorated cache on, the same call leaves 12, the top
    // and bottom bits alone.
    EXPECT_EQ(plain->imageControl()->layer()->edgeAntialiasingMask(), 15u);
    EXPECT_TRUE(plain->setEnableDecoratedImageCache(true));
    plain->setImageEdgeAntialiasingEnabled(true);
    EXPECT_EQ(plain->imageControl()->layer()->edgeAntialiasingMask(), 12u);
    plain->setImageEdgeAntialiasingEnabled(false);
    EXPECT_EQ(plain->imageControl()->layer()->edgeAntialiasingMask(), 0u);
    // The poster's own layer never animates a change.
    EXPECT_EQ(poster->layer()->actionForKey("opacity"), nullptr);
}

// 300 x 0.15 = 45 goes to the reflection, leaving 200 x 255 for the picture. At 170 wide it is
// centred at (200 - 170) / 2 = 15. The cursor frame is the same rectangle moved by the poster's
// origin: 100 + 15 and 50 + 45.
TEST_F(GXPosterControlScreen, LayoutOfANormalPoster) {
    auto poster = normalPoster(proxyWith("art", solidImage(170, 255)), {100, 50, 200, 300}, kLongTitle);
    poster->setIgnoreLoadAndDisplayOnDemand();
    poster->setNumberBadgeValue(5);
    show(poster);
    EXPECT_EQ(poster->imageTask(), nullptr);  // exactly its size: shown as it is
    ASSERT_NE(poster->imageControl(), nullptr);
    EXPECT_EQ(poster->imageControl()->frame(), (pf::Rect{15, 45, 170, 255}));
    ASSERT_NE(poster->reflectionControl(), nullptr);
    EXPECT_EQ(poster->reflectionControl()->frame(), (pf::Rect{15, 0, 170, 45}));
    EXPECT_EQ(poster->focusCursorFrame(), (pf::Rect{115, 95, 170, 255}));

    // The first poster takes the focus, and its title may reach past the poster.
    ASSERT_TRUE(poster->isFocused());
    // Six points more than the poster's own width of 200, which is allowed while it has the focus.
    EXPECT_EQ(poster->titleControl()->frame().size.width, 206);

    // The number badge straddles the cursor's top-right corner, (185, 300) in the poster.
    GXHorizontalSegmentedWidget* badge = poster->badge();
    pf::Size size = badge->sizeThatFits({200, 300});
    // Three quarters of the right cap reach past the corner sideways, and a quarter of the badge's
    // height rises above it. Both origins are floored to whole points.
    double rw = 0.75 * badge->rightImage()->pixelBounds().size.width;
    EXPECT_EQ(badge->frame(), (pf::Rect{std::floor(185 - (size.width - rw)), std::floor(300 - 0.75 * size.height),
                                        size.width, size.height}));

    // The spinner sits over the middle of the image area.
    auto waiting = normalPoster(pf::make<TestProxy>(), {400, 50, 200, 300});
    waiting->setSpinnerEnabled(true);
    show(waiting);
    ASSERT_NE(waiting->spinner(), nullptr);
    // (200 - 127) / 2 = 36.5, floored to 36.
    EXPECT_EQ(waiting->spinner()->frame(), (pf::Rect{36, 114, 127, 127}));
    EXPECT_DOUBLE_EQ(waiting->spinner()->layer()->opacity(), 0.8);

    // Unfocused, the title keeps within 0.9 of the poster, centred on the picture.
    view->setFocusedControl(waiting.get());
    poster->layoutIfNeeded();
    pf::Rect title = poster->titleControl()->frame();
    EXPECT_EQ(title.size.width, 180);
    EXPECT_EQ(title.midX(), 100);
}

TEST_F(GXPosterControlScreen, PolaroidAndOverlayGeometry) {
    std::string title = "Snap";
    auto polaroid = GXPosterControl::polaroidPosterWithImageProxyTitle(nullptr, &title);
    polaroid->setFrame({40, 30, 212, 202});
    // No picture is needed: the rectangle comes from the style and the frame size alone.
    EXPECT_EQ(polaroid->_maxImageRect(), (pf::Rect{19, 47, 172, 137}));
    // The cursor goes round the whole paper frame, not the picture. On screen the picture spans 59
    // to 231 across and 77 to 214 up, while the cursor spans 50 to 240 and 45 to 224, which leaves
    // a wider strip below for the title.
    EXPECT_EQ(polaroid->focusCursorFrame(), (pf::Rect{50, 45, 190, 179}));

    auto poster = normalPoster(pf::make<TestProxy>());
    auto overlay = pf::make<TestOverlay>();
    // Traced on a picture of 170 x 255 standing at y = 45: position 1 is the top strip at 300 - 76
    // = 224, 4 the left strip, 2 the right strip at 170 - 51 = 119, and 0 the bottom strip at 45.
    // Strips at the sides take their share of the width, the others of the height.
    struct Case {
        int32_t position;
        pf::Rect frame;
    } cases[] = {{1, {0, 224, 170, 76}}, {4, {0, 45, 51, 255}}, {2, {119, 45, 51, 255}}, {0, {0, 45, 170, 76}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        poster->setImageOverlayWithPosition(overlay, c.position);
        EXPECT_EQ(poster->_getOverlayFrame({0, 45, 170, 255}), c.frame);
    }
    // Attaching an overlay makes it unfocusable, so the focus goes to the poster and not to its
    // decoration.
    EXPECT_FALSE(overlay->acceptsFocus());
}

TEST_F(GXPosterControlScreen, LayoutEdgeCases) {
    // Zero size: nothing is laid out and nothing asked.
    auto empty = pf::make<TestProxy>();
    empty->ids = {{2, "none"}};
    // Zero width alone is enough to count as empty, whatever the height. The poster is also
    // allowed to load on its own, so the empty request list is due to its size and not to waiting
    // for a container.
    auto flat = normalPoster(empty, {0, 0, 0, 300});
    flat->setIgnoreLoadAndDisplayOnDemand();
    show(flat);
    EXPECT_TRUE(empty->imageRequests.empty());
    EXPECT_EQ(flat->titleControl()->frame(), (pf::Rect{}));

    // Style 2 without an offset: the title stands on 22 design points.
    std::string title = "Two", subtitle = "Lines";
    auto twoLine = GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(nullptr, &title, &subtitle);
    twoLine->setFrame({100, 400, 200, 300});
    show(twoLine);
    EXPECT_EQ(twoLine->titleControl()->frame().origin.y, GXScaleHeightToScreen(22));

    // Left alignment: the title and the subtitle start at the picture's left edge and span it.
    auto left = GXPosterControl::control();
    // Alignment and style are both in place before the texts are given, so the texts are made with
    // them.
    left->setTitleAlignment(0);
    left->setPosterStyle(2);
    // A 1:2 picture is narrower than the poster, so its left edge lies away from x = 0. Text
    // aligned to the poster instead of the picture would be caught.
    left->setImageProxy(asProxy(proxyWith("left", solidImage(100, 200))));
    left->setNonAttributedTitle(&kLongTitle);
    left->setNonAttributedSubtitle(&subtitle);
    left->setIgnoreLoadAndDisplayOnDemand();
    left->setFrame({400, 400, 200, 300});
    show(left);
    ASSERT_NE(left->imageControl(), nullptr);
    pf::Rect image = left->imageControl()->frame();
    EXPECT_EQ(left->titleControl()->frame().origin.x, image.origin.x);
    EXPECT_EQ(left->titleControl()->frame().size.width, image.size.width);
    EXPECT_EQ(left->subtitleControl()->frame().origin.x, image.origin.x);

    // No reflection: no reflection control, the whole bounds is the image area.
    auto square = normalPoster(proxyWith("square", solidImage(200, 300)), {700, 50, 200, 300});
    // Zero is a valid amount, unlike the negative one refused elsewhere, and returns the bottom 45
    // points to the picture.
    square->setReflectionAmount(0);
    square->setIgnoreLoadAndDisplayOnDemand();
    show(square);
    EXPECT_EQ(square->reflectionControl(), nullptr);
    EXPECT_EQ(square->imageControl()->frame(), (pf::Rect{0, 0, 200, 300}));

    // The badge notification: once for a move, never for the same place.
    auto badged = normalPoster(pf::make<TestProxy>(), {900, 50, 200, 300});
    badged->setNumberBadgeValue(3);
    show(badged);
    // Drops the notification of the first layout. The forced second layout puts the badge in the
    // same place and must stay silent; the shorter frame then lowers the picture's top corner, and
    // the badge with it, from 300 to 200.
    ui().clearRecords();
    badged->setNeedsLayout();
    badged->layoutIfNeeded();
    EXPECT_EQ(ui().notificationCount("CursorTrackedBadgeUpdated"), 0u);
    badged->setFrame({900, 50, 200, 200});
    badged->layoutIfNeeded();
    EXPECT_EQ(ui().notificationCount("CursorTrackedBadgeUpdated"), 1u);

    // A pill of an unknown corner sits at its anchor's origin.
    auto pill = pf::make<TestPill>();
    // Not one of the known corners, so the pill gets no inset and falls back to the picture's
    // lower left.
    pill->corner = 4;
    square->setPillView(pill);
    square->layoutIfNeeded();
    EXPECT_EQ(pill->frame().origin, square->imageControl()->frame().origin);
    pill->corner = KRXPillView::kPositionBottomRight;
    // The corner was changed behind the poster's back, so the layout has to be asked for.
    square->setNeedsLayout();
    square->layoutIfNeeded();
    // The picture fills the 200 x 300 bounds here, so the pill's right edge keeps 7 design points
    // from the poster's right edge, and its bottom the same distance from the bottom.
    EXPECT_EQ(pill->frame(), (pf::Rect{200 - 30 - GXScaleWidthToScreen(7), GXScaleHeightToScreen(7), 30, 12}));
}

TEST_F(GXPosterControlScreen, WithoutATitleTheOrdinalAndTheTitleBadgeKeepTheirStylesPlaces) {
    // v = floor(300 x 0.1) = 30; style 2 without an offset stands on 22 design points instead.
    struct Case {
        int32_t style;
        double offset;
        double base;
    } cases[] = {{1, 0.1, 30}, {2, 0.1, 30}, {2, 0, GXScaleHeightToScreen(22)}, {3, 0.1, 30}};
    double x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::format("style %d, offset %g", c.style, c.offset));
        auto poster = GXPosterControl::control();
        poster->setPosterStyle(c.style);
        // An offset of 0 counts as none given. Only then does style 2 fall back to its fixed
        // design height; otherwise the offset is a share of the poster's height.
        poster->setTitleVerticalOffset(c.offset);
        poster->setOrdinal(7);
        auto badge = pf::make<TestTitleBadge>();
        poster->setTitleBadgeControl(badge);
        poster->setFrame({x, 400, 200, 300});
        // Poster width plus a gap of 20, so the four posters stand side by side without
        // overlapping.
        x += 220;
        show(poster);
        ASSERT_EQ(poster->title(), nullptr);
        // The badge is centred across, (200 - 16) / 2 = 92, and down on the line where the title
        // would stand: for a base of 30 that is 30 - 5 = 25.
        EXPECT_EQ(badge->frame(), (pf::Rect{92, c.base + std::floor(-9 * 0.5), 16, 9}));
        if (c.style == 3) {
            EXPECT_EQ(poster->ordinalControl(), nullptr);  // tiles have no ordinal
            continue;
        }
        ASSERT_NE(poster->ordinalControl(), nullptr);
        // The ordinal hangs 4 design points below that same line even though there is no title to
        // line up with.
        EXPECT_EQ(poster->ordinalControl()->frame().origin.y, c.base - GXScaleHeightToScreen(4));
    }
}

TEST_F(GXPosterControlScreen, FocusMovesAlongPostersAndShowsTheirTexts) {
    std::vector<pf::Ref<GXPosterControl>> posters;
    std::string subtitle = "Subtitle";
    for (int i = 0; i < 3; ++i) {
        auto poster = normalPoster(proxyWith(pf::format("focus%d", i), solidImage(170, 255)),
                                   {100.0 + 300 * i, 300, 200, 300}, pf::format("Poster %d", i));
        poster->setIgnoreLoadAndDisplayOnDemand();
        // Titles then depend on focus, which makes the change between the two posters visible.
        poster->setAlwaysShowTitles(false);
        poster->setNonAttributedSubtitle(&subtitle);
        poster->setOrdinal(i + 1);
        show(poster);
        posters.push_back(poster);
    }
    auto cursor = pf::make<GXCursorControl>();
    // Covers the whole view, as the cursor control has to be able to follow a poster anywhere in
    // it.
    cursor->setFrame(view->bounds());
    view->addSubview(cursor);
    view->setFocusedControl(posters[0].get());
    ui().settle();
    // Forgets the sounds and notifications of the set-up, so the single sound found below comes
    // from the key press.
    ui().clearRecords();
    ui().press(kGXRemoteRightButton);
    ui().runUntilIdle();
    EXPECT_EQ(cursor->trackedControl(), posters[1].get());
    EXPECT_EQ(ui().focusedControl(), posters[1].get());
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{15}));
    pf::Rect frame = posters[1]->imageControl()->frame();
    EXPECT_EQ(posters[1]->focusCursorFrame(),
              (pf::Rect{400 + frame.origin.x, 300 + frame.origin.y, frame.size.width, frame.size.height}));

    // The focused poster shows its title and fades its subtitle in; the ordinal gives way.
    GXPosterControl& focused = *posters[1];
    EXPECT_TRUE(focused.titleControl()->displaysText());
    // The layer already holds its final opacity of 1 although the fade has not begun; the
    // animation only changes what is seen on the way.
    EXPECT_DOUBLE_EQ(focused.subtitleControl()->layer()->opacity(), 1.0);
    auto* fade = dynamic_cast<PFBasicAnimation*>(focused.subtitleControl()->animationForKey("opacity"));
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    // The fade starts about 0.3 seconds after the focus arrives, so it is still attached here. The
    // tolerance covers the time between the key press and this reading.
    EXPECT_NEAR(fade->beginTime() - pf::graphicsNow(), 0.3, 0.05);
    EXPECT_DOUBLE_EQ(focused.ordinalControl()->layer()->opacity(), 0.0);
    // The one it left hides them again, the subtitle at once.
    GXPosterControl& left = *posters[0];
    EXPECT_FALSE(left.titleControl()->displaysText());
    EXPECT_DOUBLE_EQ(left.subtitleControl()->layer()->opacity(), 0.0);
    // Losing the focus also removes the fade, so a subtitle whose delay has not run out cannot
    // appear on a poster that was just passed over.
    EXPECT_EQ(left.subtitleControl()->animationForKey("opacity"), nullptr);
    EXPECT_DOUBLE_EQ(left.ordinalControl()->layer()->opacity(), 1.0);
}

// Follows three ends of a load: the picture is reported unavailable, it arrives late, or it is
// already there. Results are read straight after each post, so the poster has to react inside the
// notification itself.
TEST_F(GXPosterControlScreen, LoadingCompletesOnceAndRevealsTheArtwork) {
    // An image that cannot be had: the default stays and the pending load completes once.
    auto missing = pf::make<TestProxy>();
    missing->ids = {{2, "missing"}};
    auto poster = normalPoster(missing);
    poster->setDefaultImage(solidImage(20, 30, 0xff808080));
    show(poster);
    EXPECT_TRUE(missing->imageRequests.empty());  // an on-demand cell waits for its container
    int completions = 0;
    poster->loadWithCompletionBlock([&](GXControl* cell) {
        EXPECT_EQ(cell, poster.get());
        ++completions;
    });
    EXPECT_EQ(missing->imageRequests.size(), 1u);
    // Posted twice on purpose: the first report uses up the handler, and the second must find none
    // to call.
    for (int i = 0; i < 2; ++i)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            GXImageNotAvailable, pf::make<GXImageIDObject>("missing").get());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(poster->image(), nullptr);
    poster->layoutIfNeeded();
    ASSERT_NE(poster->defaultImageControl(), nullptr);
    EXPECT_DOUBLE_EQ(poster->defaultImageControl()->layer()->opacity(), 1.0);

    // A late image: loaded, then shown once its container says so, with the cursor told.
    auto late = pf::make<TestProxy>();
    late->ids = {{2, "late"}};
    auto arriving = normalPoster(late, {400, 50, 200, 300});
    arriving->setDefaultImage(solidImage(20, 30, 0xff808080));
    arriving->setShowsPuddleShadow(true);
    show(arriving);
    int loaded = 0;
    arriving->loadWithCompletionBlock([&](GXControl*) { ++loaded; });
    // Only a focused poster has a cursor to move. The focus is set before the picture is shown so
    // that the frame change is announced.
    view->setFocusedControl(arriving.get());
    // The picture is matched by the id in the user info; the notification's object is null.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr,
        pf::Value::dictionary({{GXImageIDKey, "late"}, {GXImageKey, pf::Value(pf::Ref<pf::Object>(solidImage(170, 255)))}}));
    EXPECT_EQ(loaded, 1);
    ASSERT_NE(arriving->image(), nullptr);
    // Loading and showing are separate steps: the artwork is held, but no control is made for it
    // until setReadyToDisplay. This lets a container reveal its cells together.
    EXPECT_EQ(arriving->imageControl(), nullptr);  // not ready to display yet
    ui().clearRecords();
    arriving->setReadyToDisplay();
    EXPECT_EQ(ui().notificationCount(kGXControlFocusCursorFrameChangedNotification), 1u);
    ASSERT_NE(arriving->imageControl(), nullptr);
    auto* fadeOut = dynamic_cast<PFBasicAnimation*>(arriving->defaultImageControl()->animationForKey("fadeOut"));
    ASSERT_NE(fadeOut, nullptr);
    EXPECT_DOUBLE_EQ(fadeOut->duration(), 0.25);
    // As with the subtitle, the final opacity is set at once and the 0.25 second animation covers
    // the change.
    EXPECT_DOUBLE_EQ(arriving->defaultImageControl()->layer()->opacity(), 0.0);
    // The artwork went in at the bottom, under the puddle placed below the default image: the
    // puddle moves down to stay just below the artwork, with the reflection above the artwork.
    arriving->layoutIfNeeded();
    {
        const auto& children = arriving->subviews();
        // Gives a child's index, or the number of children if it is missing. That is why the
        // controls are checked for null before their places are compared.
        auto at = [&](const GXControl* c) {
            return std::find_if(children.begin(), children.end(), [&](auto& child) { return child.get() == c; }) -
                   children.begin();
        };
        ASSERT_NE(arriving->puddleShadow(), nullptr);
        ASSERT_NE(arriving->reflectionControl(), nullptr);
        EXPECT_EQ(at(arriving->puddleShadow()) + 1, at(arriving->imageControl()));
        EXPECT_EQ(at(arriving->imageControl()) + 1, at(arriving->reflectionControl()));
    }

    // Already loaded: the handler runs at once and is not kept.
    int immediate = 0;
    arriving->loadWithCompletionBlock([&](GXControl*) { ++immediate; });
    EXPECT_EQ(immediate, 1);
    // If the handler had been kept after its immediate call, this failure report for the same id
    // would fire it again.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXImageNotAvailable,
                                                                         pf::make<GXImageIDObject>("late").get());
    EXPECT_EQ(immediate, 1);
}

TEST_F(GXPosterControlScreen, LoadingEdgeCases) {
    // A prepared copy in the cache is taken without asking the proxy, even on demand.
    manager->writeScaledImageNamedWithSize(solidImage(170, 255), "cached", {200, 255});
    // The write may finish later, so the poster must not be shown before the copy can be found.
    waitForCached(GXImageManager::cachedResizedImageKey("cached", 200, 255));
    auto cachedProxy = proxyWith("cached", nullptr);
    auto cached = normalPoster(cachedProxy);
    show(cached);
    EXPECT_NE(cached->image(), nullptr);
    EXPECT_TRUE(cachedProxy->imageRequests.empty());

    // Crop and fill: one pixel short of the rectangle still goes through a task.
    auto shortProxy = proxyWith("short", solidImage(200, 254));
    auto cropped = normalPoster(shortProxy, {400, 50, 200, 300});
    cropped->setCropAndFill(true);
    cropped->setIgnoreLoadAndDisplayOnDemand();
    show(cropped);
    ASSERT_NE(cropped->imageTask(), nullptr);
    finishTask(*cropped);
    ASSERT_NE(cropped->image(), nullptr);
    EXPECT_EQ(cropped->image()->pixelBounds().size, (pf::Size{200, 255}));

    // Two quick proxy changes: the first task is cancelled and only the second picture shows.
    auto first = proxyWith("first", solidImage(400, 600, 0xffff0000));
    auto second = proxyWith("second", solidImage(400, 600, 0xff00ff00));
    auto switching = normalPoster(first, {700, 50, 200, 300});
    switching->setIgnoreLoadAndDisplayOnDemand();
    show(switching);
    // Holding a reference keeps the first task's memory from being reused. Otherwise the second
    // task could get the same address, and comparing the pointers would mean nothing.
    pf::Ref<GXAsyncTask> firstTask(switching->imageTask());
    ASSERT_NE(firstTask, nullptr);
    switching->setImageProxy(asProxy(second));
    switching->layoutIfNeeded();
    EXPECT_NE(switching->imageTask(), firstTask.get());
    finishTask(*switching);
    ASSERT_NE(switching->image(), nullptr);
    EXPECT_EQ(switching->image()->image()->pixelAt(5, 5), 0xff00ff00u);

    // A change to a picture at hand: the running task never lands its old picture.
    auto third = proxyWith("third", solidImage(170, 255, 0xff0000ff));
    switching->setImageProxy(asProxy(proxyWith("fourth", solidImage(400, 600, 0xffff0000))));
    switching->layoutIfNeeded();
    ASSERT_NE(switching->imageTask(), nullptr);
    switching->setImageProxy(asProxy(third));
    switching->layoutIfNeeded();
    EXPECT_EQ(switching->imageTask(), nullptr);
    // Time for the cancelled task to finish on its worker, whose report must change nothing.
    for (int i = 0; i < 60; ++i) {
        ui().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(switching->image(), nullptr);
    EXPECT_EQ(switching->image()->image()->pixelAt(5, 5), 0xff0000ffu);

    // Memory pressure empties the poster; the next layout loads again without its container.
    auto pressed = normalPoster(proxyWith("pressed", solidImage(170, 255)), {1000, 50, 200, 300});
    show(pressed);
    pressed->loadWithCompletionBlock(nullptr);
    EXPECT_EQ(pressed->image(), nullptr);  // no handler, on demand: nothing asked
    pressed->setReadyToDisplay();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMemoryPressureNotification, nullptr);
    EXPECT_EQ(pressed->image(), nullptr);
    // An emptied poster has no reason of its own to lay out again in this test, so the layout is
    // asked for here. No further load call is made; the layout alone brings the picture back.
    pressed->setNeedsLayout();
    pressed->layoutIfNeeded();
    EXPECT_NE(pressed->image(), nullptr);
}

// With the cache on, the picture, its reflection and any overlay are drawn into one bitmap by a
// task. The picture therefore goes through a task even at its exact size, where a plain poster
// would use it as it is.
TEST_F(GXPosterControlScreen, DecoratedImagesAreOneBitmapAndCached) {
    auto proxy = proxyWith("abc", solidImage(170, 255, 0xffc0c0c0));
    auto poster = normalPoster(proxy);
    ASSERT_TRUE(poster->setEnableDecoratedImageCache(true));
    poster->setIgnoreLoadAndDisplayOnDemand();
    show(poster);
    ASSERT_NE(poster->imageTask(), nullptr);
    finishTask(*poster);
    ASSERT_TRUE(poster->usingDecoratedImage());
    auto* control = dynamic_cast<GXImageControl*>(poster->imageControl());
    ASSERT_NE(control, nullptr);
    // The image control now covers 255 points of picture plus the 45 of the reflection, starting
    // at y = 0, and no separate reflection control is made.
    EXPECT_EQ(control->frame(), (pf::Rect{15, 0, 170, 300}));
    EXPECT_EQ(poster->reflectionControl(), nullptr);
    // The cursor still surrounds the artwork and not the whole bitmap. It is one point lower at
    // the top than on an undecorated poster: 254 against 255.
    EXPECT_EQ(poster->focusCursorFrame(), (pf::Rect{115, 95, 170, 254}));
    // The band below the artwork is black and opaque; the artwork stands above it.
    pf::Image& bitmap = *poster->image()->image();
    // Bitmap rows count from the top while frames count from the bottom, so row 299 is the last
    // line of the reflection band and row 150 lies in the artwork.
    EXPECT_EQ(bitmap.pixelAt(85, 299), 0xff000000u);
    EXPECT_EQ(bitmap.pixelAt(85, 150), 0xffc0c0c0u);
    // The name joins the id and the image area, 200 x 255, not the bitmap's 170 x 300.
    waitForCached("abc_reflected200x255");
    EXPECT_NE(manager->imageNamed("abc_reflected200x255"), nullptr);

    // A second poster of that id and size finds the copy without a task or a request.
    auto again = proxyWith("abc", nullptr);
    auto second = normalPoster(again, {400, 50, 200, 300});
    ASSERT_TRUE(second->setEnableDecoratedImageCache(true));
    show(second);
    EXPECT_EQ(second->imageTask(), nullptr);
    EXPECT_TRUE(again->imageRequests.empty());
    EXPECT_TRUE(second->usingDecoratedImage());

    // An overlay is part of the name and of the bitmap.
    auto overlaid = normalPoster(proxyWith("abc", solidImage(170, 255, 0xffc0c0c0)), {700, 50, 200, 300});
    overlaid->setImageOverlayWithPosition(pf::make<TestOverlay>(), 4);
    ASSERT_TRUE(overlaid->setEnableDecoratedImageCache(true));
    overlaid->setIgnoreLoadAndDisplayOnDemand();
    show(overlaid);
    finishTask(*overlaid);
    // In the bitmap's own coordinates, so it starts at x = 0 and stands on the 45 points of
    // reflection: 0.3 x 170 = 51 wide. The pixel at x = 10 therefore lies inside the red strip.
    EXPECT_EQ(overlaid->cachedOverlayFrame(), (pf::Rect{0, 45, 51, 255}));
    EXPECT_EQ(overlaid->image()->image()->pixelAt(10, 150), 0xffff0000u);
    // Position and overlay look both go into the name, spelled exactly as the poster spells it.
    // The same artwork without an overlay keeps its own entry.
    waitForCached("abc_overlayPostion:4_OVL_reflected200x255");
    EXPECT_NE(manager->imageNamed("abc_overlayPostion:4_OVL_reflected200x255"), nullptr);

    // Letterboxed art is measured after its bars are cut: 2:3, not 1:2.
    std::vector<uint32_t> pixels(200 * 400, 0xff000000);
    for (int y = 50; y < 350; ++y)
        for (int x = 0; x < 200; ++x) pixels[size_t(y) * 200 + x] = 0xff3070b0;
    auto boxed = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(200, 400, pixels.data()), true);
    auto letterboxed = normalPoster(proxyWith("boxed", boxed), {1000, 50, 200, 300});
    letterboxed->setDeletterboxImage(true);
    ASSERT_TRUE(letterboxed->setEnableDecoratedImageCache(true));
    letterboxed->setIgnoreLoadAndDisplayOnDemand();
    show(letterboxed);
    finishTask(*letterboxed);
    ASSERT_NE(letterboxed->image(), nullptr);
    // 255 x 200 / 300 = 170. Measured with its bars the picture would be 255 x 200 / 400, about
    // 127 wide.
    EXPECT_EQ(letterboxed->image()->pixelBounds().size.width, 170);
}

TEST_F(GXPosterControlScreen, DrawingClipsCornersAndFadesTheReflection) {
    // A tile's rounded corners leave its corner pixels clear.
    std::string title = "Tile";
    auto tile = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(asProxy(proxyWith("tile", solidImage(200, 200))),
                                                                       &title, nullptr);
    tile->setFrame({100, 50, 200, 300});
    tile->setIgnoreLoadAndDisplayOnDemand();
    show(tile);
    // The rounded picture comes from a task, so the image control has nothing to draw until that
    // task is done.
    finishTask(*tile);
    auto* image = dynamic_cast<GXPosterImageControl*>(tile->imageControl());
    ASSERT_NE(image, nullptr);
    pf::Size size = image->bounds().size;
    // Draws into a bitmap of the control's own size with an alpha channel, so that clipped corners
    // read as clear and not as some background colour.
    auto context = pf::GraphicsContext::bitmapContext(int(size.width), int(size.height), true);
    image->drawRect(image->bounds(), *context);
    auto drawn = context->makeImage();
    // The top byte is the alpha. Two opposite corners must be empty while the centre stays fully
    // opaque, which rules out a picture that failed to draw at all.
    EXPECT_EQ(drawn->pixelAt(0, 0) >> 24, 0u);
    EXPECT_EQ(drawn->pixelAt(int(size.width) - 1, int(size.height) - 1) >> 24, 0u);
    EXPECT_EQ(drawn->pixelAt(int(size.width) / 2, int(size.height) / 2) >> 24, 0xffu);

    // A white picture's reflection: the dark separator on top, then white fading downward.
    auto white = normalPoster(proxyWith("white", solidImage(170, 255, 0xffffffff)), {400, 50, 200, 300});
    white->setIgnoreLoadAndDisplayOnDemand();
    show(white);
    GXPosterReflectionControl* reflection = white->reflectionControl();
    ASSERT_NE(reflection, nullptr);
    pf::Size rs = reflection->bounds().size;
    auto mirror = pf::GraphicsContext::bitmapContext(int(rs.width), int(rs.height), true);
    reflection->drawRect(reflection->bounds(), *mirror);
    auto shown = mirror->makeImage();
    // Row 0 is the top of the reflection, where it meets the picture. It has to be black at 0.45
    // alpha, about 115 of 255, with a margin of 2 for rounding.
    uint32_t separator = shown->pixelAt(int(rs.width) / 2, 0);
    EXPECT_NEAR(double(separator >> 24), 0.45 * 255, 2);
    EXPECT_EQ(separator & 0xffffff, 0u);
    // Reads the lowest colour byte; one channel is enough for a white picture. The sampled rows 2,
    // 12 and 30 all lie within the 45 of the reflection, below the separator.
    auto level = [&](int row) { return shown->pixelAt(int(rs.width) / 2, row) & 0xff; };
    EXPECT_GT(level(2), level(12));
    EXPECT_GT(level(12), level(30));
    EXPECT_GT(level(2), 0u);
}

TEST_F(GXPosterControlScreen, LabelsJoinTheTitleTheBadgesAndAPhotosDate) {
    UErrorCode status = U_ZERO_ERROR;
    // Copied into a string before the default changes, so that it can be restored at the end. The
    // date's wording depends on this setting for the whole process, and other tests must not
    // inherit it.
    std::string previous = uloc_getDefault();
    uloc_setDefault("en_US", &status);

    auto poster = normalPoster(pf::make<TestProxy>());
    auto picture = solidImage(20, 30);
    picture->setAccessibilityLabel("Cover");
    poster->setDefaultImage(picture);
    EXPECT_EQ(poster->accessibilityLabel(), "Title, Cover");
    poster->setAccessibilityLabel("Given");
    // A label set by hand replaces the joined one entirely.
    EXPECT_EQ(poster->accessibilityLabel(), "Given");

    // The secondary label: the subtitle, then the badges centred, bottom left, bottom right.
    std::string subtitle = "Sub";
    poster->setNonAttributedSubtitle(&subtitle);
    // Indexed by badge position: 0 is the centre, 1 the bottom right and 2 the bottom left. The
    // spoken order puts left before right, so it must not simply follow the position numbers.
    const char* names[] = {"centre", "right", "left"};
    for (int32_t position = 0; position < 3; ++position) {
        auto badge = GXTextControl::textControl();
        badge->setText(names[position]);
        poster->setBadgeControlAtPositionBadgeInset(badge, position, {0, 0});
    }
    EXPECT_EQ(poster->accessibilitySecondaryLabel(), "Sub, centre, left, right");

    // Without a title, a photo item tells its day in the calendar year.
    auto photo = GXPosterControl::control();
    auto item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Photos", 0));
    struct tm noon {};
    // The last day of 2012 is a Monday and belongs to the first week of 2013. A date pattern using
    // the week's year would say 2013, which this day reveals.
    noon.tm_year = 2012 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 31;
    // Noon keeps the local day clear of midnight, and a daylight saving flag of -1 lets mktime
    // work out which offset applies.
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    double seconds = double(mktime(&noon));
    // mktime counts from 1970 while pf::Date counts from its own reference date, so the difference
    // is taken off first.
    item->setValueWithoutTransactionForProperty(
        pf::Value(pf::Date(seconds - pf::Date::kTimeIntervalBetween1970AndReferenceDate)), kKRXDataPropertyDateCreated);
    photo->setObject(pf::Value(pf::Ref<pf::Object>(item)));
    EXPECT_EQ(photo->accessibilityLabel(), "December 31, 2012, mediaTypePhoto");
    uloc_setDefault(previous.c_str(), &status);
}

TEST_F(GXPosterControlScreen, ShroudShadowsAndPuddleFollowThePicture) {
    auto poster = normalPoster(proxyWith("decorated", solidImage(170, 255)));
    poster->setIgnoreLoadAndDisplayOnDemand();
    poster->setUsesShroud(true);
    // Ten points on a 720-line screen, given as a normalised width. The shadows stand just outside
    // the picture: 15 - 10 = 5 on the left and 15 + 170 = 185 on the right.
    poster->setShadowWidth(KRXNormFromWidth(10, kKRXReferenceResolution720));
    poster->setShowsPuddleShadow(true);
    show(poster);
    ASSERT_NE(poster->imageControl(), nullptr);
    // Covers the picture and its reflection together, hence the full height of 300 at the
    // picture's width.
    EXPECT_EQ(poster->shroud()->frame(), (pf::Rect{15, 0, 170, 300}));
    EXPECT_DOUBLE_EQ(poster->shroud()->layer()->opacity(), 0.0);  // placed, never shown by the poster
    EXPECT_EQ(poster->leftShadow()->frame(), (pf::Rect{5, 45, 10, 255}));
    EXPECT_EQ(poster->rightShadow()->frame(), (pf::Rect{185, 45, 10, 255}));
    // The puddle: 90 px (1080) wider than the picture, its middle on the picture's bottom edge,
    // just below the picture among the children.
    ASSERT_NE(poster->puddleShadow(), nullptr);
    double ph = poster->puddleShadow()->image()->pixelBounds().size.height;
    // 90 pixels at 1080 lines are 60 at 720, so the width is 170 + 60 = 230 and the left edge 15 -
    // 30 = -15, outside the poster. Half its height lies below the picture's bottom edge at 45.
    EXPECT_EQ(poster->puddleShadow()->frame(), (pf::Rect{-15, std::floor(45 - ph * 0.5), 230, ph}));
    const auto& children = poster->subviews();
    auto at = [&](const GXControl* c) {
        return std::find_if(children.begin(), children.end(), [&](auto& child) { return child.get() == c; }) -
               children.begin();
    };
    EXPECT_EQ(at(poster->puddleShadow()) + 1, at(poster->imageControl()));
    // A width of 0 removes the shadow controls instead of leaving them empty; switching the puddle
    // off removes its control in the same way.
    poster->setShadowWidth(0);
    EXPECT_EQ(poster->leftShadow(), nullptr);
    poster->setShowsPuddleShadow(false);
    EXPECT_EQ(poster->puddleShadow(), nullptr);
}
