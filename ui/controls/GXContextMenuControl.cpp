/*
 * Shows a context menu as a posted dialog: a dim panel with a container over it that holds the
 * main box list or, after a flip, a detail one. setIsVisible(true) starts the auto-dismiss timer,
 * posts the dialog and grows the box. setIsVisible(false) just starts the closing animations; the
 * end callback of the shrink then runs _dismiss(), which takes the dialog down and tells the
 * delegate. Cached frames of the start, end and dim controls steer placement, and _delegateTold
 * keeps the delegate to one report per showing.
 */
#include "ui/controls/GXContextMenuControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PFLayerAdditions.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXBoxListControl.h"
#include "ui/controls/GXTransitionAnimations.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/TimerGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kExitSound = 2;
// Close to nothing but not zero, which keeps the matrix invertible.
const pf::Transform3D kShrunk = pf::Transform3D::makeScale(0.001, 0.001, 1);

// An all-zero rect doubles as the mark for "not measured yet" in the frame caches.
bool isZero(const pf::Rect& r) { return r == pf::Rect(); }
bool hasArea(const pf::Rect& r) { return r.size.width != 0 && r.size.height != 0; }
pf::Point middle(const pf::Rect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

}  // namespace

GXContextMenuControl::GXContextMenuControl() {
    _dimPanel = GXControl::control();
    _container = GXControl::control();
    _container->setAcceptsFocus(true);
    _contextBox = pf::make<GXBoxListControl>();
    _container->addSubview(_contextBox);
    addSubview(_dimPanel);
    addSubview(_container);
    setAcceptsFocus(true);
}

// The timer's block holds the menu weakly, so a pending timer does not keep it alive and has to be
// stopped here.
GXContextMenuControl::~GXContextMenuControl() {
    if (_autoDismissTimer) _autoDismissTimer->invalidate();
}

const std::vector<pf::IRef<GXProvider>>& GXContextMenuControl::providers() const {
    return _contextBox->providers();
}

void GXContextMenuControl::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    _contextBox->setProviders(std::move(providers));
    setNeedsLayout();
}

void GXContextMenuControl::setProvider(pf::IRef<GXProvider> provider) {
    std::vector<pf::IRef<GXProvider>> providers;
    // A null provider gives an empty list, not a list with a null entry.
    if (provider) providers.push_back(std::move(provider));
    setProviders(std::move(providers));
}

void GXContextMenuControl::setDetailProviderInitialSelection(pf::IRef<GXProvider> provider, int32_t selection) {
    // The detail box is made on first use and then kept, so later calls refill the same one.
    if (!_detailContextBox) _detailContextBox = pf::make<GXBoxListControl>();
    _detailContextBox->setProvider(std::move(provider));
    _detailContextBox->setSelectedIndex(selection);
    setNeedsLayout();
    _flipToDetailContextMenu();
}

void GXContextMenuControl::setDimOption(int32_t option) {
    _dimOption = option;
    setNeedsLayout();
}

// Cached frames.

pf::Rect GXContextMenuControl::cachedFrame(pf::Rect& cache, GXControl* control) {
    // A frame is measured once and then kept, even if the control moves later. While the control
    // is missing or has no area, the zero rect is returned and the next call tries again.
    if (!isZero(cache) || !control || !hasArea(control->bounds())) return cache;
    pf::Rect b = control->bounds();
    pf::Point a = convertPointFromControl(b.origin, control);
    pf::Point z = convertPointFromControl({b.maxX(), b.maxY()}, control);
    // The corners are converted one by one and may swap sides on the way, so they are put in order
    // here: (300, 200) and (100, 260) give origin (100, 200) and size 200 x 60.
    cache = pf::Rect(std::min(a.x, z.x), std::min(a.y, z.y), std::abs(z.x - a.x), std::abs(z.y - a.y));
    return cache;
}

pf::Rect GXContextMenuControl::_startPositionControlFrame() {
    return cachedFrame(_startPositionControlFrameCache, _startPositionControl.get());
}

pf::Rect GXContextMenuControl::_endPositionControlFrame() {
    return cachedFrame(_endPositionControlFrameCache, _endPositionControl.get());
}

pf::Rect GXContextMenuControl::_dimControlFrame() {
    return cachedFrame(_dimControlFrameCache, _dimControl.get());
}

// Layout.

pf::Rect GXContextMenuControl::dimmedFrame() {
    pf::Rect B = bounds();
    pf::Rect D = _dimControlFrame();
    // With no dim control, or one that has no area yet, the whole menu is dimmed.
    if (!_dimControl || isZero(D)) return B;
    pf::Rect r;
    // Bits 0-1 of the option choose the vertical extent, bits 2-3 the horizontal one. With bounds
    // of 1920 x 1080 and a dim frame at (100, 200) sized 400 x 300, option 5 takes case 1 in both:
    // y 200, height 880, x 0, width 500. Option 15 covers the full bounds.
    switch (_dimOption & 3) {
    case 0: r.origin.y = D.origin.y, r.size.height = D.size.height; break;
    case 1: r.origin.y = D.origin.y, r.size.height = std::floor(B.size.height - D.origin.y); break;
    case 2: r.origin.y = B.origin.y, r.size.height = D.size.height; break;
    default: r.origin.y = B.origin.y, r.size.height = B.size.height; break;
    }
    // Value 2 is as wide as the bounds less the dim frame's width.
    switch ((_dimOption >> 2) & 3) {
    case 0: r.origin.x = D.origin.x, r.size.width = D.size.width; break;
    case 1: r.origin.x = B.origin.x, r.size.width = std::floor(D.origin.x + D.size.width); break;
    case 2: r.origin.x = D.origin.x, r.size.width = std::floor(B.size.width - D.size.width); break;
    default: r.origin.x = B.origin.x, r.size.width = B.size.width; break;
    }
    return r;
}

void GXContextMenuControl::layoutSubcontrols() {
    const pf::Rect B = bounds();
    _dimPanel->setFrame(dimmedFrame());
    _container->setFrame({0, 0, B.size.width, B.size.height});
    // For bounds of 1920 x 1080 the width is 792, and both lists are given 565.92 as their maximum
    // height; the detail box is then cut to at most 529.2.
    const double width = std::floor(0.413 * B.size.width);
    const double mainHeight = _contextBox->listHeightToMaximum(float(0.524 * B.size.height));
    const double detailHeight =
        _detailContextBox ? std::min<double>(_detailContextBox->listHeightToMaximum(float(0.524 * B.size.height)),
                                             0.49 * B.size.height)
                          : 0;
    // When an end frame is known the centre is left alone, so that a layout pass does not undo the
    // place the opening animation gave the box.
    if (isZero(_endPositionControlFrame())) {
        pf::Point centre = GXPixelAlignedPosition(middle(B), {0, 0, width, mainHeight}, _contextBox->anchorPoint());
        _contextBox->setCenter(centre);
        if (_detailContextBox) _detailContextBox->setCenter(centre);
    }
    _contextBox->setBounds({0, 0, width, mainHeight});
    if (_detailContextBox) _detailContextBox->setBounds({0, 0, width, detailHeight});
}

// Showing and hiding.

bool GXContextMenuControl::isVisible() const {
    // Asks the dialogs instead of keeping a flag, so the menu still counts as visible while it
    // shrinks, until _dismiss() has run.
    return GXDialog::isDialogPostedWithIdentifier(kGXContextMenuControlIdentifier);
}

void GXContextMenuControl::setIsVisible(bool visible) {
    // Observers and the dialog code may drop the last outside reference during the calls below.
    pf::Ref<GXContextMenuControl> protectedThis(this);
    if (visible) {
        if (isVisible()) return;
        if (!_autoDismissTimer) {
            pf::Weak<GXContextMenuControl> weakThis(this);
            _autoDismissTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                kAutoDismissInterval, false, [weakThis](pf::Timer* timer) {
                    if (auto strong = weakThis.strongRef()) strong->_autoDismissTimerFired(timer);
                });
        }
        // Reset before posting, so that this showing gets a delegate report of its own.
        _delegateTold = false;
        GXDialog::postDialogWithControlIdentifierStyleOpaque(protectedThis, kGXContextMenuControlIdentifier, 0,
                                                             false);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXContextMenuControlBecameVisible,
                                                                            this);
        // The dialog has put the menu in its window: the box grows from there.
        if (isVisible()) {
            // The second call lays out even when nothing was marked as needing it: the animation
            // reads the box's centre, which must be current.
            layoutIfNeeded();
            layoutSubcontrols();
            _addAnimationsForDisplayState(true);
        }
        return;
    }
    if (!isVisible()) return;
    // Stopped first, so that it cannot fire during the closing animation and start a second close.
    if (_autoDismissTimer) {
        _autoDismissTimer->invalidate();
        _autoDismissTimer = nullptr;
    }
    // The dialog stays posted while this runs, so the notification below goes out before the menu
    // is gone.
    _addAnimationsForDisplayState(false);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXContextMenuControlDismissed, this);
}

void GXContextMenuControl::_addAnimationsForDisplayState(bool open) {
    pf::Rect start = _startPositionControlFrame();
    const bool startKnown = hasArea(start);
    // With no start frame this is just (0, 0), which is why each use of P is guarded by
    // startKnown.
    const pf::Point P = middle(start);
    auto dimFade = [&](PFColor* from, pf::Ref<PFColor> to, double duration) {
        addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
            *_dimPanel->layer(), "backgroundColor", pf::Value(pf::Ref<PFColor>(from)), pf::Value(to), duration,
            pf::TimingFunction::defaultTiming(), nullptr);
        // The end colour is also set on the panel itself, so it remains once the animation is
        // over.
        _dimPanel->setBackgroundColor(to);
    };
    if (open) {
        GXBoxListControl& box = *_contextBox;
        box.layer()->setTransform(kShrunk);
        pf::Point from = box.center();
        // With a known start the box jumps there before growing; otherwise it grows around the
        // centre that layout gave it.
        if (startKnown) box.setCenter(from = P);
        addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
            *box.layer(), "transform", pf::valueWithTransform(kShrunk),
            pf::valueWithTransform(pf::Transform3D::identity()), kOpeningDuration, pf::TimingFunction::easeOut(),
            nullptr);
        box.layer()->setTransform(pf::Transform3D::identity());
        pf::Rect end = _endPositionControlFrame();
        if (startKnown && !isZero(end)) {
            addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
                *box.layer(), "position", pf::valueWithPoint(from), pf::valueWithPoint(middle(end)),
                kOpeningDuration, pf::TimingFunction::easeOut(), nullptr);
            box.setCenter(middle(end));
        }
        dimFade(GXColorClear(), PFColor::colorWithRGBA(0, 0, 0, 0.75), kOpeningDuration);
        return;
    }
    // Closes whichever box is showing. The flag changes when a flip ends, so during a flip this is
    // still the box being left.
    GXBoxListControl& box = _showingDetailContextBox && _detailContextBox ? *_detailContextBox : *_contextBox;
    box.layer()->setTransform(pf::Transform3D::identity());
    pf::Point from = box.center();
    if (startKnown) {
        // Takes the position on screen at this moment, so a close in the middle of the opening
        // move continues from there without a jump.
        from = box.layer()->presentationState(pf::graphicsNow()).position;
        box.setCenter(from);
    }
    addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
        *box.layer(), "transform", pf::valueWithTransform(pf::Transform3D::identity()), pf::valueWithTransform(kShrunk),
        kClosingDuration, pf::TimingFunction::easeIn(),
        gxtransition::makeEndCallback([weakThis = pf::Weak<GXContextMenuControl>(this)](pf::Animation&) {
            if (auto strong = weakThis.strongRef()) strong->_dissmissAnimationComplete();
        }));
    // Leaves the box shrunk, so it does not flash back to full size between the end of the
    // animation and the removal of the dialog. The next opening sets the transform anew.
    box.layer()->setTransform(kShrunk);
    if (startKnown) {
        addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
            *box.layer(), "position", pf::valueWithPoint(from), pf::valueWithPoint(P), kClosingDuration,
            pf::TimingFunction::easeIn(), nullptr);
        box.setCenter(P);
    }
    dimFade(_dimPanel->backgroundColor(), pf::Ref<PFColor>(GXColorClear()), kClosingDuration);
}

void GXContextMenuControl::_dissmissAnimationComplete() { _dismiss(); }

void GXContextMenuControl::_dismiss() {
    pf::Ref<GXContextMenuControl> protectedThis(this);
    GXDialog::dismissDialogWithIdentifier(kGXContextMenuControlIdentifier);
    // This can run twice for one showing: autoDismiss() calls it directly, and the end of the
    // closing animation calls it again. The flag is set before the delegate is called, so a nested
    // call returns here too.
    if (_delegateTold) return;
    _delegateTold = true;
    if (auto delegate = _delegate.strongRef()) delegate->contextMenuDidDismiss(*this);
}

// Flips.

void GXContextMenuControl::flip(GXBoxListControl& to, bool toDetail) {
    auto transition = pf::TransitionAnimation::animation();
    transition->setType(kPFTransitionFlip);
    transition->setSubtype(toDetail ? kPFTransitionFromRight : kPFTransitionFromLeft);
    transition->setDuration(kFlipDuration);
    pf::Weak<GXContextMenuControl> weakThis(this);
    // The flag follows the end of the transition, not its start, so a Menu press during the flip
    // is still handled for the old box.
    transition->setDelegate(gxtransition::makeEndCallback([weakThis, toDetail](pf::Animation&) {
        if (auto strong = weakThis.strongRef()) strong->_showingDetailContextBox = toDetail;
    }));
    // Added before the controls are swapped, so that the swap is the change it animates. The box
    // taken out survives through the menu's own reference.
    _container->layer()->addAnimationForKey(transition, "flip");
    _container->setControls({pf::Ref<GXControl>(&to)});
    _container->setFocusedControl(&to);
}

void GXContextMenuControl::_flipToDetailContextMenu() {
    if (!_detailContextBox) return;
    // setNeedsLayout() merely marks the layout as due; a detail box just made needs its size
    // before it is flipped in.
    layoutSubcontrols();
    flip(*_detailContextBox, true);
}

void GXContextMenuControl::_flipToContextMenu() { flip(*_contextBox, false); }

// Events and dismissal.

bool GXContextMenuControl::gxEventAction(GXEvent& event) {
    int32_t action = event.remoteAction();
    if (action != kGXRemoteMenuButton && action != kGXRemoteContextMenu) return GXControl::gxEventAction(event);
    // The rest of the press that opened the menu (its repeats and release) ends here too.
    if (event.value() != kGXEventValueButtonDown) return true;
    pf::Ref<GXContextMenuControl> protectedThis(this);
    GXSoundHandler::playSound(kExitSound);
    // Menu steps back from the detail box to the main one, while the context menu key closes the
    // whole menu from either.
    if (action == kGXRemoteMenuButton && _showingDetailContextBox && _detailContextBox) {
        _flipToContextMenu();
        return true;
    }
    setIsVisible(false);
    return true;
}

void GXContextMenuControl::_autoDismissTimerFired(pf::Timer*) {
    // Cleared first, so setIsVisible(false) does not invalidate a timer that has already fired.
    _autoDismissTimer = nullptr;
    setIsVisible(false);
}

void GXContextMenuControl::setAllowAutoDismissWithResult(bool allow, int64_t result) {
    _allowAutoDismiss = allow;
    _autoDismissIdx = result;
}

bool GXContextMenuControl::autoDismiss() {
    if (!_allowAutoDismiss) return false;
    pf::Ref<GXContextMenuControl> protectedThis(this);
    if (_autoDismissTimer) {
        // _autoDismissTimerFired() clears the member, so this local reference keeps the timer
        // alive through the call.
        pf::Ref<pf::Timer> timer = _autoDismissTimer;
        timer->invalidate();
        _autoDismissTimerFired(timer.get());
    }
    // Takes the dialog down at once, without waiting for the closing animation that the timer path
    // may have just started.
    _dismiss();
    return true;
}

void GXContextMenuControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    if (!_autoDismissTimer) return;
    invalidateWithObject(_autoDismissTimer.get(), pf::Ref<pf::Object>(this));
    // With the member empty, the next setIsVisible(true) that posts the menu starts a fresh
    // countdown.
    _autoDismissTimer = nullptr;
}
