#include "platform/graphics/AnimationScheduler.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"

#include <algorithm>
#include <cmath>

namespace pf {

AnimationScheduler& AnimationScheduler::shared() {
    static AnimationScheduler* scheduler = new AnimationScheduler;
    return *scheduler;
}

void AnimationScheduler::registerLayer(PFLayer* layer) { _layers.push_back(Weak<PFLayer>(layer)); }

void AnimationScheduler::tick() { tick(graphicsNow()); }

std::vector<Ref<PFLayer>> AnimationScheduler::animatingLayers() const {
    std::vector<Ref<PFLayer>> layers;
    for (const auto& weak : _layers)
        if (Ref<PFLayer> layer = weak.strongRef()) layers.push_back(std::move(layer));
    return layers;
}

void AnimationScheduler::scheduleTickAt(double time) {
    if (!std::isfinite(time)) return;
    double delay = std::max(0.0, time - graphicsNow());
    std::erase_if(_ticks, [](const Ref<Timer>& timer) { return !timer->isValid(); });
    _ticks.push_back(Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        delay, false, [](Timer*) { AnimationScheduler::shared().tick(); }));
}

void AnimationScheduler::tick(double now) {
    Transaction::flush();
    // Reports may register more layers: walk a snapshot, then keep those still animating.
    std::vector<Weak<PFLayer>> layers = std::move(_layers);
    _layers.clear();
    std::vector<Weak<PFLayer>> keep;
    for (auto& weak : layers) {
        Ref<PFLayer> layer = weak.strongRef();
        if (!layer) continue;
        layer->updateAnimations(now);
        if (layer->hasAnimations()) keep.push_back(weak);
        else layer->didLeaveAnimationScheduler();
    }
    for (auto& weak : _layers) keep.push_back(weak);
    _layers = std::move(keep);
    // A tick left for an animation since removed would only wake the loop (and, where the clock
    // is stepped, split its steps); when nothing animates none is needed.
    if (_layers.empty()) {
        std::vector<Ref<Timer>> ticks = std::move(_ticks);
        _ticks.clear();
        for (auto& timer : ticks) timer->invalidate();
    }
}

}  // namespace pf
