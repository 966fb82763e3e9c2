/*
 * Works out the value of one key path at a given moment from the from, to and by values, with the
 * layer's own value standing in for a missing end. applyToState turns the time into progress,
 * hands it with the model value to valueAtProgress and stores the result in the state being built.
 * prepareForAction supplies a start value when the animation runs as an action and was given no
 * values.
 */
#include "platform/graphics/PFBasicAnimation.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/LayerState.h"

pf::Ref<PFBasicAnimation> PFBasicAnimation::animationWithKeyPath(std::string keyPath) {
    return pf::make<PFBasicAnimation>(std::move(keyPath));
}

pf::Ref<pf::Animation> PFBasicAnimation::copy() const { return pf::make<PFBasicAnimation>(*this); }

pf::Value PFBasicAnimation::valueAtProgress(double progress, const pf::Value& modelValue) const {
    using pf::Value;
    // Null marks a value as not given. When all three are given, from and to decide and by is
    // ignored.
    bool hasFrom = !_fromValue.isNull(), hasTo = !_toValue.isNull(), hasBy = !_byValue.isNull();
    Value from, to;
    if (hasFrom && hasTo) {
        from = _fromValue, to = _toValue;
    } else if (hasFrom && hasBy) {
        from = _fromValue, to = pf::addValues(_fromValue, _byValue);
    } else if (hasBy && hasTo) {
        // With to 10 and by 4 the way runs from 6 to 10.
        from = pf::subtractValues(_toValue, _byValue), to = _toValue;
    } else if (hasFrom) {
        from = _fromValue, to = modelValue;
    } else if (hasTo) {
        from = modelValue, to = _toValue;
    } else if (hasBy) {
        from = modelValue, to = pf::addValues(modelValue, _byValue);
    } else {
        return modelValue;
    }
    return pf::interpolateValues(from, to, progress);
}

void PFBasicAnimation::applyToState(double t, const pf::LayerState& model, pf::LayerState& target,
                                    double parentDuration) const {
    auto local = localTimeAt(t, parentDuration);
    if (!local) return;
    double d = effectiveDuration(parentDuration);
    // A zero duration counts as complete at once, which also avoids dividing by it.
    double progress = d > 0 ? *local / d : 1;
    // Carried on along the same path: cycle n runs from n to n + 1 times the way. A reversing
    // cycle ends where it began, so it has nothing to carry on.
    if (_cumulative && !autoreverses()) progress += cycleIndexAt(t, parentDuration);
    // An additive animation starts from nothing, not from the layer's value.
    pf::Value modelValue = isAdditive() ? pf::Value() : model.valueForKeyPath(keyPath());
    store(valueAtProgress(progress, modelValue), target);
}

void PFBasicAnimation::prepareForAction(std::string_view key, const pf::Value& oldValue) {
    PropertyAnimation::prepareForAction(key, oldValue);
    // The layer already holds the new value when its action runs, so the start is enough:
    // valueAtProgress takes the model value as the end.
    if (_fromValue.isNull() && _toValue.isNull() && _byValue.isNull()) _fromValue = oldValue;
}

std::string PFBasicAnimation::description() const {
    return "<PFBasicAnimation " + keyPath() + " from " + _fromValue.description() + " to " +
           _toValue.description() + " duration " + std::to_string(effectiveDuration()) + ">";
}
