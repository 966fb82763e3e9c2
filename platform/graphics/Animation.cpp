/*
 * Turns a parent time into a position inside an animation's repeating cycle, then into eased local
 * time. Every time query goes through cyclePositionAt, which applies begin time, speed, fill mode
 * and offset; localTimeAt then folds the way back and eases, while cycleIndexAt takes just the
 * count.
 */
#include "platform/graphics/Animation.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace pf {

// Object starts afresh, so fields are listed by hand; one left out here would silently fall back
// to its default in every copy.
Animation::Animation(const Animation& o)
    : Object(),
      LayerAction(),
      _beginTime(o._beginTime),
      _duration(o._duration),
      _speed(o._speed),
      _timeOffset(o._timeOffset),
      _repeatCount(o._repeatCount),
      _repeatDuration(o._repeatDuration),
      _autoreverses(o._autoreverses),
      _fillMode(o._fillMode),
      _removedOnCompletion(o._removedOnCompletion),
      _timingFunction(o._timingFunction),
      _delegate(o._delegate),
      _userValues(o._userValues) {}

Animation::~Animation() = default;

Value Animation::userValueForKey(std::string_view key) const { return _userValues[key]; }

void Animation::setUserValueForKey(Value value, std::string_view key) {
    if (!_userValues.isDictionary()) _userValues = Value::dictionary();
    _userValues.setObjectForKey(std::move(value), key);
}

void Animation::setTimingFunction(Ref<TimingFunction> f) { _timingFunction = std::move(f); }

double Animation::effectiveDuration(double parentDuration) const {
    if (_duration > 0) return _duration;
    return parentDuration > 0 ? parentDuration : kDefaultDuration;
}

// A repeat duration wins over a repeat count. With duration 0.5, autoreversing and a count of 3,
// the cycle is 1 and the result 3; a repeat duration of 2 makes it 2.
double Animation::activeDuration(double parentDuration) const {
    double cycle = effectiveDuration(parentDuration) * (_autoreverses ? 2 : 1);
    if (_repeatDuration > 0) return _repeatDuration;
    if (_repeatCount > 0) return cycle * _repeatCount;
    return cycle;
}

std::optional<Animation::CyclePosition> Animation::cyclePositionAt(double t, double parentDuration) const {
    double d = effectiveDuration(parentDuration);
    double cycle = d * (_autoreverses ? 2 : 1);
    double total = activeDuration(parentDuration);
    double speed = _speed == 0 ? 0 : std::fabs(_speed);
    double active = (t - _beginTime) * speed;
    bool atEnd = false;
    if (active < 0) {
        if (_fillMode != FillMode::Backwards && _fillMode != FillMode::Both) return std::nullopt;
        active = 0;
    } else if (active >= total) {
        if (_fillMode != FillMode::Forwards && _fillMode != FillMode::Both) return std::nullopt;
        active = total;
        atEnd = true;
    }
    double position = active + _timeOffset;
    double inCycle = std::fmod(position, cycle);
    // fmod keeps the sign of its input, so a negative offset needs wrapping: position -0.5 in a
    // cycle of 2 gives -0.5, then 1.5.
    if (inCycle < 0) inCycle += cycle;
    double index = cycle > 0 ? std::max(0.0, std::round((position - inCycle) / cycle)) : 0;
    // The very end of a whole number of cycles shows the cycle's last frame, not its first.
    if (atEnd && inCycle == 0 && position > 0) {
        // Duration 2 played 3 times ends at position 6, where fmod gives 0 and index 3; this turns
        // them into 2 and 2.
        inCycle = cycle;
        index = std::max(0.0, index - 1);
    }
    return CyclePosition{inCycle, index};
}

std::optional<double> Animation::localTimeAt(double t, double parentDuration) const {
    std::optional<CyclePosition> at = cyclePositionAt(t, parentDuration);
    if (!at) return std::nullopt;
    double d = effectiveDuration(parentDuration);
    double inCycle = at->inCycle;
    // Folding comes before easing, so the way back retraces the same curve: with d 2, 3 seconds in
    // becomes 1.
    if (_autoreverses && inCycle > d) inCycle = 2 * d - inCycle;
    double progress = d > 0 ? inCycle / d : 1;
    if (_timingFunction) progress = _timingFunction->solve(progress);
    return progress * d;
}

double Animation::cycleIndexAt(double t, double parentDuration) const {
    std::optional<CyclePosition> at = cyclePositionAt(t, parentDuration);
    return at ? at->index : 0;
}

void Animation::runActionForKey(std::string_view key, PFLayer& layer, const Value& oldValue) {
    Ref<Animation> action = copy();
    // Prepared before it is added, so the layer receives an animation whose implied values are
    // already filled in.
    action->prepareForAction(key, oldValue);
    layer.addAnimationForKey(action, std::string(key));
}

}  // namespace pf
