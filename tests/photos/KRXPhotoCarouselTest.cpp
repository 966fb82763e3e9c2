/*
 * Checks the geometry behind the photo carousel: the table of slots, the sizing of full-screen and
 * poster items, and the two UI delegates that place those items. Each delegate test builds an
 * operation context, hands it over with an item and a position index, then compares the returned
 * animation with the state left on the item. The returned animation describes the movement, while
 * the item itself already holds the end values, so both sides are checked. The y axis points up,
 * and the fixture works on a 1280 by 720 screen; a second fixture repeats the perspective check at
 * 1920 by 1080.
 */
#include "photos/KRXPhotoCarouselItems.h"
#include "photos/KRXPhotoCarouselPositionTable.h"
#include "photos/KRXPhotoCarouselViewUIDelegateFullScreenImpl.h"
#include "photos/KRXPhotoCarouselViewUIDelegateTransitionImpl.h"
#include "photos/KRXPhotoSwapView.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXNormalization.h"
#include "tests/photos/ServedPhotos.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace items = KRXPhotoCarouselItems;

namespace {

pf::IRef<GXImageProxy> proxy() { return pf::IRef<GXImageProxy>(pf::make<OneImageProxy>("photo-1")); }

// The defaulted config is value-initialised, which is enough for the calls that ask the delegate
// for a config. Placement calls pass one in, because its duration decides whether an animation
// comes back.
pf::Ref<KRXCarouselViewUIOpContext> op(int32_t type, int32_t direction, KRXCarouselViewItemsConfig config = {}) {
    auto context = pf::make<KRXCarouselViewUIOpContext>();
    context->setType(type);
    context->setDirection(direction);
    context->setItemsConfig(config);
    context->setChainedAnimationGroup(pf::make<KRXChainedAnimationGroup>());
    return context;
}

// The named child of an animation group.
const PFBasicAnimation* part(const pf::Animation& animation, const std::string& keyPath) {
    // The result points into the group, which keeps ownership of its children, so the animation
    // has to outlive the pointer. Both a plain animation and a group without that key path give
    // null.
    auto* group = dynamic_cast<const pf::AnimationGroup*>(&animation);
    if (!group) return nullptr;
    for (const auto& child : group->animations()) {
        auto* basic = dynamic_cast<const PFBasicAnimation*>(child.get());
        if (basic && basic->keyPath() == keyPath) return basic;
    }
    return nullptr;
}

// A value that holds no transform reads as a default-constructed one, so callers that need to know
// an animation exists assert that separately.
pf::Transform3D transformOf(const pf::Value& value) { return pf::transformFromValue(value).value_or(pf::Transform3D()); }

}  // namespace

class KRXPhotoCarouselTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        carousel = pf::make<KRXCarouselView>();
        // With the frame set below, this anchor falls at x = 0.5 * 1280 = 640 and y = 0.65 * 720 =
        // 468. Those are the resting coordinates that the placement tests expect, so changing the
        // anchor or the frame moves their expected numbers too.
        carousel->setAnchorPoint({0.5, 0.65});
        carousel->setFrame({0, 0, 1280, 720});
    }
    pf::Ref<KRXCarouselView> carousel;
    // The comments box is exactly 3:2 (663 / 442 = 1.5), so a 3:2 photo fills it without margins.
    const pf::Size comments{663, 442};
    const pf::Size screen{1280, 720};
};

TEST_F(KRXPhotoCarouselTest, PositionTableHoldsTheFiveSlots) {
    struct Row { float x, z, shroud, left, right; };
    const Row expected[] = {{-1129, -764, 0.2f, 0, 0}, {-438, -378, 0, 1, 0}, {0, 0, 0, 1, 1},
                            {438, -378, 0, 0, 1}, {1129, -764, 0.2f, 0, 0}};
    using Table = KRXPhotoCarouselPositionTable;
    // Fatal on purpose: the loop below indexes both the table and the five expected rows, so a
    // different count must stop the test first.
    ASSERT_EQ(5, Table::kNumberOfPositions);
    for (int32_t p = 0; p < 5; ++p) {
        // Exact comparison works because both sides are floats, including the 0.2f literals; a
        // double 0.2 would not equal the stored value.
        EXPECT_EQ(expected[p].x, Table::value(p, Table::kX)) << p;
        EXPECT_EQ(expected[p].z, Table::value(p, Table::kZ)) << p;
        EXPECT_EQ(expected[p].shroud, Table::value(p, Table::kShroud)) << p;
        EXPECT_EQ(expected[p].left, Table::value(p, Table::kLeftShadow)) << p;
        EXPECT_EQ(expected[p].right, Table::value(p, Table::kRightShadow)) << p;
        // The remaining columns of a record must stay zero, so putting a value in one of them
        // fails here.
        for (int unused : {1, 3, 4, 5, 6}) EXPECT_EQ(0, Table::kRecords[p][unused]);
    }
    KRXPhotoCarouselPositionTable::configurePerspective(*carousel);
    EXPECT_DOUBLE_EQ(-1.0 / 1000, carousel->layer()->sublayerTransform().m34);
}

TEST_F(KRXPhotoCarouselTest, FullScreenItemsScaleTheCommentsBox) {
    struct Case { double aspect; pf::Size size; pf::Rect imageFrame; };
    // The box grows until the photo fits the screen, and the photo is then centred inside it. At
    // 16:9 the width limits it: 1280 * 442 / 663 gives a height of 853, and the 720-high image
    // starts at (853 - 720) / 2 = 66.5, cut to 66. At 9:16 the height limits it: the image is 720
    // * 9 / 16 = 405 wide and starts at (1080 - 405) / 2 = 337.5, cut to 337.
    const Case cases[] = {{3.0 / 2, {1080, 720}, {0, 0, 1080, 720}},
                          {16.0 / 9, {1280, 853}, {0, 66, 1280, 720}},
                          {9.0 / 16, {1080, 720}, {337, 0, 405, 720}}};
    for (const Case& c : cases) {
        const pf::Size size = items::fullScreenPhotoSize(comments, screen, c.aspect);
        EXPECT_EQ(c.size, size) << c.aspect;
        auto item = items::fullScreenItem(proxy(), pf::Value("photo"), c.aspect, size, false);
        EXPECT_EQ((pf::Rect{0, 0, c.size.width, c.size.height}), item->bounds());
        EXPECT_EQ(item->bounds(), items::photoBounds(*item));
        EXPECT_EQ(c.imageFrame, items::photoImageFrame(*item)) << c.aspect;
        EXPECT_EQ(pf::Value("photo"), item->object());
    }
    // The comments poster: the image above a reflection of 0.14 of its height.
    auto poster = items::posterItem(proxy(), pf::Value("photo"), 1.5, comments, true);
    // The reflection takes 0.14 * 442 = 61.88, rounded to 62, so the whole is 442 + 62 = 504 high.
    // As y points up, the image starts at 62, above the reflection.
    EXPECT_EQ((pf::Rect{0, 0, 663, 504}), poster->bounds());
    EXPECT_EQ((pf::Rect{0, 62, 663, 442}), items::photoImageFrame(*poster));
    // The anchor sits in the middle of the image, not of the whole poster. In units of the image
    // height that is 0.14 of reflection plus 0.5 of image, out of 1.14 in total; 0.5614 * 504 is
    // about 283, which is 62 + 221.
    EXPECT_DOUBLE_EQ(0.64 / 1.14, poster->anchorPoint().y);
    // The amount is a share of the full poster height, not of the image height: 61.88 / 504, about
    // 0.123.
    EXPECT_NEAR(0.14 * 442 / 504, poster->reflectionAmount(), 1e-9);
    EXPECT_TRUE(poster->usesShroud());
    EXPECT_NE(nullptr, poster->badgeAtPosition(0));  // the play indicator
    // The shadow is rounded in 1920-wide units before being scaled to this screen: 442 * 64 / 663
    // = 42.67 becomes 43, then 43 * 1280 / 1920 = 28.67. Rounding after the scaling would give a
    // different width.
    EXPECT_EQ(std::round(442.0 * 64 / 663) * 1280 / 1920, KRXNormToWidth(poster->shadowWidth()));

    // A video's item becomes a swap view of the same geometry.
    auto swap = items::swapViewForVideoItem(poster, comments);
    auto* swapView = dynamic_cast<KRXPhotoSwapView*>(swap.get());
    ASSERT_NE(nullptr, swapView);
    // The swap view keeps the very same poster object, which is why asking it for its decorated
    // views leads back to that poster. Its image frame is held in normalized units and needs
    // converting before it can be compared.
    EXPECT_EQ(poster.get(), swapView->originalView());
    EXPECT_EQ(items::photoBounds(*poster), items::photoBounds(*swap));
    EXPECT_EQ(items::photoImageFrame(*poster), KRXNormToRect(swapView->imageFrame()));
    EXPECT_EQ(poster->anchorPoint(), swap->anchorPoint());
    EXPECT_EQ(std::vector<GXControl*>{poster.get()}, items::decoratedViews(*swap));
}

TEST_F(KRXPhotoCarouselTest, FullScreenDelegateCentresTheImageAndSlidesSteps) {
    auto delegate = pf::make<KRXPhotoCarouselViewUIDelegateFullScreenImpl>();
    delegate->setEventAnimationDuration(0.5);
    // The delegate learns an item's image rectangle through this callback, which fills in both
    // output references. That lets it centre plain items and posters alike.
    delegate->setImagePositioningDetails([](GXControl& item, pf::Rect& bounds, pf::Rect& frame) {
        bounds = items::photoBounds(item);
        frame = items::photoImageFrame(item);
    });
    struct ConfigCase { int32_t type, direction; KRXCarouselViewItemsConfig config; };
    // The middle pair starts with the index of the position that ends up centred. A step holds two
    // photos: going forward the new one is at index 1, going backward at index 0. Operations that
    // are not steps use one position and a zero duration, even though an event duration is set.
    const ConfigCase configs[] = {{KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionForward, {2, {1, 1}, 0.5}},
                                  {KRXCarouselViewUIOpTypeTrickle, KRXCarouselViewUIOpDirectionBackward, {2, {0, 1}, 0.5}},
                                  {KRXCarouselViewUIOpTypeRefresh, KRXCarouselViewUIOpDirectionNone, {1, {0, 1}, 0}},
                                  {KRXCarouselViewUIOpTypeUIDelegateChanged, KRXCarouselViewUIOpDirectionNone, {1, {0, 1}, 0}}};
    for (const ConfigCase& c : configs)
        EXPECT_EQ(c.config, delegate->carouselViewItemsConfigForContext(*carousel, *op(c.type, c.direction))) << c.type;

    // A 3:2 photo placed without a step: centred, its image in the middle of the screen.
    auto item = items::fullScreenItem(proxy(), pf::Value(), 1.5, {1080, 720}, false);
    auto still = op(KRXCarouselViewUIOpTypeRefresh, 0, {1, {0, 1}, 0});
    // A zero duration yields no animation, and the item is placed directly.
    EXPECT_EQ(nullptr, delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 0, *still));
    // The centre is put on the carousel's anchor, and the transform makes up the distance to the
    // middle of the screen: 468 - 108 = 360 = 720 / 2.
    EXPECT_EQ((pf::Point{640, 468}), item->center());
    EXPECT_EQ(pf::Transform3D::makeTranslation(0, -108, 0), item->layer()->transform());
    EXPECT_EQ((pf::Rect{0, 0, 1080, 720}), item->bounds());

    // A step forward: the new photo comes in from the right, the old one leaves to the left.
    auto step = op(KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionForward, {2, {1, 1}, 0.5});
    auto incoming = delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 1, *step);
    ASSERT_NE(nullptr, incoming);
    // A step travels one screen width, so the new photo starts at 640 + 1280 = 1920 and the old
    // one ends at 640 - 1280 = -640.
    EXPECT_EQ(pf::Value(pf::valueWithPoint({1920, 468})), part(*incoming, "position")->fromValue());
    EXPECT_EQ(pf::Value(pf::valueWithPoint({640, 468})), part(*incoming, "position")->toValue());
    EXPECT_EQ(pf::Value(pf::valueWithRect({0, 0, 1080, 720})), part(*incoming, "bounds")->toValue());
    auto leaving = delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 0, *step);
    EXPECT_EQ(pf::Value(pf::valueWithPoint({640, 468})), part(*leaving, "position")->fromValue());
    EXPECT_EQ(pf::Value(pf::valueWithPoint({-640, 468})), part(*leaving, "position")->toValue());
    // The item already stands at its end position while the animation still has to play, so
    // nothing needs to be set when it finishes.
    EXPECT_EQ((pf::Point{-640, 468}), item->center());
    auto back = op(KRXCarouselViewUIOpTypeEvent, KRXCarouselViewUIOpDirectionBackward, {2, {0, 1}, 0.5});
    auto fromLeft = delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 0, *back);
    EXPECT_EQ(pf::Value(pf::valueWithPoint({-640, 468})), part(*fromLeft, "position")->fromValue());

    // A poster, anchored above its reflection, still gets its image centred.
    auto poster = items::posterItem(proxy(), pf::Value(), 16.0 / 9, items::fullScreenPhotoSize(comments, screen, 16.0 / 9), false);
    delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *poster, 0, *still);
    const pf::Rect bounds = poster->bounds(), frame = items::photoImageFrame(*poster);
    // Centre minus anchor share gives the poster's lower edge; the transform, the image's offset
    // above the reflection and half the image height then lead to the image's middle. Centring the
    // whole poster instead would leave the image too high by half the reflection.
    const double imageCentreY = poster->layer()->transform().m42 + poster->center().y - bounds.size.height * poster->anchorPoint().y +
                                frame.origin.y + frame.size.height / 2;
    EXPECT_NEAR(360, imageCentreY, 1);
}

TEST_F(KRXPhotoCarouselTest, TransitionDelegateScalesTheCentrePhotoBetweenSlotAndScreen) {
    auto delegate = pf::make<KRXPhotoCarouselViewUIDelegateTransitionImpl>();
    delegate->setSetupAnimationDuration(0.7);
    delegate->setCenterImageSize(KRXNormFromSize({3000, 2000}, kKRXReferenceResolutionScreen));
    delegate->setPreferredImageSize(KRXNormFromSize(comments, kKRXReferenceResolutionScreen));
    delegate->setReflectionAmount(0.14f);
    // The setup duration applies when the UI delegate changes. A refresh uses the same five
    // positions with no duration, so it places the photos without movement.
    EXPECT_EQ((KRXCarouselViewItemsConfig{5, {2, 1}, 0.7}),
              delegate->carouselViewItemsConfigForContext(*carousel, *op(KRXCarouselViewUIOpTypeUIDelegateChanged, 0)));
    EXPECT_EQ((KRXCarouselViewItemsConfig{5, {2, 1}, 0}),
              delegate->carouselViewItemsConfigForContext(*carousel, *op(KRXCarouselViewUIOpTypeRefresh, 0)));
    delegate->carouselViewConfigurePerspectiveForContext(*carousel, *op(1, 0));
    EXPECT_DOUBLE_EQ(-1.0 / 1000, carousel->layer()->sublayerTransform().m34);

    struct Case { int32_t from, to; pf::Size base; double startScale, endScale; };
    // Type 1 is full screen and type 2 is comments. The full-screen poster is 720 + 0.14 * 720 =
    // 820.8, rounded to 821 high, and the comments poster is 504. Leaving full screen therefore
    // scales from 1 to 504 / 821, about 0.614, and entering it scales from 1 to 821 / 504, about
    // 1.629.
    const Case cases[] = {{1, 2, {1080, 821}, 1, 504.0 / 821}, {2, 1, {663, 504}, 1, 821.0 / 504}};
    for (const Case& c : cases) {
        delegate->setOriginallyTransitioningFrom(c.from);
        delegate->setTransitioningTo(c.to);
        auto poster = items::posterItem(proxy(), pf::Value(), 1.5, c.from == 1 ? pf::Size{1080, 720} : comments, false);
        auto badge = GXControl::control();
        poster->setBadgeControlAtPositionBadgeInset(badge, 0, {});
        auto change = op(KRXCarouselViewUIOpTypeUIDelegateChanged, 0, {5, {2, 1}, 0.7});
        // Index 2 is the middle of the five positions and the one whose photo changes size between
        // the two types.
        auto animation = delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *poster, 2, *change);
        ASSERT_NE(nullptr, animation);
        auto* move = dynamic_cast<PFBasicAnimation*>(animation.get());
        ASSERT_NE(nullptr, move);
        // The bounds keep the size of the type being left; the change of size is carried by the
        // transform alone.
        EXPECT_EQ((pf::Rect{0, 0, c.base.width, c.base.height}), poster->bounds()) << c.from;
        const pf::Transform3D start = transformOf(move->fromValue()), end = transformOf(move->toValue());
        EXPECT_NEAR(c.startScale, start.m11, 1e-9) << c.from;
        EXPECT_NEAR(c.endScale, end.m11, 1e-9) << c.from;
        EXPECT_EQ(end, poster->layer()->transform());
        // The slot: the centre record, at the carousel's anchor height, on whole points.
        EXPECT_EQ(639.5, poster->center().x);
        EXPECT_NEAR(468, poster->center().y, 1);
        // Full screen: the image proper in the middle of the screen.
        const pf::Transform3D& full = c.to == 1 ? end : start;
        EXPECT_NEAR(640, full.m41 + poster->center().x, 0.5);
        // The badge is scaled the other way and holds its end.
        auto* badgeMove = dynamic_cast<PFBasicAnimation*>(badge->animationForKey(items::kBadgeAnimationKey));
        ASSERT_NE(nullptr, badgeMove);
        // Poster scale times badge scale is 1 at both ends (0.614 * 1.629 on leaving full screen),
        // so the badge starts and ends at its own size while the photo under it grows or shrinks.
        EXPECT_NEAR(1 / c.startScale, transformOf(badgeMove->fromValue()).m11, 1e-9);
        EXPECT_NEAR(1 / c.endScale, transformOf(badgeMove->toValue()).m11, 1e-9);
        EXPECT_FALSE(badgeMove->isRemovedOnCompletion());
        EXPECT_EQ(pf::FillMode::Forwards, badgeMove->fillMode());
    }

    // Any other photo: behind the centre one and dark in full screen, in its slot in comments.
    delegate->setOriginallyTransitioningFrom(2);
    delegate->setTransitioningTo(1);
    auto side = items::posterItem(proxy(), pf::Value(), 1.5, comments, false);
    auto change = op(KRXCarouselViewUIOpTypeUIDelegateChanged, 0, {5, {2, 1}, 0.7});
    auto animation = delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *side, 1, *change);
    auto* move = dynamic_cast<PFBasicAnimation*>(animation.get());
    ASSERT_NE(nullptr, move);
    EXPECT_EQ(pf::Transform3D(), transformOf(move->fromValue()));
    // Position 1 lies 438 left of the centre, so moving it 438 to the right hides it behind the
    // centre photo.
    EXPECT_EQ(pf::Transform3D::makeTranslation(438, 0, 0), transformOf(move->toValue()));
    EXPECT_EQ((pf::Rect{0, 0, 663, 504}), side->bounds());
    // The slot's centre would be 640 - 438 = 202, with a left edge at -129.5; half a point more
    // puts the edge on -129.
    EXPECT_EQ(202.5, side->center().x);
    EXPECT_EQ(-378, side->layer()->zPosition());
    // Full screen darkens the side photo completely, although the table gives this position no
    // shroud. The depth and the two shadows still come from its table record.
    EXPECT_EQ(1.0, side->shroud()->layer()->opacity());
    EXPECT_EQ(1.0, side->leftShadow()->layer()->opacity());
    EXPECT_EQ(0.0, side->rightShadow()->layer()->opacity());
    // Without a setup animation nothing animates and the target stands.
    auto still = op(KRXCarouselViewUIOpTypeRefresh, 0, {5, {2, 1}, 0});
    delegate->setTransitioningTo(2);
    EXPECT_EQ(nullptr, delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *side, 1, *still));
    // With comments as the target, the slot itself is the resting place, so the sideways shift and
    // the darkness are both gone.
    EXPECT_EQ(pf::Transform3D(), side->layer()->transform());
    EXPECT_EQ(0.0, side->shroud()->layer()->opacity());
}

class KRXPhotoCarouselSizes : public vtest::UIHarnessTest {
protected:
    // The size is chosen before ui() is first used, which is why this case has its own fixture
    // instead of resizing the 1280 by 720 one.
    void SetUp() override { useSize(1920, 1080); ui(); }
};

TEST_F(KRXPhotoCarouselSizes, PerspectiveAndSlotsScaleWithTheScreen) {
    auto carousel = pf::make<KRXCarouselView>();
    KRXPhotoCarouselPositionTable::configurePerspective(*carousel);
    // The viewing distance grows with the screen: 1000 * 1080 / 720 = 1500.
    EXPECT_DOUBLE_EQ(-1.0 / 1500, carousel->layer()->sublayerTransform().m34);
}
