#pragma once

#include "platform/base/Object.h"

#include <string>

class GXControl;
namespace pf {
class Animation;
}

// One animation of a chained group: the control it runs on and the key it runs under.
class KRXChainedAnimationGroupTuple final : public pf::Object {
public:
    // The animation is copied, so the caller may go on changing its own.
    KRXChainedAnimationGroupTuple(pf::Ref<GXControl> view, const pf::Animation& animation,
                                  std::string key);

    GXControl* view() const { return _view.get(); }
    void setView(pf::Ref<GXControl> view) { _view = std::move(view); }
    pf::Animation* animation() const { return _animation.get(); }
    void setAnimation(const pf::Animation& animation);
    const std::string& key() const { return _key; }
    void setKey(std::string key) { _key = std::move(key); }

private:
    ~KRXChainedAnimationGroupTuple() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    pf::Ref<GXControl> _view;
    pf::Ref<pf::Animation> _animation;
    std::string _key;
};
