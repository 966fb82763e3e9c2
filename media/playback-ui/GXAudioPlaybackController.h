#pragma once

#include "media/playback-ui/GXMediaPlayerController.h"

class GXAudioVisualizerControl;
class GXMediaPlayerEventHandler;

// The playback screen of a player without visuals: its audio visualiser (the music now-playing
// display) fills the screen, a player handed over stopped is cued and started, and the remote's
// buttons go to the player's event handler. Popping it leaves the music playing; the player
// manager brings it back. Main thread.
class GXAudioPlaybackController final : public GXMediaPlayerController {
public:
    explicit GXAudioPlaybackController(pf::Ref<GXMediaPlayer> player);

    // Makes this the playback screen the player manager presents for items without video.
    static void install();

    GXAudioVisualizerControl* audioVisualizer() const { return _audioVisualizer.get(); }

    pf::Ref<GXMediaPlayer> player() const override;
    void clearPlayer() override;
    bool alwaysStopPlaybackWhenPopped() const override { return _alwaysStopPlaybackWhenPopped; }
    bool isErrorPresented() const override { return false; }
    void stopWithError(const pf::Ref<pf::Error>& error) override;
    bool shouldShowTrackPopup() const override;
    bool showingPlayerContent() const override { return true; }
    bool presentationCanBeScreenSaver() const override { return false; }
    void setTransportControlDisabled(bool) override {}
    void setJavascriptOverlay(std::optional<std::vector<pf::Ref<GXControl>>>) override {}

    // Options of video and store playback; an audio screen keeps only the stop-on-pop choice.
    void setStartDateIsEstimate(std::optional<pf::Date>, bool) override {}
    void setRepeatMode(int32_t) override {}
    void setResumeMenuDisabled(bool) override {}
    void setParentalControlsDisabled(bool) override {}
    void setAlwaysStopPlaybackWhenPopped(bool stop) override { _alwaysStopPlaybackWhenPopped = stop; }
    void setPlayerDelegate(pf::IRef<GXPlayerDelegate>) override {}
    void setStartPosition(float) override {}
    void setStartTime(double) override {}
    void setFailedURLDelegate(pf::Ref<pf::Object>) override {}
    void setForwardPlaybackEndTime(double) override {}
    void setReversePlaybackEndTime(double) override {}
    void setShouldBeginPlaybackImmediately(bool) override {}
    void setOfferMetadata(pf::Value) override {}
    void setIgnoreParentalControlSettings(bool) override {}
    void setMuted(bool) override {}
    void setVolume(float) override {}
    void setRelatedPlaybackViewController(pf::Ref<GXController>) override {}

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    void wasPushed() override;
    void wasPopped() override;

private:
    ~GXAudioPlaybackController() override;

    pf::Ref<GXMediaPlayer> _player;
    pf::Ref<GXAudioVisualizerControl> _audioVisualizer;
    // One for the screen's life: it keeps the chapter-skip mode and trick-play steps between presses.
    pf::Ref<GXMediaPlayerEventHandler> _eventHandler;
    bool _alwaysStopPlaybackWhenPopped = false;
};
