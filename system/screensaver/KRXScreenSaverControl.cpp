/*
 * Hosts a saver plug-in's control, lays interstitial visuals over it and sends remote events
 * either to the music player or to a dismissal. The constructor takes up the active audio player;
 * its state and asset notifications then lead to _showInterstitialsAnimate, the one place that
 * swaps saver and visuals. Children are looked up by name, so whether a child called
 * "Interstitials" exists is itself the record of what is showing. The control does not take itself
 * down: it posts kGXScreenSaverDismiss, and reports its activation and deactivation by
 * notification too.
 */
#include "system/screensaver/KRXScreenSaverControl.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "radio/KRXRadioScreenSaverInterstitials.h"
#include "radio/KRXScreenSaverInterstitials.h"
#include "system/screensaver/KRXBlackScreenSaver.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// These are compared by order as well as by equality: a state above kPaused is loading or playing,
// and 0 is handled as stopped.
constexpr int32_t kPaused = 1;
constexpr int32_t kLoading = 2;
constexpr int32_t kPlaying = 3;
constexpr double kBringBackDelay = 30.0;
// Also the delay before the covered saver is hidden, so that the dissolve and the hiding end
// together.
constexpr double kCrossDissolve = 0.5;

}  // namespace

pf::Ref<KRXScreenSaverControl> KRXScreenSaverControl::screenSaverControlWithPlugin(
    const pf::IRef<KRXScreenSaverPluginProtocol>& plugin, bool screenSaverAutoFired) {
    return pf::make<KRXScreenSaverControl>(plugin, screenSaverAutoFired);
}

KRXScreenSaverControl::KRXScreenSaverControl(const pf::IRef<KRXScreenSaverPluginProtocol>& plugin,
                                             bool screenSaverAutoFired)
    : _plugin(plugin) {
    auto player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    // A player that is paused or stopped at this moment is not followed, so the transport keys
    // then dismiss the saver like other keys.
    if (player && player->playerState() > kPaused) {
        _setNewPlayer(player);
        _eventHandler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    }
    pf::Ref<GXControl> control = _plugin ? _plugin->screenSaverControl() : nullptr;
    if (_plugin) _plugin->setScreenSaverAutoFired(screenSaverAutoFired);
    if (!control) {
        // A plug-in with nothing to draw shows as the black saver rather than uncovering the
        // screen beneath.
        _plugin = pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<KRXBlackScreenSaver>());
        control = _plugin->screenSaverControl();
    }
    control->setName("ScreenSaver");
    addSubview(control);
    // This comes after the saver was added, so the visuals land on top of it. There is nothing on
    // screen to dissolve from yet, hence no animation.
    if (_screenSaverInterstitials)
        _showInterstitialsAnimate(_screenSaverInterstitials->isPlayingInterstitial(), false);
    setAcceptsFocus(true);
}

// The observer and timer blocks hold the control weakly, so it can be destroyed while they are
// pending. Their registrations still have to be withdrawn here, or they would outlive it.
KRXScreenSaverControl::~KRXScreenSaverControl() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_stateObserver) center->removeObserver(_stateObserver.get());
    if (_assetObserver) center->removeObserver(_assetObserver.get());
    _stopBringBackTimer();
    if (_transitionEndTimer) _transitionEndTimer->invalidate();
}

// Follows the chain from player to media, streaming asset, item and data client. A missing link,
// or media that is not a streaming asset, gives false.
bool KRXScreenSaverControl::_isRadioPlayer(GXMediaPlayer* player) {
    auto media = player ? player->media() : nullptr;
    auto* streaming = media ? dynamic_cast<GXStreamingMediaAsset*>(media.get()) : nullptr;
    auto item = streaming ? streaming->mediaItemRef() : nullptr;
    auto client = item ? item->dataClient() : nullptr;
    return client && client->clientType() == kKRXDataClientTypeRadio;
}

pf::IRef<KRXScreenSaverInterstitials> KRXScreenSaverControl::_screenSaverInterstitialsForPlayer(
    const pf::Ref<GXMediaPlayer>& player) {
    // Asked once for each player, from _setNewPlayer; a later asset change only queries the object
    // made here.
    return _isRadioPlayer(player.get()) ? KRXRadioScreenSaverInterstitials::initWithPlayer(player) : nullptr;
}

void KRXScreenSaverControl::_playerAssetChanged() {
    if (_screenSaverInterstitials) _showInterstitialsAnimate(_screenSaverInterstitials->isPlayingInterstitial(), true);
}

// Clearing the member as well keeps it null whenever no return of the saver is pending.
void KRXScreenSaverControl::_stopBringBackTimer() {
    if (_screenSaverBringBackTimer) _screenSaverBringBackTimer->invalidate();
    _screenSaverBringBackTimer = nullptr;
}

// Takes the visuals away even if the interstitial is merely paused; the next change to playing
// asks again and can put them back.
void KRXScreenSaverControl::_bringBackTimerFired() {
    _stopBringBackTimer();
    _showInterstitialsAnimate(false, true);
}

void KRXScreenSaverControl::_showInterstitialsAnimate(bool show, bool animate) {
    // Adding and removing children can run code that lets go of this control, so a reference is
    // held for the whole call.
    pf::Ref<KRXScreenSaverControl> protectedThis(this);
    GXControl* saver = firstControlNamed("ScreenSaver");
    GXControl* visuals = firstControlNamed("Interstitials");
    // A request for what is already showing ends here, before actions or timers are touched.
    // Visuals also cannot be shown without an interstitials object to make them.
    if (show == static_cast<bool>(visuals) || (show && !_screenSaverInterstitials)) return;
    // Each way out below puts these back; otherwise later changes to the children would dissolve
    // too.
    pf::Value previousActions = actions();
    if (animate) {
        // A cross-dissolve of the whole control between the saver and the visuals.
        auto fade = pf::TransitionAnimation::animation();
        fade->setType("fade");
        fade->setDuration(kCrossDissolve);
        setActions(pf::Value::dictionary({{"sublayers", pf::Value(pf::Ref<pf::Object>(fade))}}));
    }
    if (show) {
        pf::Ref<GXControl> made = _screenSaverInterstitials->makeVisuals();
        if (!made) {
            setActions(previousActions);
            return;
        }
        made->setName("Interstitials");
        addSubview(made);
        // The new child has no frame of its own until layoutSubcontrols gives it the full bounds.
        setNeedsLayout();
    } else if (saver) {
        // The saver is uncovered before the visuals are removed, so the dissolve ends on it and
        // not on an empty control.
        saver->setHidden(false);
    }
    if (!show) visuals->removeFromSuperview();
    setActions(previousActions);
    // Cancels the hiding left over from an earlier show. With a show at 0 s, a hide at 0.3 s and a
    // show at 0.4 s, the first timer would otherwise hide the saver at 0.5 s, in the middle of the
    // dissolve that runs until 0.9 s.
    if (_transitionEndTimer) _transitionEndTimer->invalidate();
    _transitionEndTimer = nullptr;
    if (!show || !saver) return;
    if (!animate) {
        saver->setHidden(true);
        return;
    }
    // The saver stays a child, hidden once the dissolve has uncovered the visuals.
    pf::Weak<KRXScreenSaverControl> weakThis(this);
    _transitionEndTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kCrossDissolve, false, [weakThis](pf::Timer*) {
        auto control = weakThis.strongRef();
        if (!control) return;
        control->_transitionEndTimer = nullptr;
        // Both children are looked up again, since the tree may have changed during the delay.
        if (GXControl* s = control->firstControlNamed("ScreenSaver"); s && control->firstControlNamed("Interstitials"))
            s->setHidden(true);
    });
}

// The observers are bound to one player, so the old ones go before the new player is stored.
// Passing null leaves the control without player, observers and interstitials.
void KRXScreenSaverControl::_setNewPlayer(pf::Ref<GXMediaPlayer> player) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_stateObserver) center->removeObserver(_stateObserver.get());
    if (_assetObserver) center->removeObserver(_assetObserver.get());
    _stateObserver = nullptr;
    _assetObserver = nullptr;
    _player = std::move(player);
    _screenSaverInterstitials = _screenSaverInterstitialsForPlayer(_player);
    if (!_player) return;
    pf::Weak<KRXScreenSaverControl> weakThis(this);
    _stateObserver = center->addObserverForNameObjectQueueUsingBlock(
        GXMPStateChanged, _player.get(), nullptr, [weakThis](pf::Notification*) {
            if (auto control = weakThis.strongRef()) control->_playerStateChanged();
        });
    _assetObserver = center->addObserverForNameObjectQueueUsingBlock(
        GXMPCurrentAssetChanged, _player.get(), nullptr, [weakThis](pf::Notification*) {
            if (auto control = weakThis.strongRef()) control->_playerAssetChanged();
        });
}

void KRXScreenSaverControl::_playerStateChanged() {
    pf::Ref<KRXScreenSaverControl> protectedThis(this);
    if (!_player) return;
    int32_t state = _player->playerState();
    if (state == 0) {
        // A stopped player has nothing left for the transport keys.
        _setNewPlayer(nullptr);
    } else if (state == kPlaying) {
        // Playback that resumes within the 30 s cancels the saver's return.
        _stopBringBackTimer();
        if (_screenSaverInterstitials)
            _showInterstitialsAnimate(_screenSaverInterstitials->isPlayingInterstitial(), true);
    } else if (state == kPaused && _screenSaverInterstitials && _screenSaverInterstitials->isPlayingInterstitial()) {
        // A second paused notice restarts the wait instead of adding a timer: paused at 0 s and
        // again at 10 s, the saver returns at 40 s.
        _stopBringBackTimer();
        pf::Weak<KRXScreenSaverControl> weakThis(this);
        _screenSaverBringBackTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kBringBackDelay, false, [weakThis](pf::Timer*) {
                if (auto control = weakThis.strongRef()) control->_bringBackTimerFired();
            });
    }
}

// The base class has the first try, then the transport keys if a player is followed, and what
// remains becomes a dismissal. The result is true on each path, so no event travels further. A
// transport handler that returns false lets its key fall through to the dismissal.
bool KRXScreenSaverControl::gxEventAction(GXEvent& event) {
    pf::Ref<KRXScreenSaverControl> self(this);
    if (GXControl::gxEventAction(event)) return true;
    if (_player) {
        switch (event.remoteAction()) {
        case kGXRemotePlayPauseSelectButton:
        case kGXRemotePlayPauseButton:
        case kGXRemotePause:
        case kGXRemotePlay:
            if (_playPauseAction(event)) return true;
            break;
        case kGXRemoteLeftButton:
        case kGXRemoteChapterBack:
        case kGXRemoteTouchSwipeLeft:
            if (_previousTrackAction(event)) return true;
            break;
        case kGXRemoteRightButton:
        case kGXRemoteChapterAhead:
        case kGXRemoteTouchSwipeRight:
            if (_nextTrackAction(event)) return true;
            break;
        default:
            break;
        }
    }
    // Set before the post, because controlWasDeactivated passes the flag on in the dismissal's
    // user info.
    if (event.remoteAction() == kGXRemoteTopMenuButton) _dismissWithTopMenuEvent = true;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, this);
    return true;
}

bool KRXScreenSaverControl::_playPauseAction(GXEvent& event) {
    // Releases and repeats are swallowed so that they do not dismiss the saver.
    if (event.value() != 1) return true;
    // All four play and pause keys toggle: a paused player plays, and a player in another state,
    // loading included, is paused.
    int32_t state = _player->playerState() == kPaused ? kPlaying : kPaused;
    _player->setStateWithError(state, nullptr);
    return true;
}

bool KRXScreenSaverControl::_nextTrackAction(GXEvent& event) { return skip(event, true); }

bool KRXScreenSaverControl::_previousTrackAction(GXEvent& event) { return skip(event, false); }

// Returns false only for a press while the player is neither loading nor playing, which makes
// gxEventAction dismiss the saver. Releases and repeats are swallowed first, whatever the state.
bool KRXScreenSaverControl::skip(GXEvent& event, bool next) {
    if (event.value() != 1) return true;
    int32_t state = _player->playerState();
    if (state != kLoading && state != kPlaying) return false;
    // The event handler gets the first say on going back; the track changes only if it declines.
    if (!next && _eventHandler && _eventHandler->performPreviousThingAction(&event)) return true;
    auto asset = _player->media();
    if (asset && GXMediaUtilities::isOlventAsset(*asset) && asset->mediaType() &&
        asset->mediaType()->isEqual(*GXMediaType::song())) {
        // The sender of a received song chooses the next one itself.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            next ? GXMediaPlayerEventWantsNextRemoteMedia : GXMediaPlayerEventWantsPreviousRemoteMedia,
            _player.get());
        return true;
    }
    if (next)
        _player->nextMedia();
    else
        _player->previousMedia();
    return true;
}

void KRXScreenSaverControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // The manager listens for this to stop its idle timer while the saver is up.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverActivated, nullptr);
}

void KRXScreenSaverControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // The visuals must not be swapped on a control that has left the screen.
    _stopBringBackTimer();
    pf::Value info = pf::Value::dictionary();
    info.setObjectForKey(pf::Value(_dismissWithTopMenuEvent), kGXScreenSaverDismissedWithTopMenuEventKey);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kGXScreenSaverDismissed, nullptr,
                                                                               info);
}

void KRXScreenSaverControl::layoutSubcontrols() {
    // Each child gets the same frame with its origin at zero, so saver and visuals cover one
    // another exactly.
    pf::Rect frame(pf::Point{0, 0}, bounds().size);
    for (const auto& child : subviews()) child->setFrame(frame);
}

std::string KRXScreenSaverControl::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("ScreenSaverName");
}
