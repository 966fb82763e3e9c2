#pragma once

#include "ui/core/controls/GXControl.h"

class PFPlayer;
class PFPlayerLayer;
class GXKeyValueObservingRegistry;

// The control that shows a queue player's video: the platform's video layer, filling the control
// whatever its size.
class HNVideoVisualControl final : public GXControl {
public:
    static pf::Ref<HNVideoVisualControl> controlWithPlayer(pf::Ref<PFPlayer> player);
    // Over a layer that already shows the player, such as the video cache's.
    static pf::Ref<HNVideoVisualControl> controlWithPlayerLayer(pf::Ref<PFPlayerLayer> layer);

    PFPlayerLayer* playerLayer() const { return _output.get(); }
    void layoutSubcontrols() override;

private:
    explicit HNVideoVisualControl(pf::Ref<PFPlayerLayer> output);
    ~HNVideoVisualControl() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    void _readyForDisplayDidChange();

    pf::Ref<PFPlayerLayer> _output;
    pf::Ref<GXKeyValueObservingRegistry> _observations;
};
