/*
 * Recognizes a press held for a minimum time. pressEvent notes when the press began, tick compares
 * later times with that note and starts the gesture, and reset clears the note for the next press.
 * Recognition happens in tick alone, so it must keep being called while a press is down.
 */
#include "platform/graphics/LongPressGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace pf {

void LongPressGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // Negative means no press is noted, and tick then does nothing.
    _downAt = -1;
}

void LongPressGestureRecognizer::pressEvent(const PressEvent& event) {
    switch (event.phase) {
        case PressEvent::Phase::Began:
            if (state() == GestureState::Possible) _downAt = event.timestamp;
            break;
        case PressEvent::Phase::Ended:
            if (state() == GestureState::Began || state() == GestureState::Changed) transition(GestureState::Ended);
            else if (state() == GestureState::Possible) transition(GestureState::Failed);
            break;
        case PressEvent::Phase::Cancelled:
            if (state() == GestureState::Began || state() == GestureState::Changed) transition(GestureState::Cancelled);
            else transition(GestureState::Failed);
            break;
    }
}

void LongPressGestureRecognizer::tick(double now) {
    // With the default 0.5 and a press at 10.0, a tick at 10.4 does nothing and one at 10.5
    // begins. Both times must come from the same clock.
    if (state() == GestureState::Possible && _downAt >= 0 && now - _downAt >= _minimum) transition(GestureState::Began);
}

}  // namespace pf
