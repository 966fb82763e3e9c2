#include "platform/graphics/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace pf {

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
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

// Repeating press.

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
    while ((state() == GestureState::Began || state() == GestureState::Changed) && now >= _nextRepeat) {
        _nextRepeat += std::max(_repeatInterval, 0.01);
        transition(GestureState::Changed);
    }
}

// Taps.

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    _taps = 0;
    _down = false;
    _deadline = 0;
}

void TapGestureRecognizer::down(double now) {
    if (isWaiting() || state() != GestureState::Possible) return;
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
        if (event.touchCount == _touchesRequired) down(event.timestamp);
    } else if (event.phase == TouchEvent::Phase::Ended) {
        up(event.timestamp);
    } else if (event.phase == TouchEvent::Phase::Cancelled && state() == GestureState::Possible && !isWaiting()) {
        transition(GestureState::Failed);
    }
}

void TapGestureRecognizer::tick(double now) {
    if (isWaiting() || state() != GestureState::Possible) return;
    if ((_down || _taps > 0) && now > _deadline) transition(GestureState::Failed);
}

// Long press.

void LongPressGestureRecognizer::reset() {
    GestureRecognizer::reset();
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
    if (state() == GestureState::Possible && _downAt >= 0 && now - _downAt >= _minimum) transition(GestureState::Began);
}

// Pan.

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
            if (dt > 0) _velocity = {(event.location.x - _last.x) / dt, (event.location.y - _last.y) / dt};
            _last = event.location;
            _lastTime = event.timestamp;
            if (state() == GestureState::Possible) {
                Point t = translation();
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
            if (state() == GestureState::Began || state() == GestureState::Changed)
                transition(event.phase == TouchEvent::Phase::Ended ? GestureState::Ended : GestureState::Cancelled);
            else
                transition(GestureState::Failed);
            break;
    }
}

// The set.

void GestureRecognizerSet::addGestureRecognizer(Ref<GestureRecognizer> recognizer) {
    if (!recognizer || std::find(_recognizers.begin(), _recognizers.end(), recognizer) != _recognizers.end()) return;
    _recognizers.push_back(std::move(recognizer));
}

void GestureRecognizerSet::removeGestureRecognizer(GestureRecognizer* recognizer) {
    std::erase_if(_recognizers, [&](auto& r) { return r.get() == recognizer; });
}

void GestureRecognizerSet::pressEvent(const PressEvent& event) {
    auto recognizers = _recognizers;  // an action may change the set
    for (auto& r : recognizers)
        if (r->isEnabled() && r->buttonType() == event.buttonType) r->pressEvent(event);
    settle();
}

void GestureRecognizerSet::touchEvent(const TouchEvent& event) {
    auto recognizers = _recognizers;
    for (auto& r : recognizers)
        if (r->isEnabled() && r->buttonType() == -1) r->touchEvent(event);
    settle();
}

void GestureRecognizerSet::tick(double now) {
    auto recognizers = _recognizers;
    for (auto& r : recognizers)
        if (r->isEnabled()) r->tick(now);
    settle();
}

void GestureRecognizerSet::settle() {
    auto recognizers = _recognizers;
    // First the waits, while the recognizers waited on still show how they ended.
    for (auto& r : recognizers) {
        if (!r->isWaiting()) continue;
        Ref<GestureRecognizer> other = r->_mustFail.strongRef();
        GestureState s = other ? other->state() : GestureState::Failed;
        if (s == GestureState::Failed) r->dependencyDecided(true);
        else if (s != GestureState::Possible) r->dependencyDecided(false);
    }
    for (auto& r : recognizers) {
        GestureState s = r->state();
        if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) r->reset();
    }
}

}  // namespace pf
