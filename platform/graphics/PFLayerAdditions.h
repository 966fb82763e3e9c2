#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <string_view>

class PFLayer;

namespace pf {
class AnimationDelegate;
class TimingFunction;
}  // namespace pf

// The first direct sublayer with that name, or null.
PFLayer* firstLayerNamed(const PFLayer& layer, std::string_view name);
// Marks every sublayer, depth first, as needing layout.
void setNeedsLayoutOnAllSublayers(PFLayer& layer);
// Adds a basic animation of the key path under the key path; the start value is what the layer
// shows now once it has been on screen, else `fromValue`.
void addBasicAnimationForPropertyFromValueToValueDurationTimingFunctionDelegate(
    PFLayer& layer, const std::string& keyPath, const pf::Value& fromValue, const pf::Value& toValue,
    double duration, pf::Ref<pf::TimingFunction> timingFunction,
    pf::IRef<pf::AnimationDelegate> delegate);
