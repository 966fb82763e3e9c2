#include "media/trickplay/HNVideoVisualControl.h"

#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerLayer.h"

pf::Ref<HNVideoVisualControl> HNVideoVisualControl::controlWithPlayer(pf::Ref<PFPlayer> player) {
    return controlWithPlayerLayer(PFPlayerLayer::playerLayerWithPlayer(std::move(player)));
}

pf::Ref<HNVideoVisualControl> HNVideoVisualControl::controlWithPlayerLayer(pf::Ref<PFPlayerLayer> layer) {
    if (!layer) layer = pf::make<PFPlayerLayer>();
    return pf::make<HNVideoVisualControl>(std::move(layer));
}

HNVideoVisualControl::HNVideoVisualControl(pf::Ref<PFPlayerLayer> output) : _output(std::move(output)) {
    _output->setVideoGravity(PFLayerVideoGravityResizeAspect);
    _output->setFrame(bounds());
    _output->setAutoresizingMask(PFLayer::kAutoresizingFlexibleWidth | PFLayer::kAutoresizingFlexibleHeight);
    layer()->addSublayer(_output);
}

HNVideoVisualControl::~HNVideoVisualControl() = default;
