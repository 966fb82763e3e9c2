/*
 * Answers the carousel's layout questions for the comments row: how many places there are, which
 * one has the focus, what the perspective is and where each item goes. The placing method takes
 * the focus and duration from the context's items config, turns the carousel's index into a table
 * place, and works out a start and a target placement. With a duration it builds a group that
 * moves the item between the two and hands the decoration fades to the context's chained group. In
 * each case it then writes the target values to the layers, so they hold once the animations are
 * gone.
 */
#include "photos/KRXPhotoCarouselViewUIDelegateCommentsImpl.h"

#include "photos/KRXPhotoCarouselPositionTable.h"
#include "photos/KRXPhotoPlayerSwapViewController.h"
#include "photos/KRXPhotoSwapView.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Table = KRXPhotoCarouselPositionTable;

// Where a photo stands: its x, depth and decorations.
struct Placement {
    double x = 0, z = 0;
    double shroud = 0, leftShadow = 0, rightShadow = 0;
};

// Table place q around the anchor's x, moved `offset` along x; the shroud as given.
Placement placementAt(int32_t q, double cx, double offset, double shroud) {
    // The table's x and z are design units and get scaled here, while cx and offset must already
    // be in screen points.
    return {cx + GXScaleWidthToScreen(Table::value(q, Table::kX)) + offset, GXScaleWidthToScreen(Table::value(q, Table::kZ)),
            shroud, Table::value(q, Table::kLeftShadow), Table::value(q, Table::kRightShadow)};
}

Placement placementAt(int32_t q, double cx) { return placementAt(q, cx, 0, Table::value(q, Table::kShroud)); }

// The decorations of an item: a swap view's two views each have their own.
std::vector<pf::Ref<KRXPhotoCarouselViewUIDelegateItem>> decoratedViews(GXControl& item) {
    std::vector<pf::Ref<KRXPhotoCarouselViewUIDelegateItem>> views;
    if (auto* swap = dynamic_cast<KRXPhotoSwapView*>(&item)) {
        // A missing view is skipped, so a swap view without an alternate gives one entry.
        for (GXControl* view : {swap->originalView(), swap->alternateView()})
            if (view) views.push_back(KRXPhotoCarouselViewUIDelegateItem::uiDelegateItemWithItem(pf::Ref<GXControl>(view)));
    } else {
        views.push_back(KRXPhotoCarouselViewUIDelegateItem::uiDelegateItemWithItem(pf::Ref<GXControl>(&item)));
    }
    return views;
}

GXControl* asControl(const pf::Ref<pf::Object>& object) { return dynamic_cast<GXControl*>(object.get()); }

// Sets no duration: the animations put in the move's group run within the group's, and
// opacityFade() sets its own.
pf::Ref<PFBasicAnimation> fromTo(const char* keyPath, pf::Value from, pf::Value to) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    return animation;
}

// The fades run outside the move's group, hence their own duration and timing.
pf::Ref<PFBasicAnimation> opacityFade(double from, double to, double duration) {
    auto fade = fromTo("opacity", from, to);
    fade->setDuration(duration);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    return fade;
}

}  // namespace

KRXPhotoCarouselViewUIDelegateCommentsImpl::~KRXPhotoCarouselViewUIDelegateCommentsImpl() = default;

KRXCarouselViewItemsConfig KRXPhotoCarouselViewUIDelegateCommentsImpl::carouselViewItemsConfigForContext(
    KRXCarouselView&, KRXCarouselViewUIOpContext& context) {
    const int32_t type = context.type();
    if (type == KRXCarouselViewUIOpTypeEvent || type == KRXCarouselViewUIOpTypeTrickle) {
        // One place more during a move: it holds the photo that leaves the row.
        const uint32_t location = Table::kCenterPosition + (context.direction() == KRXCarouselViewUIOpDirectionForward ? 1 : 0);
        return {Table::kNumberOfPositions + 1, {location, 1},
                context.isWaitingForPreviousCompletion() ? _retriggerEventAnimationDuration : _eventAnimationDuration};
    }
    return {Table::kNumberOfPositions, {Table::kCenterPosition, 1}, 0};
}

void KRXPhotoCarouselViewUIDelegateCommentsImpl::carouselViewConfigurePerspectiveForContext(
    KRXCarouselView& carousel, KRXCarouselViewUIOpContext&) {
    // The sublayer transform affects the items and not the carousel's own layer; with actions
    // disabled the change takes hold at once.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    pf::Transform3D perspective;
    perspective.m34 = -1.0 / GXScaleWidthToScreen(float(Table::kPerspectiveDistance));
    carousel.layer()->setSublayerTransform(perspective);
    pf::Transaction::commit();
}

// Returns the item's move, or null when the config has no duration; the final position, depth,
// bounds and opacities are set either way.
pf::Ref<pf::Animation> KRXPhotoCarouselViewUIDelegateCommentsImpl::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t index, KRXCarouselViewUIOpContext& context) {
    const KRXCarouselViewItemsConfig& config = context.itemsConfig();
    const pf::Rect carouselBounds = carousel.bounds();
    const pf::Point anchor = carousel.layer()->anchorPoint();
    const double cx = carouselBounds.size.width * anchor.x, cy = carouselBounds.size.height * anchor.y;
    const pf::Size size = KRXNormToSize(_preferredImageSize);
    const double w = size.width;
    // The box includes the reflection below the image, so it is taller than the preferred size.
    const double hb = std::round(size.height * (1 + _reflectionAmount));
    const int32_t direction = context.direction();
    const bool forward = direction == KRXCarouselViewUIOpDirectionForward;
    const int32_t focus = int32_t(config.rangeOfFocusablePositions.location);
    // Table place of the item. With the focus at 3, index 0 becomes -1 (leaving on the left) and
    // index 5 becomes 4.
    const int32_t p = int32_t(index) - focus + Table::kCenterPosition;
    const int32_t last = Table::kNumberOfPositions - 1;

    Placement target, start;
    // Outside the table the photo is on its way out: it starts at the end place and goes one photo
    // width further, its shroud rising from 0.2 to 1.
    if (p < 0) {
        target = placementAt(0, cx, -w, 1);
        start = placementAt(0, cx);
    } else if (p > last) {
        target = placementAt(last, cx, w, 1);
        start = placementAt(last, cx);
    } else {
        // Inside the table a photo starts from its neighbour's place. Moving forward, the photo
        // bound for place 1 starts at place 2, so x goes from 0 to -438 and z from 0 to -378 in
        // design units. The one bound for place 4 has no neighbour and comes from a width beyond
        // it, fully shrouded.
        target = placementAt(p, cx);
        if (p == 0 && direction == KRXCarouselViewUIOpDirectionBackward)
            start = placementAt(0, cx, -w, 1);
        else if (p == last && forward)
            start = placementAt(last, cx, w, 1);
        else  // without a direction the first place has none before it: it starts where it stands
            start = placementAt(std::clamp(forward ? p + 1 : p - 1, 0, last), cx);
    }

    // The photos entering and leaving the centre turn about the vertical axis on the way.
    const bool waiting = context.isWaitingForPreviousCompletion();
    // Place 2 is entered; the photo leaving it is bound for place 1 when moving forward and for
    // place 3 when moving backward.
    const bool becomesCentre = int32_t(index) == focus;
    const bool leavesCentre = (p == 1 && forward) || (p == 3 && direction == KRXCarouselViewUIOpDirectionBackward);
    pf::Transform3D swing;
    if (p >= 0 && p <= last && (becomesCentre || leavesCentre)) {
        double angle, sign;
        // The two turning photos get opposite angles and shifts, which spreads them apart as they
        // pass. Moving forward, the one arriving from the right is pushed right and the one
        // leaving for place 1 is pushed left; moving backward mirrors this.
        if (p > Table::kCenterPosition || (p == Table::kCenterPosition && !(direction == KRXCarouselViewUIOpDirectionBackward))) {
            angle = -kSwingAngle;
            sign = 1;
        } else {
            angle = kSwingAngle;
            sign = -1;
        }
        // After an interrupted move the leaving photo takes the whole spread, 2 * 80 design units,
        // and the arriving one none, so the sum stays the same.
        const double factor = waiting ? (becomesCentre ? 0 : 2) : 1;
        swing = pf::Transform3D::makeRotation(angle, 0, 1, 0)
                    .concat(pf::Transform3D::makeTranslation(factor * sign * GXScaleWidthToScreen(kSwingShift), 0, 0));
    }

    const pf::Rect bounds{0, 0, w, hb};
    const auto views = decoratedViews(item);
    pf::Ref<pf::AnimationGroup> group;
    const double duration = config.animationDuration;
    // Without a duration no group is made and no fades are queued.
    if (duration > 0) {
        auto position = fromTo("position", pf::valueWithPoint({start.x, cy}), pf::valueWithPoint({target.x, cy}));
        auto depth = fromTo("zPosition", start.z, target.z);
        // In a retriggered move the depth of the two turning photos gets its own curve; otherwise
        // it follows the group's.
        if (waiting && becomesCentre)
            depth->setTimingFunction(pf::TimingFunction::easeOut());
        else if (waiting && leavesCentre)
            depth->setTimingFunction(pf::TimingFunction::easeIn());
        // Equal ends hold the box at its size during the move.
        auto size = fromTo("bounds", pf::valueWithRect(bounds), pf::valueWithRect(bounds));
        auto turn = pf::KeyframeAnimation::animationWithKeyPath("transform");
        // Flat at both ends and turned in between. Three values make two segments, so two timing
        // functions are needed.
        turn->setValues(pf::Value::array({pf::valueWithTransform(pf::Transform3D::identity()), pf::valueWithTransform(swing),
                                          pf::valueWithTransform(pf::Transform3D::identity())}));
        if (becomesCentre)
            turn->setTimingFunctions({pf::TimingFunction::easeInEaseOut(), pf::TimingFunction::easeIn()});
        else
            turn->setTimingFunctions({pf::TimingFunction::easeOut(), pf::TimingFunction::easeInEaseOut()});
        group = pf::AnimationGroup::animation();
        group->setAnimations({position, depth, size, turn});
        group->setTimingFunction(pf::TimingFunction::easeOut());
        group->setDuration(duration);

        // An animation group acts on a single layer, while the shroud and shadows are controls of
        // their own, so their fades go to the chained group. Both shadows use the same key and
        // differ by the control passed. Without a chained group only the final opacities below are
        // set.
        if (KRXChainedAnimationGroup* chained = context.chainedAnimationGroup()) {
            for (const auto& view : views)
                chained->addChainedAnimationForKeyInView(opacityFade(start.shroud, target.shroud, duration).get(),
                                                         kShroudAnimationKey, asControl(view->shroud()));
            for (const auto& view : views)
                chained->addChainedAnimationForKeyInView(opacityFade(start.leftShadow, target.leftShadow, duration).get(),
                                                         kShadowAnimationKey, asControl(view->leftShadow()));
            for (const auto& view : views)
                chained->addChainedAnimationForKeyInView(opacityFade(start.rightShadow, target.rightShadow, duration).get(),
                                                         kShadowAnimationKey, asControl(view->rightShadow()));
        }
    }

    PFLayer* layer = item.layer();
    // These are the end values of the animations above; were they left out, the photo would fall
    // back to its old place when the group ends. The alignment needs the new bounds and the
    // anchor, not the layer's current size.
    layer->setPosition(GXPixelAlignedPosition({target.x, cy}, bounds, layer->anchorPoint()));
    layer->setZPosition(target.z);
    layer->setBounds(bounds);
    for (const auto& view : views) {
        if (GXControl* badge = asControl(view->centerBadge())) badge->removeAnimationForKey(kBadgeAnimationKey);
        if (GXControl* shroud = asControl(view->shroud())) shroud->layer()->setOpacity(target.shroud);
        if (GXControl* left = asControl(view->leftShadow())) left->layer()->setOpacity(target.leftShadow);
        if (GXControl* right = asControl(view->rightShadow())) right->layer()->setOpacity(target.rightShadow);
    }
    return group;
}
