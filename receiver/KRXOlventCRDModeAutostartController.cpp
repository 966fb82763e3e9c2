/*
 * Shows a wait prompt with a line of subtext and swaps itself for the conference-room screen when
 * its timer fires. Being pushed starts the timer; being popped, destroyed or sent Menu or Top Menu
 * stops it, and the timer member doubles as the sign that a countdown runs. When it fires, the
 * shroud object supplies the next controller, and the stack puts that in this one's place.
 */
#include "receiver/KRXOlventCRDModeAutostartController.h"

#include "platform/graphics/AttributedString.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

// Flexible width and height: the prompt fills the screen as it changes size.
constexpr uint32_t kFlexibleSize = 18;
constexpr double kSubtextMaxWidthFactor = 0.66;
constexpr double kSubtextTopFactor = 0.07;

}  // namespace

KRXOlventCRDModeAutostartController::KRXOlventCRDModeAutostartController()
    : _prompt(pf::make<GXWaitPromptControl>()), _subtext(pf::make<GXTextControl>()) {
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    setIsAccessibilityElement(true);
    auto theme = GXThemeInfo::sharedTheme();
    _prompt->setAutoresizingMask(kFlexibleSize);
    _prompt->setPrompt(pf::AttributedString::withString(GXLocalizedString("OlventCRDModeAutostartText"),
                                                        theme->waitSpinnerPromptAttributes()));
    _subtext->setTextWithAttributes(GXLocalizedString("OlventCRDModeAutostartSubtext"),
                                    theme->spinnerDialogSubtextAttributes());
    addSubview(_prompt);
    addSubview(_subtext);
}

KRXOlventCRDModeAutostartController::~KRXOlventCRDModeAutostartController() { stopCountdown(); }

std::string KRXOlventCRDModeAutostartController::accessibilityLabel() const { return _subtext->text(); }

void KRXOlventCRDModeAutostartController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    const pf::Rect bounds = this->bounds();
    _prompt->setFrame(bounds);
    const pf::Size size = _subtext->renderedSizeWithMaxSize({bounds.size.width * kSubtextMaxWidthFactor, bounds.size.height});
    // Sizes are rounded up so the frame is not smaller than the text: on a screen 720 high, a text
    // 40.2 high becomes 41, and its frame starts at floor(50.4 - 41) = 9, which puts the top edge
    // at 50.
    const double width = std::ceil(size.width), height = std::ceil(size.height);
    // Frames grow upward from the bottom edge: the text's top edge sits at 7 % of the height.
    _subtext->setFrame({std::floor((bounds.size.width - width) / 2), std::floor(bounds.size.height * kSubtextTopFactor - height),
                        width, height});
}

void KRXOlventCRDModeAutostartController::wasPushed() {
    GXController::wasPushed();
    // A second push while the countdown runs keeps the first timer, so the time left is not
    // extended.
    if (_countdownTimer) return;
    // The timer's block holds this screen weakly, so a pending countdown does not keep it alive.
    // Though the timer is a repeating one, its first firing ends it, since _enterCRDMode stops it.
    pf::Weak<KRXOlventCRDModeAutostartController> weak(this);
    _countdownTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kCountdownSeconds, true, [weak](pf::Timer*) {
        if (auto screen = weak.strongRef()) screen->_enterCRDMode();
    });
}

void KRXOlventCRDModeAutostartController::wasPopped() {
    stopCountdown();
    GXController::wasPopped();
}

bool KRXOlventCRDModeAutostartController::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    if (action == kGXRemoteMenuButton || action == kGXRemoteTopMenuButton) stopCountdown();
    return GXController::gxEventAction(event);
}

void KRXOlventCRDModeAutostartController::stopCountdown() {
    if (!_countdownTimer) return;
    _countdownTimer->invalidate();
    _countdownTimer = nullptr;
}

void KRXOlventCRDModeAutostartController::_enterCRDMode() {
    // Leaving the stack may drop the last other reference; this one keeps the screen alive until
    // the method returns.
    pf::Ref<KRXOlventCRDModeAutostartController> protectedThis(this);
    stopCountdown();
    GXControllerStack* stack = this->stack();
    if (!stack) return;
    auto* shroud = KRXOlventCRDModeShroud::shared();
    // With no shroud, or no controller from it, next is null and this screen just leaves the
    // stack.
    pf::Ref<GXController> next = shroud ? shroud->makeShroudController() : nullptr;
    // This screen's own place, wherever it is on the stack, never simply the top.
    if (next)
        stack->replaceController(pf::Ref<GXController>(this), next);
    else
        stack->removeController(pf::Ref<GXController>(this));
}
