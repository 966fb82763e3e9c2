#pragma once

#include "platform/foundation/KeyValueObserver.h"
#include "platform/media/PFPlayerLayer.h"
#include "ui/core/controls/GXControl.h"

namespace pf {
class LightweightPlayer;
}

// A video layer that never animates: moving or resizing it moves the picture at once.
class PFPlayerLayerWithoutImplicitAnimations final : public PFPlayerLayer {
public:
    pf::Ref<pf::Object> defaultActionForKey(std::string_view key) const override;

private:
    ~PFPlayerLayerWithoutImplicitAnimations() override = default;
};

// Shows the picture of a lightweight player: its layer follows the player's queue player, which
// the player replaces with every new item. Black without a player. Main thread.
class HNVideoViewControl final : public GXControl, public pf::KeyValueObserver {
public:
    HNVideoViewControl();

    PFPlayerLayer* avPlayerLayer() const;
    pf::LightweightPlayer* player() const { return _player.get(); }
    void setPlayer(pf::Ref<pf::LightweightPlayer> player);

    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

private:
    ~HNVideoViewControl() override;
    void attachQueuePlayer();

    pf::Ref<pf::LightweightPlayer> _player;
};
