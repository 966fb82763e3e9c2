// Video sessions: a sender's movie, video or audio item played by the player framework, and the
// player's doings relayed back to the sender.
#include "receiver/HNOlventAgent.h"
#include "receiver/HNOlventPresentationController.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "platform/foundation/Clock.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/model/GXXMLMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNTessivarDataRetrieval.h"
#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PFAssetResourceLoader.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/services/KRXAcquisitionProperties.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <algorithm>

namespace {

constexpr const char* kLog = "Olvent";
// Posted by the store's media resolution when a cloud item's media address is known.
constexpr const char* kFennickResolutionComplete = "KRXMusicStoreFennickMediaResolutionComplete";
// The sender's store session cookie (a credential: never logged, gone with the session).
constexpr const char* kStoreSessionTokenKey = "storeSessionToken";

// Carries one of the agent's own status codes inside an error, so that helpers reporting through
// pf::Error can be turned back into a status by statusOf.
pf::Ref<pf::Error> wrongType() {
    return pf::Error::errorWithDomainCodeUserInfo(pf::PFOSStatusErrorDomain, kOlventStatusWrongType);
}

// A missing error, or one with code 0, becomes kOlventStatusFailed. Callers can therefore return
// statusOf(error) on a failure path without first checking that an error was filled in.
int32_t statusOf(const pf::Ref<pf::Error>& error) {
    return error && error->code() ? int32_t(error->code()) : kOlventStatusFailed;
}

// The start-up times are only ever taken apart, so a date set meanwhile must not reach them.
double now() { return pf::Clock::currentUptime(); }

void post(const char* event, const pf::Value& payload = {}) { OlventReceiverUIXPCServer_PostEvent(event, payload); }

// Null when there is no asset or it has no external ID, and callers treat that differently:
// _postForCurrentAsset sends the event with the null payload, _playlistItemHitEnd drops the event,
// and _restartWithAsset sends an empty dictionary instead.
pf::Value uuidPayload(const pf::IRef<GXMediaAsset>& asset) {
    auto id = asset ? asset->externalID() : std::nullopt;
    return id ? pf::Value::dictionary({{"uuid", *id}}) : pf::Value();
}

// The sender's "uuid" when it gave one, else an empty dictionary, with `fields` added.
pf::Value senderPayload(const pf::Value& parameters, pf::Value fields = pf::Value::dictionary()) {
    // The fields can come from an error conversion that yielded nothing; the replacement
    // dictionary gives the uuid a place to go.
    if (!fields.isDictionary()) fields = pf::Value::dictionary();
    if (parameters["uuid"].isString()) fields.setObjectForKey(parameters["uuid"], "uuid");
    return fields;
}

// Purchased movies and TV shows are not sent by URL: the box fetches them from the user's cloud
// library with the sender's store session.
bool isCloudVideo(const pf::Value& parameters) {
    // All four conditions must hold. A purchased item of kind "music" fails the last one, so it
    // goes through _assetForParametersError like an item sent by URL.
    const std::string& kind = parameters["purchasedMediaKind"].stringValue();
    return !parameters["buyParams"].isNull() && !parameters[kStoreSessionTokenKey].isNull() &&
           parameters["itemType"].stringValue() == "purchased" && (kind == "movie" || kind == "tvshow");
}

}  // namespace

// MARK: Options

pf::Value HNOlventAgent::_playbackOptionsForParametersError(const pf::Value& parameters, pf::Ref<pf::Error>* error) {
    // Turns the sender's parameters into the option names used by the player side. The first value
    // of a wrong type stops the work and sets the error, yet the options gathered so far are still
    // returned, so a caller has to look at the error and not at the result.
    pf::Value options = pf::Value::dictionary({{"resumeMenuDisabled", true}});
    // Names the agent as the delegate for media requests that the player cannot load itself;
    // handleFailedURLRequest is where the agent takes such requests.
    if (auto agent = HNOlventAgent::existingInstance()) options.setObjectForKey(pf::Value(pf::Ref<HNOlventAgent>(agent)), "failedURLDelegate");
    auto refuse = [&] {
        if (error) *error = wrongType();
        return options;
    };
    const pf::Value& position = parameters["Start-Position"];
    if (!position.isNull()) {
        if (!position.isNumber()) return refuse();
        options.setObjectForKey(position, "startPosition");
    }
    const pf::Value& date = parameters["Start-Date"];
    if (!date.isNull()) {
        if (!date.isDate()) return refuse();
        options.setObjectForKey(date, "startDate");
    }
    const pf::Value& estimated = parameters["Start-Estimated-Date"];
    if (!estimated.isNull()) {
        if (!estimated.isDate()) return refuse();
        // Shares the key with Start-Date and comes second. A sender that gives both gets the
        // estimated date, marked as an estimate.
        options.setObjectForKey(estimated, "startDate");
        options.setObjectForKey(true, "dateIsEstimate");
    }
    const pf::Value& rate = parameters["rate"];
    if (!rate.isNull()) {
        if (!rate.isNumber()) return refuse();
        // Only a rate of exactly 0 has an effect: the item is prepared but starts paused. For 1,
        // 0.5 or no rate the key stays absent, which _prepareBackgroundPlaybackWithOptions reads
        // as starting at once.
        if (rate.doubleValue() == 0) options.setObjectForKey(false, "shouldBeginPlaybackImmediately");
    }
    for (auto [parameter, key] : {std::pair{"forwardEndTime", "forwardPlaybackEndTime"},
                                  std::pair{"reverseEndTime", "reversePlaybackEndTime"}}) {
        const pf::Value& time = parameters[parameter];
        if (time.isNull()) continue;
        if (!time.isDictionary()) return refuse();
        pf::MediaTime media = pf::MediaTime::makeFromDictionary(time);
        // A dictionary that makes no valid time is passed over, not refused. A valid one is stored
        // in seconds: a value of 900 at a timescale of 600 becomes 1.5.
        if (media.isValid()) options.setObjectForKey(media.seconds(), key);
    }
    for (const char* key : {"muted", "volume"}) {
        const pf::Value& value = parameters[key];
        if (value.isNull()) continue;
        if (!value.isNumber()) return refuse();
        options.setObjectForKey(value, key);
    }
    return options;
}

// MARK: Start and stop

std::optional<int32_t> HNOlventAgent::olventUIStartVideoOutputParams(const pf::Value& parameters, pf::Value*) {
    // Entry point of a session. Items sent by URL are turned into an asset and a player here;
    // purchased videos leave through _startCloudVideo and come back in _cloudAcquisitionCompleted.
    // Both meet in _startVideoPlaybackWithPlayerOptions. A denial returns before any session state
    // is touched.
    if (int32_t denied = _allowInterruption()) {
        _KRXForceLog(5, kLog, "Olvent interruption for video denied: %d", denied);
        return denied;
    }
    // Only scheme, host and path: queries and user parts may carry the sender's credentials.
    pf::URL location = pf::URL::URLWithString(parameters["Content-Location"].stringValue());
    // A negative port means that the address names none, so nothing is added to the log line.
    std::string port = location.port() >= 0 ? ":" + std::to_string(location.port()) : "";
    _KRXForceLog(5, kLog, "Olvent starting video: %@",
                 pf::Value(location.scheme() + "://" + location.host() + port + location.path()));
    if (_currentRequestToken) {
        // The new session replaces the one still waiting for the store; that one ends unheard.
        ++_cloudRequestGeneration;
        // The generation was raised before this call, so a completion that arrives because of the
        // cancel, even during it, carries an old number and is dropped by
        // _cloudAcquisitionCompleted.
        KRXCloudDataClient::cloudDataClient()->cancelAcquisition(_currentRequestToken);
        _currentRequestToken = nullptr;
    }
    if (parameters["audioOnly"].boolValue() || parameters["purchasedMediaKind"].stringValue() == "music")
        _isAudioPlaybackSession = true;
    olventUIActivity(!_isAudioPlaybackSession);
    // While the session starts this dictionary holds raw uptimes by phase. Once enough is
    // buffered, _updateStartupMetrics replaces them with durations, and the available flag tells
    // which of the two forms it has.
    _sessionStartupMetrics = pf::Value::dictionary({{"HXStartupBeginKey", now()}});
    _sessionStartupMetricsAvailable = false;
    _videoPlayerWaitingForNextItemState = false;
    _videoPlayerFirstItemReady = false;

    auto manager = GXMediaPlayerManager::sharedInstance();
    auto active = manager->activePlayer();
    // The streamed-audio player's screen is spared, because _startVideoPlaybackWithPlayerOptions
    // checks whether that player is being presented when it decides if an audio session gets a
    // screen.
    if (!active || active != manager->melviraAudioPlayer()) manager->endPresentation();

    pf::Ref<pf::Error> error;
    // Kept in a member because a playlist restart in _playlistInsert or after removal of the first
    // item uses the options again, long after these parameters are gone.
    _videoPlayerPlaybackOptions = _playbackOptionsForParametersError(parameters, &error);
    if (error) return statusOf(error);
    // Success from this branch means that the store request is under way, not that anything plays.
    // Later failures reach the sender as events.
    if (isCloudVideo(parameters)) return _startCloudVideo(parameters);

    _currentArtworkUID = pf::Value();
    _sessionPlaybackMetaData = pf::Value::dictionary();
    _sessionXmlPlaybackMetaData = pf::Value::dictionary();
    pf::IRef<GXMediaAsset> asset = _assetForParametersError(parameters, &error);
    if (error) return statusOf(error);
    if (!asset) return kOlventStatusFailed;
    _KRXForceLog(5, kLog, "Olvent-Playlist START : %@", pf::Value(asset->externalID().value_or("")));
    _KRXLog(5, kLog, pf::dynamicCast<GXXMLMediaAsset>(asset.object()) ? "Olvent-Video start URL playback"
                                                                      : "Olvent-Video start *cloud* audio");

    auto player = manager->playerForMediaAsset(asset, &error);
    if (!player) {
        // The alert needs an error to show. Without one the screen stays as it is, and statusOf
        // still gives the sender a failure.
        if (error) {
            if (auto stack = GXApplicationStackManager::sharedInstance()->stack())
                stack->pushController(GXAlertController::alertForError(*error));
        }
        return statusOf(error);
    }
    _sessionStartupMetrics.setObjectForKey(now(), "HXStartupBeginCueMediaKey");
    _startVideoPlaybackWithPlayerOptions(player, _videoPlayerPlaybackOptions);
    return kOlventStatusSuccess;
}

// Every start ends here: by URL, from the cloud and on a playlist restart. It makes the player the
// session's own, registers the observers and only then presents or prepares it, so that cue,
// buffer and error notifications set off by the start are already heard.
void HNOlventAgent::_startVideoPlaybackWithPlayerOptions(const pf::Ref<GXMediaPlayer>& player, const pf::Value& options) {
    _videoPlaybackEnded = false;
    _videoPlayerWaitingForNextItemState = false;
    // A timer left from waiting for the next item would otherwise fire into the new playback.
    if (_videoPlayerWaitingForNextItemTimer) _videoPlayerWaitingForNextItemTimer->invalidate();
    _videoPlayerWaitingForNextItemTimer = nullptr;
    // A sender that starts again gets the one player again: its doings are to be heard once.
    _stopObservingVideoPlayer(_videoPlayer.get());
    _stopObservingVideoPlayer(player.get());
    _videoPlayer = player;
    _videoStarted = true;
    _updatePlayerStateObserving();

    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoMetadataChanged,
                                          GXMediaPlayerPeriodicMetadataChanged, player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlaybackEndedNotification, GXMPPlaybackEnded,
                                          player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlaybackError, GXMediaPlayerPlaybackError,
                                          player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoContentAcquisitionError,
                                          GXMediaPlayerContentAcquisitionError, player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlayerCurrentAssetChanged,
                                          GXMPCurrentAssetChanged, player.get());
    // Shares its handler with the notification above; _videoPlayerCurrentAssetChanged tells them
    // apart by name.
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlayerCurrentAssetChanged,
                                          kRMediaPlayerPlaylistAssetChangedToNil, player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlayerMediaCued, GXMediaPlayerMediaCued,
                                          player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_updateStartupMetrics,
                                          GXMediaPlayerBufferSufficientToPlay, player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlaybackTimeSkipped, kGXMediaPlayerTimeSkipped,
                                          player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlaybackPreviousAction,
                                          GXMediaPlayerEventWantsPreviousRemoteMedia, player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlaybackNextAction,
                                          GXMediaPlayerEventWantsNextRemoteMedia, player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_playlistItemHitEnd,
                                          GXMediaPlayerPlaylistAssetPlayedToEndTime, player.get());
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoPlayerItemRemoved,
                                          GXMediaPlayerPlaylistAssetRemoved, player.get());
    if (dynamic_cast<HNTessivarDataRetrieval*>(player.get()))
        center->addObserverSelectorNameObject(this, &HNOlventAgent::_videoAccessLogChanged, HNTessivarAccessLogChanged,
                                              player.get());
    player->setPlaylistEndAction(1);

    // Before the player screen covers it, so the presentation does not take that for the user
    // leaving it.
    if (auto* presentation = _presentationScreen()) presentation->suspend();
    auto manager = GXMediaPlayerManager::sharedInstance();
    manager->dismissErrorsIfNeeded();
    auto streamedAudio = manager->melviraAudioPlayer();
    // An audio session normally plays without a screen. If the streamed-audio player is both
    // active and on screen, the new player is presented, so it takes over that screen. The answer
    // is worked out before presentPlayer, which may change which player is active.
    const bool presentAudio = streamedAudio && manager->activePlayer() == streamedAudio && manager->playerBeingPresented();
    if (!_isAudioPlaybackSession || presentAudio)
        manager->presentPlayer(player, options);
    else
        _prepareBackgroundPlaybackWithOptions(options);
}

// Does by hand what presentPlayer is given the options for: it copies them onto the player, sets
// the state and gets the media cued. Options that are absent or of another type leave the player's
// own settings alone.
void HNOlventAgent::_prepareBackgroundPlaybackWithOptions(const pf::Value& options) {
    if (!_videoPlayer) return;
    const pf::Value& date = options["startDate"];
    if (date.isDate()) _videoPlayer->setStartDate(date.dateValue(), options["dateIsEstimate"].boolValue());
    const pf::Value& position = options["startPosition"];
    // The position is a fraction of the item, held between 0 and 1: 0.25 stays, 1.7 becomes 1 and
    // -0.2 becomes 0.
    if (position.isNumber()) _videoPlayer->setStartPosition(float(std::clamp(position.doubleValue(), 0.0, 1.0)));
    if (options["failedURLDelegate"].isObject()) _videoPlayer->setFailedURLDelegate(options["failedURLDelegate"].objectValue());
    if (options["forwardPlaybackEndTime"].isNumber())
        _videoPlayer->setForwardPlaybackEndTime(options["forwardPlaybackEndTime"].doubleValue());
    if (options["reversePlaybackEndTime"].isNumber())
        _videoPlayer->setReversePlaybackEndTime(options["reversePlaybackEndTime"].doubleValue());
    if (options["muted"].isNumber()) _videoPlayer->setMuted(options["muted"].boolValue());
    if (options["volume"].isNumber()) _videoPlayer->setVolume(float(options["volume"].doubleValue()));
    // An absent key counts as true. Just a sender's rate of 0 puts false here, and the player then
    // starts out paused.
    const bool playNow = options["shouldBeginPlaybackImmediately"].boolValue(true);
    (void)_videoPlayer->setStateWithError(playNow ? kGXMediaPlayerStatePlaying : kGXMediaPlayerStatePaused, nullptr);

    pf::IRef<GXMediaAsset> asset = _videoPlayer->media();
    // Assets that have to look up their media address first implement this second interface. The
    // others can be cued straight away and skip the acquisition phase of the metrics.
    auto* derives = dynamic_cast<GXMediaAssetDerivesMediaURL*>(asset.get());
    if (!derives) return _cueBackgroundAudioPlayback();
    if (_sessionStartupMetrics.isDictionary()) _sessionStartupMetrics.setObjectForKey(now(), "HXStartupBeginAcquisitionKey");
    // Registered without an object, so the first such notification from any sender ends the phase;
    // _updateStartupMetrics then removes the observer.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &HNOlventAgent::_updateStartupMetrics,
                                                                           kFennickResolutionComplete, nullptr);
    // The asset may keep its completion until it is called: held weakly, it keeps no cycle.
    pf::Weak<HNOlventAgent> weakThis(this);
    pf::IWeak<GXMediaAsset> weakAsset(asset);
    derives->resolveMediaURL([weakThis, weakAsset](pf::Ref<pf::Error> error) {
        // The completion may arrive on another thread, while the session's state is handled on the
        // main one. Both weak references are taken up again there, and if the agent or the asset
        // has gone the answer is dropped.
        pf::DispatchQueue::main()->async([weakThis, weakAsset, error] {
            auto self = weakThis.strongRef();
            auto resolved = weakAsset.strongRef();
            if (self && resolved) self->_mediaURLResolved(resolved, error);
        });
    });
}

// Second half of a background start. The comparison is by asset identity, so after a change of
// item an answer for the previous one neither cues the new item nor reports an error against it.
void HNOlventAgent::_mediaURLResolved(const pf::IRef<GXMediaAsset>& asset, const pf::Ref<pf::Error>& error) {
    // A session stopped or moved on in the meantime takes no answer for an asset it left.
    if (!_videoPlayer || _videoPlayer->media().get() != asset.get()) return;
    if (error) {
        // Posted in the player's name instead of being sent directly: the agent observes this
        // notification itself, and _videoContentAcquisitionError turns it into the sender's error
        // event. Other observers of the player hear of it as well.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMediaPlayerContentAcquisitionError, _videoPlayer.get(),
            pf::Value::dictionary({{pf::PFUnderlyingErrorKey, pf::Value(error)}}));
        return;
    }
    if (!GXMediaUtilities::isGlenvar2AudioAsset(*asset)) {
        _KRXLog(5, kLog, "### Unhandled Olvent audio case");
        return;
    }
    if (_sessionStartupMetrics.isDictionary()) _sessionStartupMetrics.setObjectForKey(now(), "HXStartupBeginCueMediaKey");
    _cueBackgroundAudioPlayback();
}

// Reached directly for assets that need no lookup, and through _mediaURLResolved for the rest.
void HNOlventAgent::_cueBackgroundAudioPlayback() {
    if (!_videoPlayer) return;
    if (auto asset = _videoPlayer->media()) {
        // Runs after the options were applied, so a start date held by the asset replaces the one
        // the sender gave and is no longer marked as an estimate.
        if (auto date = asset->startDate()) _videoPlayer->setStartDate(*date, false);
    }
    pf::Ref<pf::Error> error;
    // On failure the error goes the same way as a failed lookup: through the notification to
    // _videoContentAcquisitionError and from there to the sender.
    if (_videoPlayer->cueMediaWithError(&error)) return;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMediaPlayerContentAcquisitionError, _videoPlayer.get(),
        pf::Value::dictionary({{pf::PFUnderlyingErrorKey, pf::Value(error)}}));
}

// Accepts null, so start and stop can call it without knowing whether the session had a player.
// The GXMPStateChanged observer is registered for no particular player and is managed in
// _updatePlayerStateObserving.
void HNOlventAgent::_stopObservingVideoPlayer(GXMediaPlayer* player) {
    if (player) pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, "", player);
}

std::optional<int32_t> HNOlventAgent::olventUIStopVideo(const pf::Value& parameters) {
    _KRXForceLog(5, kLog, "Olvent stopping video");
    auto center = pf::NotificationCenter::defaultCenter();
    // Removed without naming a player, which also works when the session has none. The last name
    // needs this in any case, as it was registered without an object.
    for (const char* name : {GXMediaPlayerEventWantsPreviousRemoteMedia, GXMediaPlayerEventWantsNextRemoteMedia,
                             GXMediaPlayerMediaCued, GXMediaPlayerBufferSufficientToPlay, kFennickResolutionComplete})
        center->removeObserverNameObject(this, name, nullptr);
    if (_currentRequestToken) {
        // Its completion still comes, as a cancellation, and tells the sender the session stopped.
        KRXCloudDataClient::cloudDataClient()->cancelAcquisition(_currentRequestToken);
        _currentRequestToken = nullptr;
    }
    // The member is emptied before the player is stopped below. The resulting state change then no
    // longer matches _videoPlayer, so a sender that asked for the stop is not sent a stopped event
    // for it.
    pf::Ref<GXMediaPlayer> former = std::move(_videoPlayer);
    _videoPlayer = nullptr;
    _stopObservingVideoPlayer(former.get());
    _isAudioPlaybackSession = false;
    _videoPlaybackEnded = false;
    _videoStarted = false;
    _videoPlayerFirstItemReady = false;
    _videoPlayerWaitingForNextItemState = false;
    if (_videoPlayerWaitingForNextItemTimer) _videoPlayerWaitingForNextItemTimer->invalidate();
    _videoPlayerWaitingForNextItemTimer = nullptr;
    _videoPlayerPlaybackOptions = pf::Value();
    // Requests still waiting for the sender end with the session; a later answer finds none.
    for (auto& [id, request] : _failedURLRequests) request->cancel();
    _failedURLRequests.clear();
    // Has to follow the clearing of _videoStarted, which it reads. A running audio stream keeps
    // the observer in place.
    _updatePlayerStateObserving();
    if (auto cache = KRXVideoCacheManager::sharedInstance()) cache->stopCaching();

    auto manager = GXMediaPlayerManager::sharedInstance();
    if (former) {
        // The former player is stopped if it is still the active one, or if nothing is active and
        // the sender asked to close everything. When another player has taken over, the former one
        // is left as it is.
        auto active = manager->activePlayer();
        if (active == former || (!active && parameters["closeAll"].boolValue()))
            (void)former->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
    // Counterpart of the suspend() at the start: a presentation that was covered by the player
    // screen carries on.
    if (auto* presentation = _presentationScreen()) presentation->resume();
    _sessionPlaybackMetaData = pf::Value();
    _sessionXmlPlaybackMetaData = pf::Value();
    _sessionStartupMetrics = pf::Value();
    _sessionStartupMetricsAvailable = false;
    return kOlventStatusSuccess;
}

// MARK: Player state

void HNOlventAgent::_updatePlayerStateObserving() {
    // One observer for the state of all players serves both streamed audio and video. The flag
    // keeps it from being registered twice, which would send each event twice. Call this after
    // every change to _audioStarted or _videoStarted; calling it without a change does nothing.
    auto center = pf::NotificationCenter::defaultCenter();
    const bool wanted = _audioStarted || _videoStarted;
    if (wanted && !_playerStateObserving)
        center->addObserverSelectorNameObject(this, &HNOlventAgent::_playerStateChanged, GXMPStateChanged, nullptr);
    if (!wanted && _playerStateObserving) center->removeObserverNameObject(this, GXMPStateChanged, nullptr);
    _playerStateObserving = wanted;
}

// Sorts state changes by player. The session's own go to _videoPlayerStateChanged. The
// streamed-audio player is of interest when it stops. Any other player matters while audio is
// streamed: if it is of the kind that silences active audio and enters a state such as loading or
// playing, the sender is told to stop its stream.
void HNOlventAgent::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    if (player == _videoPlayer.get() && _videoStarted) return _videoPlayerStateChanged(notification);
    const int32_t state = player->playerState();
    if (player == GXMediaPlayerManager::sharedInstance()->melviraAudioPlayer().get()) {
        if (state == kGXMediaPlayerStateStopped) post(kHNOlventEventStopAudio);
        return;
    }
    if (_audioStarted && player->stopsActiveAudioPlayer() && state != kGXMediaPlayerStateStopped &&
        state != kGXMediaPlayerStatePaused)
        post(kHNOlventEventStopAudio);
}

// Translates the player's states into events for the sender. It is reached through
// _playerStateChanged, which has already made sure that the object is the current video player;
// the cast here relies on that.
void HNOlventAgent::_videoPlayerStateChanged(pf::Notification* notification) {
    // Clearing the player, resuming the presentation or posting may release the last other
    // reference to the agent.
    pf::Ref<HNOlventAgent> keepAlive(this);
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    const int32_t state = player->playerState();
    // After the end of playback the sender has been told that the item ended. A late paused or
    // loading state would contradict that, so everything but a stop is ignored until the flag is
    // cleared.
    if (_videoPlaybackEnded && state != kGXMediaPlayerStateStopped) return;
    _videoPlaybackEnded = false;
    // Undoes the lock set in _videoPlaybackEndedNotification as soon as a state change is accepted
    // again.
    GXMediaPlayerManager::sharedInstance()->setTransportControlDisabled(false);
    if (state == kGXMediaPlayerStateStopped) {
        _stopObservingVideoPlayer(player);
        if (_videoPlayer) {
            // Cleared before the event goes out, so code that runs in response to it finds no
            // current player.
            _videoPlayer = nullptr;
            if (auto* presentation = _presentationScreen()) presentation->resume();
            post(kHNOlventEventStopped);
        }
        return;
    }
    if (!_videoPlayer) return;
    if (state == kGXMediaPlayerStatePaused) post(kHNOlventEventPaused);
    if (state == kGXMediaPlayerStateLoading) post(kHNOlventEventLoading, uuidPayload(player->media()));
    if (state >= kGXMediaPlayerStatePlaying && state < kGXMediaPlayerStateCount) {
        // The playing event carries the player's own playback info; when there is none, the sender
        // gets an empty dictionary and not a null.
        pf::Value info = player->playbackInfo();
        post(kHNOlventEventPlaying, info.isDictionary() ? info : pf::Value::dictionary());
    }
}

void HNOlventAgent::_postForCurrentAsset(const char* event) {
    post(event, uuidPayload(_videoPlayer ? _videoPlayer->media() : nullptr));
}

// Marks the session as ended, which makes _videoPlayerStateChanged hold back further states, and
// locks the transport controls. An audio session does neither: the sender may add more items, so
// its states must go on being relayed.
void HNOlventAgent::_videoPlaybackEndedNotification(pf::Notification*) {
    if (_isAudioPlaybackSession) {
        _KRXForceLog(5, kLog, "Will not end playback for infinite playlist");
        return;
    }
    _KRXForceLog(5, kLog, "Olvent playback ended");
    _videoPlaybackEnded = true;
    if (_videoPlayer) _postForCurrentAsset(kHNOlventEventEnded);
    GXMediaPlayerManager::sharedInstance()->setTransportControlDisabled(true);
}

void HNOlventAgent::_videoPlaybackError(pf::Notification* notification) {
    if (!_videoPlayer) return;
    // An error lifts the hold that follows the end of playback, so state changes after it are
    // relayed again.
    _videoPlaybackEnded = false;
    auto error = notification->userInfo()[GXMediaPlayerPlaybackErrorErrorKey].objectValueAs<pf::Error>();
    if (error) {
        // One level is unwrapped: the player's error is often a wrapper, and the sender gets the
        // cause when there is one.
        if (auto underlying = error->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>()) error = underlying;
    }
    _KRXForceLog(5, kLog, "### Olvent player error: %@", pf::Value(error));
    pf::Value payload = _errorToDictionary(error);
    if (payload.isNull()) payload = pf::Value::dictionary();
    if (auto id = _videoPlayer->media() ? _videoPlayer->media()->externalID() : std::nullopt)
        payload.setObjectForKey(*id, "uuid");
    post(kHNOlventEventError, payload);
}

// Also hears the errors that _mediaURLResolved and _cueBackgroundAudioPlayback post. Without a
// current player the event still goes out, just without a uuid.
void HNOlventAgent::_videoContentAcquisitionError(pf::Notification* notification) {
    auto error = notification->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>();
    _KRXForceLog(5, kLog, "### Olvent acquisition error: %@", pf::Value(error));
    pf::Value payload = _errorToDictionary(error);
    if (payload.isNull()) payload = pf::Value::dictionary();
    if (auto id = _videoPlayer && _videoPlayer->media() ? _videoPlayer->media()->externalID() : std::nullopt)
        payload.setObjectForKey(*id, "uuid");
    post(kHNOlventEventError, payload);
}

// An asset without an ID is logged and not announced, as the sender could not tell which item is
// meant. The change to no asset at all is announced, with an empty dictionary.
void HNOlventAgent::_videoPlayerCurrentAssetChanged(pf::Notification* notification) {
    if (notification->name() == kRMediaPlayerPlaylistAssetChangedToNil) {
        post("currentItemChanged", pf::Value::dictionary());
        return;
    }
    auto asset = _videoPlayer ? _videoPlayer->media() : nullptr;
    auto id = asset ? asset->externalID() : std::nullopt;
    if (!id) {
        _KRXLog(5, kLog, "!!!Olvent-Playlist CURRENT ASSET CHANGED (no UUID)!!!");
        return;
    }
    post("currentItemChanged", pf::Value::dictionary({{"uuid", *id}}));
    _updateVideoPlayerMetadata();
    // The agent observes this notification on the same player, so the sender gets metaDataChanged
    // right after currentItemChanged. The false flag asks listeners not to refresh the metadata
    // display for it.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMediaPlayerPeriodicMetadataChanged, _videoPlayer.get(),
        pf::Value::dictionary({{GXMediaPlayerShouldUpdateMetadataDisplayKey, false}}));
}

// From now on _playlistRemove may take the first item out of the running player; before this the
// player has to be stopped and started again with the next item.
void HNOlventAgent::_videoPlayerMediaCued(pf::Notification* notification) {
    _videoPlayerFirstItemReady = true;
    _updateStartupMetrics(notification);
}

void HNOlventAgent::_updateStartupMetrics(pf::Notification* notification) {
    auto center = pf::NotificationCenter::defaultCenter();
    const std::string& name = notification->name();
    if (name == kFennickResolutionComplete) {
        center->removeObserverNameObject(this, kFennickResolutionComplete, nullptr);
        // A cloud video already has its end time from _cloudAcquisitionCompleted; that first value
        // is kept.
        if (_sessionStartupMetrics.isDictionary() && _sessionStartupMetrics["HXStartupEndAcquisitionKey"].isNull())
            _sessionStartupMetrics.setObjectForKey(now(), "HXStartupEndAcquisitionKey");
        return;
    }
    if (!_sessionStartupMetrics.isDictionary()) return;
    if (name == GXMediaPlayerMediaCued) {
        // The first cue of the session ends the start-up's cue phase; later cues are other items.
        _sessionStartupMetrics.setObjectForKey(now(), "HXStartupEndCueMediaKey");
        _sessionStartupMetrics.setObjectForKey(now(), "HXStartupBeginBufferMediaKey");
        // Removed after the first cue, so a later item of the playlist does not overwrite the
        // times.
        center->removeObserverNameObject(this, GXMediaPlayerMediaCued, nullptr);
        return;
    }
    if (name != GXMediaPlayerBufferSufficientToPlay) return;
    center->removeObserverNameObject(this, GXMediaPlayerBufferSufficientToPlay, nullptr);
    _sessionStartupMetrics.setObjectForKey(now(), "HXStartupEndBufferMediaKey");
    _sessionStartupMetrics.setObjectForKey(now(), "HXStartupEndKey");
    const pf::Value& m = _sessionStartupMetrics;
    auto span = [&m](const char* end, const char* begin) { return m[end].doubleValue() - m[begin].doubleValue(); };
    // The new dictionary is built in full from the old one before it is assigned, so m still
    // refers to the raw times while the spans are worked out. Afterwards the raw times are gone.
    _sessionStartupMetrics = pf::Value::dictionary({
        {"total", span("HXStartupEndKey", "HXStartupBeginKey")},
        {"acquisition", span("HXStartupEndAcquisitionKey", "HXStartupBeginAcquisitionKey")},
        {"cue", span("HXStartupEndCueMediaKey", "HXStartupBeginCueMediaKey")},
        {"buffer", span("HXStartupEndBufferMediaKey", "HXStartupBeginBufferMediaKey")},
    });
    _sessionStartupMetricsAvailable = true;
    _KRXLog(5, kLog, "PERF:  Olvent Startup:\n%@", _sessionStartupMetrics);
}

void HNOlventAgent::_videoMetadataChanged(pf::Notification*) { post("metaDataChanged"); }

void HNOlventAgent::_videoPlaybackTimeSkipped(pf::Notification*) { _postForCurrentAsset("timeJumped"); }

void HNOlventAgent::_videoPlaybackPreviousAction(pf::Notification*) { post("userPrevious"); }

void HNOlventAgent::_videoPlaybackNextAction(pf::Notification*) { post("userNext"); }

void HNOlventAgent::_videoAccessLogChanged(pf::Notification*) { _postForCurrentAsset("accessLogChanged"); }

// Differs from _postForCurrentAsset in dropping the event when the item has no ID: with several
// items queued, the sender could not tell which one finished.
void HNOlventAgent::_playlistItemHitEnd(pf::Notification*) {
    pf::Value payload = uuidPayload(_videoPlayer ? _videoPlayer->media() : nullptr);
    if (payload.isNull()) {
        _KRXLog(5, kLog, "!!!Olvent-Playlist HIT END (no UUID)!!!");
        return;
    }
    post("itemPlayedToEnd", payload);
}

void HNOlventAgent::_videoPlayerItemRemoved(pf::Notification* notification) {
    pf::Ref<HNOlventAgent> keepAlive(this);
    // The ID comes with the notification, since the removed item can no longer be asked for
    // through the player.
    const pf::Value& previous = notification->userInfo()["PreviousUUID"];
    if (previous.isString())
        post("itemRemoved", pf::Value::dictionary({{"uuid", previous}}));
    else
        _KRXLog(5, kLog, "!!!Olvent-Playlist REMOVED (no UUID)!!!");
    // Done whether or not the removed item had an ID.
    if (_videoPlayer) _videoPlayer->purgeTrackList();
}

// Finds the same labelled screen as _presentationController but by the interface for suspending
// and resuming. The pointer is a bare one into the controller stack: use it at once and do not
// keep it.
HNOlventSuspendablePresentation* HNOlventAgent::_presentationScreen() const {
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return nullptr;
    auto labelled = stack->controllersLabeled(kHNOlventPresentationControllerLabel);
    for (auto it = labelled.rbegin(); it != labelled.rend(); ++it)
        if (auto* presentation = dynamic_cast<HNOlventSuspendablePresentation*>(it->get())) return presentation;
    return nullptr;
}

// MARK: Cloud acquisition

int32_t HNOlventAgent::_startCloudVideo(const pf::Value& parameters) {
    // First half of a cloud start: builds the offer and sends it to the store. Nothing plays until
    // _cloudAcquisitionCompleted gets the item, so the parameters travel along in the completion.
    pf::Ref<pf::Error> error;
    auto offer = _offerForParametersError(parameters, &error);
    if (error || !offer) {
        _KRXLog(5, kLog, "Olvent could not create offer");
        return statusOf(error);
    }
    if (_sessionStartupMetrics.isDictionary()) _sessionStartupMetrics.setObjectForKey(now(), "HXStartupBeginAcquisitionKey");
    _KRXLog(5, kLog, "Olvent-Video acquire *cloud* video");
    // Every request gets its own number. If request 4 is pending when a new cloud video starts,
    // cancelling raises the count to 5 and this line to 6, so the answer to 4 no longer matches.
    const uint64_t generation = ++_cloudRequestGeneration;
    pf::Weak<HNOlventAgent> weakThis(this);
    _currentRequestToken = KRXCloudDataClient::cloudDataClient()->acquireWithPropertiesCompletionBlock(
        offer, [weakThis, generation, parameters](int32_t status, const pf::Value&, const pf::Value& items) {
            if (auto self = weakThis.strongRef()) self->_cloudAcquisitionCompleted(generation, status, items, parameters);
        });
    return kOlventStatusSuccess;
}

// The order matters to the sender: it hears the reason first, then that the session is over.
void HNOlventAgent::_reportCloudFailure(const pf::Value& parameters, const pf::Ref<pf::Error>& error) {
    post(kHNOlventEventError, senderPayload(parameters, _errorToDictionary(error)));
    post(kHNOlventEventStopped);
}

void HNOlventAgent::_cloudAcquisitionCompleted(uint64_t generation, int32_t status, const pf::Value& items,
                                               const pf::Value& parameters) {
    pf::Ref<HNOlventAgent> keepAlive(this);
    // Comes before anything is changed. An outdated answer would otherwise clear the token of the
    // newer request, which could then no longer be cancelled.
    if (generation != _cloudRequestGeneration) return;
    _currentRequestToken = nullptr;
    if (_sessionStartupMetrics.isDictionary()) _sessionStartupMetrics.setObjectForKey(now(), "HXStartupEndAcquisitionKey");
    _KRXLog(5, kLog, "### Olvent-Video store request completed");

    if (status == KRXCloudDataClient::kAcquisitionFailed) {
        _KRXForceLog(5, kLog, "### Olvent-Video failed to start *cloud* video");
        post(kHNOlventEventError, senderPayload(parameters));
        return;
    }
    // A cancellation from olventUIStopVideo ends up here: stopping leaves the generation as it is,
    // so the answer is accepted and the sender hears that the session stopped.
    if (status != KRXCloudDataClient::kAcquisitionDone) {
        post(kHNOlventEventStopped);
        return;
    }
    // A missing, empty or non-array answer, and a first entry of another type, all give null and
    // are reported as missing content.
    pf::Ref<KRXDataItem> item = items.isArray() && items.count() > 0 ? items[0].objectValueAs<KRXDataItem>() : nullptr;
    if (!item) {
        // The store's answer by its size only: it carries the user's account and purchase.
        _KRXForceLog(5, kLog, "### Olvent-Video failed to start *cloud* video, no item in store response:  %@",
                     pf::Value(pf::format("status %d, %d items", status, int(items.count()))));
        _reportCloudFailure(parameters, errorWithGXError(kGXErrorNoContent));
        return;
    }

    pf::Ref<pf::Error> ignored;
    // The same parameters passed this check in olventUIStartVideoOutputParams before the request
    // was sent, so the error is not looked at again.
    _videoPlayerPlaybackOptions = _playbackOptionsForParametersError(parameters, &ignored);
    pf::Ref<pf::Error> infoError;
    pf::Value info = _glenvar2InfoForParametersError(parameters, &infoError);
    // The descriptive info is optional: if it cannot be built, the video plays without it. The
    // playback metadata further down is treated the same way.
    if (!infoError)
        for (const auto& [property, value] : info.dictionaryValue()) item->setValueForProperty(value, property);
    // Both properties are set in one transaction, committed with the item's notifications
    // suppressed, so listeners do not react to values that are there for this session.
    item->beginUpdateTransaction();
    item->setValueForProperty(parameters["uuid"], kKRXDataPropertyOlventID);
    item->setValueForProperty(false, kKRXDataPropertyBookmarksEnabled);
    item->commitUpdateTransactionWithOptions(pf::Value::dictionary(
        {{kKRXDataItemSuppressItemUpdatedNotification, true}, {kKRXDataItemSuppressPropertySetNotification, true}}));

    _KRXLog(5, kLog, "Olvent-Video start *cloud* video");
    pf::Ref<GXStreamingMediaAsset> asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
    pf::Ref<pf::Error> metadataError;
    pf::Value metadata = _playbackMetadataForParametersError(parameters, &metadataError);
    if (!metadataError)
        for (const auto& [key, value] : metadata.dictionaryValue()) asset->setPlaybackMetadataValueForKey(value, key);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &HNOlventAgent::_updateStartupMetrics,
                                                                           kFennickResolutionComplete, nullptr);

    pf::Ref<pf::Error> error;
    // From here on the cloud video is handled like one sent by URL. As the sender's start call has
    // long returned, a failure goes out as events instead of a status.
    auto player = GXMediaPlayerManager::sharedInstance()->playerForMediaAsset(pf::IRef<GXMediaAsset>(asset), &error);
    if (!player) {
        // The sender hears it as a start that failed: the session has nothing to play.
        _KRXForceLog(5, kLog, "### Olvent stop on error: %@", pf::Value(error));
        _reportCloudFailure(parameters, error ? error : errorWithGXError(kGXErrorNoContent));
        return;
    }
    if (_sessionStartupMetrics.isDictionary()) _sessionStartupMetrics.setObjectForKey(now(), "HXStartupBeginCueMediaKey");
    _startVideoPlaybackWithPlayerOptions(player, _videoPlayerPlaybackOptions);
}

// MARK: Timed metadata

pf::Value HNOlventAgent::_timedMetadataFromAVTimedMetadata(const pf::Value& items) {
    // Turns metadata items into plain dictionaries that can be sent. Entries of another type are
    // skipped, and empty fields are left out instead of being sent as nulls.
    pf::Value converted = pf::Value::array();
    for (const auto& entry : items.arrayValue()) {
        auto item = entry.objectValueAs<PFMetadataItem>();
        if (!item) continue;
        pf::Value dictionary = pf::Value::dictionary();
        if (!item->key().isNull()) dictionary.setObjectForKey(item->key(), "key");
        if (!item->keySpace().empty()) dictionary.setObjectForKey(item->keySpace(), "keyspace");
        if (!item->locale().empty()) dictionary.setObjectForKey(item->locale(), "locale");
        if (item->time().isValid()) dictionary.setObjectForKey(item->time().dictionaryRepresentation(), "timestamp");
        pf::Value value = item->value();
        if (!value.isNull()) dictionary.setObjectForKey(value, "value");
        // Added last, so an extra attribute named like one of the fields above, "locale" for
        // example, replaces it.
        for (const auto& [key, attribute] : item->extraAttributes().dictionaryValue())
            dictionary.setObjectForKey(attribute, key);
        converted.append(dictionary);
    }
    return converted;
}

// MARK: Playlist

int32_t HNOlventAgent::_restartWithAsset(const pf::IRef<GXMediaAsset>& asset, const pf::Value& options,
                                         bool fromRemainingList) {
    // Gives a running session a new player without going through olventUIStartVideoOutputParams:
    // there is no new interruption check, and the options are the ones handed in. When no player
    // can be had, the sender gets both a stopped event and the status.
    pf::Ref<pf::Error> error;
    auto player = GXMediaPlayerManager::sharedInstance()->playerForMediaAsset(asset, &error);
    if (!player) {
        _KRXForceLog(5, kLog, "### Olvent stop on error: %@", pf::Value(error));
        post(kHNOlventEventStopped);
        return statusOf(error);
    }
    if (fromRemainingList)
        _KRXLog(5, kLog, "Olvent-Playlist CURRENT ASSET CHANGED : %@", pf::Value(asset->externalID().value_or("")));
    // Sent by hand, because the new player's observers are not registered until the next call.
    post("currentItemChanged", uuidPayload(asset).isNull() ? pf::Value::dictionary() : uuidPayload(asset));
    _startVideoPlaybackWithPlayerOptions(player, options);
    return kOlventStatusSuccess;
}

// With a player the item is appended to its list. While the session waits for an item after its
// first one was removed, the item starts a new player instead. In any other situation there is
// nothing to add it to, and kOlventStatusNoPlayer is returned.
int32_t HNOlventAgent::_playlistInsert(const pf::Value& input) {
    const pf::Value& item = input["item"];
    if (!item.isDictionary()) return kOlventStatusBadParameter;
    pf::Ref<pf::Error> error;
    pf::IRef<GXMediaAsset> asset = _assetForParametersError(item, &error);
    if (error) return statusOf(error);
    if (!asset) return kOlventStatusFailed;
    _videoPlaybackEnded = false;
    // The asset by its ID: its description would show the media URL's query.
    _KRXLog(5, kLog, "Olvent-Playlist (Action) INSERT : %@ : %@", item["uuid"],
            pf::Value(asset->assetID().value_or("")));
    if (_videoPlayerWaitingForNextItemState) {
        // Cleared before the restart, so that the waiting timer, should it still fire, stays
        // silent.
        _videoPlayerWaitingForNextItemState = false;
        _KRXLog(5, kLog, "Olvent-Playlist RE-START : %@", item["uuid"]);
        int32_t status = _restartWithAsset(asset, _videoPlayerPlaybackOptions, false);
        // On failure _restartWithAsset has already sent the stopped event; the flag records that
        // the failure has been reported.
        _performFailureReported = status != kOlventStatusSuccess;
        return status;
    }
    if (!_videoPlayer) return kOlventStatusNoPlayer;
    _videoPlayer->appendMediaList({asset});
    return kOlventStatusSuccess;
}

int32_t HNOlventAgent::_playlistRemove(const pf::Value& input) {
    if (!_videoPlayer) {
        _KRXLog(5, kLog, "Olvent-Playlist (Action) REMOVE :  No Player!");
        return kOlventStatusNotFound;
    }
    const std::string& uuid = input["item"]["uuid"].stringValue();
    const auto list = _videoPlayer->trackList();
    long index = -1;
    // Takes the first item with this ID; if the list holds it twice, the later one stays.
    for (size_t i = 0; i < list.size() && index < 0; ++i)
        if (list[i] && list[i]->externalID() == uuid) index = long(i);
    if (index < 0) {
        _KRXLog(5, kLog, "!!!Olvent-Playlist (Action) REMOVE (not found) : %@ @ (%ld)!!!", pf::Value(uuid), index);
        return kOlventStatusNotFound;
    }
    _KRXLog(5, kLog, "Olvent-Playlist (Action) REMOVE : %@ @ (%ld)", pf::Value(uuid), index);
    // With a list of A and B that has not been cued yet, B can simply be removed, while removing A
    // goes through the restart below. Once A has been cued, it too is removed from the running
    // player.
    if (index != 0 || _videoPlayerFirstItemReady) {
        _videoPlayer->removeMedia(list[size_t(index)]);
        return kOlventStatusSuccess;
    }
    return _videoPlayerFirstItemRemovedDuringInitialization();
}

// The player cannot lose the item it is just preparing, so it is stopped and given up. If another
// item is left, a new player starts with it; if not, the session waits a short time for the sender
// to insert one.
int32_t HNOlventAgent::_videoPlayerFirstItemRemovedDuringInitialization() {
    _KRXForceLog(5, kLog, "### Olvent removing current item while player is initializing");
    if (!_videoPlayer || !_videoStarted) return kOlventStatusSuccess;
    auto remaining = _videoPlayer->trackList();
    if (!remaining.empty()) remaining.erase(remaining.begin());
    // Taken out of the member, and its observers removed, before it is stopped: the sender must
    // not hear this as the end of its session.
    pf::Ref<GXMediaPlayer> former = std::move(_videoPlayer);
    _videoPlayer = nullptr;
    _videoStarted = false;
    _stopObservingVideoPlayer(former.get());
    (void)former->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // The start position and date belonged to the removed item.
    pf::Value reduced = pf::Value::dictionary();
    // Just these four keys are carried over, and only when they were set. A later _playlistInsert
    // restarts with this reduced set too.
    for (const char* key : {"failedURLDelegate", "shouldBeginPlaybackImmediately", "muted", "volume"})
        if (!_videoPlayerPlaybackOptions[key].isNull()) reduced.setObjectForKey(_videoPlayerPlaybackOptions[key], key);
    _videoPlayerPlaybackOptions = reduced;
    _updatePlayerStateObserving();

    if (!remaining.empty()) {
        _KRXLog(5, kLog, "Olvent-Playlist RE-START : %@", pf::Value(remaining.front()->externalID().value_or("")));
        return _restartWithAsset(remaining.front(), reduced, true);
    }
    // An insert after 1 second restarts with the new item, and the restart cancels the timer. With
    // no insert for 2.5 seconds, _videoPlayerWaitingForNextItemTimeout tells the sender that
    // playback stopped.
    _videoPlayerWaitingForNextItemState = true;
    if (!_videoPlayerWaitingForNextItemTimer) {
        pf::Weak<HNOlventAgent> weakThis(this);
        _videoPlayerWaitingForNextItemTimer =
            pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(2.5, false, [weakThis](pf::Timer* timer) {
                if (auto self = weakThis.strongRef()) self->_videoPlayerWaitingForNextItemTimeout(timer);
            });
    }
    _KRXLog(5, kLog, "Olvent waiting for next item");
    return kOlventStatusSuccess;
}

void HNOlventAgent::_videoPlayerWaitingForNextItemTimeout(pf::Timer*) {
    if (_videoPlayerWaitingForNextItemTimer) _videoPlayerWaitingForNextItemTimer->invalidate();
    _videoPlayerWaitingForNextItemTimer = nullptr;
    // An insert or a stop has already cleared the flag; the sender is then told nothing.
    if (!_videoPlayerWaitingForNextItemState) return;
    _KRXForceLog(5, kLog, "### Olvent waited too long for item, timed out");
    post(kHNOlventEventStopped);
}

// MARK: Media selection

namespace {

// Null when nothing is chosen or the object is not a selection option, so the caller can leave the
// entry out.
pf::Value selectionEntry(const pf::Ref<pf::Object>& chosen) {
    auto option = pf::dynamicCast<PFMediaSelectionOption>(chosen);
    if (!option) return {};
    return pf::Value::dictionary({{"mediaType", option->mediaType()},
                                  {"languageTag", option->extendedLanguageTag()},
                                  {"name", option->displayName()}});
}

// The option of `options` an entry names: the same media type and language, and the same name
// when the entry gives one.
pf::Ref<pf::Object> optionNamed(const std::vector<pf::Ref<pf::Object>>& options, const pf::Value& entry) {
    // The first match wins. With the English options "English" and "English Commentary", an entry
    // without a name gets the first, and one named "English Commentary" gets the second.
    for (const auto& candidate : options) {
        auto option = pf::dynamicCast<PFMediaSelectionOption>(candidate);
        if (!option || option->mediaType() != entry["mediaType"].stringValue() ||
            option->extendedLanguageTag() != entry["languageTag"].stringValue())
            continue;
        if (entry["name"].isString() && entry["name"].stringValue() != option->displayName()) continue;
        return candidate;
    }
    return nullptr;
}

}  // namespace

// Writes status on failure alone, so the caller has to set it to success beforehand. The audio
// choice comes before the subtitle choice, and null is returned when neither is set.
pf::Value HNOlventAgent::_selectedMediaArray(int32_t* status) const {
    if (!_videoPlayer) {
        *status = kOlventStatusNoPlayer;
        return {};
    }
    pf::Value selection = pf::Value::array();
    for (const auto& chosen : {_videoPlayer->selectedAudioOption(), _videoPlayer->selectedSubtitleOption()}) {
        pf::Value entry = selectionEntry(chosen);
        if (!entry.isNull()) selection.append(entry);
    }
    if (selection.count() == 0) *status = kOlventStatusNotFound;
    return selection.count() ? selection : pf::Value();
}

int32_t HNOlventAgent::_setSelectedMediaArray(const pf::Value& selection) {
    // Checked whole before anything changes, so a bad list leaves the player as it was.
    std::vector<std::pair<pf::Ref<pf::Object>, bool>> picks;  // option, is audio
    for (const auto& entry : selection.arrayValue()) {
        if (!entry.isDictionary() || !entry["mediaType"].isString() || !entry["languageTag"].isString())
            return kOlventStatusWrongType;
        // Audio options are tried first, so an entry that would match in both lists counts as
        // audio. One entry without a match refuses the whole list.
        if (auto audio = optionNamed(_videoPlayer->audioOptions(), entry))
            picks.push_back({audio, true});
        else if (auto subtitle = optionNamed(_videoPlayer->subtitleOptions(), entry))
            picks.push_back({subtitle, false});
        else
            return kOlventStatusNotFound;
    }
    // Applied in the sender's order: of two audio entries, the later one is the choice that
    // remains.
    for (const auto& [option, audio] : picks) {
        if (audio)
            _videoPlayer->setSelectedAudioOption(option);
        else
            _videoPlayer->setSelectedSubtitleOption(option);
    }
    return kOlventStatusSuccess;
}
