#pragma once

#include "media/playback-ui/GXMediaPlayerController.h"

class GXMediaPlayerEventHandler;

// A full-screen playback screen that shows one control for its player and hands the remote's
// buttons to the player's event handler. A player handed over stopped is cued once the screen is
// up and then played, or left paused when the presentation asked not to begin at once. The
// presentation options a simple screen has no use for are taken and dropped. Main thread.
class GXSimplePlaybackController : public GXMediaPlayerController {
public:
    pf::Ref<GXMediaPlayer> player() const override;
    void clearPlayer() override;
    bool alwaysStopPlaybackWhenPopped() const override { return _alwaysStopPlaybackWhenPopped; }
    bool isErrorPresented() const override { return false; }
    void stopWithError(const pf::Ref<pf::Error>& error) override;
    bool shouldShowTrackPopup() const override { return false; }
    bool showingPlayerContent() const override { return true; }
    bool presentationCanBeScreenSaver() const override { return false; }
    void setTransportControlDisabled(bool disabled) override { _transportControlDisabled = disabled; }
    bool transportControlDisabled() const { return _transportControlDisabled; }
    void setJavascriptOverlay(std::optional<std::vector<pf::Ref<GXControl>>>) override {}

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
    void setShouldBeginPlaybackImmediately(bool begin) override { _beginPlaybackImmediately = begin; }
    void setOfferMetadata(pf::Value) override {}
    void setIgnoreParentalControlSettings(bool) override {}
    void setMuted(bool) override {}
    void setVolume(float) override {}
    void setRelatedPlaybackViewController(pf::Ref<GXController>) override {}

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    void wasPushed() override;
    void wasPopped() override;

protected:
    explicit GXSimplePlaybackController(pf::Ref<GXMediaPlayer> player);
    ~GXSimplePlaybackController() override;

    // The control filling the screen now; none leaves the screen black.
    virtual GXControl* content() const = 0;
    // Whether the screen cues only a player handed over stopped; otherwise it cues whatever it
    // was given, as a video handed over by a caller that set it up is.
    virtual bool cuesOnlyAStoppedPlayer() const { return true; }
    // Lets the content see every press before the player acts on it.
    virtual bool contentHandlesEvent(GXEvent& event) { return GXMediaPlayerController::gxEventAction(event); }
    // Puts `content()` on screen if it changed, focused.
    void showContent();

private:
    pf::Ref<GXMediaPlayer> _player;
    // One for the screen's life: it keeps the chapter-skip mode and trick-play steps between presses.
    pf::Ref<GXMediaPlayerEventHandler> _eventHandler;
    GXControl* _shownContent = nullptr;
    bool _alwaysStopPlaybackWhenPopped = false;
    bool _beginPlaybackImmediately = true;
    bool _transportControlDisabled = false;
};
