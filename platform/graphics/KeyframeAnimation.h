#pragma once

#include "platform/graphics/Animation.h"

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

// Plays its animations together; their times count from the group's start and a child without
// a duration takes the group's.
class AnimationGroup final : public Animation {
public:
    AnimationGroup() = default;
    static Ref<AnimationGroup> animation();
    Ref<Animation> copy() const override;

    const std::vector<Ref<Animation>>& animations() const { return _animations; }
    void setAnimations(std::vector<Ref<Animation>> a) { _animations = std::move(a); }

    void applyToState(double t, const LayerState& model, LayerState& target,
                      double parentDuration = 0) const override;

private:
    AnimationGroup(const AnimationGroup& other);
    ~AnimationGroup() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    std::vector<Ref<Animation>> _animations;
};

// Changes the look of a whole layer (its content and sublayers) from what it showed before the
// transition was added to what it shows now. Types "fade", "push", "moveIn", "reveal", "flip";
// subtypes "fromLeft", "fromRight", "fromTop", "fromBottom" (the side the new look comes from).
class TransitionAnimation final : public Animation {
public:
    TransitionAnimation() = default;
    static Ref<TransitionAnimation> animation();
    Ref<Animation> copy() const override;

    const std::string& type() const { return _type; }
    void setType(std::string_view t) { _type = std::string(t); }
    const std::string& subtype() const { return _subtype; }
    void setSubtype(std::string_view s) { _subtype = std::string(s); }

    // Eased progress (0 to 1) at time `t`; nullopt when not running.
    std::optional<double> progressAt(double t) const;
    // The transition changes no property; the compositor draws it.
    void applyToState(double, const LayerState&, LayerState&, double = 0) const override {}

private:
    TransitionAnimation(const TransitionAnimation& other) = default;
    ~TransitionAnimation() override = default;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    std::string _type = "fade";
    std::string _subtype;
};

}  // namespace pf

inline constexpr std::string_view kPFTransitionFade = "fade";
inline constexpr std::string_view kPFTransitionPush = "push";
inline constexpr std::string_view kPFTransitionMoveIn = "moveIn";
inline constexpr std::string_view kPFTransitionReveal = "reveal";
inline constexpr std::string_view kPFTransitionFlip = "flip";
inline constexpr std::string_view kPFTransitionFromRight = "fromRight";
inline constexpr std::string_view kPFTransitionFromLeft = "fromLeft";
inline constexpr std::string_view kPFTransitionFromTop = "fromTop";
inline constexpr std::string_view kPFTransitionFromBottom = "fromBottom";
