/*
 * Shows a spinner prompt filling the screen, optionally hidden until a wait has lasted long
 * enough. The constructor decides whether to start hidden, activation records the time and starts
 * a repeating timer, and _checkActivationState reveals the screen once the interval has passed.
 * Deactivation and destruction both stop the timer.
 */
#include "ui/controllers/GXTextWithSpinnerController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXThemeInfo.h"

namespace {

// How often a hidden screen checks whether its wait has lasted long enough to be shown.
constexpr double kRevealCheckInterval = 0.2;

}  // namespace

GXTextWithSpinnerController::GXTextWithSpinnerController(const std::string& title, const std::string& text,
                                                         bool isNetworkDependent, double revealAfter)
    : _isNetworkDependent(isNetworkDependent) {
    (void)title;
    _prompt = pf::make<GXWaitPromptControl>();
    _prompt->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    _prompt->setPrompt(
        pf::make<pf::AttributedString>(text, GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    addSubview(_prompt);
    // With 0.1 the interval stays 0 and the screen is visible from the start. With 0.5 it starts
    // hidden and appears at about 0.6 s, on the third check.
    if (revealAfter >= kRevealCheckInterval) {
        _revealInterval = revealAfter;
        setHidden(true);
    }
}

GXTextWithSpinnerController::~GXTextWithSpinnerController() { stopRevealTimer(); }

void GXTextWithSpinnerController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    _prompt->setFrame(bounds());
}

void GXTextWithSpinnerController::controlWasActivated() {
    GXController::controlWasActivated();
    if (!isHidden() || _revealInterval < kRevealCheckInterval) return;
    // A repeated activation drops the earlier timer, and the wait is measured afresh.
    stopRevealTimer();
    // The wait is measured on the monotonic clock, so a change of the date neither shows the
    // screen early nor keeps it hidden.
    _activatedAt = pf::Clock::currentUptime();
    // The controller owns the timer, so a strong reference in its block would form a cycle and
    // keep both alive.
    pf::Weak<GXTextWithSpinnerController> weakThis(this);
    _revealTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRevealCheckInterval, true, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_checkActivationState();
        });
}

void GXTextWithSpinnerController::controlWasDeactivated() {
    GXController::controlWasDeactivated();
    stopRevealTimer();
}

void GXTextWithSpinnerController::_checkActivationState() {
    // A screen that is inactive or already visible has nothing left to wait for and goes straight
    // to stopping the timer.
    if (active() && isHidden()) {
        if (pf::Clock::currentUptime() - _activatedAt < _revealInterval) return;
        setHidden(false);
    }
    stopRevealTimer();
}

void GXTextWithSpinnerController::stopRevealTimer() {
    if (_revealTimer) _revealTimer->invalidate();
    _revealTimer = nullptr;
}
