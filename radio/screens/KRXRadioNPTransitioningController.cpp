/*
 * Morphs the radio screen between the track view and the history strip by running a temporary
 * carousel through both layouts. The transition first lays the carousel out with the old view's
 * delegate and dissolves to it, then installs the controller as delegate, which makes the row
 * animate to the new layout. A timer of the same length ends the morph and dissolves to the real
 * target view. The layout configurations cached when the carousel asks for one are what the later
 * placement calls rely on. Ending the run drops the borrowed state before the completion is
 * called.
 */
#include "radio/screens/KRXRadioNPTransitioningController.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXDataItem.h"
#include "radio/screens/KRXRadioNPHistoryView.h"
#include "radio/screens/KRXRadioNPSupport.h"
#include "radio/screens/KRXRadioNPTrackView.h"
#include "radio/screens/KRXRadioNPView.h"
#include "radio/screens/KRXRadioViewTransition.h"
#include "media/model/GXMediaPlayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The plain change takes 0.5 s. A morph takes about 0.2 + 0.6 + 0.2 = 1 s, as the shorter dissolve
// runs at both ends.
constexpr double kCrossDissolve = 0.5;
constexpr double kMorphDissolve = 0.2;
// Kept as the float it was given as.
constexpr float kMorphDuration = 0.6f;

// What the morph animates for a poster: one value for each of the position, transform and opacity
// animations.
struct ItemState {
    pf::Point center;
    pf::Transform3D transform;
    double alpha = 1;
};

// The delegate interface is not itself a counted object, so the cast finds the pf::Object behind
// it. A null delegate, or one that is no pf::Object, gives a null reference. The result does not
// keep the delegate alive.
pf::IWeak<KRXCarouselViewUIDelegate> weakDelegate(KRXCarouselViewUIDelegate* delegate) {
    auto* object = dynamic_cast<pf::Object*>(delegate);
    if (!object) return nullptr;
    return pf::IWeak<KRXCarouselViewUIDelegate>(pf::IRef<KRXCarouselViewUIDelegate>(pf::Ref<pf::Object>(object), delegate));
}

KRXCarouselView* carouselOf(GXControl& view) {
    if (auto* track = dynamic_cast<KRXRadioNPTrackView*>(&view)) return track->carousel();
    if (auto* history = dynamic_cast<KRXRadioNPHistoryView*>(&view)) return history->carousel();
    return nullptr;
}

// The item's state under a layout, found by letting that layout's delegate place it; none when
// the layout has no place for it.
std::optional<ItemState> stateUnder(KRXCarouselViewUIDelegate* delegate, const KRXCarouselViewItemsConfig& config,
                                    int64_t offset, KRXCarouselView& carousel, GXControl& item,
                                    KRXCarouselViewUIOpContext& context) {
    // Offsets count from the focused place, so the same offset means the same neighbour in both
    // layouts. With the focus at 3, offset -2 is position 1, while offset -4 is -1 and has no
    // place. Signed 64-bit arithmetic keeps such a result negative instead of wrapping.
    const int64_t position = int64_t(config.rangeOfFocusablePositions.location) + offset;
    if (!delegate || position < 0 || position >= int64_t(config.numberOfPositions)) return std::nullopt;
    (void)delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(carousel, item, uint32_t(position), context);
    // The delegate has really moved the item by now, and it stays there. The caller must therefore
    // set the final state after its last call.
    return ItemState{item.center(), item.layer()->transform(), item.alpha()};
}

}  // namespace

KRXRadioNPTransitioningController::KRXRadioNPTransitioningController(pf::Ref<KRXRadioNPTrackView> trackView,
                                                                     pf::Ref<KRXRadioNPHistoryView> historyView)
    : _trackView(std::move(trackView)), _historyView(std::move(historyView)), _duration(kMorphDuration) {
    // One carousel serves each run in turn; _finish() detaches it from its data source and
    // delegate.
    _carousel = KRXRadioNPMakeCarousel();
}

KRXRadioNPTransitioningController::~KRXRadioNPTransitioningController() {
    if (auto timer = _transitionEndTimer.strongRef()) timer->invalidate();
}

void KRXRadioNPTransitioningController::transitionToViewHistoryItemsCompletion(GXControl& target, const Items& historyItems,
                                                                               Completion completion) {
    // The view to leave is whichever of the two is not the target.
    GXControl* from = nullptr;
    if (&target == _trackView.get())
        from = _historyView.get();
    else if (&target == _historyView.get())
        from = _trackView.get();
    if (!from) return;
    KRXCarouselView* fromCarousel = carouselOf(*from);
    KRXCarouselView* toCarousel = carouselOf(target);
    // Morphing needs the selection on the last entry. With 5 items and index 4, 5 equals 4 + 1 and
    // the morph runs; with index 2 the views cross-dissolve.
    const int32_t selected = fromCarousel->selectedIndex();
    _fromUIDelegate = fromCarousel->uiDelegate();
    _toUIDelegate = toCarousel->uiDelegate();
    pf::Weak<KRXRadioNPTransitioningController> weak(this);
    if (int64_t(historyItems.size()) != int64_t(selected) + 1) {
        // The selection is on an older entry: there is nothing to morph.
        KRXRadioTransitionFromViewToView(*from, pf::Ref<GXControl>(&target), kCrossDissolve, std::move(completion));
        return;
    }
    const pf::Rect frame = target.frame();
    const double width = frame.size.width, height = frame.size.height;
    const double y = KRXRadioNPHeight(541);
    // The row is wider than the screen and centred on it. For a width of 1280 it is 3200 wide and
    // starts at -960, so 960 hangs over on each side.
    const double carouselWidth = std::ceil(2.5 * width);
    _fromView = pf::Ref<GXControl>(from);
    _toView = pf::Ref<GXControl>(&target);
    _historyItems = historyItems;
    _completion = std::move(completion);
    _carousel->setFrame({std::floor((width - carouselWidth) / 2), y, carouselWidth, height - y});
    _carousel->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(this));
    // Starting with the old view's delegate puts the posters where that view shows them, so the
    // first dissolve does not make them jump.
    _carousel->setUIDelegate(weakDelegate(_fromUIDelegate));
    _carousel->setSelectedIndex(selected);
    auto fade = pf::make<KRXFadeLayer>(2);
    fade->setFrame({0, KRXRadioNPHeight(329), KRXRadioNPWidth720(70), KRXRadioNPHeight(581)});
    _transitioningView = GXControl::control();
    _transitioningView->setFrame(frame);
    _transitioningView->addSubview(_carousel);
    // Added after the carousel so that it lies over the posters.
    _transitioningView->addSubview(fade);
    KRXRadioTransitionFromViewToView(*from, _transitioningView, kMorphDissolve, [weak] {
        auto self = weak.strongRef();
        // The dissolve outlives this call. By its end the controller may be gone or the run
        // finished, and then there is no row left to morph.
        if (!self || !self->_transitioningView) return;
        // A new UI delegate refreshes the row, which runs the morph.
        self->_carousel->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(self.get()));
        // Started along with the morph and given the same duration, so the second dissolve begins
        // as the posters arrive.
        self->_transitionEndTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            self->_duration, false, [weak](pf::Timer* timer) {
                if (auto controller = weak.strongRef()) controller->_transitionEndTimerHandler(timer);
            });
    });
}

void KRXRadioNPTransitioningController::_transitionEndTimerHandler(pf::Timer*) {
    _transitionEndTimer = nullptr;
    if (!_transitioningView || !_toView) return;
    pf::Weak<KRXRadioNPTransitioningController> weak(this);
    KRXRadioTransitionFromViewToView(*_transitioningView, _toView, kMorphDissolve, [weak] {
        if (auto self = weak.strongRef()) self->_finish();
    });
}

void KRXRadioNPTransitioningController::_finish() {
    // Dropping the views or running the completion may release the last outside reference; this
    // one keeps the controller alive to the end of the method.
    pf::Ref<KRXRadioNPTransitioningController> keep(this);
    _transitioningView = nullptr;
    _fromView = nullptr;
    _toView = nullptr;
    _carousel->setDataSource(nullptr);
    _carousel->setUIDelegate(nullptr);
    _historyItems.clear();
    _fromUIDelegate = nullptr;
    _toUIDelegate = nullptr;
    if (_completion) {
        // Moved out and cleared before the call, so it can't run twice and the completion may
        // start another transition, which stores its own.
        Completion completion = std::move(_completion);
        _completion = nullptr;
        completion();
    }
}

// The morph's carousel.

uint32_t KRXRadioNPTransitioningController::numberOfItemsForCarouselView(KRXCarouselView&) {
    return uint32_t(_historyItems.size());
}

pf::Ref<GXControl> KRXRadioNPTransitioningController::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    // An index past the end gives no poster.
    if (index >= _historyItems.size()) return nullptr;
    return KRXRadioNPView::posterWithDataItem(_historyItems[index]);
}

KRXCarouselViewItemsConfig KRXRadioNPTransitioningController::carouselViewItemsConfigForContext(
    KRXCarouselView& carousel, KRXCarouselViewUIOpContext& context) {
    // Kept in fields because the placement method looks the items up in these two configurations;
    // it needs this to have run first.
    _fromItemsConfig = _fromUIDelegate ? _fromUIDelegate->carouselViewItemsConfigForContext(carousel, context)
                                       : KRXCarouselViewItemsConfig{};
    _toItemsConfig = _toUIDelegate ? _toUIDelegate->carouselViewItemsConfigForContext(carousel, context)
                                   : KRXCarouselViewItemsConfig{};
    const uint32_t fromLocation = _fromItemsConfig.rangeOfFocusablePositions.location;
    const uint32_t toLocation = _toItemsConfig.rangeOfFocusablePositions.location;
    // Lines up the focused places and keeps the positions both layouts have. If the old one has 7
    // positions with focus 5 and the new one 9 with focus 4, the focus becomes 4, min(2, 5) = 2
    // places remain from there on, and the count is 6.
    const uint32_t location = std::min(fromLocation, toLocation);
    const int64_t after = std::min(int64_t(_fromItemsConfig.numberOfPositions) - fromLocation,
                                   int64_t(_toItemsConfig.numberOfPositions) - toLocation);
    // Only a change of delegate gets a duration, so another refresh of the row places the posters
    // at once. The clamp stops a negative count from wrapping to a huge unsigned one.
    return {uint32_t(std::max<int64_t>(0, location + after)),
            {location, 1},
            context.type() == KRXCarouselViewUIOpTypeUIDelegateChanged ? _duration : 0.0};
}

pf::Ref<pf::Animation> KRXRadioNPTransitioningController::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    const int64_t offset = int64_t(position) - int64_t(context.itemsConfig().rangeOfFocusablePositions.location);
    // Both lookups move the item, first to its old place and then to its new one, so what it held
    // before is lost.
    std::optional<ItemState> from = stateUnder(_fromUIDelegate, _fromItemsConfig, offset, carousel, item, context);
    std::optional<ItemState> to = stateUnder(_toUIDelegate, _toItemsConfig, offset, carousel, item, context);
    // A poster only the old layout has fades out where it was.
    if (!to && from) to = ItemState{from->center, from->transform, 0};
    // Neither layout has a place, so no delegate has touched the item and it stays as it is.
    if (!to) return nullptr;
    pf::Ref<pf::Animation> animation;
    if (context.itemsConfig().animationDuration > 0) {
        // One only the new layout has fades in where it lands.
        if (!from) from = ItemState{to->center, to->transform, 0};
        auto group = pf::AnimationGroup::animation();
        group->setAnimations({KRXRadioNPAnimation("position", pf::valueWithPoint(from->center), pf::valueWithPoint(to->center)),
                              KRXRadioNPAnimation("transform", pf::valueWithTransform(from->transform), pf::valueWithTransform(to->transform)),
                              KRXRadioNPAnimation("opacity", from->alpha, to->alpha)});
        // Set on the group so that the three animations share one curve and stay in step.
        group->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        animation = group;
    }
    // Sets the end state whether or not there is an animation. It also undoes what the lookups
    // left behind, such as the full alpha of a poster that should end at 0.
    item.setCenter(to->center);
    item.layer()->setTransform(to->transform);
    item.setAlpha(to->alpha);
    return animation;
}
