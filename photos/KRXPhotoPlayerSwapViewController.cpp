/*
 * Plays the current asset's video inside its carousel cell. switchToMediaAsset starts at once or
 * after a delay; _beginPlayback obtains or reuses a player, swaps a KRXPhotoPlayerSwapView into
 * the cell and, for a new player, resolves the media URL if needed and cues it. From there the
 * player's notifications take over: cued leads to playing, playing brings in the video, and the
 * end, a stop or an error leads to _teardown. Teardown keeps _mediaAsset and _swapView, so a play
 * press can start the same video again.
 */
#include "photos/KRXPhotoPlayerSwapViewController.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/KRXPhotoPlayerSwapView.h"
#include "photos/KRXPhotoSwapView.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// The shadows beside a cell are 64 points wide beside a picture 663 points high.
constexpr double kShadowWidthPerHeight = 64.0 / 663.0;

pf::NotificationCenter& center() { return *pf::NotificationCenter::defaultCenter(); }

// A timer that is gone and one that is no longer valid both count as not pending.
bool isTimerPending(const pf::Weak<pf::Timer>& timer) {
    auto strong = timer.strongRef();
    return strong && strong->isValid();
}

void invalidate(pf::Weak<pf::Timer>& timer) {
    if (auto strong = timer.strongRef()) strong->invalidate();
    timer = nullptr;
}

}  // namespace

KRXPhotoPlayerSwapViewController::KRXPhotoPlayerSwapViewController() = default;

KRXPhotoPlayerSwapViewController::~KRXPhotoPlayerSwapViewController() { _teardown(); }

bool KRXPhotoPlayerSwapViewController::delayedStartPending() const { return isTimerPending(_beginPlaybackTimer); }

// Having no player counts as stopped, so after a false result _player can be used without a null
// check.
bool KRXPhotoPlayerSwapViewController::_isPlayerStopped() const {
    return !_player || _player->playerState() == kGXMediaPlayerStateStopped;
}

void KRXPhotoPlayerSwapViewController::switchToMediaAsset(pf::IRef<GXMediaAsset> asset,
                                                          pf::Ref<KRXPhotoSwapView> swapView) {
    // Asking for the current asset again does nothing, even after a teardown; a play press is what
    // restarts it.
    if (asset == _mediaAsset) return;
    _mediaAsset = std::move(asset);
    // Cleared before setSwapView, which would otherwise put the previous video's view into the new
    // cell.
    _playerSwapView = nullptr;
    _playerEventHandler = nullptr;
    _transportControl = nullptr;
    setSwapView(std::move(swapView));
    // A running player is paused and kept for reuse, and the new start is delayed, so videos that
    // are only passed by do not each start. With nothing running the start is immediate.
    if (!_isPlayerStopped()) {
        _player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
        _beginDelayedPlayback();
    } else {
        _beginPlayback();
    }
}

// The old cell gets its own view back before it is let go. The new one receives the player's view
// only if playback has already made one; otherwise _beginPlayback swaps it in later.
void KRXPhotoPlayerSwapViewController::setSwapView(pf::Ref<KRXPhotoSwapView> swapView) {
    if (_swapView) _swapView->swapBackToOriginalView(false);
    _swapView = std::move(swapView);
    if (!_playerSwapView || !_swapView) return;
    _dressPlayerSwapView();
    _swapView->swapToAlternateView(_playerSwapView, false);
}

// Needs both _playerSwapView and _swapView. The poster and the shadows are sized from the cell, so
// they are made anew for each cell.
void KRXPhotoPlayerSwapViewController::_dressPlayerSwapView() {
    _playerSwapView->setImageControl(_imageControlForSwapView(*_swapView));
    _playerSwapView->setShadowWidth(_shadowWidthForSwapView(*_swapView));
}

void KRXPhotoPlayerSwapViewController::stop() { _teardown(); }

// Each further switch while a start is pending pushes it back: the time left plus kDelayedStart,
// capped at kLongestDelayedStart. An overdue timer counts as having 0 left, which gives plain
// kDelayedStart.
void KRXPhotoPlayerSwapViewController::_beginDelayedPlayback() {
    double delay = kDelayedStart;
    if (auto pending = _beginPlaybackTimer.strongRef(); pending && pending->isValid()) {
        const double remaining = pending->fireDate().timeIntervalSinceDate(pf::Clock::currentDate());
        delay = std::min(kLongestDelayedStart, std::max(0.0, remaining) + kDelayedStart);
    }
    invalidate(_beginPlaybackTimer);
    _beginPlaybackTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        delay, this, &KRXPhotoPlayerSwapViewController::_beginPlaybackTimerHandler, {}, false);
}

void KRXPhotoPlayerSwapViewController::_beginPlaybackTimerHandler(pf::Timer*) {
    // Cleared first, so delayedStartPending() is already false while playback begins.
    _beginPlaybackTimer = nullptr;
    _beginPlayback();
}

// Has two paths. A player that is not stopped moves on to the asset through its track list;
// otherwise a new player is requested and must still be cued. Both paths build a fresh swap view,
// event handler and transport control.
void KRXPhotoPlayerSwapViewController::_beginPlayback() {
    if (!_mediaAsset) return;
    const bool reusesPlayer = !_isPlayerStopped();
    if (reusesPlayer) {
        _player->setMediaAsCurrentlyPlayingAppendingTrackList({_mediaAsset});
        _player->nextMedia();
    } else {
        auto manager = GXMediaPlayerManager::sharedInstance();
        // The manager's active player need not be this controller's own; it is stopped before
        // another one is requested.
        if (auto active = manager->activePlayer()) active->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        // Works on _player, so it has to run before the next line replaces it, or the old player's
        // notifications would go on arriving.
        _stopObservingPlayer();
        _player = manager->playerForMediaAsset(_mediaAsset, nullptr);
    }
    if (!_player) {
        _showError();
        return;
    }
    // The cell is dressed before the player is cued, so a cue refused at once finds it to undo.
    _playerSwapView = KRXPhotoPlayerSwapView::control();
    if (_swapView) {
        _dressPlayerSwapView();
        _swapView->swapToAlternateView(_playerSwapView, true);
    }
    _playerEventHandler = GXMediaPlayerEventHandler::handlerWithPlayer(_player);
    _transportControl = pf::make<GXTransportControl>(true);
    _transportControl->setDataProvider(pf::IRef<GXTransportDataProvider>(_player), _player.get());
    // The loading spinner stands in for the bar: it is scheduled only when there is no bar to look
    // at.
    if (_transportEnabled) _playerSwapView->setTransportView(_transportControl);
    else _showDelayedSpinner();
    // A reused player keeps the observers registered for it earlier and has been moved on by
    // nextMedia(), so it needs no cue.
    if (reusesPlayer) return;

    if (auto* derives = dynamic_cast<GXMediaAssetDerivesMediaURL*>(_mediaAsset.get())) {
        pf::Weak<KRXPhotoPlayerSwapViewController> weakThis(this);
        // Remembers which asset the reply is for. If the user has moved on by the time it arrives,
        // the comparison below drops it, and the weak reference covers a controller that is gone.
        pf::IRef<GXMediaAsset> asked = _mediaAsset;
        derives->resolveMediaURL([weakThis, asked](pf::Ref<pf::Error> error) {
            KRXPerformBlockOnMainThread([weakThis, asked, error] {
                auto strong = weakThis.strongRef();
                if (!strong || !(strong->_mediaAsset == asked)) return;
                if (error) strong->_showError();
                else strong->_cueMedia();
            });
        });
    } else {
        _cueMedia();
    }
}

void KRXPhotoPlayerSwapViewController::_cueMedia() {
    // The player may have been torn down while the URL was being resolved.
    if (!_player) return;
    // Both observers are registered before the cue, so a notification sent during the call is not
    // missed. Until the media is cued, state changes go to _playerMediaCuedError.
    center().addObserverSelectorNameObject(this, &KRXPhotoPlayerSwapViewController::_playerMediaCued,
                                           GXMediaPlayerMediaCued, _player.get());
    center().addObserverSelectorNameObject(this, &KRXPhotoPlayerSwapViewController::_playerMediaCuedError,
                                           GXMPStateChanged, _player.get());
    if (!_player->cueMediaWithError(nullptr)) {
        _showSpinner(false);
        _showError();
    }
}

// Changes from the cueing observers to the playback ones. The removal names only the notification
// and the player, so it comes before GXMPStateChanged is registered again; and that comes before
// the player is set playing, so the resulting state change reaches _playerStateChanged.
void KRXPhotoPlayerSwapViewController::_playerMediaCued(pf::Notification* notification) {
    if (!_player || notification->object() != _player.get()) return;
    center().removeObserverNameObject(this, GXMediaPlayerMediaCued, _player.get());
    center().removeObserverNameObject(this, GXMPStateChanged, _player.get());
    center().addObserverSelectorNameObject(this, &KRXPhotoPlayerSwapViewController::_playerStateChanged,
                                           GXMPStateChanged, _player.get());
    center().addObserverSelectorNameObject(this, &KRXPhotoPlayerSwapViewController::_playerProgressChanged,
                                           GXMediaPlayerHighFrequencyPlaybackProgressChanged, _player.get());
    _player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
}

void KRXPhotoPlayerSwapViewController::_playerMediaCuedError(pf::Notification*) {
    // While cueing, only a change to stopped means failure; other states are passed over.
    if (_player && _player->playerState() == kGXMediaPlayerStateStopped) _showError();
}

void KRXPhotoPlayerSwapViewController::_playerStateChanged(pf::Notification*) {
    if (!_player) return;
    switch (_player->playerState()) {
    case kGXMediaPlayerStateLoading: _playerDidStartLoading(); break;
    case kGXMediaPlayerStatePlaying:
    case kGXMediaPlayerStatePaused: _playerDidTogglePlaying(); break;
    // Reached when the player stops by other means than _teardown, which removes the observers
    // before it sends its own stop.
    case kGXMediaPlayerStateStopped: _teardown(); break;
    default: break;
    }
}

void KRXPhotoPlayerSwapViewController::_playerProgressChanged(pf::Notification*) {
    if (_isPlayerReadyToBeSwappedBack()) _teardown();
}

void KRXPhotoPlayerSwapViewController::_playerDidStartLoading() {
    // With the bar enabled, loading brings up no spinner.
    if (!_transportEnabled) _showDelayedSpinner();
}

void KRXPhotoPlayerSwapViewController::_playerDidTogglePlaying() {
    _showSpinner(false);
    // Runs on each change to playing or paused, but puts the video in only once per swap view. The
    // view can be null here: switchToMediaAsset clears it just before pausing the player.
    if (_playerSwapView && !_playerSwapView->playerView())
        _playerSwapView->setPlayerView(pf::dynamicCast<GXControl>(_player->visuals()));
}

void KRXPhotoPlayerSwapViewController::_showError() { _teardown(); }

// True when there is no player, or when the elapsed time is within kEndTolerance of the duration.
// A duration of 0 does not count as an ending, so a video whose length is not yet known is not
// torn down at its start.
bool KRXPhotoPlayerSwapViewController::_isPlayerReadyToBeSwappedBack() const {
    if (!_player) return true;
    const double duration = _player->duration();
    return duration > 0 &&
           std::fabs(float(duration) - float(_player->elapsedTime())) <= float(kEndTolerance);
}

bool KRXPhotoPlayerSwapViewController::_isPlayerSeeking() const {
    if (!_player) return false;
    const int32_t state = _player->playerState();
    // Relies on the order of the state constants: whatever lies between these two, inclusive,
    // counts as seeking.
    return state >= kGXMediaPlayerStateFastForwardLevel1 && state <= kGXMediaPlayerStateSlowRewindLevel3;
}

void KRXPhotoPlayerSwapViewController::_stopObservingPlayer() {
    if (_player) center().removeObserverNameObject(this, "", _player.get());
}

// The common exit for stop(), errors, the end of the video and destruction. It can be called
// repeatedly: timers and player are checked for null and cleared.
void KRXPhotoPlayerSwapViewController::_teardown() {
    // Taken before _player is cleared, since having no player also reads as played out.
    const bool playedOut = _isPlayerReadyToBeSwappedBack();
    if (_swapView) _swapView->swapBackToOriginalView(playedOut);
    invalidate(_beginPlaybackTimer);
    invalidate(_spinnerTimer);
    if (_player) {
        // Observation ends before the stop is sent, so the stop does not come back through
        // _playerStateChanged and start another teardown.
        _stopObservingPlayer();
        if (!playedOut) {
            // The block holds its own reference to the player and none to the controller: _player
            // is cleared right below, and the controller may itself be in its destructor.
            pf::Ref<GXMediaPlayer> stopped = _player;
            KRXPerformBlockOnMainThread(
                [stopped] { stopped->setStateWithError(kGXMediaPlayerStateStopped, nullptr); });
        }
        _player = nullptr;
    }
    _playerSwapView = nullptr;
    _playerEventHandler = nullptr;
    _transportControl = nullptr;
}

void KRXPhotoPlayerSwapViewController::setTransportEnabled(bool enabled) {
    if (enabled == _transportEnabled) return;
    _transportEnabled = enabled;
    // With nothing playing only the flag changes; _beginPlayback reads it at the next start.
    if (!_transportControl) return;
    if (enabled) {
        _showSpinner(false);
        if (_playerSwapView) _playerSwapView->setTransportView(_transportControl);
        _transportControl->showTransport();
        return;
    }
    _transportControl->hideTransport();
    if (_playerSwapView) _playerSwapView->setTransportView(nullptr);
    // Without the bar the user has no other sign of loading, so the spinner takes over if the
    // player is loading at this moment.
    if (_player && _player->playerState() == kGXMediaPlayerStateLoading) _showDelayedSpinner();
    // No trick play goes on without a bar to show it.
    if (_isPlayerSeeking()) _player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
}

void KRXPhotoPlayerSwapViewController::_showSpinner(bool show) {
    // Done for hiding as well as showing, so that a spinner still waiting for its delay does not
    // turn up after it was called off.
    invalidate(_spinnerTimer);
    if (!_playerSwapView) return;
    // The badge's type tells whether a spinner is showing, so hiding leaves a badge of another
    // kind alone.
    const bool showingSpinner = dynamic_cast<GXWaitSpinnerControl*>(_playerSwapView->centerBadge()) != nullptr;
    if (show && !showingSpinner) {
        auto spinner = pf::make<GXWaitSpinnerControl>();
        const double side = GXThemeInfo::sharedTheme()->listIconHeight();
        spinner->setBounds({0, 0, side, side});
        spinner->setSpins(true);
        _playerSwapView->setCenterBadge(spinner);
    } else if (!show && showingSpinner) {
        _playerSwapView->setCenterBadge(nullptr);
    }
}

void KRXPhotoPlayerSwapViewController::_showDelayedSpinner() {
    // A pending timer keeps its time; repeated calls during loading do not put the spinner off.
    if (isTimerPending(_spinnerTimer)) return;
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        kSpinnerDelay, this, &KRXPhotoPlayerSwapViewController::_spinnerTimerHandler, {}, false);
}

void KRXPhotoPlayerSwapViewController::_spinnerTimerHandler(pf::Timer*) { _showSpinner(true); }

// The poster comes without a fade, failure image or spinner of its own: it takes the place of the
// photo in the cell, and loading is shown by the centre badge. It asks for the cell's preferred
// image size.
pf::Ref<GXControl> KRXPhotoPlayerSwapViewController::_imageControlForSwapView(const KRXPhotoSwapView& swapView) const {
    if (!_mediaAsset) return nullptr;
    auto image = GXAsyncImageControl::imageControlWithImageProxy(_mediaAsset->imageProxy());
    image->setUseFadeInAnimation(false);
    image->setUseLoadFailureImage(false);
    image->setUseLoadingSpinner(false);
    image->setPreferredImageSize(swapView.preferredImageSize());
    return image;
}

// Works in screen pixels and normalises the result, which the swap view turns back into pixels. A
// picture 663 high gets 64; one 500 high gets round(48.27) = 48.
double KRXPhotoPlayerSwapViewController::_shadowWidthForSwapView(const KRXPhotoSwapView& swapView) const {
    const double height = KRXNormToSize(swapView.preferredImageSize()).height;
    return KRXNormFromWidth(std::round(height * kShadowWidthPerHeight), kKRXReferenceResolutionScreen);
}

// Returns whether the event was used. Play and pause keys drive a running player or start a
// stopped one; left and right go to the player only during playback or seeking with the bar
// enabled; up toggles the bar.
bool KRXPhotoPlayerSwapViewController::gxEventAction(GXEvent& event) {
    switch (event.remoteAction()) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    case kGXRemotePause:
    case kGXRemotePlay:
        // Browsing on quickly: the video the user stays on starts by itself.
        if (delayedStartPending()) return true;
        if (!_isPlayerStopped()) {
            // The key counts as used even when there is no handler to take it.
            if (_playerEventHandler) _playerEventHandler->gxEventAction(event);
            return true;
        }
        // Pause has nothing to act on here, while the other three keys start the current asset
        // afresh.
        if (event.remoteAction() == kGXRemotePause) return false;
        _beginPlayback();
        return true;
    case kGXRemoteLeftButton:
    case kGXRemoteRightButton:
    case kGXRemoteTouchLeft:
    case kGXRemoteTouchRight: {
        if (!_transportEnabled || !_player) return false;
        const int32_t state = _player->playerState();
        // In these states left and right are returned unused, leaving them to the caller.
        if (state == kGXMediaPlayerStateStopped || state == kGXMediaPlayerStatePaused ||
            state == kGXMediaPlayerStateLoading)
            return false;
        if (_playerEventHandler) _playerEventHandler->gxEventAction(event);
        return true;
    }
    case kGXRemoteUpButton:
    case kGXRemoteTouchUp:
        // Events with another value are returned unused, so they do not toggle the bar again.
        if (!_transportEnabled || event.value() != 1) return false;
        if (_transportControl) {
            if (_transportControl->isTransportHidden()) _transportControl->showTransport();
            else _transportControl->hideTransport();
        }
        return true;
    default: return false;
    }
}

// Looks the pieces up through the wrapped control at each call and caches none of them, so setItem
// takes effect at the next lookup. Without an item every lookup gives null.
KRXPhotoCarouselViewUIDelegateItem::KRXPhotoCarouselViewUIDelegateItem(pf::Ref<GXControl> item)
    : _item(std::move(item)) {}

KRXPhotoCarouselViewUIDelegateItem::~KRXPhotoCarouselViewUIDelegateItem() = default;

pf::Ref<KRXPhotoCarouselViewUIDelegateItem> KRXPhotoCarouselViewUIDelegateItem::uiDelegateItemWithItem(
    pf::Ref<GXControl> item) {
    return pf::make<KRXPhotoCarouselViewUIDelegateItem>(std::move(item));
}

void KRXPhotoCarouselViewUIDelegateItem::setItem(pf::Ref<GXControl> item) { _item = std::move(item); }

pf::Ref<pf::Object> KRXPhotoCarouselViewUIDelegateItem::centerBadge() const {
    // For a KRXPhotoPlayerSwapView this is the badge's container, present whether or not a badge
    // is set.
    return _item ? _item->photoCarouselUIDelegateCenterBadge() : nullptr;
}

pf::Ref<pf::Object> KRXPhotoCarouselViewUIDelegateItem::shroud() const {
    return _item ? _item->photoCarouselUIDelegateShourd() : nullptr;
}

pf::Ref<pf::Object> KRXPhotoCarouselViewUIDelegateItem::leftShadow() const {
    // Can be null even with an item: KRXPhotoPlayerSwapView has no shadows until it is given a
    // positive width.
    return _item ? _item->photoCarouselUIDelegateLeftShadow() : nullptr;
}

pf::Ref<pf::Object> KRXPhotoCarouselViewUIDelegateItem::rightShadow() const {
    return _item ? _item->photoCarouselUIDelegateRightShadow() : nullptr;
}
