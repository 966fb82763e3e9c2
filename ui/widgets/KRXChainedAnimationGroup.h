#pragma once

#include "platform/base/Object.h"

#include <string>
#include <vector>

class GXControl;
class KRXChainedAnimationGroupTuple;
namespace pf {
class Animation;
}

// Animations on several controls that start together. When some of the controls still run an
// earlier animation under the same key, the new ones start exactly when those end, and the
// other controls wait under a filler for about as long, so the whole set moves as one.
//
// collecting --evaluate--> evaluated --cleanUp--> collecting (emptied, reusable)
class KRXChainedAnimationGroup final : public pf::Object {
public:
    KRXChainedAnimationGroup();

    // Ignored when any of the three is missing.
    void addChainedAnimationForKeyInView(const pf::Animation* animation, const std::string& key,
                                         GXControl* view);
    // Installs the animations once until cleanUp.
    void evaluate();
    // Takes every animation of the group off its control and forgets them.
    void cleanUp();

    pf::Animation* defaultFillerAnimation() const { return _defaultFillerAnimation.get(); }
    void setDefaultFillerAnimation(pf::Ref<pf::Animation> filler);
    bool evaluated() const { return _evaluated; }
    void setEvaluated(bool evaluated) { _evaluated = evaluated; }
    const std::vector<pf::Ref<KRXChainedAnimationGroupTuple>>& tuples() const { return _tuples; }
    void setTuples(std::vector<pf::Ref<KRXChainedAnimationGroupTuple>> tuples);

private:
    ~KRXChainedAnimationGroup() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    void chainOntoRunningAnimations();

    bool _evaluated = false;
    pf::Ref<pf::Animation> _defaultFillerAnimation;
    std::vector<pf::Ref<KRXChainedAnimationGroupTuple>> _tuples;
};
