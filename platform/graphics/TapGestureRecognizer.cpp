/*
 * Counts short taps from either presses or touches, depending on the number of fingers required,
 * and both feed the same down() and up(). One deadline serves two purposes: while down it limits
 * the length of the tap, and between taps it limits the pause. Events and ticks both check it, so
 * a late one fails the gesture either way.
 */
#include "platform/graphics/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace pf {

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    _taps = 0;
    _down = false;
    _deadline = 0;
}

void TapGestureRecognizer::down(double now) {
    if (isWaiting() || state() != GestureState::Possible) return;
    // With two taps required, a first tap released at 0.2 sets the deadline to 0.55; a second
    // press after that fails.
    if (_taps > 0 && now > _deadline) return transition(GestureState::Failed);
    _down = true;
    _deadline = now + kMaximumTapDuration;
}

void TapGestureRecognizer::up(double now) {
    if (!_down || isWaiting() || state() != GestureState::Possible) return;
    _down = false;
    // A press held past the tap duration is no tap, even when no tick came in between.
    if (now > _deadline) return transition(GestureState::Failed);
    if (++_taps >= _tapsRequired) return recognize();
    // Now the deadline for the next press to begin.
    _deadline = now + kMaximumTapInterval;
}

void TapGestureRecognizer::pressEvent(const PressEvent& event) {
    if (_touchesRequired > 0) return;
    if (event.phase == PressEvent::Phase::Began) down(event.timestamp);
    else if (event.phase == PressEvent::Phase::Ended) up(event.timestamp);
    else if (state() == GestureState::Possible && !isWaiting()) transition(GestureState::Failed);
}

void TapGestureRecognizer::touchEvent(const TouchEvent& event) {
    if (_touchesRequired == 0) return;
    if (event.phase == TouchEvent::Phase::Began) {
        // A touch with another number of fingers is ignored, not failed.
        if (event.touchCount == _touchesRequired) down(event.timestamp);
    } else if (event.phase == TouchEvent::Phase::Ended) {
        up(event.timestamp);
    } else if (event.phase == TouchEvent::Phase::Cancelled && state() == GestureState::Possible && !isWaiting()) {
        transition(GestureState::Failed);
    }
}

void TapGestureRecognizer::tick(double now) {
    if (isWaiting() || state() != GestureState::Possible) return;
    // Before the first press no deadline is running, so an idle recognizer does not fail.
    if ((_down || _taps > 0) && now > _deadline) transition(GestureState::Failed);
}

}  // namespace pf
