/*
 * Scrolls a text too wide for its bounds leftwards in a loop, with soft edges. Layout measures the
 * text, sizes the plane that draws it and starts a delay timer; when that fires, _beginScroll()
 * asks once more for permission and plays a key-frame motion computed from the text's size. A
 * scroll that runs to its end is reported to the scrolling delegate, and the delay starts again.
 * The timers, the animation under kAnimationKey and _scrollPosition belong together, so a new text
 * on an auto-scrolling marquee goes through setAutoScrolls(), which resets them.
 */
#include "ui/controls/GXMarqueeTextControl.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/foundation/TimerGXAdditions.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

// These depend on each other: 18 over 2.5 s gives the speed 45 and the distance 0.5 * 18 * 2.5² =
// 56.25, and the 9 in the formulas below is half of 18. Change one and the rest must follow.
constexpr double kAcceleration = 18;  // points per second², both ramps
constexpr double kGlideSpeed = 45;    // points per second
constexpr double kRampTime = 2.5;     // seconds of a full ramp
constexpr double kRampDistance = 56.25;
constexpr double kSampleStep = 1.0 / 6.0;
constexpr float kFadeFraction = 0.06f;

pf::Ref<PFBasicAnimation> timedAnimation(std::string keyPath, double duration,
                                         pf::Ref<pf::TimingFunction> timing) {
    auto animation = PFBasicAnimation::animationWithKeyPath(std::move(keyPath));
    animation->setDuration(duration);
    animation->setTimingFunction(std::move(timing));
    return animation;
}

}  // namespace

// Motion.

GXMarqueeMotion GXMarqueeMotion::forNaturalSize(pf::Size naturalSize) {
    GXMarqueeMotion motion;
    const double tw = naturalSize.width;
    // The way from the start of the first copy to the start of the second. layoutSubcontrols()
    // computes the gap by the same formula; if the two differed, the text would jump when the loop
    // starts over.
    const double S = tw + std::ceil(naturalSize.height * 2.5);
    motion.distance = S;
    if (S <= 0) return motion;

    // x is the distance still to go and t the share of the duration, so the lists run from S at 0
    // down to 0 at 1.
    auto add = [&](double x, double t) {
        motion.xValues.push_back(x);
        motion.keyTimes.push_back(t);
    };

    if (S > 2 * kRampDistance) {
        // Speed up, glide, slow down.
        const double glideEnd = (S - 2 * kRampDistance) / kGlideSpeed + kRampTime;
        // For S = 292.5 the glide covers 180 in 4 s, from 2.5 to 6.5, and the whole motion takes 9
        // s.
        const double m = glideEnd + kRampTime;
        motion.duration = m;
        // The curve is sampled every sixth of a second, stopping short of the ramp's end, whose
        // exact point is added after the loop. The second ramp starts at i = 1 because its first
        // point is already in the list.
        for (int i = 0; i * kSampleStep < kRampTime; ++i) {
            double t = i * kSampleStep;
            add(S - 9 * t * t, t / m);
        }
        add(S - kRampDistance, kRampTime / m);
        add(kRampDistance, glideEnd / m);
        for (int i = 1; i * kSampleStep < kRampTime; ++i) {
            double tau = i * kSampleStep;
            add(kRampDistance - kGlideSpeed * tau + 9 * tau * tau, (glideEnd + tau) / m);
        }
        add(0, 1);
        // By symmetry this is also the distance covered when the glide ends, which is how the test
        // below uses it.
        const double glideStartDistance = S - kRampDistance;
        // The left fade goes while the pursuit gap passes the left edge; a text shorter than one
        // ramp is timed on the glide's line too, which still falls within the gap.
        if (tw <= glideStartDistance) {
            motion.maskRemovalTime = (tw - kRampDistance) / kGlideSpeed + kRampTime;
        } else {
            // The text's tail passes the left edge while slowing down: this solves 45τ - 9τ² = tw
            // - glideStartDistance for the earlier τ. With tw = 242.5 and S = 292.5 the right side
            // is 6.25, τ is about 0.14 and the time about 6.64 s.
            motion.maskRemovalTime =
                glideEnd + (std::sqrt((glideStartDistance - tw) * 36 + 2025) - 45) / -18;
        }
        return motion;
    }

    // Too short for a glide: two shorter ramps, each covering half the distance.
    const double T = std::sqrt(S / kAcceleration);
    // T comes from 9T² = S / 2. For S = 72 each ramp takes 2 s and the top speed is 36.
    const double m = 2 * T;
    motion.duration = m;
    for (int i = 0; i * kSampleStep < T; ++i) {
        double t = i * kSampleStep;
        add(S - 9 * t * t, t / m);
    }
    add(S / 2, 0.5);
    const double topSpeed = kAcceleration * T;
    for (int i = 1; i * kSampleStep < T; ++i) {
        double tau = i * kSampleStep;
        add(S / 2 - topSpeed * tau + 9 * tau * tau, (T + tau) / m);
    }
    add(0, 1);
    if (tw <= S / 2) {
        motion.maskRemovalTime = std::sqrt(tw / 9);
    } else {
        // For tw equal to S the difference is 0 in exact arithmetic; max() keeps a rounding error
        // from putting a negative number under the root.
        double rest = std::max(0.0, topSpeed * topSpeed - 36 * (tw - S / 2));
        motion.maskRemovalTime = T + (topSpeed - std::sqrt(rest)) / kAcceleration;
    }
    return motion;
}

pf::Ref<pf::Object> GXTextCrossfadeAction() {
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(0.5);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    return pf::Ref<pf::Object>(fade);
}

// Plane.

GXScrollingTextPlane::GXScrollingTextPlane() : GXControl(pf::Ref<PFLayer>(pf::make<GXTiledLayer>())) {}

GXScrollingTextPlane::~GXScrollingTextPlane() = default;

void GXScrollingTextPlane::setAttributedString(pf::Ref<pf::AttributedString> string) {
    if (string == _string) return;
    // An equal text keeps the measured size and what is already drawn.
    if (string && _string && string->isEqual(*_string)) return;
    _string = std::move(string);
    _cachedNaturalTextSize = {};
    setNeedsDisplay();
}

void GXScrollingTextPlane::setPursuitGap(float gap) {
    if (gap == _pursuitGap) return;
    _pursuitGap = gap;
    setNeedsDisplay();
}

void GXScrollingTextPlane::setTileSize(pf::Size size) {
    // The cast holds because the constructor gives the plane a GXTiledLayer.
    static_cast<GXTiledLayer*>(layer())->setTileSize(size);
}

pf::Size GXScrollingTextPlane::naturalTextSize() const {
    if (!_string) return {};
    // A zero size stands for "not measured yet", so a text that measures zero is measured again at
    // each call.
    if (_cachedNaturalTextSize == pf::Size{}) _cachedNaturalTextSize = typographicBounds(*_string);
    return _cachedNaturalTextSize;
}

void GXScrollingTextPlane::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (!_string || _string->length() == 0) return;
    auto typesetter = pf::make<GXTypesetter>(*_string, bounds().size);
    typesetter->drawTextAtPointInContext({0, 0}, context);
    // The second copy follows the first at the gap. At the end of a scroll it stands where the
    // first one began, so the next round can start from there unseen.
    if (_pursuitGap > 0)
        typesetter->drawTextAtPointInContext(
            {_pursuitGap + typesetter->typographicBounds().width, 0}, context);
}

// Marquee.

GXMarqueeTextControl::GXMarqueeTextControl() {
    _plane = pf::make<GXScrollingTextPlane>();
    // With the anchor in the corner the layer's position is its frame's origin, whatever width the
    // plane is given.
    _plane->setAnchorPoint({0, 0});
    addSubview(_plane);
}

GXMarqueeTextControl::~GXMarqueeTextControl() {
    // Invalidated directly, since the _clear methods take a Ref to this, which must not happen
    // during destruction.
    if (_scrollTimer) _scrollTimer->invalidate();
    if (_fadeMaskTimer) _fadeMaskTimer->invalidate();
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

void GXMarqueeTextControl::setTextWithAttributes(const std::string& text,
                                                 const pf::Value& attributes) {
    setAttributedString(pf::AttributedString::withString(text, attributes));
}

pf::AttributedString* GXMarqueeTextControl::attributedString() const {
    return _plane->attributedString();
}

void GXMarqueeTextControl::setAttributedString(pf::Ref<pf::AttributedString> string) {
    if (!string) string = pf::AttributedString::withString("");
    // Setting an equal text again returns before anything is reset, so it does not disturb a
    // running scroll.
    if (auto* current = _plane->attributedString(); current && current->isEqual(*string)) return;
    if (_autoScrolls) {
        // The running animation was timed for the old text, so it is removed first; switching on
        // again asks for a turn with the new one.
        setAutoScrolls(false);
        _plane->setAttributedString(std::move(string));
        setAutoScrolls(true);
    } else {
        _plane->setAttributedString(std::move(string));
    }
    _scrollPosition = 0;
    _resetScrollTimer();
    if (_crossfadeEnabled) {
        _crossfading = true;
        pf::Ref<GXScrollingTextPlane> plane = _plane;
        // Taking the plane out and putting it back changes the sublayers, and for that key
        // preferredActionForKey() supplies the cross-fade.
        plane->removeFromSuperview();
        addSubview(plane);
    }
    // The next layout builds the fades anew. They have to lie above the plane just added again,
    // and _updateEdgeMaskingIfScrollingNeeded() would leave their old alpha in place if the new
    // text fits.
    if (_leftFade) {
        _leftFade->removeFromSuperview();
        _rightFade->removeFromSuperview();
        _leftFade = nullptr;
        _rightFade = nullptr;
    }
    setNeedsLayout();
}

pf::Size GXMarqueeTextControl::pixelBounds() const { return _plane->naturalTextSize(); }

float GXMarqueeTextControl::maxScrollPosition() const { return float(_plane->bounds().size.width); }

pf::Size GXMarqueeTextControl::renderedSize() const { return sizeThatFits(bounds().size); }

pf::Size GXMarqueeTextControl::sizeThatFits(pf::Size proposed) const {
    auto* text = attributedString();
    if (!text) return {};
    return typographicBoundsWithConstraint(*text, proposed);
}

void GXMarqueeTextControl::setAutoScrolls(bool autoScrolls) {
    if (autoScrolls == _autoScrolls) return;
    _autoScrolls = autoScrolls;
    // Must come before _resetScrollTimer(), which starts no timer while this animation is
    // attached.
    _plane->removeAnimationForKey(kAnimationKey);
    _scrollPosition = 0;
    _resetScrollTimer();
    setNeedsLayout();
}

void GXMarqueeTextControl::setScrollPosition(float position) {
    if (position == _scrollPosition) return;
    _scrollPosition = position;
    setNeedsLayout();
}

bool GXMarqueeTextControl::needsScrollingInBounds(const pf::Rect& rect) {
    // Answered without the delegate, so a marquee that has no width yet cannot move the turn.
    if (rect.size.width == 0) return false;
    const bool wider = pixelBounds().width > rect.size.width;
    // The delegate hears every question, also from a marquee whose text fits: that is how such
    // a marquee hands its turn on.
    if (auto delegate = scrollingDelegate()) return !delegate->shouldControlWaitToScroll(*this) && wider;
    return wider;
}

void GXMarqueeTextControl::_leftAlignCenteredText() {
    auto* text = attributedString();
    if (!text || text->length() == 0) return;
    // The first character's alignment stands for the whole text. Once it is changed to 0 the next
    // pass returns here, so setting the text from within layout does not go on for ever.
    const pf::Value& alignment = text->attributesAtIndex(0).objectForKey(GXTextAlignmentKey);
    if (alignment.isNull() || alignment.intValue() != 2) return;
    auto aligned = text->copy();
    aligned->addAttributeInRange(GXTextAlignmentKey, pf::Value(int64_t(0)), 0, aligned->length());
    setAttributedString(aligned);
}

void GXMarqueeTextControl::layoutSubcontrols() {
    const double w = bounds().size.width, h = bounds().size.height;
    if (w == 0) return;
    _plane->setTileSize({w, h});
    const bool needsScrolling = needsScrollingInBounds({0, 0, w, h});
    float gap = 0;
    double planeWidth = w;
    float rightAlpha = 0;
    bool clips = _crossfading;
    if (needsScrolling) {
        _leftAlignCenteredText();
        pf::Size natural = pixelBounds();
        if (_autoScrolls) {
            // A text 300 wide and 20 high gets a gap of 50 and a plane of 650. After the full
            // scroll of 350 the view still lies on the plane, as it is narrower than the text.
            gap = float(std::ceil(natural.height * 2.5));
            planeWidth = gap + 2 * natural.width;
        } else {
            // At position 0 the text is set within the view's width; once moved, the plane takes
            // the natural width so that the rest can come into view.
            planeWidth = _scrollPosition != 0 ? natural.width : w;
        }
        rightAlpha = 1;
        clips = true;
    }
    setClipsToBounds(clips);
    // Clipping for a cross-fade lasts one layout pass; a text that fits is otherwise left
    // unclipped.
    _crossfading = false;
    _plane->setPursuitGap(gap);
    if (_scrollPosition > planeWidth) _scrollPosition = float(planeWidth);
    _plane->setFrame({-_scrollPosition, 0, planeWidth, h});
    if (_useAlphaFadeMask || _leftFade)
        _updateEdgeMaskingIfScrollingNeeded(needsScrolling);
    else
        _createFadePictures(rightAlpha);
    // Leaves a running scroll alone, but a delay still waiting starts over with each layout.
    _resetScrollTimer();
}

void GXMarqueeTextControl::_createFadePictures(float rightAlpha) {
    const double w = bounds().size.width, h = bounds().size.height;
    auto theme = GXThemeInfo::sharedTheme();
    auto fade = [&](pf::Ref<KRXImage> image, bool left, float alpha) {
        auto control = GXControl::control();
        double imageWidth = image ? image->pixelBounds().size.width : 0;
        control->layer()->setContents(image ? image->image() : nullptr);
        control->setFrame({left ? 0 : w - imageWidth, 0, imageWidth, h});
        control->setContentMode(0);
        control->setAlpha(alpha);
        // Gives later alpha changes a quarter-second fade without an explicit animation at the
        // call.
        control->setActions(pf::Value::dictionary(
            {{"opacity", pf::Value(pf::Ref<pf::Object>(timedAnimation(
                             "opacity", 0.25, pf::TimingFunction::easeInEaseOut())))}}));
        addSubview(control);
        return control;
    };
    pf::Transaction::begin();
    // Keeps the first appearance of the fades from being animated.
    pf::Transaction::setDisableActions(true);
    _leftFade = fade(theme->leftFadeImage(), true, 0);
    _rightFade = fade(theme->rightFadeImage(), false, rightAlpha);
    pf::Transaction::commit();
}

void GXMarqueeTextControl::_updateEdgeMaskingIfScrollingNeeded(bool needsScrolling) {
    if (!_useAlphaFadeMask) {
        if (!needsScrolling || !_leftFade) return;
        _rightFade->setAlpha(_autoScrolls ? 1 : 0);
        _leftFade->setAlpha(_scrollPosition > 0 ? 1 : 0);
        return;
    }
    // The mask stays while at least one edge fades: auto scrolling fades the right edge, a
    // position above 0 the left. A marquee at rest at 0 without auto scrolling has none.
    bool keepMask = false;
    float left = 0, right = 0;
    if (needsScrolling) {
        right = _autoScrolls ? kFadeFraction : 0;
        if (_scrollPosition > 0) {
            left = kFadeFraction;
            keepMask = true;
        } else if (right > 0) {
            keepMask = true;
        }
    }
    if (!keepMask) {
        _mask = nullptr;
        layer()->setMask(nullptr);
        return;
    }
    if (!_mask) _mask = pf::make<GXFadeMaskLayer>();
    _mask->setFrame({0, 0, bounds().size.width, bounds().size.height});
    _mask->setLeftFadeWidth(left);
    _mask->setRightFadeWidth(right);
    layer()->setMask(pf::Ref<PFLayer>(_mask->layer()));
}

void GXMarqueeTextControl::_clearScrollTimer() {
    if (!_scrollTimer) return;
    invalidateWithObject(_scrollTimer.get(), pf::Ref<pf::Object>(this));
    _scrollTimer = nullptr;
}

void GXMarqueeTextControl::_clearFadeMaskTimer() {
    if (!_fadeMaskTimer) return;
    invalidateWithObject(_fadeMaskTimer.get(), pf::Ref<pf::Object>(this));
    _fadeMaskTimer = nullptr;
}

void GXMarqueeTextControl::_resetScrollTimer() {
    _clearScrollTimer();
    // The order matters: an inactive or already scrolling marquee must not reach the question
    // below, because asking the delegate can move the turn.
    if (!_autoScrolls || !active() || _plane->animationForKey(kAnimationKey)) return;
    if (!needsScrollingInBounds(bounds())) return;
    // The timer holds the marquee weakly, so a pending delay does not keep it alive.
    pf::Weak<GXMarqueeTextControl> weakThis(this);
    _scrollTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kScrollDelay, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->_beginScroll();
        });
}

void GXMarqueeTextControl::_beginScroll() {
    _scrollTimer = nullptr;
    // Asked again because the turn, the text or the bounds may have changed during the delay.
    // Passing also means the text is wider than a non-zero width, so the motion has key values.
    if (!needsScrollingInBounds(bounds())) return;
    _updateEdgeMaskingIfScrollingNeeded(true);
    if (_mask) _mask->setEnableMaskAnimation(true);

    GXMarqueeMotion motion = GXMarqueeMotion::forNaturalSize(pixelBounds());
    // The plane is moved to its end position at once, and the additive offsets, running from the
    // distance down to 0, make it appear to start at the beginning. When the animation goes, the
    // plane is already in place.
    _scrollPosition = float(motion.distance);
    _plane->setFrame({-_scrollPosition, 0, _plane->bounds().size.width, bounds().size.height});

    auto animation = pf::KeyframeAnimation::animationWithKeyPath("position");
    animation->setAdditive(true);
    pf::Value values = pf::Value::array();
    for (double x : motion.xValues) values.append(pf::valueWithPoint({x, 0}));
    animation->setValues(values);
    animation->setKeyTimes(motion.keyTimes);
    animation->setDuration(motion.duration);
    animation->setDelegate(pf::IRef<pf::AnimationDelegate>(
        GXInvocationAnimationDelegate::delegateWithTargetStartSelectorEndSelector(
            this, &GXMarqueeTextControl::_scrollDidStart,
            &GXMarqueeTextControl::_scrollDidStopFinished)));

    _clearFadeMaskTimer();
    // Stored before the animation is added, for _scrollDidStart() to use: the time counts from the
    // actual start of the motion.
    _maskRemovalTime = float(motion.maskRemovalTime);
    _plane->addAnimationForKey(animation, kAnimationKey);
}

void GXMarqueeTextControl::_scrollDidStart(pf::Animation&) {
    _clearFadeMaskTimer();
    if (_maskRemovalTime <= 0) return;
    pf::Weak<GXMarqueeTextControl> weakThis(this);
    _fadeMaskTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _maskRemovalTime, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->_removeFadeMask();
        });
    // Used up, so another start callback without a new _beginScroll() sets no timer.
    _maskRemovalTime = 0;
}

void GXMarqueeTextControl::_removeFadeMask() {
    _fadeMaskTimer = nullptr;
    if (_useAlphaFadeMask) {
        if (!_mask) return;
        _mask->setEnableMaskAnimation(false);
        _mask->setLeftFadeWidth(0);
        _mask->setNeedsDisplay();
    } else if (_leftFade) {
        // Fades out through the opacity action set in _createFadePictures().
        _leftFade->setAlpha(0);
    }
}

void GXMarqueeTextControl::_scrollDidStopFinished(pf::Animation&, bool finished) {
    // An animation removed early does not count as a turn. Otherwise the delegate's restart, which
    // removes animations, would report further ends.
    if (!finished) return;
    pf::Ref<GXMarqueeTextControl> keepAlive(this);
    if (auto delegate = scrollingDelegate()) delegate->controlDidFinishingScrolling(*this);
    _clearFadeMaskTimer();
    // Without a delegate this starts the next round; with one, it asks again after the turn has
    // moved on.
    _resetScrollTimer();
}

void GXMarqueeTextControl::controlWasActivated() {
    // The base call comes first, since _resetScrollTimer() starts nothing unless active() is true.
    GXControl::controlWasActivated();
    _resetScrollTimer();
}

void GXMarqueeTextControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    _clearScrollTimer();
    _clearFadeMaskTimer();
    // _scrollDidStopFinished() ignores this removal, so leaving the screen does not pass the turn
    // on.
    _plane->removeAnimationForKey(kAnimationKey);
}

pf::Ref<pf::Object> GXMarqueeTextControl::preferredActionForKey(std::string_view key) {
    if (_crossfadeEnabled && key == "sublayers") return GXTextCrossfadeAction();
    return GXControl::preferredActionForKey(key);
}

std::string GXMarqueeTextControl::accessibilityLabel() const {
    auto* text = attributedString();
    return text ? text->string() : std::string();
}

// Bindings.

const std::string& GXMarqueeTextControl::DimmedBinding() {
    static const std::string name = "DimmedBinding";
    return name;
}

const std::string& GXMarqueeTextControl::HiddenBinding() {
    static const std::string name = "HiddenBinding";
    return name;
}

KRXBindingAdaptor& GXMarqueeTextControl::bindingAdaptor() {
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    return *_bindingAdaptor;
}

void GXMarqueeTextControl::bindDimmedBindingToObjectWithKeyPath(pf::Object& object,
                                                                const std::string& keyPath,
                                                                const pf::Value& options) {
    pf::Weak<GXMarqueeTextControl> weakThis(this);
    // The weak reference lets the marquee go away while the binding exists; a late change then
    // does nothing.
    bindingAdaptor().establishBinding(DimmedBinding(), object, keyPath, options, [weakThis] {
        if (auto strong = weakThis.strongRef()) strong->updateBoundDimmed();
    });
}

void GXMarqueeTextControl::bindHiddenBindingToObjectWithKeyPath(pf::Object& object,
                                                                const std::string& keyPath,
                                                                const pf::Value& options) {
    pf::Weak<GXMarqueeTextControl> weakThis(this);
    bindingAdaptor().establishBinding(HiddenBinding(), object, keyPath, options, [weakThis] {
        if (auto strong = weakThis.strongRef()) strong->updateBoundHidden();
    });
}

void GXMarqueeTextControl::unbind(const std::string& name) {
    // Does not go through bindingAdaptor(), which would create an adaptor just to unbind from it.
    if (_bindingAdaptor) _bindingAdaptor->unbind(name);
}

void GXMarqueeTextControl::updateBoundDimmed() {
    if (!_bindingAdaptor) return;
    bool dimmed = _bindingAdaptor->valueForBinding(DimmedBinding()).boolValue();
    // Read before setAlpha() changes it, so the fade has a value to start from.
    double from = layer()->opacity();
    setAlpha(dimmed ? kDimmedAlpha : 1.0);
    auto fade = timedAnimation("opacity", 0.25, pf::TimingFunction::easeInEaseOut());
    fade->setFromValue(pf::Value(from));
    fade->setToValue(pf::Value(alpha()));
    addAnimationForKey(fade, "opacity");
}

void GXMarqueeTextControl::updateBoundHidden() {
    if (!_bindingAdaptor) return;
    bool hidden = _bindingAdaptor->valueForBinding(HiddenBinding()).boolValue();
    if (hidden == isHidden()) return;
    // Appearing is animated, hiding is immediate.
    if (!hidden) addAnimationForKey(timedAnimation("hidden", 0.25, pf::TimingFunction::easeIn()), "hidden");
    setHidden(hidden);
}
