#pragma once

#include "platform/graphics/PropertyAnimation.h"

#include <vector>

namespace pf {

// Animates one key path through a list of values. Key times (0 to 1, one per value) place the
// values in the cycle, evenly when absent; "linear" interpolates between neighbours, "discrete"
// holds each value until the next key time (with one key time more than values, the last one
// ends the last value). Per-segment timing functions ease each step.
class KeyframeAnimation final : public PropertyAnimation {
public:
    static constexpr std::string_view kCalculationLinear = "linear";
    static constexpr std::string_view kCalculationDiscrete = "discrete";

    KeyframeAnimation() = default;
    explicit KeyframeAnimation(std::string keyPath) { setKeyPath(std::move(keyPath)); }
    static Ref<KeyframeAnimation> animationWithKeyPath(std::string keyPath);
    Ref<Animation> copy() const override;

    const Value& values() const { return _values; }
    void setValues(Value v) { _values = std::move(v); }
    const std::vector<double>& keyTimes() const { return _keyTimes; }
    void setKeyTimes(std::vector<double> t) { _keyTimes = std::move(t); }
    const std::string& calculationMode() const { return _calculationMode; }
    void setCalculationMode(std::string_view m) { _calculationMode = std::string(m); }
    const std::vector<Ref<TimingFunction>>& timingFunctions() const { return _timingFunctions; }
    void setTimingFunctions(std::vector<Ref<TimingFunction>> f) { _timingFunctions = std::move(f); }

    Value valueAtProgress(double progress) const;

    void applyToState(double t, const LayerState& model, LayerState& target,
                      double parentDuration = 0) const override;

private:
    KeyframeAnimation(const KeyframeAnimation& other) = default;
    ~KeyframeAnimation() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    Value _values;
    std::vector<double> _keyTimes;
    std::string _calculationMode = std::string(kCalculationLinear);
    std::vector<Ref<TimingFunction>> _timingFunctions;
};

}  // namespace pf

// Code that reaches the group and transition animations through this header keeps working.
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/TransitionAnimation.h"
