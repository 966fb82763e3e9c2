/*
 * Checks how a carousel of photo posters is laid out and animated in its comments mode. Most tests
 * drive the delegate directly: change describes a move and asks the delegate for the number of
 * places, the centre and the duration, then place sets the perspective and positions the posters
 * one by one. The tests read the resulting layers and the returned animations; the shroud and
 * shadow fades are read from the controls after the context's chained group has been evaluated.
 * The last test puts the delegate into a real carousel and steps it with a key press.
 */
#include "photos/KRXPhotoCarouselViewUIDelegateCommentsImpl.h"
#include "photos/KRXPhotoSwapView.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXNormalization.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Delegate = KRXPhotoCarouselViewUIDelegateCommentsImpl;

// A poster with the shroud, side shadows and centre badge the layout decorates.
pf::Ref<GXPosterControl> poster() {
    auto poster = pf::make<GXPosterControl>();
    poster->setUsesShroud(true);
    poster->setShadowWidth(KRXNormFromWidth(20, kKRXReferenceResolutionScreen));
    poster->setBadgeControlAtPositionBadgeInset(GXControl::control(), 0, {});
    // The reflection adds 0.14 of the image height below the image, so the poster is 1.14 high and
    // the image's centre is at 0.14 + 0.5 = 0.64 of that. Anchoring there places the image by its
    // own centre, not by the centre of image and reflection.
    poster->setAnchorPoint({0.5, 0.64 / 1.14});
    return poster;
}

// The rotation angle about y and the x shift of a swing key frame.
double angleOf(const pf::Transform3D& t) { return std::atan2(-t.m13, t.m11); }

// Finds the key frame animation inside a move's group and returns its second value, the turned and
// shifted pose between the two ends. If there is none it records a failure and returns a default
// transform, so the calling test goes on.
pf::Transform3D middleKeyFrame(const pf::Animation* group) {
    auto* g = dynamic_cast<const pf::AnimationGroup*>(group);
    for (const auto& a : g->animations())
        if (auto* k = dynamic_cast<pf::KeyframeAnimation*>(a.get())) return *pf::transformFromValue(k->values()[1]);
    ADD_FAILURE() << "no key frames";
    return {};
}

// Looks up one basic animation of a move by its key path, such as position or zPosition, and gives
// null when there is none. The pointer is borrowed from the group, so the animations returned by
// place must outlive it.
PFBasicAnimation* part(const pf::Animation* group, const std::string& keyPath) {
    for (const auto& a : dynamic_cast<const pf::AnimationGroup*>(group)->animations())
        if (auto* b = dynamic_cast<PFBasicAnimation*>(a.get()); b && b->keyPath() == keyPath) return b;
    return nullptr;
}

}  // namespace

class KRXPhotoCarouselCommentsModeTest : public vtest::UIHarnessTest {
protected:
    // Uses width and height as they are at the time of the call, so a derived fixture has to set
    // them before its test calls this.
    void start() {
        ui();
        carousel = pf::make<KRXCarouselView>();
        carousel->setBounds({0, 0, double(width), double(height)});
        // The anchor decides where the centre photo stands: 0.5 * 1280 = 640 and 0.65 * 720 = 468,
        // the values the resting row test expects.
        carousel->setAnchorPoint({0.5, 0.65});
        delegate = pf::make<Delegate>();
        delegate->setEventAnimationDuration(0.45);
        delegate->setRetriggerEventAnimationDuration(0.4);
        delegate->setPreferredImageSize(KRXNormFromSize({663, 442}, kKRXReferenceResolution720));
        delegate->setReflectionAmount(0.14f);
    }
    pf::Ref<KRXCarouselViewUIOpContext> change(int32_t type, int32_t direction, bool waiting = false) {
        auto context = pf::make<KRXCarouselViewUIOpContext>();
        context->setType(type);
        context->setDirection(direction);
        if (waiting) {
            // The context is handed a bare pointer to the earlier one, so the fixture holds the
            // reference for as long as the test runs.
            _earlier = pf::make<KRXCarouselViewUIOpContext>();
            context->setPrecedingContext(_earlier.get());
        }
        // Asked for only after type, direction and preceding context are set, because the delegate
        // derives the configuration from them.
        context->setItemsConfig(delegate->carouselViewItemsConfigForContext(*carousel, *context));
        // A change without duration gets no chained group, so tests of a resting row must not
        // evaluate one.
        if (context->itemsConfig().animationDuration > 0)
            context->setChainedAnimationGroup(pf::make<KRXChainedAnimationGroup>());
        return context;
    }
    // Lays out a row of posters for the change; their animations in order.
    std::vector<pf::Ref<pf::Animation>> place(KRXCarouselViewUIOpContext& context,
                                              const std::vector<pf::Ref<GXControl>>& items) {
        // The perspective is set once for the change, before the items are positioned. An entry in
        // the returned list is null for an item that does not move.
        delegate->carouselViewConfigurePerspectiveForContext(*carousel, context);
        std::vector<pf::Ref<pf::Animation>> animations;
        for (size_t i = 0; i < items.size(); ++i)
            animations.push_back(
                delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *items[i], uint32_t(i), context));
        return animations;
    }
    std::vector<pf::Ref<GXControl>> posters(size_t count) {
        std::vector<pf::Ref<GXControl>> items;
        for (size_t i = 0; i < count; ++i) items.push_back(poster());
        return items;
    }

    int width = 1280, height = 720;
    pf::Ref<KRXCarouselView> carousel;
    pf::Ref<Delegate> delegate;
    pf::Ref<KRXCarouselViewUIOpContext> _earlier;
};

TEST_F(KRXPhotoCarouselCommentsModeTest, MovesHaveASixthPlaceAndTheirDurations) {
    start();
    struct Case {
        int32_t type, direction;
        bool waiting;
        KRXCarouselViewItemsConfig config;
    };
    // The configuration holds the number of places, the centre as position and length, and the
    // duration. A move needs a sixth place for the photo that leaves: forward it is at index 0,
    // which pushes the centre from 2 to 3, and backward it is at the end, so the centre stays at
    // 2. A waiting move takes the shorter 0.4, but a refresh or a change of delegate stays at 0
    // even with an earlier context.
    const Case cases[] = {
        {KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionForward, false, {6, {3, 1}, 0.45}},
        {KRXCarouselViewUIOpTypeTrickle, KRXCarouselViewUIOpDirectionBackward, false, {6, {2, 1}, 0.45}},
        {KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionForward, true, {6, {3, 1}, 0.4}},
        {KRXCarouselViewUIOpTypeRefresh, KRXCarouselViewUIOpDirectionNone, false, {5, {2, 1}, 0}},
        {KRXCarouselViewUIOpTypeUIDelegateChanged, KRXCarouselViewUIOpDirectionNone, true, {5, {2, 1}, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(change(c.type, c.direction, c.waiting)->itemsConfig(), c.config) << c.type << "/" << c.direction;
}

TEST_F(KRXPhotoCarouselCommentsModeTest, RestingRowFollowsTheTable) {
    start();
    auto context = change(KRXCarouselViewUIOpTypeRefresh, KRXCarouselViewUIOpDirectionNone);
    auto items = posters(5);
    auto animations = place(*context, items);
    EXPECT_DOUBLE_EQ(carousel->layer()->sublayerTransform().m34, -1.0 / 1000);

    // The row is symmetric about 640: the neighbours are 438 away (202 and 1078) and the outer
    // places 1129 away (-489 and 1769).
    const double x[] = {-489, 202, 640, 1078, 1769};
    const double z[] = {-764, -378, 0, -378, -764};
    // A neighbour keeps only the shadow on its outer side, the centre has both and the outer
    // places have none. Only the outer places are dimmed.
    const double shroud[] = {0.2, 0, 0, 0, 0.2}, left[] = {0, 1, 1, 0, 0}, right[] = {0, 0, 1, 1, 0};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* p = static_cast<GXPosterControl*>(items[i].get());
        EXPECT_EQ(animations[i], nullptr) << "no move, no animation";
        // The image is 442 high and the reflection adds 0.14 of that: 442 * 1.14 = 503.88, rounded
        // to 504.
        const pf::Rect bounds{0, 0, 663, 504};
        EXPECT_EQ(p->layer()->bounds(), bounds);
        EXPECT_EQ(p->layer()->position(), GXPixelAlignedPosition({x[i], 468}, bounds, p->anchorPoint()));
        EXPECT_DOUBLE_EQ(p->layer()->zPosition(), z[i]);
        EXPECT_NEAR(p->shroud()->layer()->opacity(), shroud[i], 1e-6);
        EXPECT_DOUBLE_EQ(p->leftShadow()->layer()->opacity(), left[i]);
        EXPECT_DOUBLE_EQ(p->rightShadow()->layer()->opacity(), right[i]);
    }
}

TEST_F(KRXPhotoCarouselCommentsModeTest, ForwardMoveSlidesOutLeftAndInFromTheRight) {
    start();
    auto context = change(KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionForward);
    // Going forward, index 0 is the photo on its way out and indexes 1 to 5 end in the five
    // resting places. Index 3 is therefore the new centre and index 2 the photo that has just left
    // it.
    auto items = posters(6);
    auto animations = place(*context, items);
    for (const auto& a : animations) ASSERT_NE(a, nullptr);

    // Index 0 leaves the row to the left, one photo width beyond the outer place, fully shrouded.
    auto* leaving = part(animations[0].get(), "position");
    EXPECT_EQ(pf::pointFromValue(leaving->fromValue())->x, -489);
    // One photo width of 663 beyond the outer place: -489 - 663 = -1152.
    EXPECT_EQ(pf::pointFromValue(leaving->toValue())->x, -1152);
    // The layer already holds the final opacity of 1, whatever the fade shows while it runs.
    EXPECT_NEAR(static_cast<GXPosterControl*>(items[0].get())->shroud()->layer()->opacity(), 1, 1e-9);
    // Index 5 enters from beyond the right end and lightens to the outer place's shroud.
    auto* entering = part(animations[5].get(), "position");
    EXPECT_EQ(pf::pointFromValue(entering->fromValue())->x, 1769 + 663);
    EXPECT_EQ(pf::pointFromValue(entering->toValue())->x, 1769);
    // Every other photo comes from the place to its right.
    auto* centre = part(animations[3].get(), "position");
    EXPECT_EQ(pf::pointFromValue(centre->fromValue())->x, 1078);
    EXPECT_EQ(pf::pointFromValue(centre->toValue())->x, 640);
    // In a simple move the depth has no timing of its own and follows the ease out of the whole
    // group.
    EXPECT_EQ(part(animations[3].get(), "zPosition")->timingFunction(), nullptr);
    EXPECT_TRUE(animations[3]->timingFunction()->isEqual(*pf::TimingFunction::easeOut()));
    EXPECT_DOUBLE_EQ(animations[3]->duration(), 0.45);

    // The new centre turns one way and shifts right, the photo leaving the centre the other way.
    const pf::Transform3D in = middleKeyFrame(animations[3].get()), out = middleKeyFrame(animations[2].get());
    // The angle is about 30.6 degrees, and m41 is the sideways shift of the pose. The two photos
    // shift 80 in opposite directions.
    EXPECT_NEAR(angleOf(in), -0.5340707, 1e-6);
    EXPECT_NEAR(in.m41, 80, 1e-9);
    EXPECT_NEAR(angleOf(out), 0.5340707, 1e-6);
    EXPECT_NEAR(out.m41, -80, 1e-9);
    EXPECT_TRUE(middleKeyFrame(animations[4].get()).isIdentity()) << "the others do not swing";

    // Shrouds and shadows fade with the move.
    context->chainedAnimationGroup()->evaluate();
    auto* shroudFade = dynamic_cast<PFBasicAnimation*>(
        static_cast<GXPosterControl*>(items[5].get())->shroud()->animationForKey("PhotoShroudAnimation"));
    ASSERT_NE(shroudFade, nullptr);
    EXPECT_DOUBLE_EQ(shroudFade->fromValue().doubleValue(), 1);
    EXPECT_NEAR(shroudFade->toValue().doubleValue(), 0.2, 1e-6);
    auto* shadowFade = dynamic_cast<PFBasicAnimation*>(
        static_cast<GXPosterControl*>(items[2].get())->rightShadow()->animationForKey("PhotoShadowAnimation"));
    ASSERT_NE(shadowFade, nullptr);
    EXPECT_DOUBLE_EQ(shadowFade->fromValue().doubleValue(), 1) << "from the centre";
    EXPECT_DOUBLE_EQ(shadowFade->toValue().doubleValue(), 0) << "to the left neighbour";
}

TEST_F(KRXPhotoCarouselCommentsModeTest, MoveDuringAMoveSwingsTheOtherPhotoTwiceAsFar) {
    start();
    // Going backward the centre is index 2 and the photo leaving it index 3, the reverse of the
    // forward test.
    auto context = change(KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionBackward, true);
    auto items = posters(6);
    auto animations = place(*context, items);
    EXPECT_DOUBLE_EQ(animations[2]->duration(), 0.4);
    const pf::Transform3D centre = middleKeyFrame(animations[2].get()), leaving = middleKeyFrame(animations[3].get());
    EXPECT_NEAR(angleOf(centre), 0.5340707, 1e-6) << "backward: the centre turns the other way";
    EXPECT_NEAR(centre.m41, 0, 1e-9) << "no shift while the earlier move runs";
    EXPECT_NEAR(angleOf(leaving), -0.5340707, 1e-6);
    // The centre does not shift here, so the other photo takes the whole distance: 0 + 160 instead
    // of 80 + 80.
    EXPECT_NEAR(leaving.m41, 160, 1e-9);
    // Unlike in a simple move, each depth animation has its own timing here: the photo coming
    // forward eases out and the one going back eases in.
    EXPECT_TRUE(part(animations[2].get(), "zPosition")->timingFunction()->isEqual(*pf::TimingFunction::easeOut()));
    EXPECT_TRUE(part(animations[3].get(), "zPosition")->timingFunction()->isEqual(*pf::TimingFunction::easeIn()));
    // Backward, the photo leaving the row goes out to the right.
    EXPECT_EQ(pf::pointFromValue(part(animations[5].get(), "position")->toValue())->x, 1769 + 663);
    EXPECT_EQ(pf::pointFromValue(part(animations[0].get(), "position")->fromValue())->x, -489 - 663);
}

TEST_F(KRXPhotoCarouselCommentsModeTest, BothViewsOfAVideoGetTheSameDecorations) {
    start();
    auto original = poster(), alternate = poster();
    auto swap = KRXPhotoSwapView::swapViewWithOriginalView(original, {}, {});
    // The swap view holds two posters after this. The layout has to decorate both, or a swap in
    // the middle of a move would show a poster with the wrong shroud.
    swap->swapToAlternateView(alternate, false);
    auto context = change(KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionForward);
    std::vector<pf::Ref<GXControl>> items = posters(6);
    // Index 5 is the place that enters from the right on a forward move, where the shroud fades
    // from 1 to 0.2, so a skipped poster would be noticed.
    items[5] = swap;
    place(*context, items);
    context->chainedAnimationGroup()->evaluate();
    for (const char* key : {"PhotoShroudAnimation"}) {
        auto* a = dynamic_cast<PFBasicAnimation*>(original->shroud()->animationForKey(key));
        auto* b = dynamic_cast<PFBasicAnimation*>(alternate->shroud()->animationForKey(key));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->fromValue(), b->fromValue());
        EXPECT_EQ(a->toValue(), b->toValue());
    }
    for (GXPosterControl* view : {original.get(), alternate.get()}) {
        ASSERT_NE(view->leftShadow()->animationForKey("PhotoShadowAnimation"), nullptr);
        ASSERT_NE(view->rightShadow()->animationForKey("PhotoShadowAnimation"), nullptr);
        // Beyond the fade, each poster's own layer must rest at the outer place's opacity.
        EXPECT_NEAR(view->shroud()->layer()->opacity(), 0.2, 1e-6);
    }
    // The swap view itself takes the poster size, 663 by 504, like a plain poster in the row.
    EXPECT_EQ(swap->layer()->bounds(), (pf::Rect{0, 0, 663, 504}));
}

class KRXPhotoCarouselCommentsMode1080Test : public KRXPhotoCarouselCommentsModeTest {
protected:
    // Sets the screen size and the matching carousel size together, before the test body calls
    // start.
    void SetUp() override {
        useSize(1920, 1080);
        width = 1920;
        height = 1080;
    }
};

TEST_F(KRXPhotoCarouselCommentsMode1080Test, PerspectiveAndSwingScaleWithTheScreen) {
    start();
    auto context = change(KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionForward);
    auto animations = place(*context, posters(6));
    // Everything scales by 1080 / 720 = 1.5: the perspective distance from 1000 to 1500 and the
    // swing's shift from 80 to 120. A distance left at 1000 would exaggerate the depth on the
    // larger screen.
    EXPECT_DOUBLE_EQ(carousel->layer()->sublayerTransform().m34, -1.0 / 1500);
    EXPECT_NEAR(middleKeyFrame(animations[3].get()).m41, 120, 1e-9);
    // The centre place is the anchor's x; the outer ones stand 1129 design units out (scaled).
    EXPECT_EQ(pf::pointFromValue(part(animations[3].get(), "position")->toValue())->x, 960);
    EXPECT_EQ(pf::pointFromValue(part(animations[5].get(), "position")->toValue())->x,
              960 + GXScaleWidthToScreen(1129));
}

namespace {

// Posters of a row of photos, made as the carousel asks.
class PosterSource final : public pf::Object, public KRXCarouselViewDataSource {
public:
    // Creates the given number of empty references, so an entry stays null until the carousel
    // first asks for that index.
    explicit PosterSource(uint32_t count) : items(count) {}
    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return uint32_t(items.size()); }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) override {
        // A repeated request returns the same poster, which lets the test compare identities and
        // follow one photo through a step.
        if (!items[index]) items[index] = poster();
        return items[index];
    }
    std::vector<pf::Ref<GXControl>> items;
};

}  // namespace

TEST_F(KRXPhotoCarouselCommentsModeTest, CarouselStepsOnePlaceWithThisLayout) {
    start();
    auto screen = GXControl::control();
    pushPhotoViewScreen(ui(), screen);
    auto source = pf::make<PosterSource>(9);
    carousel->setAutoAnimates(false);
    carousel->setFrame({0, 0, 1280, 720});
    screen->addSubview(carousel);
    carousel->setDataSource(source);
    // With nine photos, selecting 4 leaves enough on both sides: the row shows 2 to 6 now and 3 to
    // 7 after the step, so no place is empty.
    carousel->setSelectedIndex(4);
    carousel->setUIDelegate(delegate);
    ui().runUntilIdle();
    // The layer's position is that of the anchor point, so this adds the distance from the anchor
    // to the middle. With an anchor of 0.5 nothing is added; an anchor of 0 would add half the
    // width.
    auto xOf = [](const pf::Ref<GXControl>& item) {
        return item->layer()->position().x + item->bounds().size.width * (0.5 - item->anchorPoint().x);
    };
    ASSERT_EQ(carousel->_presentedItems().size(), 5u);
    EXPECT_EQ(carousel->_presentedItems()[2], source->items[4]);
    EXPECT_NEAR(xOf(source->items[4]), 640, 1);

    ASSERT_TRUE(carousel->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueButtonDown)));
    ui().runUntilIdle();
    // Checked before the clock is advanced, while the step's animation is still attached to the
    // item.
    EXPECT_NE(source->items[5]->animationForKey(KRXCarouselView::kItemAnimationKey), nullptr) << "the step animates";
    // One second is longer than the step's 0.45, so the row is at rest when the positions are
    // read.
    ui().advance(1);
    ui().runUntilIdle();
    EXPECT_EQ(carousel->selectedIndex(), 5);
    EXPECT_NEAR(xOf(source->items[5]), 640, 1);
    // The former centre moves one place to the left: 640 - 438 = 202.
    EXPECT_NEAR(xOf(source->items[4]), 202, 1);
    auto* left = static_cast<GXPosterControl*>(source->items[4].get());
    EXPECT_DOUBLE_EQ(left->rightShadow()->layer()->opacity(), 0) << "the left neighbour keeps its outer shadow only";
    EXPECT_DOUBLE_EQ(left->leftShadow()->layer()->opacity(), 1);
}
