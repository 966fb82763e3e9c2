#pragma once

#include "ui/core/controls/GXControl.h"

class KRXBindingAdaptor;
class KRXRadioPlayer;
class PFPlayerLayer;

// Shows the video of a radio player (a full-screen ad): its layer follows whichever platform
// player the radio player uses at the moment.
class KRXRadioPlayerVideoView final : public GXControl {
public:
    KRXRadioPlayerVideoView();

    KRXRadioPlayer* player() const { return _player.get(); }
    void setPlayer(pf::Ref<KRXRadioPlayer> player);
    PFPlayerLayer* _playerLayer() const;

private:
    ~KRXRadioPlayerVideoView() override;

    pf::Ref<KRXRadioPlayer> _player;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};
