/*
 * Helpers that work on a layer through its public interface: a name search one level deep, a
 * recursive layout mark and a one-call animation. Both walks follow the sublayers, so masks are
 * not visited.
 */
#include "platform/graphics/PFLayerAdditions.h"

#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"

PFLayer* firstLayerNamed(const PFLayer& layer, std::string_view name) {
    for (auto& sublayer : layer.sublayers())
        if (sublayer->name() == name) return sublayer.get();
    return nullptr;
}

void setNeedsLayoutOnAllSublayers(PFLayer& layer) {
    for (auto& sublayer : layer.sublayers()) {
        sublayer->setNeedsLayout();
        // The layer first passed in is not marked itself, only what lies below it.
        setNeedsLayoutOnAllSublayers(*sublayer);
    }
}

void addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
    PFLayer& layer, const std::string& keyPath, const pf::Value& fromValue, const pf::Value& toValue,
    double duration, pf::Ref<pf::TimingFunction> timingFunction,
    pf::IRef<pf::AnimationDelegate> delegate) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    // Read before addAnimationForKey replaces the animation under this key: a fade from 0 to 1
    // caught at 0.4 goes on from 0.4 instead of jumping to `fromValue`.
    animation->setFromValue(layer.hasBeenPresented()
                                ? layer.presentationState(pf::graphicsNow()).valueForKeyPath(keyPath)
                                : fromValue);
    animation->setToValue(toValue);
    animation->setDuration(duration);
    animation->setTimingFunction(std::move(timingFunction));
    animation->setDelegate(std::move(delegate));
    layer.addAnimationForKey(animation, keyPath);
}
