/*
 * Turns a held press into a series of state changes: the press begins the gesture and sets the
 * first repeat time, and tick() then drives the repeats until release or cancellation.
 */
#include "platform/graphics/RepeatingPressGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace pf {

void RepeatingPressGestureRecognizer::pressEvent(const PressEvent& event) {
    switch (event.phase) {
        case PressEvent::Phase::Began:
            if (state() != GestureState::Possible) return;
            _nextRepeat = event.timestamp + _initialDelay;
            transition(GestureState::Began);
            break;
        case PressEvent::Phase::Ended:
            if (state() == GestureState::Began || state() == GestureState::Changed) transition(GestureState::Ended);
            break;
        case PressEvent::Phase::Cancelled:
            if (state() == GestureState::Began || state() == GestureState::Changed) transition(GestureState::Cancelled);
            break;
    }
}

void RepeatingPressGestureRecognizer::tick(double now) {
    // A late tick catches up: pressed at 10 with the default times, a tick at 10.75 reports
    // Changed three times.
    while ((state() == GestureState::Began || state() == GestureState::Changed) && now >= _nextRepeat) {
        // The floor of 0.01 keeps the loop finite when the interval is zero or negative.
        _nextRepeat += std::max(_repeatInterval, 0.01);
        transition(GestureState::Changed);
    }
}

}  // namespace pf
