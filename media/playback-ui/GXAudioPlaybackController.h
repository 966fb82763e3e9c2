#pragma once

#include "media/playback-ui/GXSimplePlaybackController.h"

class GXAudioVisualizerControl;

// The playback screen of a player without visuals: its audio visualiser (the music now-playing
// display) fills the screen, a player handed over stopped is cued and started, and the remote's
// buttons go to the player's event handler. Popping it leaves the music playing; the player
// manager brings it back. Main thread.
class GXAudioPlaybackController final : public GXSimplePlaybackController {
public:
    explicit GXAudioPlaybackController(pf::Ref<GXMediaPlayer> player);

    // Makes this the playback screen the player manager presents for items without video.
    static void install();

    GXAudioVisualizerControl* audioVisualizer() const { return _audioVisualizer.get(); }

    void clearPlayer() override;
    bool shouldShowTrackPopup() const override;
    void setTransportControlDisabled(bool) override {}
    // Options of video and store playback do not apply; an audio item always starts.
    void setShouldBeginPlaybackImmediately(bool) override {}

protected:
    GXControl* content() const override;

private:
    ~GXAudioPlaybackController() override;

    pf::Ref<GXAudioVisualizerControl> _audioVisualizer;
};
