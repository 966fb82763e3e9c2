/*
 * Places carousel items during a change between two modes by working out where an item stands in
 * both, writing the target to its layer and returning an animation that starts from the other. The
 * duration in the items config decides whether
 * carouselViewSetPositionOfItemToPositionAtIndexContext animates or merely places. That method
 * takes both sets of values from placementForPosition and picks target and start by
 * _transitioningTo. Sizes, reflection and modes must be set before the carousel asks for
 * positions. Item bounds come from the mode the change began in; the visible growth comes from
 * transforms.
 */
#include "photos/KRXPhotoCarouselViewUIDelegateTransitionImpl.h"

#include "photos/KRXPhotoCarouselItems.h"
#include "photos/KRXPhotoCarouselPositionTable.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <algorithm>
#include <cmath>

namespace items = KRXPhotoCarouselItems;
using Table = KRXPhotoCarouselPositionTable;

namespace {

constexpr int32_t kFullScreen = 1;
constexpr int32_t kComments = 2;

pf::Transform3D scaled(double s) { return pf::Transform3D::makeScale(s, s, 1); }

}  // namespace

// Only the operation that installs a new delegate gets the setup duration. With 0 in the other
// cases, items go straight to their places instead of playing the change again. The focusable
// range is the centre alone, and its location comes back to the placement as centrePosition.
KRXCarouselViewItemsConfig KRXPhotoCarouselViewUIDelegateTransitionImpl::carouselViewItemsConfigForContext(
    KRXCarouselView&, KRXCarouselViewUIOpContext& context) {
    const double duration = context.type() == KRXCarouselViewUIOpTypeUIDelegateChanged ? _setupAnimationDuration : 0;
    return {uint32_t(Table::kNumberOfPositions), {uint32_t(Table::kCenterPosition), 1}, duration};
}

void KRXPhotoCarouselViewUIDelegateTransitionImpl::carouselViewConfigurePerspectiveForContext(
    KRXCarouselView& carousel, KRXCarouselViewUIOpContext&) {
    Table::configurePerspective(carousel);
}

KRXPhotoCarouselViewUIDelegateTransitionImpl::Placement KRXPhotoCarouselViewUIDelegateTransitionImpl::placementForPosition(
    const KRXCarouselView& carousel, const GXControl& item, uint32_t position, uint32_t centrePosition) const {
    const pf::Rect bounds = carousel.bounds();
    const double W = bounds.size.width, H = bounds.size.height;
    const pf::Point anchor = carousel.anchorPoint();
    const double cx = W * anchor.x, cy = H * anchor.y;
    // A position past the table takes its last row: with 9 rows, position 12 reads row 8. The
    // centre test below still uses the unclamped value.
    const int32_t r = int32_t(std::min(position, uint32_t(Table::kNumberOfPositions - 1)));
    const pf::Size preferred = KRXNormToSize(_preferredImageSize);
    const double pw = preferred.width, ph = preferred.height;
    // The item covers the photo and its reflection: 200 high with a reflection of 0.25 gives 250.
    const double PH = std::ceil(ph * (_reflectionAmount + 1));
    const double x = GXScaleWidthToScreen(Table::value(r, Table::kX));
    const pf::Point itemAnchor = item.anchorPoint();

    Placement placement;
    placement.z = GXScaleWidthToScreen(Table::value(r, Table::kZ));
    placement.position = GXPixelAlignedPosition({cx + x, cy}, {0, 0, pw, PH}, itemAnchor);
    placement.leftShadow = Table::value(r, Table::kLeftShadow);
    placement.rightShadow = Table::value(r, Table::kRightShadow);
    placement.commentsShroud = Table::value(r, Table::kShroud);
    placement.baseSize = {pw, PH};
    // Side photos undo their own x offset in full screen. Their size is the same in both modes, so
    // the comments and badge transforms keep their defaults.
    if (position != centrePosition) {
        // Behind the centre photo, darkened, in full screen.
        placement.fullScreenTransform = pf::Transform3D::makeTranslation(-x, 0, 0);
        placement.fullScreenShroud = 1.0;
        return placement;
    }
    const pf::Size centre = KRXNormToSize(_centerImageSize);
    // A centre size without height can't be divided by, so the slot's own aspect stands in.
    const double aspect = centre.height > 0 ? centre.width / centre.height : pw / ph;
    const pf::Size full = GXAspectFillSizeForCrop(pw, ph, W, H, aspect);
    const double Sw = full.width, Sh = full.height;
    const pf::Rect imageFrame = GXCenteredRectWithAspectRatio(aspect, Sw, Sh);
    const double SH = std::ceil(Sh * (_reflectionAmount + 1));
    // The reflection lies on the low-y side of the photo. With H, the image and Sh all 1080 and a
    // reflection of 0.25, SH is 1350, the box starts at -270 and an anchor of 0.5 gives y = 405.
    const pf::Point fullPosition = GXPixelAlignedPosition(
        {W / 2, (H - imageFrame.size.height) / 2 - Sh * _reflectionAmount + SH * itemAnchor.y}, {0, 0, Sw, SH},
        itemAnchor);
    // With PH 250 and SH 1000, a change begun in comments has s1 = 4 and s2 = 1; one begun in full
    // screen has s1 = 1 and s2 = 0.25. The target mode plays no part, so turning round midway
    // needs no new bounds as long as this value stays the same.
    if (_originallyTransitioningFrom == kFullScreen) placement.baseSize = {Sw, SH};
    const double s1 = SH / placement.baseSize.height, s2 = PH / placement.baseSize.height;
    placement.fullScreenTransform = scaled(s1).concat(pf::Transform3D::makeTranslation(
        fullPosition.x - placement.position.x, fullPosition.y - placement.position.y, 0));
    placement.commentsTransform = scaled(s2);
    placement.fullScreenBadgeTransform = scaled(1 / s1);
    placement.commentsBadgeTransform = scaled(1 / s2);
    placement.fullScreenShroud = Table::value(r, Table::kShroud);
    return placement;
}

pf::Ref<pf::Animation> KRXPhotoCarouselViewUIDelegateTransitionImpl::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    const Placement placement =
        placementForPosition(carousel, item, position, context.itemsConfig().rangeOfFocusablePositions.location);
    // Any value but 2 counts as a change to full screen, the default 0 included.
    const bool toComments = _transitioningTo == kComments;
    const pf::Transform3D& target = toComments ? placement.commentsTransform : placement.fullScreenTransform;
    const pf::Transform3D& start = toComments ? placement.fullScreenTransform : placement.commentsTransform;
    const pf::Transform3D& badgeTarget = toComments ? placement.commentsBadgeTransform : placement.fullScreenBadgeTransform;
    const pf::Transform3D& badgeStart = toComments ? placement.fullScreenBadgeTransform : placement.commentsBadgeTransform;
    const double shroudTarget = toComments ? placement.commentsShroud : placement.fullScreenShroud;
    const double shroudStart = toComments ? placement.fullScreenShroud : placement.commentsShroud;
    const std::vector<GXControl*> views = items::decoratedViews(item);

    const double duration = context.itemsConfig().animationDuration;
    pf::Ref<pf::Animation> answer;
    if (duration > 0) {
        // An active item starts from what its presentation layer shows, so a change reversed
        // halfway goes on from there without a jump. This must be read before the target is
        // written further down.
        const pf::Transform3D from = item.active() ? item.layer()->presentationLayer()->transform() : start;
        answer = items::basicAnimation("transform", pf::valueWithTransform(from), pf::valueWithTransform(target));
        answer->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        for (GXControl* view : views) {
            if (GXControl* badge = items::centerBadge(*view)) {
                const pf::Transform3D badgeFrom =
                    badge->active() ? badge->layer()->presentationLayer()->transform() : badgeStart;
                auto animation = items::basicAnimation("transform", pf::valueWithTransform(badgeFrom),
                                                       pf::valueWithTransform(badgeTarget));
                animation->setDuration(duration);
                // This method doesn't write the badge's own transform, so the finished animation
                // has to stay and hold the end scale; otherwise the badge would snap back.
                animation->setRemovedOnCompletion(false);
                animation->setFillMode(pf::FillMode::Forwards);
                badge->addAnimationForKey(animation, items::kBadgeAnimationKey);
            }
            GXControl* shroud = items::shroud(*view);
            // Without a group the shroud doesn't fade and just takes its target opacity below.
            if (shroud && context.chainedAnimationGroup()) {
                const double shroudFrom = shroud->active() ? shroud->layer()->presentationLayer()->opacity() : shroudStart;
                auto animation =
                    items::basicAnimation("opacity", pf::Value(shroudFrom), pf::Value(shroudTarget));
                animation->setDuration(duration);
                animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
                context.chainedAnimationGroup()->addChainedAnimationForKeyInView(animation.get(), items::kShroudAnimationKey,
                                                                                 shroud);
            }
        }
    }
    // End values are written whether or not an animation runs: with a duration of 0 they are the
    // whole result, otherwise they are where the item rests afterwards.
    item.layer()->setZPosition(placement.z);
    item.setBounds({0, 0, placement.baseSize.width, placement.baseSize.height});
    item.setCenter(placement.position);
    item.layer()->setTransform(target);
    for (GXControl* view : views) {
        if (GXControl* shroud = items::shroud(*view)) shroud->layer()->setOpacity(shroudTarget);
        if (GXControl* left = items::leftShadow(*view)) left->layer()->setOpacity(placement.leftShadow);
        if (GXControl* right = items::rightShadow(*view)) right->layer()->setOpacity(placement.rightShadow);
    }
    return answer;
}
