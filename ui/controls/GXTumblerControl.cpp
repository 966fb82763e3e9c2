/*
 * Shows one item of a data source at a time and slides sideways to its neighbours. A slide moves
 * only the transient index and the item slots; the current index and the binding follow when a
 * timer fires after the last slide. Setting the current index or the data source goes through
 * reload, which discards a pending commit and fetches the current item and both neighbours again.
 * Layout parks the neighbours just outside the clipped bounds, ready to slide in.
 */
#include "ui/controls/GXTumblerControl.h"

#include "platform/base/Date.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int32_t kRefusedSlideSound = 17;
constexpr double kSlideDuration = 0.25;
// Counted from the latest slide, so a run of quick slides is committed once, at its end.
constexpr double kCommitDelay = 0.6;
constexpr double kCommitDelayAfterRelease = 0.2;
// From the third slide of a held button on the items jump, so that holding runs through fast.
constexpr uint64_t kAnimatedRepeats = 2;

pf::Ref<PFBasicAnimation> timed(const char* keyPath) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setDuration(kSlideDuration);
    animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    return animation;
}

// Lets a plain change of an arrow's alpha or position run as an eased animation, without the
// callers having to start one.
pf::Value arrowActions() {
    return pf::Value::dictionary({{"opacity", pf::Value(pf::Ref<pf::Object>(timed("opacity")))},
                                  {"position", pf::Value(pf::Ref<pf::Object>(timed("position")))}});
}

bool isLeft(int32_t action) { return action == kGXRemoteLeftButton || action == kGXRemoteTouchSwipeLeft; }
bool isRight(int32_t action) {
    return action == kGXRemoteRightButton || action == kGXRemoteTouchSwipeRight;
}

// The anchor is a fraction of the control's bounds: {1, 0} at x = W puts the right edge on W, and
// {0, 0} at x = 0 puts the left edge on 0.
void placeAnchored(GXControl& control, pf::Point anchor, pf::Point position) {
    control.setAnchorPoint(anchor);
    control.setCenter(position);
}

}  // namespace

GXTumblerControl::GXTumblerControl()
    : _nextFade(pf::make<KRXFadeLayer>(3)),
      _prevFade(pf::make<KRXFadeLayer>(2)),
      _nextBlackout(GXControl::control()),
      _prevBlackout(GXControl::control()),
      _nextArrow(pf::make<GXImageControl>()),
      _prevArrow(pf::make<GXImageControl>()) {
    _nextBlackout->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    _prevBlackout->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    _nextArrow->setImage(imageFromPrimaryBundle("TumblerRight", "png"));
    _prevArrow->setImage(imageFromPrimaryBundle("TumblerLeft", "png"));
    for (GXImageControl* arrow : {_nextArrow.get(), _prevArrow.get()}) {
        arrow->setAlpha(1);
        arrow->setActions(arrowActions());
    }
    // The order matters: fades, blackouts and arrows are stacked here, and items are later
    // inserted at index 0, beneath them all, so that items vanish under the edges as they slide.
    addSubview(_nextFade);
    addSubview(_prevFade);
    addSubview(_nextBlackout);
    addSubview(_prevBlackout);
    addSubview(_nextArrow);
    addSubview(_prevArrow);
    setClipsToBounds(true);
}

GXTumblerControl::~GXTumblerControl() {
    // A scheduled timer is stopped explicitly, since its block could otherwise still fire after
    // the tumbler is gone.
    if (_selectionChangeTimer) _selectionChangeTimer->invalidate();
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

const std::string& GXTumblerControl::CurrentItemIndexBinding() {
    static const std::string name = "CurrentItemIndexBinding";
    return name;
}

void GXTumblerControl::bindCurrentItemIndexBindingToObjectWithKeyPathOptions(
    pf::Object& object, const std::string& keyPath, const pf::Value& options) {
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    // The binding's callback holds the tumbler weakly, so a binding does not keep it alive.
    pf::Weak<GXTumblerControl> weakSelf(this);
    _bindingAdaptor->establishBinding(CurrentItemIndexBinding(), object, keyPath, options, [weakSelf] {
        if (auto self = weakSelf.strongRef()) self->_updateBoundCurrentItemIndex();
    });
}

void GXTumblerControl::_updateBoundCurrentItemIndex() {
    if (!_bindingAdaptor) return;
    pf::Value value = _bindingAdaptor->valueForBinding(CurrentItemIndexBinding());
    const int64_t index = value.intValue();
    // Negative values become 0 before the conversion to unsigned; an index past the end is cut
    // back by reload.
    setCurrentItemIndex(index < 0 ? 0 : uint32_t(index));
}

void GXTumblerControl::setDataSource(pf::IWeak<GXTumblerDataSource> dataSource) {
    _dataSource = std::move(dataSource);
    reload();
}

// The index is signed and wide so that callers can ask for a neighbour without checking first:
// index -1, the item count, or a data source that has gone away each give null, which means an
// empty slot.
pf::Ref<GXControl> GXTumblerControl::_controlFromDataSourceAtIndex(int64_t index) {
    if (index < 0 || index >= int64_t(_itemCount)) return nullptr;
    auto source = _dataSource.strongRef();
    return source ? source->tumblerControlItemAtIndex(*this, uint32_t(index)) : nullptr;
}

void GXTumblerControl::insertItem(const pf::Ref<GXControl>& item) {
    if (!item) return;
    // Compares with the current slot, so the slots must be assigned before the item is inserted.
    // Only the current item may take the focus.
    item->setAcceptsFocus(item == _currentItem);
    insertSubviewAtIndex(item, 0);
}

void GXTumblerControl::dropSelectionChangeTimer() {
    if (_selectionChangeTimer) _selectionChangeTimer->invalidate();
    _selectionChangeTimer = nullptr;
}

bool GXTumblerControl::commitPending() const {
    return _selectionChangeTimer && _selectionChangeTimer->isValid();
}

// Empties all the slots, asks the data source for the count again and refills the slots around the
// current index. The index is cut to the last item, so index 5 with three items becomes 2, and
// with no items it becomes 0. The tumbler holds itself alive because the data source is called on
// the way.
void GXTumblerControl::reload() {
    pf::Ref<GXTumblerControl> keepAlive(this);
    for (pf::Ref<GXControl>* slot : {&_currentItem, &_nextItem, &_prevItem, &_nextNextItem, &_prevPrevItem}) {
        if (*slot) (*slot)->removeFromSuperview();
        *slot = nullptr;
    }
    auto source = _dataSource.strongRef();
    _itemCount = source ? source->itemCountForTumbler(*this) : 0;
    if (_itemCount == 0) _currentIndex = 0;
    else if (_currentIndex > _itemCount - 1) _currentIndex = _itemCount - 1;
    // A slide that was not yet committed is given up, and the transient index returns to the
    // current one.
    dropSelectionChangeTimer();
    _currentTransientIndex = _currentIndex;
    const int64_t i = _currentIndex;
    _currentItem = _controlFromDataSourceAtIndex(i);
    _nextItem = _controlFromDataSourceAtIndex(i + 1);
    _prevItem = _controlFromDataSourceAtIndex(i - 1);
    insertItem(_currentItem);
    insertItem(_nextItem);
    insertItem(_prevItem);
    // The tumbler is a focus target only while it has an item to give the focus to.
    setAcceptsFocus(bool(_currentItem));
    // The focus moves to the new item only if the tumbler had it already; a reload does not take
    // it from elsewhere.
    if (_currentItem && isFocused()) setFocusedControl(_currentItem.get());
    updateArrows();
    // A zero size marks the cached fitting size as not computed.
    _sizeThatFits = {};
    setNeedsLayout();
}

void GXTumblerControl::setCurrentItemIndex(uint32_t index) {
    if (index == _currentIndex) return;
    _currentIndex = index;
    dropSelectionChangeTimer();
    // reload starts from the current index, so it is stored first and may still be cut to the
    // number of items.
    _currentTransientIndex = index;
    reload();
}

void GXTumblerControl::updateArrows() {
    _nextArrow->setAlpha(_nextItem ? 1 : 0);
    _prevArrow->setAlpha(_prevItem ? 1 : 0);
}

// The width kept free of the item on both sides together. With an arrow image 10 wide and scaling
// that changed nothing, it is 0 + 20 + 72 + 8 = 100, so a tumbler 600 wide would give its items
// 500.
double GXTumblerControl::itemPadding() const {
    const double arrowWidth = _prevArrow->image() ? _prevArrow->image()->pixelBounds().size.width : 0;
    return 2 * GXScaleWidthToScreen(0) + 2 * arrowWidth + 4 * GXScaleWidthToScreen(18) +
           2 * GXScaleWidthToScreen(4);
}

pf::Size GXTumblerControl::sizeThatFits(pf::Size proposed) const {
    if (_sizeThatFits.width == 0 && _sizeThatFits.height == 0) {
        double height = _currentItem ? _currentItem->sizeThatFits(bounds().size).height : 0;
        _sizeThatFits = {proposed.width, height};
    }
    return _sizeThatFits;
}

void GXTumblerControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const pf::Size arrow = GXScaleSizeToScreen({10, 10});
    const double e = GXScaleWidthToScreen(18);
    const double inset = GXScaleWidthToScreen(0);

    // Bounds and centre go first because the frame follows from them; the frame is then rounded to
    // whole units so that the arrow stays sharp.
    auto placeArrow = [&](GXImageControl& control, double anchorX, double x) {
        control.setAnchorPoint({anchorX, 0.5});
        control.setBounds({0, 0, arrow.width, arrow.height});
        control.setCenter({x, H / 2});
        control.setFrame(control.frame().integral());
    };
    placeArrow(*_prevArrow, 0, inset);
    placeArrow(*_nextArrow, 1, W - inset);

    // The blackouts are placed before the fades, which take their positions from the blackout
    // frames. With e = 18, an arrow 10 wide and W = 600, the right blackout covers 572 to 600 and
    // the right fade 554 to 572.
    const pf::Rect blackout = pf::Rect{0, 0, e + arrow.width, H}.integral();
    _nextBlackout->setBounds(blackout);
    placeAnchored(*_nextBlackout, {1, 0}, {W, 0});
    _prevBlackout->setBounds(blackout);
    placeAnchored(*_prevBlackout, {0, 0}, {0, 0});

    const pf::Rect fade = pf::Rect{0, 0, e, H}.integral();
    _nextFade->setBounds(fade);
    placeAnchored(*_nextFade, {1, 0}, {_nextBlackout->frame().origin.x, 0});
    _prevFade->setBounds(fade);
    placeAnchored(*_prevFade, {0, 0}, {_prevBlackout->frame().size.width, 0});

    const double itemHeight = _currentItem ? _currentItem->sizeThatFits({W, H}).height : 0;
    const pf::Rect itemBounds = pf::Rect{0, 0, W - itemPadding(), itemHeight}.integral();
    struct Slot { GXControl* item; double anchorX; double x; };
    const Slot slots[] = {{_prevPrevItem.get(), 1, -0.5 * W}, {_prevItem.get(), 1, 0},
                          {_currentItem.get(), 0.5, 0.5 * W}, {_nextItem.get(), 0, W},
                          {_nextNextItem.get(), 0, 1.5 * W}};
    // With W = 600 the previous item's right edge lies at 0, the current item's middle at 300 and
    // the next item's left edge at 600, so at rest only the current item is inside the bounds.
    for (const Slot& slot : slots) {
        if (!slot.item) continue;
        slot.item->setBounds(itemBounds);
        placeAnchored(*slot.item, {slot.anchorX, 0.5}, {slot.x, H / 2});
    }
}

bool GXTumblerControl::_handleNextAnimated(bool animated) { return slide(true, animated); }
bool GXTumblerControl::_handlePrevAnimated(bool animated) { return slide(false, animated); }

// Moves one item on or back and returns false, with nothing changed, when there are no items or
// the end is reached. The current index stays as it is; only the transient index moves.
bool GXTumblerControl::slide(bool forward, bool animated) {
    if (_itemCount == 0) return false;
    if (forward ? _currentTransientIndex >= _itemCount - 1 : _currentTransientIndex == 0) return false;
    pf::Ref<GXTumblerControl> keepAlive(this);
    const int64_t step = forward ? 1 : -1;
    // The new neighbour lies two steps from the old transient index. Going forward from 3 in a
    // list of five asks for index 5, which gives null; item 4 becomes current and the next arrow
    // hides.
    pf::Ref<GXControl> arriving = _controlFromDataSourceAtIndex(int64_t(_currentTransientIndex) + 2 * step);
    _currentTransientIndex = uint32_t(int64_t(_currentTransientIndex) + step);

    // The slots shift by one towards the side the items leave by.
    pf::Ref<GXControl>& farLeaving = forward ? _prevPrevItem : _nextNextItem;
    if (farLeaving) farLeaving->removeFromSuperview();
    // The old current item is remembered because its slot is overwritten below, while the focus
    // change and the animation still need it.
    pf::Ref<GXControl> leaving, oldCurrent = _currentItem;
    if (forward) {
        leaving = _prevItem;
        _prevPrevItem = nullptr;
        _prevItem = _currentItem;
        _currentItem = _nextItem;
        _nextItem = arriving;
        _nextNextItem = nullptr;
    } else {
        leaving = _nextItem;
        _nextNextItem = nullptr;
        _nextItem = _currentItem;
        _currentItem = _prevItem;
        _prevItem = arriving;
        _prevPrevItem = nullptr;
    }
    if (arriving) insertItem(arriving);

    if (oldCurrent) oldCurrent->setAcceptsFocus(false);
    if (_currentItem) {
        // The new item must accept the focus before it is given it.
        _currentItem->setAcceptsFocus(true);
        if (isFocused()) setFocusedControl(_currentItem.get());
    }

    const double W = bounds().size.width, y = bounds().size.height / 2;
    const double outer = forward ? -0.5 * W : 1.5 * W;  // where the leaving item goes
    const double side = forward ? 0 : W;                // the neighbour it leaves from
    const double across = forward ? W : 0;              // the neighbour the new current comes from
    const double farIn = forward ? 1.5 * W : -0.5 * W;  // where the arriving item comes from
    // Forward with W = 600, the leaving item goes from 0 to -300, the old current from 300 to 0,
    // the new current from 600 to 300 and the arriving one from 900 to 600. The animations only
    // cover the way; the layout requested at the end sets the resting places of the items that
    // hold slots.
    if (animated) {
        const char* key = forward ? "slideLeft" : "slideRight";
        auto move = [&](GXControl* item, double from, double to, pf::IRef<pf::AnimationDelegate> delegate) {
            if (!item) return;
            auto animation = timed("position");
            animation->setFromValue(pf::valueWithPoint({from, y}));
            animation->setToValue(pf::valueWithPoint({to, y}));
            animation->setDelegate(std::move(delegate));
            item->addAnimationForKey(animation, key);
        };
        if (leaving) {
            // Removed from the view only once it has slid out; its slot is free already.
            // Removed from the view only once it has slid out; its slot is free already. A
            // reload in the meantime may have given the same control a slot again.
            pf::Ref<GXControl> removed = leaving;
            pf::Weak<GXTumblerControl> weak(this);
            // The handler owns the leaving item, which no slot holds any more, but refers to the
            // tumbler weakly.
            auto remover = KRXBlockAnimationDelegate::initWithEndHandler([removed, weak](pf::Animation&, bool) {
                auto self = weak.strongRef();
                if (self && self->holdsItem(removed.get())) return;
                if (removed->superview() == self.get()) removed->removeFromSuperview();
            });
            move(leaving.get(), side, outer, pf::IRef<pf::AnimationDelegate>(remover));
        }
        move(oldCurrent.get(), 0.5 * W, side, nullptr);
        move(_currentItem.get(), across, 0.5 * W, nullptr);
        move(arriving.get(), farIn, across, nullptr);
    } else if (leaving) {
        leaving->removeFromSuperview();
    }
    updateArrows();
    setNeedsLayout();
    return true;
}

// Returns true only for a press that led to a slide. Refused presses and button releases return
// false, so they can be handled elsewhere.
bool GXTumblerControl::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    const int32_t value = event.value();
    const bool sideways = isLeft(action) || isRight(action);
    if (value == kGXEventValueButtonDown || value == kGXEventValueRepeat || value == kGXEventValueEaseOut) {
        // Every other button is refused with the sound and left to the screen.
        if (!sideways) {
            GXSoundHandler::playSound(kRefusedSlideSound);
            return false;
        }
        const pf::Value& count = event.eventDictionary()[kGXEventValueRepeatCountKey];
        // A missing or non-numeric count is taken as 0. Counts 0 and 1 slide with animation, 2 and
        // above jump.
        const int64_t repeats = count.isNumber() ? count.intValue() : 0;
        const bool animated = repeats >= 0 && uint64_t(repeats) < kAnimatedRepeats;
        pf::Ref<GXTumblerControl> keepAlive(this);
        const bool slid = isLeft(action) ? _handlePrevAnimated(animated) : _handleNextAnimated(animated);
        if (!slid) {
            GXSoundHandler::playSound(kRefusedSlideSound);
            return false;
        }
        (isLeft(action) ? _prevArrow : _nextArrow)->setAlpha(1);
        // The delegate hears of the first slide of a run only, since later ones find a commit
        // pending. This check must come before the timer is dropped below, or every slide would be
        // reported.
        if (!commitPending())
            if (auto delegate = _delegate.strongRef()) delegate->tumblerControlDidTumble(*this);
        dropSelectionChangeTimer();
        pf::Weak<GXTumblerControl> weak(this);
        // Each slide starts the 0.6 seconds afresh.
        _selectionChangeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kCommitDelay, false, [weak](pf::Timer* timer) {
                if (auto self = weak.strongRef()) self->_selectionChangeTimerHandler(timer);
            });
        return true;
    }
    if (value == kGXEventValueButtonUp && sideways) {
        // The press forced the arrow visible; on release it again shows whether there is an item
        // on that side.
        if (isLeft(action)) _prevArrow->setAlpha(_prevItem ? 1 : 0);
        else _nextArrow->setAlpha(_nextItem ? 1 : 0);
        // Releasing the button replaces what is left of the delay: pressed at 0 and released at
        // 0.1 seconds, the slide is committed at 0.3 instead of 0.6.
        if (commitPending())
            _selectionChangeTimer->setFireDate(pf::Date::now().dateByAddingTimeInterval(kCommitDelayAfterRelease));
    }
    return false;
}

void GXTumblerControl::_selectionChangeTimerHandler(pf::Timer* timer) {
    // Ignores a timer that has since been replaced or dropped. The member is cleared before the
    // commit, so no commit counts as pending while it runs.
    if (timer != _selectionChangeTimer.get()) return;
    _selectionChangeTimer = nullptr;
    _updateCurentIndexWithTransientIndex();
}

void GXTumblerControl::_updateCurentIndexWithTransientIndex() {
    // Sliding away and back within the delay ends on the same index, so there is no reload and the
    // binding is not written.
    if (_currentTransientIndex == _currentIndex) return;
    pf::Ref<GXTumblerControl> keepAlive(this);
    const uint32_t index = _currentTransientIndex;
    setCurrentItemIndex(index);
    // Written after the tumbler's own index has changed, so if the binding reports the same number
    // back, setCurrentItemIndex returns early.
    if (_bindingAdaptor) _bindingAdaptor->setValueForBinding(pf::Value(index), CurrentItemIndexBinding());
}

// Lets the end of a slide tell whether a control that slid out has been given a slot again, in
// which case it must stay in the view.
bool GXTumblerControl::holdsItem(const GXControl* item) const {
    return item == _currentItem.get() || item == _nextItem.get() || item == _prevItem.get() ||
           item == _nextNextItem.get() || item == _prevPrevItem.get();
}

std::string GXTumblerControl::accessibilityLabel() const {
    return _currentItem ? _currentItem->accessibilityLabel() : std::string();
}
