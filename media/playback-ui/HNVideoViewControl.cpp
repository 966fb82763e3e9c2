/*
 * Ties a video layer to a lightweight player through key-value observation. Setting a player moves
 * the observation from the old one to the new and attaches its current queue player; each later
 * change of that key attaches the queue player again.
 */
#include "media/playback-ui/HNVideoViewControl.h"

#include "platform/graphics/NullAction.h"
#include "platform/graphics/PFColor.h"
#include "platform/media/LightweightPlayer.h"
#include "platform/media/PFQueuePlayer.h"

namespace {

// Only the address matters: it marks this file's registrations, so the handler can ignore changes
// observed under another context.
int observationContext;

}  // namespace

pf::Ref<pf::Object> PFPlayerLayerWithoutImplicitAnimations::defaultActionForKey(std::string_view) const {
    return pf::Ref<pf::Object>(pf::NullAction::shared());
}

HNVideoViewControl::HNVideoViewControl()
    : GXControl(pf::Ref<PFLayer>(pf::make<PFPlayerLayerWithoutImplicitAnimations>())) {
    setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
}

HNVideoViewControl::~HNVideoViewControl() {
    if (_player) _player->removeObserverForKeyPathContext(this, "PFQueuePlayer", &observationContext);
}

// The cast holds because the constructor hands the base class a layer of this kind.
PFPlayerLayer* HNVideoViewControl::avPlayerLayer() const { return static_cast<PFPlayerLayer*>(layer()); }

void HNVideoViewControl::setPlayer(pf::Ref<pf::LightweightPlayer> player) {
    if (player == _player) return;
    if (_player) _player->removeObserverForKeyPathContext(this, "PFQueuePlayer", &observationContext);
    _player = std::move(player);
    if (_player) _player->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), "PFQueuePlayer", 0,
                                                           &observationContext);
    // Attaches at once, without waiting for a change to be reported; a null player clears the
    // layer.
    attachQueuePlayer();
}

void HNVideoViewControl::attachQueuePlayer() {
    avPlayerLayer()->setPlayer(_player ? pf::Ref<PFPlayer>(_player->queuePlayer()) : nullptr);
}

void HNVideoViewControl::observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value&,
                                                                     void* context) {
    if (context == &observationContext) attachQueuePlayer();
}
