/*
 * Checks how a row of photo batches is placed, slid and shown in a carousel. The first tests call
 * the layout functions directly, with plain rectangles and a function that gives the batch at an
 * offset from the selected one. The fixture tests send real batch views through the delegate,
 * which answers an operation with one configuration and then sets the positions in turn. The last
 * test looks at the browser view, which holds a header above either a carousel or a grid. Heights
 * run upward from the bottom, so a batch as tall as the carousel stands at y 0.
 */
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXPhotoBatchBrowserView.h"
#include "photos/KRXPhotoBatchCarouselViewUIDelegate.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/photos/PhotoBatchViews.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace C = KRXPhotoBatchCarouselLayout;
using namespace photobatch;

namespace {

constexpr pf::Size kCarousel{1280, 580};
// In order: the gap between batches, the margin at either end, and the slide speeds per second,
// normal and while waiting. With batches 550 wide, neighbours stand 550 + 66 = 616 apart, the step
// that recurs in the places expected below.
const C::Constants kConstants{66, 96, 900, 800};

// One-photo batches 550 wide whose selected photo stands above a 30-high caption.
C::Batch oneBlock(double x = 0, bool active = false) {
    // Only the x of the present frame varies, because the displacement of a slide is measured from
    // it.
    return {{550, 580}, {0, 30, 550, 550}, {x, 0, 550, 580}, active};
}

// The row of `batches` with the one at `selected` selected.
std::function<std::optional<C::Batch>(int32_t)> row(std::vector<C::Batch> batches, int32_t selected) {
    // The lambda holds its own copy of the batches, so a later change to the vector needs a new
    // row. An offset past either end gives nullopt, which marks where the row stops.
    return [batches, selected](int32_t offset) -> std::optional<C::Batch> {
        const int32_t index = selected + offset;
        if (index < 0 || index >= int32_t(batches.size())) return std::nullopt;
        return batches[size_t(index)];
    };
}

std::vector<double> xs(const C::Placement& placement) {
    std::vector<double> values;
    for (const auto& r : placement.positions) values.push_back(r.origin.x);
    return values;
}

}  // namespace

TEST(KRXPhotoBatchCarouselLayout, RowsStandAtTheMarginOrAroundTheCentre) {
    struct Case {
        const char* name;
        size_t count;
        int32_t selected;
        std::vector<double> xs;
        // Index of the selected batch among the places returned, not in the whole row: 1 for the
        // last of five.
        uint32_t focusable;
    };
    // At the start of a row the selected batch stands at 96. At the end its right edge stops at
    // 1280 - 96 = 1184, so it starts at 634. In between it is centred, at (1280 - 550) / 2 = 365.
    // Neighbours get a place while they still show: after 96 and 712 the next would start at 1328,
    // past the edge, so the first of five gives the same places as the first of two.
    const Case cases[] = {
        {"one batch", 1, 0, {96}, 0},
        {"first of two", 2, 0, {96, 712}, 0},
        {"second of two ends at the margin", 2, 1, {18, 634}, 1},
        {"middle of three is centred", 3, 1, {-251, 365, 981}, 1},
        {"first of five", 5, 0, {96, 712}, 0},
        {"last of five", 5, 4, {18, 634}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const C::Placement placement =
            C::place(kCarousel, row(std::vector<C::Batch>(c.count, oneBlock()), c.selected), kConstants, false, 0, false);
        EXPECT_EQ(xs(placement), c.xs);
        EXPECT_EQ(placement.focusable, c.focusable);
        EXPECT_EQ(placement.duration, 0);
        for (const auto& r : placement.positions) EXPECT_EQ(r.origin.y, 0) << "tops meet the carousel's top";
    }
    // An empty row gives no places, even when a slide is asked for.
    EXPECT_TRUE(C::place(kCarousel, row({}, 0), kConstants, true, 1, false).positions.empty());
    // A shorter batch hangs from the top.
    C::Batch short_ = oneBlock();
    // The expected y is 580 - 400 = 180, which brings the top edge up to 580.
    short_.size = {300, 400};
    short_.focusRect = {0, 30, 300, 370};
    EXPECT_EQ(C::place(kCarousel, row({short_}, 0), kConstants, false, 0, false).positions[0],
              (pf::Rect{96, 180, 300, 400}));
}

TEST(KRXPhotoBatchCarouselLayout, SlidesTakeTheirDistanceAtTheSpeed) {
    struct Case {
        const char* name;
        double from;  // where the selected batch stands now; it goes to 96
        bool active, slides, waiting;
        double duration, displacement;
    };
    // The displacement is the old place less the new one, 496 - 96 = 400 or -4 - 96 = -100. Its
    // sign comes from the places, as the direction passed is 1 throughout. The duration is
    // distance over speed, 400 / 900 or, while waiting, 400 / 800 = 0.5. For 100 the quotient is
    // about 0.11 and is raised to 0.2, but no move at all stays at 0.
    const Case cases[] = {
        {"400 at full speed", 496, true, true, false, 400.0 / 900, 400},
        {"400 while waiting", 496, true, true, true, 0.5, 400},
        {"100 takes the least", 196, true, true, false, 0.2, 100},
        {"back by 100", -4, true, true, false, 0.2, -100},
        {"no move", 96, true, true, false, 0, 0},
        {"off screen", 496, false, true, false, 0, 0},
        {"not a slide", 496, true, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const C::Placement placement =
            C::place(kCarousel, row({oneBlock(c.from, c.active)}, 0), kConstants, c.slides, 1, c.waiting);
        EXPECT_NEAR(placement.duration, c.duration, 1e-9);
        EXPECT_EQ(placement.displacement, c.displacement);
    }
}

TEST(KRXPhotoBatchCarouselLayout, TheBatchLeavingTheRowKeepsAPlaceBeyondIt) {
    // Four batches, the third selected: the first lies beyond the row's left end.
    std::vector<C::Batch> batches(4, oneBlock(0, true));
    // The selected batch goes from 981 to 365, a displacement of 616. The first batch ends at -251
    // - 616 = -867 and so sets out from -251, in view, which is why it needs a place.
    batches[2].frame.origin.x = 981;
    const C::Placement forward = C::place(kCarousel, row(batches, 2), kConstants, true, 1, false);
    EXPECT_EQ(xs(forward), (std::vector<double>{-867, -251, 365, 981}));
    // The extra place comes first and shifts the selected batch from index 1 to 2.
    EXPECT_EQ(forward.focusable, 2u);
    EXPECT_EQ(forward.displacement, 616);
    batches[0].active = false;
    EXPECT_EQ(xs(C::place(kCarousel, row(batches, 2), kConstants, true, 1, false)),
              (std::vector<double>{-251, 365, 981})) << "a batch off screen has nothing to slide";
    // Backward from the second of four: the fourth waits beyond the right end.
    batches[0].active = true;
    // Now the selected batch goes from -251 to 365, a displacement of -616. The fourth sets out
    // from 981 and ends at 981 + 616 = 1597. Its place comes after the selected one, so the
    // focusable index stays 1.
    batches[1].frame.origin.x = -251;
    const C::Placement backward = C::place(kCarousel, row(batches, 1), kConstants, true, 2, false);
    EXPECT_EQ(xs(backward), (std::vector<double>{-251, 365, 981, 1597}));
    EXPECT_EQ(backward.focusable, 1u);
}

TEST(KRXPhotoBatchCarouselLayout, VisiblePartsAndCaptionPlaces) {
    struct Case {
        pf::Rect frame;
        double displacement;
        pf::Rect visible;
    };
    // The visible part is in the batch's own coordinates and covers the whole slide, not just its
    // end. A displacement of 40 means a move from -60 to -100, so the batch shows from 60 on; with
    // -40 it comes from -140 and shows most at the end, from 100 on. On the right, a start at 960
    // shows 1280 - 960 = 320. A batch wholly outside gives zero.
    const Case cases[] = {
        {{-100, 0, 550, 580}, 40, {60, 0, 490, 580}},  {{-100, 0, 550, 580}, 0, {100, 0, 450, 580}},
        {{-100, 0, 550, 580}, -40, {100, 0, 450, 580}}, {{1000, 0, 550, 580}, 0, {0, 0, 280, 580}},
        {{1000, 0, 550, 580}, -40, {0, 0, 320, 580}},  {{96, 0, 550, 580}, 0, {0, 0, 550, 580}},
        {{-600, 0, 550, 580}, 0, pf::Rect::zero},       {{1300, 0, 550, 580}, 0, pf::Rect::zero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.origin.x) + " by " + std::to_string(c.displacement));
        EXPECT_EQ(C::visiblePart(c.frame, 1280, c.displacement), c.visible);
    }
    // The caption is pushed right by as much as its batch starts left of the margin: 96 - 18 = 78
    // and 96 + 251 = 347. A batch at 96 needs no push.
    EXPECT_EQ(C::captionX({18, 0, 550, 580}, 96), 78);
    EXPECT_EQ(C::captionX({-251, 0, 550, 580}, 96), 347);
    EXPECT_EQ(C::captionX({96, 0, 550, 580}, 96), 0);
}

// Plays the carousel's part: context builds an operation, and run takes it through the delegate
// step by step.
class KRXPhotoBatchCarouselViewUIDelegateTest : public vtest::UIHarnessTest {
protected:
    // Batch views with captions on a screen, so that they are active, in a carousel of 1280 x 580.
    void SetUp() override {
        screen = GXControl::control();
        pushPhotoViewScreen(ui(), screen);
        carousel = pf::make<KRXCarouselView>();
        carousel->setFrame({0, 0, 1280, 580});
    }
    // The view goes both onto the screen and into the list from which context and run take their
    // items, so the order of these calls is the order of the row.
    pf::Ref<KRXPhotoBatchView> addBatch(size_t photoCount, const std::string& caption) {
        auto view = batchView(photos(photoCount), true);
        static_cast<KRXPhotoBatchDescriptionView*>(view->descriptionView())
            ->setTitleBoldTitleDimmedTitle(std::nullopt, caption, std::nullopt);
        screen->addSubview(view);
        batches.push_back(view);
        return view;
    }
    pf::Ref<KRXCarouselViewUIOpContext> context(int32_t selected, int32_t type, int32_t direction) {
        auto op = pf::make<KRXCarouselViewUIOpContext>();
        op->setType(type);
        op->setDirection(direction);
        op->setChainedAnimationGroup(pf::make<KRXChainedAnimationGroup>());
        // A copy, so the handler knows only the batches added before this call.
        auto all = batches;
        op->setItemQueryHandler([all, selected](int32_t offset) -> pf::Ref<GXControl> {
            // Offset 0 is the selected batch, and null tells that the row has ended.
            const int32_t index = selected + offset;
            return index >= 0 && index < int32_t(all.size()) ? pf::Ref<GXControl>(all[size_t(index)]) : nullptr;
        });
        return op;
    }
    // One operation as the carousel runs it: the configuration, then every position.
    std::vector<pf::Ref<pf::Animation>> run(KRXCarouselViewUIOpContext& op, int32_t selected) {
        // The configuration comes first because it says how many positions there are and where the
        // focusable one lies.
        const KRXCarouselViewItemsConfig config = delegate->carouselViewItemsConfigForContext(*carousel, op);
        op.setItemsConfig(config);
        std::vector<pf::Ref<pf::Animation>> animations;
        // The selected batch belongs at the start of the focusable range, so position 0 belongs to
        // the batch that many places before it. With batch 1 selected and a location of 1, that is
        // batch 0.
        const int32_t first = selected - int32_t(config.rangeOfFocusablePositions.location);
        for (uint32_t p = 0; p < config.numberOfPositions; ++p)
            animations.push_back(delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(
                *carousel, *batches[size_t(first + int32_t(p))], p, op));
        return animations;
    }

    pf::Ref<GXControl> screen;
    pf::Ref<KRXCarouselView> carousel;
    // Kept for the whole test, so that its positions and displacement can be read after run.
    pf::Ref<KRXPhotoBatchCarouselViewUIDelegate> delegate = pf::make<KRXPhotoBatchCarouselViewUIDelegate>();
    std::vector<pf::Ref<KRXPhotoBatchView>> batches;
};

TEST_F(KRXPhotoBatchCarouselViewUIDelegateTest, PlacesBatchesTheirVisiblePartsAndCaptions) {
    addBatch(1, "First");
    addBatch(1, "Second");
    auto op = context(1, KRXCarouselViewUIOpTypeNone, 0);
    // An operation of type None sets the frames outright: there is no animation to return, and the
    // configuration's duration is 0.
    for (const auto& animation : run(*op, 1)) EXPECT_EQ(animation.get(), nullptr);
    EXPECT_EQ(op->itemsConfig(), (KRXCarouselViewItemsConfig{2, {1, 1}, 0}));
    EXPECT_EQ(batches[0]->frame(), (pf::Rect{18, 0, 550, 580}));
    EXPECT_EQ(batches[1]->frame(), (pf::Rect{634, 0, 550, 580}));
    EXPECT_EQ(delegate->positions().size(), 2u);
    // From x 18 the batch shows whole, so the active rectangle is its full size although 78 of it
    // lie left of the margin.
    EXPECT_EQ(batches[0]->activeRect(), (pf::Rect{0, 0, 550, 580}));
    ui().settle();
    EXPECT_EQ(batches[0]->descriptionView()->frame().origin.x, 78) << "clear of the left fade";
    EXPECT_EQ(batches[1]->descriptionView()->frame().origin.x, 0);
    EXPECT_EQ(batches[0]->descriptionView()->alpha(), 1);

    // A caption wider than what shows of its batch right of the fade is hidden, and comes back
    // with room.
    auto* first = static_cast<KRXPhotoBatchDescriptionView*>(batches[0]->descriptionView());
    first->setTitleBoldTitleDimmedTitle(std::nullopt, std::string(120, 'W'), std::nullopt);
    // A caption starting at 78 has 550 - 78 = 472 left. This makes sure that the text really is
    // wider, as the check for hiding would otherwise prove nothing.
    ASSERT_GT(first->sizeThatFits(batches[0]->descriptionArea()).width, 550 - 78);
    // The temporary context lives until the end of the full expression and so outlasts run. The
    // alpha is read after this fresh operation has set the positions again.
    run(*context(1, KRXCarouselViewUIOpTypeNone, 0), 1);
    EXPECT_EQ(first->alpha(), 0);
    first->setTitleBoldTitleDimmedTitle(std::nullopt, std::string("Short"), std::nullopt);
    run(*context(1, KRXCarouselViewUIOpTypeNone, 0), 1);
    EXPECT_EQ(first->alpha(), 1);
}

TEST_F(KRXPhotoBatchCarouselViewUIDelegateTest, SlidesWithTheTimingOfTheirCause) {
    addBatch(1, "First");
    addBatch(1, "Second");
    // These are the places of the row while its first batch is selected. Selecting the second
    // moves the two to 18 and 634.
    batches[0]->setFrame({96, 0, 550, 580});
    batches[1]->setFrame({712, 0, 550, 580});
    struct Case {
        int32_t type;
        pf::Ref<pf::TimingFunction> timing;
    };
    for (const auto& c : {Case{KRXCarouselViewUIOpTypeEvent, pf::TimingFunction::easeInEaseOut()},
                          Case{KRXCarouselViewUIOpTypeTrickle, pf::TimingFunction::linear()}}) {
        SCOPED_TRACE(c.type);
        // The pass before left the selected batch at 634, from where there would be nothing to
        // slide. The first batch is not put back: both slide by the selected batch's displacement,
        // wherever the first one stood.
        batches[1]->setFrame({712, 0, 550, 580});
        auto op = context(1, c.type, KRXCarouselViewUIOpDirectionForward);
        const auto animations = run(*op, 1);
        // The centres give 987 - 909 = 78. At 900 a second that would take less than 0.09 seconds,
        // so the least duration of 0.2 applies.
        const double d = (712 + 275) - (634 + 275);
        EXPECT_NEAR(op->itemsConfig().animationDuration, 0.2, 1e-9) << "a slide of " << d;
        EXPECT_EQ(delegate->displacement(), d);
        ASSERT_EQ(animations.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            auto* slide = dynamic_cast<PFBasicAnimation*>(animations[i].get());
            ASSERT_NE(slide, nullptr);
            EXPECT_EQ(slide->keyPath(), "position");
            EXPECT_TRUE(slide->timingFunction()->isEqual(*c.timing));
            // The view already stands at its goal when the animation is returned; the slide starts
            // d to the right of it and ends at its centre.
            const pf::Point center = batches[i]->center();
            EXPECT_EQ(slide->fromValue(), pf::valueWithPoint({center.x + d, center.y}));
            EXPECT_EQ(slide->toValue(), pf::valueWithPoint(center));
        }
        EXPECT_FALSE(op->chainedAnimationGroup()->tuples().empty()) << "the captions slide too";
    }
}

// Needs no setup of its own, as the test makes its view and pushes it itself.
class KRXPhotoBatchBrowserViewTest : public vtest::UIHarnessTest {};

TEST_F(KRXPhotoBatchBrowserViewTest, HeaderOnTopAndTheContainerBelow) {
    auto view = pf::make<KRXPhotoBatchBrowserView>();
    view->header()->setTitle("Holiday");
    view->configureCarouselAsPhotoContainer();
    pushPhotoViewScreen(ui(), view);
    ASSERT_NE(view->carousel(), nullptr);
    EXPECT_EQ(view->grid(), nullptr);
    const pf::Rect header = view->header()->frame();
    // The header's upper edge meets the top of a screen 720 high.
    EXPECT_EQ(header.origin.y + header.size.height, 720);
    // The carousel fills what remains between the header and a strip of 34 at the bottom.
    EXPECT_EQ(view->carousel()->frame(), (pf::Rect{0, 34, 1280, 720 - header.size.height - 34}));
    std::vector<pf::Rect> fades;
    // The fades are picked by type from the direct subviews and kept in that order, so the left
    // one has to come before the right one. Each is as wide as the layout's margin, and the right
    // one starts at 1280 - 96 = 1184.
    for (const auto& child : view->subviews())
        if (dynamic_cast<KRXFadeLayer*>(child.get())) fades.push_back(child->frame());
    EXPECT_EQ(fades, (std::vector<pf::Rect>{{0, 34, 96, view->carousel()->frame().size.height},
                                             {1184, 34, 96, view->carousel()->frame().size.height}}));
    EXPECT_EQ(view->defaultFocus(), view->carousel());
    EXPECT_EQ(view->accessibilityLabel(), view->header()->accessibilityLabel());

    // The container is switched while the view is on screen; from then on the carousel's accessor
    // gives null and the grid's does not.
    view->configureGridAsPhotoContainer();
    ui().settle();
    EXPECT_EQ(view->carousel(), nullptr);
    ASSERT_NE(view->grid(), nullptr);
    EXPECT_TRUE(view->grid()->avoidsCursor());
    // The container hangs directly under the browser view, not inside another control.
    EXPECT_EQ(view->photoContainer()->superview(), view.get());
}
