// The slideshow's background music: finding a library's songs, cueing them on a second player
// before the slideshow starts, and following the options' music choice while it runs.
//
//   idle --begin (server found)--> connecting --client connected--> [playlists query] --> songs
//   query --songs loaded--> cueing --cued--> idle (the slideshow may start)
//
// Every step that fails ends the prefetch with its log line, and so does the time limit: the
// slideshow never waits for music longer than that.

#include "photos/HNOstrelPhotoPlayer.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "photos/MusicPlaylistQueriesInterface.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "settings/store/GXOstrelSlideshowMusicSetting.h"
#include "settings/store/KRXSettingsFacade.h"

namespace {

// A library that says nothing for this long gets no more waiting: the slideshow starts without it.
constexpr double kMusicPrefetchLimitSeconds = 10;
constexpr int kMusicQueryPriority = 1;
constexpr int32_t kRepeatAll = 1;

constexpr const char* kPlaylistFailureText =
    "HNOstrelPhotoPlayer: Failed to retrieve playlist for playback - proceeding without music.";
// Also logged when the time limit runs out, whichever step was under way then.
constexpr const char* kConnectFailureText =
    "HNOstrelPhotoPlayer: Failed to connect music client for playback - proceeding without music.";
constexpr const char* kCueFailureText =
    "HNOstrelPhotoPlayer: Failed to cue music for playback - proceeding without music.";
// Logged when the player accepted the cue request but reported an error afterwards;
// kCueFailureText is for a request refused on the spot.
constexpr const char* kSetCueFailureText =
    "HNOstrelPhotoPlayer: Failed to set cue music for playback - proceeding without music.";

void logMusicFailure(const char* text) { _KRXLog(3, kKRXSystemLog, "%s", text); }

pf::Value songType() { return pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong)); }

// A playlist identifier as the music follows it: none for all songs, however it was written.
pf::Value playlistKey(const pf::Value& playlistID) {
    // Null and the all-songs number both come out as null, so two ways of asking for the whole
    // library compare equal in _setMusic. Another number is rebuilt from its integer value, and an
    // identifier that is not a number passes through unchanged.
    if (playlistID.isNull()) return {};
    if (playlistID.isNumber()) {
        if (uint64_t(playlistID.intValue()) == KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID()) return {};
        return pf::Value(int64_t(playlistID.intValue()));
    }
    return playlistID;
}

// The query that was in the slot is cancelled, and its completion never reaches the player.
void replaceQuery(pf::Ref<KRXDataQuery>& slot, pf::Ref<KRXDataQuery> query) {
    // Putting the same query back must not cancel it; clearing an empty slot ends here too.
    if (query == slot) return;
    if (slot) {
        // The function goes first because cancelling a query completes it: in the other order the
        // player would be called back for a query it is just giving up.
        slot->setCompletionFnContext(nullptr, nullptr);
        slot->cancelProcessing();
    }
    slot = std::move(query);
}

// Numbers are compared by their integer value, and other kinds by the equality of pf::Value.
bool sameIdentifier(const pf::Value& a, const pf::Value& b) {
    if (a.isNumber() && b.isNumber()) return a.intValue() == b.intValue();
    return a == b;
}

}  // namespace

// These three lend out pointers that the player owns. A replaced query or another choice of music
// can release the object, so a caller that keeps one needs its own reference.
KRXDataQuery* HNOstrelPhotoPlayer::playlistsQuery() const { return _playlistsQuery.get(); }
KRXDataQuery* HNOstrelPhotoPlayer::songsQuery() const { return _songsQuery.get(); }
KRXDataCollection* HNOstrelPhotoPlayer::musicPlaylist() const { return _musicPlaylistRef.get(); }

// Takes the music from the settings. With no choice stored, or its library not found, it returns
// with nothing changed and no prefetch in progress, so the slideshow has nothing to wait for.
void HNOstrelPhotoPlayer::_beginMusicPrefetchFromDefaults() {
    auto setting = KRXSettingsFacade::sharedInstance()->ostrelSlideshowMusicSetting();
    if (!setting || setting->serverID().isNull()) return;
    // A library that is away keeps its place in the settings: it plays again once it is back.
    if (!KRXDataServer::findServerWithServerIDComparator(setting->serverID())) return;
    _musicServerID = setting->serverID();
    _musicPlaylistID = setting->playlistID();
    // A playlist left from an earlier choice would make _runSongsQuery ask for that playlist's
    // songs instead of the ones chosen here.
    _musicPlaylistRef = nullptr;
    // All songs need no playlist: the whole library is asked for its songs.
    _storeMusicQuery(!playlistKey(_musicPlaylistID).isNull());
    _beginMusicPrefetch();
}

// Takes the music from the options. A server with playlist 42 and no collection runs the playlists
// query and then the songs query; with the collection itself it goes straight to its songs; with
// neither it asks the whole library.
void HNOstrelPhotoPlayer::_beginMusicPrefetchFromPlayerOptions() {
    const pf::Value& music = _slideshowPlaybackOptions[kGXPhotoPlayerMusicServerAndPlaylistKey];
    if (!music.isDictionary() || music[kGXPhotoPlayerMusicServerIDKey].isNull()) return;
    _musicServerID = music[kGXPhotoPlayerMusicServerIDKey];
    _musicPlaylistID = music[kGXPhotoPlayerMusicPlaylistIDKey];
    _musicPlaylistRef = music[kGXPhotoPlayerMusicCollectionRefKey].objectValueAs<KRXDataCollection>();
    // A playlist named only by its identifier is looked up first.
    _storeMusicQuery(!_musicPlaylistRef && !playlistKey(_musicPlaylistID).isNull());
    _beginMusicPrefetch();
}

// The query is stored rather than run because the client may not be connected yet. The player owns
// this closure, so a strong reference in it would keep the player alive for good; the weak one
// turns a late call into nothing.
void HNOstrelPhotoPlayer::_storeMusicQuery(bool lookUpPlaylist) {
    pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
    setMusicQueryToRun([weakThis, lookUpPlaylist] {
        auto player = weakThis.strongRef();
        if (!player) return;
        if (lookUpPlaylist)
            player->_runPlaylistsQuery();
        else
            player->_runSongsQuery();
    });
}

// Expects the server identifier and the query to run to be set already. A connected client is
// asked at once; otherwise _dataClientStatusChanged carries on when the connection is made or
// fails. An unknown server returns before the prefetch counts as begun.
void HNOstrelPhotoPlayer::_beginMusicPrefetch() {
    if (_musicServerID.isNull()) return;
    auto server = KRXDataServer::findServerWithServerIDComparator(_musicServerID);
    if (!server) return;
    _musicPrefetchInProgress = true;
    _musicServerRef = server;
    // Fixed here so that _dataClient and the status filter look for the same kind of client
    // throughout the prefetch.
    _musicClientType = GXOstrelSlideshowMusicSetting::clientTypeForServer(*server);

    // The limit of an earlier prefetch must not cut this one short: begun 6 seconds after the
    // first, it would otherwise be ended after 4 seconds instead of 10.
    if (_musicPrefetchTimer) _musicPrefetchTimer->invalidate();
    pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
    // One limit covers connecting, both queries and cueing together, as no step restarts it: a
    // connection that takes 7 seconds leaves 3 for the rest.
    _musicPrefetchTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kMusicPrefetchLimitSeconds, false, [weakThis](pf::Timer*) {
            if (auto player = weakThis.strongRef()) player->_musicPrefetchTimedOut();
        });

    auto client = _dataClient();
    if (client && client->status() == kKRXDataClientStatusConnected) {
        if (_musicQueryToRun) _musicQueryToRun();
        return;
    }
    // Registered before the connection is asked for, so that a status change during that call is
    // not missed. The flag prevents a second registration, and the null object means clients of
    // other servers are heard too; the handler sorts them out.
    if (!_observingMusicClient) {
        _observingMusicClient = true;
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &HNOstrelPhotoPlayer::_dataClientStatusChanged, kKRXDataClientStatusDidChangeNotification, nullptr);
    }
    // Without a client there is nothing to connect. The observer stays for one that reports later,
    // and the time limit ends the wait if none does.
    if (!client) return;
    if (client->clientType() & GXOstrelSlideshowMusicSetting::kLanshareClientType) {
        // This kind of client is connected through its manager, by server. Other kinds connect
        // themselves, unless they are already on the way, in which case their status change is
        // simply awaited.
        if (auto* lanshare = KRXLNSManagerInterface::shared()) lanshare->connectToServer(server.get());
    } else if (client->status() != kKRXDataClientStatusConnecting) {
        client->connect();
    }
}

// Clears only the flag and the timer. It neither drops queries nor starts the slideshow, so
// callers follow it with _startSlideshowIfReady, in that order, since the slideshow holds back
// while a prefetch is in progress. Calling it twice does no harm.
void HNOstrelPhotoPlayer::_endMusicPrefetch() {
    _musicPrefetchInProgress = false;
    if (_musicPrefetchTimer) {
        _musicPrefetchTimer->invalidate();
        _musicPrefetchTimer = nullptr;
    }
}

// Detaches the sources of callbacks first (client status, cueing player, both queries), so that a
// late answer cannot carry on a prefetch that has been given up.
void HNOstrelPhotoPlayer::_cancelMusicPrefetch() {
    if (_observingMusicClient) {
        _observingMusicClient = false;
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                          nullptr);
    }
    _stopObservingMusicPlayer();
    _setPlaylistsQuery(nullptr);
    _setSongsQuery(nullptr);
    _endMusicPrefetch();
    // The first photos may be ready already; then nothing else would start the slideshow.
    _startSlideshowIfReady();
}

void HNOstrelPhotoPlayer::_musicPrefetchTimedOut() {
    _musicPrefetchTimer = nullptr;
    if (!_musicPrefetchInProgress) return;
    logMusicFailure(kConnectFailureText);
    _cancelMusicPrefetch();
}

// Null before a server has been found, and possibly when the server has no such client. The query
// steps then cancel their own query, which completes it empty and takes the usual failure path.
pf::Ref<KRXDataClient> HNOstrelPhotoPlayer::_dataClient() const {
    return _musicServerRef ? _musicServerRef->dataClientOfType(_musicClientType) : nullptr;
}

// A handler calls this first and returns when it gives true; the same handler then runs again on
// the main thread, where this gives false. The notification is retained for the trip, while the
// player is held weakly, so a notice for a player that has gone is dropped.
bool HNOstrelPhotoPlayer::_handOnToMainThread(pf::Notification* notification, NotificationHandler handler) {
    if (KRXIsMainThread()) return false;
    pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
    pf::Ref<pf::Notification> held(notification);
    KRXPerformBlockOnMainThread([weakThis, held, handler] {
        if (auto player = weakThis.strongRef()) (player.get()->*handler)(held.get());
    });
    return true;
}

void HNOstrelPhotoPlayer::_dataClientStatusChanged(pf::Notification* notification) {
    if (_handOnToMainThread(notification, &HNOstrelPhotoPlayer::_dataClientStatusChanged)) return;
    auto* client = dynamic_cast<KRXDataClient*>(notification->object());
    // The client must have all the bits of the recorded type: with 4 recorded, a client of type 6
    // passes (6 & 4 is 4); with 6 recorded, a client of type 4 does not.
    if (!client || (client->clientType() & _musicClientType) != _musicClientType) return;
    if (!_musicServerRef || client->dataServer() != _musicServerRef) return;
    int32_t status = client->status();
    // Other states are only stages on the way, so the observer stays registered for them.
    if (status != kKRXDataClientStatusConnected && status != kKRXDataClientStatusFailed) return;
    // One outcome is enough. If the observer stayed, a later reconnection would run the query
    // again; clearing the flag lets the next prefetch register anew.
    _observingMusicClient = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                      nullptr);
    if (status == kKRXDataClientStatusFailed) {
        logMusicFailure(kConnectFailureText);
        _endMusicPrefetch();
        _startSlideshowIfReady();
        return;
    }
    // A player that gave up the music while the connection was being made asks for no songs.
    if (_weOwnMusicPlayback && _musicQueryToRun) _musicQueryToRun();
}

void HNOstrelPhotoPlayer::_queryCompleted(KRXDataQuery* query, void* context) {
    // A query's function is cleared before the player lets go of it, so the player is alive here.
    auto* player = static_cast<HNOstrelPhotoPlayer*>(context);
    // Completing a query can go as far as starting the slideshow, so the player is kept alive
    // until the call returns.
    pf::Ref<HNOstrelPhotoPlayer> protectedPlayer(player);
    if (query == player->_playlistsQuery.get())
        player->_playlistsQueryComplete();
    else if (query == player->_songsQuery.get())
        player->_songsQueryComplete();
}

void HNOstrelPhotoPlayer::_setPlaylistsQuery(pf::Ref<KRXDataQuery> query) { replaceQuery(_playlistsQuery, std::move(query)); }

void HNOstrelPhotoPlayer::_setSongsQuery(pf::Ref<KRXDataQuery> query) { replaceQuery(_songsQuery, std::move(query)); }

// Looks up a playlist known only by its identifier, by asking the library for its song playlists;
// _playlistsQueryComplete picks the match.
void HNOstrelPhotoPlayer::_runPlaylistsQuery() {
    auto client = _dataClient();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, kKRXDataQueryFilterOpMediaType, songType()));
    for (const char* property : {kKRXDataPropertyName, kKRXDataPropertyPlaylistKind, kKRXDataPropertyIsSmartPlaylist,
                                 kKRXDataPropertyIsFolderPlaylist})
        query->addProperty(property);
    // The slot must be filled before the query can complete, because _queryCompleted recognises a
    // query by its slot and ignores one that is in neither. This matters most for the cancelled
    // query below, which may complete at once.
    _setPlaylistsQuery(query);
    query->setCompletionFnContext(&HNOstrelPhotoPlayer::_queryCompleted, this);
    if (client) {
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kMusicQueryPriority, nullptr, nullptr);
    } else {
        query->cancelProcessing();  // no library to ask: completes with no playlists
    }
}

// Takes the first playlist with the wanted identifier: for 42 among 7, 42 and 90 it passes over 7,
// keeps 42 and never looks at 90. An empty result, also that of a cancelled query, falls through
// to the failure line.
void HNOstrelPhotoPlayer::_playlistsQueryComplete() {
    for (const pf::Value& result : _playlistsQuery->results().arrayValue()) {
        auto playlist = result.objectValueAs<KRXDataCollection>();
        if (!playlist || !sameIdentifier(playlist->valueForProperty(kKRXDataPropertyID), _musicPlaylistID)) continue;
        _musicPlaylistRef = playlist;
        _runSongsQuery();
        return;
    }
    logMusicFailure(kPlaylistFailureText);
    _endMusicPrefetch();
    _startSlideshowIfReady();
}

void HNOstrelPhotoPlayer::_runSongsQuery() {
    pf::Ref<KRXDataQuery> query;
    // The playlist reference alone decides the scope here: set, the query covers that playlist's
    // items; null, the whole library. A leftover identifier has no effect.
    if (_musicPlaylistRef) {
        auto* queries = MusicPlaylistQueriesInterface::shared();
        query = queries ? queries->newItemsQueryForPlaylist(_musicPlaylistRef) : nullptr;
        if (!query) {
            // Without the music library nobody can say which songs a playlist holds.
            logMusicFailure(kPlaylistFailureText);
            _endMusicPrefetch();
            _startSlideshowIfReady();
            return;
        }
    } else {
        query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    }
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, songType()));
    for (const char* property :
         {kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyArtistName, kKRXDataPropertyDuration,
          kKRXDataPropertyMediaType, kKRXDataPropertyContentRating, kKRXDataPropertyMediaItemPlaybackURL,
          kKRXDataPropertyAlbumIDForItem, kKRXDataPropertyID, kKRXDataPropertyArtistIDForMedia})
        query->addProperty(property);
    // As with the playlists, the slot is filled and the function set before the query is submitted
    // or cancelled.
    _setSongsQuery(query);
    query->setCompletionFnContext(&HNOstrelPhotoPlayer::_queryCompleted, this);
    if (auto client = _dataClient())
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kMusicQueryPriority, nullptr, nullptr);
    else
        query->cancelProcessing();  // no library to ask: completes with no songs
}

void HNOstrelPhotoPlayer::_songsQueryComplete() {
    std::vector<pf::Ref<KRXDataItem>> songs;
    for (const pf::Value& result : _songsQuery->results().arrayValue())
        if (auto song = result.objectValueAs<KRXDataItem>()) songs.push_back(song);
    // The prefetch has to end before the slideshow is asked to start, or it would go on waiting
    // for music.
    auto giveUp = [this] {
        _endMusicPrefetch();
        _startSlideshowIfReady();
    };
    if (songs.empty()) return giveUp();
    // A player from an earlier choice is kept and given the new list below, so changing the music
    // during a slideshow does not need a second one.
    if (!_audioPlayer)
        _audioPlayer = GXMediaPlayerManager::sharedInstance()->playerForKRXMediaAssetAtIndexInTrackList(-1, songs, nullptr);
    if (!_audioPlayer) return giveUp();
    pf::Ref<pf::Error> error;
    if (!_audioPlayer->setMediaAtIndexInTrackList(-1, GXMediaUtilities::mediaAssetsFromMediaItems(songs), &error))
        return giveUp();
    _audioPlayer->setShufflePlayback(KRXSettingsFacade::sharedInstance()->slideshowShuffleMusic());
    // The list starts over at its end, so a short playlist lasts through a long slideshow.
    _audioPlayer->setRepeatMode(kRepeatAll);
    _cueMedia();
}

void HNOstrelPhotoPlayer::_cueMedia() {
    _stopObservingMusicPlayer();
    // A reference of its own, so that the observers are removed from the very player they were
    // added to, even if _audioPlayer has changed by then. Both are added before cueing, as a
    // notice may come during the call.
    _cueingPlayer = _audioPlayer;
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_playerMediaCued, GXMediaPlayerMediaCued,
                                          _cueingPlayer.get());
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_playerError, GXMediaPlayerPlaybackError,
                                          _cueingPlayer.get());
    pf::Ref<pf::Error> error;
    // Success means only that cueing has begun. The prefetch stays in progress until
    // _playerMediaCued or _playerError arrives, or the time limit passes.
    if (_cueingPlayer->cueMediaWithError(&error)) return;
    _stopObservingMusicPlayer();
    logMusicFailure(kCueFailureText);
    _giveUpUncuedMusic();
}

void HNOstrelPhotoPlayer::_giveUpUncuedMusic() {
    // Songs that could not be cued are not played with the pictures either.
    _audioPlayer = nullptr;
    _endMusicPrefetch();
    _startSlideshowIfReady();
}

void HNOstrelPhotoPlayer::_stopObservingMusicPlayer() {
    // The cueing player also serves as the mark that observers are registered; null means there
    // are none, so repeated calls do nothing.
    if (!_cueingPlayer) return;
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXMediaPlayerMediaCued, _cueingPlayer.get());
    center->removeObserverNameObject(this, GXMediaPlayerPlaybackError, _cueingPlayer.get());
    _cueingPlayer = nullptr;
}

void HNOstrelPhotoPlayer::_playerMediaCued(pf::Notification* notification) {
    if (_handOnToMainThread(notification, &HNOstrelPhotoPlayer::_playerMediaCued)) return;
    // A notice handed over from another thread can arrive after the prefetch was cancelled; with
    // no cueing player left it is ignored.
    if (!_cueingPlayer) return;
    _stopObservingMusicPlayer();
    _endMusicPrefetch();
    _startSlideshowIfReady();
}

void HNOstrelPhotoPlayer::_playerError(pf::Notification* notification) {
    if (_handOnToMainThread(notification, &HNOstrelPhotoPlayer::_playerError)) return;
    if (!_cueingPlayer) return;
    logMusicFailure(kSetCueFailureText);
    _stopObservingMusicPlayer();
    _giveUpUncuedMusic();
}

// Compares the options' choice with the one last begun and starts a new prefetch only when they
// differ, so that changing some other option does not interrupt the songs.
void HNOstrelPhotoPlayer::_setMusic() {
    if (!_weOwnMusicPlayback) {
        if (_musicPrefetchInProgress) _cancelMusicPrefetch();
        _audioPlayer = nullptr;
        return;
    }
    const pf::Value& music = _slideshowPlaybackOptions[kGXPhotoPlayerMusicServerAndPlaylistKey];
    if (!music.isDictionary()) {
        // Without a music dictionary the music stops, but its player is kept for a later choice.
        if (_audioPlayer) (void)_audioPlayer->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        return;
    }
    const pf::Value& serverID = music[kGXPhotoPlayerMusicServerIDKey];
    pf::Value playlist = playlistKey(music[kGXPhotoPlayerMusicPlaylistIDKey]);
    // A dictionary that names neither server nor playlist asks for no change.
    if (serverID.isNull() && playlist.isNull()) return;
    // Both playlists go through playlistKey first: the all-songs number in the options matches a
    // stored null, and the music plays on.
    if (sameIdentifier(serverID, _musicServerID) && sameIdentifier(playlist, playlistKey(_musicPlaylistID))) return;
    // The old queries must be gone before the identifiers are replaced, or their results would be
    // taken for the new choice.
    if (_musicPrefetchInProgress) _cancelMusicPrefetch();
    _beginMusicPrefetchFromPlayerOptions();
}

// A dictionary given in the options wins over the settings. Null comes back when the player does
// not own the music or the dictionary names no server, since a playlist cannot be found without
// its library.
pf::Value HNOstrelPhotoPlayer::_normalizedMusicOption(const pf::Value& music) const {
    if (!_weOwnMusicPlayback) return {};
    if (music.isDictionary()) {
        const pf::Value& serverID = music[kGXPhotoPlayerMusicServerIDKey];
        const pf::Value& playlistID = music[kGXPhotoPlayerMusicPlaylistIDKey];
        auto collection = music[kGXPhotoPlayerMusicCollectionRefKey].objectValueAs<KRXDataCollection>();
        if (serverID.isNull()) return {};
        // Server alone stands for all its songs.
        if (playlistID.isNull() && !collection) return pf::Value::dictionary({{kGXPhotoPlayerMusicServerIDKey, serverID}});
        if (playlistID.isNull()) {
            pf::Value named = music;
            // A playlist given only as a collection gets its identifier written in, so that
            // _setMusic can later tell whether the choice has changed. A collection without one is
            // passed on as it came.
            pf::Value collectionID = collection->valueForProperty(kKRXDataPropertyID);
            if (!collectionID.isNull()) named.setObjectForKey(collectionID, kGXPhotoPlayerMusicPlaylistIDKey);
            return named;
        }
        return music;
    }
    auto setting = KRXSettingsFacade::sharedInstance()->ostrelSlideshowMusicSetting();
    // The empty dictionary differs from null: _setMusic takes it as no change, where null would
    // stop the music.
    if (!setting) return pf::Value::dictionary();
    pf::Value chosen = pf::Value::dictionary({{kGXPhotoPlayerMusicServerIDKey, setting->serverID()}});
    pf::Value playlist = playlistKey(setting->playlistID());
    // The all-songs number is left out, which leaves the server alone; another playlist is stored
    // as the settings have it.
    if (!playlist.isNull()) chosen.setObjectForKey(setting->playlistID(), kGXPhotoPlayerMusicPlaylistIDKey);
    return chosen;
}
