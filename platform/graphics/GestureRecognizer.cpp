/*
 * Keeps the state shared by all gesture recognizers and reports its changes to the action. A
 * discrete gesture enters through recognize, which ends it, fails it or leaves it waiting;
 * dependencyDecided later settles a wait.
 */
#include "platform/graphics/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace pf {

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Only a gesture already under way is told of its cancellation, and before reset wipes the
    // state the action may read.
    if (!enabled && (_state == GestureState::Began || _state == GestureState::Changed)) transition(GestureState::Cancelled);
    if (!enabled) reset();
}

void GestureRecognizer::reset() {
    _state = GestureState::Possible;
    _waiting = false;
}

void GestureRecognizer::transition(GestureState state) {
    _state = state;
    if (state == GestureState::Possible || state == GestureState::Failed || !_action) return;
    // The action may drop the last reference to this recognizer or replace the action, so both are
    // held during the call.
    Ref<GestureRecognizer> protectedThis(this);
    Action action = _action;
    action(*this);
}

void GestureRecognizer::recognize() {
    Ref<GestureRecognizer> other = _mustFail.strongRef();
    if (other && other->_enabled) {
        GestureState s = other->_state;
        if (s == GestureState::Possible) {
            _waiting = true;
            return;
        }
        if (s != GestureState::Failed) return transition(GestureState::Failed);
    }
    transition(GestureState::Ended);
}

void GestureRecognizer::dependencyDecided(bool failed) {
    _waiting = false;
    transition(failed ? GestureState::Ended : GestureState::Failed);
}

std::string GestureRecognizer::description() const {
    static const char* const names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return "<GestureRecognizer button " + std::to_string(_buttonType) + " " + names[int(_state)] + ">";
}

}  // namespace pf
