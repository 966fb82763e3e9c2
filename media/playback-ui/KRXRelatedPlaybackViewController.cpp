/*
 * Runs the up-next overlay as a string-named state machine, from preparation through presentation
 * to the return to full screen. Player notifications, remote events, view visibility changes and
 * countdown ticks all go through `post()`, which brings them to the main thread; the handlers set
 * up in `buildStateMachine()` then return the next state. Preparing and cancelling are left to
 * subclass hooks, and results go to a weakly held delegate. Ending takes two steps:
 * `_endRelatedPlayback()` starts the view's transition and picks a state, and
 * `visibilityChanged()` finishes the work for that state once the view is hidden.
 */
#include "media/playback-ui/KRXRelatedPlaybackViewController.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/model/GXTransportDataProvider.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXMainThread.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <cmath>

namespace {

// The state names are compared by content with the `std::string` a handler receives, and returning
// one of them from a handler selects the next state.
constexpr const char* kIdle = "Idle";
constexpr const char* kPreparing = "Preparing";
constexpr const char* kPrepared = "Prepared";
constexpr const char* kNotAvailable = "NotAvailable";
constexpr const char* kPresentedToContinue = "PresentedToContinue";
constexpr const char* kPresentedToPause = "PresentedToPause";
// The three leaving states differ in what happens once the view is hidden: this one keeps the
// prepared view, the track-change one also moves the player to its up-next media, and the snapping
// one discards the view and returns to "Idle".
constexpr const char* kTransitioning = "TransitioningToFullScreen";
constexpr const char* kTransitioningForTrackChange = "TransitioningToFullScreenForTrackChange";
constexpr const char* kSnapping = "SnappingToFullScreen";

}  // namespace

KRXRelatedPlaybackViewController::KRXRelatedPlaybackViewController(pf::Ref<GXMediaPlayer> player)
    : _player(std::move(player)) {
    // Built before the player check, because `currentState()`, `post()` and the destructor use the
    // machine without a null check, even when there is no player.
    buildStateMachine();
    if (!_player) return;
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXRelatedPlaybackViewController::_playerAssetChanged,
                                          GXMPCurrentAssetChanged, _player.get());
    center->addObserverSelectorNameObject(this, &KRXRelatedPlaybackViewController::_playerProgressChanged,
                                          GXMPPlaybackProgressChanged, _player.get());
}

KRXRelatedPlaybackViewController::~KRXRelatedPlaybackViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_overrunCountdownTimer) _overrunCountdownTimer->invalidate();
    if (_view) _view->setVisibilityHandler(nullptr);
    _stateMachine->deregisterHandlers();
}

std::string KRXRelatedPlaybackViewController::currentState() const {
    return _stateMachine->currentState().value_or("");
}

void KRXRelatedPlaybackViewController::setRemainingPlaybackTime(double seconds) {
    _remainingPlaybackTime = seconds;
    _remainingPlaybackTimeDidChange();
}

// Returns null until a view has been prepared, and again after `_cleanupView()`, so callers must
// be ready for no view.
pf::Ref<GXControl> KRXRelatedPlaybackViewController::viewWithPlayerView(const pf::Ref<GXControl>& playerView) {
    if (!_view) return nullptr;
    _view->setPlayerView(playerView);
    return _viewControl;
}

bool KRXRelatedPlaybackViewController::active() const { return _view && _view->isVisible(); }

void KRXRelatedPlaybackViewController::prepareRelatedPlayback() { post("Prepare"); }

// A null view is posted as an empty value, which the "Prepared" handler turns into "NotAvailable".
// That handler is registered for "Preparing" alone, so an answer arriving after an asset change
// has reset the machine to "Idle" has no handler to install its view.
void KRXRelatedPlaybackViewController::_didPrepareRelatedPlaybackWithView(pf::Ref<GXControl> view) {
    post("Prepared", view ? pf::Value(view) : pf::Value());
}

// Events reach the machine on the main thread only, one at a time and in order.
void KRXRelatedPlaybackViewController::post(const std::string& event, pf::Value context) {
    if (KRXIsMainThread()) {
        _stateMachine->postEventWithContext(event, std::move(context));
        return;
    }
    // The queued block holds the controller weakly, so a pending event does not prolong its life
    // and is dropped if the controller has gone by then.
    pf::Weak<KRXRelatedPlaybackViewController> weak(this);
    KRXPerformBlockOnMainThread([weak, event, context] {
        if (auto self = weak.strongRef()) self->_stateMachine->postEventWithContext(event, context);
    });
}

void KRXRelatedPlaybackViewController::_playerAssetChanged(pf::Notification*) { post("PlayerAssetChanged"); }
void KRXRelatedPlaybackViewController::_playerProgressChanged(pf::Notification*) { post("PlayerProgressChanged"); }

// The top menu button, and any event while snapping, keep the `handled` answer they came with.
// Everything else is marked handled whatever the view answered, and even if the current state has
// no "UserEvent" handler. The event is passed on as a counted reference because `post()` may
// deliver it later.
void KRXRelatedPlaybackViewController::relatedPlaybackViewDidReceiveEventWasHandled(GXControl&, GXEvent& event,
                                                                                    bool& handled) {
    if (event.remoteAction() == kGXRemoteTopMenuButton || currentState() == kSnapping) return;
    post("UserEvent", pf::Value(pf::Ref<GXEvent>(&event)));
    handled = true;
}

// Needs a player. The machine's handlers meet this because their common wrapper returns early
// without one. A player delegate that provides transport data takes precedence over the player, so
// duration and elapsed time come from the same source.
const GXTransportDataProvider& KRXRelatedPlaybackViewController::transportSource() const {
    if (auto delegate = _player->playerDelegate())
        if (auto* provider = dynamic_cast<const GXTransportDataProvider*>(delegate.get())) return *provider;
    return *_player;
}

double KRXRelatedPlaybackViewController::_remainingPlayerTime() const {
    const GXTransportDataProvider& source = transportSource();
    return source.duration() - source.elapsedTime();
}

// Seconds until the up-next item takes over. With a presentation time of 100, a duration of 30 and
// 110 elapsed, the result is 30 - (110 - 100) = 20, even if the video itself ends at 120. The
// result is also stored, for use when the video runs out first.
double KRXRelatedPlaybackViewController::_remainingUpNextDuration() {
    const double remaining = _remainingPlayerTime();
    auto asset = _player->media();
    const double duration = asset ? asset->upNextPresentationDurationInSeconds() : 0;
    // No duration of its own: the countdown is simply the time left in the video.
    if (duration == 0) return remaining;
    // In the video's last second the stored value is used instead of the clock. The player is
    // paused there, so its elapsed time no longer advances and `_decrementDurationCountdown()` has
    // to move the count.
    if (remaining < 1) return _remainingOverrunTime;
    const double elapsed = transportSource().elapsedTime();
    _remainingOverrunTime = duration - (elapsed - asset->upNextPresentationTimeInSeconds());
    return _remainingOverrunTime;
}

// Starts the view's way back and returns the state to wait in; it does not clean up. A player that
// is not paused with 0.4 seconds left rounds to 0 and snaps without animation, while 0.8 rounds to
// 1 and animates. A paused player always gets the animation.
std::string KRXRelatedPlaybackViewController::_endRelatedPlayback(bool forTrackChange) {
    const double remaining = _remainingUpNextDuration();
    if (_player->playerState() != kGXMediaPlayerStatePaused && remaining <= 1 && std::round(remaining) == 0) {
        if (_view) _view->transitionBackWithAnimation(false);
        return kSnapping;
    }
    if (_view) _view->transitionBackWithAnimation(true);
    return forTrackChange ? kTransitioningForTrackChange : kTransitioning;
}

// One tick of the overrun timer. It posts a progress event because the paused player's clock
// stands still, so the normal progress handler can update the display and notice the end.
void KRXRelatedPlaybackViewController::_decrementDurationCountdown() {
    _remainingOverrunTime -= 1;
    if (_remainingOverrunTime <= 0 && _overrunCountdownTimer) {
        _overrunCountdownTimer->invalidate();
        _overrunCountdownTimer = nullptr;
    }
    post("PlayerProgressChanged");
}

// Detaches the handler before letting go of the view, so a view that someone else still holds
// posts no further visibility changes here. `_view` is a raw pointer into the object held by
// `_viewControl`, so the two are cleared together.
void KRXRelatedPlaybackViewController::_cleanupView() {
    if (_view) _view->setVisibilityHandler(nullptr);
    _view = nullptr;
    _viewControl = nullptr;
    _viewAvailability = kViewNone;
    if (_overrunCountdownTimer) _overrunCountdownTimer->invalidate();
    _overrunCountdownTimer = nullptr;
}

void KRXRelatedPlaybackViewController::pausePlayer() {
    _player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
}

// Reads the view's visibility at handling time, not the value reported with the change. Becoming
// visible starts the countdown state, unless 2 seconds or less remain: then the overlay opens
// without a countdown. Becoming hidden completes whichever ending was under way.
std::string KRXRelatedPlaybackViewController::visibilityChanged(const std::string& state) {
    if (_view && _view->isVisible()) {
        _presentationDidBegin();
        if (_remainingUpNextDuration() <= 2) {
            setRemainingPlaybackTime(-1);
            return kPresentedToPause;
        }
        return kPresentedToContinue;
    }
    // The delegate may drop its last reference to the controller in the callback below, so this
    // one keeps the object alive until the function returns.
    pf::Ref<KRXRelatedPlaybackViewController> keep(this);
    std::string next = kPrepared;
    if (state == kSnapping) {
        _cleanupView();
        _cancelPreparation();
        next = kIdle;
    } else if (state == kTransitioningForTrackChange && _player->upNextMedia()) {
        _player->nextMedia();
    }
    if (auto delegate = _delegate.strongRef()) delegate->relatedPlaybackDidEndForRelatedPlaybackViewController(*this);
    return next;
}

// Handles both player progress and timer ticks while the overlay is up. Take a video ending at 120
// with up-next time 100 and duration 30: progress at 118.5 stores 11.5, and at 119.5 the player is
// paused and the timer started. Eleven ticks later 0.5 is left and the countdown state ends with a
// track change.
std::string KRXRelatedPlaybackViewController::progressChanged(const std::string& state) {
    const double remaining = _remainingUpNextDuration();
    if (state == kPresentedToContinue) setRemainingPlaybackTime(remaining);
    if (remaining <= 1) {
        if (state == kPresentedToContinue) {
            auto asset = _player->media();
            return _endRelatedPlayback(asset && asset->upNextPresentationDurationInSeconds() != 0);
        }
        // Without a countdown nothing takes over by itself: the video is held at its end and the
        // overlay stays up.
        if (_remainingPlayerTime() <= 1) pausePlayer();
        return state;
    }
    if (_remainingPlayerTime() <= 1) {
        pausePlayer();
        // Progress events can keep coming during the last second; the check prevents a second
        // timer, which would make the countdown run too fast.
        if (!_overrunCountdownTimer) {
            pf::Weak<KRXRelatedPlaybackViewController> weak(this);
            _overrunCountdownTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                1.0, true, [weak](pf::Timer*) {
                    if (auto self = weak.strongRef()) self->_decrementDurationCountdown();
                });
        }
    }
    return state;
}

// Menu ends the overlay for any event value, while the select buttons need a press with the video
// focused. Pausing a running player keeps the current state, and resuming one at the video's end
// closes the overlay. Anything else, including the release of a play or pause button, counts as
// interaction and stops the countdown.
std::string KRXRelatedPlaybackViewController::userEvent(const std::string& state, GXEvent& event) {
    const int32_t action = event.remoteAction();
    const bool press = event.value() == 1;
    const bool paused = _player->playerState() == kGXMediaPlayerStatePaused;
    std::string next;
    if (action == kGXRemoteMenuButton ||
        (press && (action == kGXRemotePlayPauseSelectButton || action == kGXRemoteSelectButton) && _view &&
         _view->isPlayerFocused())) {
        next = _endRelatedPlayback(false);
    } else if (press && (action == kGXRemotePlay || action == kGXRemotePlayPauseButton) && paused) {
        _player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        next = _remainingPlayerTime() <= 1 ? _endRelatedPlayback(false) : std::string(kPresentedToPause);
    } else if (press && (action == kGXRemotePlayPauseButton || action == kGXRemotePause)) {
        if (paused) {
            next = kPresentedToPause;
        } else {
            pausePlayer();
            next = state;
        }
    } else {
        next = kPresentedToPause;
    }
    // -1 is set only on entering the state, so repeated presses do not call the change hook again.
    if (next == kPresentedToPause && next != state) setRemainingPlaybackTime(-1);
    return next;
}

void KRXRelatedPlaybackViewController::buildStateMachine() {
    _stateMachine = pf::make<GXStateMachine>(kStateMachineName, kIdle, true);
    GXStateMachine& machine = *_stateMachine;
    // Weak, because the controller owns the machine and the machine owns these handlers; a strong
    // reference would keep both alive forever.
    pf::Weak<KRXRelatedPlaybackViewController> weak(this);
    // Every handler answers through the controller while it lives, and stays put once it is gone.
    auto on = [weak](auto body) {
        return [weak, body](GXStateMachine& m, const std::string&, const pf::Value& context,
                            const pf::Value&) -> std::optional<std::string> {
            std::string state = m.currentState().value_or(kIdle);
            auto self = weak.strongRef();
            if (!self || !self->_player) return state;
            return body(*self, state, context);
        };
    };
    // A stopped player leaves the machine in "Idle", so preparation can be requested again later.
    // If the subclass answers from inside its hook, that "Prepared" event must wait until this
    // handler has returned, since only then is the state "Preparing".
    machine.registerHandlerForEventOnStateWithBlock(
        "Prepare", kIdle, on([](KRXRelatedPlaybackViewController& self, const std::string& state, const pf::Value&) {
            if (self._player->playerState() == kGXMediaPlayerStateStopped) return state;
            self._viewAvailability = kViewBeingPrepared;
            self._prepareRelatedPlayback();
            return std::string(kPreparing);
        }));
    machine.registerHandlerForEventOnStateWithBlock(
        "Prepared", kPreparing, on([](KRXRelatedPlaybackViewController& self, const std::string&, const pf::Value& context) {
            pf::Ref<GXControl> control = context.objectValueAs<GXControl>();
            auto* view = dynamic_cast<KRXRelatedPlaybackViewInterface*>(control.get());
            // Reached for a missing control and also for one that does not implement the view
            // interface.
            if (!view) {
                self._viewAvailability = kViewNotAvailable;
                if (auto delegate = self._delegate.strongRef())
                    delegate->relatedPlaybackNotAvailableForRelatedPlaybackViewController(self);
                return std::string(kNotAvailable);
            }
            self._viewControl = control;
            self._view = view;
            view->setDelegate(pf::IWeak<KRXRelatedPlaybackViewDelegate>(&self));
            pf::Weak<KRXRelatedPlaybackViewController> weakSelf(&self);
            view->setVisibilityHandler([weakSelf](bool) {
                if (auto strong = weakSelf.strongRef()) strong->post("VisibilityChanged");
            });
            self._viewAvailability = kViewAvailable;
            if (auto delegate = self._delegate.strongRef())
                delegate->didPrepareRelatedPlaybackForRelatedPlaybackViewController(self);
            return std::string(kPrepared);
        }));
    // Registered as the default because the view can appear or disappear in several states;
    // `visibilityChanged()` tells them apart.
    machine.registerDefaultHandlerForEventWithBlock(
        "VisibilityChanged", on([](KRXRelatedPlaybackViewController& self, const std::string& state, const pf::Value&) {
            return self.visibilityChanged(state);
        }));
    machine.registerHandlerForEventOnStatesWithBlock(
        "PlayerProgressChanged", {kPresentedToContinue, kPresentedToPause},
        on([](KRXRelatedPlaybackViewController& self, const std::string& state, const pf::Value&) {
            return self.progressChanged(state);
        }));
    machine.registerHandlerForEventOnStateWithBlock(
        "PlayerProgressChanged", kTransitioning,
        on([](KRXRelatedPlaybackViewController& self, const std::string& state, const pf::Value&) {
            self.setRemainingPlaybackTime(self._remainingUpNextDuration());
            return state;
        }));
    // What was prepared belongs to the previous asset, so it is discarded and the new one starts
    // again from "Idle".
    machine.registerHandlerForEventOnStatesWithBlock(
        "PlayerAssetChanged", {kPreparing, kPrepared, kNotAvailable},
        on([](KRXRelatedPlaybackViewController& self, const std::string&, const pf::Value&) {
            self._cleanupView();
            self._cancelPreparation();
            return std::string(kIdle);
        }));
    // The view is still on screen, so it is only told to leave at once. Cleanup waits for its
    // visibility change, which "SnappingToFullScreen" turns into "Idle".
    machine.registerHandlerForEventOnStatesWithBlock(
        "PlayerAssetChanged", {kPresentedToContinue, kPresentedToPause},
        on([](KRXRelatedPlaybackViewController& self, const std::string&, const pf::Value&) {
            if (self._view) self._view->transitionBackWithAnimation(false);
            return std::string(kSnapping);
        }));
    // The running transition is left to finish, but its outcome changes: the old view is
    // discarded, and `nextMedia()` is not called on top of a track change that has already
    // happened.
    machine.registerHandlerForEventOnStatesWithBlock(
        "PlayerAssetChanged", {kTransitioning, kTransitioningForTrackChange},
        on([](KRXRelatedPlaybackViewController&, const std::string&, const pf::Value&) {
            return std::string(kSnapping);
        }));
    machine.registerHandlerForEventOnStatesWithBlock(
        "UserEvent", {kPresentedToContinue, kPresentedToPause},
        on([](KRXRelatedPlaybackViewController& self, const std::string& state, const pf::Value& context) {
            pf::Ref<GXEvent> event = context.objectValueAs<GXEvent>();
            return event ? self.userEvent(state, *event) : state;
        }));
}
