/*
 * Slides one content control inside a fixed window so that the focused control stays in view, and
 * dresses the edges the content runs past. Focus changes, layout and explicit scroll calls all end
 * in _setPlanePosition, which limits the target, moves the content's centre and then refreshes the
 * edge fades. The move animates through the "position" action that setAnimationMode installs on
 * the content, and that action reports to a delegate which turns overlapping animations into one
 * start and one end announcement. Vertical coordinates grow upward, so content with a negative
 * origin runs past the bottom edge.
 */
#include "ui/controls/GXScrollControl.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/GradientLayer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXScreen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kScrollFadeAnimationKey = "ScrollFadeAnimation";
constexpr const char* kAutoScrollingKey = "TouchEvent_AutoScrolling";
constexpr uint32_t kNetworkRemoteSource = 3;

// Runs `change` in a transaction of its own, its implicit animations off when asked.
template <typename Change> void inTransaction(bool disableActions, Change change) {
    pf::Transaction::begin();
    // _animatingPositionChange reads this flag back, so work run with actions off also skips the
    // widening of the visible area and adds or removes fades at once.
    pf::Transaction::setDisableActions(disableActions);
    change();
    pf::Transaction::commit();
}

pf::Rect convertRect(const pf::Rect& rect, const GXControl& from, const GXControl& to) {
    return from.layer()->convertRectToLayer(rect, to.layer());
}

}  // namespace

// Counts the running scroll animations and announces each burst's start and end.
class ScrollAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit ScrollAnimationDelegate(GXScrollControl* scroll) : _scroll(scroll) {}
    bool scrolling() const { return _animationBalance > 0; }
    void clearScroll() { _scroll = nullptr; }

    void animationDidStart(pf::Animation&) override {
        if (!_scroll) return;
        if (!_burstOpen) {
            _burstOpen = true;
            pf::Ref<GXScrollControl> scroll(_scroll);
            scroll->_scrollingInitiated();
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                kGXScrollControlScrollInitiated, scroll.get());
        }
        // Counted after the announcement, so scrolling() is still false while observers of the
        // start run. It is false again by the time the end is announced.
        ++_animationBalance;
    }

    void animationDidStopFinished(pf::Animation&, bool finished) override {
        if (!_scroll) return;
        // Moves may overlap, and only the stop that brings the count to zero can end the burst.
        if (--_animationBalance > 0) return;
        // A move that replaces a running one stops it first; the burst goes on with the new one.
        if (_scroll->_replacingMove()) return;
        _burstOpen = false;
        // Holds the control through the callbacks below, since an observer could drop the last
        // other reference to it.
        pf::Ref<GXScrollControl> scroll(_scroll);
        // An interrupted last move keeps its widened visible area; only one that ran to its end
        // shrinks it.
        if (finished) scroll->_minimizeVisiblePlaneArea();
        scroll->_scrollingCompleted();
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            kGXScrollControlScrollCompleted, scroll.get());
    }

private:
    ~ScrollAnimationDelegate() override = default;

    // Not owned: the control holds this delegate, so a counted reference back would form a cycle.
    // The control's destructor clears it, and later callbacks return early.
    GXScrollControl* _scroll;
    int32_t _animationBalance = 0;
    // Kept apart from the count, which touches zero when one move replaces another although the
    // burst is still going on.
    bool _burstOpen = false;
};

// The edge overlay.

KRXScrollFade::KRXScrollFade(int32_t orientation)
    : GXControl(pf::Ref<PFLayer>(pf::GradientLayer::layer())), _orientation(orientation) {
    auto* gradient = static_cast<pf::GradientLayer*>(layer());
    PFColor* page = GXColorPageBackground();
    // The clear end keeps the page's red, green and blue, so only the opacity changes along the
    // gradient.
    gradient->setColors(pf::Value::array(
        {pf::Value(pf::Ref<PFColor>(page)),
         pf::Value(PFColor::colorWithRGBA(page->red(), page->green(), page->blue(), 0))}));
    // Indexed by orientation, from the solid edge to the clear side. Orientation 0 runs from y 1
    // at the top down to y 0, and 2 runs the other way.
    static const pf::Point starts[] = {{0, 1}, {1, 1}, {0, 0}, {0, 1}};
    static const pf::Point ends[] = {{0, 0}, {0, 1}, {0, 1}, {1, 1}};
    // Guards the table reads; any other orientation leaves the layer's own start and end points.
    if (orientation >= 0 && orientation <= 3) {
        gradient->setStartPoint(starts[orientation]);
        gradient->setEndPoint(ends[orientation]);
    }
}

KRXScrollFade::~KRXScrollFade() = default;

// The scroll control.

GXScrollControl::GXScrollControl() : _animationDelegate(pf::make<ScrollAnimationDelegate>(this)) {
    setAcceptsFocus(true);
    // There is no content yet, so this records the mode only; setContent installs the matching
    // action.
    setAnimationMode(0);
    setScrollDirection(1);
    setConstrainAllContentToEdges(true);
}

pf::Ref<GXScrollControl> GXScrollControl::scrollControl() { return pf::make<GXScrollControl>(); }

GXScrollControl::~GXScrollControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The content may outlive this control, so the observation has to be taken back here.
    if (_content) _content->layer()->removeObserverForKeyPath(this, "bounds");
    _animationDelegate->clearScroll();
}

void GXScrollControl::setContent(pf::Ref<GXControl> content) {
    if (_content) {
        // Must come before _content is replaced, or the removal would go to the new content and
        // the old one would keep its observer.
        _content->layer()->removeObserverForKeyPath(this, "bounds");
        _content->removeFromSuperview();
    }
    _content = std::move(content);
    if (_content) {
        _content->layer()->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this),
                                                               "bounds", 0, nullptr);
        // Index 0 puts the content beneath the edge fades, which are added as later subviews.
        insertSubviewAtIndex(_content, 0);
    }
    // The move animation lives in the content's actions, so new content needs the current mode
    // applied again.
    setAnimationMode(_mode);
    // With both flags cleared, the next layout places the new content without animation and starts
    // it at its top unless focus decides otherwise.
    _scrollPointSet = false;
    _contentLayoutDone = false;
}

void GXScrollControl::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath,
                                                                  pf::Object*, const pf::Value&,
                                                                  void*) {
    if (keyPath == "bounds") setNeedsLayout();
}

void GXScrollControl::setScrollDirection(int32_t direction) {
    // The value is used as bits, 1 for vertical and 2 for horizontal, so 3 is both. Anything
    // outside 0 to 3 is ignored and the old direction stays.
    if (direction >= 0 && direction <= 3) _scrollDirection = direction;
}

void GXScrollControl::setAnimationMode(int32_t mode) {
    _mode = mode;
    if (!_content) return;
    // Starts from the actions the content already has, so entries under other keys survive.
    pf::Value actions = _content->actions().isDictionary() ? _content->actions() : pf::Value::dictionary();
    // Without this action no move reports to the delegate, so in mode 2 scrolling() doesn't see
    // the moves and the end has to be announced by gxEventAction.
    if (mode == 2) {
        actions.removeObjectForKey("position");
    } else {
        auto move = PFBasicAnimation::animationWithKeyPath("position");
        move->setFillMode(pf::FillMode::Backwards);
        move->setDelegate(pf::IRef<pf::AnimationDelegate>(_animationDelegate));
        switch (mode) {
            case 0:
                move->setTimingFunction(pf::TimingFunction::easeInEaseOut());
                move->setDuration(0.3);
                break;
            case 1:
                move->setTimingFunction(pf::TimingFunction::linear());
                move->setDuration(0.3);
                break;
            case 3:
                move->setTimingFunction(pf::TimingFunction::easeOut());
                move->setDuration(0.6);
                break;
            default: break;
        }
        actions.setObjectForKey(pf::Value(move), "position");
    }
    _content->setActions(actions);
}

void GXScrollControl::setFollowsFocus(bool follows) {
    _followsFocus = follows;
    updateFocusObservation();
    _updateScrollPositionForFocus();
}

void GXScrollControl::setEdgeFadePercentage(float percentage) {
    float clamped = std::clamp(percentage, 0.0f, 1.0f);
    if (clamped == _edgeFadePercent) return;
    _edgeFadePercent = clamped;
    _updateEdgeFading();
}

void GXScrollControl::setUseRealMasks(bool use) {
    if (use == _useRealMasks) return;
    _useRealMasks = use;
    _updateEdgeFading();
}

void GXScrollControl::scrollToPoint(pf::Point point) {
    // Set only when the content really moved. Until then each layout may put the content back to
    // its top.
    if (_setPlanePosition(point)) _scrollPointSet = true;
}

void GXScrollControl::scrollToRect(const pf::Rect& rect) {
    scrollToPoint({rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2});
}

void GXScrollControl::scrollToControl(GXControl* control) {
    if (!control) return;
    // A control with no size has probably not been laid out, and its centre would be meaningless,
    // so layout runs first.
    if (control->bounds().size == pf::Size()) layoutSubcontrols();
    pf::Point point;
    if (_content) point = _content->convertPointFromControl(control->center(), control->superview());
    scrollToPoint(point);
}

void GXScrollControl::_scrollPointFromControl(pf::Point point, GXControl& control) {
    if (!_content) return scrollToPoint({});
    scrollToPoint(_content->convertPointFromControl(point, &control));
}

void GXScrollControl::_scrollRectFromControl(const pf::Rect& rect, GXControl& control) {
    pf::Rect inContent = rect;
    if (&control != _content.get()) inContent = _content ? convertRect(rect, control, *_content) : pf::Rect();
    scrollToRect(inContent);
}

bool GXScrollControl::scrolling() const { return _animationDelegate->scrolling(); }
// Mode 2 moves run no counted animation, so the mode itself stands in for scrolling() there.
bool GXScrollControl::autoScrolling() const { return _repeatActive && (scrolling() || _mode == 2); }

void GXScrollControl::scrollingCompleted() {
    if (_autoChangeAnimationModes && _mode != 0) setAnimationMode(0);
}

void GXScrollControl::controlWasActivated() {
    GXControl::controlWasActivated();
    updateFocusObservation();
}

void GXScrollControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    updateFocusObservation();
}

double GXScrollControl::positionOnAxis(double p, double halfScroller, double halfPlane,
                                       double extent) const {
    // Puts p in the middle of the window. With a window of 100 and a plane of 300, p = 150 gives
    // 50 + 150 - 150 = 50, the window's centre.
    double c = halfScroller + halfPlane - p;
    if (_constrainAllContentToEdges && c > halfPlane) c = halfPlane;
    // Applied last, so it wins when the two limits conflict. A plane of 60 in a window of 100 is
    // first held to 30, then raised to 70, which pins short content to the top. For a plane of
    // 300, p = 280 gives -80 and is held at -50.
    if (c < extent - halfPlane) c = extent - halfPlane;
    return c;
}

bool GXScrollControl::_animatingPositionChange() const {
    return _mode != 2 && !pf::Transaction::disableActions();
}

void GXScrollControl::enlarge(double moved, float& grownSide, float& shrunkSide, double extent) {
    // With an extent of 100 the cap is 200: a move of 40.2 counts as 41 and takes a side from 180
    // to 200, not 221. A move of -40.2 rounds to -40 and adds 40 to the other side.
    double d = std::ceil(moved);
    double cap = std::ceil(2 * extent);
    if (d > 0)
        grownSide = float(std::min(cap, grownSide + d));
    else
        shrunkSide = float(std::min(cap, shrunkSide - d));
}

bool GXScrollControl::_setPlanePosition(pf::Point point) {
    if (!_content) return false;
    pf::Size size = bounds().size;
    pf::Size plane = _content->bounds().size;
    if (plane.width == 0 && plane.height == 0) return false;
    // Half the plane's size means an origin of zero, which is what an axis that does not scroll
    // keeps.
    pf::Point centre{plane.width / 2, plane.height / 2};
    if (_scrollDirection & 1)
        centre.y = positionOnAxis(point.y, size.height / 2, plane.height / 2, size.height);
    if (_scrollDirection & 2)
        centre.x = positionOnAxis(point.x, size.width / 2, plane.width / 2, size.width);
    // Runs after the edge limits, so an adjuster may place the content beyond them. Pixel
    // alignment still follows.
    if (_scrollPointAdjuster) centre = _scrollPointAdjuster(*this, centre);
    centre = GXPixelAlignedPosition(centre, _content->bounds(), _content->anchorPoint());
    pf::Point old = _content->center();
    // Compared after alignment, so a shift too small to change the aligned position is no move: no
    // animation starts and nobody is notified.
    if (old == centre) return false;
    // Setting the centre can stop the running animation before the new one starts. The flag tells
    // the delegate not to take that stop for the end of the burst.
    _replacing = true;
    _content->setCenter(centre);
    _replacing = false;
    if (_animatingPositionChange() && _scrollPointSet) {
        if (_scrollDirection & 2) enlarge(centre.x - old.x, _extraLeftSpace, _extraRightSpace, size.width);
        // When the content moves up, the part just left lies above the new window, so the top
        // space grows to keep it counted as visible while it slides out.
        if (_scrollDirection & 1) enlarge(centre.y - old.y, _extraTopSpace, _extraBottomSpace, size.height);
    }
    _content->visibleScrollRectChanged();
    _updateEdgeFading();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        kGXControlFocusCursorFrameChangedNotification, this);
    return true;
}

bool GXScrollControl::_updateScrollPositionForFocus() {
    if (!_followsFocus || !_content) return false;
    GXControl* target = _content.get();
    // Follows the focus chain down, falling back to each control's initial focus, and stops early
    // at a control that asks to be scrolled to as a whole.
    while (true) {
        GXControl* next = target->focusedControl();
        if (!next) next = target->initialFocus();
        if (!next) break;
        target = next;
        if (next->avoidsCursor() || next->inhibitsScrollFocusForChildren() ||
            next->hasFocusScrollPriority())
            break;
    }
    // Still being at the content means nothing inside it has or would take focus.
    if (!target->superview() || target == _content.get() || target->bounds().size == pf::Size())
        return false;
    pf::Point p = _content->convertPointFromControl(target->center(), target->superview());
    scrollToPoint({std::round(p.x), std::round(p.y)});
    // True even if the content was already in place, so layout knows that focus decided the
    // position and does not reset it to the top.
    return true;
}

void GXScrollControl::updateFocusObservation() {
    bool observe = _followsFocus && active();
    // Called from activation, deactivation and setFollowsFocus, so an unchanged state must not
    // register or remove twice.
    if (observe == _observingFocus) return;
    _observingFocus = observe;
    auto center = pf::NotificationCenter::defaultCenter();
    if (observe)
        center->addObserverSelectorNameObject(this, &GXScrollControl::_focusChanged,
                                              kGXControlFocusChangedNotification, nullptr);
    else
        center->removeObserverNameObject(this, kGXControlFocusChangedNotification, nullptr);
}

void GXScrollControl::_focusChanged(pf::Notification* notification) {
    auto* changed = dynamic_cast<GXControl*>(notification->object());
    // The observer is registered for any sender, so this walk up the superviews picks out changes
    // inside this control. An object that is not a control gives null and skips the loop.
    for (GXControl* control = changed; control; control = control->superview()) {
        if (control != this) continue;
        inTransaction(!_contentLayoutDone, [&] { _updateScrollPositionForFocus(); });
        return;
    }
}

void GXScrollControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    if (!_content) return;
    pf::Size fitted = _content->sizeThatFits(bounds().size);
    pf::Rect frame{_content->frame().origin, fitted};
    if (frame != _content->frame()) _content->setNeedsLayout();
    // Resizing at a fixed origin also shifts the centre, which would otherwise set off the scroll
    // animation.
    inTransaction(true, [&] { _content->setFrame(frame); });
    bool scrolled = false;
    // A running scroll is left alone, because repositioning with actions off would cut it short.
    if (!scrolling()) inTransaction(true, [&] { scrolled = _updateScrollPositionForFocus(); });
    // Calls _setPlanePosition directly so that _scrollPointSet stays false, and later layouts keep
    // the top in place until a real scroll happens. The content's full height as the point is
    // limited to its top edge.
    if (!_scrollPointSet && !scrolled)
        inTransaction(true, [&] { _setPlanePosition({0, _content->bounds().size.height}); });
    inTransaction(!_contentLayoutDone, [&] { _updateEdgeFading(); });
    _contentLayoutDone = true;
}

pf::Rect GXScrollControl::_visibleRectOfControl(GXControl& control) {
    if (!_content) return {};
    pf::Rect visible = convertRect(bounds(), *this, *_content);
    if (_scrollDirection & 1) {
        visible.size.height += _extraTopSpace + _extraBottomSpace;
        // The origin drops by the bottom space while the height grows by both. A window at 100
        // with height 300 and 50 extra on each side becomes 50 to 450.
        visible.origin.y -= _extraBottomSpace;
    }
    if (_scrollDirection & 2) {
        visible.size.width += _extraLeftSpace + _extraRightSpace;
        visible.origin.x -= _extraLeftSpace;
    }
    GXControl* parent = control.superview();
    pf::Rect frame = parent ? convertRect(control.frame(), *parent, *_content) : control.frame();
    pf::Rect shown = visible.intersection(frame);
    if (shown.isNull() || shown.size.width <= 0 || shown.size.height <= 0) return {};
    // The caller gets the visible part in the control's own coordinates, or an empty rectangle
    // when nothing shows.
    shown = convertRect(shown, *_content, control);
    if (shown.size.width == 0 || shown.size.height == 0) return {};
    return shown;
}

void GXScrollControl::_minimizeVisiblePlaneArea() {
    // Leaves a third of the window's height as margin above and below: 720 gives 240 each.
    _extraTopSpace = _extraBottomSpace = float(std::floor(bounds().size.height / 3));
    _extraLeftSpace = _extraRightSpace = 0;
    if (_content) _content->visibleScrollRectChanged();
}

GXFadeMaskLayer* GXScrollControl::_fadeMaskForBounds(pf::Size size) {
    if (!_mask) {
        _mask = pf::make<GXFadeMaskLayer>();
        layer()->setMask(pf::Ref<PFLayer>(_mask->layer()));
    }
    _mask->setFrame({0, 0, size.width, size.height});
    return _mask.get();
}

void GXScrollControl::_attemptToRemoveFadeMask() {
    if (!_mask) return;
    // One mask serves all four edges, so it stays while any of them still has an extent.
    if (_mask->topFadeHeight() || _mask->bottomFadeHeight() || _mask->leftFadeWidth() ||
        _mask->rightFadeWidth())
        return;
    layer()->setMask(nullptr);
    _mask = nullptr;
}

void GXScrollControl::_transitionFadeToPresent(GXControl& fade, bool present) {
    bool animated = _animatingPositionChange();
    if (present) {
        if (animated) {
            auto appear = PFBasicAnimation::animationWithKeyPath("opacity");
            appear->setFromValue(pf::Value(0.0));
            appear->setToValue(pf::Value(1.0));
            appear->setDuration(0.3);
            fade.addAnimationForKey(appear, kScrollFadeAnimationKey);
        }
        addSubview(pf::Ref<GXControl>(&fade));
        return;
    }
    if (!animated) {
        fade.removeFromSuperview();
        return;
    }
    auto vanish = PFBasicAnimation::animationWithKeyPath("opacity");
    // Starts from the opacity on screen, so a fade caught halfway through appearing does not jump.
    vanish->setFromValue(pf::Value(fade.layer()->presentationLayer()->opacity()));
    vanish->setToValue(pf::Value(0.0));
    vanish->setDuration(0.3);
    // Sets the lasting value to zero, so the fade cannot flash back between the animation's end
    // and its removal.
    fade.setAlpha(0);
    // updateEdge drops its own reference right after this call; the end handler's copy keeps the
    // fade alive until it is removed.
    pf::Ref<GXControl> keep(&fade);
    vanish->setDelegate(pf::IRef<pf::AnimationDelegate>(KRXBlockAnimationDelegate::initWithEndHandler(
        [keep](pf::Animation&, bool) { keep->removeFromSuperview(); })));
    fade.addAnimationForKey(vanish, kScrollFadeAnimationKey);
}

void GXScrollControl::updateEdge(pf::Ref<GXControl>& fade, bool overflowed, bool fadesAtAll,
                                 int32_t orientation, const pf::Rect& frame,
                                 void (GXFadeMaskLayer::*setExtent)(float), float extent) {
    pf::Size size = this->frame().size;
    if (overflowed && fadesAtAll) {
        if (_useRealMasks) {
            (_fadeMaskForBounds(size)->*setExtent)(extent);
        } else {
            if (!fade) {
                fade = pf::make<KRXScrollFade>(orientation);
                _transitionFadeToPresent(*fade, true);
            }
            fade->setFrame(frame);
        }
        return;
    }
    // Clears whichever form this edge was using, mask extent or overlay, whatever the current
    // setting is.
    if (_mask) {
        (_mask.get()->*setExtent)(0);
        _attemptToRemoveFadeMask();
    }
    if (fade) {
        _transitionFadeToPresent(*fade, false);
        fade = nullptr;
    }
}

void GXScrollControl::updateClipping(bool overflowed) {
    pf::Rect f = frame();
    // A control that fills the screen is already cut off by the screen's edge, so it goes without
    // clipping.
    bool fullScreen = f.origin == pf::Point() && f.size == GXScreen::drawingBounds().size;
    setClipsToBounds(overflowed && !fullScreen);
}

void GXScrollControl::_updateEdgeFading() {
    if (!_content) return;
    pf::Size size = frame().size;
    double W = size.width, H = size.height;
    // The product is taken in float, where 720 times 0.1f rounds to 72. In double it would come
    // out slightly above 72 and be raised to 73. The side fades use this thickness too, so it
    // follows the height for them as well.
    double t = std::ceil(float(H) * _edgeFadePercent);
    pf::Rect content = _content->frame();
    bool overflowed = false;
    if (_scrollDirection & 1) {
        bool below = content.origin.y < 0;
        bool above = content.origin.y + content.size.height > H;
        bool fades = _edgeFadePercent > 0;
        updateEdge(_bottomFade, below, fades, 2, {0, 0, W, t}, &GXFadeMaskLayer::setBottomFadeHeight,
                   _edgeFadePercent);
        updateEdge(_topFade, above, fades, 0, {0, H - t, W, t}, &GXFadeMaskLayer::setTopFadeHeight,
                   _edgeFadePercent);
        overflowed = overflowed || below || above;
    }
    if (_scrollDirection & 2) {
        bool left = content.origin.x < 0;
        bool right = content.origin.x + content.size.width > W;
        updateEdge(_leftFade, left, true, 3, {0, 0, t, H}, &GXFadeMaskLayer::setLeftFadeWidth,
                   _edgeFadePercent);
        updateEdge(_rightFade, right, true, 1, {W - t, 0, t, H}, &GXFadeMaskLayer::setRightFadeWidth,
                   _edgeFadePercent);
        overflowed = overflowed || left || right;
    }
    // With no scroll direction the clipping set elsewhere is left untouched.
    if (_scrollDirection != 0) updateClipping(overflowed);
}

bool GXScrollControl::gxEventAction(GXEvent& event) {
    if (event.originator() == kNetworkRemoteSource) {
        // Events from this originator carry their repeat state in the dictionary; for others a
        // value of 2 marks a repeat.
        _repeatActive = event.eventDictionary()[kAutoScrollingKey].boolValue();
        if (event.remoteAction() == kGXRemoteTouchTurbo) {
            if (event.value() == 1) {
                setAnimationMode(2);
            } else if (event.value() == 0) {
                setAnimationMode(0);
                // Immediate moves have no animation whose stop could report the end, so it is
                // reported here.
                _scrollingCompleted();
            }
        }
    } else {
        _repeatActive = event.value() == 2;
        // Linear timing keeps successive moves from easing in and out at each step.
        // scrollingCompleted goes back to mode 0.
        if (_autoChangeAnimationModes && (_repeatActive || scrolling()) && _mode != 1) setAnimationMode(1);
    }
    // The event is passed on in every case; the code above only adjusts the scrolling state.
    return GXControl::gxEventAction(event);
}
