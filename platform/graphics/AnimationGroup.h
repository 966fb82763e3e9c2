#pragma once

#include "platform/graphics/Animation.h"

#include <vector>

namespace pf {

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

}  // namespace pf
