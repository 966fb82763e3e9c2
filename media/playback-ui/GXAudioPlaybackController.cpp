/*
 * Shows a music display for a player whose item has no video, and registers a factory that makes
 * such screens. The display receives the player on construction and loses it again in
 * clearPlayer(), after the base class has let go.
 */
#include "media/playback-ui/GXAudioPlaybackController.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"

GXAudioPlaybackController::GXAudioPlaybackController(pf::Ref<GXMediaPlayer> player)
    : GXSimplePlaybackController(player), _audioVisualizer(pf::make<GXMusicNowPlayingControl>()) {
    _audioVisualizer->setPlayer(player);
    // Comes last because content() hands out _audioVisualizer, which must exist and have its
    // player by then.
    showContent();
}

GXAudioPlaybackController::~GXAudioPlaybackController() = default;

void GXAudioPlaybackController::install() {
    GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>& player) -> pf::Ref<GXMediaPlayerController> {
        pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
        // Null declines the player: it is missing, has no media, or its item has video.
        if (!item || item->hasVideoContent()) return nullptr;
        return pf::make<GXAudioPlaybackController>(player);
    });
}

GXControl* GXAudioPlaybackController::content() const { return _audioVisualizer.get(); }

void GXAudioPlaybackController::clearPlayer() {
    GXSimplePlaybackController::clearPlayer();
    _audioVisualizer->setPlayer(nullptr);
}

bool GXAudioPlaybackController::shouldShowTrackPopup() const { return _audioVisualizer->displayTrackPopup(); }
