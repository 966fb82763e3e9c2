/*
 * Plays a single radio item through its own PFPlayer, driven by a state machine whose handlers do
 * the work and return the next state. Public calls and observer callbacks merely post events;
 * loading moves from the asset's tracks to a player item, then waits for enough buffer before
 * sound starts. Every ending goes through _callCompletionHandlerFinished(), which reports ads,
 * tears down the player, removes the cookie and answers the caller. The machine ignores events
 * posted from inside a handler, so steps that can go on at once call each other directly, and
 * observer callbacks are deferred to the main loop.
 */
#include "radio/service/KRXRadioPlayer.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/HTTPCookieStorageDownloadKey.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <algorithm>

// One item, played once:
//
//   Idle ──Playback requested──▶ Loading asset tracks ──did load──▶ Loading player item
//     │ (no URL)                   │ failed                           │ ready
//     ▼                            ▼                                  ▼
//   Completed ◀──────────────── finish(NO) ◀── failed / stop ── Waiting for sufficient buffer
//       ▲                                                             │ sufficient buffer
//       └── finish(YES) ◀── played to end ── Playing ◀──toggle──▶ Paused
//
// A stop in any state from loading to paused, and a player item that fails while loading,
// waiting or playing, finish with NO. Nothing leaves "Completed state"; events a state has no
// handler for are dropped.

namespace {

constexpr const char* kPlaybackRequestedEvent = "Playback requested event";
constexpr const char* kAssetTracksDidLoadEvent = "Asset tracks did load event";
constexpr const char* kAssetTracksFailedToLoadEvent = "Asset tracks failed to load event";
constexpr const char* kPlayerItemIsReadyToPlayEvent = "Player item is ready to play event";
constexpr const char* kPlayerItemFailedToLoadEvent = "Player item failed to load event";
constexpr const char* kPlayerItemHasSufficientBufferEvent = "Player item has sufficient buffer event";
constexpr const char* kPlayerPlayedToEndEvent = "Player played to end event";
constexpr const char* kTogglePlayPauseRequestedEvent = "Toggle play pause requested event";
constexpr const char* kStopRequestedEvent = "Stop requested event";

constexpr const char* kServiceIdentifier = "com.zelto.vimmera.provider.quenby";
constexpr const char* kTracksKey = "tracks";
constexpr const char* kDigestKey = "SHA1Digest";

// One private context per observed key path of the player item.
int statusContext;
int likelyToKeepUpContext;
int bufferFullContext;

// Looked up on each call and not kept; both users check for null and for the state before they
// touch it.
pf::Ref<GXMediaPlayer> sharedPlayer() { return GXMediaPlayerManager::sharedInstance()->activePlayer(); }

}  // namespace

KRXRadioPlayer::KRXRadioPlayer(pf::Ref<KRXDataItem> radioDataItem) : _radioDataItem(std::move(radioDataItem)) {
    _initializeStateMachine();
}

KRXRadioPlayer::~KRXRadioPlayer() {
    // A player let go while it played takes its observers, its player and its cookie along; the
    // caller gave up on the completion by letting go.
    if (_playerItem) _removeObserversForPlayerItem(_playerItem.get());
    // Drops whatever notification registrations are left, whichever object they were made for.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _removePlaybackObserverIfNeeded();
    if (_player) _player->pause();
    // An asset is held from the start of loading until the finish, so a player that never started,
    // or has already finished, skips this cleanup.
    if (_asset) {
        _asset->cancelLoading();
        if (pf::URL url = _playbackURL()) krx_deleteDownloadKeyCookieForURL(*pf::HTTPCookieStorage::sharedHTTPCookieStorage(), url);
    }
}

// The lock covers just the pointer. The strong reference returned keeps the item alive for the
// caller even if setRadioDataItem() replaces it straight afterwards.
pf::Ref<KRXDataItem> KRXRadioPlayer::radioDataItem() const {
    std::lock_guard lock(_itemMutex);
    return _radioDataItem;
}

void KRXRadioPlayer::setRadioDataItem(pf::Ref<KRXDataItem> item) {
    std::lock_guard lock(_itemMutex);
    _radioDataItem = std::move(item);
}

std::optional<std::string> KRXRadioPlayer::currentState() const { return _stateMachine->currentState(); }

// Serves the two observable keys from their fields, so observers of "progress" and "player" read
// the same values that the setters below announce.
pf::Value KRXRadioPlayer::valueForKey(const std::string& key) const {
    if (key == "progress") return double(_progress);
    if (key == "player") return pf::Value(pf::Ref<pf::Object>(_player));
    return pf::KeyValueObserving::valueForKey(key);
}

void KRXRadioPlayer::_setPlayer(pf::Ref<PFPlayer> player) {
    // Setting the same player again announces nothing, so observers hear of real changes alone.
    if (player == _player) return;
    // The assignment runs inside changeValueForKey() so that the change is announced around it;
    // writing _player directly would leave observers of the key unaware.
    changeValueForKey("player", [&] { _player = std::move(player); });
}

void KRXRadioPlayer::_setProgress(float progress) {
    if (progress == _progress) return;
    changeValueForKey("progress", [&] { _progress = progress; });
}

// ---- The state machine -----------------------------------------------------------------------

void KRXRadioPlayer::_initializeStateMachine() {
    _stateMachine = pf::make<GXStateMachine>(kStateMachineName, kIdleState, true);
    // An event posted while a handler runs is dropped. That is why steps return the following
    // state or call the next step themselves, and never post to move on.
    _stateMachine->setIgnoreRecursiveEvents(true);
    // The machine belongs to the player and its handlers live in the machine, so a strong capture
    // here would form a cycle and the player would never be destroyed.
    pf::Weak<KRXRadioPlayer> weakThis(this);
    // Each handler runs with the player alive; a player already gone keeps the machine where it is.
    auto on = [&](const char* event, std::vector<std::string> states, std::function<std::string(KRXRadioPlayer&)> step) {
        _stateMachine->registerHandlerForEventOnStatesWithBlock(
            event, states,
            [weakThis, step](GXStateMachine& machine, const std::string&, const pf::Value&,
                             const pf::Value&) -> std::optional<std::string> {
                pf::Ref<KRXRadioPlayer> player = weakThis.strongRef();
                if (!player) return machine.currentState();
                return step(*player);
            });
    };

    // The block is taken over here, once the machine has accepted the request. A second play call
    // on a busy player is dropped before this point and so cannot replace the block of the
    // playback under way. An ad is reported as started before its URL is looked at, so an ad
    // without a URL is reported as started and then as failed.
    on(kPlaybackRequestedEvent, {kIdleState}, [](KRXRadioPlayer& player) {
        player._completionHandler = std::move(player._requestedCompletion);
        if (player._isItemAd()) {
            PXAdPolicyEngine_AdStarted(KRXRadioDataClient::_clientBundleID(), player._adIdentifier());
            PXAdServerDidShowAd(player._adIdentifier());
        }
        return player._startLoadingAssetTracks();
    });
    on(kAssetTracksDidLoadEvent, {kLoadingAssetTracksState},
       [](KRXRadioPlayer& player) { return player._startLoadingPlayerItem(); });
    on(kAssetTracksFailedToLoadEvent, {kLoadingAssetTracksState},
       [](KRXRadioPlayer& player) { return player._callCompletionHandlerFinished(false); });
    on(kPlayerItemIsReadyToPlayEvent, {kLoadingPlayerItemState},
       [](KRXRadioPlayer& player) { return player._playerItemIsReady(); });
    on(kPlayerItemHasSufficientBufferEvent, {kWaitingForSufficientBufferState},
       [](KRXRadioPlayer& player) { return player._startPlaying(); });
    // The end counts in the playing state alone; an end notice that arrives after a stop finds the
    // machine completed and is dropped.
    on(kPlayerPlayedToEndEvent, {kPlayingState},
       [](KRXRadioPlayer& player) { return player._callCompletionHandlerFinished(true); });
    // One event serves both directions: the current state decides whether it pauses or resumes.
    // Before playback has begun neither handler matches and the toggle has no effect.
    on(kTogglePlayPauseRequestedEvent, {kPlayingState}, [](KRXRadioPlayer& player) {
        player._player->pause();
        if (player._isItemAd()) PXAdPolicyEngine_AdPaused(KRXRadioDataClient::_clientBundleID(), player._adIdentifier());
        return std::string(kPausedState);
    });
    on(kTogglePlayPauseRequestedEvent, {kPausedState}, [](KRXRadioPlayer& player) {
        player._player->play();
        if (player._isItemAd()) PXAdPolicyEngine_AdResumed(KRXRadioDataClient::_clientBundleID(), player._adIdentifier());
        return std::string(kPlayingState);
    });
    on(kPlayerItemFailedToLoadEvent, {kLoadingPlayerItemState, kWaitingForSufficientBufferState, kPlayingState},
       [](KRXRadioPlayer& player) { return player._callCompletionHandlerFinished(false); });
    // All the working states share this handler, so a stop gives the completion block NO whether
    // anything was heard or not. In the idle and completed states there is nothing to tear down
    // and the event is dropped.
    on(kStopRequestedEvent,
       {kLoadingAssetTracksState, kLoadingPlayerItemState, kWaitingForSufficientBufferState, kPlayingState,
        kPausedState},
       [](KRXRadioPlayer& player) { return player._callCompletionHandlerFinished(false); });
}

void KRXRadioPlayer::playWithCompletionBlock(CompletionHandler completion) {
    // The handlers may run the completion block before postEvent() returns, for instance when the
    // item has no URL. If that block lets go of the last outside reference, this one keeps the
    // player alive until the method is done.
    pf::Ref<KRXRadioPlayer> protectedThis(this);
    _requestedCompletion = std::move(completion);
    _stateMachine->postEvent(kPlaybackRequestedEvent);
    // Outside "Idle state" the request was dropped, and its block with it.
    _requestedCompletion = nullptr;
}

void KRXRadioPlayer::togglePlayPause() {
    pf::Ref<KRXRadioPlayer> protectedThis(this);
    _stateMachine->postEvent(kTogglePlayPauseRequestedEvent);
}

void KRXRadioPlayer::stop() {
    pf::Ref<KRXRadioPlayer> protectedThis(this);
    _stateMachine->postEvent(kStopRequestedEvent);
}

// ---- Loading ---------------------------------------------------------------------------------

std::string KRXRadioPlayer::_startLoadingAssetTracks() {
    pf::URL url = _playbackURL();
    // With no URL the whole finish runs here, so the completion block hears NO before
    // playWithCompletionBlock() returns.
    if (!url) return _callCompletionHandlerFinished(false);
    // The cookie has to be in the storage before the asset below begins to load, so that its
    // requests can carry the key. A refused key is logged and playback is still tried; a key that
    // is not a string is skipped without a log line.
    if (_isItemRedownloadable()) {
        pf::Value key = radioDataItem()->valueForProperty(kKRXDataPropertyDownloadKey);
        // The store's key goes only with the store's own https hosts; the cookie call refuses others.
        if (key.isString() &&
            !krx_setDownloadKeyCookieWithURLDownloadKey(*pf::HTTPCookieStorage::sharedHTTPCookieStorage(), url,
                                                        key.stringValue()))
            _KRXLog(4, kKRXRadioLogComponent, "Radio preview played without its download key: [%@://%@%@] is no store host.",
                    url.scheme(), url.host(), url.path());
    }
    pf::Value options = pf::Value::dictionary(
        {{PFURLAssetPreferPreciseDurationAndTimingKey, false},
         {PFURLAssetAlternativeConfigurationOptionsKey, pf::Value::dictionary({{"ServiceIdentifier", kServiceIdentifier}})}});
    _asset = PFURLAsset::URLAssetWithURLOptions(url, options);
    pf::Weak<KRXRadioPlayer> weakThis(this);
    // The load's answer is moved to the main thread before it touches the player. Both blocks hold
    // the player weakly, so a slow load does not keep an abandoned player alive.
    _asset->loadValuesAsynchronouslyForKeysCompletionHandler({kTracksKey}, [weakThis] {
        KRXPerformBlockOnMainThread([weakThis] {
            if (pf::Ref<KRXRadioPlayer> player = weakThis.strongRef()) player->_assetTracksDidFinishLoading();
        });
    });
    return kLoadingAssetTracksState;
}

void KRXRadioPlayer::_assetTracksDidFinishLoading() {
    // A finished player has let its asset go.
    if (!_asset) return;
    pf::Ref<pf::Error> error;
    // The answer says only that loading ended, so the key's status decides between going on and
    // finishing with NO.
    if (_asset->statusOfValueForKeyError(kTracksKey, &error) == PFKeyValueStatusLoaded) {
        _stateMachine->postEvent(kAssetTracksDidLoadEvent);
        return;
    }
    _KRXLog(5, kKRXRadioLogComponent, "Radio preview tracks failed to load: %@", error);
    _stateMachine->postEventWithContext(kAssetTracksFailedToLoadEvent, pf::Value(pf::Ref<pf::Object>(error)));
}

std::string KRXRadioPlayer::_startLoadingPlayerItem() {
    auto item = PFPlayerItem::playerItemWithAsset(_asset);
    item->setServiceIdentifier(kServiceIdentifier);
    // Observers go on before the player is made, so that a status change set off by attaching the
    // item is not missed.
    _addObserversForPlayerItem(item.get());
    _playerItem = item;
    _setPlayer(PFPlayer::playerWithPlayerItem(item));
    // The player rests at the end of the item; the end notification, not the player's own action,
    // is what finishes the playback.
    _player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    // An item that is ready by now may report no further status change, so waiting for one could
    // hang. If a change is still queued, its ready event arrives in a later state and is dropped.
    if (_isPlayerItemReadyToPlay()) return _playerItemIsReady();
    return kLoadingPlayerItemState;
}

std::string KRXRadioPlayer::_playerItemIsReady() {
    _addPlaybackObserver();
    return _startPlayingIfPlayerHasSufficientBuffer();
}

void KRXRadioPlayer::_addPlaybackObserver() {
    // Clears an earlier observer first, so at most one is registered with the player.
    _removePlaybackObserverIfNeeded();
    // The duration is read now that the item is ready. An indefinite one is stored as 0, and the
    // block below then leaves progress untouched and avoids dividing by zero.
    pf::MediaTime duration = _playerItem->duration();
    _itemDuration = duration.isNumeric() ? duration.seconds() : 0;
    pf::Weak<KRXRadioPlayer> weakThis(this);
    // 200/1000 makes the interval a fifth of a second. With a 30 second item, a time of 7.5 sets
    // progress to 0.25, and a time of 30.1 is clamped to 1.
    _playbackObserver = _player->addPeriodicTimeObserverForIntervalQueueUsingBlock(
        pf::MediaTime::make(200, 1000), pf::DispatchQueue::main(), [weakThis](pf::MediaTime time) {
            pf::Ref<KRXRadioPlayer> player = weakThis.strongRef();
            if (!player || !time.isNumeric() || player->_itemDuration <= 0) return;
            // The last observation may come a little past the item's stated end.
            player->_setProgress(float(std::clamp(time.seconds() / player->_itemDuration, 0.0, 1.0)));
        });
}

void KRXRadioPlayer::_removePlaybackObserverIfNeeded() {
    if (!_playbackObserver) return;
    // The token belongs to the player that issued it, so this has to run while _player still
    // points there; the finish therefore calls it before _setPlayer(nullptr).
    if (_player) _player->removeTimeObserver(_playbackObserver);
    _playbackObserver = nullptr;
}

// Buffer flags that were already set would bring no later change, so they are checked here before
// the machine settles into waiting.
std::string KRXRadioPlayer::_startPlayingIfPlayerHasSufficientBuffer() {
    if (_doesPlayerItemHaveSufficientBuffer()) return _startPlaying();
    return kWaitingForSufficientBufferState;
}

std::string KRXRadioPlayer::_startPlaying() {
    // The shared player is paused first so that the two are not heard together. One that is not
    // playing is left as it is.
    if (pf::Ref<GXMediaPlayer> shared = sharedPlayer(); shared && shared->playerState() == kGXMediaPlayerStatePlaying)
        shared->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    _player->play();
    return kPlayingState;
}

// ---- Finishing -------------------------------------------------------------------------------

std::string KRXRadioPlayer::_callCompletionHandlerFinished(bool finished) {
    // The completion block called near the end may drop the last outside reference, while this
    // method and the machine still have work to do.
    pf::Ref<KRXRadioPlayer> protectedThis(this);
    // The URL is worked out once, up front, and used for both the ad report and the cookie
    // removal.
    pf::URL url = _playbackURL();
    if (_isItemAd()) {
        std::string adIdentifier = _adIdentifier();
        std::string bundle = KRXRadioDataClient::_clientBundleID();
        // Pairs with PXAdServerDidShowAd() from the playback request, and is sent however the ad
        // ended.
        PXAdServerDidHideAd(adIdentifier);
        pf::Value playbackURL = url ? pf::Value(url.absoluteString()) : pf::Value();
        if (finished && _asset) {
            // The digest loads on its own after the player has let the asset go; the asset
            // lives until its answer.
            pf::Ref<PFURLAsset> asset = _asset;
            // The block captures copies of everything it reports and not the player, which may be
            // gone by the time the digest arrives. An ad heard to its end is still reported as
            // failed if its digest does not load.
            asset->loadValuesAsynchronouslyForKeysCompletionHandler({kDigestKey}, [asset, bundle, adIdentifier, playbackURL] {
                if (asset->statusOfValueForKeyError(kDigestKey) == PFKeyValueStatusLoaded)
                    PXAdPolicyEngine_AdFinished(bundle, adIdentifier, asset->valueForKey(kDigestKey));
                else
                    PXAdPolicyEngine_AdFailed(bundle, adIdentifier, playbackURL);
            });
        } else {
            // An ad that was stopped or failed to load is reported at once, with its URL, or null
            // when it has none.
            PXAdPolicyEngine_AdFailed(bundle, adIdentifier, playbackURL);
        }
    }

    // Teardown goes from the outside in: silence the player, take off its time observer, announce
    // the null player, then unhook the item's observers while the item is still held.
    if (_player) _player->pause();
    _removePlaybackObserverIfNeeded();
    _setPlayer(nullptr);
    if (_playerItem) _removeObserversForPlayerItem(_playerItem.get());
    _playerItem = nullptr;
    // Only the tracks' load is cancelled: an ad's digest is still on its way.
    if (_asset && !(finished && _isItemAd())) _asset->cancelLoading();
    // With the asset gone, a tracks answer already queued for the main thread finds nothing to act
    // on.
    _asset = nullptr;
    // Done for any item with a URL, not just redownloads, so no separate record of whether a
    // cookie was set is needed.
    if (url) krx_deleteDownloadKeyCookieForURL(*pf::HTTPCookieStorage::sharedHTTPCookieStorage(), url);

    // Runs after this player has gone quiet. A shared player is started again only from its paused
    // state; one that has been stopped or has moved on meanwhile is left alone.
    if (_resumeActivePlayerPlayback) {
        if (pf::Ref<GXMediaPlayer> shared = sharedPlayer(); shared && shared->playerState() == kGXMediaPlayerStatePaused)
            shared->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    }
    // The block is moved out and the field cleared before the call, so it runs once at most. It
    // runs while the machine is still inside the handler, before the completed state is entered,
    // so a stop() or toggle made from the block on this same player is dropped.
    if (CompletionHandler completion = std::move(_completionHandler)) {
        _completionHandler = nullptr;
        completion(finished);
    }
    return kCompletedState;
}

// ---- Observing the player item ---------------------------------------------------------------

void KRXRadioPlayer::_addObserversForPlayerItem(PFPlayerItem* item) {
    pf::IWeak<pf::KeyValueObserver> self(this);
    // The observers ask for no old or new values; the steps they lead to read the item's current
    // state instead.
    item->addObserverForKeyPathOptionsContext(self, "status", 0, &statusContext);
    item->addObserverForKeyPathOptionsContext(self, "playbackLikelyToKeepUp", 0, &likelyToKeepUpContext);
    item->addObserverForKeyPathOptionsContext(self, "playbackBufferFull", 0, &bufferFullContext);
    // Registered for this one item, so the end of some other player's item does not finish this
    // playback.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioPlayer::_playerItemDidPlayToEndTime, PFPlayerItemDidPlayToEndTimeNotification, item);
}

// Must mirror _addObserversForPlayerItem(): the same key paths with the same contexts. Both
// callers first check that _playerItem is set, and the finish clears it afterwards, so the
// destructor does not remove the observers a second time.
void KRXRadioPlayer::_removeObserversForPlayerItem(PFPlayerItem* item) {
    item->removeObserverForKeyPathContext(this, "status", &statusContext);
    item->removeObserverForKeyPathContext(this, "playbackLikelyToKeepUp", &likelyToKeepUpContext);
    item->removeObserverForKeyPathContext(this, "playbackBufferFull", &bufferFullContext);
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, PFPlayerItemDidPlayToEndTimeNotification, item);
}

void KRXRadioPlayer::observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value&,
                                                                 void* context) {
    // The context's address alone tells which key path changed; the path and the change values are
    // not looked at. An unknown context is ignored.
    void (KRXRadioPlayer::*step)() = nullptr;
    if (context == &statusContext) step = &KRXRadioPlayer::_playerItemStatusDidChange;
    else if (context == &likelyToKeepUpContext) step = &KRXRadioPlayer::_playerItemPlaybackLikelyToKeepUpDidChange;
    else if (context == &bufferFullContext) step = &KRXRadioPlayer::_playerItemPlaybackBufferFullDidChange;
    if (!step) return;
    // Heard later on the main loop, never from inside a handler (where the machine drops posts).
    pf::Weak<KRXRadioPlayer> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis, step] {
        if (pf::Ref<KRXRadioPlayer> player = weakThis.strongRef()) (player.get()->*step)();
    });
}

void KRXRadioPlayer::_playerItemStatusDidChange() {
    // This runs later than the change it answers, and the finish may have come in between; a
    // cleared item means there is nothing left to report.
    if (!_playerItem) return;
    // The status is read now, not taken from the change, so a status other than ready or failed
    // posts nothing.
    if (_playerItem->status() == PFPlayerItemStatusReadyToPlay)
        _stateMachine->postEvent(kPlayerItemIsReadyToPlayEvent);
    else if (_playerItem->status() == PFPlayerItemStatusFailed)
        _stateMachine->postEvent(kPlayerItemFailedToLoadEvent);
}

void KRXRadioPlayer::_playerItemPlaybackLikelyToKeepUpDidChange() {
    // A change to false posts nothing: running low on buffer does not move a playing item back to
    // waiting.
    if (_playerItem && _playerItem->isPlaybackLikelyToKeepUp())
        _stateMachine->postEvent(kPlayerItemHasSufficientBufferEvent);
}

void KRXRadioPlayer::_playerItemPlaybackBufferFullDidChange() {
    // Posts the same event as the likely-to-keep-up change. Whichever comes first starts playback;
    // the other then arrives in the playing state, which has no handler for it.
    if (_playerItem && _playerItem->isPlaybackBufferFull()) _stateMachine->postEvent(kPlayerItemHasSufficientBufferEvent);
}

void KRXRadioPlayer::_playerItemDidPlayToEndTime(pf::Notification*) {
    // Takes the same deferred, weakly held route as the observed key paths, so the end event is
    // not posted from inside a running handler.
    pf::Weak<KRXRadioPlayer> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        if (pf::Ref<KRXRadioPlayer> player = weakThis.strongRef())
            player->_stateMachine->postEvent(kPlayerPlayedToEndEvent);
    });
}

// ---- The item --------------------------------------------------------------------------------

bool KRXRadioPlayer::_isItemRedownloadable() const {
    pf::Ref<KRXDataItem> item = radioDataItem();
    return item && item->valueForProperty(kKRXDataPropertyOfferType).stringValue() == kKRXDataPropertyOfferTypeRedownload;
}

// Goes by the item's property and not its class, whereas _adData() goes by the class; an item
// flagged as an ad that is no KRXRadioAdItem therefore has null ad data.
bool KRXRadioPlayer::_isItemAd() const {
    pf::Ref<KRXDataItem> item = radioDataItem();
    return item && item->valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue();
}

pf::Value KRXRadioPlayer::_adData() const {
    auto* ad = pf::dynamicCast<KRXRadioAdItem>(radioDataItem().get());
    return ad ? ad->adData() : pf::Value();
}

std::string KRXRadioPlayer::_adIdentifier() const { return PXAdData_AdIdentifier(_adData()); }

pf::URL KRXRadioPlayer::_playbackURL() const {
    pf::Ref<KRXDataItem> item = radioDataItem();
    if (!item) return {};
    // A redownload plays from its media item URL, anything else from its preview URL.
    const char* property = _isItemRedownloadable() ? kKRXDataPropertyMediaItemPlaybackURL : kKRXDataPropertyPreviewURL;
    pf::Value text = item->valueForProperty(property);
    // A missing or non-string property gives an empty URL, which ends the playback with NO as soon
    // as it is requested.
    return text.isString() ? pf::URL::URLWithString(text.stringValue()) : pf::URL();
}

bool KRXRadioPlayer::_isPlayerItemReadyToPlay() const {
    return _playerItem && _playerItem->status() == PFPlayerItemStatusReadyToPlay;
}

bool KRXRadioPlayer::_doesPlayerItemHaveSufficientBuffer() const {
    // A full buffer counts as enough even when the item does not expect to keep up: no more can be
    // loaded until some is played, so waiting longer could go on for ever.
    return _playerItem && (_playerItem->isPlaybackLikelyToKeepUp() || _playerItem->isPlaybackBufferFull());
}
