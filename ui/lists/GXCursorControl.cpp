/*
 * Keeps a cursor layer around the control at the end of the focus chain. Focus notices lead to
 * `_focusChanged`, which walks the chain and hands the result to `_trackFocusedControl`; that
 * swaps the tracked control and asks for layout, and `_updateCursorPositioning` then sizes and
 * places the layer. Changes of the tracked control's layer come back to the same positioning
 * through key-value observation. While a badge is copied here the control's own is made
 * transparent, so whoever stops tracking a control must give its badge its alpha back. The control
 * just left is kept as the previous one until a timer or the next focus change releases it.
 */
#include "ui/lists/GXCursorControl.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/MatchMoveAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXCursorLayer.h"
#include "ui/lists/GXRoundCursorLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// Which observed layer a change comes from.
int kTrackedContext = 0;
int kPreviousContext = 0;

// Two opposite corners are converted and then sorted, so a conversion that flips an axis still
// gives a positive size: corners landing at (10, 80) and (110, 50) give origin (10, 50) and size
// 100 by 30.
pf::Rect rectToControl(const pf::Rect& rect, const GXControl* from, const GXControl* to) {
    pf::Point a = from->convertPointToControl(rect.origin, to);
    pf::Point b = from->convertPointToControl(
        {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, to);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

pf::Point middle(const pf::Rect& rect) {
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

// Runs `change` with implicit animations off.
template <typename Change> void withoutAnimation(Change change) {
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    // `change` runs before this function returns, so callers may capture locals by reference, and
    // a return inside it still reaches the commit.
    change();
    pf::Transaction::commit();
}

}  // namespace

GXCursorControl::GXCursorControl() {
    setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    auto center = pf::NotificationCenter::defaultCenter();
    // The null object means notices from any control are heard; `_focusChanged` walks the chain
    // again whoever sent them.
    center->addObserverSelectorNameObject(this, &GXCursorControl::_focusChanged,
                                          kGXControlFocusChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &GXCursorControl::_focusChanged,
                                          kGXControlFocusCursorFrameChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &GXCursorControl::_badgeUpdated,
                                          kCursorTrackedBadgeUpdated, nullptr);
    // The cursor sits among the children of the parent whose focus it follows, so it must not take
    // that focus itself.
    setAcceptsFocus(false);
}

GXCursorControl::~GXCursorControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The tracked controls may outlive the cursor, so their layers must forget it here.
    stopObservingLayerOf(_trackedControl.get());
    stopObservingLayerOf(_previousTrackedControl.get());
    if (_removePreviousBadgeTimer) _removePreviousBadgeTimer->invalidate();
}

void GXCursorControl::observeLayerOf(GXControl* control) {
    if (!control) return;
    // The context depends on which member holds the control, so the control must be stored as
    // tracked before this is called for it. The handler tells the layers apart by comparing them
    // and does not read the context.
    void* context = control == _trackedControl.get() ? &kTrackedContext : &kPreviousContext;
    for (const char* key : {"bounds", "position"})
        control->layer()->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this),
                                                              key, 0, context);
}

void GXCursorControl::stopObservingLayerOf(GXControl* control) {
    if (!control) return;
    for (const char* key : {"bounds", "position"})
        control->layer()->removeObserverForKeyPath(this, key);
}

void GXCursorControl::observeValueForKeyPathOfObjectChangeContext(const std::string&,
                                                                  pf::Object* object,
                                                                  const pf::Value&, void*) {
    // A change of the tracked layer repositions cursor and badge copy together; a change of the
    // previous layer moves only the copy left behind.
    if (_trackedControl && object == _trackedControl->layer()) _updateCursorPositioning();
    else if (_previousTrackedControl && object == _previousTrackedControl->layer())
        _updateMyBadge(_previousBadge, _previousTrackedControl.get());
}

// MARK: Properties

void GXCursorControl::setCursorStyle(int32_t style) {
    if (style == _style) return;
    _style = style;
    // Without a layer there is nothing to rebuild: the stored style is used when `_addCursor` next
    // makes one. A tracked control that wants the round cursor overrides it.
    if (!_cursorLayer) return;
    _removeCursor();
    _updateCursorPositioningWithoutAnimation();
}

void GXCursorControl::setCursorInactive(bool inactive) {
    if (inactive == _cursorInactive) return;
    _cursorInactive = inactive;
    _removeCursor();
    if (_badge) {
        _badge->removeFromSuperview();
        _badge = nullptr;
    }
    if (inactive) return;
    // Focus changes were ignored while inactive, so the tracked control may be out of date; it is
    // found again before the layer is made, since `_addCursor` picks the shape from it.
    _focusChanged(nullptr);
    withoutAnimation([&] {
        _addCursor();
        _updateCursorPositioning();
    });
}

void GXCursorControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // A walk made without a superview does nothing, so this one catches up with the focus.
    _focusChanged(nullptr);
}

void GXCursorControl::layoutSubcontrols() { _updateCursorPositioning(); }

void GXCursorControl::setAlpha(double alpha) {
    GXHorizontalSegmentedWidget* tracked = _trackedControl ? _trackedControl->badge() : nullptr;
    GXHorizontalSegmentedWidget* previous =
        _previousTrackedControl ? _previousTrackedControl->badge() : nullptr;
    // With no badge to exchange, the change goes straight to the base class and is free to
    // animate.
    if (!tracked && !previous) {
        GXControl::setAlpha(alpha);
        return;
    }
    if (alpha != 0) {
        // The copies above the cursor stand in for the controls' own badges.
        withoutAnimation([&] {
            if (tracked) tracked->setAlpha(0);
            if (previous) previous->setAlpha(0);
            GXControl::setAlpha(alpha);
        });
        return;
    }
    // On the way out the controls' own badges become visible again before the cursor hides with
    // its copies.
    if (tracked) tracked->setAlpha(1);
    if (previous) previous->setAlpha(1);
    GXControl::setAlpha(0);
}

pf::Ref<pf::Object> GXCursorControl::preferredActionForKey(std::string_view key) {
    // Only opacity gets a fade of its own, 0.15 seconds long; other keys keep the base class's
    // action.
    if (key != "opacity") return GXControl::preferredActionForKey(key);
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setDuration(0.15);
    fade->setTimingFunction(pf::TimingFunction::easeOut());
    return fade;
}

// MARK: Following the focus

void GXCursorControl::_focusChanged(pf::Notification*) {
    if (_cursorInactive) return;
    GXControl* parent = superview();
    if (!parent) return;
    GXControl* control = parent->focusedControl();
    // Descends until a control has no focused child or avoids the cursor. From a screen through a
    // list to a row, the row is tracked; if the list avoids the cursor, the walk stops at the
    // list.
    while (control && !control->avoidsCursor()) {
        GXControl* next = control->focusedControl();
        if (!next) break;
        control = next;
    }
    _trackFocusedControl(control == parent ? nullptr : control);
}

void GXCursorControl::_badgeUpdated(pf::Notification* notification) {
    pf::Object* sender = notification ? notification->object() : nullptr;
    if (!sender) return;
    if (sender == _trackedControl.get()) _updateMyBadge(_badge, _trackedControl.get());
    else if (sender == _previousTrackedControl.get())
        _updateMyBadge(_previousBadge, _previousTrackedControl.get());
}

void GXCursorControl::_trackFocusedControl(GXControl* control) {
    // Holds the cursor alive for the whole call, whatever the changes below release.
    pf::Ref<GXCursorControl> protectedThis(this);
    if (control != _trackedControl.get()) {
        // Must come before `_trackedControl` changes, because it compares the new control with the
        // old one. Emptying the previous slot next makes room for the control being left, so
        // tracked and previous are never the same control.
        _resolveCursorStyleForControl(control);
        _removePreviousTrackedControl();
        pf::Ref<GXControl> old = std::move(_trackedControl);
        if (old) stopObservingLayerOf(old.get());
        if (old && old->badge()) {
            _previousTrackedControl = old;
            observeLayerOf(old.get());
            // The copy of the old badge stays while the cursor glides away from it.
            std::swap(_previousBadge, _badge);
            if (_badge) {
                _badge->removeFromSuperview();
                _badge = nullptr;
            }
            if (_removePreviousBadgeTimer) _removePreviousBadgeTimer->invalidate();
            // With the fallback of 0.25 the timer runs 0.7 * 0.25 = 0.175 seconds, so the old copy
            // goes before a full animation duration has passed. The block holds the cursor weakly,
            // so the timer does not keep it alive.
            double duration = _cursorLayer ? _cursorLayer->animationDuration() : 0.25;
            pf::Weak<GXCursorControl> weak(this);
            _removePreviousBadgeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                0.7 * duration, false, [weak](pf::Timer*) {
                    if (auto cursor = weak.strongRef()) cursor->_removePreviousBadgeTimerFired();
                });
        }
        _trackedControl = pf::Ref<GXControl>(control);
        if (control) {
            // This follows the release of the previous control on purpose: when focus returns to
            // that control, the release has just made its badge visible and it has to be hidden
            // again.
            if (GXHorizontalSegmentedWidget* badge = control->badge()) badge->setAlpha(0);
            observeLayerOf(control);
        }
    }
    // Changing to the round cursor drops the current copy, so the one for the control just left
    // may have to be made anew here.
    _updateMyBadge(_previousBadge, _previousTrackedControl.get());
    setNeedsLayout();
    // A parent that lost the focus may no longer lay out (its screen is covered); the cursor
    // fades where it stands at once.
    if (GXControl* parent = superview(); parent && !parent->isFocused()) _updateCursorPositioning();
}

void GXCursorControl::_resolveCursorStyleForControl(GXControl* control) {
    bool newRound = control && control->usesRoundCursor();
    bool oldRound = _trackedControl && _trackedControl->usesRoundCursor();
    // The layer is replaced only when the need for a round one changes; between two controls of
    // the same kind it stays and can glide. After a removal, the next positioning creates the
    // layer in the configured style.
    if (newRound && !oldRound) _addCursorForStyle(kRoundStyle);
    else if (oldRound && !newRound) _removeCursor();
}

void GXCursorControl::_removePreviousTrackedControl() {
    if (!_previousTrackedControl) return;
    // Undoes the hiding done when the control was tracked. An empty slot returns early, so the
    // timer and a focus change may both call this.
    if (GXHorizontalSegmentedWidget* badge = _previousTrackedControl->badge()) badge->setAlpha(1);
    stopObservingLayerOf(_previousTrackedControl.get());
    _previousTrackedControl = nullptr;
    if (_previousBadge) {
        _previousBadge->removeFromSuperview();
        _previousBadge = nullptr;
    }
}

void GXCursorControl::_removePreviousBadgeTimerFired() {
    _removePreviousBadgeTimer = nullptr;
    _removePreviousTrackedControl();
}

// MARK: The cursor layer

void GXCursorControl::_removeCursor() {
    if (!_cursorLayer) return;
    _cursorLayer->removeFromSuperview();
    _cursorLayer = nullptr;
}

void GXCursorControl::_addCursor() {
    bool round = _trackedControl && _trackedControl->usesRoundCursor();
    _addCursorForStyle(round ? kRoundStyle : _style);
}

void GXCursorControl::_addCursorForStyle(int32_t style) {
    _removeCursor();
    // The new layer is added on top of the existing children, so the current copy is dropped and
    // `_updateMyBadge` later inserts a fresh one above it.
    if (_badge) {
        _badge->removeFromSuperview();
        _badge = nullptr;
    }
    if (_cursorInactive) return;
    switch (style) {
    case kTextEntryStyle:
        _cursorLayer = pf::make<GXTextEntryCursorLayer>();
        break;
    case kRoundStyle:
        _cursorLayer = pf::make<GXRoundCursorLayer>();
        break;
    case kWideHaloStyle:
        _cursorLayer = pf::make<GXStandardCursorLayer>();
        _cursorLayer->setHaloPercentage(13.0 / 180.0);
        break;
    default:
        _cursorLayer = pf::make<GXStandardCursorLayer>();
        break;
    }
    addSubview(_cursorLayer);
}

void GXCursorControl::_updateCursorPositioningWithoutAnimation() {
    withoutAnimation([&] { _updateCursorPositioning(); });
}

void GXCursorControl::_updateCursorPositioning() {
    if (_cursorInactive) return;
    GXControl* parent = superview();
    // The cursor shows only while its parent is focused and something is tracked. The layer is
    // kept, merely transparent, so it can resume from the same place.
    if (!parent || !parent->isFocused() || !_trackedControl) {
        // The cursor fades where it stands.
        if (_cursorLayer) _cursorLayer->setAlpha(0);
        return;
    }
    // Keeps the control alive through the calls below, even if one of them changes
    // `_trackedControl`.
    pf::Ref<GXControl> tracked = _trackedControl;
    pf::Rect frame = tracked->focusCursorFrame();
    pf::Size size{0, 0};
    if (tracked->avoidsCursor()) {
        // In this mode the layer is removed altogether, and a later control that accepts the
        // cursor gets a new one.
        if (_cursorTrackingDisabledWhenAvoidsCursor) {
            if (_cursorLayer) _cursorLayer->setHidden(true);
            _removeCursor();
            return;
        }
        if (!_cursorLayer) {
            // A new layer is made transparent without animation, so that it does not appear for a
            // moment before fading. The inactive case has already returned, so `_addCursor` does
            // create a layer here.
            withoutAnimation([&] {
                _addCursor();
                _cursorLayer->setAlpha(0);
            });
        } else {
            _cursorLayer->setAlpha(0);
        }
        // Hidden, the cursor shrinks into the control's centre.
    } else {
        if (!_cursorLayer) _addCursor();
        if (!_cursorLayer) return;
        _cursorLayer->setCornerRadius(tracked->preferredCursorRadius());
        // The halo is added once to each dimension, half of it falling on either side of the
        // centre. With a fraction of 0.0625, an interface 720 high and no adjustment it is 45, and
        // a frame of 200.5 by 100 becomes 246 by 145 after rounding up.
        double halo = GXWindow::interfaceFrame().size.height * _cursorLayer->haloPercentage() +
                      KRXNormToWidth(tracked->focusCursorHaloAdjutment());
        if (tracked->usesRoundCursor())
            halo += KRXNormToWidth(tracked->roundFocusCursorHaloAdjustment());
        _cursorLayer->setAlpha(1);
        size = {std::ceil(frame.size.width + halo), std::ceil(frame.size.height + halo)};
    }
    // Done once the layer exists, because creating a layer discards the copy and the new copy is
    // inserted relative to it.
    _updateMyBadge(_badge, tracked.get());

    pf::Rect bounds{0, 0, size.width, size.height};
    GXControl* frameSpace = tracked->superview();
    // The cursor frame is read in the coordinates of the control's superview; without a superview
    // it is taken as it stands.
    pf::Point centre = frameSpace ? frameSpace->convertPointToControl(middle(frame), this)
                                  : middle(frame);
    centre = GXPixelAlignedPosition(centre, bounds, anchorPoint());
    // Compared before the new values are set, so the layer is laid out again only when its
    // geometry really changes.
    bool moved = _cursorLayer->bounds() != bounds || _cursorLayer->center() != centre;
    _cursorLayer->setBounds(bounds);
    _cursorLayer->setCenter(centre);
    if (moved) _cursorLayer->setNeedsLayout();
}

// MARK: Badge copies

void GXCursorControl::_updateMyBadge(pf::Ref<GXHorizontalSegmentedWidget>& copy,
                                     GXControl* control) {
    GXHorizontalSegmentedWidget* badge = control ? control->badge() : nullptr;
    // A control without a badge, or no control at all, clears the caller's slot, so this same call
    // both creates and removes copies.
    if (!badge) {
        if (copy) copy->removeFromSuperview();
        copy = nullptr;
        return;
    }
    if (!copy) {
        copy = pf::make<GXHorizontalSegmentedWidget>();
        const auto& children = subviews();
        auto at = std::find(children.begin(), children.end(), _cursorLayer);
        // The copy goes directly above the cursor: with the cursor at 0 and the previous copy at
        // 1, it is inserted at 1 and the previous copy moves to 2. Without a cursor it goes on
        // top.
        size_t index = at == children.end() ? children.size() : size_t(at - children.begin()) + 1;
        insertSubviewAtIndex(copy, index);
    }
    copy->setAttributedString(pf::Ref<pf::AttributedString>(badge->attributedString()));
    copy->setLeftImageCenterImageRightImage(pf::Ref<KRXImage>(badge->leftImage()),
                                            pf::Ref<KRXImage>(badge->centerImage()),
                                            pf::Ref<KRXImage>(badge->rightImage()));
    pf::Rect badgeFrame = badge->frame();
    // A badge that has no frame yet gives no place to copy; the contents are already updated and
    // the position waits for a later call.
    if (badgeFrame == pf::Rect{}) return;
    pf::Rect here = rectToControl(badgeFrame, control, this);
    copy->setBounds({0, 0, here.size.width, here.size.height});
    copy->setCenter(middle(here));
    // The animation takes the middle of the badge in the badge layer's own coordinates, so the
    // copy keeps to it between calls. One point carries only a position; the size comes from the
    // bounds set above.
    auto follow = pf::MatchMoveAnimation::animation();
    follow->setSourceLayer(badge->layer());
    pf::Rect badgeBounds = badge->bounds();
    follow->setSourcePoints({middle(badgeBounds)});
    copy->addAnimationForKey(follow, "MatchMove");
}
