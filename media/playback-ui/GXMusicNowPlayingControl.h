/*
 * Declares the now playing screen along with the two buffering notices it listens for. Callers
 * drive it through the activation overrides and the event hook; the private handlers are
 * notification targets. The constants below time the track transition and the flip, and the flags
 * record what the next track update has to take into account.
 */
#pragma once

#include "media/player/GXAudioVisualizerControl.h"

#include <optional>
#include <string>

class GXMusicNowPlayingLayer;
class KRXImage;
namespace pf {
class Notification;
class Timer;
}

// Posted by the radio screens while a stream buffers and when it plays again.
inline constexpr const char* GXRadioStreamBufferingStart = "GXRadioStreamBufferingStart";
inline constexpr const char* GXRadioStreamBufferingEnd = "GXRadioStreamBufferingEnd";

// The full-screen display while music or radio plays: it hands the current track's metadata to
// its drawn body, decides which track changes are animated, and every 30 seconds flips the
// display to the other side unless the user pressed a button in the last 5 seconds. Main thread.
class GXMusicNowPlayingControl final : public GXAudioVisualizerControl {
public:
    GXMusicNowPlayingControl();

    GXMusicNowPlayingLayer* nowPlayingLayer() const { return _nowPlayingLayer.get(); }
    pf::Timer* flipTimer() const { return _flipTimer.get(); }
    // While true, a track change is drawn without a transition.
    bool assetChangeAnimationBlocked() const { return _assetChangeAnimationBlockFlag; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    bool displayTrackPopup() const override { return true; }
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityScreenContent() const override;

private:
    ~GXMusicNowPlayingControl() override;

    // With both arguments false the layer stores the new info and leaves its texts as they are.
    void _updateTrackWithTransition(bool transition, bool updateDisplay = true);
    void _playbackAssetChanged(pf::Notification* notification);
    void _blockAssetChangeAnimationWithTimeInterval(double seconds);
    void _unblockAssetChangeAnimation();
    void _periodicMetadataChanged(pf::Notification* notification);
    void _playlistChanged(pf::Notification* notification);
    void _bufferingStarted(pf::Notification* notification);
    void _bufferingEnded(pf::Notification* notification);
    void _playbackProgressChanged(pf::Notification* notification);
    void _mediaCued(pf::Notification* notification);
    void _updateElapsedTime();
    pf::Ref<KRXImage> _fetchCoverArt();
    void _updateCoverArt(pf::Notification* notification);
    void _chapterPictureChanged(pf::Notification* notification);
    void _shuffleModeChanged(pf::Notification* notification);
    void _repeatModeChanged(pf::Notification* notification);
    void _setTransitionDirection(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _updateSpinner();
    void _scheduleFlipTimerWithDelay(double delay);
    void _flipNow();
    void _stopObservingPlayback();

    pf::Ref<GXMusicNowPlayingLayer> _nowPlayingLayer;
    // Empty until an update has seen an item with an identifier; an asset change is not animated
    // while it is empty.
    std::optional<std::string> _lastAssetID;
    pf::Ref<pf::Timer> _flipTimer;
    pf::Ref<pf::Timer> _assetChangeAnimationUnblockTimer;
    pf::Ref<pf::Timer> _spinnerTimer;
    double _lastEventTime = 0;
    const double _flipDuration = 1.0;
    const double _flipInterval = 30.0;
    const double _assetChangeAnimationBlockTime = 2.0;
    // Counted from the start of the flip, which itself takes 1 second.
    const double _postFlipAssetChangeAnimationBlockTime = double(0.8f);
    const double _assetChangeAnimationDuration = 1.0;
    // The new track starts to appear at 0.3 seconds and the old one is gone at 0.7, so the two
    // overlap for 0.4 seconds of the 1 second transition.
    const double _newTrackKicksInTime = double(0.3f);
    const double _oldTrackFadeOutTime = double(0.7f);
    // 1 moves forward and -1 back; each track update sets it to 1 again.
    int _transitionDirection = 1;
    bool _assetChangeAnimationBlockFlag = false;
    // Kept up to date while the control is inactive too, so that activation can show it.
    bool _buffering = false;
};
