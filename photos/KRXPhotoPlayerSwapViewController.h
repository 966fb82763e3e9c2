#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

class GXControl;
class GXMediaAsset;
class GXMediaPlayer;
class GXMediaPlayerEventHandler;
class GXTransportControl;
class KRXPhotoPlayerSwapView;
class KRXPhotoSwapView;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Plays one video of a photo carousel inside its cell: gets a player from the player manager,
// cues and starts it, swaps the cell to a KRXPhotoPlayerSwapView showing the poster, then the
// video, a spinner while it loads and the transport bar when enabled, hands the remote's events to
// the player and swaps the cell back when the video ends, fails or is stopped. Moving on to
// another video while one plays pauses it and starts the new one only once the user has stayed
// on it for a moment. Main thread.
class KRXPhotoPlayerSwapViewController final : public pf::Object, public GXResponder {
public:
    // The wait before a video starts after another one was playing, and its longest value.
    static constexpr double kDelayedStart = 0.5;
    static constexpr double kLongestDelayedStart = 1.0;
    static constexpr double kSpinnerDelay = 0.5;
    // How near its end a video counts as played out, in seconds.
    static constexpr double kEndTolerance = 0.5;

    KRXPhotoPlayerSwapViewController();

    // Starts `asset` in `swapView`; the asset already shown is ignored.
    void switchToMediaAsset(pf::IRef<GXMediaAsset> asset, pf::Ref<KRXPhotoSwapView> swapView);
    void stop();

    KRXPhotoSwapView* swapView() const { return _swapView.get(); }
    // The previous cell turns back into its image at once; a video playing moves to the new one.
    void setSwapView(pf::Ref<KRXPhotoSwapView> swapView);
    const pf::IRef<GXMediaAsset>& mediaAsset() const { return _mediaAsset; }
    bool transportEnabled() const { return _transportEnabled; }
    void setTransportEnabled(bool enabled);
    GXMediaPlayer* player() const { return _player.get(); }
    GXMediaPlayerEventHandler* playerEventHandler() const { return _playerEventHandler.get(); }
    GXTransportControl* transportControl() const { return _transportControl.get(); }
    KRXPhotoPlayerSwapView* playerSwapView() const { return _playerSwapView.get(); }
    bool delayedStartPending() const;

    bool gxEventAction(GXEvent& event) override;
    bool gxKeyEvent(GXEvent&) override { return false; }

private:
    ~KRXPhotoPlayerSwapViewController() override;

    void _beginPlayback();
    void _beginDelayedPlayback();
    void _beginPlaybackTimerHandler(pf::Timer* timer);
    void _cueMedia();
    void _playerMediaCued(pf::Notification* notification);
    void _playerMediaCuedError(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _playerProgressChanged(pf::Notification* notification);
    void _playerDidStartLoading();
    void _playerDidTogglePlaying();
    void _showError();
    void _teardown();
    bool _isPlayerReadyToBeSwappedBack() const;
    bool _isPlayerSeeking() const;
    bool _isPlayerStopped() const;
    void _showSpinner(bool show);
    void _showDelayedSpinner();
    void _spinnerTimerHandler(pf::Timer* timer);
    pf::Ref<GXControl> _imageControlForSwapView(const KRXPhotoSwapView& swapView) const;
    double _shadowWidthForSwapView(const KRXPhotoSwapView& swapView) const;
    void _dressPlayerSwapView();
    void _stopObservingPlayer();

    pf::Ref<KRXPhotoSwapView> _swapView;
    pf::IRef<GXMediaAsset> _mediaAsset;
    bool _transportEnabled = false;
    bool _shownVideo = false;
    pf::Ref<GXMediaPlayer> _player;
    pf::Ref<GXMediaPlayerEventHandler> _playerEventHandler;
    pf::Ref<GXTransportControl> _transportControl;
    pf::Ref<KRXPhotoPlayerSwapView> _playerSwapView;
    // The run loop owns scheduled timers.
    pf::Weak<pf::Timer> _beginPlaybackTimer;
    pf::Weak<pf::Timer> _spinnerTimer;
};

// What a photo carousel's layout reads of a cell's control: its centre badge, shroud and side
// shadows, each nil unless the control has one.
class KRXPhotoCarouselViewUIDelegateItem final : public pf::Object {
public:
    explicit KRXPhotoCarouselViewUIDelegateItem(pf::Ref<GXControl> item);
    static pf::Ref<KRXPhotoCarouselViewUIDelegateItem> uiDelegateItemWithItem(pf::Ref<GXControl> item);

    GXControl* item() const { return _item.get(); }
    void setItem(pf::Ref<GXControl> item);
    pf::Ref<pf::Object> centerBadge() const;
    pf::Ref<pf::Object> shroud() const;
    pf::Ref<pf::Object> leftShadow() const;
    pf::Ref<pf::Object> rightShadow() const;

private:
    ~KRXPhotoCarouselViewUIDelegateItem() override;
    pf::Ref<GXControl> _item;
};
