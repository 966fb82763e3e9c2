/*
 * Turns player notifications into calls on the layer that draws the track. Most paths meet in
 * _updateTrackWithTransition, which hands over the metadata, refreshes the elapsed time and
 * restarts the flip interval. Activation first pulls the current state and then starts observing;
 * deactivation undoes both the timers and the observations, while the buffering notices stay
 * registered until destruction. Track transitions and flips share one block flag with its own
 * timer, so that a transition does not start soon after another one or after a flip.
 */
#include "media/playback-ui/GXMusicNowPlayingControl.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/playback-ui/GXMusicNowPlayingLayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"

#include <cmath>

namespace {

// _updateCoverArt compares image identifiers at this size and _fetchCoverArt loads at it, so both
// have to use the same value.
constexpr GXImageSize kCoverArtSize = 4;
// Seconds that loading has to last before the spinner appears; shorter waits show none.
constexpr double kSpinnerDelay = 2.0;
constexpr double kRecentEventSeconds = 5.0;

// An item counts as radio by its media type or by a duration of exactly -1, so one without a type
// can still qualify. No item is not radio.
bool isRadio(const pf::IRef<GXMediaAsset>& item) {
    if (!item) return false;
    pf::Ref<GXMediaType> type = item->mediaType();
    return (type && type->isKindOfMediaType(GXMediaType::radioStation().get())) || item->duration() == -1;
}

// Compares with the two station types directly, where isRadio also accepts kinds of a type.
bool isInternetRadio(const pf::IRef<GXMediaAsset>& item) {
    pf::Ref<GXMediaType> type = item ? item->mediaType() : nullptr;
    return type && (type == GXMediaType::syncedInternetRadioStation() || type == GXMediaType::internetRadioStation());
}

// Whole seconds, halves away from zero.
double wholeSeconds(double seconds) { return std::round(seconds); }

}  // namespace

GXMusicNowPlayingControl::GXMusicNowPlayingControl() : _nowPlayingLayer(pf::make<GXMusicNowPlayingLayer>()) {
    addSubview(_nowPlayingLayer);
    auto center = pf::NotificationCenter::defaultCenter();
    using C = GXMusicNowPlayingControl;
    center->addObserverSelectorNameObject(this, &C::_bufferingStarted, GXRadioStreamBufferingStart, nullptr);
    center->addObserverSelectorNameObject(this, &C::_bufferingEnded, GXRadioStreamBufferingEnd, nullptr);
    setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    setAcceptsFocus(true);
}

// The flip timer repeats, so the timers are invalidated here and not just released with their
// references.
GXMusicNowPlayingControl::~GXMusicNowPlayingControl() {
    for (pf::Ref<pf::Timer>* timer : {&_flipTimer, &_assetChangeAnimationUnblockTimer, &_spinnerTimer})
        if (*timer) (*timer)->invalidate();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void GXMusicNowPlayingControl::controlWasActivated() {
    GXAudioVisualizerControl::controlWasActivated();
    // Activation counts as a recent event, so the display does not flip on the strength of an old
    // button press.
    _lastEventTime = GXCurrentTimeInSeconds();
    _scheduleFlipTimerWithDelay(_flipInterval);
    _updateTrackWithTransition(false);
    _updateElapsedTime();
    if (pf::Ref<GXMediaPlayer> p = player()) {
        _nowPlayingLayer->setShuffleState(p->shufflePlayback());
        _nowPlayingLayer->setRepeatMode(p->repeatMode());
    }
    _updateSpinner();
    auto center = pf::NotificationCenter::defaultCenter();
    using C = GXMusicNowPlayingControl;
    center->addObserverSelectorNameObject(this, &C::_playbackAssetChanged, GXMPCurrentAssetChanged, nullptr);
    center->addObserverSelectorNameObject(this, &C::_playlistChanged, GXMPCurrentPlaylistChanged, nullptr);
    center->addObserverSelectorNameObject(this, &C::_playbackProgressChanged, GXMPPlaybackProgressChanged, nullptr);
    center->addObserverSelectorNameObject(this, &C::_playbackProgressChanged, kGXMediaPlayerTimeSkipped, nullptr);
    center->addObserverSelectorNameObject(this, &C::_updateCoverArt, GXImageUpdated, nullptr);
    // The remaining notices are bound to the player found at activation, and without a player they
    // are not registered. A name added here or above also has to go into the list in
    // _stopObservingPlayback.
    pf::Ref<GXMediaPlayer> p = player();
    if (!p) return;
    const pf::Object* from = p.get();
    center->addObserverSelectorNameObject(this, &C::_shuffleModeChanged, kGXMediaPlayerShuffleModeChanged, from);
    center->addObserverSelectorNameObject(this, &C::_repeatModeChanged, kGXMediaPlayerRepeatModeChanged, from);
    center->addObserverSelectorNameObject(this, &C::_setTransitionDirection, kGXMediaPlayerNextMediaAction, from);
    center->addObserverSelectorNameObject(this, &C::_setTransitionDirection, kGXMediaPlayerPreviousMediaAction, from);
    center->addObserverSelectorNameObject(this, &C::_chapterPictureChanged, GXMediaPlayerChapterPictureChanged, from);
    center->addObserverSelectorNameObject(this, &C::_periodicMetadataChanged, GXMediaPlayerPeriodicMetadataChanged,
                                          from);
    center->addObserverSelectorNameObject(this, &C::_mediaCued, GXMediaPlayerMediaCued, from);
    center->addObserverSelectorNameObject(this, &C::_playerStateChanged, GXMPStateChanged, from);
}

// The timers are cleared as well as invalidated, because _scheduleFlipTimerWithDelay moves a flip
// timer it finds and makes a new one only when there is none. An invalidated one left in place
// would stop the flipping after the next activation.
void GXMusicNowPlayingControl::controlWasDeactivated() {
    _nowPlayingLayer->removeAllPendingActions();
    for (pf::Ref<pf::Timer>* timer : {&_flipTimer, &_spinnerTimer, &_assetChangeAnimationUnblockTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
    _stopObservingPlayback();
    GXAudioVisualizerControl::controlWasDeactivated();
}

// Removes by name and not the whole observer, since that would also end the buffering notices,
// which have to go on while the control is inactive.
void GXMusicNowPlayingControl::_stopObservingPlayback() {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name :
         {GXMPCurrentAssetChanged, GXMPCurrentPlaylistChanged, GXMPPlaybackProgressChanged, kGXMediaPlayerTimeSkipped,
          GXImageUpdated, kGXMediaPlayerShuffleModeChanged, kGXMediaPlayerRepeatModeChanged,
          kGXMediaPlayerNextMediaAction, kGXMediaPlayerPreviousMediaAction, GXMediaPlayerChapterPictureChanged,
          GXMediaPlayerPeriodicMetadataChanged, GXMediaPlayerMediaCued, GXMPStateChanged})
        center->removeObserverNameObject(this, name, nullptr);
}

void GXMusicNowPlayingControl::layoutSubcontrols() { _nowPlayingLayer->setFrame({{0, 0}, bounds().size}); }

bool GXMusicNowPlayingControl::gxEventAction(GXEvent& event) {
    // Compared with GXCurrentTimeInSeconds in _flipNow, so both values have to come from the same
    // clock.
    _lastEventTime = event.timeStamp();
    return GXAudioVisualizerControl::gxEventAction(event);
}

std::string GXMusicNowPlayingControl::accessibilityScreenContent() const {
    pf::Ref<GXMediaPlayer> p = player();
    pf::IRef<GXMediaAsset> item = p ? p->media() : nullptr;
    return GXAXJoinLabels(GXLocalizedString("MusicNowPlayingMenuItem"), item ? item->title().value_or("") : "");
}

// Without a player the layer gets an empty dictionary and falls back to its default texts. The
// elapsed time is updated after the layer has its new info, because _updateElapsedTime checks the
// asset identifier stored there.
void GXMusicNowPlayingControl::_updateTrackWithTransition(bool transition, bool updateDisplay) {
    pf::Ref<GXMediaPlayer> p = player();
    pf::IRef<GXMediaAsset> item = p ? p->media() : nullptr;
    const bool radio = isRadio(item);
    pf::Value info = p ? GXMediaPlayerManager::sharedInstance()->copyNowPlayingMetadataForPlayerForSystemNowPlaying(p, false)
                       : pf::Value::dictionary();
    // Only the title handed to the layer is changed, so the normal one is back with the next
    // update after buffering ends.
    if (item && item->title() && radio && _buffering)
        info.setObjectForKey(pf::format(GXLocalizedString("MusicRadioBufferingText"), *item->title()), "title");
    _nowPlayingLayer
        ->setCurrentTrackInfoWithTransitionUpdateDisplayTransitionDirectionTransitionDurationNewTrackKicksInTimeOldTrackFadeOutTimeIsRadio(
            info, transition, updateDisplay, _transitionDirection, float(_assetChangeAnimationDuration),
            _newTrackKicksInTime, _oldTrackFadeOutTime, radio);
    _updateElapsedTime();
    _scheduleFlipTimerWithDelay(_flipInterval);
    // The direction serves one update. Without this reset, a single step back would make later
    // automatic changes move backwards too.
    _transitionDirection = 1;
    _lastAssetID = item ? item->assetID() : std::nullopt;
}

// Buffering is cleared before the update so that the new title is not shown as buffering. For an
// asset that isOlventAsset accepts, the layer stores the info but keeps its display, and no block
// is started. The others block further transitions for 2 seconds: with changes at 0, 1.5 and 3
// seconds, the second falls in the block and extends it to 3.5, so the third is not animated
// either.
void GXMusicNowPlayingControl::_playbackAssetChanged(pf::Notification*) {
    pf::Ref<GXMediaPlayer> p = player();
    pf::IRef<GXMediaAsset> item = p ? p->media() : nullptr;
    if (!item) return;
    _updateSpinner();
    _buffering = false;
    const bool sender = GXMediaUtilities::isOlventAsset(*item);
    const bool sameStation = isInternetRadio(item) && item->assetID() == _lastAssetID;
    // With no last identifier there is no earlier track to move away from, so the change is drawn
    // directly.
    const bool animate = !sameStation && !_assetChangeAnimationBlockFlag && _lastAssetID.has_value() && !sender;
    _updateTrackWithTransition(animate, !sender);
    if (!sender) _blockAssetChangeAnimationWithTimeInterval(_assetChangeAnimationBlockTime);
}

// The latest call replaces a running block, so its end counts from now even if the earlier one
// would have lasted longer. The timer holds the control weakly and does not keep it alive.
void GXMusicNowPlayingControl::_blockAssetChangeAnimationWithTimeInterval(double seconds) {
    if (_assetChangeAnimationUnblockTimer) _assetChangeAnimationUnblockTimer->invalidate();
    pf::Weak<GXMusicNowPlayingControl> weakThis(this);
    _assetChangeAnimationUnblockTimer =
        pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakThis](pf::Timer*) {
            if (auto control = weakThis.strongRef()) control->_unblockAssetChangeAnimation();
        });
    _assetChangeAnimationBlockFlag = true;
}

void GXMusicNowPlayingControl::_unblockAssetChangeAnimation() {
    _assetChangeAnimationUnblockTimer = nullptr;
    _assetChangeAnimationBlockFlag = false;
}

void GXMusicNowPlayingControl::_periodicMetadataChanged(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    // The display is updated unless the notice says otherwise, while a track change has to be
    // asked for.
    const bool display = info[GXMediaPlayerShouldUpdateMetadataDisplayKey].boolValue(true);
    if (info[GXMediaPlayerShouldTriggerTrackChangeKey].boolValue()) {
        // The flag is read before the new block sets it; the other way round this transition would
        // suppress itself.
        _updateTrackWithTransition(!_assetChangeAnimationBlockFlag, display);
        _blockAssetChangeAnimationWithTimeInterval(_assetChangeAnimationBlockTime);
    } else {
        _updateTrackWithTransition(false, display);
    }
}

void GXMusicNowPlayingControl::_playlistChanged(pf::Notification*) { _updateTrackWithTransition(false); }

// The buffering notices are heard for the control's whole life, but only an active control
// shows them: updating the track also starts the flip timer, which on a screen no longer shown
// would go on flipping (and drawing) unseen. Activation shows the state noted meanwhile.
void GXMusicNowPlayingControl::_bufferingStarted(pf::Notification*) {
    _buffering = true;
    if (active()) _updateTrackWithTransition(false);
}

void GXMusicNowPlayingControl::_bufferingEnded(pf::Notification*) {
    _buffering = false;
    if (active()) _updateTrackWithTransition(false);
}

void GXMusicNowPlayingControl::_playbackProgressChanged(pf::Notification*) { _updateElapsedTime(); }

void GXMusicNowPlayingControl::_mediaCued(pf::Notification*) { _updateElapsedTime(); }

// Writes the time only if the layer holds the same asset as the player, so a new track's time does
// not land on the old track's bar. Elapsed time is capped after rounding: 181.2 of 180.4 seconds
// becomes 180 of 180. An unknown duration, given as NaN, becomes 0 and leaves the elapsed time
// uncapped.
void GXMusicNowPlayingControl::_updateElapsedTime() {
    pf::Ref<GXMediaPlayer> p = player();
    pf::IRef<GXMediaAsset> item = p ? p->media() : nullptr;
    if (!item) return;
    const pf::Value& shown = _nowPlayingLayer->currentTrackInfo()["assetID"];
    std::optional<std::string> identifier = item->assetID();
    if (!shown.isString() || !identifier || *identifier != shown.stringValue()) return;
    double duration = wholeSeconds(p->duration());
    double elapsed = wholeSeconds(p->elapsedTime());
    if (std::isnan(duration))
        duration = 0;
    else
        elapsed = std::min(duration, elapsed);
    _nowPlayingLayer->setElapsedTimeAndDuration(elapsed, duration);
}

// The picture is asked for at the playing position, in whole milliseconds: 12.3456 seconds gives
// 12345. A negative, infinite or NaN time gives 0.
pf::Ref<KRXImage> GXMusicNowPlayingControl::_fetchCoverArt() {
    pf::Ref<GXMediaPlayer> p = player();
    pf::IRef<GXMediaAsset> item = p ? p->media() : nullptr;
    if (!item) return nullptr;
    const double ms = std::floor(p->elapsedTime() * 1000.0);
    pf::IRef<GXImageProxy> proxy = item->imageProxyWithBookMarkTimeInMS(std::isfinite(ms) && ms > 0 ? uint32_t(ms) : 0);
    if (!proxy) return nullptr;
    pf::Ref<KRXImage> image = proxy->imageForImageSize(kCoverArtSize);
    // The default picture stands in until the real one is loaded; its GXImageUpdated notice then
    // leads back here through _updateCoverArt.
    return image ? image : proxy->defaultImageForImageSize(kCoverArtSize);
}

// The notice is heard for images of any sender, so it is matched against the current item's image
// identifier before the art is fetched again.
void GXMusicNowPlayingControl::_updateCoverArt(pf::Notification* notification) {
    pf::Ref<GXMediaPlayer> p = player();
    pf::IRef<GXMediaAsset> item = p ? p->media() : nullptr;
    pf::IRef<GXImageProxy> proxy = item ? item->imageProxy() : nullptr;
    std::optional<std::string> identifier = proxy ? proxy->imageIDForImageSize(kCoverArtSize) : std::nullopt;
    const pf::Value& announced = notification->userInfo()[GXImageIDKey];
    if (!identifier || !announced.isString() || announced.stringValue() != *identifier) return;
    _nowPlayingLayer->updateCoverArt(_fetchCoverArt());
}

void GXMusicNowPlayingControl::_chapterPictureChanged(pf::Notification*) {
    _nowPlayingLayer->updateCoverArt(_fetchCoverArt());
}

void GXMusicNowPlayingControl::_shuffleModeChanged(pf::Notification* notification) {
    pf::Ref<GXMediaPlayer> p = player();
    if (p && notification->object() == p.get()) _nowPlayingLayer->setShuffleState(p->shufflePlayback());
}

void GXMusicNowPlayingControl::_repeatModeChanged(pf::Notification* notification) {
    pf::Ref<GXMediaPlayer> p = player();
    if (p && notification->object() == p.get()) _nowPlayingLayer->setRepeatMode(p->repeatMode());
}

// Noted ahead of the asset change, whose track update then uses it up.
void GXMusicNowPlayingControl::_setTransitionDirection(pf::Notification* notification) {
    _transitionDirection = notification->name() == kGXMediaPlayerPreviousMediaAction ? -1 : 1;
}

void GXMusicNowPlayingControl::_playerStateChanged(pf::Notification*) { _updateSpinner(); }

// Starts from no spinner and no timer, so a call during loading begins the 2 seconds anew and one
// in another state just removes the spinner.
void GXMusicNowPlayingControl::_updateSpinner() {
    _nowPlayingLayer->setSpinnerEnabled(false);
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _spinnerTimer = nullptr;
    pf::Ref<GXMediaPlayer> p = player();
    if (!p || p->playerState() != kGXMediaPlayerStateLoading) return;
    pf::Weak<GXMusicNowPlayingControl> weakThis(this);
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weakThis](pf::Timer*) {
        auto control = weakThis.strongRef();
        if (!control) return;
        control->_spinnerTimer = nullptr;
        control->_nowPlayingLayer->setSpinnerEnabled(true);
    });
}

// A delay of 0 stands for the normal interval. An existing timer is moved instead of replaced, so
// repeated track updates push the flip back without piling up timers.
void GXMusicNowPlayingControl::_scheduleFlipTimerWithDelay(double delay) {
    if (delay == 0) delay = _flipInterval;
    if (_flipTimer) {
        _flipTimer->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(delay));
        return;
    }
    pf::Weak<GXMusicNowPlayingControl> weakThis(this);
    _flipTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_flipInterval, true, [weakThis](pf::Timer*) {
        if (auto control = weakThis.strongRef()) control->_flipNow();
    });
    if (delay != _flipInterval) _flipTimer->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(delay));
}

// A recent event puts the flip off by 5 seconds at a time until the user is quiet. With a press at
// 27 and the timer due at 30, the press is 3 seconds old, so the timer moves to 35; by then it is
// 8 seconds old and the display flips.
void GXMusicNowPlayingControl::_flipNow() {
    if (GXCurrentTimeInSeconds() - _lastEventTime > kRecentEventSeconds) {
        _nowPlayingLayer->performFlipAnimation(float(_flipDuration));
        _blockAssetChangeAnimationWithTimeInterval(_postFlipAssetChangeAnimationBlockTime);
    } else if (_flipTimer) {
        _flipTimer->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(kRecentEventSeconds));
    }
}
