/*
 * Refreshes the playback screen whenever its player reports a state change, and supplies the
 * player's visuals as the content. The visuals are fetched on each call and not kept, so a picture
 * the player has swapped is picked up.
 */
#include "media/playback-ui/GXVideoPlaybackController.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/playback-ui/GXAudioPlaybackController.h"
#include "platform/foundation/NotificationCenter.h"

GXVideoPlaybackController::GXVideoPlaybackController(pf::Ref<GXMediaPlayer> player)
    : GXSimplePlaybackController(player) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXVideoPlaybackController::_playerStateChanged, GXMPStateChanged, player.get());
}

GXVideoPlaybackController::~GXVideoPlaybackController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void GXVideoPlaybackController::_playerStateChanged(pf::Notification*) {
    showContent();
    setNeedsLayout();
}

void GXVideoPlaybackController::install() {
    GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>& player) -> pf::Ref<GXMediaPlayerController> {
        pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
        // Without a player or a media item there is nothing to choose by, and no controller is
        // made.
        if (!item) return nullptr;
        if (item->hasVideoContent()) return pf::make<GXVideoPlaybackController>(player);
        return pf::make<GXAudioPlaybackController>(player);
    });
}

// Null when the player is gone, has no visuals, or has visuals that are not a GXControl.
GXControl* GXVideoPlaybackController::content() const {
    pf::Ref<GXMediaPlayer> shown = player();
    return shown ? dynamic_cast<GXControl*>(shown->visuals().get()) : nullptr;
}
