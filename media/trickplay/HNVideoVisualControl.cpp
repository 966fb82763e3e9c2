/*
 * Hosts a player layer inside a control and keeps it at the control's size. The layer starts
 * hidden, and an observer of its readiness reveals it once a frame can be shown.
 */
#include "media/trickplay/HNVideoVisualControl.h"

#include "platform/media/PFPlayer.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/Transaction.h"
#include "platform/media/PFPlayerLayer.h"
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"

pf::Ref<HNVideoVisualControl> HNVideoVisualControl::controlWithPlayer(pf::Ref<PFPlayer> player) {
    return controlWithPlayerLayer(PFPlayerLayer::playerLayerWithPlayer(std::move(player)));
}

pf::Ref<HNVideoVisualControl> HNVideoVisualControl::controlWithPlayerLayer(pf::Ref<PFPlayerLayer> layer) {
    // The constructor uses the layer without a check, so a null one is replaced by an empty layer.
    if (!layer) layer = pf::make<PFPlayerLayer>();
    return pf::make<HNVideoVisualControl>(std::move(layer));
}

HNVideoVisualControl::HNVideoVisualControl(pf::Ref<PFPlayerLayer> output)
    : _output(std::move(output)), _observations(pf::make<GXKeyValueObservingRegistry>()) {
    _output->setVideoGravity(PFLayerVideoGravityResizeAspect);
    // Hidden until the first frame is there, so that no black or stale frame flashes up.
    _output->setHidden(true);
    pf::Weak<HNVideoVisualControl> weakSelf(this);
    _observations->registerObserverOfObjectForKeyPathHandler(this, _output.get(), "readyForDisplay", [weakSelf](const pf::Value&) {
        if (pf::Ref<HNVideoVisualControl> strongSelf = weakSelf.strongRef()) strongSelf->_readyForDisplayDidChange();
    });
    layer()->insertSublayerAtIndex(_output, 0);
    _output->setFrame(bounds());
    setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
}

HNVideoVisualControl::~HNVideoVisualControl() {
    // The layer may be held elsewhere and outlive the control, so the observer, the player and the
    // parent link are all taken off it here.
    _observations->unregisterObserversOfObject(_output.get());
    _output->setPlayer(nullptr);
    _output->removeFromSuperlayer();
}

void HNVideoVisualControl::_readyForDisplayDidChange() {
    // Only readiness is acted on: a layer that later stops being ready stays visible.
    if (!_output->isReadyForDisplay()) return;
    pf::Transaction::begin();
    // Without this the layer would fade in through its implicit animation.
    pf::Transaction::setDisableActions(true);
    _output->setHidden(false);
    pf::Transaction::commit();
}

void HNVideoVisualControl::layoutSubcontrols() {
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    _output->setFrame(bounds());
    pf::Transaction::commit();
}
