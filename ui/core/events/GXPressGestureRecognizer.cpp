/*
 * Keeps the state, target and single timer that recognizers of a button press share. Subclasses
 * report through moveTo() and time themselves with startTimer(), whose firing comes back as
 * timerFired(). Starting a timer drops the one before it.
 */
#include "ui/core/events/GXPressGestureRecognizer.h"

#include "platform/base/Format.h"
#include "platform/foundation/Timer.h"

GXPressGestureRecognizer::GXPressGestureRecognizer() = default;
GXPressGestureRecognizer::~GXPressGestureRecognizer() { stopTimer(); }

void GXPressGestureRecognizer::pressCancelled() {
    stopTimer();
    if (_state == GXGestureRecognizerState::Began || _state == GXGestureRecognizerState::Changed)
        moveTo(GXGestureRecognizerState::Cancelled);
    // Set directly, since the return to Possible is not something the target hears of.
    _state = GXGestureRecognizerState::Possible;
}

void GXPressGestureRecognizer::moveTo(GXGestureRecognizerState state) {
    _state = state;
    if (state == GXGestureRecognizerState::Possible || state == GXGestureRecognizerState::Failed)
        return;
    // The target may release the last outside reference, so this one holds the recognizer until
    // the call returns.
    pf::Ref<GXPressGestureRecognizer> protectedThis(this);
    if (_target) _target(*this);
}

void GXPressGestureRecognizer::startTimer(double seconds) {
    stopTimer();
    pf::Weak<GXPressGestureRecognizer> weakThis(this);
    _timer = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(
        seconds, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) {
                // Cleared before timerFired(), which may start the next timer; clearing afterwards
                // would lose that new one.
                strong->_timer = nullptr;
                strong->timerFired();
            }
        });
}

void GXPressGestureRecognizer::stopTimer() {
    if (!_timer) return;
    _timer->invalidate();
    _timer = nullptr;
}

std::string GXPressGestureRecognizer::description() const {
    return pf::format("<%@ buttonType:%d>", pf::Object::description(), _buttonType);
}
