/*
 * Drives playback by posting events to a state machine. Setters and transport calls pack their
 * arguments into a userInfo dictionary, and those that report failure read the result from the
 * machine's state after the post. Getters answer from the playlist, from cached times or, during
 * fast trick play, from a separate trick-play player. Chapter skips compute a target and leave the
 * kind of seek to postChapterSeek. Periodic metadata is found by mapping a type number to an ID3
 * frame and searching the current item's timed metadata for it.
 */
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/engine/KRXPlayerMediaTime.h"
#include "media/model/GXChapterUtilities.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/HNAVPlayerRates.h"
#include "media/player/HNAVPlayerStateMachine.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "media/trickplay/HNVideoVisualControl.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <cmath>

namespace S = HNAVState;
namespace E = HNAVEvent;

namespace {

constexpr int32_t kGXErrorRemoteMediaLoading = 361;
constexpr int64_t kOSStatusBadParameter = -50;
constexpr double kAudioChapterSeekDelay = 0.25;
// Ticks per second for scene times, which keeps them to the microsecond.
constexpr double kSceneTimescale = 1000000;
constexpr const char* kUnskippableRangesKey = "UnskippableRanges";

// The events of the requested player states 1 and 3 to 15; null where nothing is posted.
const char* eventForRequestedState(int32_t state) {
    static const char* const events[kGXMediaPlayerStateCount] = {
        nullptr,         E::Pause,        nullptr,         E::Play,
        E::FFW1,         E::FFW2,         E::FFW3,         E::Rewind1,
        E::Rewind2,      E::Rewind3,      E::SlowForward1, E::SlowForward2,
        E::SlowForward3, E::SlowRewind1,  E::SlowRewind2,  E::SlowRewind3,
    };
    // States outside the table also give null, so the index stays within its bounds.
    return state >= 0 && state < kGXMediaPlayerStateCount ? events[state] : nullptr;
}

// Covers the fast-forward and rewind states alone. Slow motion is not among them, so rate() reads
// the main player there.
bool isTrickPlayPlayerState(const std::string& state) {
    for (const char* s : {S::FFW1TrickPlayPlayer, S::FFW2TrickPlayPlayer, S::FFW3TrickPlayPlayer,
                          S::Rewind1TrickPlayPlayer, S::Rewind2TrickPlayPlayer, S::Rewind3TrickPlayPlayer})
        if (state == s) return true;
    return false;
}

pf::Value timeValue(const pf::MediaTime& time) { return time.dictionaryRepresentation(); }

pf::Value assetValue(const pf::IRef<GXMediaAsset>& asset) { return pf::Value(asset.object()); }

pf::Value assetsValue(const GXMediaPlayer::AssetList& list) {
    pf::Value array = pf::Value::array();
    for (const auto& asset : list) array.append(assetValue(asset));
    return array;
}

bool containsType(const std::vector<pf::Ref<GXMediaType>>& types, const pf::Ref<GXMediaType>& type) {
    for (const auto& t : types)
        if (t == type) return true;
    return false;
}

pf::Value rangesValue(const std::vector<pf::MediaTimeRange>& ranges) {
    pf::Value array = pf::Value::array();
    for (const auto& range : ranges)
        array.append(pf::Value::dictionary(
            {{"start", pf::Value(range.start.seconds())}, {"duration", pf::Value(range.duration.seconds())}}));
    return array;
}

// Assets without an id are never the same asset by id.
bool sameAssetID(const GXMediaAsset& a, const GXMediaAsset& b) {
    std::optional<std::string> id = a.assetID();
    return id && id == b.assetID();
}

}  // namespace

// Construction and teardown.

std::vector<pf::Ref<GXMediaType>> HNAVPlayer::contentTypesOfClass() {
    using T = GXMediaType;
    return {T::movie(), T::moviePreview(), T::musicVideo(), T::musicVideoPreview(), T::TVShow(),
            T::TVShowPreview(), T::lumoraU(), T::movieTrailer(), T::ytVideo(), T::storeRentalMovie(),
            T::storeRentalTVShow(), T::demoRentalMovie(), T::podcast(), T::audioBook(), T::streamingPodcast(),
            T::song(), T::songPreview(), T::radioStation(), T::syncedInternetRadioStation(),
            T::internetRadioStation(), T::streamingVideo(), T::liveVideo(), T::videoClip()};
}

double HNAVPlayer::fastSpeedLevel1() { return HNAVPlayerRates::fastSpeedLevel1(); }
double HNAVPlayer::fastSpeedLevel2() { return HNAVPlayerRates::fastSpeedLevel2(); }
double HNAVPlayer::fastSpeedLevel3() { return HNAVPlayerRates::fastSpeedLevel3(); }
double HNAVPlayer::slowSpeedLevel1() { return HNAVPlayerRates::slowSpeedLevel1(); }
double HNAVPlayer::slowSpeedLevel2() { return HNAVPlayerRates::slowSpeedLevel2(); }
double HNAVPlayer::slowSpeedLevel3() { return HNAVPlayerRates::slowSpeedLevel3(); }

HNAVPlayer::HNAVPlayer()
    : _stateMachine(pf::make<GXStateMachine>(kHNAVPlayerStateMachineName, S::Uninitialized, true)),
      _lookaheadStateMachine(pf::make<GXStateMachine>(kHNAVPlayerLookaheadStateMachineName,
                                                      kHNAVPlayerLookaheadIdleState, true)),
      _kvoRegistry(pf::make<GXKeyValueObservingRegistry>()),
      _cachedDuration(pf::MediaTime::zero()),
      _cachedPlayerTimeValue(pf::MediaTime::zero()),
      _timeBeingSeekedToValue(pf::MediaTime::zero()),
      _forwardPlaybackEndTime(pf::MediaTime::invalid()),
      _reversePlaybackEndTime(pf::MediaTime::invalid()),
      _aggregateBufferedRange(pf::MediaTimeRange::zero()),
      _cachedBufferedRange(pf::MediaTimeRange::zero()),
      _lastGoodSeekableRange(pf::MediaTimeRange::zero()) {
    // These preferences are read once, at construction; a later change reaches players created
    // after it.
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    _forceLiveStreaming = preferences->boolForKeyDefaultValue("ForceLiveStreaming", false);
    _shouldUseWorkaroundForStalledDownload =
        preferences->boolForKeyDefaultValue("ShouldUseWorkaroundForStalledDownload", false);

    // The player owns the registry and the registry owns this handler, so a strong capture would
    // form a cycle and the destructor would not run.
    pf::Weak<HNAVPlayer> weakSelf(this);
    _kvoRegistry->registerObserverOfObjectForKeyPathHandler(
        this, pf::AudioSession::sharedInstance().get(), "audioFormats", [weakSelf](const pf::Value&) {
            if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_audioFormatsDidChange();
        });
}

HNAVPlayer::~HNAVPlayer() {
    // Raised before anything is torn down, so that code reached by the steps below can tell that
    // the player is going away.
    _deallocating = true;
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    GXStateMachine::deregisterStateMachine(_stateMachine);
    GXStateMachine::deregisterStateMachine(_lookaheadStateMachine);
    _kvoRegistry->unregisterAll();
    // Sources of callbacks are cut off before the chapters, the item and the players are dropped.
    // A timer left valid could fire for a player that no longer exists.
    for (pf::Timer* timer : {_seekDelayTimer.get(), _unexpectedZeroRateTimer.get(), _quilsDownloadStalledTimerRef.get(),
                             _daapTickleTimer.get(), _queuePrimeTimer.get()})
        if (timer) timer->invalidate();
    _setChapters({});
    _setPlayerItem(nullptr);
    _disposePlayer();
    _dropDummyPlayer();
}

void HNAVPlayer::_initializeStateMachines() {
    // The machine receives a weak reference to its operations because the player already owns the
    // machine. The constructor merely creates both machines; their setup happens here.
    HNAVPlayerStateMachine::_initializeStateMachine(_stateMachine, pf::IWeak<HNAVPlayerMachineOperations>(this));
    _initializeLookaheadStateMachine(_lookaheadStateMachine);
}

void HNAVPlayer::postEvent(const char* event, pf::Value userInfo) {
    _stateMachine->postEventWithContextUserInfo(event, pf::Value(), std::move(userInfo));
}

std::string HNAVPlayer::currentState() const { return _stateMachine->currentState().value_or(""); }

// Track list.

bool HNAVPlayer::setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                             pf::Ref<pf::Error>* error) {
    _mediaCollection = collection;
    // A null collection turns into an empty list, and the event posted for that carries the index
    // without a track list.
    return setMediaAtIndexInTrackList(index, collection ? collection->mediaAssets() : AssetList{}, error);
}

bool HNAVPlayer::setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    // Handling an event can release the last outside reference to the player. This local one keeps
    // the object alive until the method has finished reading its own state; the other methods with
    // a protectedThis do it for the same reason.
    pf::Ref<HNAVPlayer> protectedThis(this);
    pf::IRef<GXMediaAsset> current = media();
    // For these two kinds of asset, setting the item that is already current is a successful
    // no-op: no event is posted and the new list is not taken over. The comparison is by asset ID,
    // so an item without one takes the normal path.
    if (current && (GXMediaUtilities::isFennickMediaAsset(*current) || GXMediaUtilities::isGlenvar2Asset(*current))) {
        pf::IRef<GXMediaAsset> entry = index >= 0 && index < int64_t(list.size()) ? list[size_t(index)] : nullptr;
        if (entry && sameAssetID(*entry, *current)) {
            _KRXLog(4, kKRXSystemLog,
                    "HNAVPlayer: setMediaAtIndex:inTrackList:error: - Setting the same media at index. Returning.");
            return true;
        }
    }
    pf::Value userInfo = pf::Value::dictionary({{HNMediaIndexKey, pf::Value(index)}});
    if (!list.empty()) userInfo.setObjectForKey(assetsValue(list), HNTrackListKey);
    postEvent(E::SetMedia, std::move(userInfo));
    // The outcome is read from the state right after the post, and NoContentError is the one state
    // treated as failure. The error is filled in first, then the machine is reset.
    if (currentState() != S::NoContentError) return true;
    if (error) *error = errorWithGXError(kGXErrorNoContent);
    postEvent(E::StopAndReset);
    return false;
}

void HNAVPlayer::setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& list) {
    if (list.empty()) return;
    // The new tracks are given directly, so the collection set earlier no longer describes the
    // track list.
    _mediaCollection = nullptr;
    postEvent(E::ReplaceTracklist, pf::Value::dictionary({{HNTrackListKey, assetsValue(list)}}));
}

void HNAVPlayer::appendMediaToSlidingWindow(const pf::Value& asset) {
    if (asset.isNull() || !_playlistRef || mediaIndex() == 0) return;
    // The single asset is wrapped in an array because the conversion works on lists; a value that
    // is no asset gives an empty result and is ignored.
    HNAVPlaylist::MediaList assets = HNAVPlaylist::assetsOfValue(pf::Value::array({asset}));
    if (!assets.empty()) _playlistRef->appendMediaToSlidingWindow(assets.front());
}

void HNAVPlayer::appendMediaList(const AssetList& list) {
    if (_playlistRef) _playlistRef->appendMediaList(list);
    if (uint64_t(mediaIndex() + 1) >= uint64_t(trackList().size())) refreshLookaheadItem();
}

void HNAVPlayer::insertMediaAtIndex(const pf::IRef<GXMediaAsset>& asset, int64_t index) {
    if (_playlistRef) _playlistRef->insertMediaAtIndex(asset, index);
    // Only the slot right behind the current item decides what plays next. With item 4 playing, an
    // insertion at 5 refreshes the lookahead, while one at 7 does not.
    if (index == mediaIndex() + 1) refreshLookaheadItem();
}

void HNAVPlayer::removeMedia(const pf::IRef<GXMediaAsset>& asset) {
    if (!_playlistRef || !asset) return;
    pf::Ref<HNAVPlayer> protectedThis(this);
    pf::IRef<GXMediaAsset> current = media();
    // Removing the current item means moving on to the next one. The delegate is not asked, so it
    // cannot hold playback on an item that has to go.
    if (current && sameAssetID(*current, *asset)) {
        _KRXForceLog(5, "Olvent", "### Remove Current Media");
        _nextMediaAskingDelegate(false);
        return;
    }
    _KRXForceLog(5, "Olvent", "### Remove lookahead");
    _playlistRef->removeMedia(asset);
    // The removed item may have been the one prepared to play next, so the lookahead is worked out
    // again after the playlist has changed.
    refreshLookaheadItem();
    std::optional<std::string> externalID = asset->externalID();
    // Listeners identify the removed item by its external ID; without one the removal is complete
    // but is not announced.
    if (!externalID) return;
    pf::Value userInfo = pf::Value::dictionary({{"PreviousUUID", pf::Value(*externalID)}});
    // The closure holds a strong reference, so the sender still exists when the main thread gets
    // round to posting.
    auto post = [protectedThis, userInfo] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMediaPlayerPlaylistAssetRemoved, protectedThis.get(), userInfo);
    };
    if (pf::Thread::isMainThread())
        post();
    else
        pf::RunLoop::performOnMainThread(post);
}

void HNAVPlayer::purgeTrackList() {
    if (_playlistRef) _playlistRef->purgeTrackList();
}

pf::IRef<GXMediaAsset> HNAVPlayer::media() const { return _playlistRef ? _playlistRef->currentMedia() : nullptr; }
pf::IRef<GXMediaAsset> HNAVPlayer::upNextMedia() const { return _playlistRef ? _playlistRef->nextMedia() : nullptr; }
GXMediaPlayer::AssetList HNAVPlayer::trackList() const { return _playlistRef ? _playlistRef->mediaList() : AssetList{}; }
// Without a playlist the index is 0, the same as for a first item. Callers that need to know
// whether anything is current have to look at media().
int64_t HNAVPlayer::mediaIndex() const { return _playlistRef ? _playlistRef->mediaIndex() : 0; }

void HNAVPlayer::_setPlaylist(pf::Ref<HNAVPlaylist> playlist) { _playlistRef = std::move(playlist); }

bool HNAVPlayer::cueMediaWithError(pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    pf::Ref<HNAVPlayer> protectedThis(this);
    postEvent(E::CueMedia);
    std::string state = currentState();
    // The two failure states map to their own error codes, and every other state counts as success
    // with code 0.
    int32_t code = state == S::RemoteMediaLoadingError ? kGXErrorRemoteMediaLoading
                   : state == S::NoContentError        ? kGXErrorNoContent
                                                       : 0;
    if (!code) return true;
    if (error) *error = errorWithGXError(code);
    // The reset takes the delayed route here, whereas setMediaAtIndexInTrackList posts it in
    // place.
    _postDelayedEvent(E::StopAndReset);
    return false;
}

void HNAVPlayer::_nextMediaAskingDelegate(bool askDelegate) {
    pf::Ref<HNAVPlayer> protectedThis(this);
    // The delegate can veto a skip just when it is asked; removeMedia passes false to go round the
    // veto.
    if (askDelegate && !delegateAllowsEvent("SkipNext")) return;
    postEvent(E::NextMedia);
}

// Transport.

bool HNAVPlayer::setStateWithError(int32_t state, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    if (state < 0 || state >= kGXMediaPlayerStateCount) {
        if (error) *error = pf::Error::errorWithDomainCodeUserInfo(pf::PFOSStatusErrorDomain, kOSStatusBadParameter, {});
        return false;
    }
    pf::Ref<HNAVPlayer> protectedThis(this);
    // Stopping is accepted whatever state the machine is in, so it comes before the refusals
    // below. It returns early and enqueues no transport activity notification.
    if (state == kGXMediaPlayerStateStopped) {
        postEvent(E::StopAndReset);
        return true;
    }
    // The machine has no handler for a transport request before media is set or after it
    // failed; answering YES there would report a request that went nowhere as done.
    std::string machineState = currentState();
    int32_t refusal = 0;
    if (machineState == S::Uninitialized || machineState == S::InitializedNoMedia || machineState == S::NoContentError)
        refusal = kGXErrorNoContent;
    else if (machineState == S::RemoteMediaLoadingError)
        refusal = kGXErrorRemoteMediaLoading;
    if (refusal) {
        if (error) *error = errorWithGXError(refusal);
        return false;
    }
    // Taken before the event is posted, since the notification reports the state on both sides of
    // the change. The new state is whatever the player reports afterwards, which need not be the
    // one requested.
    int32_t oldState = playerState();
    // A valid state without an event posts nothing to the machine, yet it is still announced and
    // answered with true.
    if (const char* event = eventForRequestedState(state)) postEvent(event);
    pf::Value userInfo = pf::Value::dictionary({{GXMediaPlayerTransportActivityActionKey, pf::Value(uint32_t(state))},
                                                {GXMediaPlayerTransportActivityOldStateKey, pf::Value(uint32_t(oldState))},
                                                {GXMediaPlayerTransportActivityNewStateKey, pf::Value(uint32_t(playerState()))}});
    pf::NotificationQueue::defaultQueue()->enqueueNotification(
        pf::make<pf::Notification>(GXMediaPlayerTransportActivity, pf::Ref<pf::Object>(this), std::move(userInfo)));
    return true;
}

double HNAVPlayer::rate() const {
    if (isTrickPlayPlayerState(currentState())) return _trickPlayPlayerRef ? _trickPlayPlayerRef->rate() : 0;
    return _playerRef ? _playerRef->rate() : 0;
}

// Times and dates.

double HNAVPlayer::duration() const {
    if (!itemIsReady()) return 0;
    // Zero doubles as "not fetched yet". The item is asked on the first call and again for as long
    // as its answer is zero; any other value is reused from the cache.
    if (_cachedDuration == pf::MediaTime::zero()) _cachedDuration = _currentItemRef->duration();
    if (_cachedDuration.isNumeric()) return _cachedDuration.seconds();
    // Live content is recognised by NaN; an invalid or infinite duration is simply not known.
    if (_cachedDuration.isIndefinite()) return std::nan("");
    return 0;
}

double HNAVPlayer::elapsedTime() const {
    // Until the item is ready, the position is the time at which playback is due to start.
    if (!itemIsReady()) return _startTimeValue;
    pf::MediaTime time;
    // The order matters: a running trick-play player knows the position best, and a pending seek
    // reports its target, so the displayed time does not fall back to the old position before the
    // seek completes.
    if (_useTrickPlayPlayerTime())
        time = _trickPlayPlayerRef ? _trickPlayPlayerRef->currentTime() : pf::MediaTime::zero();
    else if (_useSeekTime())
        time = _timeBeingSeekedToValue;
    else
        time = _cachedPlayerTimeValue;
    double seconds = time.isNumeric() ? time.seconds() : 0;
    double length = duration();
    // With a length of 100 s, a time of 103 becomes 100 and -1 becomes 0. Live content has a NaN
    // length and no end to clamp to. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires.
    if (!std::isnan(length)) seconds = std::clamp(seconds, 0.0, std::max(length, 0.0));
    return seconds;
}

void HNAVPlayer::setElapsedTime(double seconds) {
    postEvent(E::SetElapsedTime,
              pf::Value::dictionary({{HNElapsedTimeKey, timeValue(pf::MediaTime::makeWithPlaybackSeconds(seconds))}}));
}

void HNAVPlayer::setPlaybackDate(std::optional<pf::Date> date) {
    if (!date) return;
    // The date is translated into a time on the item's timeline, so it travels through the same
    // event as setElapsedTime.
    postEvent(E::SetElapsedTime, pf::Value::dictionary({{HNElapsedTimeKey, timeValue(_timeCorrespondingToDate(*date))}}));
}

std::optional<pf::Date> HNAVPlayer::playbackDate() const {
    if (!itemIsReady()) return std::nullopt;
    if (_useTrickPlayPlayerTime())
        return _dateCorrespondingToTime(_trickPlayPlayerRef ? _trickPlayPlayerRef->currentTime() : pf::MediaTime::zero());
    // The date that was asked for is preferred to one converted back from the seek time. The order
    // of sources is the same as in elapsedTime().
    if (_useSeekTime()) return _dateBeingSeekedTo ? _dateBeingSeekedTo : _dateCorrespondingToTime(_timeBeingSeekedToValue);
    return _playbackDateFromAVPlayer();
}

namespace {
// NaN stands for "no end time" and becomes an invalid media time.
pf::MediaTime endTimeOf(double seconds) {
    return std::isnan(seconds) ? pf::MediaTime::invalid() : pf::MediaTime::makeWithPlaybackSeconds(seconds);
}
}  // namespace

void HNAVPlayer::setForwardPlaybackEndTime(double seconds) {
    _forwardPlaybackEndTime = endTimeOf(seconds);
    // The value is stored in any case and passed on at once when an item is ready; the reverse
    // setter below works the same way.
    if (itemIsReady()) _currentItemRef->setForwardPlaybackEndTime(_forwardPlaybackEndTime);
}

void HNAVPlayer::setReversePlaybackEndTime(double seconds) {
    _reversePlaybackEndTime = endTimeOf(seconds);
    if (itemIsReady()) _currentItemRef->setReversePlaybackEndTime(_reversePlaybackEndTime);
}

void HNAVPlayer::setStartDate(std::optional<pf::Date> date, bool isEstimate) {
    _startDate = date;
    _startDateIsEstimate = isEstimate;
}

void HNAVPlayer::resetToBeginning() {
    pf::IRef<GXMediaAsset> current = media();
    if (!current) return;
    double start = double(current->startTimeInSeconds());
    // The beginning is the asset's own start time, which need not be 0. With a start of 30 s, a
    // duration of 100 s and a position of 45 s this seeks to 30. Nothing happens when playback is
    // already there or when the start is not before the duration.
    if (start != elapsedTime() && start < double(current->duration())) setElapsedTime(start);
}

// Chapters.

pf::Ref<GXChapter> HNAVPlayer::chapterAtIndex(int64_t index) const {
    // Any index outside the list gives null, and setCurrentChapterIndex relies on that to ignore
    // bad indices.
    return index >= 0 && index < chapterCount() ? _chapters[size_t(index)] : nullptr;
}

int64_t HNAVPlayer::chapterGroupCount() const {
    pf::IRef<GXMediaAsset> current = media();
    return current ? GXChapterUtilities::chapterGroupCountForMediaAsset(*current) : 0;
}

pf::Ref<GXChapterGroup> HNAVPlayer::chapterGroupAtIndex(int64_t index) const {
    pf::IRef<GXMediaAsset> current = media();
    return current ? GXChapterUtilities::mediaAssetChapterGroupAtIndex(*current, int32_t(index)) : nullptr;
}

void HNAVPlayer::setChapterGroupIndex(int64_t index) {
    if (index == _chapterGroupIndex) return;
    _chapterGroupIndex = index;
    _updateChapters();
}

// A mark of 0 amounts to no mark for a forward skip, as it is not ahead of any position of 0 or
// more.
void HNAVPlayer::setVirtualChapterMark(double seconds) {
    // A live item has no fixed timeline for an extra stop to keep its place on.
    _virtualChapterMark = std::isnan(duration()) ? 0 : seconds;
}

int64_t HNAVPlayer::chapterIndexForTime(double seconds) const {
    if (_chapters.empty()) return 0;
    // Searches from the first chapter and leaves the remembered index alone, so asking about an
    // arbitrary time does not disturb currentChapterIndex.
    return GXChapterUtilities::chapterIndexForTimeChaptersStartSearchFrom(seconds, _chapters, 0);
}

int64_t HNAVPlayer::currentChapterIndex() const {
    if (_chapters.empty()) return 0;
    if (_useDateForChapterSeeking()) {
        std::optional<pf::Date> date = playbackDate();
        for (size_t i = 0; i < _chapters.size(); ++i)
            if (_chapters[i]->containsDate(date)) return int64_t(i);
        // By date there may be gaps between chapters, and -1 reports a position in one of them. An
        // empty chapter list, in contrast, answers 0.
        return -1;
    }
    // The last result is where the next search starts, which suits repeated calls while playback
    // advances. This is why a const method updates a member.
    _lastRetrievedChapterIndex = GXChapterUtilities::chapterIndexForTimeChaptersStartSearchFrom(
        elapsedTime(), _chapters, int32_t(_lastRetrievedChapterIndex));
    return _lastRetrievedChapterIndex;
}

void HNAVPlayer::setCurrentChapterIndex(int64_t index) {
    pf::Ref<GXChapter> chapter = chapterAtIndex(index);
    if (!chapter) return;
    // A chapter with a start date is reached by date, since that is what places it on a dated
    // timeline; the others are reached by their start time.
    if (chapter->startDate())
        setPlaybackDate(chapter->startDate());
    else
        setElapsedTime(chapter->startTime());
}

void HNAVPlayer::nextChapter() {
    pf::Ref<HNAVPlayer> protectedThis(this);
    if (!delegateAllowsEvent("SkipFwd")) return;
    pf::Value userInfo;
    if (_useDateForChapterSeeking()) {
        std::optional<pf::Date> date = playbackDate();
        if (!date) return;
        // The first chapter that starts after the current date wins, so the loop depends on
        // chapters being in ascending order of date.
        for (const auto& chapter : _chapters) {
            if (chapter->startDate() && *chapter->startDate() > *date) {
                userInfo = pf::Value::dictionary({{HNDateKey, pf::Value(*chapter->startDate())}});
                break;
            }
        }
        if (userInfo.isNull()) {
            double length = duration();
            // Beyond the last chapter the skip goes to the end. A live item has no known length,
            // so its target is positive infinity; a finite one gets an end position computed from
            // its duration.
            pf::MediaTime target = std::isnan(length) ? pf::MediaTime::positiveInfinity()
                                                      : _endSeekTimeFromDurationUseBounceBack(length, true);
            userInfo = pf::Value::dictionary({{HNElapsedTimeKey, timeValue(target)}});
        }
    } else {
        // With a position of 100.7 s, floored to 100, and the next chapter at 200, a virtual mark
        // at 110 is taken because it is 10 s ahead and 90 s short of the chapter. A mark at 102 is
        // too near the position and one at 199 too near the chapter, so both lead to 200.
        double next = _nextChapterMark();
        double mark = virtualChapterMark();
        double position = std::floor(elapsedTime());
        // The virtual mark is an extra stop only well ahead of the position and well before
        // the next real mark.
        bool stopAtMark = mark > position && std::fabs(next - mark) > 2 && mark < next && mark - position > 2;
        userInfo = pf::Value::dictionary(
            {{HNElapsedTimeKey, timeValue(pf::MediaTime::makeWithPlaybackSeconds(stopAtMark ? mark : next))}});
    }
    pf::IRef<GXMediaAsset> current = media();
    pf::Value unskippable = current ? current->playbackMetadata().objectForKey(kUnskippableRangesKey) : pf::Value();
    if (unskippable.isArray() && unskippable.count() > 0) {
        std::vector<pf::Ref<GXFPRange>> ranges;
        // Entries that are not ranges are passed over.
        for (size_t i = 0; i < unskippable.count(); ++i)
            if (auto range = unskippable[i].objectValueAs<GXFPRange>()) ranges.push_back(range);
        pf::MediaTime target = pf::MediaTime::makeFromDictionary(userInfo.objectForKey(HNElapsedTimeKey));
        double to = target.isValid() ? target.seconds() : 0;
        // If this returns 120 for a skip from 50 to 200, the seek goes to 120 instead. A result of
        // 0 or less leaves the target as it was.
        double stop = _startOfNextUnskippableRangeInFromTo(ranges, elapsedTime(), to);
        // Skipping may not jump over a stretch that must be watched: it stops at its start.
        if (stop > 0) userInfo.setObjectForKey(timeValue(pf::MediaTime::makeWithPlaybackSeconds(stop)), HNElapsedTimeKey);
    }
    postChapterSeek(std::move(userInfo));
}

void HNAVPlayer::previousChapter() {
    pf::Ref<HNAVPlayer> protectedThis(this);
    if (!delegateAllowsEvent("SkipBack")) return;
    pf::Value userInfo;
    if (_useDateForChapterSeeking()) {
        std::optional<pf::Date> date = playbackDate();
        if (!date) return;
        // Walking backwards finds the latest chapter that started before the current date. In the
        // middle of a chapter that is its own start; exactly on a start, the strict comparison
        // picks the chapter before.
        for (auto it = _chapters.rbegin(); it != _chapters.rend(); ++it) {
            if ((*it)->startDate() && *(*it)->startDate() < *date) {
                userInfo = pf::Value::dictionary({{HNDateKey, pf::Value(*(*it)->startDate())}});
                break;
            }
        }
        if (userInfo.isNull()) {
            // Ahead of the first chapter a live item goes back to the start of its seekable range,
            // which bufferedRange() returns for live content, and a finite one to zero.
            pf::MediaTime target = std::isnan(duration()) ? pf::MediaTime::makeWithPlaybackSeconds(bufferedRange().start)
                                                          : pf::MediaTime::zero();
            userInfo = pf::Value::dictionary({{HNElapsedTimeKey, timeValue(target)}});
        }
    } else {
        double previous = _previousChapterMark();
        double mark = virtualChapterMark();
        double position = std::floor(elapsedTime());
        // The mirror image of the forward test. At position 100 with the previous chapter at 40, a
        // mark at 70 is taken; a mark at 98 is too near the position and one at 41 too near the
        // chapter, so both lead to 40.
        bool stopAtMark = previous < mark && std::fabs(previous - mark) > 2 && mark < position && position - mark > 2;
        userInfo = pf::Value::dictionary(
            {{HNElapsedTimeKey, timeValue(pf::MediaTime::makeWithPlaybackSeconds(stopAtMark ? mark : previous))}});
    }
    postChapterSeek(std::move(userInfo));
}

// Video seeks wait for the picture to settle; music of chapterless kinds seeks at once; other
// audio (podcasts, books) waits a moment so that repeated skips collapse into one seek.
void HNAVPlayer::postChapterSeek(pf::Value userInfo) {
    pf::IRef<GXMediaAsset> current = media();
    if (current && current->hasVideoContent()) {
        postEvent(E::SetElapsedTimeWithDelayedSeek, std::move(userInfo));
    } else if (current && containsType(GXMediaType::unchapteredTypes(), current->mediaType())) {
        postEvent(E::SetElapsedTime, std::move(userInfo));
    } else {
        // A delay of 0.25 s is named just for this case; the video case sends the same event
        // without one and leaves the wait to the event's handler. A player with no current item
        // also ends up here.
        userInfo.setObjectForKey(pf::Value(kAudioChapterSeekDelay), HNSeekDelayKey);
        postEvent(E::SetElapsedTimeWithDelayedSeek, std::move(userInfo));
    }
}

// Buffering.

GXTimeRange HNAVPlayer::bufferedRange() const {
    // A NaN duration marks live content, for which the range one can seek in is reported instead
    // of the loaded one.
    if (std::isnan(duration())) return KRXTimeRangeToGXTimeRange(_lastGoodSeekableRange);
    pf::IRef<GXMediaAsset> current = media();
    // The engine's streaming test reads the asset and the preferences only.
    if (const_cast<HNAVPlayer*>(this)->_isStreamingAsset(current)) return {0, 0};
    pf::MediaTimeRange range = _aggregateBufferedRange;
    if (current) {
        double start = current->sceneStartTime(), end = current->sceneEndTime();
        // An asset can be a scene cut from a longer item, and then just the part of the buffer
        // inside the scene counts. For a scene from 60 to 120 s and a buffer from 0 to 90 s the
        // result is 60 to 90. Bounds that are unset or out of order leave the range whole.
        if ((start > 0 || end > 0) && start < end) {
            pf::MediaTimeRange scene = pf::MediaTimeRange::make(pf::MediaTime::makeWithSeconds(start, kSceneTimescale),
                                                                pf::MediaTime::makeWithSeconds(end - start, kSceneTimescale));
            range = range.intersection(scene);
        }
    }
    return KRXTimeRangeToGXTimeRange(range);
}

bool HNAVPlayer::bufferedRangeIsSubset() const {
    pf::IRef<GXMediaAsset> current = media();
    return current && (current->sceneStartTime() > 0 || current->sceneEndTime() > 0);
}

bool HNAVPlayer::isAssetReadyToPlay(const pf::IRef<GXMediaAsset>& asset) const {
    pf::IRef<GXMediaAsset> current = media();
    if (!asset || !current || !asset.object()->isEqual(*current.object()) || !_currentItemRef) return false;
    // A full buffer also counts as ready: no more data can be loaded until some is played, so
    // waiting for a better forecast could go on for ever.
    return _currentItemRef->isPlaybackLikelyToKeepUp() || _currentItemRef->isPlaybackBufferFull();
}

// Volume.

bool HNAVPlayer::supportsVolumeControl() const {
    // Volume can be changed for audio alone, and then just while alternate speakers are selected.
    // Without a speaker manager the answer is no.
    if (playingVisualContent()) return false;
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    return speakers && speakers->areAlternateSpeakersSelected();
}

void HNAVPlayer::setMuted(bool muted) {
    if (muted == _muted) return;
    // The member keeps the setting even when there is no player to pass it to; setVolume below
    // does the same.
    _muted = muted;
    if (_playerRef) _playerRef->setMuted(muted);
}

void HNAVPlayer::setVolume(float volume) {
    _volume = volume;
    if (_playerRef) _playerRef->setVolume(volume);
}

// Visuals and diagnostics.

bool HNAVPlayer::playingVisualContent() const {
    pf::IRef<GXMediaAsset> current = media();
    return current && current->hasVideoContent();
}

pf::Ref<pf::Object> HNAVPlayer::visuals() const {
    const std::string state = currentState();
    // After trick play ends its picture stays until the seek that follows is done, although rate()
    // already reads the main player in that state.
    if (isTrickPlayPlayerState(state) || state == S::WaitingForSeekAfterTrickPlayExit) return _trickPlayVisuals;
    return _avPlayerVisuals;
}

pf::Ref<pf::Object> HNAVPlayer::currentVideoFrame() const {
    if (!_currentItemRef) return nullptr;
    if (const_cast<HNAVPlayer*>(this)->_isStreamingAsset(media())) return nullptr;
    // The frame is taken at the cached time, so that time must be a real number and the item must
    // be ready before a picture is requested.
    if (_playerItemStatus != PFPlayerItemStatusReadyToPlay || !_cachedPlayerTimeValue.isNumeric()) return nullptr;
    pf::Ref<pf::AssetImageGenerator> generator = pf::AssetImageGenerator::assetImageGeneratorWithAsset(_currentItemRef->asset());
    // The image is produced in place and the caller waits for it. Errors are not collected: a
    // failure shows as a missing picture and gives null.
    pf::Ref<pf::Image> picture = generator->copyImageAtTimeActualTimeError(_cachedPlayerTimeValue, nullptr, nullptr);
    if (!picture) return nullptr;
    return KRXImage::imageWithCGImageRefPreserveAlpha(picture, false);
}

pf::Value HNAVPlayer::playbackMetrics() const {
    // The final argument asks for an existing monitor without creating one, so reading the metrics
    // does not start any monitoring.
    pf::Ref<KRXPlaybackProgressMonitor> monitor =
        KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(_currentItemRef.get(),
                                                                                               media(), false);
    return monitor ? monitor->metrics() : pf::Value();
}

pf::Value HNAVPlayer::playbackInfo() const {
    pf::Value info = pf::Value::dictionary({{"readyToPlay", pf::Value(itemIsReady())}});
    if (itemIsReady()) {
        const pf::Ref<PFPlayerItem>& item = _currentItemRef;
        // This is the main player's cached time, not elapsedTime(), so it shows neither a pending
        // seek target nor the trick-play position.
        info.setObjectForKey(pf::Value(_cachedPlayerTimeValue.seconds()), "position");
        double length = duration();
        // A live item's NaN is reported as 0, which makes it look the same as an unknown duration
        // here.
        info.setObjectForKey(pf::Value(std::isnan(length) ? 0.0 : length), "duration");
        if (std::optional<pf::Date> date = item->currentDate()) info.setObjectForKey(pf::Value(*date), "date");
        if (std::optional<pf::Date> date = item->currentEstimatedDate()) info.setObjectForKey(pf::Value(*date), "estimatedDate");
        info.setObjectForKey(pf::Value(_playerRef ? _playerRef->rate() : 0.0f), "rate");
        info.setObjectForKey(pf::Value(item->isPlaybackLikelyToKeepUp()), "playbackLikelyToKeepUp");
        info.setObjectForKey(pf::Value(item->isPlaybackBufferFull()), "playbackBufferFull");
        info.setObjectForKey(pf::Value(item->isPlaybackBufferEmpty()), "playbackBufferEmpty");
        if (_playbackLikelyToKeepUpTime != 0)
            info.setObjectForKey(pf::Value(_playbackLikelyToKeepUpTime), "playbackLikelyToKeepUpTime");
        info.setObjectForKey(pf::Value(_stallCount), "stallCount");
        pf::Value metrics = playbackMetrics();
        if (metrics.isDictionary()) {
            // Only figures that changed since the last call are listed.
            struct Figure {
                const char* infoKey;
                const char* metricKey;
                double* last;
            } figures[] = {{"bandwidth", "bandwidth", &_lastReportedBandwidth},
                           {"bandwidthMax", "peak-bandwidth", &_lastReportedBandwidthMax},
                           {"bandwidthMean", "mean-bandwidth", &_lastReportedBandwidthMean},
                           {"bandwidthStdDev", "stddev-bandwidth", &_lastReportedBandwidthStdDev}};
            // If the bandwidth was 5000 in the last call and still is, its key is left out of this
            // result. A reader therefore has to keep earlier figures, and two readers of the same
            // player share one memory of what was reported.
            for (const Figure& figure : figures) {
                const pf::Value& value = metrics.objectForKey(figure.metricKey);
                if (!value.isNumber() || value.doubleValue() == *figure.last) continue;
                *figure.last = value.doubleValue();
                info.setObjectForKey(value, figure.infoKey);
            }
        }
        info.setObjectForKey(rangesValue(item->loadedTimeRanges()), "loadedTimeRanges");
        info.setObjectForKey(rangesValue(item->seekableTimeRanges()), "seekableTimeRanges");
    }
    // Kept outside the readiness block, so that a failure is reported even while the item does not
    // count as ready.
    if (_currentItemRef && _currentItemRef->status() == PFPlayerItemStatusFailed && _currentItemRef->error()) {
        const pf::Ref<pf::Error>& failure = _currentItemRef->error();
        pf::Value error = pf::Value::dictionary(
            {{"errorCode", pf::Value(failure->code())}, {"errorDomain", pf::Value(failure->domain())}});
        for (const char* key : {pf::PFLocalizedDescriptionKey, pf::PFLocalizedFailureReasonErrorKey,
                                PFLocalizedRecoverySuggestionErrorKey}) {
            const pf::Value& text = failure->userInfo().objectForKey(key);
            if (!text.isNull()) error.setObjectForKey(text, key);
        }
        info.setObjectForKey(error, "error");
    }
    if (pf::IRef<GXMediaAsset> current = media())
        if (std::optional<std::string> externalID = current->externalID()) info.setObjectForKey(pf::Value(*externalID), "uuid");
    return info;
}

// An item that is not ready gives a null value, which the metadata search below treats as having
// no items.
pf::Value HNAVPlayer::timedMetadata() const { return itemIsReady() ? _currentItemRef->timedMetadata() : pf::Value(); }

// Periodic metadata.

namespace {

// Describes how one metadata type is found and read: the ID3 frame to look for, the attribute text
// that tells apart items sharing a frame, and the form of the value. A null attribute accepts the
// first item with that frame.
struct PeriodicKind {
    const char* frame;
    const char* attributeInfo;
    HNAVPlayer::PeriodicValueClass valueClass;
};

const PeriodicKind* periodicKind(GXPeriodicMetadataType type) {
    using C = HNAVPlayer::PeriodicValueClass;
    // The position in the table is the type number, so the rows must stay in the order of the
    // GXPeriodicMetadataType constants. Type 4, for instance, is a WXXX frame marked
    // "artworkURL_1280x" and read as a URL.
    static const PeriodicKind kinds[] = {
        {"TIT2", nullptr, C::String},
        {"TALB", nullptr, C::String},
        {"TPE1", nullptr, C::String},
        {"WXXX", "artworkURL_640x", C::URL},
        {"WXXX", "artworkURL_1280x", C::URL},
        {"WXXX", "artworkURL_1920x", C::URL},
        {"PRIV", "com.zelto.radio.adamid", C::Data},
        {"PRIV", "com.zelto.radio.explicit", C::Number},
        {"PRIV", "com.zelto.radio.ping.jingle", C::Data},
        {"PRIV", "com.zelto.radio.ping.admora", C::Data},
    };
    return type >= 0 && type < GXPeriodicMetadataType(std::size(kinds)) ? &kinds[type] : nullptr;
}

// A big-endian unsigned integer of 2, 4 or 8 bytes.
std::optional<uint64_t> bigEndianNumber(const pf::Bytes& bytes) {
    if (bytes.size() != 2 && bytes.size() != 4 && bytes.size() != 8) return std::nullopt;
    uint64_t value = 0;
    // The bytes 01 02 give 1 shifted left by 8, or 256, plus 2, which is 258. With at most 8 bytes
    // the value fits into 64 bits.
    for (uint8_t byte : bytes) value = value << 8 | byte;
    return value;
}

}  // namespace

std::optional<std::string> HNAVPlayer::_keyForPeriodicMetadataType(GXPeriodicMetadataType type) {
    const PeriodicKind* kind = periodicKind(type);
    return kind ? std::optional<std::string>(kind->frame) : std::nullopt;
}

std::optional<std::string> HNAVPlayer::_keySpaceForPeriodicMetadataType(GXPeriodicMetadataType type) {
    // Every type in the table is an ID3 frame, so the lookup merely separates known types from
    // unknown ones.
    return periodicKind(type) ? std::optional<std::string>(PFMetadataKeySpaceID3) : std::nullopt;
}

std::optional<std::string> HNAVPlayer::_attributeInfoForPeriodicMetadataType(GXPeriodicMetadataType type) {
    const PeriodicKind* kind = periodicKind(type);
    return kind && kind->attributeInfo ? std::optional<std::string>(kind->attributeInfo) : std::nullopt;
}

HNAVPlayer::PeriodicValueClass HNAVPlayer::_valueClassForPeriodicMetadataType(GXPeriodicMetadataType type) {
    const PeriodicKind* kind = periodicKind(type);
    return kind ? kind->valueClass : PeriodicValueClass::None;
}

std::string HNAVPlayer::_keyForValueClass(PeriodicValueClass valueClass) {
    switch (valueClass) {
    case PeriodicValueClass::String:
    // A URL is read as text and converted afterwards by
    // _valueForPeriodicMetadataTypeWithMetadataItem.
    case PeriodicValueClass::URL: return "stringValue";
    case PeriodicValueClass::Number: return "numberValue";
    case PeriodicValueClass::Data: return "dataValue";
    case PeriodicValueClass::None: break;
    }
    return "value";
}

GXPeriodicMetadataValue HNAVPlayer::_valueForPeriodicMetadataTypeWithMetadataItem(GXPeriodicMetadataType type,
                                                                                 const PFMetadataItem& item) {
    PeriodicValueClass valueClass = _valueClassForPeriodicMetadataType(type);
    pf::Value value = item.valueForKey(_keyForValueClass(valueClass));
    // A number may arrive as raw bytes that the item cannot present as a number itself; those are
    // decoded here, so the bytes 00 01 become 1. For other kinds, and for byte counts other than
    // 2, 4 or 8, a missing value comes back empty.
    if (value.isNull()) {
        pf::Value raw = item.value();
        if (valueClass == PeriodicValueClass::Number && raw.isData())
            if (std::optional<uint64_t> number = bigEndianNumber(raw.dataValue())) return pf::Value(*number);
        return {};
    }
    switch (valueClass) {
    case PeriodicValueClass::URL:
        // An empty text is no address: it is handed back as the text it is.
        if (value.stringValue().empty()) return value.stringValue();
        return pf::URL::URLWithString(value.stringValue());
    case PeriodicValueClass::String: return value.stringValue();
    case PeriodicValueClass::Data: return value.dataValue();
    case PeriodicValueClass::Number: return value;
    case PeriodicValueClass::None: break;
    }
    return value;
}

pf::Ref<PFMetadataItem> HNAVPlayer::_firstMetadataItemForKeyInKeySpaceWithAttributeInfoMatchingString(
    const std::string& key, const std::string& keySpace, const std::optional<std::string>& match) const {
    std::vector<pf::Ref<PFMetadataItem>> items = PFMetadataItem::itemsOfValue(timedMetadata());
    if (items.empty()) return nullptr;
    std::vector<pf::Ref<PFMetadataItem>> found =
        PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, pf::Value(key), keySpace);
    // Without an attribute to match, the first item with the right frame is enough. Otherwise
    // several items may share the frame, and the attribute text decides; an item whose attribute
    // is missing or is no string is passed over.
    if (!match) return found.empty() ? nullptr : found.front();
    for (const auto& item : found) {
        const pf::Value& info = item->extraAttributes().objectForKey(PFMetadataExtraAttributeInfoKey);
        if (info.isString() && info.stringValue() == *match) return item;
    }
    return nullptr;
}

void HNAVPlayer::loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataType type, Completion completion) {
    if (!completion) return;
    std::optional<std::string> key = _keyForPeriodicMetadataType(type);
    pf::Ref<PFMetadataItem> item =
        key ? _firstMetadataItemForKeyInKeySpaceWithAttributeInfoMatchingString(
                  *key, _keySpaceForPeriodicMetadataType(type).value_or(""), _attributeInfoForPeriodicMetadataType(type))
            : nullptr;
    // An unknown type and a frame the stream does not carry now both end here, and the caller gets
    // an empty value at once.
    if (!item) {
        completion({});
        return;
    }
    std::string accessor = _keyForValueClass(_valueClassForPeriodicMetadataType(type));
    // A loaded value is delivered before this method returns, and a failed or cancelled one is
    // answered as empty without another attempt. Any other status goes on to the asynchronous load
    // below.
    switch (item->statusOfValueForKeyError(accessor)) {
    case PFKeyValueStatusLoaded:
        completion(_valueForPeriodicMetadataTypeWithMetadataItem(type, *item));
        return;
    case PFKeyValueStatusFailed:
    case PFKeyValueStatusCancelled:
        completion({});
        return;
    default:
        break;
    }
    // The closure keeps the metadata item alive and does not capture the player, so the player may
    // go away while the value loads and the completion still runs.
    item->loadValuesAsynchronouslyForKeysCompletionHandler({accessor}, [item, type, accessor, completion] {
        GXPeriodicMetadataValue value;
        if (item->statusOfValueForKeyError(accessor) == PFKeyValueStatusLoaded)
            value = _valueForPeriodicMetadataTypeWithMetadataItem(type, *item);
        // Loading may finish on another thread, so the answer is moved to the main queue. This
        // runs after a failed load too, with the value left empty, so the caller is not kept
        // waiting.
        pf::DispatchQueue::main()->async([completion, value] { completion(value); });
    });
}
