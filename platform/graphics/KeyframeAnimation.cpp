/*
 * Computes the value of a keyframe animation at a moment and stores it in a layer state.
 * applyToState turns time into a progress from 0 to 1, and valueAtProgress finds the keyframes
 * around it and holds or blends them.
 */
#include "platform/graphics/KeyframeAnimation.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace pf {

Ref<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(std::string keyPath) {
    return make<KeyframeAnimation>(std::move(keyPath));
}

KeyframeAnimation::~KeyframeAnimation() = default;

Ref<Animation> KeyframeAnimation::copy() const { return make<KeyframeAnimation>(*this); }

Value KeyframeAnimation::valueAtProgress(double p) const {
    size_t n = _values.count();
    if (n == 0) return Value();
    if (n == 1) return _values[0];
    p = std::clamp(p, 0.0, 1.0);
    bool discrete = _calculationMode == kCalculationDiscrete;
    std::vector<double> times = _keyTimes;
    if (discrete) {
        if (times.size() != n && times.size() != n + 1) {
            // Without usable key times the cycle is split evenly: with 4 values, 0.6 gives index
            // 2. Progress 1 would give 4, hence the cap at n - 1.
            size_t index = std::min(n - 1, size_t(std::floor(p * double(n))));
            return _values[index];
        }
        size_t index = 0;
        // Takes the last value whose time has been reached. An extra end time is never read.
        for (size_t i = 0; i < n; ++i)
            if (p >= times[i]) index = i;
        return _values[index];
    }
    if (times.size() != n) {
        times.resize(n);
        // Three values get the times 0, 0.5 and 1. Here n is at least 2, so the division is sound.
        for (size_t i = 0; i < n; ++i) times[i] = double(i) / double(n - 1);
    }
    if (p <= times.front()) return _values[0];
    if (p >= times.back()) return _values[n - 1];
    size_t i = 0;
    while (i + 2 < n && p >= times[i + 1]) ++i;
    double span = times[i + 1] - times[i];
    // Progress 0.75 between times 0.5 and 1 is 0.5 of the segment.
    double local = span > 0 ? (p - times[i]) / span : 1;
    if (i < _timingFunctions.size() && _timingFunctions[i]) local = _timingFunctions[i]->solve(local);
    return interpolateValues(_values[i], _values[i + 1], local);
}

void KeyframeAnimation::applyToState(double t, const LayerState&, LayerState& target,
                                     double parentDuration) const {
    // Outside its active time the animation leaves the target untouched.
    auto local = localTimeAt(t, parentDuration);
    if (!local) return;
    double d = effectiveDuration(parentDuration);
    // A zero duration counts as finished.
    store(valueAtProgress(d > 0 ? *local / d : 1), target);
}

}  // namespace pf
