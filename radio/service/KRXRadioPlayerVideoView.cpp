/*
 * Keeps a platform player layer pointed at whichever platform player the radio player currently
 * has, through a binding on its "player" key. The binding adaptor is made on the first setPlayer()
 * call, reused by later ones and released in the destructor.
 */
#include "radio/service/KRXRadioPlayerVideoView.h"

#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "radio/service/KRXRadioPlayer.h"

KRXRadioPlayerVideoView::KRXRadioPlayerVideoView() : GXControl(pf::Ref<PFLayer>(pf::make<PFPlayerLayer>())) {}

KRXRadioPlayerVideoView::~KRXRadioPlayerVideoView() {
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

PFPlayerLayer* KRXRadioPlayerVideoView::_playerLayer() const { return static_cast<PFPlayerLayer*>(layer()); }

void KRXRadioPlayerVideoView::setPlayer(pf::Ref<KRXRadioPlayer> player) {
    _player = std::move(player);
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    if (!_player) {
        _bindingAdaptor->unbind("player");
        _playerLayer()->setPlayer(nullptr);
        return;
    }
    // Held weakly, so the block itself does not keep the view alive.
    pf::Weak<KRXRadioPlayerVideoView> weak(this);
    _bindingAdaptor->establishBinding("player", *_player, "player", pf::Value(), [weak] {
        auto self = weak.strongRef();
        if (!self || !self->_player) return;
        self->_playerLayer()->setPlayer(pf::Ref<PFPlayer>(self->_player->player()));
    });
    // Covers a platform player that exists already.
    _playerLayer()->setPlayer(pf::Ref<PFPlayer>(_player->player()));
}
