/*
 * Presents a window of a data source's items around a selected one and moves the selection by
 * remote events, focus changes, a binding or a timer. The selection is kept as a position in the
 * window, and the window's location ties that position to a data index. A step, reload, removal or
 * edit changes this state and hands an operation context to _setUIOpContext, which asks for a
 * layout. layoutSubcontrols then reuses or fetches controls, lets the UI delegate place and
 * animate them, and stores the new window. An animated operation stays open after its layout, and
 * later events are chained to it or only counted.
 */
#include "ui/widgets/KRXCarouselView.h"

#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/controls/GXFocusEngine.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXContainerViewCell.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewDelegate.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXCarouselViewUIOpTypeDeleteInfo.h"
#include "ui/widgets/KRXCarouselViewUIOpTypeEventInfo.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t kTouchLeft = 35;
constexpr int32_t kTouchRight = 36;
constexpr int32_t kSoundMove = 15;
constexpr int32_t kSoundLimit = 17;

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// Null without a context and for operations that are not events, so callers test the result
// instead of the type.
KRXCarouselViewUIOpTypeEventInfo* eventInfo(KRXCarouselViewUIOpContext* context) {
    return context ? dynamic_cast<KRXCarouselViewUIOpTypeEventInfo*>(context->typeInfo()) : nullptr;
}

bool contains(const std::vector<pf::Ref<GXControl>>& items, const GXControl* control) {
    return std::any_of(items.begin(), items.end(), [&](auto& item) { return item.get() == control; });
}

// Both ends have the same value, so the animation changes nothing and only holds the state for its
// duration. The hidden form is the chain's default filler; the visible form stands in for an item
// to which the UI delegate gave no animation.
pf::Ref<PFBasicAnimation> hiddenAnimation(bool hidden) {
    auto animation = PFBasicAnimation::animationWithKeyPath("hidden");
    animation->setFromValue(hidden);
    animation->setToValue(hidden);
    return animation;
}

}  // namespace

KRXCarouselView::KRXCarouselView() {
    setAcceptsFocus(true);
    setIgnoreDirectionalInfoForFocus(true);
}

KRXCarouselView::~KRXCarouselView() {
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
    if (__delayedAnimationTimer) __delayedAnimationTimer->invalidate();
    __presentedItems.clear();
    if (__uiOpContext) {
        // The context leaves the member before it is invalidated, so that nothing run by
        // invalidate() finds it still in place.
        pf::Ref<KRXCarouselViewUIOpContext> context = std::move(__uiOpContext);
        __uiOpContext = nullptr;
        context->invalidate();
    }
    notifications().removeObserver(this);
}

KRXCarouselViewDataSource* KRXCarouselView::dataSource() const { return _dataSource.strongRef().get(); }
KRXCarouselViewDelegate* KRXCarouselView::delegate() const { return _delegate.strongRef().get(); }
KRXCarouselViewUIDelegate* KRXCarouselView::uiDelegate() const { return _uiDelegate.strongRef().get(); }

void KRXCarouselView::setDataSource(pf::IWeak<KRXCarouselViewDataSource> dataSource) {
    // Setting the same source again does nothing; changed data needs a call of reload().
    if (dataSource.unsafePtr() == _dataSource.unsafePtr()) return;
    _dataSource = std::move(dataSource);
    reload();
}

void KRXCarouselView::setDelegate(pf::IWeak<KRXCarouselViewDelegate> delegate) {
    if (delegate.unsafePtr() == _delegate.unsafePtr()) return;
    _delegate = std::move(delegate);
    auto strong = _delegate.strongRef();
    // The delegate is asked once, here, so a later change of its answer goes unnoticed.
    _delegateFlagsHasDidFocusItemAtIndexPath = strong && strong->answersDidFocusItemAtIndex();
}

void KRXCarouselView::setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate> uiDelegate) {
    if (uiDelegate.unsafePtr() == _uiDelegate.unsafePtr()) return;
    _uiDelegate = std::move(uiDelegate);
    // Removing the UI delegate schedules nothing, and the items stay where they are.
    if (!_uiDelegate.isNull()) _scheduleRefreshWithType(KRXCarouselViewUIOpTypeUIDelegateChanged);
}

void KRXCarouselView::setCyclesItems(bool cycles) {
    if (cycles == _cyclesItems) return;
    _cyclesItems = cycles;
    setNeedsLayout();
}

void KRXCarouselView::setAutoAnimates(bool autoAnimates) {
    if (autoAnimates == _autoAnimates) return;
    _autoAnimates = autoAnimates;
    // Advancing runs only on an active view without the focus. In other cases the stop below is
    // harmless, as it returns at once when nothing runs.
    if (_autoAnimates && active() && !isFocused())
        _startAnimation();
    else
        _stopAnimation();
}

// Indexes.

uint32_t KRXCarouselView::itemCount() const {
    auto source = _dataSource.strongRef();
    return source ? source->numberOfItemsForCarouselView(const_cast<KRXCarouselView&>(*this)) : 0;
}

// Turns an unbounded index into a data index, or -1 when there is no such item. With 5 items, 7
// becomes 2 and -1 becomes 4 when cycling, and both become -1 when not. The second step is needed
// because the remainder of a negative number is not positive in C++.
int32_t KRXCarouselView::_mapPresentedItemsIndex(int64_t v) const {
    int64_t n = itemCount();
    if (n == 0) return -1;
    if (_cyclesItems) {
        int64_t m = v % n;
        return int32_t(m < 0 ? m + n : m);
    }
    return (v >= 0 && v < n) ? int32_t(v) : -1;
}

int32_t KRXCarouselView::selectedIndex() const {
    // A window at 4 with its current position 2 gives 6, which is item 1 of 5 when cycling. The
    // result is -1 when no item lies there.
    return _mapPresentedItemsIndex(int64_t(__presentedItemsRange.location) + __currentIndex);
}

GXControl* KRXCarouselView::selectedItem() const {
    if (__currentIndex < 0 || size_t(__currentIndex) >= __presentedItems.size()) return nullptr;
    return __presentedItems[size_t(__currentIndex)].get();
}

// The index is a position in the window, not a data index. A range at 1 of length 3 takes in the
// positions 1 to 3.
bool KRXCarouselView::isOutsideFocusableRange(int32_t index) const {
    int64_t f = __focusableRange.location;
    return index < f || index >= f + int64_t(__focusableRange.length);
}

bool KRXCarouselView::isEventOpPending() const {
    // An event operation is pending until a layout has processed it, and after that while it waits
    // for the operation before it. Further events are then counted instead of starting operations
    // of their own.
    auto* op = __uiOpContext.get();
    return op && op->type() == KRXCarouselViewUIOpTypeEvent &&
           (!op->processed() || op->isWaitingForPreviousCompletion());
}

// Operations.

pf::Ref<KRXCarouselViewUIOpContext> KRXCarouselView::_makeUIOpContextWithType(int32_t type) const {
    auto context = pf::make<KRXCarouselViewUIOpContext>();
    context->setType(type);
    // The direction is read from __goingForward now, so callers set that before they make the
    // context.
    if (type == KRXCarouselViewUIOpTypeEvent || type == KRXCarouselViewUIOpTypeTrickle)
        context->setDirection(__goingForward ? KRXCarouselViewUIOpDirectionForward : KRXCarouselViewUIOpDirectionBackward);
    if (type == KRXCarouselViewUIOpTypeEvent) context->setTypeInfo(pf::make<KRXCarouselViewUIOpTypeEventInfo>());
    // removeItemAtIndex() casts this info without a check and relies on its being set here.
    if (type == KRXCarouselViewUIOpTypeDelete) context->setTypeInfo(pf::make<KRXCarouselViewUIOpTypeDeleteInfo>());
    return context;
}

// Makes `next` the current operation. The old one is chained in front of it when both have the
// same type and the old one is processed but still running, as with quick steps in a row;
// otherwise the old one is invalidated. Null cancels the current operation.
void KRXCarouselView::_setUIOpContext(pf::Ref<KRXCarouselViewUIOpContext> next) {
    if (next == __uiOpContext) return;
    // Keeps the view alive in case invalidating the old operation releases its last owner.
    pf::Ref<KRXCarouselView> protectedThis(this);
    if (pf::Ref<KRXCarouselViewUIOpContext> old = __uiOpContext) {
        int32_t nextType = next ? next->type() : KRXCarouselViewUIOpTypeNone;
        if (nextType == KRXCarouselViewUIOpTypeUIDelegateChanged || nextType != old->type() ||
            !old->processed() || old->completed()) {
            old->invalidate();
        } else {
            // A null `next` does not get here: it counts as type None, which differs from the
            // types given to operations in this class.
            next->setPrecedingContext(old.get());
            // Events counted while the old operation ran are handed on, so that the new one knows
            // how many steps were skipped.
            if (nextType == KRXCarouselViewUIOpTypeEvent)
                if (auto* info = eventInfo(next.get()))
                    if (auto* oldInfo = eventInfo(old.get())) info->setSkipCount(oldInfo->activeSkipCount());
        }
    }
    __uiOpContext = std::move(next);
    if (__uiOpContext) setNeedsLayout();
}

void KRXCarouselView::_scheduleRefreshWithType(int32_t type) {
    // Advancing pauses for the refresh, and the completion block takes it up again if the view is
    // still active and unfocused by then.
    _stopAnimation();
    auto context = _makeUIOpContextWithType(type);
    pf::Weak<KRXCarouselView> weakThis(this);
    context->setCompletionBlock([weakThis](double) {
        auto self = weakThis.strongRef();
        if (self && self->active() && !self->isFocused()) self->_startAnimation();
    });
    _setUIOpContext(context);
}

// Layout.

void KRXCarouselView::layoutSubcontrols() {
    pf::Rect b = bounds();
    // Without an area nothing can be placed; a waiting operation stays unprocessed for a later
    // layout.
    if (b.size.width == 0 || b.size.height == 0) return;
    pf::Ref<KRXCarouselView> protectedThis(this);
    if (itemCount() == 0) {
        setControls({});
        __presentedItemsRange = {};
        __focusableRange = {};
        __currentIndex = 0;
        __presentedItems.clear();
        _hasPresentedItems = true;
        // With no items there is nothing to animate, so the operation is dropped after the window
        // has been emptied.
        _setUIOpContext(nullptr);
        return;
    }
    // An operation that is still animating owns the items' positions, so the window is left alone
    // until it completes or another one replaces it.
    if (__uiOpContext && __uiOpContext->processed() && !__uiOpContext->completed()) return;

    // The selected data index is noted first, because the window's new location is worked out from
    // it at the end.
    int32_t S = selectedIndex();
    pf::Ref<KRXCarouselViewUIOpContext> X = __uiOpContext;
    // A layout that no operation asked for runs as a refresh, which is not stored as the current
    // operation.
    if (!X || X->processed()) X = _makeUIOpContextWithType(KRXCarouselViewUIOpTypeRefresh);
    if (auto pre = X->preProcessingBlock()) pre();

    // The handler works on copies of the old window, since the members change while it is in use.
    std::vector<pf::Ref<GXControl>> previous = __presentedItems;
    int32_t location = __presentedItemsRange.location;
    uint32_t length = __presentedItemsRange.length;
    int32_t current = __currentIndex;
    X->setItemQueryHandler([protectedThis, previous, location, length, current](int32_t k) -> pf::Ref<GXControl> {
        KRXCarouselView& self = *protectedThis;
        // k counts from the selected item. In a window at 3 of length 3 with current position 1, k
        // = 2 asks for data index 6 at position 3, which lies outside the window and is fetched.
        // Position 2 would reuse its control. After reload() the length is 0, so nothing is reused
        // although the old controls are still there.
        int32_t index = self._mapPresentedItemsIndex(int64_t(location) + current + k);
        if (index < 0) return nullptr;
        int64_t j = int64_t(current) + k;
        pf::Ref<GXControl> item;
        if (j >= 0 && j < int64_t(length) && size_t(j) < previous.size())
            item = previous[size_t(j)];
        else
            item = self._controlAtIndex(uint32_t(index));
        // windowMaxBoundsChanged() empties the frames of presented items, and this gives such
        // items a size again.
        if (item && (item->bounds().size.width == 0 || item->bounds().size.height == 0))
            item->setBounds(self._preferredItemBounds());
        return item;
    });

    KRXCarouselViewItemsConfig K;
    if (auto ui = _uiDelegate.strongRef()) K = ui->carouselViewItemsConfigForContext(*this, *X);
    X->setItemsConfig(K);
    uint32_t P = K.numberOfPositions;
    uint32_t FL = K.rangeOfFocusablePositions.location;
    uint32_t FN = K.rangeOfFocusablePositions.length;

    uint32_t f = __focusableRange.location;
    // This moves location and position by opposite amounts, so the handler's older pair still
    // names the same data index and still fits the old controls.
    _bringCurrentIndexWithinFocusableRange();
    // The selection keeps its distance from the start of the focusable range: at position 2 of a
    // range starting at 1, it goes to position 2 of a new range {1, 3}.
    uint32_t c = uint32_t(__currentIndex);
    // Unsigned on purpose: a current index before the old window, or no focusable position,
    // counts as very far, so the selection stands at the window's far end.
    uint32_t T = FL + std::min(c - f, FN - 1);

    // FL0 and T0 keep the planned positions, while FL and T shrink to count from the first item
    // found. With 5 positions, range {1, 3} and item 0 planned at position 1, position 0 finds
    // nothing: start becomes 1, T and FL become 0, and the window holds items 0 to 3.
    const uint32_t FL0 = FL;
    const uint32_t T0 = T;
    std::vector<pf::Ref<GXControl>> items;
    uint32_t start = uint32_t(std::numeric_limits<int32_t>::max());
    for (uint32_t i = 0; i < P; ++i) {
        // The unsigned difference wraps for positions before the selection, and the cast turns it
        // into a negative offset.
        pf::Ref<GXControl> item = X->itemAtOffset(int32_t(i - T0));
        if (item) {
            if (items.empty()) start = i;
            items.push_back(std::move(item));
        } else if (i < FL0) {
            --T;
            --FL;
        } else if (i < T0) {
            --T;
        } else {
            // The data ended inside the focusable range, which is cut to the positions that have
            // an item: with FL0 = 1 and FN = 3, an end at position 3 leaves 2.
            if (i < FL0 + FN) FN = i - FL0;
            break;
        }
    }

    // This comes before the new window is stored, as it compares the new items with the old ones
    // in __presentedItems.
    bool waiting = _processUIOpForItems(items, start, *X);

    // The location may be negative when cycling: item 0 selected at position 2 gives -2, which
    // maps back to item 0 with the position added.
    __presentedItemsRange = {int32_t(int64_t(S) - int64_t(T)), uint32_t(items.size())};
    __focusableRange = {FL, FN};
    __currentIndex = int32_t(T);
    __presentedItems = items;
    _hasPresentedItems = true;
    // A reload during editing replaced the controls, so the new selected one is told again to
    // avoid the cursor.
    if (length == 0 && _editing)
        if (GXControl* selected = selectedItem()) selected->setAvoidsCursor(true);

    // The handler holds the view strongly, and the view may hold this context; clearing it breaks
    // that ring.
    X->setItemQueryHandler(nullptr);
    X->setProcessed(true);
    // The selected item takes the focus before the leaving ones go, or the focus would fall to
    // whichever item is first and move the selection there.
    setFocusedControl(selectedItem());
    // Without animation or a wait the operation ends here; otherwise its completion is left to the
    // context.
    if (!waiting) X->setCompleted(true);
}

// Places the items, builds their animations, adds new subviews and defers the removal of old ones.
// The result tells whether the operation must stay open, either for its own animation or for the
// operation before it.
bool KRXCarouselView::_processUIOpForItems(const std::vector<pf::Ref<GXControl>>& items, uint32_t start,
                                           KRXCarouselViewUIOpContext& X) {
    const double duration = X.itemsConfig().animationDuration;
    const bool animated = duration > 0;
    if (animated) {
        auto group = pf::make<KRXChainedAnimationGroup>();
        group->setDefaultFillerAnimation(hiddenAnimation(true));
        X.setChainedAnimationGroup(group);
    }
    auto ui = _uiDelegate.strongRef();
    if (ui) ui->carouselViewConfigurePerspectiveForContext(*this, X);
    std::vector<pf::Ref<pf::Animation>> animations;
    for (size_t i = 0; i < items.size(); ++i) {
        pf::Ref<pf::Animation> animation;
        // The UI delegate is asked even when nothing is animated, since this call also sets the
        // position; its animation is then dropped. The index counts the planned positions, so the
        // first item has `start` and not 0.
        if (ui) animation = ui->carouselViewSetPositionOfItemToPositionAtIndexContext(*this, *items[i], start + uint32_t(i), X);
        if (!animated) continue;
        if (!animation) animation = hiddenAnimation(false);
        animation->setDuration(duration);
        animation->setDelegate(X.animationDelegate());
        animations.push_back(animation);
    }
    if (animated)
        for (size_t i = 0; i < items.size(); ++i)
            X.chainedAnimationGroup()->addChainedAnimationForKeyInView(animations[i].get(), kItemAnimationKey, items[i].get());
    // Evaluated once, after the animations of all items have been added.
    if (auto* group = X.chainedAnimationGroup()) group->evaluate();

    for (auto& item : items)
        if (!contains(__presentedItems, item.get())) addSubview(item);

    // Items that left the window stay subviews until the clean-up, so that they can still be seen
    // moving out.
    std::vector<pf::Ref<GXControl>> leaving;
    for (auto& old : __presentedItems)
        if (!contains(items, old.get())) leaving.push_back(old);
    pf::Weak<KRXCarouselView> weakThis(this);
    // An earlier clean-up block, such as the one that removes a deleted item, is kept and run
    // after this one.
    auto before = X.cleanUpBlock();
    X.setCleanUpBlock([weakThis, leaving, before] {
        if (auto self = weakThis.strongRef()) {
            // A later change may have brought an item back; only those still gone leave.
            for (auto& item : leaving)
                if (item->superview() == self.get() && !contains(self->__presentedItems, item.get()))
                    item->removeFromSuperview();
        }
        if (before) before();
    });
    return X.isWaitingForPreviousCompletion() || animated;
}

// Null, from a missing source or from the source itself, reads as "no item here" during layout.
pf::Ref<GXControl> KRXCarouselView::_controlAtIndex(uint32_t index) {
    auto source = _dataSource.strongRef();
    if (!source) return nullptr;
    pf::Ref<GXControl> control = source->carouselViewItemAtIndex(*this, index);
    if (!control) return nullptr;
    control->setBounds(_preferredItemBounds());
    if (auto* cell = dynamic_cast<GXContainerViewCell*>(control.get())) cell->setIgnoreLoadAndDisplayOnDemand();
    return control;
}

pf::Rect KRXCarouselView::_preferredItemBounds() const {
    pf::Size own = bounds().size;
    // A preferred size of 0 or less means the view's own size in that direction.
    double w = _preferredWidth > 0 ? KRXNormToWidth(_preferredWidth) : own.width;
    double h = _preferredHeight > 0 ? KRXNormToHeight(_preferredHeight) : own.height;
    return {0, 0, w, h};
}

// Moves the current position to the nearest focusable one and shifts the window the other way, so
// that the selected data index stays. With range {1, 3}, a location of 2 and position 5 become 4
// and 3, and both pairs name index 7.
void KRXCarouselView::_bringCurrentIndexWithinFocusableRange() {
    uint32_t f = __focusableRange.location;
    uint32_t m = __focusableRange.length;
    int32_t c = __currentIndex;
    int32_t target = c;
    if (c >= 0 && uint32_t(c) >= f + m)
        target = int32_t(f + m - 1);
    else if (c < int32_t(f))
        target = int32_t(f);
    if (target == c) return;
    __presentedItemsRange.location -= target - c;
    __currentIndex = target;
}

bool KRXCarouselView::_canGoForward() const {
    // A further item inside the window answers this without the data source; at its edge the
    // mapping decides, which finds an item whenever a non-empty view cycles.
    if (__currentIndex >= 0 && int64_t(__currentIndex) < int64_t(__presentedItemsRange.length) - 1) return true;
    return _mapPresentedItemsIndex(int64_t(__presentedItemsRange.location) + __currentIndex + 1) >= 0;
}

bool KRXCarouselView::_canGoBackward() const {
    // The same holds at the front of the window: position 0 has to ask whether an item comes
    // before it.
    if (__currentIndex > 0) return true;
    return _mapPresentedItemsIndex(int64_t(__presentedItemsRange.location) + __currentIndex - 1) >= 0;
}

// Events.

int32_t KRXCarouselView::_stepForAction(int32_t action) const {
    // Touch moves follow the cursor by default; swapped, they push the content instead.
    if (action == kGXRemoteRightButton || action == (_swipeControlsCursor ? kTouchRight : kTouchLeft)) return 1;
    if (action == kGXRemoteLeftButton || action == (_swipeControlsCursor ? kTouchLeft : kTouchRight)) return -1;
    return 0;
}

bool KRXCarouselView::gxEventAction(GXEvent& event) {
    // Handling an event can call delegates and bindings that release the view.
    pf::Ref<KRXCarouselView> protectedThis(this);
    bool handled = _editing ? _handleRearrangeEvent(event) : _handleEvent(event);
    if (handled) return true;
    // While editing, an unused event is not passed to the base class.
    if (_editing) return false;
    return GXControl::gxEventAction(event);
}

bool KRXCarouselView::_handleEvent(GXEvent& event) {
    int32_t value = event.value();
    if (value < 1 || value > 3) return false;
    int32_t action = event.remoteAction();
    bool handledByItem = false;
    pf::Ref<GXControl> subfocus;
    GXControl* selected = selectedItem();
    // The selected item comes first. In relayout mode it is only searched for a new focus target,
    // which is applied later; otherwise it gets the event itself and, if it takes it, the
    // selection does not step.
    if (selected) {
        if (_subfocusChangeTriggersRelayout)
            subfocus = pf::Ref<GXControl>(_subfocusTargetOfItemForEvent(*selected, event));
        else
            handledByItem = selected->gxEventAction(event);
    }
    int32_t next = __currentIndex;
    if (!handledByItem) {
        int32_t step = _stepForAction(action);
        bool forward = step > 0;
        bool backward = step < 0;
        if (forward && _canGoForward()) {
            next = __currentIndex + 1;
            __goingForward = true;
        } else if (backward && _canGoBackward()) {
            next = __currentIndex - 1;
            __goingForward = false;
        }
    }
    // Nothing is to move, or nothing is presented yet; the event counts as used only if the item
    // took it.
    if ((next == __currentIndex && !subfocus) || __presentedItemsRange.length == 0) return handledByItem;
    if (isEventOpPending()) {
        // The event is consumed and only counted; the next event operation receives the count.
        if (auto* info = eventInfo(__uiOpContext.get())) info->setActiveSkipCount(info->activeSkipCount() + 1);
        return true;
    }
    // A new focus inside the item takes precedence over a step, so the selection then stays.
    if (!subfocus) {
        // A neighbour already on show gets its inner focus near the side it is entered from. One
        // that is not yet presented is fetched by the layout and skips this.
        if (next >= 0 && size_t(next) < __presentedItems.size()) {
            GXControl& item = *__presentedItems[size_t(next)];
            _focusControl(_subfocusTargetOfItemForEvent(item, event));
        }
        // The position may now lie just outside the window, at -1 or at its length; the next
        // layout brings it back into range.
        __currentIndex = next;
        _pushSelectedIndexToBinding();
    }
    auto context = _makeUIOpContextWithType(KRXCarouselViewUIOpTypeEvent);
    pf::Weak<KRXCarouselView> weakThis(this);
    // The inner focus moves only when the layout starts on this operation. For a plain step the
    // target is null and nothing happens.
    context->setPreProcessingBlock([weakThis, subfocus] {
        if (auto self = weakThis.strongRef()) self->_focusControl(subfocus.get());
    });
    _setUIOpContext(context);
    if (value == 1) GXSoundHandler::playSound(kSoundMove);
    return true;
}

// Finds the control inside the item that should take the focus for a directional event, or null.
// It takes the middle of the focused leaf's edge, then climbs from that leaf and asks each control
// for a candidate near the point. The first candidate that is not already focused is followed down
// to its deepest target.
GXControl* KRXCarouselView::_subfocusTargetOfItemForEvent(GXControl& item, GXEvent& event) {
    GXControl* leaf = &item;
    while (leaf->isFocused() && leaf->focusedControl()) leaf = leaf->focusedControl();
    GXFocusEdge edge = GXFocusEngine::focusEdgeForEventElementPositionElementBounds(
        event, leaf->center(), leaf->bounds().size);
    pf::Point mid{(edge.start.x + edge.end.x) / 2, (edge.start.y + edge.end.y) / 2};
    // The edge is in the coordinates of the leaf's parent.
    GXControl* edgeSpace = leaf == &item ? item.superview() : leaf->superview();
    // The point is kept in the carousel's coordinates, from which it can be converted for any
    // control on the way.
    pf::Point point = edgeSpace ? edgeSpace->convertPointToControl(mid, this) : mid;

    GXControl* control = &item;
    while (control->isFocused() && control->focusedControl()) control = control->focusedControl();
    pf::Point local = convertPointToControl(point, control);
    bool ignoredOnTheWay = false;
    while (control && control != this) {
        pf::Point p = local;
        GXControl* offered = control->focusedControlForEventFocusPoint(event, p);
        if (offered && offered != control->focusedControl()) {
            pf::Point q = control->convertPointToControl(p, offered);
            // Once a control that ignores directions is involved, the point says nothing useful
            // about what lies deeper, so the candidate is taken as it is.
            if (ignoredOnTheWay || offered->ignoreDirectionalInfoForFocus()) return offered;
            GXControl* target = offered;
            while (true) {
                pf::Point r = q;
                GXControl* deeper = target->focusedControlForEventFocusPoint(event, r);
                // The descent ends where no deeper control is offered or the offered one is
                // already the focused child.
                if (!deeper || deeper == target->focusedControl()) return target;
                if (target->ignoreDirectionalInfoForFocus()) return deeper;
                q = target->convertPointToControl(r, deeper);
                target = deeper;
            }
        }
        GXControl* parent = control->superview();
        if (!parent) break;
        local = control->convertPointToControl(p, parent);
        // Remembered for the rest of the climb, so a candidate from a higher ancestor is not
        // refined either.
        ignoredOnTheWay = ignoredOnTheWay || control->ignoreDirectionalInfoForFocus();
        control = parent;
    }
    return nullptr;
}

// Makes the control the focused child along the chain of its ancestors below the carousel. The
// carousel's own focused control is not touched, as layoutSubcontrols sets it.
void KRXCarouselView::_focusControl(GXControl* control) {
    if (!control || control->isFocused()) return;
    GXControl* child = control;
    for (GXControl* parent = child->superview(); parent && parent != this; parent = parent->superview()) {
        bool wasFocused = parent->isFocused();
        parent->setFocusedControl(child);
        // The chain above an ancestor that already had the focus is in place, so the walk can
        // stop. The state is read before the child is set, because setting it may change it.
        if (wasFocused) break;
        child = parent;
    }
}

// Selection.

void KRXCarouselView::setSelectedIndex(int32_t index) { (void)_setSelectedIndex(index); }

void KRXCarouselView::setSelectedIndexSimulatingEvent(int32_t index) {
    // The event operation makes the change look like a step by remote; it is created only when the
    // selection moved and a layout is due.
    if (_setSelectedIndex(index)) _setUIOpContext(_makeUIOpContextWithType(KRXCarouselViewUIOpTypeEvent));
}

// Moves the current position by the distance between the indexes and tells whether a layout was
// requested. The binding is not written, since its own updates arrive through here.
bool KRXCarouselView::_setSelectedIndex(int32_t a) {
    int32_t n = int32_t(itemCount());
    if (n == 0) return false;
    int32_t d = selectedIndex();
    if (a == d && !__presentedItems.empty()) return false;
    if (!_cyclesItems) {
        __currentIndex += a - d;
    } else {
        // Cycling takes the shorter way round. From 8 to 1 of 10 items it is 3 forward against 7
        // backward, so the position grows by 3. A tie, such as 0 to 5 of 10, goes backward.
        int32_t forward = a - d > 0 ? a - d : a - d + n;
        int32_t backward = a <= d ? d - a : n - (a - d);
        if (forward < backward)
            __currentIndex += forward;
        else
            __currentIndex -= backward;
    }
    // Before the first layout the position is only recorded, and that layout will start from it.
    if (!_hasPresentedItems) return false;
    setNeedsLayout();
    return true;
}

// Moves the selection to a presented item and tells whether it moved; the focus itself is left to
// the caller. The window shifts only if the item stands outside the focusable range.
bool KRXCarouselView::focusDirectlyOnControl(GXControl* control) {
    if (_editing || !control) return false;
    auto it = std::find_if(__presentedItems.begin(), __presentedItems.end(), [&](auto& i) { return i.get() == control; });
    if (it == __presentedItems.end()) return false;
    int32_t index = int32_t(it - __presentedItems.begin());
    if (index == __currentIndex) return false;
    __currentIndex = index;
    _pushSelectedIndexToBinding();
    if (isOutsideFocusableRange(index)) setNeedsLayout();
    return true;
}

KRXBindingAdaptor& KRXCarouselView::bindingAdaptor() {
    // Created on first use; code that pushes the selection skips views that never had a binding.
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    return *_bindingAdaptor;
}

void KRXCarouselView::bindSelectedIndexBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                                         const pf::Value& options) {
    // The view owns the adaptor, which keeps this closure, so a strong reference here would form a
    // ring.
    pf::Weak<KRXCarouselView> weakThis(this);
    bindingAdaptor().establishBinding(kSelectedIndexBinding, object, keyPath, options, [weakThis] {
        if (auto self = weakThis.strongRef()) self->_updateBoundSelectedIndex();
    });
}

void KRXCarouselView::_updateBoundSelectedIndex() {
    if (!_bindingAdaptor) return;
    (void)_setSelectedIndex(int32_t(_bindingAdaptor->valueForBinding(kSelectedIndexBinding).intValue()));
}

void KRXCarouselView::_pushSelectedIndexToBinding() {
    // The bound value is the data index, not the position in the window.
    if (_bindingAdaptor) _bindingAdaptor->setValueForBinding(int64_t(selectedIndex()), kSelectedIndexBinding);
}

// Automatic advancing.

void KRXCarouselView::_setDelayedAnimationTimer(pf::Ref<pf::Timer> timer) {
    if (__delayedAnimationTimer && __delayedAnimationTimer->isValid()) __delayedAnimationTimer->invalidate();
    __delayedAnimationTimer = std::move(timer);
}

void KRXCarouselView::_setTrickleTimer() {
    pf::Weak<KRXCarouselView> weakThis(this);
    // The timer fires once; a further step arms a new one.
    _setDelayedAnimationTimer(pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kTrickleInterval, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_trickleAnimation();
    }));
}

void KRXCarouselView::_startAnimation() {
    if (!_autoAnimates || __isAutoAnimating) return;
    // The pending change of UI delegate has a completion block that starts the advancing itself.
    if (__uiOpContext && __uiOpContext->type() == KRXCarouselViewUIOpTypeUIDelegateChanged && !__uiOpContext->completed())
        return;
    __isAutoAnimating = true;
    // A new run begins forward, whichever way the last step went.
    __goingForward = true;
    _setTrickleTimer();
}

void KRXCarouselView::_stopAnimation() {
    if (!__isAutoAnimating) return;
    // Cleared before the operation is cancelled, so that a completion block run by the cancelling
    // sees it and does not carry on.
    __isAutoAnimating = false;
    _setDelayedAnimationTimer(nullptr);
    // Only a step of the automatic advancing is cancelled; other operations run on.
    if (__uiOpContext && __uiOpContext->type() == KRXCarouselViewUIOpTypeTrickle) _setUIOpContext(nullptr);
}

void KRXCarouselView::_trickleAnimation() {
    pf::Ref<KRXCarouselView> protectedThis(this);
    __delayedAnimationTimer = nullptr;
    bool canForward = _canGoForward();
    bool canBackward = _canGoBackward();
    // With nowhere to go, no further timer is set.
    if (!canForward && !canBackward) return;
    // Another operation is still running, so the step is put off by one interval.
    if (__uiOpContext && !__uiOpContext->completed()) {
        _setTrickleTimer();
        return;
    }
    // At an end the direction turns: three items without cycling are shown as 0, 1, 2, 1, 0.
    if (__goingForward ? !canForward : !canBackward) __goingForward = !__goingForward;
    __currentIndex += __goingForward ? 1 : -1;
    _pushSelectedIndexToBinding();
    auto context = _makeUIOpContextWithType(KRXCarouselViewUIOpTypeTrickle);
    pf::Weak<KRXCarouselView> weakThis(this);
    context->setCompletionBlock([weakThis](double preempted) {
        auto self = weakThis.strongRef();
        if (!self || !self->__isAutoAnimating) return;
        // A value of 0 leads straight into the next step, so that steps follow one another without
        // a pause; any other value waits for one timer interval first.
        if (preempted == 0)
            self->_trickleAnimation();
        else
            self->_setTrickleTimer();
    });
    _setUIOpContext(context);
}

// Activation and focus.

void KRXCarouselView::controlWasActivated() {
    GXControl::controlWasActivated();
    // The flag pairs each registration with one removal, even if activation is reported twice.
    if (!_observingFocus) {
        _observingFocus = true;
        notifications().addObserverSelectorNameObject(this, &KRXCarouselView::_focusChanged,
                                                      kGXControlFocusChangedNotification, this);
    }
    if (!isFocused()) _startAnimation();
}

void KRXCarouselView::controlWasDeactivated() {
    pf::Ref<KRXCarouselView> protectedThis(this);
    GXControl::controlWasDeactivated();
    _endEditingWithItemRemoved(false);
    _stopAnimation();
    // This comes after the end of editing, which installs an operation of its own that must not
    // outlive the activation.
    _setUIOpContext(nullptr);
    if (_observingFocus) {
        _observingFocus = false;
        notifications().removeObserverNameObject(this, kGXControlFocusChangedNotification, this);
    }
}

void KRXCarouselView::controlWasFocused() {
    GXControl::controlWasFocused();
    _stopAnimation();
    // Laid out again while editing, so that the UI delegate can show the item differently with and
    // without the focus.
    if (_editing) _setUIOpContext(_makeUIOpContextWithType(KRXCarouselViewUIOpTypeEditing));
}

void KRXCarouselView::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    if (!active()) return;
    _startAnimation();
    if (_editing) _setUIOpContext(_makeUIOpContextWithType(KRXCarouselViewUIOpTypeEditing));
}

void KRXCarouselView::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // An empty frame makes the next layout give the item its preferred bounds again, which may
    // depend on the new window size.
    for (auto& item : __presentedItems) item->setFrame({});
}

pf::Size KRXCarouselView::sizeThatFits(pf::Size size) const {
    // A width of 0 means no limit was given, and the screen's width is used.
    double width = size.width != 0 ? size.width : GXScreen::drawingBounds().size.width;
    double height = _preferredHeight > 0 ? KRXNormToHeight(_preferredHeight) : size.height;
    return {width, height};
}

void KRXCarouselView::_focusChanged(pf::Notification* notification) {
    (void)notification;
    GXControl* focused = focusedControl();
    // During editing the selection belongs to the item being moved and does not follow the focus.
    if (!focused || _editing) return;
    auto it = std::find_if(__presentedItems.begin(), __presentedItems.end(), [&](auto& i) { return i.get() == focused; });
    if (it == __presentedItems.end()) return;
    int32_t index = int32_t(it - __presentedItems.begin());
    // The focus reached another presented item by a way other than a step, so the selection
    // follows it. The delegate below is told even when the selection was already there.
    if (index != __currentIndex) {
        __currentIndex = index;
        _pushSelectedIndexToBinding();
        if (isOutsideFocusableRange(index)) setNeedsLayout();
    }
    if (_delegateFlagsHasDidFocusItemAtIndexPath)
        if (auto d = _delegate.strongRef()) d->carouselViewDidFocusItemAtIndex(*this, selectedIndex());
}

std::optional<std::string> KRXCarouselView::accessibilityRangeString() const {
    std::string format = GXLocalizedStringManager::accessibilityLocalizedStringForKey("indexAndTotal");
    // Without items the selected index is -1, which makes both numbers 0.
    return pf::format(format, int(selectedIndex() + 1), int(itemCount()));
}

// Content.

void KRXCarouselView::reload() {
    pf::Ref<KRXCarouselView> protectedThis(this);
    uint32_t n = itemCount();
    if (n > 0) {
        _bringCurrentIndexWithinFocusableRange();
        int32_t L = __presentedItemsRange.location;
        uint32_t f = __focusableRange.location;
        uint32_t m = __focusableRange.length;
        int32_t c = __currentIndex;
        const int32_t L0 = L, c0 = c;
        // The data shrank below the last focusable position, so the window slides back. With 5
        // items, range {1, 3} and position 2, a location of 6 becomes 1, which selects item 3.
        // When cycling, the mapping finds an item and the window stays.
        if (m > 0 && _mapPresentedItemsIndex(int64_t(L) + f + m - 1) < 0) {
            L = std::max(int32_t(n) - int32_t(f) - int32_t(m), 0);
            if (f + m > n) {
                // More focusable positions than items: the range is cut to the item count and
                // starts at 0.
                if (m > n) {
                    c = std::min(c - int32_t(f), int32_t(n) - 1);
                    f = 0;
                    m = n;
                } else {
                    // The range fits but starts too late. With 3 items and range {1, 3}, the
                    // excess of 1 moves the range to 0 and position 2 to 1.
                    uint32_t excess = f + m - n;
                    f -= excess;
                    c -= int32_t(excess);
                }
            }
        }
        // Length 0 makes the next layout fetch its controls anew, while the old ones stay listed
        // so that it can remove them.
        __presentedItemsRange = {L, 0};
        __focusableRange = {f, m};
        __currentIndex = c;
        if (L != L0 || c != c0) _pushSelectedIndexToBinding();
    }
    setAvoidsCursor(n == 0);
    // An unprocessed change of UI delegate will lay out the new data anyway, and a refresh in its
    // place would lose its type.
    if (!(__uiOpContext && __uiOpContext->type() == KRXCarouselViewUIOpTypeUIDelegateChanged && !__uiOpContext->processed()))
        _scheduleRefreshWithType(KRXCarouselViewUIOpTypeRefresh);
}

void KRXCarouselView::removeItemAtIndex(int32_t r) {
    auto source = _dataSource.strongRef();
    if (!source || !source->removesItems()) return;
    int32_t n = int32_t(itemCount());
    if (r < 0 || r >= n) return;
    pf::Ref<KRXCarouselView> protectedThis(this);
    // Noted before the removal changes what selectedIndex() answers.
    bool endsEditing = _editing && r == selectedIndex();
    int32_t p = _mapPresentedItemsIndex(__presentedItemsRange.location);
    if (p > r) {
        // The removed item lies before the window, so the same controls now stand for indexes one
        // lower. An item behind the window needs no change here.
        __presentedItemsRange.location -= 1;
    } else if (int64_t(r) - p < int64_t(__presentedItemsRange.length) && size_t(r - p) < __presentedItems.size()) {
        pf::Ref<GXControl> removed = __presentedItems[size_t(r - p)];
        __presentedItems.erase(__presentedItems.begin() + (r - p));
        __presentedItemsRange.length -= 1;
        // The focusable range gives up a position when it would reach past the remaining items.
        if (__focusableRange.location + __focusableRange.length > __presentedItemsRange.length && __focusableRange.length > 0)
            __focusableRange.length -= 1;
        // With three items presented and the last one current, a removal moves the current
        // position from 2 to 1.
        if (__currentIndex >= int32_t(__presentedItemsRange.length)) __currentIndex -= 1;
        auto context = _makeUIOpContextWithType(KRXCarouselViewUIOpTypeDelete);
        auto* info = static_cast<KRXCarouselViewUIOpTypeDeleteInfo*>(context->typeInfo());
        info->setDeletedItem(removed);
        info->setEndsEditing(endsEditing);
        // The control is no longer among the presented items, so the layout would not remove it;
        // this block does, once the operation has finished with it.
        context->setCleanUpBlock([removed] { removed->removeFromSuperview(); });
        _setUIOpContext(context);
    }
    source->carouselViewRemoveItemAtIndex(*this, uint32_t(r));
    _pushSelectedIndexToBinding();
    // Passing true keeps the delete operation current, which an editing operation would replace.
    if (endsEditing) _endEditingWithItemRemoved(true);
}

// Editing.

bool KRXCarouselView::beginEditing() {
    if (!_editing && _canEditSelectedItem()) _beginEditing();
    // Also true when editing was already under way.
    return _editing;
}

void KRXCarouselView::endEditing() {
    if (_editing) _endEditingWithItemRemoved(false);
}

bool KRXCarouselView::_canEditSelectedItem() {
    auto d = _delegate.strongRef();
    auto source = _dataSource.strongRef();
    if (!d || !source || !source->movesItems()) return false;
    // A delegate that gives no answer counts as refusing.
    return d->carouselViewCanEditItemAtIndex(*this, selectedIndex()).value_or(false);
}

void KRXCarouselView::_beginEditing() {
    if (_editing) return;
    _editing = true;
    auto context = _makeUIOpContextWithType(KRXCarouselViewUIOpTypeEditing);
    pf::Weak<KRXCarouselView> weakThis(this);
    // The item is looked up when the layout starts and not now, as the selection may have moved by
    // then.
    context->setPreProcessingBlock([weakThis] {
        if (auto self = weakThis.strongRef())
            if (GXControl* item = self->selectedItem()) item->setAvoidsCursor(true);
    });
    _setUIOpContext(context);
    if (auto d = _delegate.strongRef()) d->carouselViewWillBeginEditing(*this);
    if (auto* sayline = GXSayline::shared())
        sayline->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey("itemStartedEditMode"));
}

void KRXCarouselView::_endEditingWithItemRemoved(bool removed) {
    if (!_editing) return;
    _editing = false;
    // After a removal there is no edited item left to restore, and the delete operation already
    // covers the layout.
    if (!removed) {
        auto context = _makeUIOpContextWithType(KRXCarouselViewUIOpTypeEditing);
        pf::Weak<KRXCarouselView> weakThis(this);
        context->setCleanUpBlock([weakThis] {
            if (auto self = weakThis.strongRef())
                if (GXControl* item = self->selectedItem()) item->setAvoidsCursor(false);
        });
        _setUIOpContext(context);
    }
    if (auto d = _delegate.strongRef()) d->carouselViewDidEndEditing(*this);
    if (auto* sayline = GXSayline::shared())
        sayline->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey("itemEndedEditMode"));
}

bool KRXCarouselView::_handleRearrangeEvent(GXEvent& event) {
    if (event.value() != 1) return false;
    int32_t action = event.remoteAction();
    int32_t step = _stepForAction(action);
    bool forward = step > 0;
    bool backward = step < 0;
    if (!forward && !backward) return false;
    __goingForward = forward;
    int32_t a = selectedIndex();
    int32_t b = -1;
    // A moved item does not wrap round, even when the view cycles: the first cannot go back and
    // the last cannot go forward.
    if (backward && a >= 1 && _canGoBackward()) b = a - 1;
    if (forward && a + 1 < int32_t(itemCount()) && _canGoForward()) b = a + 1;
    if (b < 0) {
        GXSoundHandler::playSound(kSoundLimit);
        return true;
    }
    // The move before is still pending, so this press is counted and moves nothing.
    if (isEventOpPending()) {
        if (auto* info = eventInfo(__uiOpContext.get())) info->setSkipCount(info->skipCount() + 1);
        return true;
    }
    // t equal to a stands for a refusal. The delegate refuses only by an explicit false; no answer
    // lets the move go on.
    int32_t t = b;
    if (auto d = _delegate.strongRef())
        if (d->carouselViewCanMoveItemAtIndexToIndex(*this, a, b) == false) t = a;
    auto source = _dataSource.strongRef();
    // The source moves its data first, and the controls follow only if it reports success.
    if (t != a && source && source->carouselViewMoveItemAtIndexToIndex(*this, uint32_t(a), uint32_t(t))) {
        _moveControlAtIndexToIndex(a, t);
        return true;
    }
    GXSoundHandler::playSound(kSoundLimit);
    return true;
}

void KRXCarouselView::_moveControlAtIndexToIndex(int32_t from, int32_t to) {
    int32_t neighbour = __currentIndex + (to > from ? 1 : -1);
    if (neighbour < 0 || size_t(neighbour) >= __presentedItems.size()) {
        // A single position shows no neighbour to trade places with: show the data as it now
        // stands, with the moved item still selected at its new index.
        __currentIndex += to - from;
        _pushSelectedIndexToBinding();
        reload();
        return;
    }
    // The data has already changed places, so swapping the two controls makes them match again
    // without fetching. With position 2 moving forward, the controls at 2 and 3 trade places and 3
    // becomes current.
    std::swap(__presentedItems[size_t(__currentIndex)], __presentedItems[size_t(neighbour)]);
    __currentIndex = neighbour;
    _pushSelectedIndexToBinding();
    // An event operation animates the swap like an ordinary step and makes quick presses chain or
    // count in the same way.
    _setUIOpContext(_makeUIOpContextWithType(KRXCarouselViewUIOpTypeEvent));
}
