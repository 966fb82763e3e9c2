#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/Timer.h"

#include <vector>

class PFLayer;

namespace pf {

// Sends the start and stop reports of every layer's animations and drops the finished ones.
// It runs once per frame (the compositor calls tick), and tests call it after moving the clock.
class AnimationScheduler {
public:
    static AnimationScheduler& shared();

    void registerLayer(PFLayer* layer);
    // Makes sure a tick runs on the current run loop at `time` (graphicsNow() seconds), so that
    // reports arrive on time even where no frames are drawn.
    void scheduleTickAt(double time);
    // Commits the implicit transaction, then updates the animations of every registered layer.
    // Once none animates, the ticks still to come are dropped: there is nothing left to report.
    void tick();
    void tick(double now);
    // Every layer that still animates, in or out of a layer tree (for tests that end a run).
    std::vector<Ref<PFLayer>> animatingLayers() const;

private:
    std::vector<Weak<PFLayer>> _layers;
    std::vector<Ref<Timer>> _ticks;
};

}  // namespace pf
