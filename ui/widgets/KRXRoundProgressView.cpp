/*
 * Shows progress as a pie, or a turning spinner until the first value arrives. The constructor
 * starts a one-shot timer that brings up the spinner; setProgress cancels that timer or removes
 * the spinner, then either jumps to the value or lets a display link glide to it. _progress holds
 * the target and _animatedValue the point reached, and drawRect takes whichever
 * displayedProgress() picks. The spinner consists of two subviews, and while they exist the pie is
 * not drawn.
 */
#include "ui/widgets/KRXRoundProgressView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/DisplayLink.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpinnerDelay = 0.5;
constexpr double kGlideDuration = 0.2;

// May return null when the picture is missing, so each use of the stored images tests for it
// first.
pf::Ref<KRXImage> picture(const char* name) {
    auto image = imageFromPrimaryBundle(name, "png");
    if (image) image->setEnableCache(true);
    return image;
}

double now() { return pf::Clock::currentUptime(); }

}  // namespace

KRXRoundProgressView::KRXRoundProgressView(uint32_t style) : _style(style) {
    setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0));
    setOpaque(false);
    setContentMode(3);
    const char* names[2][4] = {
        {"RoundProgressSolid", "RoundProgressFill", "RoundProgressSpin", "RoundProgressSpinOverlay"},
        {"RoundProgressShadowSolid", "RoundProgressShadowFill", "RoundProgressShadowSpin",
         "RoundProgressShadowSpinOverlay"},
    };
    // The table has two rows, so a higher style must not index it. Such a view keeps null
    // pictures, has an empty fitting size and draws nothing in drawRect.
    if (style <= 1) {
        _bgImage = picture(names[style][0]);
        _fillImage = picture(names[style][1]);
        _spinnerImage = picture(names[style][2]);
        _spinnerOverlayImage = picture(names[style][3]);
    }
    // The view owns the timer, so a strong reference in the block would keep the two alive
    // together; the weak one lets the view go before the timer fires.
    pf::Weak<KRXRoundProgressView> weak(this);
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kSpinnerDelay, false, [weak](pf::Timer*) {
            if (auto self = weak.strongRef()) self->_spinnerTimerHandler();
        });
}

KRXRoundProgressView::~KRXRoundProgressView() {
    if (_spinnerTimer) _spinnerTimer->invalidate();
    if (_displayLink) _displayLink->invalidate();
}

void KRXRoundProgressView::stopValueAnimation() {
    _animating = false;
    if (_displayLink) _displayLink->invalidate();
    _displayLink = nullptr;
}

// Sets a new target. A fall back to 0 is shown at once, as is a first nonzero value in style 0;
// other changes glide. Repeating the current target leaves a running glide alone. Any call, even
// with 0, ends the waiting state and removes the spinner.
void KRXRoundProgressView::setProgress(float progress) {
    const float v = std::clamp(progress, 0.0f, 1.0f);
    const bool immediate = (v == 0 && _progress != 0) ||
                           (!_progressInitialized && v != 0 && _progress == 0 && _style == 0);
    if (immediate) {
        _progress = v;
        stopValueAnimation();
        setNeedsDisplay();
    } else if (v != _progress) {
        // A change during a glide starts from the value on screen: halfway from 0.2 to 0.6 a new
        // target of 0.8 starts at 0.4, with no jump to 0.6.
        _animatedStartValue = _animating ? _animatedValue : _progress;
        _animatedValue = _animatedStartValue;
        _animationStartTime = now();
        _animationEndTime = _animationStartTime + kGlideDuration;
        _animating = true;
        // A link still running from an earlier glide is reused; only its start value and times
        // have changed.
        if (!_displayLink) {
            pf::Weak<KRXRoundProgressView> weak(this);
            _displayLink = pf::DisplayLink::displayLinkWithCallback([weak](pf::DisplayLink&) {
                if (auto self = weak.strongRef()) self->_animateValueOnDisplayLink();
            });
        }
        // Must follow the reading of _progress above, or the glide would start at its own target.
        _progress = v;
    }
    _progressInitialized = true;
    _setSpinnerAnimating(false);
}

// One step of a linear glide: from 0.2 to 0.6, after 0.1 s of the 0.2 s, t is 0.5 and the value is
// 0.4. From t = 0.99 on it takes the exact target and stops the link, so no rounding remains.
void KRXRoundProgressView::_animateValueOnDisplayLink() {
    const double t = (now() - _animationStartTime) / (_animationEndTime - _animationStartTime);
    if (t >= 0.99) {
        _animatedValue = _progress;
        stopValueAnimation();
    } else {
        _animatedValue = float(_animatedStartValue + t * (_progress - _animatedStartValue));
    }
    setNeedsDisplay();
}

void KRXRoundProgressView::_spinnerTimerHandler() {
    _spinnerTimer = nullptr;
    _setSpinnerAnimating(true);
}

// Switches the spinner on or off, and drops a pending start timer in both cases. Asking for the
// state already in force changes nothing else, so setProgress can call it for each value.
void KRXRoundProgressView::_setSpinnerAnimating(bool animating) {
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _spinnerTimer = nullptr;
    if (animating && !_spinnerLayer) {
        auto spinner = GXControl::control();
        if (_spinnerImage) spinner->layer()->setContents(_spinnerImage->image());
        auto fill = GXControl::control();
        if (_spinnerOverlayImage) fill->layer()->setContents(_spinnerOverlayImage->image());

        auto blink = PFBasicAnimation::animationWithKeyPath("opacity");
        blink->setFromValue(pf::Value(1.0));
        blink->setToValue(pf::Value(11.0 / 12.0));
        blink->setDuration(1.0 / 12.0);
        blink->setRepeatCount(pf::Animation::kRepeatForever);
        // One turn a second in twelve 30-degree steps.
        auto turn = pf::KeyframeAnimation::animationWithKeyPath("transform.rotation.z");
        pf::Value angles = pf::Value::array();
        // Gives the twelve angles 360, 330 and so on down to 30, in radians. 0 is left out because
        // it looks the same as 360 and would hold that position for two steps.
        for (int degrees = 360; degrees > 0; degrees -= 30) angles.append(pf::Value(degrees * 0.0174532925));
        turn->setValues(angles);
        // Discrete mode holds each angle for a twelfth of a second and then jumps; blending
        // between them would make the turn smooth.
        turn->setCalculationMode(pf::KeyframeAnimation::kCalculationDiscrete);
        turn->setDuration(1.0);
        turn->setRepeatCount(pf::Animation::kRepeatForever);
        auto group = pf::AnimationGroup::animation();
        group->setAnimations({blink, turn});
        // A group cuts off its members when its own duration ends, so it needs a practically
        // endless one for the repeating animations to go on.
        group->setDuration(1e100);
        fill->addAnimationForKey(group, "SpinnerGroupAnimation");

        _spinnerLayer = spinner;
        _spinnerFillLayer = fill;
        // The overlay is added second and so lies on top. It alone carries the animation; the
        // picture beneath stays still.
        addSubview(spinner);
        addSubview(fill);
        setNeedsLayout();
        setNeedsDisplay();
    } else if (!animating && _spinnerLayer) {
        auto fade = pf::TransitionAnimation::animation();
        fade->setDuration(0.2);
        // The fade is set only around the removal, so that the spinner dissolves; the actions are
        // cleared afterwards to keep later sublayer changes from fading too.
        setActions(pf::Value::dictionary({{"sublayers", pf::Value(fade)}}));
        _spinnerLayer->removeFromSuperview();
        _spinnerFillLayer->removeFromSuperview();
        _spinnerLayer = nullptr;
        _spinnerFillLayer = nullptr;
        setActions(pf::Value());
        setNeedsDisplay();
    }
}

pf::Size KRXRoundProgressView::sizeThatFits(pf::Size) const {
    return _bgImage ? _bgImage->pixelBounds().size : pf::Size();
}

// Both spinner parts get the same centred square, which keeps them aligned and undistorted when
// the bounds are not square.
void KRXRoundProgressView::layoutSubcontrols() {
    pf::Size size = bounds().size;
    pf::Rect square = GXCenteredRectWithAspectRatio(1, size.width, size.height);
    if (_spinnerLayer) _spinnerLayer->setFrame(square);
    if (_spinnerFillLayer) _spinnerFillLayer->setFrame(square);
}

void KRXRoundProgressView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // A view taken off the screen never starts its spinner on its own.
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _spinnerTimer = nullptr;
}

void KRXRoundProgressView::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (_style > 1) return;
    const pf::Rect b = bounds();
    const double W = b.size.width, H = b.size.height;
    if (W <= 0 || H <= 0) return;
    if (_bgImage) _bgImage->drawImageInContextRect(context, b);
    const float d = displayedProgress();
    // The pie runs from twelve o'clock clockwise over the share d of the disc (y is up here).
    if (!_spinnerLayer && _fillImage && d > 0) {
        const double cx = b.origin.x + W / 2, cy = b.origin.y + H / 2, r = W / 2;
        context.saveGState();
        context.beginPath();
        context.moveTo({cx, cy});
        // The number of edge pieces grows with the share: 0.25 takes 24, while 0.01 would give 1
        // and is raised to 2. With 0.25 the last angle is 0, which is three o'clock.
        const int steps = std::max(2, int(std::ceil(96 * d)));
        for (int i = 0; i <= steps; ++i) {
            double angle = M_PI / 2 - 2 * M_PI * d * i / steps;
            context.lineTo({cx + r * std::cos(angle), cy + r * std::sin(angle)});
        }
        context.closePath();
        // The wedge becomes a clip, so the fill picture is drawn at full size and only the share
        // inside shows. Restoring the state lifts the clip before the square is drawn.
        context.clipToPath();
        _fillImage->drawImageInContextRect(context, b);
        context.restoreGState();
    }
    if (_style == 0) {
        pf::Size s = KRXNormToSize(KRXNormFromSize({10, 10}, 2));
        auto white = PFColor::colorWithRGBA(whiteColorComponents[0], whiteColorComponents[1],
                                            whiteColorComponents[2], whiteColorComponents[3]);
        context.setFillColor(white.get());
        // Rounding down keeps the offset from the bounds' origin whole: a square 10 wide in a
        // width of 61 starts at 25, not 25.5.
        context.fillRect({b.origin.x + std::floor((W - s.width) / 2),
                          b.origin.y + std::floor((H - s.height) / 2), s.width, s.height});
    }
}
