#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/LayerAction.h"
#include "platform/graphics/TimingFunction.h"

#include <limits>
#include <optional>
#include <string>

namespace pf {

struct LayerState;


enum class FillMode { Removed, Forwards, Backwards, Both };

// The timing every animation shares. Times are seconds of graphicsNow(); a begin time of 0 means
// "when added to a layer". Inside a group, times count from the group's start.
class Animation : public Object, public LayerAction {
public:
    static constexpr double kDefaultDuration = 0.25;
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    virtual Ref<Animation> copy() const = 0;

    double beginTime() const { return _beginTime; }
    void setBeginTime(double t) { _beginTime = t; }
    // 0 stands for kDefaultDuration (or, inside a group, the group's duration).
    double duration() const { return _duration; }
    void setDuration(double d) { _duration = d; }
    double speed() const { return _speed; }
    void setSpeed(double s) { _speed = s; }
    double timeOffset() const { return _timeOffset; }
    void setTimeOffset(double t) { _timeOffset = t; }
    // Cycles to play; 0 plays once, kRepeatForever never ends; fractions stop part-way.
    double repeatCount() const { return _repeatCount; }
    void setRepeatCount(double n) { _repeatCount = n; }
    double repeatDuration() const { return _repeatDuration; }
    void setRepeatDuration(double d) { _repeatDuration = d; }
    bool autoreverses() const { return _autoreverses; }
    void setAutoreverses(bool b) { _autoreverses = b; }
    FillMode fillMode() const { return _fillMode; }
    void setFillMode(FillMode m) { _fillMode = m; }
    bool isRemovedOnCompletion() const { return _removedOnCompletion; }
    void setRemovedOnCompletion(bool b) { _removedOnCompletion = b; }
    const Ref<TimingFunction>& timingFunction() const { return _timingFunction; }
    void setTimingFunction(Ref<TimingFunction> f);
    // Owned, as the animation is often the only holder of a delegate made for it; let go once
    // the animation has stopped.
    const IRef<AnimationDelegate>& delegate() const { return _delegate; }
    void setDelegate(IRef<AnimationDelegate> d) { _delegate = std::move(d); }
    // Marks a client keeps on the animation under its own keys; they travel with every copy,
    // so a layer's copy still carries them. Null when missing.
    Value userValueForKey(std::string_view key) const;
    void setUserValueForKey(Value value, std::string_view key);

    // The duration actually used, given the parent's (0 at the top level).
    double effectiveDuration(double parentDuration = 0) const;
    // Seconds from the begin time to the end of the last cycle, in the parent's time.
    double activeDuration(double parentDuration = 0) const;
    // The eased time inside the current cycle (0 to effectiveDuration) at parent time `t`, or
    // nullopt when the animation has no effect then.
    std::optional<double> localTimeAt(double t, double parentDuration = 0) const;
    // How many whole cycles (out and back when autoreversing) were played before the one shown at
    // parent time `t`; 0 when the animation has no effect then.
    double cycleIndexAt(double t, double parentDuration = 0) const;

    // Applies the animation's values at parent time `t` onto `target` (the presentation built so
    // far); `model` holds the layer's own values.
    virtual void applyToState(double t, const LayerState& model, LayerState& target,
                              double parentDuration = 0) const = 0;

    // Told of the layer when the animation (the layer's own copy) is added to it.
    virtual void didAttachToLayer(PFLayer& layer) { (void)layer; }

    // As an action: a copy of the animation is added to the layer under the key.
    void runActionForKey(std::string_view key, PFLayer& layer, const Value& oldValue) override;

protected:
    Animation() = default;
    Animation(const Animation& other);
    ~Animation() override;
    // Lets a copy made for an action fill in what the change implies (key path, start value).
    virtual void prepareForAction(std::string_view key, const Value& oldValue) {}

private:
    struct CyclePosition {
        double inCycle;  // seconds into the current cycle, before the way back is folded
        double index;    // whole cycles before it
    };
    std::optional<CyclePosition> cyclePositionAt(double t, double parentDuration) const;

    double _beginTime = 0;
    double _duration = 0;
    double _speed = 1;
    double _timeOffset = 0;
    double _repeatCount = 0;
    double _repeatDuration = 0;
    bool _autoreverses = false;
    FillMode _fillMode = FillMode::Removed;
    bool _removedOnCompletion = true;
    Ref<TimingFunction> _timingFunction;
    IRef<AnimationDelegate> _delegate;
    Value _userValues;
};

}  // namespace pf
