/*
 * Shows a turning wheel of spokes and, in a second control, the same wheel together with a prompt
 * text. The wheel's picture is drawn once at construction, and the animation is attached to the
 * layer only while the control is both active and told to spin. setSpins records the wish and the
 * activation callbacks act on it, so the two may come in either order. The prompt control switches
 * its spinner on from the start and places it relative to the measured text.
 */
#include "ui/controls/GXWaitSpinnerControl.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBitmapContext.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.0174532925;

// Yields null when the theme's row height is not positive, so no bitmap of zero size is requested;
// the spinner then has no picture to show.
pf::Ref<pf::Image> drawSpokes() {
    int side = int(3 * GXThemeInfo::sharedTheme()->listRowHeight());
    if (side <= 0) return nullptr;
    auto context = KRXCreateBitmapContextWithAlpha(side, side);
    context->setShadow({0, -4}, 4, nullptr);
    context->setLineWidth(std::ceil(0.045 * side));
    context->setLineCap(pf::LineCap::Round);
    double c = side / 2.0;
    for (int degrees = 30; degrees <= 360; degrees += 30) {
        double theta = degrees * kRadiansPerDegree;
        // Each spoke is a twelfth fainter than the one before: 30 degrees gives 11/12 and 330
        // gives 1/12. The formula would give 0 at 360, so that spoke is set to full opacity by
        // hand.
        double alpha = degrees == 360 ? 1.0 : 1.0 - degrees / 360.0;
        context->setStrokeColor(PFColor::colorWithRGBA(1, 1, 1, alpha).get());
        context->beginPath();
        // Spokes run from a quarter to a half of the half side: with a side of 120 they start 15
        // from the centre and end at 30, which leaves a margin for the round caps and the shadow.
        context->moveTo({c + 0.25 * c * std::cos(theta), c - 0.25 * c * std::sin(theta)});
        context->lineTo({c + 0.5 * c * std::cos(theta), c - 0.5 * c * std::sin(theta)});
        context->strokePath();
    }
    return context->makeImage();
}

std::string loadingLabel() {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("loading");
}

}  // namespace

GXWaitSpinnerControl::GXWaitSpinnerControl() : _spinnerImage(drawSpokes()) {}
GXWaitSpinnerControl::~GXWaitSpinnerControl() = default;

// An unchanged value returns early, so a running animation isn't restarted. On an inactive control
// only the flag changes, and controlWasActivated starts the animation later.
void GXWaitSpinnerControl::setSpins(bool spins) {
    if (spins == _spins) return;
    _spins = spins;
    if (!active()) return;
    if (spins)
        _setAnimation();
    else
        stopAnimation();
}

void GXWaitSpinnerControl::controlWasActivated() {
    GXControl::controlWasActivated();
    if (_spins) _setAnimation();
}

// The flag _spins is left alone, so the next activation starts the wheel again without another
// setSpins call.
void GXWaitSpinnerControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    stopAnimation();
}

void GXWaitSpinnerControl::stopAnimation() {
    removeAnimationForKey(kAnimationKey);
    layer()->setContents(nullptr);
}

void GXWaitSpinnerControl::_setAnimation() {
    layer()->setContents(_spinnerImage);

    auto flicker = PFBasicAnimation::animationWithKeyPath("opacity");
    flicker->setFromValue(pf::Value(1.0));
    // The fade covers one twelfth of opacity in one twelfth of a second, which is the difference
    // between neighbouring spokes over the time of one step. It softens the jump from one angle to
    // the next.
    flicker->setToValue(pf::Value(11.0 / 12.0));
    flicker->setDuration(1.0 / 12.0);
    flicker->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    flicker->setRepeatCount(pf::Animation::kRepeatForever);

    auto turn = pf::KeyframeAnimation::animationWithKeyPath("transform.rotation.z");
    pf::Value steps = pf::Value::array();
    // Twelve angles from 360 down to 30 degrees fill one second, so each is held for 1/12 s.
    // Discrete mode jumps between them; interpolation would turn the wheel smoothly and lose the
    // ticking look.
    for (int degrees = 360; degrees >= 30; degrees -= 30) steps.append(pf::Value(degrees * kRadiansPerDegree));
    turn->setValues(steps);
    turn->setCalculationMode(pf::KeyframeAnimation::kCalculationDiscrete);
    turn->setDuration(1.0);
    turn->setRepeatCount(pf::Animation::kRepeatForever);

    auto group = pf::AnimationGroup::animation();
    group->setAnimations({flicker, turn});
    // A group cuts its children off at its own duration, even those that repeat forever, so it
    // gets a practically endless one.
    group->setDuration(1e100);
    addAnimationForKey(group, kAnimationKey);
}

std::string GXWaitSpinnerControl::accessibilityLabel() const { return loadingLabel(); }

// The wait prompt.

GXWaitPromptControl::GXWaitPromptControl()
    : _spinner(pf::make<GXWaitSpinnerControl>()), _prompt(pf::make<GXTextControl>()) {
    _spinner->setSpins(true);
    addSubview(_prompt);
    addSubview(_spinner);
}

GXWaitPromptControl::~GXWaitPromptControl() = default;

pf::Value GXWaitPromptControl::themeAttributes() {
    return GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes();
}

void GXWaitPromptControl::setPrompt(pf::Ref<pf::AttributedString> prompt) {
    _prompt->setAttributedString(std::move(prompt));
    setNeedsLayout();
}

pf::AttributedString* GXWaitPromptControl::prompt() const { return _prompt->attributedString(); }

void GXWaitPromptControl::setPromptText(const std::string& text) {
    setPrompt(pf::AttributedString::withString(text, themeAttributes()));
}

std::string GXWaitPromptControl::promptText() const { return _prompt->text(); }

void GXWaitPromptControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    double w = bounds().size.width, h = bounds().size.height;
    // The first frame only gives the text its greatest width, 90% of the control, so that
    // renderedSize can be measured against it. The second frame then centres the measured size;
    // swapping the steps would centre a stale size.
    _prompt->setFrame({0, 0, 0.9 * w, h});
    pf::Size rendered = _prompt->renderedSize();
    _prompt->setFrame(pf::Rect((w - rendered.width) / 2, 0.515 * h, rendered.width, rendered.height).integral());
    double s = GXThemeInfo::sharedTheme()->listIconHeight();
    pf::Rect promptFrame = _prompt->frame();
    // With a height of 400 and a prompt 20 high, the prompt starts at 206 and the spinner at 206 -
    // 35 = 171, before rounding. Without a prompt the spinner is centred.
    double y = prompt() ? promptFrame.origin.y - 1.75 * promptFrame.size.height : (h - s) / 2;
    _spinner->setFrame(pf::Rect((w - s) / 2, y, s, s).integral());
}

void GXWaitPromptControl::controlWasActivated() {
    GXControl::controlWasActivated();
    GXAXPostFocusContextChange(this);
}

std::string GXWaitPromptControl::accessibilityLabel() const {
    return prompt() ? promptText() : loadingLabel();
}
