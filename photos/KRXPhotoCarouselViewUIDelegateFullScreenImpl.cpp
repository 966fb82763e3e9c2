/*
 * Lays out a carousel that shows one photo at rest and two during a step. The config method picks
 * the number of places, the focus and the duration; the placing method reads these from the
 * context and derives from them which side the item comes from or goes to. The item's size and
 * image frame come from the imagePositioningDetails block. The animation only covers the way
 * there: the end values are written to the item itself.
 */
#include "photos/KRXPhotoCarouselViewUIDelegateFullScreenImpl.h"

#include "photos/KRXPhotoCarouselItems.h"
#include "photos/KRXPhotoCarouselPositionTable.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include <cmath>

namespace items = KRXPhotoCarouselItems;

KRXCarouselViewItemsConfig KRXPhotoCarouselViewUIDelegateFullScreenImpl::carouselViewItemsConfigForContext(
    KRXCarouselView&, KRXCarouselViewUIOpContext& context) {
    const int32_t type = context.type();
    if (type != KRXCarouselViewUIOpTypeEvent && type != KRXCarouselViewUIOpTypeTrickle) return {1, {0, 1}, 0};
    const bool forward = context.direction() == KRXCarouselViewUIOpDirectionForward;
    // The new photo holds the focus: place 1 moving forward, with the old one at 0, and the
    // reverse otherwise.
    return {2, {forward ? 1u : 0u, 1}, _eventAnimationDuration};
}

pf::Ref<pf::Animation> KRXPhotoCarouselViewUIDelegateFullScreenImpl::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    const pf::Rect frame = carousel.frame();
    const double W = frame.size.width, H = frame.size.height;
    const pf::Point anchor = carousel.anchorPoint();
    const double cx = W * anchor.x, cy = H * anchor.y;
    pf::Rect bounds = pf::Rect::zero, imageFrame = pf::Rect::zero;
    // Without a block both rectangles stay zero.
    if (_imagePositioningDetails) _imagePositioningDetails(item, bounds, imageFrame);
    using Table = KRXPhotoCarouselPositionTable;
    const double centreX = cx + GXScaleWidthToScreen(Table::value(Table::kCenterPosition, Table::kX));
    const double z = GXScaleWidthToScreen(Table::value(Table::kCenterPosition, Table::kZ));
    const bool forward = context.direction() == KRXCarouselViewUIOpDirectionForward;
    double startX = centreX, targetX = centreX;
    // With a width of 1280, a forward step brings the new photo from 1280 right of the centre
    // while the old one goes to 1280 left of it. At rest the single photo has the focus, so its
    // target is the centre.
    if (position == context.itemsConfig().rangeOfFocusablePositions.location)
        startX = forward ? centreX + W : centreX - W;
    else
        targetX = forward ? centreX - W : centreX + W;

    const double duration = context.itemsConfig().animationDuration;
    pf::Ref<pf::Animation> answer;
    if (duration > 0) {
        auto group = pf::AnimationGroup::animation();
        group->setTimingFunction(pf::TimingFunction::easeOut());
        group->setAnimations({items::basicAnimation("bounds", pf::valueWithRect(bounds), pf::valueWithRect(bounds)),
                              items::basicAnimation("position", pf::valueWithPoint({startX, cy}),
                                                    pf::valueWithPoint({targetX, cy})),
                              items::basicAnimation("zPosition", pf::Value(z), pf::Value(z))});
        answer = group;
    }
    // Also feeds the vertical shift below. With a screen and carousel height of 1080, a carousel
    // anchor of 0.5, bounds 756 high and an image 663 high at y = 93, an item anchor of 0.5 gives
    // -46.5, rounded to -47, which lifts the image to the middle.
    const pf::Point itemAnchor = item.anchorPoint();
    item.setCenter(GXPixelAlignedPosition({targetX, cy}, bounds, itemAnchor));
    item.setBounds(bounds);
    item.layer()->setZPosition(z);
    // Centres the image proper on the screen whatever the item's anchor.
    item.layer()->setTransform(pf::Transform3D::makeTranslation(
        std::round(W / 2 - cx),
        std::round(H / 2 - imageFrame.size.height / 2 - imageFrame.origin.y + bounds.size.height * itemAnchor.y - cy), 0));
    // A wrapped video has a badge lookup for each of its views, and either may come back null.
    for (GXControl* view : items::decoratedViews(item))
        if (GXControl* badge = items::centerBadge(*view)) badge->removeAnimationForKey(items::kBadgeAnimationKey);
    return answer;
}
