#pragma once

#include "media/playback-ui/GXSimplePlaybackController.h"

namespace pf {
class Notification;
}

// The playback screen of a player with visuals: the player's picture fills the screen, a player
// handed over stopped is cued and started or left paused as the presentation asked, and the
// remote's buttons go to the player's event handler. Menu leaves the screen; the player manager
// stops the player or keeps it as its options say. Main thread.
class GXVideoPlaybackController final : public GXSimplePlaybackController {
public:
    explicit GXVideoPlaybackController(pf::Ref<GXMediaPlayer> player);

    // Makes the player manager present this screen for items with video and the audio playback
    // screen for the others.
    static void install();

protected:
    GXControl* content() const override;
    bool cuesOnlyAStoppedPlayer() const override { return false; }

private:
    ~GXVideoPlaybackController() override;
    // The player makes its picture as the item loads and swaps it while it scrubs.
    void _playerStateChanged(pf::Notification* notification);
};
