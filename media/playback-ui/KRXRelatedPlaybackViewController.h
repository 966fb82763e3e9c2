#pragma once

#include "media/playback-ui/KRXRelatedPlaybackViewInterface.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXEvent;
class GXMediaPlayer;
class GXStateMachine;
class GXTransportDataProvider;
class KRXRelatedPlaybackViewController;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// What the related-playback overlay tells the playback screen.
class KRXRelatedPlaybackViewControllerDelegate {
public:
    virtual void didPrepareRelatedPlaybackForRelatedPlaybackViewController(KRXRelatedPlaybackViewController& controller) = 0;
    virtual void relatedPlaybackNotAvailableForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) {}
    virtual void relatedPlaybackDidEndForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) {}

protected:
    ~KRXRelatedPlaybackViewControllerDelegate() = default;
};

// The overlay offered near the end of a video: what to watch next, with the video shrunk into
// it. Owned by the playback screen, which asks it to prepare once the item's up-next time has
// passed and shows the view it answers. It counts down the time left before the up-next item
// takes over, pauses the player at the video's end while the overlay is up, follows the remote
// and ends the overlay by growing the video back, animated or at once. Subclasses (the channel
// pages) supply the view and what comes next. Events reach its machine one at a time on the
// main thread, whichever thread posts them.
class KRXRelatedPlaybackViewController : public pf::Object, public KRXRelatedPlaybackViewDelegate {
public:
    // 0 none, 1 being prepared, 2 available, 3 not available.
    enum : int32_t { kViewNone = 0, kViewBeingPrepared = 1, kViewAvailable = 2, kViewNotAvailable = 3 };
    static constexpr const char* kStateMachineName = "RelatedPlaybackViewController";

    // Without a player (the playback screen's doubles) the machine never leaves "Idle".
    explicit KRXRelatedPlaybackViewController(pf::Ref<GXMediaPlayer> player = nullptr);

    virtual int32_t viewAvailability() const { return _viewAvailability; }
    void setViewAvailability(int32_t availability) { _viewAvailability = availability; }
    // The overlay's view holding the player's picture.
    virtual pf::Ref<GXControl> viewWithPlayerView(const pf::Ref<GXControl>& playerView);
    // Whether the overlay is on screen and running.
    virtual bool active() const;
    virtual void prepareRelatedPlayback();

    pf::IRef<KRXRelatedPlaybackViewControllerDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<KRXRelatedPlaybackViewControllerDelegate> delegate) { _delegate = std::move(delegate); }

    GXMediaPlayer* player() const { return _player.get(); }
    KRXRelatedPlaybackViewInterface* view() const { return _view; }
    GXStateMachine* stateMachine() const { return _stateMachine.get(); }
    std::string currentState() const;
    pf::Timer* overrunCountdownTimer() const { return _overrunCountdownTimer.get(); }
    // Seconds shown as the countdown; -1 while paused, without one.
    double remainingPlaybackTime() const { return _remainingPlaybackTime; }
    void setRemainingPlaybackTime(double seconds);
    double remainingOverrunTime() const { return _remainingOverrunTime; }
    void setRemainingOverrunTime(double seconds) { _remainingOverrunTime = seconds; }

    // KRXRelatedPlaybackViewDelegate
    void relatedPlaybackViewDidReceiveEventWasHandled(GXControl& view, GXEvent& event, bool& handled) override;

    // For the subclass: the end of its preparation, with the view or without one.
    void _didPrepareRelatedPlaybackWithView(pf::Ref<GXControl> view);
    double _remainingPlayerTime() const;
    double _remainingUpNextDuration();
    std::string _endRelatedPlayback(bool forTrackChange);
    void _cleanupView();
    void _decrementDurationCountdown();

protected:
    ~KRXRelatedPlaybackViewController() override;

    // The subclass's hooks.
    virtual void _prepareRelatedPlayback() {}
    virtual void _cancelPreparation() {}
    virtual void _presentationDidBegin() {}
    virtual void _remainingPlaybackTimeDidChange() {}

private:
    void buildStateMachine();
    void post(const std::string& event, pf::Value context = {});
    void _playerAssetChanged(pf::Notification* notification);
    void _playerProgressChanged(pf::Notification* notification);
    const GXTransportDataProvider& transportSource() const;
    std::string visibilityChanged(const std::string& state);
    std::string progressChanged(const std::string& state);
    std::string userEvent(const std::string& state, GXEvent& event);
    void pausePlayer();

    pf::Ref<GXMediaPlayer> _player;
    int32_t _viewAvailability = kViewNone;
    pf::IWeak<KRXRelatedPlaybackViewControllerDelegate> _delegate;
    pf::Ref<GXControl> _viewControl;
    KRXRelatedPlaybackViewInterface* _view = nullptr;
    pf::Ref<GXStateMachine> _stateMachine;
    pf::Ref<pf::Timer> _overrunCountdownTimer;
    double _remainingPlaybackTime = 0;
    double _remainingOverrunTime = 0;
};
