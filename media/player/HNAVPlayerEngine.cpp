// The engine core of HNAVPlayer: what the state machine's handlers call to act on the queue
// player — setting the media, building and observing the queue player, starting, pausing,
// seeking, announcing the state and feeding delayed events back into the machine.
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/engine/KRXPlayerMediaTime.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXChapter.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/playback-ui/KRXPlayerEventDisplayControl.h"
#include "media/player/HNAVPlayerDelegate.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXApplyPreferredAudioSelectionCriteria.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraNotifications.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "media/trickplay/HNSkipAssetVisualControl.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "media/trickplay/HNVideoVisualControl.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaDiagnosticNotes.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <cmath>
#include <functional>

namespace S = HNAVState;
namespace E = HNAVEvent;

namespace {

// These keys name the fields of a delayed event's record, which the two posting methods fill and
// _delayedEventHandler reads. Context and user info are left out when they are null.
constexpr const char* kDelayedEventNameKey = "HNAVPlayerDelayedEventNameKey";
constexpr const char* kDelayedEventContextKey = "HNAVPlayerDelayedEventContextKey";
constexpr const char* kDelayedEventUserInfoKey = "HNAVPlayerDelayedEventUserInfoKey";
// Carried by every delayed record so that one posted before a teardown never reaches the
// machine after it (the machine would act on the next item with a stale event).
constexpr const char* kDelayedEventGenerationKey = "HNAVPlayerDelayedEventGenerationKey";
constexpr const char* kFennickResolutionFailed = "KRXMusicStoreFennickMediaResolutionFailed";
// In seconds, so _updateCachedPlayerTime is asked for five times per second of playback.
constexpr double kTimeObserverInterval = 0.2;
// In seconds: how long a rate of zero that this class did not ask for waits before it is reported
// to the machine as a pause.
constexpr double kUnexpectedZeroRateDelay = 1.0;

// Text that does not parse as an address counts the same as none.
bool hasUsableURL(const GXMediaAsset& asset) {
    std::optional<std::string> url = asset.mediaURL();
    return url && bool(pf::URL::URLWithString(*url));
}

// Such media may have no address yet, so it is accepted when it is set, and _initializePlayer
// waits for it. The asset must not be null; both callers check that first.
bool resolvesLater(const pf::IRef<GXMediaAsset>& asset) {
    return GXMediaUtilities::isFennickMediaAsset(*asset) || GXMediaUtilities::isGlenvar2AudioAsset(*asset);
}

// The media framework's own notes on what it does, for diagnosing streams in the field; the
// switch is one of the shell's logging preferences.
constexpr const char* kMediaDiagnosticsLoggingKey = "EnableBrisaltLogging";
constexpr const char* kMediaDiagnosticsLogPath = "/var/mobile/Library/Caches/Vimmera/brisalt-krx.log";

// Called each time media is set, so a change of the preference takes effect with the next media. A
// log that cannot be started is only reported and does not hold up playback.
void updateMediaDiagnosticNotes() {
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    if (!preferences || !isLoggingEnabledForKey(*preferences, kMediaDiagnosticsLoggingKey)) {
        pf::MediaDiagnosticNotes::clear();
        return;
    }
    pf::Ref<pf::Error> error;
    if (!pf::MediaDiagnosticNotes::setPresetLogPath(pf::MediaDiagnosticNotes::kStreamingPreset, kMediaDiagnosticsLogPath,
                                                    &error))
        _KRXLog(3, kKRXSystemLog, "HNAVPlayer: Unable to start the media diagnostics log: %@", error);
}

// The option the item plays of its asset's subtitle group; none without an item or a group.
pf::Ref<PFMediaSelectionOption> selectedLegibleOption(PFPlayerItem* item) {
    pf::Ref<PFAsset> asset = item ? item->asset() : nullptr;
    pf::Ref<PFMediaSelectionGroup> legible =
        asset ? asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicLegible) : nullptr;
    return item ? item->selectedMediaOptionInMediaSelectionGroup(legible.get()) : nullptr;
}

// Relies on the three levels of each kind having consecutive values. _updateCachedPlayerTime
// relies further on the slow levels lying above the fast ones.
bool isForwardTrickState(int32_t state) {
    return (state >= kGXMediaPlayerStateFastForwardLevel1 && state <= kGXMediaPlayerStateFastForwardLevel3) ||
           (state >= kGXMediaPlayerStateSlowForwardLevel1 && state <= kGXMediaPlayerStateSlowForwardLevel3);
}

}  // namespace

// Notifications.

void HNAVPlayer::enqueue(const char* name, pf::Value userInfo) {
    // The notification goes through the queue instead of being posted on the spot. It holds a
    // reference to the player, which therefore lives at least until it has been delivered.
    pf::NotificationQueue::defaultQueue()->enqueueNotification(
        pf::make<pf::Notification>(name, pf::Ref<pf::Object>(this), std::move(userInfo)));
}

// Setting the media.

std::string HNAVPlayer::_setMediaAtIndexInTrackList(int64_t index, const pf::Value& trackList) {
    // Dropped first, so that each of the error returns below leaves the player without a play list
    // instead of with the previous one.
    _playlistRef = nullptr;
    updateMediaDiagnosticNotes();
    HNAVPlaylist::MediaList list = HNAVPlaylist::assetsOfValue(trackList);
    if (list.empty()) return S::NoContentError;
    // An index of -1 means that no position was asked for and starts with the first entry. Other
    // negative values and values past the end are errors.
    if (index == -1) index = 0;
    if (index < 0 || index >= int64_t(list.size())) return S::NoContentError;
    // This refers into the list, which is moved into the play list further down, so it must not be
    // used after that.
    const pf::IRef<GXMediaAsset>& asset = list[size_t(index)];
    if (!asset) return S::NoContentError;
    // Media without a usable address is still accepted when it can supply one later, by deriving
    // it or by being resolved, or when it is of the one kind named last in the test. Anything else
    // ends in the no-content state before a play list is made.
    bool derives = dynamic_cast<GXMediaAssetDerivesMediaURL*>(asset.object().get()) != nullptr;
    if (!hasUsableURL(*asset) && !derives && !resolvesLater(asset) && !GXMediaUtilities::isQuenbyMediaAsset(*asset))
        return S::NoContentError;
    _playlistRef = HNAVPlaylist::initWithIndexInMediaList(index, std::move(list));
    enqueue(GXMPCurrentPlaylistChanged);
    // This leaves paused as the single entry on the stack, so _resumeState answers paused until
    // something else is pushed.
    _setResumeState(kGXMediaPlayerStatePaused);
    _setExternalPlayerState(kGXMediaPlayerStateLoading);
    return S::InitializedWithMediaWaitingForCue;
}

// Builds a play list from the request and compares it with the present one, so what counts as the
// same is decided by the play list's own equality. Without an explicit index the answer is no.
bool HNAVPlayer::_alreadyPlayingMediaIndexInTrackList(int64_t index, const pf::Value& trackList) {
    if (index == -1 || !_playlistRef) return false;
    HNAVPlaylist::MediaList list = HNAVPlaylist::assetsOfValue(trackList);
    if (index < 0 || index >= int64_t(list.size())) return false;
    pf::Ref<HNAVPlaylist> candidate = HNAVPlaylist::initWithIndexInMediaList(index, std::move(list));
    return candidate->isEqual(*_playlistRef);
}

// The forcing flag decides before the asset is even looked at. After it come the library item's
// own streaming property and then the media type, and the first that says yes ends the search.
bool HNAVPlayer::_isStreamingAsset(const pf::IRef<GXMediaAsset>& asset) {
    if (_forceLiveStreaming) return true;
    if (!asset) return false;
    auto* wrapper = dynamic_cast<GXKRXMediaItem*>(asset.get());
    if (pf::Ref<KRXDataItem> item = wrapper ? wrapper->mediaItemRef() : nullptr)
        if (item->valueForProperty(kKRXDataPropertyIsStreaming).boolValue()) return true;
    pf::Ref<GXMediaType> type = asset->mediaType();
    for (const auto& live : GXMediaType::liveStreamingTypes())
        if (type && live && type->isEqual(*live)) return true;
    return false;
}

// Creating the queue player.

std::optional<double> HNAVPlayer::delegateSeekTime(double seconds) const {
    // An empty result means that the delegate has no say or is not there, and the callers then
    // keep their own target. The cast removes const because the delegate takes the player as a
    // plain object reference.
    pf::IRef<GXPlayerDelegate> delegate = playerDelegate();
    if (!delegate) return std::nullopt;
    return delegate->playerWillSeekToTime(pf::Ref<pf::Object>(const_cast<HNAVPlayer*>(this)), seconds);
}

// Returns the name of the state that the machine is to enter next. It either takes over the
// cache's player or builds a new one, then starts loading the asset's keys; the item joins the
// queue later, in _finishLoadingBlockingKeysForAssetDuringInitialization.
std::string HNAVPlayer::_initializePlayer() {
    _cachedPlayerTimeValue = pf::MediaTime::zero();
    // Removed first: a second cue before a teardown must not run the handlers twice.
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, KRXSettingsFacadeSubtitleSettingsChangedNotification, nullptr);
    center->removeObserverNameObject(this, KRXSettingsFacadeVideoDescriptionsChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNAVPlayer::_subtitleSettingsChanged,
                                          KRXSettingsFacadeSubtitleSettingsChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNAVPlayer::_videoDescriptionsSettingsChanged,
                                          KRXSettingsFacadeVideoDescriptionsChangedNotification, nullptr);
    pf::IRef<GXMediaAsset> asset = media();
    if (!asset) return S::NoContentError;
    if (!hasUsableURL(*asset)) {
        // The player has to wait for the address. Should resolving fail, the notification becomes
        // a failure event, and the observer is removed again below once a cue finds the address
        // present.
        if (resolvesLater(asset)) {
            pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
                this, &HNAVPlayer::_fennickMediaFailedToResolve, kFennickResolutionFailed, nullptr);
            return S::WaitingForFennickResolution;
        }
        return S::NoContentError;
    }
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kFennickResolutionFailed, nullptr);
    if (KRXMelviraManagerInterface* melvira = KRXMelviraManagerInterface::shared()) melvira->enableSelectedRoute();
    // The setting is switched on for one kind of media and off for the rest, so it has to be made
    // on each cue. A failure is logged and playback goes on.
    pf::Ref<pf::Error> soundCheckError;
    if (!pf::AudioSession::sharedInstance()->setForceSoundCheckError(GXMediaUtilities::isQuenbyMediaAsset(*asset),
                                                                     &soundCheckError))
        _KRXLog(3, kKRXSystemLog, "HNAVPlayer: setForceSoundCheck failed with error: %@", soundCheckError);

    // A video the cache has been buffering keeps its player: the start is already loaded.
    KRXVideoCacheManager* cache = KRXVideoCacheManager::sharedInstance();
    pf::Ref<PFPlayerItem> item;
    bool ready = false;
    auto* wrapper = dynamic_cast<GXKRXMediaItem*>(asset.get());
    pf::Ref<KRXDataItem> dataItem = wrapper ? wrapper->mediaItemRef() : nullptr;
    // The cache is used only if it is loading this very library item and has a player. Player,
    // item, readiness, position and layer are all taken from it before stopCaching is called.
    if (dataItem && cache->isItemLoading(dataItem.get()) && cache->currentPlayer()) {
        _playerRef = cache->currentPlayer();
        item = cache->currentPlayerItem();
        ready = cache->isItemReadyToPlay(dataItem.get());
        _cachedPlayerTimeValue = pf::MediaTime::makeWithSeconds(cache->elapsedTime(), 1000);
        // The cache's layer already shows the first frames: keep showing it.
        pf::Ref<PFPlayerLayer> cachedLayer = cache->currentPlayerLayer();
        _avPlayerVisuals = cachedLayer ? HNVideoVisualControl::controlWithPlayerLayer(cachedLayer)
                                       : HNVideoVisualControl::controlWithPlayer(_playerRef);
        cache->stopCaching();
    } else {
        cache->stopCaching();
        item = _playerItemForAssetIsLookaheadItem(asset, false);
        if (!item) return S::RemoteMediaLoadingError;
        // A start time is applied before the item is in a queue. The delegate may move the target,
        // and the cached time is set as well so that the position reads right before the first
        // tick. Both start values are then cleared, or _updateStartTimeForPlayerItem would seek a
        // second time.
        if (_startTimeValue != 0) {
            double target = delegateSeekTime(_startTimeValue).value_or(_startTimeValue);
            pf::MediaTime time = pf::MediaTime::makeWithSeconds(target, 1000);
            item->seekToTime(time);
            _cachedPlayerTimeValue = time;
            _startTimeValue = 0;
            _startPositionValue = 0;
        }
        _playerRef = pf::make<PFQueuePlayer>();
        _playerRef->clearAudioPlaybackRateLimits();
        _playerRef->setMinimumAudioPlaybackRate(1.0f);
        _playerRef->setMaximumAudioPlaybackRate(1.0f);
        _playerRef->setMuted(_muted);
        _playerRef->setAllowsOutOfBandTextTrackRendering(true);
        // A negative volume means that none was asked for, and the player then keeps its own.
        // Teardown goes back to -1.
        if (_volume >= 0) _playerRef->setVolume(_volume);
        KRXApplyPreferredAudioSelectionCriteria(_playerRef.get(), false, nullptr);
        _playerRef->setAppliesMediaSelectionCriteriaAutomatically(true);
    }
    // From here on a player from the cache and a new one are treated alike.
    _playerRef->setAllowsOlventVideo(false);
    _playerRef->setActionAtItemEnd(_defaultActionAtItemEnd);
    // Only the cache's branch can arrive here without an item, since the other one has already
    // returned.
    if (!item) return S::RemoteMediaLoadingError;

    _playingBackInitialItem = true;
    pf::Weak<HNAVPlayer> weakSelf(this);
    // The block holds the player weakly, because the queue player keeps the block and belongs to
    // this object. The token must be kept: _disposePlayer needs it to remove the observer.
    _timeObserverToken = _playerRef->addPeriodicTimeObserverForIntervalQueueUsingBlock(
        pf::MediaTime::makeWithSeconds(kTimeObserverInterval, 1000), nullptr, [weakSelf](pf::MediaTime time) {
            if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_updateCachedPlayerTime(time);
        });
    _setExternalPlayerState(kGXMediaPlayerStateLoading);
    _sendStartBufferingNotification(pf::MediaTime::zero());
    _noteLookaheadItemBeingLoaded();
    // Must be set before the keys are loaded, as the next call returns at once when no item is
    // being loaded.
    _playerItemBeingLoaded = item;
    _loadKeysAsynchronouslyDuringInitialization(true);
    _sendStartBufferingNotification(pf::MediaTime::zero());
    // An item that the cache already found ready goes to the state that does not wait for the
    // buffer to fill.
    return ready ? S::WaitingForMediaResourceToLoadAssumeSufficientBuffer : S::WaitingForMediaResourceToLoad;
}

void HNAVPlayer::_noteLookaheadItemBeingLoaded() const {
    if (!_lookaheadPlayerItemBeingLoaded) return;
    _KRXLog(3, kKRXSystemLog, "Lookahead player item being loaded non nil.  State: %@  Lookahead: %@", currentState(),
            _lookaheadStateMachine->currentState().value_or(""));
}

// The observer is taken off first, so one failed resolution leads to one failure event.
void HNAVPlayer::_fennickMediaFailedToResolve(pf::Notification*) {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kFennickResolutionFailed, nullptr);
    postEvent(E::GenericFailure);
}

// The flag is true for the first item after a cue and false for an item loaded later, and it
// decides how a failure is reported and whether the item becomes the current one. The answer is
// handled on the main thread, wherever the asset gives it.
void HNAVPlayer::_loadKeysAsynchronouslyDuringInitialization(bool during) {
    if (!_playerItemBeingLoaded) return;
    pf::IRef<GXMediaAsset> asset = media();
    pf::Ref<PFAsset> platformAsset = _playerItemBeingLoaded->asset();
    pf::Weak<HNAVPlayer> weakSelf(this);
    // A completion may outlive its item: a teardown or an item change drops it and may start
    // loading another, whose keys are not this completion's to judge.
    pf::Weak<PFPlayerItem> weakItem(_playerItemBeingLoaded);
    const std::vector<std::string>& keys = KRXPlayerAssetKeysToLoad();
    platformAsset->loadValuesAsynchronouslyForKeysCompletionHandler(keys, [weakSelf, weakItem, asset, during] {
        pf::RunLoop::performOnMainThread([weakSelf, weakItem, asset, during] {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            pf::Ref<PFPlayerItem> item = weakItem.strongRef();
            // The items are compared by identity, so a second item made for the same address is
            // not mistaken for this one.
            if (!player || !item || player->_playerItemBeingLoaded.get() != item.get()) return;
            if (!player->_verifyKeysAreLoadedAlwaysPostForceAdvance(KRXPlayerAssetKeysToLoad(), !during)) {
                player->_playerItemBeingLoaded = nullptr;
                return;
            }
            pf::Ref<PFAsset> loaded = item->asset();
            // When no further metadata has to be loaded the work finishes at once. Otherwise it
            // finishes in the completion, which holds the player strongly and so keeps it alive
            // until then.
            if (!HNAVPlayer::_needToLoadBlockingMetadataKeysForAsset(loaded.get()))
                return player->_finishLoadingBlockingKeysForAssetDuringInitialization(asset, during);
            player->_loadBlockingMetadataKeysForAssetWithCompletion(loaded, [player, asset, during] {
                player->_finishLoadingBlockingKeysForAssetDuringInitialization(asset, during);
            });
        });
    });
}

// The first key that is not loaded decides the outcome. A failed or cancelled key drops the item
// and posts one event; true is returned only when every key is loaded.
bool HNAVPlayer::_verifyKeysAreLoadedAlwaysPostForceAdvance(const std::vector<std::string>& keys,
                                                            bool alwaysPostForceAdvance) {
    PFAsset* asset = _playerItemBeingLoaded ? _playerItemBeingLoaded->asset().get() : nullptr;
    if (!asset) return false;
    for (const auto& key : keys) {
        pf::Ref<pf::Error> error;
        int status = asset->statusOfValueForKeyError(key, &error);
        if (status == PFKeyValueStatusLoaded) continue;
        // Still loading: a later completion answers.
        if (status != PFKeyValueStatusFailed && status != PFKeyValueStatusCancelled) return false;
        _playerItemBeingLoaded = nullptr;
        // An item that cannot load is passed over; only a reset of the media services is
        // handled as such.
        std::string event = alwaysPostForceAdvance ? std::string(E::GenericFailureForceAdvance) : _eventForError(error);
        // For the first item _eventForError picks the event, and just the generic one is turned
        // into an advance. For a later item the advance was already chosen above, whatever the
        // error.
        if (event == E::GenericFailure) event = E::GenericFailureForceAdvance;
        pf::Value userInfo = pf::Value::dictionary();
        if (error) userInfo.setObjectForKey(pf::Value(pf::Ref<pf::Object>(error)), HNErrorKey);
        // Posted for later, so the machine sees the failure only after the present call and its
        // caller have finished with the item.
        _postDelayedEventWithContextUserInfo(event, pf::Value(), userInfo);
        return false;
    }
    return true;
}

// Puts the loaded item into the queue. The first item is made current before that, so its
// observers are already in place when the queue player takes it; a later item is only queued here.
void HNAVPlayer::_finishLoadingBlockingKeysForAssetDuringInitialization(const pf::IRef<GXMediaAsset>& asset, bool during) {
    pf::Ref<PFPlayerItem> item = _playerItemBeingLoaded;
    if (during) {
        auto* urlAsset = dynamic_cast<PFURLAsset*>(item->asset().get());
        // Chapter information is fetched for two kinds of media, and only if they are streamed
        // from an address. This has to happen while the item still counts as being loaded, because
        // the fetch reads its address from there.
        if (asset && (GXMediaUtilities::isStoreRental(*asset) || GXMediaUtilities::isTovrinMediaAsset(*asset)) &&
            urlAsset && urlAsset->isStreaming())
            _fetchHLSChapterInfo();
        _updateStartTimeForPlayerItem(item.get());
        _setPlayerItem(item);
        _updateVisuals(false);
    }
    _applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(asset, item.get(), true);
    _playerItemBeingLoaded = nullptr;
    // The first item had its start applied above, before it became current. A later one gets it
    // here.
    if (!during) _updateStartTimeForPlayerItem(item.get());
    if (!_playerRef) return;
    // The flag tells the rate observer that a change during the insertion is this class's own
    // doing, not a stop that came from outside.
    _modifyingAVPlayerRate = true;
    _playerRef->insertItemAfterItem(item, nullptr);
    _modifyingAVPlayerRate = false;
    if (during) {
        // Added after the insertion, so the first item's arrival in the queue is not reported to
        // the machine as a change of item.
        _addObserversForAVPlayerIfNecessary();
        // The item may have been ready before its status was observed, as one from the cache can
        // be. No change would then be reported, so the event is posted here.
        if (_currentItemRef && _currentItemRef->status() == PFPlayerItemStatusReadyToPlay)
            _postDelayedEvent(E::MediaResourceLoaded);
    }
}

// A start position is a share of the duration and wins over a start time: 0.25 of 3600 seconds
// starts at 900. If the duration is not numeric the target is 0. Both values are cleared after
// use, so one request moves one item.
void HNAVPlayer::_updateStartTimeForPlayerItem(PFPlayerItem* item) {
    if (!item) return;
    double target;
    if (_startPositionValue == 0) {
        if (_startTimeValue == 0) return;
        target = _startTimeValue;
    } else {
        pf::MediaTime duration = item->asset() ? item->asset()->duration() : pf::MediaTime::invalid();
        target = duration.isNumeric() ? double(_startPositionValue) * duration.seconds() : 0;
    }
    target = delegateSeekTime(target).value_or(target);
    pf::MediaTime time = pf::MediaTime::makeWithSeconds(target, 1000);
    item->seekToTime(time);
    _cachedPlayerTimeValue = time;
    _startTimeValue = 0;
    _startPositionValue = 0;
}

void HNAVPlayer::_addObserversForAVPlayerIfNecessary() {
    // The flag allows one registration per queue player; _disposePlayer clears it together with
    // the observers.
    if (_observersAddedToAVPlayer || !_playerRef) return;
    _observersAddedToAVPlayer = true;
    pf::Weak<HNAVPlayer> weakSelf(this);
    // The prior option calls the handler twice for one change, before and after it, and the change
    // dictionary tells the two apart. The machine thus hears of the coming change while the old
    // item is still there. The first call is passed on only if there is a current item to leave.
    _kvoRegistry->registerObserverOfObjectForKeyPathOptionsHandler(
        this, _playerRef.get(), "currentItem", pf::KeyValueObservingOptionPrior, [weakSelf](const pf::Value& change) {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            if (!player) return;
            if (change[pf::kKeyValueChangeNotificationIsPriorKey].boolValue()) {
                if (player->_currentItemRef) player->_playerItemWillChange();
            } else {
                player->_playerItemDidChange();
            }
        });
    _kvoRegistry->registerObserverOfObjectForKeyPathOptionsHandler(
        this, _playerRef.get(), "rate", pf::KeyValueObservingOptionNew, [weakSelf](const pf::Value& change) {
            if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef())
                player->_playerRateDidChangeToRate(float(change[pf::kKeyValueChangeNewKey].doubleValue()));
        });
}

// Teardown.

void HNAVPlayer::_stopAndTearDownEverythingWithReasonNotifyListeners(int32_t reason, bool notifyListeners) {
    // The delegate and the listeners are called from here and may let go of the last outside
    // reference; this one keeps the object alive to the end of the method.
    pf::Ref<HNAVPlayer> protectedThis(this);
    // Delayed events that are still waiting carry the old number and are dropped by
    // _delayedEventHandler when they come due.
    ++_teardownGeneration;
    if (notifyListeners) {
        pf::IRef<GXPlayerDelegate> delegate = playerDelegate();
        // Told directly and before anything is dismantled, so the delegate and the listeners can
        // still look at the item that is going away.
        if (auto* avDelegate = delegate ? dynamic_cast<HNAVPlayerDelegate*>(delegate.get()) : nullptr)
            avDelegate->playerWillStopWithAVAssetReason(protectedThis, _currentItemRef ? _currentItemRef->asset() : nullptr,
                                                        uint32_t(reason));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMPWillStop, this, pf::Value::dictionary({{GXMediaAssetChangeReasonKey, pf::Value(uint32_t(reason))}}));
    }
    // Has to come before the item is cleared, since it reads the item's status and the elapsed
    // time.
    _saveBookmarkWithShouldAttemptToUpdatePlaycount(true);
    // Read before the play list goes: the cache may still be loading this media.
    pf::IRef<GXMediaAsset> stoppedMedia = media();
    _lookaheadStateMachine->postEventWithContextUserInfo("Cancel event", pf::Value(), pf::Value());
    // The item goes while the queue player still exists, because _setPlayerItem also takes it out
    // of that player's queue. The delegate has had its notice by now and is cleared next.
    _setPlayerItem(nullptr);
    setPlayerDelegate(nullptr);
    _disposePlayer();
    _playerItemBeingLoaded = nullptr;
    _playlistRef = nullptr;
    _trickPlayVisuals = nullptr;
    _avPlayerVisuals = nullptr;
    _mediaCollection = nullptr;
    _startDate.reset();
    KRXPlayerEventDisplayControl::hidePlaybackEventPopup();
    setFailedURLDelegate(nullptr);
    if (_quilsDownloadStalledTimerRef) _quilsDownloadStalledTimerRef->invalidate();
    _quilsDownloadStalledTimerRef = nullptr;
    _playlistEndAction = _mediaAssetEndAction = 0;
    _volume = -1;
    _muted = false;
    _startTimeValue = 0;
    _startPositionValue = 0;
    _direction = 0;
    _hasRealChapters = false;
    _modifyingAVPlayerRate = false;
    _isPresentable = true;
    _playbackLikelyToKeepUpTime = 0;
    _stallCount = 0;
    _reasonForPlayerItemChange = 0;
    _errorBehavior = 0;
    _previousNotedAccessLogEventsCount = 0;
    // This ends the notification observations in one go, the speaker selection included. The flag
    // after it must be reset too, or the next item would not subscribe to that notice again.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _observingSpeakerSelection = false;
    // The cookies stay while the cache is still loading the media that was just stopped.
    if (!KRXVideoCacheManager::sharedInstance()->isAssetLoading(stoppedMedia.get())) _deleteAllDownloadKeyCookies();
    // A pause may have switched this off, so teardown puts it back on.
    _setConstantAudioOuputEnabled(true);
    // With no delay this runs in a later turn of the run loop, after the teardown has finished. It
    // calls a static method and so needs no reference to the player.
    pf::RunLoop::current()->performAfterDelay(0, [] { HNAVPlayer::_deactivateAudioSession(); });
    _cancelMusicScrub();
    // The route is given up only after the session's output latency has gone by.
    if (KRXMelviraManagerInterface* melvira = KRXMelviraManagerInterface::shared())
        melvira->disableSelectedRouteWithDelay(float(pf::AudioSession::sharedInstance()->outputLatency()));
    // Comes last, so listeners that react to the stop find the player already reset. This state is
    // posted at once, not queued.
    if (notifyListeners) _setExternalPlayerState(kGXMediaPlayerStateStopped);
}

// Playback control.

void HNAVPlayer::_setAVPlayerRate(float rate) {
    if (!_playerRef) return;
    // Setting the rate can call the rate observer before it returns. The flag makes that observer
    // ignore a zero set here, which would otherwise start the wait for an unexpected pause.
    _modifyingAVPlayerRate = true;
    _playerRef->setRate(rate);
    _modifyingAVPlayerRate = false;
    // Undoes what _pause may have switched off; a rate of zero leaves the setting as it is.
    if (rate != 0 && !_constantAudioOutputEnabled) _setConstantAudioOuputEnabled(true);
}

// The value is remembered here, so the device manager is called only when it really changes.
void HNAVPlayer::_setConstantAudioOuputEnabled(bool enabled) {
    if (enabled == _constantAudioOutputEnabled) return;
    _constantAudioOutputEnabled = enabled;
    if (GXAudioDeviceManagerInterface* manager = GXAudioDeviceManagerInterface::shared())
        manager->setConstantAudioOutputEnabled(enabled);
}

std::string HNAVPlayer::_startPlayback() {
    // Runs once for each item, since _setPlayerItem clears the flag; resuming after a pause does
    // not announce the start again.
    if (!_currentItemHasBeenPlayed) {
        _currentItemHasBeenPlayed = true;
        if (pf::IRef<GXMediaAsset> asset = media()) {
            asset->willBeginPlayback();
            asset->setHasBeenPlayed(true);
        }
    }
    // Worked out anew on each start, because the play list or the end actions may have changed
    // since the last one.
    _updateActionAtItemEnd();
    // How long the user waited for the first picture or sound, from the press that asked for it.
    if (playbackStartupSeconds() == 0)
        if (pf::Ref<GXEvent> event = initiatingEvent())
            setPlaybackStartupSeconds(GXCurrentTimeInSeconds() - event->timeStamp());
    _setAVPlayerRate(1.0f);
    _setExternalPlayerState(kGXMediaPlayerStatePlaying);
    _startBookmarkTimerIfNeeded();
    return S::Playing;
}

// The bookmark is saved first, without touching the play count, as a pause is not the end of the
// viewing. The method returns the state for the machine to enter.
std::string HNAVPlayer::_pause() {
    _saveBookmarkWithShouldAttemptToUpdatePlaycount(false);
    _stopBookmarkTimer();
    _setAVPlayerRate(0);
    _setExternalPlayerState(kGXMediaPlayerStatePaused);
    pf::AudioSession::sharedInstance()->setSilenced(true);
    KRXMelviraManagerInterface* melvira = KRXMelviraManagerInterface::shared();
    // Constant output is dropped only while alternate speakers are selected. The next non-zero
    // rate brings it back through _setAVPlayerRate.
    if (melvira && melvira->areAlternateSpeakersSelected()) _setConstantAudioOuputEnabled(false);
    return S::Paused;
}

// The player's default action applies unless the play list's end action is 2 and no further item
// follows, or the media's end action is 1. In those two cases the queue player does nothing by
// itself at the end of the item.
void HNAVPlayer::_updateActionAtItemEnd() {
    if (!_playerRef) return;
    int action = _defaultActionAtItemEnd;
    if (_playlistEndAction == 2 && _playlistRef && !_playlistRef->moreItemsAvailable(0))
        action = PFPlayerActionAtItemEndNone;
    else if (_mediaAssetEndAction == 1)
        action = PFPlayerActionAtItemEndNone;
    _playerRef->setActionAtItemEnd(action);
}

// Sets up what depends on a loaded item: options, chapters, loudness and the bookmark timer. The
// two option notices come last, when the lists they refer to have been rebuilt.
void HNAVPlayer::_configureLoadedPlayerItem() {
    _updateAudioOptions();
    _updateSubtitleOptions();
    _updateChapters();
    _applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(media(), _currentItemRef.get(), false);
    _startBookmarkTimerIfNeeded();
    // Remembered as the starting point, so _selectedSubtitleOptionMayHaveChanged reports only
    // choices that differ from it.
    _selectedAVSubtitleOption = selectedLegibleOption(_currentItemRef.get());
    enqueue(GXMediaPlayerSelectedAudioOptionChanged);
    enqueue(GXMediaPlayerSelectedSubtitleOptionChanged);
}

std::string HNAVPlayer::_handleMediaResourceLoaded(bool assumeSufficientBuffer) {
    _direction = 0;
    _configureLoadedPlayerItem();
    _addLookAheadPlayerItem();
    enqueue(GXMediaPlayerMediaCued);
    // If there is already enough to play, the event is posted for later: the machine enters the
    // waiting state only when this method returns it, and the event is meant for that state.
    if (assumeSufficientBuffer ||
        (_currentItemRef && (_currentItemRef->isPlaybackLikelyToKeepUp() || _currentItemRef->isPlaybackBufferFull())))
        _postDelayedEvent(E::SufficientBuffer);
    if (_currentItemRef) {
        pf::IRef<GXMediaAsset> asset = media();
        // The last argument asks for a monitor to be made if the item has none; _setPlayerItem
        // passes false when it only wants to deactivate an existing one.
        if (pf::Ref<KRXPlaybackProgressMonitor> monitor =
                KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
                    _currentItemRef.get(), asset, true)) {
            if (monitor->isQUILSMonitor()) {
                _currentItemRef->setAlwaysMonitorsPlayability(true);
                monitor->playerItemMonitoringStarted();
            }
            monitor->playerActivated(asset);
        }
    }
    return S::WaitingForSufficientBuffer;
}

void HNAVPlayer::_saveBookmarkWithShouldAttemptToUpdatePlaycount(bool updatePlaycount) {
    // An item that never played or is not ready has no position worth keeping, and saving one
    // could overwrite a good bookmark with zero.
    if (!_currentItemRef || !_currentItemHasBeenPlayed || _currentItemRef->status() != PFPlayerItemStatusReadyToPlay)
        return;
    pf::IRef<GXMediaAsset> asset = media();
    if (!asset) return;
    double position = elapsedTime();
    // Clamped before the conversion, because turning a negative double into an unsigned number is
    // undefined. The fraction is cut off, so 61.9 is saved as 61.
    uint32_t bookmark = uint32_t(std::max(0.0, position));
    // The play count is given the position in milliseconds. When the asset counts the play, the
    // bookmark goes back to 0 so that the next viewing starts from the beginning.
    if (updatePlaycount && asset->incrementPlayCount(uint32_t(std::max(0.0, position * 1000)))) bookmark = 0;
    asset->setBookmarkTimeInSeconds(bookmark);
}

void HNAVPlayer::_speakerWasSelected(pf::Notification* notification) {
    postEvent(E::ActiveAudioRouteChanged, notification ? notification->userInfo() : pf::Value());
}

void HNAVPlayer::_subtitleSettingsChanged(pf::Notification*) {
    // Before the item is ready nothing needs doing, since _configureLoadedPlayerItem builds the
    // subtitle options once it is loaded.
    if (_currentItemRef && _currentItemRef->status() == PFPlayerItemStatusReadyToPlay) _updateSubtitleOptions();
}

void HNAVPlayer::_videoDescriptionsSettingsChanged(pf::Notification*) {
    _updateAudioOptions();
    KRXApplyPreferredAudioSelectionCriteria(_playerRef.get(), _currentMediaAssetIsDuzurazAsset(),
                                            _currentItemRef ? _currentItemRef->asset().get() : nullptr);
    // Back to the automatic choice, which follows the criteria just applied.
    _selectAVAudioOption(nullptr);
}

// State posting.

void HNAVPlayer::_setExternalPlayerState(int32_t state) { _setExternalPlayerStateReason(state, std::nullopt); }

// A repeated state is passed over unless it comes with a reason, in which case it is announced
// again. The user info stays null when there is neither a reason nor any media.
void HNAVPlayer::_setExternalPlayerStateReason(int32_t state, const std::optional<std::string>& reason) {
    if (state == _externalPlayerState && !reason) return;
    _externalPlayerState = state;
    pf::Value userInfo;
    if (reason || media()) {
        userInfo = pf::Value::dictionary();
        if (reason) userInfo.setObjectForKey(pf::Value(*reason), GXMediaPlayerStateChangeReason);
        if (pf::IRef<GXMediaAsset> asset = media()) userInfo.setObjectForKey(pf::Value(asset.object()), GXMediaAssetKey);
    }
    // A stop, and a return to loading that has a reason, are posted at once and reach listeners
    // before this method returns. Other changes go through the queue.
    if (state == kGXMediaPlayerStateStopped || (state == kGXMediaPlayerStateLoading && reason))
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXMPStateChanged, this, userInfo);
    else
        enqueue(GXMPStateChanged, userInfo);
}

// The stack is emptied first, so nothing pushed earlier can come back as the state to resume.
void HNAVPlayer::_setResumeState(int32_t state) {
    clearStack();
    pushState(state);
}

int32_t HNAVPlayer::_resumeState() const {
    int32_t state = peekState();
    // A zero means that nothing was recorded, and playback is then taken as what to resume.
    return state == 0 ? kGXMediaPlayerStatePlaying : state;
}

// Called by the periodic observer. It keeps the position current, enforces unskippable ranges
// during forward trick play and sends the two progress notices.
void HNAVPlayer::_updateCachedPlayerTime(const pf::MediaTime& time) {
    double seconds = time.seconds();
    double lastSeconds = _lastTimeUpdate.seconds();
    _cachedPlayerTimeValue = time;
    if (itemIsReady() && seconds != lastSeconds) {
        // Ordinary playback may run through an unskippable range; only fast and slow forward are
        // stopped there. The ranges come from the media's playback metadata, and entries of
        // another type are passed over.
        if (isForwardTrickState(_externalPlayerState)) {
            pf::IRef<GXMediaAsset> asset = media();
            pf::Value ranges = asset ? asset->playbackMetadata()["UnskippableRanges"] : pf::Value();
            for (const pf::Value& value : ranges.arrayValue()) {
                auto* range = dynamic_cast<GXFPRange*>(value.objectValue().get());
                if (range && range->rangeIncludesLocation(float(seconds))) {
                    // Slow motion stops at the range rather than playing into it.
                    bool slow = _externalPlayerState >= kGXMediaPlayerStateSlowForwardLevel1;
                    postEvent(slow ? E::Pause : E::Play);
                    // Ranges may overlap, and one event for each tick is enough.
                    break;
                }
            }
        }
        // The fine notice is held back while a trick-play player is running at a rate of its own.
        if (!_trickPlayPlayerRef || _trickPlayPlayerRef->rate() == 0)
            enqueue(GXMediaPlayerHighFrequencyPlaybackProgressChanged);
        // The coarse notice goes out when the whole second changes: from 12.8 to 13.0 it is sent,
        // from 13.0 to 13.2 it is not.
        if (std::floor(seconds) != std::floor(lastSeconds)) enqueue(GXMPPlaybackProgressChanged);
    }
    // Recorded even when the item is not ready, so the next tick is compared with the latest time.
    _lastTimeUpdate = time;
}

// Delayed events.

void HNAVPlayer::_postDelayedEvent(const std::string& event) {
    _postDelayedEventWithContextUserInfo(event, pf::Value(), pf::Value());
}

void HNAVPlayer::_postDelayedEventWithContextUserInfo(const std::string& event, const pf::Value& context,
                                                      const pf::Value& userInfo) {
    // The record is stamped with the present teardown count, which the handler compares with the
    // count at delivery.
    pf::Value record = pf::Value::dictionary({{kDelayedEventNameKey, pf::Value(event)},
                                              {kDelayedEventGenerationKey, pf::Value(int64_t(_teardownGeneration))}});
    if (!context.isNull()) record.setObjectForKey(context, kDelayedEventContextKey);
    if (!userInfo.isNull()) record.setObjectForKey(userInfo, kDelayedEventUserInfoKey);
    // The timer holds the player until it fires.
    pf::Ref<HNAVPlayer> protectedThis(this);
    // A timer with no interval lets the present call unwind before the event reaches the machine.
    // It runs in the default mode only, so it waits while the run loop is in another mode.
    pf::Ref<pf::Timer> timer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(
        0, false,
        [protectedThis](pf::Timer* fired) { protectedThis->_delayedEventHandler(fired->userInfo()); }, record);
    pf::RunLoop::current()->addTimer(timer.get(), pf::kRunLoopDefaultMode);
}

// Hands the same kind of record straight to the run loop, with no timer in between. It carries no
// context or user info.
void HNAVPlayer::_postDelayedEventWithHighPriority(const std::string& event) {
    pf::Value record = pf::Value::dictionary({{kDelayedEventNameKey, pf::Value(event)},
                                              {kDelayedEventGenerationKey, pf::Value(int64_t(_teardownGeneration))}});
    pf::Ref<HNAVPlayer> protectedThis(this);
    pf::RunLoop::current()->perform([protectedThis, record] { protectedThis->_delayedEventHandler(record); },
                                    pf::kRunLoopDefaultMode);
}

void HNAVPlayer::_delayedEventHandler(const pf::Value& record) {
    // A teardown since the posting has raised the count, so the event belongs to an item that is
    // gone and is dropped.
    if (record[kDelayedEventGenerationKey].intValue() != int64_t(_teardownGeneration)) return;
    _stateMachine->postEventWithContextUserInfo(record[kDelayedEventNameKey].stringValue(),
                                                record[kDelayedEventContextKey], record[kDelayedEventUserInfoKey]);
}

void HNAVPlayer::_setQuilsDownloadStalledTimer(pf::Ref<pf::Timer> timer) {
    // Setting the same timer again must not invalidate it, hence the comparison; a timer that is
    // replaced is stopped here.
    if (_quilsDownloadStalledTimerRef && _quilsDownloadStalledTimerRef != timer)
        _quilsDownloadStalledTimerRef->invalidate();
    _quilsDownloadStalledTimerRef = std::move(timer);
}

// The current item.

void HNAVPlayer::_setPlayerItem(pf::Ref<PFPlayerItem> item) {
    // Setting the same item again changes nothing, so its observers, options and chapters stay.
    if (item == _currentItemRef) return;
    _currentItemHasBeenPlayed = false;
    // A seek that is still waiting was meant for the old item and must not reach the new one.
    if (_seekDelayTimer) _seekDelayTimer->invalidate();
    _seekDelayTimer = nullptr;
    // Held here so that the old item outlives the clean-up, most of which must run while it is
    // still the current one.
    pf::Ref<PFPlayerItem> old = _currentItemRef;
    if (old) {
        // Every notice of the old item, whatever its name.
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, "", old.get());
        _kvoRegistry->unregisterObserversOfObject(old.get());
        _sendQualityOfServiceReportNotification();
        if (pf::Ref<KRXPlaybackProgressMonitor> monitor =
                KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(old.get(), media(), false))
            monitor->playerDeactivated();
        old->cancelPendingSeeks();
        // The item is taken out of the queue only when nothing replaces it. On a change to another
        // item the queue is left alone.
        if (!item && _playerRef) _playerRef->removeItem(old.get());
    }
    _currentItemRef = item;
    _playerItemStatus = item ? item->status() : 0;
    KRXPlayerEventDisplayControl::hidePlaybackEventPopup();
    _previousNotedAccessLogEventsCount = 0;
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    _shouldDisplayBitRate = preferences && preferences->boolForKeyDefaultValue("PrintBitRate", false);
    // Both timers were started for the old item. Clearing them also lets the new item start its
    // own, because each is started only when its field is empty.
    for (pf::Ref<pf::Timer>* timer : {&_daapTickleTimer, &_unexpectedZeroRateTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
    _stopBookmarkTimer();
    // Options, a subtitle choice and a channel's filter belong to the item they were made for.
    _selectableAudioOptions.clear();
    _selectableSubtitleOptions.clear();
    _selectedAVSubtitleOption = nullptr;
    _subtitleOptionFilter = nullptr;
    _setChapters({});
    // No bandwidth has been reported for the new item yet, which -1 marks.
    _lastReportedBandwidth = _lastReportedBandwidthMax = _lastReportedBandwidthMean = _lastReportedBandwidthStdDev = -1.0;
    // Times and ranges read from the old item must not be taken for the new one's. The end times
    // become invalid rather than zero, since zero would be a real limit.
    _cachedDuration = pf::MediaTime::zero();
    _lastTimeUpdate = pf::MediaTime::zero();
    _timeBeingSeekedToValue = pf::MediaTime::zero();
    _forwardPlaybackEndTime = _reversePlaybackEndTime = pf::MediaTime::invalid();
    _aggregateBufferedRange = _lastGoodSeekableRange = pf::MediaTimeRange::zero();
    _dateBeingSeekedTo.reset();
    _chapterGroupIndex = 0;
    // Without an item there is nothing to observe, and a trick-play player left from the old media
    // goes as well.
    if (!item) {
        _dropTrickPlayPlayer();
        return;
    }

    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    // These four are registered for this item as the sender, so notices of an item still waiting
    // in the queue do not come here. The removal above uses the same sender.
    center->addObserverSelectorNameObject(this, &HNAVPlayer::_playerItemDidPlayToEnd,
                                          PFPlayerItemDidPlayToEndTimeNotification, item.get());
    center->addObserverSelectorNameObject(this, &HNAVPlayer::_playerItemFailedToPlayToEnd,
                                          PFPlayerItemFailedToPlayToEndTimeNotification, item.get());
    center->addObserverSelectorNameObject(this, &HNAVPlayer::_playerItemPlaybackStalled,
                                          PFPlayerItemPlaybackStalledNotification, item.get());
    center->addObserverSelectorNameObject(this, &HNAVPlayer::_playerItemAccessLogChanged,
                                          PFPlayerItemNewAccessLogEntryNotification, item.get());
    // This notice is tied to no item, so it is subscribed to once and kept across item changes
    // until teardown.
    if (!_observingSpeakerSelection) {
        _observingSpeakerSelection = true;
        center->addObserverSelectorNameObject(this, &HNAVPlayer::_speakerWasSelected,
                                              KRXMelviraSpeakerWasSelectedNotification, nullptr);
    }
    // Depends on the timer having been cleared above, since a timer that is still set makes it
    // return without starting one.
    _configureDAAPTickleTimer();
    pf::Weak<HNAVPlayer> weakSelf(this);
    // Each observation hands the property's new value to its handler.
    using Handler = std::function<void(HNAVPlayer&, const pf::Value&)>;
    // The item is captured by reference, which holds because this helper is used only within the
    // method. The registered block itself keeps just a weak reference to the player and the
    // handler.
    auto observeNew = [this, &item, weakSelf](const char* keyPath, Handler handler) {
        _kvoRegistry->registerObserverOfObjectForKeyPathOptionsHandler(
            this, item.get(), keyPath, pf::KeyValueObservingOptionNew, [weakSelf, handler](const pf::Value& change) {
                if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) handler(*player, change[pf::kKeyValueChangeNewKey]);
            });
    };
    observeNew("playbackBufferFull", [](HNAVPlayer& p, const pf::Value& v) { p._playbackBufferFullDidChange(v.boolValue()); });
    observeNew("playbackLikelyToKeepUp",
               [](HNAVPlayer& p, const pf::Value& v) { p._playbackLikelyToKeepUpDidChange(v.boolValue()); });
    observeNew("playbackBufferEmpty", [](HNAVPlayer& p, const pf::Value& v) { p._playbackBufferEmptyDidChange(v.boolValue()); });
    _kvoRegistry->registerObserverOfObjectForKeyPathHandler(this, item.get(), "status", [weakSelf](const pf::Value&) {
        if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_playerItemStatusDidChange();
    });
    _kvoRegistry->registerObserverOfObjectForKeyPathOptionsHandler(
        this, item.get(), "duration", pf::KeyValueObservingOptionNew, [weakSelf](const pf::Value& change) {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            if (!player) return;
            pf::Value value = change[pf::kKeyValueChangeNewKey];
            // The new value arrives in dictionary form and is turned back into a time; a null
            // value is kept as zero.
            player->_cachedDuration = value.isNull() ? pf::MediaTime::zero() : pf::MediaTime::makeFromDictionary(value);
        });
    _kvoRegistry->registerObserverOfObjectForKeyPathHandler(this, item.get(), "timedMetadata", [weakSelf](const pf::Value&) {
        if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_timedMetadataDidChange();
    });
    observeNew("loadedTimeRanges", [](HNAVPlayer& p, const pf::Value& v) { p._loadedTimeRangesDidChange(v); });
    observeNew("seekableTimeRanges", [](HNAVPlayer& p, const pf::Value& v) { p._seekableTimeRangesDidChange(v); });
    observeNew("tracks", [](HNAVPlayer& p, const pf::Value& v) { p._playerItemTracksDidChange(v); });
    observeNew("hasEnabledVideo", [](HNAVPlayer& p, const pf::Value&) { p._selectedSubtitleOptionMayHaveChanged(); });
    observeNew("canPlayFastForward", [](HNAVPlayer& p, const pf::Value&) { p._selectedSubtitleOptionMayHaveChanged(); });
    // Comes after the item is in place, because the trick-play player copies the item's end times.
    _updateTrickPlayPlayer();
}

// Looks up the choice again and reports it only if it differs from the remembered one. Two empty
// choices count as equal, and two separate objects are compared by their content.
void HNAVPlayer::_selectedSubtitleOptionMayHaveChanged() {
    if (!_currentItemRef || _currentItemRef->status() != PFPlayerItemStatusReadyToPlay || !_currentItemRef->hasEnabledVideo())
        return;
    pf::Ref<PFMediaSelectionOption> selected = selectedLegibleOption(_currentItemRef.get());
    if (selected == _selectedAVSubtitleOption ||
        (selected && _selectedAVSubtitleOption && selected->isEqual(*_selectedAVSubtitleOption)))
        return;
    _selectedAVSubtitleOption = selected;
    enqueue(GXMediaPlayerSelectedSubtitleOptionChanged);
}

// The observers are removed before the rate is set to zero and the queue is emptied; otherwise
// those two steps would send pause and item events to the machine. The time observer must be
// removed through the player that issued its token.
void HNAVPlayer::_disposePlayer() {
    _dropTrickPlayPlayer();
    if (!_playerRef) return;
    _kvoRegistry->unregisterObserversOfObject(_playerRef.get());
    _observersAddedToAVPlayer = false;
    if (_timeObserverToken) _playerRef->removeTimeObserver(_timeObserverToken);
    _timeObserverToken = nullptr;
    _playerRef->setRate(0);
    _playerRef->removeAllItems();
    _playerRef = nullptr;
}

// A failure goes to the machine as the event chosen for its error, and readiness as the loaded
// event. Any other status is just recorded.
void HNAVPlayer::_playerItemStatusDidChange() {
    if (!_currentItemRef) return;
    _playerItemStatus = _currentItemRef->status();
    if (_playerItemStatus == PFPlayerItemStatusFailed) {
        pf::Ref<pf::Error> error = _currentItemRef->error();
        _KRXLog(3, kKRXSystemLog, "HNAVPlayer: Playback failure error: %@", PFLoggableErrorString(error.get()));
        postEvent(_eventForError(error).c_str(),
                  error ? pf::Value::dictionary({{HNErrorKey, pf::Value(pf::Ref<pf::Object>(error))}}) : pf::Value());
    } else if (_playerItemStatus == PFPlayerItemStatusReadyToPlay) {
        postEvent(E::MediaResourceLoaded);
    }
}

void HNAVPlayer::_playerItemWillChange() { postEvent(E::PlayerItemWillChange); }

void HNAVPlayer::_playerItemDidChange() {
    // An item in the queue means that playback has moved on. No item means that the queue has run
    // out or the item was removed, which the machine handles as a separate event.
    if (_playerRef && _playerRef->currentItem()) {
        postEvent(E::PlayerItemChangedToNonNil);
        return;
    }
    pf::Value userInfo;
    // If the last item failed, its error goes along so that the machine can tell this from an
    // ordinary end of the queue.
    if (_currentItemRef && _currentItemRef->status() == PFPlayerItemStatusFailed && _currentItemRef->error())
        userInfo = pf::Value::dictionary({{HNErrorKey, pf::Value(pf::Ref<pf::Object>(_currentItemRef->error()))}});
    postEvent(E::PlayerItemChangedToNil, userInfo);
}

void HNAVPlayer::_playerRateDidChangeToRate(float rate) {
    // Ignores rates other than zero, changes made by this class and repeats while a wait is under
    // way. The wait is called off when _setPlayerItem changes the item.
    if (rate != 0 || _modifyingAVPlayerRate || _unexpectedZeroRateTimer) return;
    pf::Weak<HNAVPlayer> weakSelf(this);
    _unexpectedZeroRateTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kUnexpectedZeroRateDelay, false, [weakSelf](pf::Timer*) {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            if (!player) return;
            // Cleared before the event is posted, so a later unexpected zero can start a new wait.
            player->_unexpectedZeroRateTimer = nullptr;
            player->postEvent(E::Pause);
        });
}

// Listeners are told at once, before the machine decides what follows. The error is read from the
// item that sent the notice, which need not be the current one by then.
void HNAVPlayer::_playerItemDidPlayToEnd(pf::Notification* notification) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerPlaylistAssetPlayedToEndTime, this);
    auto* item = notification ? dynamic_cast<PFPlayerItem*>(notification->object()) : nullptr;
    pf::Value userInfo;
    if (item && item->status() == PFPlayerItemStatusFailed && item->error())
        userInfo = pf::Value::dictionary({{HNErrorKey, pf::Value(pf::Ref<pf::Object>(item->error()))}});
    postEvent(E::HitBeginningOrEnd, userInfo);
}

// Asks the machine to move past the item instead of stopping on it. The platform's error is passed
// on under this player's own key, or left out when there is none.
void HNAVPlayer::_playerItemFailedToPlayToEnd(pf::Notification* notification) {
    pf::Value error = notification ? notification->userInfo()[PFPlayerItemFailedToPlayToEndTimeErrorKey] : pf::Value();
    _KRXLog(3, kKRXSystemLog, "HNAVPlayer: Failed to play to end: %@",
            PFLoggableErrorString(dynamic_cast<pf::Error*>(error.objectValue().get())));
    postEvent(E::GenericFailureForceAdvance,
              error.isNull() ? pf::Value() : pf::Value::dictionary({{HNErrorKey, error}}));
}

void HNAVPlayer::_playerItemPlaybackStalled(pf::Notification*) {
    // Loading counts as playing if playback is to resume afterwards, since that is a stream
    // filling its buffer again. A stall while paused is not counted.
    bool playing = _externalPlayerState == kGXMediaPlayerStatePlaying ||
                   (_externalPlayerState == kGXMediaPlayerStateLoading && _resumeState() == kGXMediaPlayerStatePlaying);
    if (!playing) return;
    ++_stallCount;
    pf::IRef<GXMediaAsset> asset = media();
    pf::NotificationQueue::defaultQueue()->enqueueNotification(pf::make<pf::Notification>(
        GXMediaAssetStalledDuringPlaybackNotification, asset.object(),
        asset ? pf::Value::dictionary({{GXMediaAssetKey, pf::Value(asset.object())}}) : pf::Value()));
}

// Creates the picture control when the media has video and none exists, and drops it when the
// video is gone. A control that _initializePlayer made from the cache's layer is therefore kept.
// With no change, a notice goes out only if the caller asked for it.
void HNAVPlayer::_updateVisuals(bool postEvenWhenUnchanged) {
    bool video = playingVisualContent();
    if (video && !_avPlayerVisuals && _playerRef) {
        _avPlayerVisuals = HNVideoVisualControl::controlWithPlayer(_playerRef);
        enqueue(kGXMediaPlayerVisualControlChanged);
    } else if (!video && _avPlayerVisuals) {
        _avPlayerVisuals = nullptr;
        enqueue(kGXMediaPlayerVisualControlChanged);
    } else if (postEvenWhenUnchanged) {
        enqueue(kGXMediaPlayerVisualControlChanged);
    }
}

// The trick-play player points back to this player, so that link is cut before the reference is
// dropped; someone else may still hold the object.
void HNAVPlayer::_dropTrickPlayPlayer() {
    _trickPlayVisuals = nullptr;
    if (HNTrickPlayPlayer* old = _trickPlayPlayerRef.get()) {
        old->invalidate();
        old->setAVPlayer(nullptr);
    }
    _trickPlayPlayerRef = nullptr;
    _trickPlayAsset = nullptr;
}

// The old trick-play player is dropped first, so media without a trick-play asset ends up with
// none.
void HNAVPlayer::_updateTrickPlayPlayer() {
    _dropTrickPlayPlayer();
    pf::IRef<GXMediaAsset> current = media();
    pf::Ref<HNTrickPlayAsset> asset = current ? HNTrickPlayAsset::assetForAsset(current) : nullptr;
    if (!asset) return;
    pf::Ref<HNTrickPlayPlayer> trick = HNTrickPlayPlayer::trickPlayerWithAsset(asset);
    trick->setAVPlayer(this);
    if (_currentItemRef) {
        // Only limits that are real times are copied; an invalid one leaves the trick-play player
        // without a limit on that side.
        if (_currentItemRef->forwardPlaybackEndTime().isNumeric())
            trick->setForwardPlaybackEndTime(_currentItemRef->forwardPlaybackEndTime().seconds());
        if (_currentItemRef->reversePlaybackEndTime().isNumeric())
            trick->setReversePlaybackEndTime(_currentItemRef->reversePlaybackEndTime().seconds());
    }
    // Null for media that has no breaks to provide.
    asset->setInterstitials(_interstitials());
    _trickPlayAsset = asset;
    _trickPlayPlayerRef = pf::IRef<HNTrickPlayPlayer>(trick);
    _trickPlayVisuals = trick->visuals();
}

// The delegate and the listeners hear of the change before this returns, so they can still read
// the outgoing item. The local reference keeps the player alive if one of them lets go of it.
void HNAVPlayer::_postAssetWillChangeImmediately() {
    pf::Ref<HNAVPlayer> protectedThis(this);
    pf::IRef<GXPlayerDelegate> delegate = playerDelegate();
    if (auto* avDelegate = delegate ? dynamic_cast<HNAVPlayerDelegate*>(delegate.get()) : nullptr)
        avDelegate->playerCurrentAssetWillChangeWithAVAssetReason(
            protectedThis, _currentItemRef ? _currentItemRef->asset() : nullptr, _reasonForPlayerItemChange);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMPCurrentAssetWillChange, this,
        pf::Value::dictionary({{GXMediaAssetChangeReasonKey, pf::Value(_reasonForPlayerItemChange)}}));
}

void HNAVPlayer::_postErrorNotificationImmediately(const pf::Ref<pf::Error>& error) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMediaPlayerPlaybackError, this,
        error ? pf::Value::dictionary({{GXMediaPlayerPlaybackErrorErrorKey, pf::Value(pf::Ref<pf::Object>(error))}})
              : pf::Value());
}

// Keeping a shared library's session awake while its media plays.

namespace {

// In seconds, between two queries sent to keep the session awake.
constexpr double kDAAPTickleInterval = 45.0;
constexpr uint32_t kSharedLibraryClientFlag = 2;
constexpr int32_t kClientConnectedStatus = 2;
constexpr int32_t kTickleQueryType = 7;
constexpr int kTicklePriority = 1;

// Gives the client only if the media comes from a library item whose client has the shared flag
// and is connected; a missing link on the way gives null.
pf::Ref<KRXDataClient> connectedSharedLibraryClient(const pf::IRef<GXMediaAsset>& asset) {
    auto* wrapper = asset ? dynamic_cast<GXKRXMediaItem*>(asset.get()) : nullptr;
    pf::Ref<KRXDataItem> item = wrapper ? wrapper->mediaItemRef() : nullptr;
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    // The type is tested as a set of bits: a value of 6 contains the flag 2, a value of 5 does
    // not.
    if (!client || !(client->clientType() & kSharedLibraryClientFlag) || client->status() != kClientConnectedStatus)
        return nullptr;
    return client;
}

}  // namespace

void HNAVPlayer::_configureDAAPTickleTimer() {
    // Keeps a timer that is already running and starts none for other media. The timer repeats
    // until _setPlayerItem invalidates it.
    if (_daapTickleTimer || !connectedSharedLibraryClient(media())) return;
    pf::Weak<HNAVPlayer> weakSelf(this);
    _daapTickleTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kDAAPTickleInterval, true, [weakSelf](pf::Timer*) {
        if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_tickleLanshareActivity();
    });
}

// The client is looked up at each firing, so nothing is sent once the connection is lost. The
// query is sent without a completion handler, because sending it is the whole purpose.
void HNAVPlayer::_tickleLanshareActivity() {
    pf::IRef<GXMediaAsset> asset = media();
    if (!asset || !dynamic_cast<GXStreamingMediaAsset*>(asset.get())) return;
    if (pf::Ref<KRXDataClient> client = connectedSharedLibraryClient(asset))
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(pf::make<KRXDataQuery>(kTickleQueryType),
                                                                            kTicklePriority, nullptr, nullptr);
}

// The item's stream: its bit rate shown on request, its switches and its timed metadata.

void HNAVPlayer::_playerItemTracksDidChange(const pf::Value& tracks) {
    if (tracks.isNull() || !_currentItemRef) return;
    pf::Ref<PFPlayerItemAccessLog> log = _currentItemRef->accessLog();
    int count = log ? int(log->events().size()) : 0;
    // Shown on each change of tracks when the preference asks for it, even if the log has not
    // grown since.
    if (_shouldDisplayBitRate && count > 0) KRXPlayerEventDisplayControl::showPlaybackEventPopup(_currentItemRef.get());
    // A change of tracks counts as a switch of stream only if the number of log entries has
    // changed too. The count starts at 0 for each item, so a first entry is reported and a second
    // change with one entry still logged is not.
    if (count == _previousNotedAccessLogEventsCount) return;
    _previousNotedAccessLogEventsCount = count;
    enqueue(GXMediaPlayerStreamSwitched);
}

// The media goes along in the user info, as the player may have moved to another item by the time
// the queued notice is delivered.
void HNAVPlayer::_timedMetadataDidChange() {
    pf::IRef<GXMediaAsset> asset = media();
    enqueue(GXMediaPlayerPeriodicMetadataChanged,
            asset ? pf::Value::dictionary({{GXMediaAssetKey, pf::Value(asset.object())}}) : pf::Value());
}

void HNAVPlayer::_playerItemAccessLogChanged(pf::Notification*) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(HNTessivarAccessLogChanged, this);
}
