/*
 * Follows one finger from touch to lift and reports it as a pan. The first touch sets the start
 * and last points, later moves update the last point and the velocity, and translation() is the
 * difference between the two points.
 */
#include "platform/graphics/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace pf {

void PanGestureRecognizer::touchEvent(const TouchEvent& event) {
    switch (event.phase) {
        case TouchEvent::Phase::Began:
            if (state() != GestureState::Possible) return;
            _tracking = true;
            _start = _last = event.location;
            _lastTime = event.timestamp;
            _velocity = {};
            break;
        case TouchEvent::Phase::Moved: {
            if (!_tracking) return;
            double dt = event.timestamp - _lastTime;
            // Two events with the same timestamp keep the earlier velocity instead of dividing by
            // zero.
            if (dt > 0) _velocity = {(event.location.x - _last.x) / dt, (event.location.y - _last.y) / dt};
            _last = event.location;
            _lastTime = event.timestamp;
            if (state() == GestureState::Possible) {
                Point t = translation();
                // Straight-line distance: a finger at (6, 8) from its start has moved 10 and
                // begins the pan.
                if (std::hypot(t.x, t.y) >= kMovementThreshold) transition(GestureState::Began);
            } else {
                transition(GestureState::Changed);
            }
            break;
        }
        case TouchEvent::Phase::Ended:
        case TouchEvent::Phase::Cancelled:
            if (!_tracking) return;
            _tracking = false;
            // A finger lifted before the threshold was reached fails the gesture.
            if (state() == GestureState::Began || state() == GestureState::Changed)
                transition(event.phase == TouchEvent::Phase::Ended ? GestureState::Ended : GestureState::Cancelled);
            else
                transition(GestureState::Failed);
            break;
    }
}

}  // namespace pf
