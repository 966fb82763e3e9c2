#include "media/playback-ui/GXAudioPlaybackController.h"

#include "media/model/GXMediaAsset.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"
#include "media/player/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "media/player/GXMediaPlayerTypes.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"

GXAudioPlaybackController::GXAudioPlaybackController(pf::Ref<GXMediaPlayer> player)
    : _player(std::move(player)), _audioVisualizer(pf::make<GXMusicNowPlayingControl>()) {
    _audioVisualizer->setPlayer(_player);
    if (_player) _eventHandler = GXMediaPlayerEventHandler::handlerWithPlayer(_player);
    addSubview(_audioVisualizer);
    setDefaultFocus(_audioVisualizer.get());
}

GXAudioPlaybackController::~GXAudioPlaybackController() = default;

void GXAudioPlaybackController::install() {
    GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>& player) -> pf::Ref<GXMediaPlayerController> {
        pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
        if (!item || item->hasVideoContent()) return nullptr;
        return pf::make<GXAudioPlaybackController>(player);
    });
}

pf::Ref<GXMediaPlayer> GXAudioPlaybackController::player() const { return _player; }

void GXAudioPlaybackController::clearPlayer() {
    _player = nullptr;
    _eventHandler = nullptr;
    _audioVisualizer->setPlayer(nullptr);
}

void GXAudioPlaybackController::stopWithError(const pf::Ref<pf::Error>&) {
    pf::Ref<GXAudioPlaybackController> protect(this);
    if (_player) _player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    if (GXControllerStack* owner = stack(); owner && topOfStack()) owner->popController();
}

bool GXAudioPlaybackController::shouldShowTrackPopup() const { return _audioVisualizer->displayTrackPopup(); }

void GXAudioPlaybackController::layoutSubcontrols() { _audioVisualizer->setFrame({{0, 0}, bounds().size}); }

bool GXAudioPlaybackController::gxEventAction(GXEvent& event) {
    pf::Ref<GXAudioPlaybackController> protect(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerControllerReceivedUserEvent, this);
    // The visualiser sees every press first (it postpones its flip), then the player acts on it.
    if (GXMediaPlayerController::gxEventAction(event)) return true;
    pf::Ref<GXMediaPlayerEventHandler> handler = _eventHandler;
    return handler && handler->gxEventAction(event);
}

void GXAudioPlaybackController::wasPushed() {
    pf::Ref<GXAudioPlaybackController> protect(this);
    GXMediaPlayerController::wasPushed();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerControllerWasPushed, this);
    // An item handed over before it plays is started here, as the start sequence starts audio.
    if (_player && _player->playerState() == kGXMediaPlayerStateStopped && _player->cueMediaWithError(nullptr))
        (void)_player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
}

void GXAudioPlaybackController::wasPopped() {
    pf::Ref<GXAudioPlaybackController> protect(this);
    GXMediaPlayerController::wasPopped();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerControllerWasPopped, this);
}
