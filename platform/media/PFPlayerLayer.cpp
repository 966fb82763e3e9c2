/*
 * Shows the frame the player last pushed by making it the layer's contents. setPlayer leaves the
 * old player's list of layers and joins the new one's; from then on the player calls displayFrame
 * for frames and playerItemDidChange when its item changes. Readiness follows the contents: true
 * once a frame is set, false when they are cleared.
 */
#include "platform/media/PFPlayerLayer.h"

#include "platform/graphics/Image.h"
#include "platform/media/PFPlayer.h"

pf::Ref<PFPlayerLayer> PFPlayerLayer::playerLayerWithPlayer(pf::Ref<PFPlayer> player) {
    auto layer = pf::make<PFPlayerLayer>();
    layer->setPlayer(std::move(player));
    return layer;
}

PFPlayerLayer::PFPlayerLayer() { setContentsGravity(PFLayerVideoGravityResizeAspect); }

PFPlayerLayer::~PFPlayerLayer() {
    if (_player) _player->removePlayerLayer(this);
}

void PFPlayerLayer::setPlayer(pf::Ref<PFPlayer> player) {
    if (player == _player) return;
    if (_player) _player->removePlayerLayer(this);
    _player = std::move(player);
    if (_player) _player->addPlayerLayer(this);
    setContents(nullptr);
    setReadyForDisplay(false);
}

void PFPlayerLayer::displayFrame(pf::Ref<pf::Image> frame) {
    setContents(std::move(frame));
    setReadyForDisplay(true);
}

void PFPlayerLayer::playerItemDidChange() {
    setContents(nullptr);
    setReadyForDisplay(false);
}

void PFPlayerLayer::setReadyForDisplay(bool ready) {
    // Later frames of the same item stop here, so observers hear of the first one and not of each
    // one after it.
    if (ready == _readyForDisplay) return;
    changeValueForKey("readyForDisplay", [&] { _readyForDisplay = ready; });
}

pf::Value PFPlayerLayer::valueForKey(const std::string& key) const {
    if (key == "readyForDisplay") return _readyForDisplay;
    return PFLayer::valueForKey(key);
}

pf::Ref<pf::Object> PFPlayerLayer::defaultActionForKey(std::string_view key) const {
    // Twenty-five frames a second must not each fade into the next.
    if (key == "contents") return nullptr;
    return PFLayer::defaultActionForKey(key);
}
