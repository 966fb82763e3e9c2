// Station playback: the start of a station, its entry ads, the tracks fetched ahead and kept in
// step with the framework's descriptor queue, the ad slot at each track boundary, and the end.
//
//   idle ──start──▶ fetching the start ──answer──▶ waiting for the entry ads ──ads──▶ playing
//     ▲                                                   │ (stream with ads)            │
//     │                                                   ▼                              │
//     └──────── cleanup (stop, new start, disconnect) ◀── entry ads of a stream ◀────────┘
//
// The state lives in playbackStation, playbackStationInitialTracks, playbackItemsQuery and the
// observers of the station player; there is no state variable.
#include "radio/service/KRXRadioDataClient.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXLog.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioAdSlot.h"
#include "radio/service/KRXRadioClipItem.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioUtilites.h"
#include "radio/service/KRXRadioVisualEngagementController.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
constexpr int kClientTypeRadio = 64;
constexpr int kQueryPriority = 1;
// These are the statuses a playback completion receives. A failure carries the error, if there is
// one; the other two come with a null error.
constexpr int64_t kStartFailed = 0;
constexpr int64_t kStartStarted = 1;
constexpr int64_t kStartSuperseded = 2;
// Key of the mark that _removeItemFromTracksForPlayback leaves on an item, so that each item is
// taken out of the queue once.
constexpr const char* kRemoveFromPlayback = "RemoveFromPlayback";

pf::Value nameOf(const pf::Ref<KRXDataObject>& object) {
    return object ? object->valueForProperty(kKRXDataPropertyName) : pf::Value();
}

// Gives null for a null asset and for one that is not a GXKRXMediaItem, so callers must expect no
// item even while a player has media.
pf::Ref<KRXDataItem> itemOfAsset(const pf::IRef<GXMediaAsset>& asset) {
    auto* wrapper = asset ? dynamic_cast<GXKRXMediaItem*>(asset.get()) : nullptr;
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

// Results that are not data items are skipped, so the count may be lower than the query's own.
KRXRadioDataClient::Items itemsOfResults(const pf::Value& results) {
    KRXRadioDataClient::Items items;
    for (const auto& value : results.arrayValue())
        if (auto item = value.objectValueAs<KRXDataItem>()) items.push_back(item);
    return items;
}

pf::Value itemsValue(const KRXRadioDataClient::Items& items) {
    pf::Value array = pf::Value::array();
    for (const auto& item : items) array.append(pf::Value(item));
    return array;
}

// The framework's track behind a station track or clip; null for ads and streams.
pf::Ref<RadioTrack> trackOfItem(const pf::Ref<KRXDataItem>& item) {
    if (auto track = pf::dynamicCast<KRXRadioItem>(item)) return track->radioTrack();
    if (auto clip = pf::dynamicCast<KRXRadioClipItem>(item)) return clip->audioClip();
    return nullptr;
}

pf::Ref<GXMediaPlayerManager> manager() { return GXMediaPlayerManager::sharedInstance(); }

}  // namespace

pf::Ref<KRXRadioAdSlot> KRXRadioDataClient::currentAdSlot() const { return _currentAdSlot; }

// ---- Starting ----------------------------------------------------------------------------------

void KRXRadioDataClient::_startPlaybackWithStationStartupTracksCompletionHandler(
    const pf::Ref<KRXDataCollection>& station, std::optional<Items> startupTracks, PlaybackCompletion completion) {
    pf::Ref<KRXRadioDataClient> protectedThis(this);
    // No startup tracks and an empty list are treated alike: the station then waits for the
    // query's answer.
    Items tracks = startupTracks.value_or(Items());
    _KRXLog(5, kLog, "Starting playback of station [%@] with initialTracks [%lu].", nameOf(station),
            (unsigned long)tracks.size());

    bool rebuild = true;
    if (_playbackStation && !tracks.empty()) {
        pf::Ref<KRXDataItem> current = _currentItem();
        // If T1 is playing and the startup tracks are T1, T2, T3, then T1 is taken off, the player
        // is not stopped and T2, T3 follow. With T1 alone nothing would be left to follow it, so
        // that case restarts in full.
        if (current && tracks.size() >= 2 &&
            current->valueForProperty(kKRXDataPropertyID) == tracks.front()->valueForProperty(kKRXDataPropertyID)) {
            // The track now playing carries on into the new station.
            tracks.erase(tracks.begin());
            rebuild = false;
        }
    }

    // An earlier start still waiting is answered first, since its handler is about to be replaced.
    _sendPlaybackStartedWithError(kStartSuperseded, nullptr);
    _playbackStationInitialTracks.reset();
    if (rebuild) {
        if (auto player = manager()->activePlayer()) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        _cleanupPlayback();
    }
    // Stored only after the cleanup. _cleanupPlayback answers the handler it finds with the
    // superseded status, and would otherwise end this start before it began.
    _playbackCompletionHandler = std::move(completion);

    bool tracksGiven = !tracks.empty();
    if (tracksGiven) {
        // After a rebuild the completion waits for the entry ads and the player. When the current
        // track carries on, sound is already playing, so the start is answered at once.
        if (rebuild) {
            _initiatePlayerWithTracksStation(tracks, station);
        } else {
            _updatePlayerWithTracksStation(tracks, station);
            _sendPlaybackStartedWithError(kStartStarted, nullptr);
        }
    }

    // A collection that is not a radio station is queried with a null station, though it still
    // becomes the playback station.
    pf::Ref<KRXDataCollection> queried = pf::dynamicCast<KRXRadioStation>(station) ? station : nullptr;
    pf::Ref<KRXDataQuery> query = _newItemsQueryWithStationForInitialPlayback(queried, true);
    _KRXLog(5, kLog, "Radio client requesting items for station [%@] to start playback.", nameOf(station));
    // The member names the one query whose answer counts. It is set before the query is submitted,
    // so that the handler can compare itself with it.
    _playbackItemsQuery = query;
    // The start's own completion keeps the client until the answer came.
    pf::Ref<KRXRadioDataClient> self(this);
    submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [self, query, station, tracksGiven] {
            Items results = itemsOfResults(query->results());
            _KRXLog(5, kLog, "Radio client items for station [%@] finished with count [%lu].", nameOf(station),
                    (unsigned long)results.size());
            // A newer start (or the end of playback) took the query's place: its answer is old.
            if (self->_playbackItemsQuery != query) return;
            // Cleared before the results are used, because _fetchAndAppendTracks below puts a new
            // query in the member, and clearing it later would make that query's answer look old.
            self->_playbackItemsQuery = nullptr;
            if (results.empty()) {
                self->_sendPlaybackStartedWithError(kStartFailed, query->error());
                return;
            }
            // The start already has its tracks, so these results only extend them, either in the
            // list waiting for the entry ads or in the player.
            if (tracksGiven) {
                self->_appendTracks(results);
                return;
            }
            self->_initiatePlayerWithTracksStation(results, station);
            // A single track leaves nothing to play next, so more are requested at once. A stream
            // needs no following track.
            if (results.size() < 2 && !self->_isPlaybackStationStreaming()) self->_fetchAndAppendTracks();
        });
}

// Answers a start at most once: the handler is taken out of the member first, and later calls find
// none and do nothing. This lets several paths report an outcome without checking who was first.
// The handler runs later on the main queue, so it never runs inside the method that reports.
void KRXRadioDataClient::_sendPlaybackStartedWithError(int64_t status, const pf::Ref<pf::Error>& error) {
    if (!_playbackCompletionHandler) return;
    PlaybackCompletion handler = std::move(_playbackCompletionHandler);
    _playbackCompletionHandler = nullptr;
    pf::DispatchQueue::main()->async([handler, status, error] { handler(status, error); });
}

// The tracks must be stored first: the next call makes the entry ad slot from the stored list, not
// from its own argument.
void KRXRadioDataClient::_initiatePlayerWithTracksStation(const Items& tracks, const pf::Ref<KRXDataCollection>& station) {
    _playbackStationInitialTracks = tracks;
    _updateAdPolicyEngineWithStationTracks(station, tracks);
}

// Makes the station the current one and, when initial tracks are waiting, an entry ad slot whose
// answer starts the player. Without initial tracks, as when the playing track carries on into a
// new station, no slot is made and the current one is cleared. The tracks argument is not used.
void KRXRadioDataClient::_updateAdPolicyEngineWithStationTracks(const pf::Ref<KRXDataCollection>& station, const Items&) {
    if (station != _playbackStation) {
        // Code that reacts to the station change may drop the last reference to the client, so one
        // is held across it.
        pf::Ref<KRXRadioDataClient> keepAlive(this);
        changeValueForKey("currentPlayingStation", [&] { _playbackStation = station; });
    }
    _KRXLog(5, kLog, "Radio AdEngine recording station started playing event.");
    if (_visualEngagementController) _visualEngagementController->setVisuallyEngaged(true);

    pf::Ref<KRXRadioAdSlot> slot;
    if (_playbackStation && _playbackStationInitialTracks && !_playbackStationInitialTracks->empty()) {
        // The entry slot has no item before it, only the first track after it.
        slot = pf::make<KRXRadioAdSlot>(_playbackStation, nullptr, _playbackStationInitialTracks->front());
        pf::Weak<KRXRadioDataClient> weakThis(this);
        // The handler is given to the slot itself, so a strong reference in it could keep the slot
        // alive in a circle.
        pf::Weak<KRXRadioAdSlot> weakSlot(slot);
        slot->startFetchingAdsWithCompletionHandler([weakThis, weakSlot] {
            auto self = weakThis.strongRef();
            auto entry = weakSlot.strongRef();
            // Only the entry slot of the start still waiting for it may start the station.
            if (!self || !entry || self->_currentAdSlot != entry || !self->_playbackStationInitialTracks) return;
            entry->handleEventTypeWithVisualEngagementController(0, self->_visualEngagementController);
            self->_initiateStationPlaybackWithInitialAds(entry->adItemsForPlayback());
        });
    }
    _KRXLog(5, kLog, "Updating current ad slot [%@].", pf::Ref<pf::Object>(slot));
    // The handler above accepts its slot only if it is the one stored here, so it counts on being
    // called after this line. Storing another slot makes the answer of the earlier one void.
    _currentAdSlot = slot;
}

// Moves the playing track into a new station without a break. The tracks must not include the
// playing one, which the caller has taken off the front. The station member changes only in the
// last call, so the steps before it still see the old station.
void KRXRadioDataClient::_updatePlayerWithTracksStation(const Items& tracks, const pf::Ref<KRXDataCollection>& station) {
    _KRXLog(5, kLog, "Updating player with tracks [%@] for station [%@].", itemsValue(tracks), nameOf(station));
    pf::Ref<GXMediaPlayer> player = manager()->activePlayer();
    if (player) player->setMediaAsCurrentlyPlayingAppendingTrackList(GXMediaUtilities::mediaAssetsFromMediaItems(tracks));
    if (pf::Ref<KRXDataItem> current = _currentItem()) {
        // Takes the playing track out of the old station's queue, which can be reached only until
        // the station member changes.
        _removeItemFromTracksForPlayback(current);
        // Closes the play under the old station and sends it. With 42 seconds elapsed, this event
        // ends at 42 and the one opened below starts at 42, so one listening is split in two
        // without a gap.
        _recordJinglePlayEventWithItemEndReason(current, 5);
        _reportJinglePlayEventsWithReason("Station Change");
        _openPlayEventForItemAtTime(current, player ? player->elapsedTime() : 0,
                                    "[Reporting] Started play event [%@] on station change.");
    }
    _updateAdPolicyEngineWithStationTracks(station, tracks);
}

// ---- Entry ads and the player ------------------------------------------------------------------

void KRXRadioDataClient::_initiateStationPlaybackWithInitialAds(const AdItems& ads) {
    Items initial = _playbackStationInitialTracks.value_or(Items());
    bool streaming = false;
    for (const auto& item : initial)
        if (item->valueForProperty(kKRXDataPropertyIsStreaming).boolValue()) streaming = true;
    if (!ads.empty() && streaming) {
        _initiateStreamingStationPlaybackWithInitialAds(ads);
        return;
    }
    Items list(ads.begin(), ads.end());
    list.insert(list.end(), initial.begin(), initial.end());
    _initiateStationPlaybackWithTracks(list);
    // If a failure was reported on the way, the handler is already used up and this does nothing.
    _sendPlaybackStartedWithError(kStartStarted, nullptr);
}

// Plays the ads alone. The initial tracks stay stored meanwhile, because _adPlayerDidPlayToEnd
// starts the stream from them and needs the playback station to be still set.
void KRXRadioDataClient::_initiateStreamingStationPlaybackWithInitialAds(const AdItems& ads) {
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = manager()->playerForKRXMediaAssetAtIndexInTrackList(-1, Items(ads.begin(), ads.end()), &error);
    // Done before any new registration and also before the failure return, so no observer of an
    // earlier player remains in either case.
    _removeObservers();
    if (!player) {
        _KRXLog(3, kLog, "Radio client found no player for the entry ads [%@].", error);
        _sendPlaybackStartedWithError(kStartFailed, error);
        return;
    }
    player->setShufflePlayback(false);
    player->setRepeatMode(0);
    manager()->presentPlayer(player, pf::Value::dictionary({{"nonWindowedMode", true}}));
    player->setPlayerDelegate(pf::IRef<GXPlayerDelegate>(this));
    _stationPlayer = player;
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_adPlayerWillStop, GXMPWillStop, player.get());
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_adPlayerDidPlayToEnd,
                                          GXMediaPlayerPlaylistAssetPlayedToEndTime, player.get());
    // The start counts as done once the ads are on. If the stream behind them later finds no
    // player, the failure is logged but no completion is left to receive it.
    _sendPlaybackStartedWithError(kStartStarted, nullptr);
}

void KRXRadioDataClient::_adPlayerDidPlayToEnd(pf::Notification*) {
    auto center = pf::NotificationCenter::defaultCenter();
    // The stop observer goes before the stream's player takes over. Otherwise a stop of the ad
    // player during the change would reach _adPlayerWillStop, which clears the station and its
    // tracks, and the stream would never start.
    center->removeObserverNameObject(this, GXMPWillStop, nullptr);
    center->removeObserverNameObject(this, GXMediaPlayerPlaylistAssetPlayedToEndTime, nullptr);
    pf::Weak<KRXRadioDataClient> weakThis(this);
    // A stop or a new start meanwhile leaves nothing to start.
    auto startStream = [weakThis](bool presented) {
        auto self = weakThis.strongRef();
        if (!self || !self->_playbackStation || !self->_playbackStationInitialTracks) return;
        // Copied because the start resets the member, and a reference into it would then dangle.
        Items tracks = *self->_playbackStationInitialTracks;
        self->_initiateStationPlaybackWithTracksPresentPlayer(tracks, presented);
    };
    // If the ads were not on screen, the stream plays without being presented. The start is still
    // put on the main queue, so it runs after this notification has been handled.
    if (!manager()->playerBeingPresented()) {
        pf::DispatchQueue::main()->async([startStream] { startStream(false); });
        return;
    }
    // The empty screen holds the picture while the stream's player takes the ad player's place.
    auto placeholder = pf::make<GXViewController>();
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (stack) stack->pushController(placeholder);
    // Queued before the removal below. The main queue runs its blocks in order, so the stream's
    // player is presented before the placeholder goes.
    pf::DispatchQueue::main()->async([startStream] { startStream(true); });
    // The stack takes changes in order, so the removal finds the push done.
    pf::DispatchQueue::main()->async([placeholder] {
        if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->removeController(placeholder);
    });
}

// A stop during the entry ads ends the station, not just the ads. With the station and the initial
// tracks cleared, a stream start already queued finds nothing to play and returns.
void KRXRadioDataClient::_adPlayerWillStop(pf::Notification*) {
    pf::Ref<KRXRadioDataClient> keepAlive(this);
    changeValueForKey("currentPlayingStation", [&] { _playbackStation = nullptr; });
    _playbackStationInitialTracks.reset();
    _removeObservers();
    _releaseStationPlayer();
}

// Starts the station's own player, with or without presenting it. When no player is found, the
// failure is reported, but the descriptor queue is already replaced and the old observers are
// gone.
void KRXRadioDataClient::_initiateStationPlaybackWithTracksPresentPlayer(const Items& tracks, bool presentPlayer) {
    pf::Ref<KRXRadioDataClient> protectedThis(this);
    // Replaces the station's whole queue, including anything _appendTracks stored while the entry
    // ads were pending.
    _storeQueueForPlayingStation(_trackPlaybackDescriptorsWithItems(tracks));
    _KRXLog(5, kLog, "Initiating station playback with tracks [%@].", itemsValue(tracks));
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = manager()->playerForKRXMediaAssetAtIndexInTrackList(-1, tracks, &error);
    _removeObservers();
    if (!player) {
        _KRXLog(3, kLog, "Radio client found no player for the station's tracks [%@].", error);
        _sendPlaybackStartedWithError(kStartFailed, error);
        return;
    }
    player->setPlaylistEndAction(1);
    player->setShufflePlayback(false);
    player->setRepeatMode(0);
    player->setErrorBehavior(1);
    if (presentPlayer)
        manager()->presentPlayer(player, pf::Value::dictionary({{"nonWindowedMode", true}}));
    else
        player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);

    player->setPlayerDelegate(pf::IRef<GXPlayerDelegate>(this));
    _stationPlayer = player;
    auto center = pf::NotificationCenter::defaultCenter();
    using C = KRXRadioDataClient;
    // The two inactivity notifications are taken from any sender, the others from this player
    // alone. A name added here must also go into the list in _removeObservers, or its observer
    // would outlive the playback and be added again at the next start.
    center->addObserverSelectorNameObject(this, &C::_itemPlaybackWillPauseDueToInactivity,
                                          KRXRadioPlaybackWillPauseDueToInactivityNotification, nullptr);
    center->addObserverSelectorNameObject(this, &C::_itemPlaybackWillStopDueToInactivity,
                                          KRXRadioPlaybackWillStopDueToInactivityNotification, nullptr);
    center->addObserverSelectorNameObject(this, &C::_playerNextMediaAssetAction, kGXMediaPlayerNextMediaAction, player.get());
    center->addObserverSelectorNameObject(this, &C::_playerPlaylistAssetPlayedToEndTime,
                                          GXMediaPlayerPlaylistAssetPlayedToEndTime, player.get());
    center->addObserverSelectorNameObject(this, &C::_playerAssetChanged, GXMPCurrentAssetChanged, player.get());
    center->addObserverSelectorNameObject(this, &C::_playerStateChanged, GXMPStateChanged, player.get());
    center->addObserverSelectorNameObject(this, &C::_periodicMetadataChanged, GXMediaPlayerPeriodicMetadataChanged,
                                          player.get());

    // From here on _appendTracks adds to the player instead of the waiting list, and a late answer
    // of the entry slot is ignored.
    _playbackStationInitialTracks.reset();
    _KRXLog(5, kLog, "Initiating station playback.");
    // Replaces the entry slot with one for the boundary after the first item, without waiting for
    // the player to report a change.
    _updateCurrentAdSlotWithPlayer(player);
}

// ---- Descriptors ---------------------------------------------------------------------------------

KRXRadioDataClient::Descriptors KRXRadioDataClient::_trackPlaybackDescriptorsWithItems(const Items& items) {
    Descriptors descriptors;
    for (const auto& item : items)
        if (pf::Ref<RadioTrack> track = trackOfItem(item)) descriptors.push_back(RadioTrackPlaybackDescriptor::initWithTrack(*track));
    return descriptors;
}

// A descriptor matches when store ID, expiration date and track info are all equal; the first
// match wins. It comes out of the given list, so a caller can look it up there again to replace or
// erase it. Null means no match.
pf::Ref<RadioTrackPlaybackDescriptor> KRXRadioDataClient::_correspondingDescriptorForItemWithDescriptors(
    const pf::Ref<KRXDataItem>& item, const Descriptors& descriptors) {
    pf::Ref<RadioTrack> track = trackOfItem(item);
    // Without track info nothing tells two plays of one song apart. Two missing expiration
    // dates are equal, so a track without one keeps its place when the queue changes.
    if (!track || track->trackInfo().isNull()) return nullptr;
    for (const auto& descriptor : descriptors)
        if (descriptor->storeID() == track->storeID() && descriptor->expirationDate() == track->expirationDate() &&
            descriptor->trackInfo() == track->trackInfo())
            return descriptor;
    return nullptr;
}

// Null when nothing plays and also when the playback collection is not a radio station. Callers
// then leave the descriptor queue alone.
pf::Ref<RadioStation> KRXRadioDataClient::_playingRadioStation() const {
    auto station = pf::dynamicCast<KRXRadioStation>(_playbackStation);
    return station ? station->radioStation() : nullptr;
}

// Writes the whole queue, not a change to it. Callers therefore read the station's queue, edit
// their copy and store all of it.
void KRXRadioDataClient::_storeQueueForPlayingStation(const Descriptors& queue) {
    pf::Ref<RadioStation> station = _playingRadioStation();
    if (!station) return;
    pf::Ref<RadioModel> model = _radioModel ? _radioModel : RadioModel::sharedModel();
    model->setTrackPlaybackDescriptorQueueForStation(queue, *station);
}

void KRXRadioDataClient::_removeItemFromTracksForPlayback(const pf::Ref<KRXDataItem>& item) {
    // An item that already carries the mark was handled before. The mark is set even when no
    // station is playing, so a later call does not try again.
    if (!item || item->objectForKey(kRemoveFromPlayback).boolValue()) return;
    item->setObjectForKey(true, kRemoveFromPlayback);
    pf::Ref<RadioStation> station = _playingRadioStation();
    if (!station) return;
    Descriptors queue = station->trackPlaybackDescriptorQueue();
    if (auto descriptor = _correspondingDescriptorForItemWithDescriptors(item, queue)) {
        queue.erase(std::find(queue.begin(), queue.end(), descriptor));
        _storeQueueForPlayingStation(queue);
    }
    _KRXLog(5, kLog, "Radio client removed track [%@] from playback for station [%@].", nameOf(item), station->name());
}

// ---- Fetching ahead --------------------------------------------------------------------------------

pf::Ref<KRXDataQuery> KRXRadioDataClient::_newItemsQueryWithStationForInitialPlayback(
    const pf::Ref<KRXDataCollection>& station, bool initial) {
    // A null station still adds the filter, with a null value, so the query has a station filter
    // in either case.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyStation, 0, station ? pf::Value(station) : pf::Value()));
    // The rating filter is added only when explicit content is not allowed; otherwise the query
    // does not mention the rating.
    if (!isExplicitContentAllowed())
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyContentRating, 0, pf::Value(2)));
    if (!initial) query->setObjectForKey(true, "RadioNextItem");
    return query;
}

void KRXRadioDataClient::_fetchAndAppendTracks() {
    _KRXLog(5, kLog, "Radio client requesting items for station [%@] to continue playback.", nameOf(_playbackStation));
    pf::Ref<KRXDataQuery> query = _newItemsQueryWithStationForInitialPlayback(_playbackStation, false);
    // Takes the place of any query still out, whose answer will then be ignored.
    _playbackItemsQuery = query;
    submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kQueryPriority, pf::DispatchQueue::main(),
                                                                _completionHandlerForItemsQueryAttemptCount(query, 0));
}

// Builds the handler for one attempt, and a failed attempt builds the next one. Attempts count
// from 0: with a retry count of 3, attempts 0, 1 and 2 are each followed by another and attempt 3
// gives up, so four queries are made at most.
KRXRadioDataClient::Handler KRXRadioDataClient::_completionHandlerForItemsQueryAttemptCount(const pf::Ref<KRXDataQuery>& query,
                                                                                          uint64_t attempt) {
    pf::Weak<KRXRadioDataClient> weakThis(this);
    return [weakThis, query, attempt] {
        auto self = weakThis.strongRef();
        if (!self) return;
        Items results = itemsOfResults(query->results());
        pf::Ref<RadioStation> station = self->_playingRadioStation();
        pf::Value stationName = station ? pf::Value(station->name()) : pf::Value();
        _KRXLog(5, kLog, "Radio client items for station [%@] to playback finished with count [%lu].", stationName,
                (unsigned long)results.size());
        if (self->_playbackItemsQuery != query) return;
        if (!results.empty()) {
            // The query stays in the member during the append, so a call to
            // _fetchTracksIfRunningLow in that time does not begin a second fetch.
            self->_appendTracks(results);
            self->_playbackItemsQuery = nullptr;
            return;
        }
        // The failed query also stays in the member until the retry replaces it, which blocks
        // other fetches and lets the retry see whether it is still wanted.
        if (attempt < self->maxGetTracksRetryCount()) {
            _KRXLog(5, kLog, "Radio client items request failed for station [%@] to playback.  Will retry.", stationName);
            pf::DispatchQueue::main()->async([weakThis, query, attempt] {
                auto self = weakThis.strongRef();
                // Playback that ended or went on meanwhile needs no retry.
                if (!self || self->_playbackItemsQuery != query || !self->_playbackStation) return;
                _KRXLog(5, kLog, "Radio client retrying items request for station [%@] to playback.",
                        nameOf(self->_playbackStation));
                // A new query is made for the station playing now, which may have changed since
                // the failed one.
                pf::Ref<KRXDataQuery> retry = self->_newItemsQueryWithStationForInitialPlayback(self->_playbackStation, false);
                self->_playbackItemsQuery = retry;
                self->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
                    retry, kQueryPriority, pf::DispatchQueue::main(),
                    self->_completionHandlerForItemsQueryAttemptCount(retry, attempt + 1));
            });
            return;
        }
        // With all retries used, the listener sees the error and the active player is stopped. The
        // query is cleared before the stop, so nothing that follows from the stop takes it for a
        // fetch still running.
        KRXRadioUtilites::displayFailureDialogForError(query->error());
        self->_playbackItemsQuery = nullptr;
        if (auto player = manager()->activePlayer()) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    };
}

void KRXRadioDataClient::_fetchTracksIfRunningLow(const pf::Ref<GXMediaPlayer>& player) {
    if (!player || _playbackItemsQuery || _isPlaybackStationStreaming()) return;
    // The count includes the current item. With 5 tracks, index 3 leaves 2 and nothing happens;
    // index 4 leaves 1, the last track is playing, and more are fetched.
    auto left = int64_t(player->trackList().size()) - player->mediaIndex();
    if (left <= 1) _fetchAndAppendTracks();
}

// Adds the tracks to the station's descriptor queue first, then either to the initial tracks, if
// the start still waits for its ads, or to the running player. The descriptors must be there
// before the player has the tracks, because an upcoming track without one can be unscheduled.
void KRXRadioDataClient::_appendTracks(const Items& items) {
    if (pf::Ref<RadioStation> station = _playingRadioStation()) {
        Descriptors queue = station->trackPlaybackDescriptorQueue();
        Descriptors added = _trackPlaybackDescriptorsWithItems(items);
        queue.insert(queue.end(), added.begin(), added.end());
        _storeQueueForPlayingStation(queue);
    }
    if (_playbackStationInitialTracks && !_playbackStationInitialTracks->empty()) {
        _playbackStationInitialTracks->insert(_playbackStationInitialTracks->end(), items.begin(), items.end());
        return;
    }
    pf::Ref<GXMediaPlayer> player = manager()->activePlayer();
    if (!player) return;
    int64_t index = player->mediaIndex();
    auto count = int64_t(player->trackList().size());
    // A player with no current position or an empty list has nothing to be continued, so it is
    // left as it is.
    if (index < 0 || count == 0) return;
    _KRXLog(5, kLog, "Appending tracks [%@] to playlist.", itemsValue(items));
    player->appendMediaList(GXMediaUtilities::mediaAssetsFromMediaItems(items));
    // Index and count are from before the append. With count 5 and index 4 the last track was
    // playing and had no next item, so it had no ad slot of its own; now the boundary exists and
    // gets one.
    if (count == index + 1) _updateCurrentAdSlotWithPlayer(player);
    player->purgeTrackList();
}

// ---- Following the player -----------------------------------------------------------------------

pf::Ref<KRXDataItem> KRXRadioDataClient::_currentItem() const {
    pf::Ref<GXMediaPlayer> player = manager()->activePlayer();
    return player ? itemOfAsset(player->media()) : nullptr;
}

bool KRXRadioDataClient::_isCurrentItemAd() { return bool(pf::dynamicCast<KRXRadioAdItem>(_currentItem())); }

// Goes by the station's own property, while the choice of how to play entry ads goes by the
// initial tracks.
bool KRXRadioDataClient::_isPlaybackStationStreaming() const {
    return _playbackStation && _playbackStation->valueForProperty(kKRXDataPropertyIsStreaming).boolValue();
}

// Does the work of each new track: fetches more if few are left, opens a play event, marks the
// track's descriptor as current and prepares the next ad slot. Streams are skipped as a whole.
void KRXRadioDataClient::_playerAssetChanged(pf::Notification* notification) {
    if (_isPlaybackStationStreaming()) return;
    pf::Ref<GXMediaPlayer> player(dynamic_cast<GXMediaPlayer*>(notification->object()));
    if (!player) return;
    pf::Ref<KRXRadioDataClient> protectedThis(this);
    _fetchTracksIfRunningLow(player);
    pf::Ref<KRXDataItem> item = itemOfAsset(player->media());
    // Opened at 0; if the item has a start time of its own, closing the event replaces this value.
    if (item) _openPlayEventForItemAtTime(item, 0, "[Reporting] Started play event [%@] on asset changed.");
    if (pf::Ref<RadioStation> station = _playingRadioStation()) {
        Descriptors queue = station->trackPlaybackDescriptorQueue();
        if (auto descriptor = _correspondingDescriptorForItemWithDescriptors(item, queue)) {
            auto current = descriptor->mutableCopy();
            // The mark is set on a copy, which then takes the old descriptor's position in the
            // queue. The search cannot miss, because the descriptor was found in this same list.
            current->setCurrent(true);
            *std::find(queue.begin(), queue.end(), descriptor) = current;
            _storeQueueForPlayingStation(queue);
        }
    }
    _updateCurrentAdSlotWithPlayer(player);
}

// Keeps the ad slot for the boundary between the current item and the next. With no next item
// there is no boundary and the slot becomes null, until _appendTracks adds a track and calls this
// again.
void KRXRadioDataClient::_updateCurrentAdSlotWithPlayer(const pf::Ref<GXMediaPlayer>& player) {
    pf::Ref<KRXDataItem> current = player ? itemOfAsset(player->media()) : nullptr;
    pf::Ref<KRXDataItem> next;
    if (player) {
        GXMediaPlayer::AssetList list = player->trackList();
        int64_t index = player->mediaIndex();
        // The lower bound keeps a negative index from turning into a huge one in the cast. An
        // index of -1 is valid and makes the first item the next one.
        if (index + 1 >= 0 && index + 1 < int64_t(list.size())) next = itemOfAsset(list[size_t(index + 1)]);
    }
    pf::Ref<KRXRadioAdSlot> slot;
    if (next) {
        if (pf::dynamicCast<KRXRadioAdItem>(current) || pf::dynamicCast<KRXRadioAdItem>(next)) {
            // No slot is made next to an ad.
            slot = _currentAdSlot;
        } else {
            slot = pf::make<KRXRadioAdSlot>(_playbackStation, current, next);
            // No handler is needed: the ads are fetched ahead and nothing waits for them here,
            // unlike at the entry slot.
            slot->startFetchingAdsWithCompletionHandler(nullptr);
            _KRXLog(5, kLog, "Updating current ad slot [%@].", pf::Ref<pf::Object>(slot));
        }
    }
    _KRXLog(5, kLog, "Setting current ad slot to %@.", pf::Ref<pf::Object>(slot));
    _currentAdSlot = slot;
}

// ---- Queue changes from outside ---------------------------------------------------------------------

void KRXRadioDataClient::_unscheduleUpcomingItemsWithoutCorrespondingDescriptors() {
    pf::Ref<RadioStation> station = _playingRadioStation();
    if (!station) return;
    pf::Ref<GXMediaPlayer> player = manager()->activePlayer();
    if (!player) return;
    Descriptors queue = station->trackPlaybackDescriptorQueue();
    // The loop runs over its own copy of the list, so removing media from the player does not
    // shift the positions still to be visited.
    GXMediaPlayer::AssetList list = player->trackList();
    for (int64_t i = player->mediaIndex() + 1; i >= 0 && i < int64_t(list.size()); ++i) {
        const auto& asset = list[size_t(i)];
        pf::Ref<KRXDataItem> item = itemOfAsset(asset);
        // Ads never have a descriptor, so they are kept without a match. A track without track
        // info cannot match and is removed.
        if (pf::dynamicCast<KRXRadioAdItem>(item) || _correspondingDescriptorForItemWithDescriptors(item, queue)) continue;
        _KRXLog(5, kLog, "Removing media [%@] without matching descriptor.", asset.object());
        player->removeMedia(asset);
    }
    // The removals may have left the current item as the last one, so the need for new tracks is
    // checked again.
    _fetchTracksIfRunningLow(player);
}

// Clears the stored queue of one station or, given null, of all stations. If that includes the
// playing station, its upcoming tracks are dropped and fetched anew while the current one plays
// on: with T2 playing and T2, T3, T4 queued, the queue becomes T2 and the other two leave the
// player.
void KRXRadioDataClient::_purgeCachedTracksForStation(const pf::Ref<KRXDataCollection>& station) {
    pf::Ref<RadioModel> model = _radioModel ? _radioModel : RadioModel::sharedModel();
    // Looked up before the queues are cleared, since afterwards there is no descriptor left to
    // match.
    pf::Ref<RadioTrackPlaybackDescriptor> playing;
    if (pf::Ref<RadioStation> current = _playingRadioStation())
        if (pf::Ref<KRXDataItem> item = _currentItem())
            playing = _correspondingDescriptorForItemWithDescriptors(item, current->trackPlaybackDescriptorQueue());

    pf::Ref<KRXDataCollection> purged = station;
    if (purged) {
        if (auto mine = pf::dynamicCast<KRXRadioStation>(purged); mine && mine->radioStation())
            model->setTrackPlaybackDescriptorQueueForStation(std::nullopt, *mine->radioStation());
    } else {
        model->removeTrackPlaybackDescriptorQueuesForAllStations();
        // Clearing all stations includes the playing one, so the check below is made against it.
        purged = _playbackStation;
    }
    if (!purged || !_playbackStation || !purged->isEqual(*_playbackStation)) return;
    // Must come before the unscheduling, which reads the station's queue again to decide what
    // stays.
    if (playing) _storeQueueForPlayingStation({playing});
    _unscheduleUpcomingItemsWithoutCorrespondingDescriptors();
}

// ---- The end ------------------------------------------------------------------------------------------

void KRXRadioDataClient::_setActivePlaybackStation(const pf::Ref<KRXDataCollection>& station) {
    if (!station || !_playbackStation || station == _playbackStation) return;
    pf::Ref<KRXRadioDataClient> keepAlive(this);
    changeValueForKey("currentPlayingStation", [&] { _playbackStation = station; });
}

void KRXRadioDataClient::_shutDownPlayback() {
    pf::Ref<KRXRadioDataClient> protectedThis(this);
    if (_playbackStation) {
        pf::Ref<KRXDataItem> item = _currentItem();
        // The active player is shared. It is stopped only if its current item is a radio item, so
        // that other media playing there goes on.
        if (item && item->clientType() == kClientTypeRadio)
            if (auto player = manager()->activePlayer()) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
    _cleanupPlayback();
}

void KRXRadioDataClient::_cleanupPlayback() {
    // A start still waiting learns that it will not play, as a superseded one does.
    _sendPlaybackStartedWithError(kStartSuperseded, nullptr);
    // Once the member is empty, an answer that still arrives for the cancelled query no longer
    // matches it and is ignored.
    if (pf::Ref<KRXDataQuery> query = std::move(_playbackItemsQuery)) query->cancelProcessing();
    _playbackItemsQuery = nullptr;
    if (_playbackStation) {
        pf::Ref<KRXRadioDataClient> keepAlive(this);
        changeValueForKey("currentPlayingStation", [&] { _playbackStation = nullptr; });
    }
    _removeObservers();
    _releaseStationPlayer();
}

void KRXRadioDataClient::_releaseStationPlayer() {
    // The shared player plays other media next; the radio's rules (no scanning, rationed skips)
    // must not follow it there.
    pf::Ref<GXMediaPlayer> player = _stationPlayer.strongRef();
    // The player is held weakly, so it may be gone already; the member is cleared in either case.
    _stationPlayer = nullptr;
    // The delegate is removed only if it is still this client, because another owner may have put
    // its own there since. The cast gives the address of the delegate base, which can differ from
    // that of the whole object.
    if (player && player->playerDelegate().get() == static_cast<GXPlayerDelegate*>(this)) player->setPlayerDelegate(nullptr);
}

// Removes the observers by name and for any sender, so it works without knowing which player they
// were added for. Names that were not registered are listed too, since the ad player and the
// station player use different sets.
void KRXRadioDataClient::_removeObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {KRXRadioPlaybackWillPauseDueToInactivityNotification,
                             KRXRadioPlaybackWillStopDueToInactivityNotification, kGXMediaPlayerNextMediaAction,
                             GXMediaPlayerPlaylistAssetPlayedToEndTime, GXMPCurrentAssetChanged, GXMPStateChanged,
                             GXMediaPlayerPeriodicMetadataChanged,
                             // the entry-ad player's stop, so that a later stop of the same player
                             // is not taken for it
                             GXMPWillStop})
        center->removeObserverNameObject(this, name, nullptr);
}
