// What the radio client does while it is the station player's delegate and observer: rationed
// skips, the end reason of every item, the advertising engine's playback reports, the slot's ads
// placed at the track boundary, the stream's pings, and the end of station playback.
#include "radio/service/KRXRadioDataClient.h"

#include "media/images/GXURLImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFAsset.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioAdSlot.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioStreamingItem.h"
#include "radio/service/KRXRadioUtilites.h"

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
// Seconds between flushes when the key bag gives no number, or gives one that is zero or negative.
constexpr double kDefaultFlushInterval = 180;
constexpr const char* kFlushIntervalKey = "play-events-flush-interval-in-seconds";
constexpr GXImageSize kAdArtworkImageSize = 8;

// End reasons of play events.
constexpr int64_t kEndOther = 1;
// The one end reason that, when read from the reason table in the item change, also counts as a
// skip with the limiter.
constexpr int64_t kEndSkipped = 2;
constexpr int64_t kEndPaused = 3;
constexpr int64_t kEndChangedItem = 5;
constexpr int64_t kEndInactivity = 6;
constexpr int64_t kEndPlayedToEnd = 7;
// Overrides whatever reason a stop would otherwise get, when the stop was announced as due to
// inactivity. A pause for the same cause gets kEndInactivity instead.
constexpr int64_t kEndSessionTimeout = 8;
constexpr int64_t kEndBanned = 9;
constexpr int64_t kEndFailedToLoad = 10;

// Gives null for no player, for a player without media, and for media that is not a
// GXKRXMediaItem, so callers have to test the result before using it.
pf::Ref<KRXDataItem> itemOfPlayer(const GXMediaPlayer* player) {
    if (!player) return nullptr;
    pf::IRef<GXMediaAsset> asset = player->media();
    auto* wrapper = asset ? dynamic_cast<GXKRXMediaItem*>(asset.get()) : nullptr;
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

// Null comes back for a null object or one of another type. The pointer is raw and does not keep
// the player alive.
GXMediaPlayer* playerOf(const pf::Ref<pf::Object>& object) { return dynamic_cast<GXMediaPlayer*>(object.get()); }

// A liked value of -1 marks a ban; any other value, 0 and 1 included, does not.
bool isBanned(const KRXDataItem& item) { return item.valueForProperty(kKRXDataPropertyLiked).intValue() == -1; }

// Without an object the result is an empty value, so the engine calls below can be made even when
// there is no station.
pf::Value adDataOf(const pf::Ref<KRXDataObject>& object) {
    return object ? object->valueForProperty(kKRXDataPropertyRadioAdData) : pf::Value();
}

// A ping arrives as data; anything else (or nothing) is no ping.
std::optional<pf::Bytes> pingData(const GXPeriodicMetadataValue& value) {
    // Empty bytes count as no ping, just like the empty boxed data below, so callers only need to
    // test the optional.
    if (const auto* bytes = std::get_if<pf::Bytes>(&value)) return bytes->empty() ? std::nullopt : std::optional(*bytes);
    if (const auto* boxed = std::get_if<pf::Value>(&value); boxed && boxed->isData() && !boxed->dataValue().empty())
        return boxed->dataValue();
    return std::nullopt;
}

}  // namespace

// ---- Remote actions -------------------------------------------------------------------------------

bool KRXRadioDataClient::playerShouldHandleEvent(const pf::Ref<pf::Object>&, const std::string& event, double) {
    // Play and pause are let through without asking the limiter; skipping to the next track is
    // rationed, and every other event is refused.
    if (event == "Pause" || event == "Play") return true;
    if (event == "SkipNext") return _canPlayerSkipTrack();
    return false;
}

// Only asks whether a skip would be allowed and leaves the counting to
// didSkipTrackWithStationElapsedTimeDuration, which is called once the item is really left, in the
// item change or the stop. Both the limiter and the position in the track list can refuse.
bool KRXRadioDataClient::_canPlayerSkipTrack() {
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer();
    pf::Ref<KRXDataItem> item = itemOfPlayer(player.get());
    double elapsed = player ? player->elapsedTime() : 0;
    double duration = player ? player->duration() : 0;
    uint64_t skipped = 0, limit = 0;
    // The skipped count and the limit come back through the two pointers and serve only the log
    // line below.
    int64_t result = _skipLimiter->resultForAttemptToSkipTrackWithStationElapsedTimeDurationSkippedCountSkipLimit(
        item, _playbackStation, elapsed, duration, &skipped, &limit);
    bool canSkip = result == KRXRadioSkipLimiter::kSkipAllowed;
    if (!canSkip)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXRadioSkipNotification, this, pf::Value::dictionary({{KRXRadioSkipResultKey, pf::Value(int64_t(result))}}));
    // The last track cannot be skipped even if the limiter agrees: with five tracks and index 4, 4
    // + 1 equals 5. This refusal comes after the notification step, so it is logged but not
    // announced to observers.
    if (player && player->mediaIndex() + 1 == int64_t(player->trackList().size())) {
        _KRXLog(5, kLog, "Can't skip last song in playlist.");
        canSkip = false;
    }
    _KRXLog(5, kLog, "Radio Skip Request for [%@] [%@]: Can Skip [%d] Is Banned [%d] Result [%ld] Skipped [%lu] Skip Limit [%lu].",
            item ? item->valueForProperty(kKRXDataPropertyName) : pf::Value(),
            item ? item->valueForProperty(kKRXDataPropertyID) : pf::Value(), int(canSkip), int(item && isBanned(*item)),
            long(result), (unsigned long)skipped, (unsigned long)limit);
    return canSkip;
}

// ---- Track boundaries -------------------------------------------------------------------------------

void KRXRadioDataClient::_playerNextMediaAssetAction(pf::Notification*) {
    pf::Ref<KRXDataItem> item = _currentItem();
    // A banned track gives reason 2, which becomes event type 3; any other gives reason 0, which
    // becomes type 2. No ads are scheduled while an ad is the current item.
    uint64_t reason = item && isBanned(*item) ? 2 : 0;
    if (!_isCurrentItemAd()) _scheduleAdsWithReason(reason);
}

void KRXRadioDataClient::_playerPlaylistAssetPlayedToEndTime(pf::Notification*) {
    // Set for ads as well as songs. The next item change reads it and puts it above every other
    // end reason; a stop with reason 7 needs it to count as a played-out track.
    _trackDidPlayToEnd = true;
    if (!_isCurrentItemAd()) _scheduleAdsWithReason(1);
}

// Translates the reason into the slot's event type, hands the event to the slot, and only then
// asks it for the ads to queue. An unknown reason becomes type 0. Without a current slot nothing
// is scheduled.
void KRXRadioDataClient::_scheduleAdsWithReason(uint64_t reason) {
    // The user moved on (2), an item ended (1), the user left a banned track (3: the slot is dropped).
    uint64_t type = reason == 0 ? 2 : reason == 1 ? 1 : reason == 2 ? 3 : 0;
    _KRXLog(5, kLog, "Scheduling ads with reason %llu / event type %llu for ad slot %@.", (unsigned long long)reason,
            (unsigned long long)type, pf::Ref<pf::Object>(_currentAdSlot));
    // The local reference keeps the slot alive should _currentAdSlot be cleared or replaced while
    // the event is handled.
    pf::Ref<KRXRadioAdSlot> slot = _currentAdSlot;
    if (!slot) return;
    slot->handleEventTypeWithVisualEngagementController(type, _visualEngagementController);
    _schedulePolicyEngineAds(slot->adItemsForPlayback());
}

void KRXRadioDataClient::_schedulePolicyEngineAds(const AdItems& ads) {
    pf::Value described = pf::Value::array();
    for (const auto& ad : ads) described.append(pf::Value(ad));
    _KRXLog(5, kLog, "Scheduling ads [%@]", described);
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer();
    if (!player) return;
    // From last to first, each right after the current item: the ads keep their own order.
    for (auto ad = ads.rbegin(); ad != ads.rend(); ++ad) {
        pf::Ref<GXStreamingMediaAsset> asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(*ad);
        if (!asset) continue;
        // Index and count are read anew on each pass because every insertion lengthens the list.
        // With ads A and B, current index 2 and three tracks, B is appended at 3; the count is
        // then 4, so A is inserted at 3 and moves B to 4.
        int64_t index = player->mediaIndex();
        auto count = int64_t(player->trackList().size());
        if (index + 1 < count)
            player->insertMediaAtIndex(pf::IRef<GXMediaAsset>(asset), index + 1);
        else
            player->appendMediaList({pf::IRef<GXMediaAsset>(asset)});
        // The smaller value is right for both branches: an insertion lands at index + 1, an append
        // at the old count.
        _KRXLog(5, kLog, "Scheduled ad at index %ld, current playing track index %ld", long(std::min(index + 1, count)),
                long(index));
        pf::Value type = (*ad)->valueForProperty(kKRXDataPropertyMediaType);
        // Types are compared by identity, so the property has to hold the shared kKRXDataTypeSong
        // object itself.
        if (type.objectValue().get() == kKRXDataTypeSong.get()) {
            // Brings the artwork into the image cache before the ad comes on.
            std::string artwork = (*ad)->valueForProperty(kKRXDataPropertyArtworkURL).stringValue();
            if (!artwork.empty()) (void)GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(artwork))->imageForImageSize(kAdArtworkImageSize);
        }
    }
}

// Goes out on the main thread when a radio item is left by an item change or a counted skip at a
// stop. The flag sits one level down, in the dictionary under kKRXDataClientDataUpdateDataInfo.
void KRXRadioDataClient::_postHistoryChanged() {
    KRXPostNotificationOnMainThread(
        kKRXDataClientDataUpdateNotification, pf::Ref<pf::Object>(this),
        pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo,
                                pf::Value::dictionary({{kKRXDataClientDataHistoryChanged, true}})}}));
}

// Settles the item being left: it finds the end reason, records the play event, counts a skip if
// there was one, takes the item out of the playback queue, and then updates the history for a song
// or informs the slot for an ad.
void KRXRadioDataClient::playerCurrentAssetWillChangeWithAVAssetReason(const pf::Ref<pf::Object>& playerObject,
                                                                      const pf::Ref<PFAsset>& asset, uint32_t reason) {
    GXMediaPlayer* player = playerOf(playerObject);
    pf::Ref<KRXDataItem> item = itemOfPlayer(player);
    // A repeated announcement for the same item stops here; otherwise its play event would be
    // recorded twice and a skip counted twice. The comparison is by identity, and the end flag
    // stays as it was.
    if (item.get() == _lastWillChangeItem.get()) return;
    // Keeps the client alive until the method returns, even if one of the calls below drops the
    // last outside reference.
    pf::Ref<KRXRadioDataClient> protectedThis(this);
    _KRXLog(5, kLog, "Radio AdEngine received AssetWillChange for [%@] [%@] of type [%@] Ad [%d].",
            item ? item->valueForProperty(kKRXDataPropertyName) : pf::Value(),
            item ? item->valueForProperty(kKRXDataPropertyID) : pf::Value(),
            item ? item->valueForProperty(kKRXDataPropertyMediaType) : pf::Value(), int(!pf::dynamicCast<KRXRadioItem>(item)));
    double elapsed = player ? player->elapsedTime() : 0;
    double duration = player ? player->duration() : 0;

    int64_t endReason;
    bool skipped = false;
    std::optional<double> sinceBan = item ? KRXRadioUtilites::secondsSinceBanOfTrack(*item) : std::nullopt;
    // The order of these tests decides the reason. A track that reached its end counts as played
    // out even if it was banned a moment before.
    if (_trackDidPlayToEnd) {
        endReason = kEndPlayedToEnd;
    } else if (item && isBanned(*item) && sinceBan && *sinceBan <= 1.0) {
        // Only a ban at most one second old explains the change. For a track banned 30 seconds ago
        // the player's own reason decides.
        endReason = kEndBanned;
        // Leaving through a ban uses up a skip, although the event is recorded as banned and not
        // as skipped.
        skipped = true;
    } else if (reason >= 8) {
        // Reasons from 8 up are caught here because the table below has just eight entries, 0 to
        // 7.
        endReason = kEndSkipped;
        skipped = true;
    } else {
        // Indexed by the player's reason: 1 gives kEndFailedToLoad, 4 gives kEndSkipped and so
        // counts as a skip, 6 gives kEndChangedItem and does not.
        static constexpr int64_t byReason[8] = {kEndOther,   kEndFailedToLoad, kEndPlayedToEnd,  kEndPlayedToEnd,
                                                kEndSkipped, kEndSkipped,      kEndChangedItem, kEndChangedItem};
        endReason = byReason[reason];
        skipped = endReason == kEndSkipped;
    }
    _recordJinglePlayEventWithItemEndReason(item, endReason);
    // This is where a skip is charged to the station, using the position and length read at the
    // top of the method.
    if (skipped && item) _skipLimiter->didSkipTrackWithStationElapsedTimeDuration(item, _playbackStation, elapsed, duration);
    _removeItemFromTracksForPlayback(item);
    if (pf::dynamicCast<KRXRadioItem>(item)) {
        _postHistoryChanged();
    } else if (auto ad = pf::dynamicCast<KRXRadioAdItem>(item)) {
        _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording AdPlayed on asset [%@] will change notification.",
                pf::Ref<pf::Object>(asset));
        // Only an ad heard for three quarters of its length counts as finished with its asset.
        bool heard = duration > 0 && elapsed >= 0.75 * duration;
        // For a 30 second ad the limit is 22.5 seconds: at 23 the slot gets the asset, at 20 it
        // gets null. An unknown length of 0 never counts as heard.
        if (_currentAdSlot) _currentAdSlot->willFinishPlaybackForAdItemWithAsset(ad, heard ? asset : nullptr);
    }
    // Remembering the item makes the duplicate test above work, and clearing the end flag keeps
    // the next item from being recorded as played to its end.
    _lastWillChangeItem = item;
    _trackDidPlayToEnd = false;
}

// ---- Player states ---------------------------------------------------------------------------------

void KRXRadioDataClient::_playerStateChanged(pf::Notification* notification) {
    // Notifications from anything but a media player are ignored.
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    pf::Ref<KRXRadioDataClient> protectedThis(this);
    // Holds the player for the whole method, since its elapsed time is still read after reports
    // have gone out.
    pf::Ref<GXMediaPlayer> keptPlayer(player);
    int32_t state = player->playerState();
    pf::Ref<KRXDataItem> item = itemOfPlayer(player);

    // The property chooses the branch, not the class. An item marked as an ad that is no
    // KRXRadioAdItem gets neither ad reports nor song reports, but the timer and play event steps
    // below still apply to it.
    if (item && item->valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue()) {
        // Ad reports go to the current slot; without one they are lost.
        if (auto ad = pf::dynamicCast<KRXRadioAdItem>(item)) {
            if (state == kGXMediaPlayerStatePlaying) {
                // The ad itself remembers that it has begun, so the first Playing state is
                // reported as a start and later ones as a resume.
                if (ad->hasStartedPlaying()) {
                    _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording [AdResume] on player state [Playing] for track [%@].", item);
                    if (_currentAdSlot) _currentAdSlot->didResumePlaybackForAdItem(ad);
                } else {
                    ad->setHasStartedPlaying(true);
                    _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording [AdBegan] on player state [Playing] for track [%@].", item);
                    if (_currentAdSlot) _currentAdSlot->didStartPlaybackForAdItem(ad);
                }
                ad->setLastStateRecorded(kGXMediaPlayerStatePlaying);
            } else if ((state == kGXMediaPlayerStatePaused || state == kGXMediaPlayerStateLoading) && ad->hasStartedPlaying() &&
                       ad->lastStateRecorded() != kGXMediaPlayerStatePaused) {
                // Loading after the start counts as a pause. In the sequence Playing, Loading,
                // Paused the pause is reported at Loading, and the stored Paused state suppresses
                // a second report. Loading before the ad has begun reports nothing.
                _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording [AdPause] on player state [Playing] for track [%@].", item);
                if (_currentAdSlot) _currentAdSlot->didPausePlaybackForAdItem(ad);
                ad->setLastStateRecorded(kGXMediaPlayerStatePaused);
            }
        }
    } else if (item) {
        if (state == kGXMediaPlayerStatePlaying) {
            _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording [SongBegan] on player state [Playing] for track [%@].", item);
            // Sent on every change to Playing, so a song resumed after a pause is reported as
            // begun again, matching the stop reported at the pause.
            PXAdPolicyEngine_DidBeginPlayback(_clientBundleID(), adDataOf(_playbackStation), adDataOf(item));
        } else if (state == kGXMediaPlayerStatePaused) {
            _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording [PlaybackEnded] on player state [Paused] for track [%@].", item);
            PXAdPolicyEngine_DidStopPlayback(_clientBundleID(), adDataOf(_playbackStation));
        }
    }

    // One timer serves the whole stretch of playback: a further Playing state finds it alive and
    // leaves it running. A pause or stop clears it, and the next Playing state starts a new one.
    if (state == kGXMediaPlayerStatePlaying && !_jinglePlayEventsFlushTimer.strongRef()) {
        pf::Value configured = radioKeyBagDict()[kFlushIntervalKey];
        double interval = configured.isNumber() ? configured.doubleValue() : 0;
        if (interval <= 0) interval = kDefaultFlushInterval;
        // Only a missing or non-numeric setting is logged. A configured 60 is used as it is, while
        // a configured 0 becomes 180 silently.
        if (!configured.isNumber())
            _KRXLog(3, kKRXSystemLog, "Radio failed to get value for play-events-flush-interval-in-seconds, defaulting to %f secs.",
                    interval);
        // The timer repeats, so it goes on firing until _stopFlushTimer invalidates it.
        _jinglePlayEventsFlushTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
            interval, this, &KRXRadioDataClient::_jinglePlayEventsFlushTimerFired, pf::Value(), true);
    } else if (state == kGXMediaPlayerStatePaused) {
        // A pause closes the running play event and opens another at the same position. A song
        // paused at 42 seconds is closed with kEndPaused, or kEndInactivity if that was announced,
        // and its next event starts at 42. The closing has to come first, or it would apply to the
        // new event.
        _recordJinglePlayEventWithItemEndReason(item, _pausingDueToInactivity ? kEndInactivity : kEndPaused);
        _pausingDueToInactivity = false;
        _openPlayEventForItemAtTime(item, player->elapsedTime(), "[Reporting] Started play event [%@] on player state paused.");
        _reportJinglePlayEventsWithReason("Player Paused");
        _stopFlushTimer();
    } else if (state == kGXMediaPlayerStateStopped) {
        // Reporting comes before the cleanup, which is left to the very end because it shuts
        // station playback down.
        _reportJinglePlayEventsWithReason("Player Stopped");
        _stopFlushTimer();
        _KRXLog(5, kLog, "Radio client shutting down playback since player state changed to stopped.");
        _cleanupPlayback();
    }
}

// Does nothing harmful without a running timer. Clearing the reference is what allows the next
// Playing state to schedule a fresh one.
void KRXRadioDataClient::_stopFlushTimer() {
    if (auto timer = _jinglePlayEventsFlushTimer.strongRef()) timer->invalidate();
    _jinglePlayEventsFlushTimer = nullptr;
}

// ---- The stop ----------------------------------------------------------------------------------------

void KRXRadioDataClient::_markItemPausedInQueue(const pf::Ref<KRXDataItem>& item, double elapsed) {
    // Without a playing station, or without a descriptor for the item, the queue stays untouched.
    pf::Ref<RadioStation> station = _playingRadioStation();
    if (!station) return;
    Descriptors queue = station->trackPlaybackDescriptorQueue();
    // The match has to be an element of this same queue, because it is looked up there again to be
    // replaced.
    auto descriptor = _correspondingDescriptorForItemWithDescriptors(item, queue);
    if (!descriptor) return;
    // The change is made on a copy, which then takes the old descriptor's place; the whole queue
    // is stored back afterwards.
    auto paused = descriptor->mutableCopy();
    paused->setPauseTime(elapsed);
    paused->setSkipDate(pf::Date::now());
    *std::find(queue.begin(), queue.end(), descriptor) = paused;
    _storeQueueForPlayingStation(queue);
}

// Closes playback of the last item: it tells the slot or the engine, lets go of the slot, decides
// the end reason and the item's place in the queue, then records and sends the play events.
void KRXRadioDataClient::playerWillStopWithAVAssetReason(const pf::Ref<pf::Object>& playerObject,
                                                        const pf::Ref<PFAsset>& asset, uint32_t reason) {
    GXMediaPlayer* player = playerOf(playerObject);
    pf::Ref<KRXDataItem> item = itemOfPlayer(player);
    pf::Ref<KRXRadioDataClient> protectedThis(this);
    double elapsed = player ? player->elapsedTime() : 0;
    double duration = player ? player->duration() : 0;

    if (auto ad = pf::dynamicCast<KRXRadioAdItem>(item)) {
        _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording AdPlayed event on player state stopped event.");
        // The asset is passed on however much of the ad was heard, unlike in the item change,
        // where three quarters are needed.
        if (_currentAdSlot) _currentAdSlot->willStopPlaybackForAdItemWithAsset(ad, asset);
    } else if (item) {
        _KRXLog(5, kLog, "RadioAdPolicyEngine RecordEvent: Recording PlaybackEnded on player state stopped event.");
        PXAdPolicyEngine_DidStopPlayback(_clientBundleID(), adDataOf(_playbackStation));
    }
    _KRXLog(5, kLog, "Clearing current ad slot.");
    // Has to follow the report above, which reaches the slot through this field.
    _currentAdSlot = nullptr;

    int64_t endReason;
    // Reasons 0 to 3 take the item out of the queue for good. Reason 7 belongs here only if the
    // track had reached its end; otherwise it is treated as leaving early.
    if (reason == 0 || reason == 1 || reason == 2 || reason == 3 || (reason == 7 && _trackDidPlayToEnd)) {
        endReason = reason == 0 ? kEndOther : reason == 1 ? kEndFailedToLoad : kEndPlayedToEnd;
        _removeItemFromTracksForPlayback(item);
    } else {
        // Left before its end: a skip when the station allows one, else the track waits in the
        // queue where it was paused.
        endReason = reason == 4 || reason == 5 ? kEndSkipped : kEndChangedItem;
        // A permitted skip overrides the reason just chosen: reason 6 starts as kEndChangedItem
        // and ends as kEndSkipped, and the skip is charged to the station.
        if (canSkipTrackWithElapsedTimeDuration(nullptr, elapsed, duration)) {
            if (item) _skipLimiter->didSkipTrackWithStationElapsedTimeDuration(item, _playbackStation, elapsed, duration);
            _removeItemFromTracksForPlayback(item);
            if (pf::dynamicCast<KRXRadioItem>(item)) _postHistoryChanged();
            endReason = kEndSkipped;
        } else if (item && !item->objectForKey("RemoveFromPlayback").boolValue()) {
            // Reached only when no skip is allowed. An item flagged RemoveFromPlayback is left
            // out, so no pause position is stored for it.
            _markItemPausedInQueue(item, elapsed);
        }
    }
    // Comes after all other choices so that a session timeout wins over a skip or a played-out
    // track.
    if (_stoppingDueToInactivity) endReason = kEndSessionTimeout;
    // The event is closed before the report below is started, so that it can go out with it.
    _recordJinglePlayEventWithItemEndReason(item, endReason);
    _reportJinglePlayEventsWithReason("Player Stopping");
    // Both inactivity flags are used up here; left set, they would mislabel a later pause or stop.
    _stoppingDueToInactivity = false;
    _pausingDueToInactivity = false;
    // The stop used it up: the next station's first change of item must not count as an end.
    _trackDidPlayToEnd = false;
}

// ---- Streams and the monitor ----------------------------------------------------------------------------

void KRXRadioDataClient::_periodicMetadataChanged(pf::Notification* notification) {
    _KRXLog(5, kLog, "Periodic metadata changed.");
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    auto* source = dynamic_cast<GXPeriodicMetadataRetrieval*>(notification->object());
    // The same object must be both a player and a metadata source, hence the two casts of one
    // pointer.
    if (!player || !source) return;
    pf::Ref<GXMediaPlayer> keptPlayer(player);
    // The completion handler captures this item, so a ping whose value loads after a track change
    // is still filed under the item that was playing when it arrived.
    pf::Ref<KRXDataItem> item = itemOfPlayer(player);
    if (auto stream = pf::dynamicCast<KRXRadioStreamingItem>(item)) stream->updateValuesWithPeriodicMetadataSource(*source);
    // The engine wants the time the ping showed up, not when its value had loaded.
    double arrived = pf::Date::now().timeIntervalSinceReferenceDate();
    // The handler holds the client weakly: a pending load does not prolong its life, and a ping
    // that loads after the client is gone is dropped.
    pf::Weak<KRXRadioDataClient> weakThis(this);
    source->loadPeriodicMetadataOfTypeWithCompletionHandler(
        GXPeriodicMetadataTypeJinglePing, [weakThis, item](const GXPeriodicMetadataValue& value) {
            std::optional<pf::Bytes> ping = pingData(value);
            auto self = weakThis.strongRef();
            if (self && ping) self->_insertPlayEventForItemWithTimedMetadata(item, pf::Value(*ping));
        });
    // This handler captures only the arrival time and not the client, so an ad ping is reported
    // even if the client has gone by then.
    source->loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataTypeAdPing,
                                                            [arrived](const GXPeriodicMetadataValue& value) {
                                                                if (std::optional<pf::Bytes> ping = pingData(value))
                                                                    PXAdPolicyEngine_ReportClientEvent(_clientBundleID(), 0, arrived,
                                                                                                       pf::Value(*ping));
                                                            });
}

// Only leaves a note for the coming Paused state, which then records kEndInactivity in place of
// kEndPaused and clears the flag.
void KRXRadioDataClient::_itemPlaybackWillPauseDueToInactivity(pf::Notification*) { _pausingDueToInactivity = true; }
// Read in playerWillStopWithAVAssetReason, so it has to arrive before that call to turn the end
// reason into kEndSessionTimeout.
void KRXRadioDataClient::_itemPlaybackWillStopDueToInactivity(pf::Notification*) { _stoppingDueToInactivity = true; }
