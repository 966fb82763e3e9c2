/*
 * Places the items of a showcase carousel and builds the animations that move them there. For each
 * operation the items config picks the focusable position and the duration; the placement call
 * then reads both back from the context, looks the item's target up in the position table and,
 * when the duration is above zero, the place it comes from too. The layer takes its final values
 * at once, and the returned group only plays the way there. The two subclasses differ only in
 * their table.
 */
#include "channels/screens/KRXFeedShowcaseCarouselViewUIDelegate.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include <algorithm>

namespace {

using Table = KRXFeedCarouselViewUIDelegateBase::PositionTable;

// Entry 2 is the centre, and neighbours stand one step of 536 apart. There are five entries for
// four positions because a move also needs the place one step beyond, where an item comes from.
constexpr Table kShowcasePositions{{{-1072, 0, 1.0}, {-536, 0, 1.0}, {0, 0, 1.0}, {536, 0, 1.0}, {1072, 0, 1.0}}};
constexpr Table kSuperShowcasePositions{{{-2352, 0, 1.0}, {-1176, 0, 1.0}, {0, 0, 1.0}, {1176, 0, 1.0}, {2352, 0, 1.0}}};

constexpr int32_t kMovingBackwards = 2;
constexpr double kTrickleGlide = 0.5;

struct Placement {
    pf::Point centre;
    double z, opacity;
};

// The item at a position: positions right of the selection sit one point closer, so that
// neighbours never overlap by rounding.
Placement placementAt(const Table& table, int index, uint32_t focusableLocation, const pf::Rect& carouselBounds,
                      GXControl& item) {
    // Positions 0 to 3 give indices 0 to 4 for targets and sources alike; the clamp keeps a
    // position outside that range on an end entry instead of reading past the table.
    const auto& entry = table[size_t(std::clamp(index, 0, int(table.size()) - 1))];
    // Moving forwards the location is 2, so index 3 gives 536 - 1 = 535 while index 1 stays at
    // -536.
    const double offset = entry.x - (index > int(focusableLocation) ? 1.0 : 0.0);
    // The alignment uses the item's bounds and anchor point, so an item needs its size before it
    // is placed.
    const pf::Point centre{carouselBounds.size.width * 0.5 + GXScaleWidthToScreen(float(offset)),
                           carouselBounds.size.height * 0.5};
    return {GXPixelAlignedPosition(centre, item.bounds(), item.anchorPoint()),
            double(GXScaleWidthToScreen(float(entry.z))), entry.opacity};
}

// Duration and timing are left unset, because only the trickle sets them on the parts.
pf::Ref<PFBasicAnimation> animation(const char* keyPath, pf::Value from, pf::Value to) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    return animation;
}

}  // namespace

// The base keeps a reference to the table, so a table must outlive its delegate; these constants
// have static storage.
KRXFeedShowcaseCarouselViewUIDelegate::KRXFeedShowcaseCarouselViewUIDelegate()
    : KRXFeedCarouselViewUIDelegateBase(kShowcasePositions) {}

KRXFeedSuperShowcaseCarouselViewUIDelegate::KRXFeedSuperShowcaseCarouselViewUIDelegate()
    : KRXFeedCarouselViewUIDelegateBase(kSuperShowcasePositions) {}

KRXCarouselViewItemsConfig KRXFeedCarouselViewUIDelegateBase::carouselViewItemsConfigForContext(
    KRXCarouselView&, KRXCarouselViewUIOpContext& context) {
    KRXCarouselViewItemsConfig config;
    config.numberOfPositions = 4;
    config.rangeOfFocusablePositions = {context.direction() == kMovingBackwards ? 1u : 2u, 1};
    // Any other operation type gets 0, which makes the placement call below return no animation.
    config.animationDuration = context.type() == KRXCarouselViewUIOpTypeEvent     ? 0.35
                               : context.type() == KRXCarouselViewUIOpTypeTrickle ? 5.5
                                                                                  : 0;
    return config;
}

pf::Ref<pf::Animation> KRXFeedCarouselViewUIDelegateBase::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    const pf::Rect bounds = carousel.bounds();
    const bool backwards = context.direction() == kMovingBackwards;
    const KRXCarouselViewItemsConfig& config = context.itemsConfig();
    const uint32_t location = config.rangeOfFocusablePositions.location;
    // Backwards the focusable position is 1 and forwards it is 2; adding one when backwards brings
    // both to table entry 2, the centre.
    const int index = int(position) + (backwards ? 1 : 0);
    const Placement target = placementAt(_table, index, location, bounds, item);

    pf::Ref<pf::AnimationGroup> group;
    if (config.animationDuration > 0) {
        // The source is one step back along the movement. Forwards, position 3 goes from entry 4
        // to entry 3; backwards, position 0 goes from entry 0 to entry 1.
        const Placement source = placementAt(_table, backwards ? index - 1 : index + 1, location, bounds, item);
        std::vector<pf::Ref<pf::Animation>> parts{
            animation("position", pf::valueWithPoint(source.centre), pf::valueWithPoint(target.centre)),
            animation("zPosition", pf::Value(source.z), pf::Value(target.z)),
            animation("opacity", pf::Value(source.opacity), pf::Value(target.opacity))};
        group = pf::AnimationGroup::animation();
        // A trickle eases each part over its own 0.5 s, so the item glides and then rests for the
        // remainder of the 5.5 s step. A press eases the group as a whole.
        if (context.type() == KRXCarouselViewUIOpTypeTrickle) {
            for (const pf::Ref<pf::Animation>& part : parts) {
                part->setDuration(kTrickleGlide);
                part->setTimingFunction(pf::TimingFunction::easeInEaseOut());
            }
        } else {
            group->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        }
        group->setAnimations(std::move(parts));
    }

    // With actions disabled the layer starts no implicit animations of its own that would compete
    // with the group. The target values are set even without a group, so the item then simply
    // jumps to its place.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    PFLayer* layer = item.layer();
    layer->setOpacity(target.opacity);
    layer->setZPosition(target.z);
    layer->setPosition(target.centre);
    pf::Transaction::commit();
    return group;
}
