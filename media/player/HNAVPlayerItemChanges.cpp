// The engine core's seeking, the rules for skipping, moving between the track list's items and
// error advance; the interim answers of the parts that come with later items stand here too.
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/engine/KRXPlayerMediaTime.h"
#include "media/model/GXChapter.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLError.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <cmath>

namespace S = HNAVState;
namespace E = HNAVEvent;

namespace {

// Seconds a delayed seek waits when the request's user info carries no HNSeekDelayKey.
constexpr double kDefaultSeekDelay = 0.75;
// Seconds between a user's change of item and the priming of the queue; other changes use 0.
constexpr double kUserPrimeDelay = 1.0;
constexpr int32_t kGXErrorRemoteMediaLoading = 361;
constexpr int32_t kGXErrorOffline = 505;
constexpr const char* kTrackChangeReason = "GXMediaPlayerStateChangeReasonTrackChange";

// The player's duration is NaN for a live item and 0 while the item's length is not known (not
// ready yet, or invalid): neither is a length to stop a seek short of or to move freely within.
bool isKnownLength(double duration) { return !std::isnan(duration) && duration != 0; }

// A missing asset gives an empty list, and entries that are not GXFPRange objects are passed over,
// so callers can loop over the result without checks.
std::vector<pf::Ref<GXFPRange>> unskippableRanges(const pf::IRef<GXMediaAsset>& asset) {
    std::vector<pf::Ref<GXFPRange>> ranges;
    if (!asset) return ranges;
    for (const pf::Value& value : asset->playbackMetadata()["UnskippableRanges"].arrayValue())
        if (auto* range = dynamic_cast<GXFPRange*>(value.objectValue().get())) ranges.emplace_back(range);
    return ranges;
}

// Wraps an error as event user info. Without an error the result is a null value, not a dictionary
// with an empty entry.
pf::Value errorInfo(const pf::Ref<pf::Error>& error) {
    return error ? pf::Value::dictionary({{HNErrorKey, pf::Value(pf::Ref<pf::Object>(error))}}) : pf::Value();
}

}  // namespace

// Position sources.

bool HNAVPlayer::_useTrickPlayPlayerTime() const {
    // These are the states of picture-based winding in both directions, during which the queue
    // player stands still and its clock can't give the position. A new state of that kind has to
    // be added to this list.
    std::string state = currentState();
    for (const char* s : {S::FFW1TrickPlayPlayer, S::FFW2TrickPlayPlayer, S::FFW3TrickPlayPlayer,
                          S::Rewind1TrickPlayPlayer, S::Rewind2TrickPlayPlayer, S::Rewind3TrickPlayPlayer})
        if (state == s) return true;
    return false;
}

// True while a seek is awaited or still held back by its delay, and also during the delay before
// the queue is primed. The list is matched by state name, so a new waiting state must be added by
// hand.
bool HNAVPlayer::_useSeekTime() const {
    std::string state = currentState();
    for (const char* s : {S::WaitingForSeekAfterSettingElapsedTime, S::WaitingForSeekDelay,
                          S::WaitingForSeekAfterTrickPlayExit, S::FFW1MusicScrubberWaitingForSeek,
                          S::Rewind1MusicScrubberWaitingForSeek, S::WaitingForQueuePrimeDelay})
        if (state == s) return true;
    return false;
}

// Seeking.

pf::MediaTime HNAVPlayer::_numericTimeForSeekTime(const pf::MediaTime& time) const {
    // Positive infinity stands for the live edge. It becomes the end of the buffered range, so a
    // range starting at 100 with a duration of 60 gives 160 seconds. Other times, invalid ones
    // included, pass unchanged.
    if (!time.isPositiveInfinity()) return time;
    GXTimeRange range = bufferedRange();
    return pf::MediaTime::makeWithSeconds(range.start + range.duration, 1000);
}

// Seeks at once, in contrast to _setTimeOrDateWithDelayedSeek, which first waits on a timer. The
// target is settled in two steps, the end of the item and then the delegate, before it is recorded
// and sought.
void HNAVPlayer::_setElapsedTime(const pf::MediaTime& requested) {
    pf::MediaTime time = requested;
    double requestedSeconds = requested.seconds();
    double itemDuration = duration();
    // A request at or past a known end is pulled back: 250 seconds in an item of 200 becomes 195.
    // Live items and items of unknown length skip this step.
    if (time.isNumeric() && isKnownLength(itemDuration) && requestedSeconds >= itemDuration)
        time = _endSeekTimeFromDurationUseBounceBack(itemDuration, true);
    // The delegate is asked about the requested time, not the pulled-back one. If it answers with
    // the same 250, the 195 from above stands; any other answer, such as 120, replaces it.
    if (requested.isNumeric())
        if (std::optional<double> answer = delegateSeekTime(requestedSeconds); answer && *answer != requestedSeconds)
            time = pf::MediaTime::makeWithSeconds(*answer, 1000);
    // The recorded target has to be a number, while the seek itself still receives infinity for
    // the live edge. The date is worked out from the recorded value because
    // _dateCorrespondingToTime gives nothing for a time that is not numeric.
    _timeBeingSeekedToValue = _numericTimeForSeekTime(time);
    if (time.isPositiveInfinity()) _dateBeingSeekedTo = _dateCorrespondingToTime(_timeBeingSeekedToValue);
    _seekTo(time);
    _sendStartBufferingNotification(_timeBeingSeekedToValue);
    enqueue(kGXMediaPlayerTimeSkipped, pf::Value::dictionary({{GXMediaPlayerTimeSkipIsDelayedKey, pf::Value(false)}}));
}

// Seeks with zero tolerance on both sides, so the item goes to the exact time asked for. Without
// an item nothing happens and no SeekCompleted follows.
void HNAVPlayer::_seekTo(const pf::MediaTime& time) {
    if (!_currentItemRef) return;
    pf::Weak<HNAVPlayer> weakSelf(this);
    _currentItemRef->seekToTimeToleranceBeforeToleranceAfterCompletionHandler(
        time, pf::MediaTime::zero(), pf::MediaTime::zero(), [weakSelf](bool finished) {
            // The handler may run after the player is gone, so it holds a weak reference. A seek
            // that did not finish posts no event, which leaves the state machine waiting.
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            if (player && finished) player->_postDelayedEvent(E::SeekCompleted);
        });
}

// User info without an elapsed time turns into an invalid time, which is not numeric and so passes
// both the end check and the delegate in _setElapsedTime.
void HNAVPlayer::_setElapsedTimeWithUserInfo(const pf::Value& userInfo) {
    const pf::Value& value = userInfo[HNElapsedTimeKey];
    _setElapsedTime(value.isNull() ? pf::MediaTime::invalid() : pf::MediaTime::makeFromDictionary(value));
}

// Records the target and announces the skip now, but does not seek. The seek is left to whatever
// handles SeekDelayExpired, and until then _timeBeingSeekedToValue holds the place asked for.
void HNAVPlayer::_setTimeOrDateWithDelayedSeek(const pf::Value& userInfo) {
    const pf::Value& delayValue = userInfo[HNSeekDelayKey];
    double delay = delayValue.isNull() ? kDefaultSeekDelay : delayValue.doubleValue();
    pf::MediaTime target;
    // A date takes precedence over an elapsed time when the user info holds both.
    if (const pf::Value& date = userInfo[HNDateKey]; date.isDate()) {
        _dateBeingSeekedTo = date.dateValue();
        target = _numericTimeForSeekTime(_timeCorrespondingToDate(date.dateValue()));
    } else {
        const pf::Value& value = userInfo[HNElapsedTimeKey];
        target = _numericTimeForSeekTime(value.isNull() ? pf::MediaTime::invalid()
                                                        : pf::MediaTime::makeFromDictionary(value));
    }
    _timeBeingSeekedToValue = target;
    enqueue(kGXMediaPlayerTimeSkipped, pf::Value::dictionary({{GXMediaPlayerTimeSkipIsDelayedKey, pf::Value(true)}}));
    // A new request cancels the running delay, so several requests in quick succession lead to one
    // SeekDelayExpired, with the last target recorded.
    if (_seekDelayTimer) _seekDelayTimer->invalidate();
    pf::Weak<HNAVPlayer> weakSelf(this);
    _seekDelayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(delay, false, [weakSelf](pf::Timer*) {
        pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
        if (!player) return;
        // The timer is cleared before the event is posted, so that a handler which starts a new
        // delay does not have its timer wiped afterwards.
        player->_seekDelayTimer = nullptr;
        player->postEvent(E::SeekDelayExpired);
    });
}

// Returns the state in which the machine waits for enough data. If the item already has it, by
// either measure, SufficientBuffer is posted here, since the buffer may not change again to report
// it.
std::string HNAVPlayer::_seekCompleted(bool endedTrickPlay) {
    enqueue(GXMPPlaybackProgressChanged);
    if (_currentItemRef && (_currentItemRef->isPlaybackLikelyToKeepUp() || _currentItemRef->isPlaybackBufferFull()))
        _postDelayedEvent(E::SufficientBuffer);
    if (endedTrickPlay) _updateVisuals(true);
    return S::WaitingForSufficientBuffer;
}

// Dates of a dated stream.

std::optional<pf::Date> HNAVPlayer::_playbackDateFromAVPlayer() const {
    if (!itemIsReady()) return std::nullopt;
    // The item's exact date is preferred, and the estimated one is the fallback. Both can be
    // absent, as in a stream that carries no dates.
    if (std::optional<pf::Date> date = _currentItemRef->currentDate()) return date;
    return _currentItemRef->currentEstimatedDate();
}

std::optional<pf::Date> HNAVPlayer::_dateCorrespondingToTime(const pf::MediaTime& time) const {
    if (!time.isNumeric() || !itemIsReady() || !_playerRef) return std::nullopt;
    std::optional<pf::Date> date = _playbackDateFromAVPlayer();
    if (!date) return std::nullopt;
    // The offset from the present position is added to the present date. If the player is at 100
    // seconds and that is noon, a time of 130 seconds gives 30 seconds past noon.
    return date->dateByAddingTimeInterval(time.seconds() - _playerRef->currentTime().seconds());
}

// The inverse of _dateCorrespondingToTime: with the player at 100 seconds, a date 20 seconds
// before the present one gives 80. Without a present date or a player the answer is zero, which is
// a valid time, so callers can't tell it from the start.
pf::MediaTime HNAVPlayer::_timeCorrespondingToDate(const pf::Date& date) const {
    std::optional<pf::Date> now = _playbackDateFromAVPlayer();
    if (!now || !_playerRef) return pf::MediaTime::zero();
    return pf::MediaTime::makeWithSeconds(_playerRef->currentTime().seconds() + date.timeIntervalSinceDate(*now), 1000);
}

// Gives a place just short of the end, so that a seek does not land on the end itself. A NaN
// duration, which marks a live item, gives positive infinity, the live edge.
pf::MediaTime HNAVPlayer::_endSeekTimeFromDurationUseBounceBack(double seconds, bool bounceBack) const {
    if (std::isnan(seconds)) return pf::MediaTime::positiveInfinity();
    double end = seconds;
    if (_currentItemRef) {
        pf::MediaTime forwardEnd = _currentItemRef->forwardPlaybackEndTime();
        // A forward end set on the item counts when it comes no later than the given length: with
        // a length of 200 and a forward end of 180, the margin is taken from 180.
        if (forwardEnd.isNumeric() && forwardEnd.seconds() <= seconds) end = forwardEnd.seconds();
    }
    double margin = bounceBack ? 5.0 : 0.01;
    // The margin is dropped when the item is no longer than the margin, which keeps the result
    // from going below zero. With bounce back, 200 gives 195, but 4 stays 4; without it, 200 gives
    // 199.99.
    if (end > margin) end -= margin;
    return pf::MediaTime::makeWithSeconds(end, 1000);
}

// The rules for skipping.

bool HNAVPlayer::_allowedToBeginFastForwardFromTime(const pf::MediaTime& time) {
    double seconds = time.seconds();
    for (const auto& range : unskippableRanges(media()))
        if (range->rangeIncludesLocation(float(seconds))) return false;
    if (pf::IRef<GXPlayerDelegate> delegate = playerDelegate())
        if (!delegate->playerShouldHandleEvent(pf::Ref<pf::Object>(this), "FFwd", seconds)) return false;
    if (isKnownLength(duration())) return true;
    GXTimeRange range = bufferedRange();
    // Without a known length, winding forward needs video and buffered material still ahead. For a
    // range from 100 to 160, starting at 150 is allowed and starting at 160 is not.
    return KRXPlayerItemHasVideoTrack(_currentItemRef.get()) && range.duration > 0 && seconds < range.start + range.duration;
}

// Unlike fast forward, this does not look at the unskippable ranges, so winding back out of one is
// left to the delegate.
bool HNAVPlayer::_allowedToBeginRewindFromTime(const pf::MediaTime& time) {
    double seconds = time.seconds();
    if (pf::IRef<GXPlayerDelegate> delegate = playerDelegate())
        if (!delegate->playerShouldHandleEvent(pf::Ref<pf::Object>(this), "Rew", seconds)) return false;
    if (isKnownLength(duration())) return true;
    GXTimeRange range = bufferedRange();
    // The mirror of the forward rule: in a buffered range that starts at 100, rewinding from 101
    // is allowed and from 100 is not, as nothing lies behind it.
    return KRXPlayerItemHasVideoTrack(_currentItemRef.get()) && range.duration > 0 && seconds > range.start;
}

bool HNAVPlayer::_allowedToPauseAtTime(const pf::MediaTime& time) {
    pf::IRef<GXPlayerDelegate> delegate = playerDelegate();
    return !delegate || delegate->playerShouldHandleEvent(pf::Ref<pf::Object>(this), "Pause", time.seconds());
}

// Tells the delegate the direction of the jump rather than its target. Without a delegate the jump
// is allowed.
bool HNAVPlayer::_allowedToSetElapsedTimeWithUserInfoFromTime(const pf::Value& userInfo, const pf::MediaTime& from) {
    pf::IRef<GXPlayerDelegate> delegate = playerDelegate();
    if (!delegate) return true;
    const pf::Value& value = userInfo[HNElapsedTimeKey];
    pf::MediaTime target = value.isNull() ? pf::MediaTime::invalid() : pf::MediaTime::makeFromDictionary(value);
    int order = pf::MediaTime::compare(from, target);
    // A jump to the same time is no skip in either direction, so the delegate isn't asked.
    if (order == 0) return true;
    // A positive order means the present time is later than the target: from 90 to 60 is
    // "SkipBack", from 60 to 90 "SkipFwd".
    return delegate->playerShouldHandleEvent(pf::Ref<pf::Object>(this), order > 0 ? "SkipBack" : "SkipFwd",
                                             elapsedTime());
}

// Finds a range whose start lies within the step, both ends included; a step that begins inside a
// range does not match it. The first match in list order wins, not the nearest. The result 0 means
// none, so callers must treat 0 as "no range".
double HNAVPlayer::_startOfNextUnskippableRangeInFromTo(const std::vector<pf::Ref<GXFPRange>>& ranges, double from,
                                                        double to) const {
    for (const auto& range : ranges)
        if (range->location() >= from && range->location() <= to) return range->location();
    return 0;
}

bool HNAVPlayer::_isTimeNearForwardEdgeOfBuffer(const pf::MediaTime& time) const {
    GXTimeRange range = bufferedRange();
    // Near means less than 2 seconds from the buffered end. With the end at 160, a time of 158.5
    // is near, while exactly 158 is not.
    return time.seconds() + 2.0 > range.start + range.duration;
}

// Picture-based forward play stops at an unskippable range: the queue player stands still
// meanwhile, so the trick-play player reports each step it takes.
void HNAVPlayer::_trickPlayPlayerDidMoveFromTimeToTime(const pf::MediaTime& from, const pf::MediaTime& to) {
    std::string state = currentState();
    // Rewinding steps and late reports after winding has ended are ignored here.
    if (state != S::FFW1TrickPlayPlayer && state != S::FFW2TrickPlayPlayer && state != S::FFW3TrickPlayPlayer) return;
    if (!_trickPlayPlayerRef) return;
    double start = _startOfNextUnskippableRangeInFromTo(unskippableRanges(media()), from.seconds(), to.seconds());
    if (start <= 0) return;
    // The picture is stopped and placed at the start of the range before Play is posted. A step
    // from 25 to 35 across a range that starts at 30 ends at 30, not 35, so the range is not wound
    // over.
    _trickPlayPlayerRef->setRate(0);
    _trickPlayPlayerRef->seekToTime(pf::MediaTime::makeWithSeconds(start, 1000));
    postEvent(E::Play);
}

// Item changes.

std::string HNAVPlayer::_goToNextMediaWithReason(int32_t reason) {
    // At the end of the list everything is torn down, unless the end action is 1, which wraps. A
    // player without a play list does not stop here; _itemChangedToNilDueToUserAction ends
    // playback for it later.
    if (_playlistRef && !_playlistRef->moreItemsAvailable(0) && _playlistEndAction != 1) {
        _stopAndTearDownEverythingWithReasonNotifyListeners(reason, true);
        return S::InitializedNoMedia;
    }
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerNextMediaAction, this);
    _direction = 0;
    if (_playerRef && !_playerRef->items().empty()) {
        pf::Ref<PFQueuePlayer> player = _playerRef;
        // Advancing is put off to a later pass of the run loop, so this method returns its waiting
        // state before the item changes. The block holds its own reference, which keeps the queue
        // player alive even if _playerRef is replaced meanwhile.
        pf::RunLoop::current()->perform([player] { player->advanceToNextItem(); }, pf::kRunLoopDefaultMode);
        KRXMelviraManagerInterface* melvira = KRXMelviraManagerInterface::shared();
        if (melvira && melvira->isActivelyUsingAlternateSpeakers()) pf::AudioSession::sharedInstance()->setSilenced(true);
    } else {
        // An empty queue has no item to leave and so no change to report. The two events are
        // posted by hand, in the order a real change would need, to keep the state machine moving.
        _postDelayedEventWithHighPriority(E::PlayerItemWillChange);
        _postDelayedEventWithHighPriority(E::PlayerItemChangedToNil);
    }
    _reasonForPlayerItemChange = uint32_t(reason);
    // Reason 4 is the one treated as the user's own move forward; _goToPreviousMediaWithReason
    // uses 5 in the same way.
    return reason == 4 ? S::WaitingForPlayerItemToChangeDueToUserAction : S::WaitingForPlayerItemToChange;
}

std::string HNAVPlayer::_goToPreviousMediaWithReason(int32_t reason) {
    if (_playlistRef && !_playlistRef->moreItemsAvailable(1) && _playlistEndAction != 1) {
        _stopAndTearDownEverythingWithReasonNotifyListeners(reason, true);
        return S::InitializedNoMedia;
    }
    // The look-ahead item must leave the queue first. Going back also uses advanceToNextItem, and
    // with that item still queued the player would move on to it instead of running empty.
    _removeLookAheadPlayerItem();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerPreviousMediaAction, this);
    _direction = 1;
    if (_playerRef && !_playerRef->items().empty()) {
        pf::Ref<PFQueuePlayer> player = _playerRef;
        pf::RunLoop::current()->perform([player] { player->advanceToNextItem(); }, pf::kRunLoopDefaultMode);
    } else {
        _postDelayedEventWithHighPriority(E::PlayerItemWillChange);
        _postDelayedEventWithHighPriority(E::PlayerItemChangedToNil);
    }
    _reasonForPlayerItemChange = uint32_t(reason);
    return reason == 5 ? S::WaitingForPlayerItemToChangeDueToUserAction : S::WaitingForPlayerItemToChange;
}

// Runs when the queue has run empty: it drops the old item, moves the play list in _direction and
// returns the state for the next step. The reference to itself keeps the player alive through the
// teardown and the notifications sent on the way.
std::string HNAVPlayer::_itemChangedToNilDueToUserAction(bool dueToUserAction) {
    pf::Ref<HNAVPlayer> protectedThis(this);
    // The reason is taken and reset at once, so that it applies to this change alone and a later
    // change does not inherit it.
    uint32_t reason = _reasonForPlayerItemChange;
    _reasonForPlayerItemChange = 0;
    _playingBackInitialItem = false;
    _playerItemBeingLoaded = nullptr;
    _setPlayerItem(nullptr);
    _lookaheadStateMachine->postEventWithContextUserInfo("Cancel event", pf::Value(), pf::Value());
    if (!_playlistRef || (!_playlistRef->moreItemsAvailable(_direction) && _playlistEndAction != 1)) {
        _stopAndTearDownEverythingWithReasonNotifyListeners(int32_t(reason), true);
        return S::InitializedNoMedia;
    }
    // The old asset and its ID are read before the list moves, because they are needed for the key
    // cookie and for the removal notification at the end.
    pf::IRef<GXMediaAsset> previous = media();
    std::optional<std::string> previousID = previous ? previous->externalID() : std::nullopt;
    _deleteDownloadKeyCookieForAsset(previous);
    _setAVPlayerRate(0);
    bool wraps = _playlistEndAction == 1 && !_playlistRef->moreItemsAvailable(_direction);
    if (wraps) enqueue(kRMediaPlayerPlaylistAssetChangedToNil);
    // The list may answer during the call or later. This shared flag tells the two apart: if it is
    // set when the call returns, the work goes on here; otherwise the handler's event carries it
    // on.
    auto completed = std::make_shared<bool>(false);
    pf::Weak<HNAVPlayer> weakSelf(this);
    uint64_t generation = _teardownGeneration;
    // The play list moves past its end only under its own repeat; the player's end action
    // wraps it all the same, for this one move.
    int32_t repeatMode = _playlistRef->repeatMode();
    if (wraps) _playlistRef->setRepeatMode(1);
    _playlistRef->changeMediaWithCompletionHandler(_direction, [weakSelf, completed, reason, dueToUserAction,
                                                                generation](HNAVPlaylist::Asset) {
        *completed = true;
        pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
        // A teardown since the request changes the generation, and the late answer is then dropped
        // instead of moving a player that was stopped or given new content.
        if (!player || player->_teardownGeneration != generation) return;
        if (player->currentState() == S::WaitingForPlaylistItem)
            player->_postDelayedEventWithContextUserInfo(
                E::PlaylistItemBecameAvailable, pf::Value(),
                pf::Value::dictionary({{HNAVDueToUserActionKey, pf::Value(dueToUserAction)}}));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMPCurrentAssetChanged, player.get(), pf::Value::dictionary({{GXMediaAssetChangeReasonKey, pf::Value(reason)}}));
    });
    // The list's own repeat mode is put back as soon as the call returns, so the wrap does not
    // outlast this move.
    if (wraps) _playlistRef->setRepeatMode(repeatMode);
    std::string next = S::WaitingForPlaylistItem;
    if (*completed) {
        _performPostMediaAssetChangedActions(dueToUserAction);
        next = S::WaitingForQueuePrimeDelay;
    }
    if (previousID)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMediaPlayerPlaylistAssetRemoved, this, pf::Value::dictionary({{"PreviousUUID", pf::Value(*previousID)}}));
    return next;
}

void HNAVPlayer::_performPostMediaAssetChangedActions(bool dueToUserAction) {
    _updateVisuals(false);
    // Even a delay of 0 goes through the timer, so QueuePrimeDelayExpired comes after the caller
    // has returned its new state.
    _primeQueueAfterDelay(dueToUserAction ? kUserPrimeDelay : 0);
    _setExternalPlayerStateReason(kGXMediaPlayerStateLoading, std::string(kTrackChangeReason));
    _setResumeState(kGXMediaPlayerStatePlaying);
}

void HNAVPlayer::_primeQueueAfterDelay(double seconds) {
    // Restarting cancels the earlier delay, so when items are changed quickly the queue is primed
    // once, for the last one.
    if (_queuePrimeTimer) _queuePrimeTimer->invalidate();
    pf::Weak<HNAVPlayer> weakSelf(this);
    _queuePrimeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakSelf](pf::Timer*) {
        pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
        if (!player) return;
        player->_queuePrimeTimer = nullptr;
        player->postEvent(E::QueuePrimeDelayExpired);
    });
}

// Fills an empty queue with the item for the current asset. The three paths return the same state;
// what differs is the event that will end the wait.
std::string HNAVPlayer::_primeQueue() {
    if (_playerRef && !_playerRef->items().empty()) {
        // The queue already holds an item, so no change would be reported, and the event is posted
        // here instead.
        _postDelayedEvent(E::PlayerItemChangedToNonNil);
        return S::WaitingForQueuePrime;
    }
    pf::Ref<PFPlayerItem> item = _playerItemForAssetIsLookaheadItem(media(), false);
    if (!item) {
        // An asset for which no item can be made is handled as a failure with forced advance,
        // since the queue holds nothing that could move on by itself.
        _postDelayedEventWithContextUserInfo(E::GenericFailureForceAdvance, pf::Value(),
                                             errorInfo(errorWithGXError(300)));
        return S::WaitingForQueuePrime;
    }
    _noteLookaheadItemBeingLoaded();
    _playerItemBeingLoaded = item;
    _loadKeysAsynchronouslyDuringInitialization(false);
    return S::WaitingForQueuePrime;
}

// Takes over the queue player's new current item. With primed false the queue has moved on by
// itself, and the play list is moved forward to match; with primed true the list is already in
// place and must not move again.
std::string HNAVPlayer::_itemChangedToNonNilCurrentState(bool primed, const std::string& state) {
    pf::Ref<HNAVPlayer> protectedThis(this);
    PFPlayerItem* playerCurrent = _playerRef ? _playerRef->currentItem() : nullptr;
    // The item is already the known one, as when the change is reported twice or both are null, so
    // the given state is kept and nothing is announced again.
    if (playerCurrent == _currentItemRef.get()) return state;
    pf::IRef<GXMediaAsset> previous = media();
    std::optional<std::string> previousID = previous ? previous->externalID() : std::nullopt;
    uint32_t reason = _reasonForPlayerItemChange;
    _reasonForPlayerItemChange = 0;
    _playingBackInitialItem = false;
    _setPlayerItem(pf::Ref<PFPlayerItem>(playerCurrent));
    if (!primed && _playlistRef && _playlistRef->moreItemsAvailable(0)) {
        _deleteDownloadKeyCookieForAsset(previous);
        _playlistRef->changeMedia(0);
        _updateVisuals(false);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMPCurrentAssetChanged, this, pf::Value::dictionary({{GXMediaAssetChangeReasonKey, pf::Value(reason)}}));
        if (previousID)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                GXMediaPlayerPlaylistAssetRemoved, this, pf::Value::dictionary({{"PreviousUUID", pf::Value(*previousID)}}));
    }
    bool ready = _currentItemRef && _currentItemRef->status() == PFPlayerItemStatusReadyToPlay;
    // The buffer is assumed sufficient when the queue advances by itself and the new item is
    // already ready; otherwise the normal loading state is used.
    std::string next = _playerRef && _playerRef->actionAtItemEnd() == PFPlayerActionAtItemEndAdvance && ready
                           ? S::WaitingForMediaResourceToLoadAssumeSufficientBuffer
                           : S::WaitingForMediaResourceToLoad;
    _updateVisuals(false);
    // An item that failed or became ready before it was taken over will not report that status
    // again, so the matching event is posted here.
    if (_currentItemRef && _currentItemRef->status() == PFPlayerItemStatusFailed)
        _postDelayedEventWithContextUserInfo(_eventForError(_currentItemRef->error()), pf::Value(),
                                             errorInfo(_currentItemRef->error()));
    else if (ready)
        _postDelayedEvent(E::MediaResourceLoaded);
    _setExternalPlayerStateReason(kGXMediaPlayerStateLoading, std::string(kTrackChangeReason));
    _setResumeState(kGXMediaPlayerStatePlaying);
    return next;
}

std::string HNAVPlayer::_hitEndWhilePlaying() {
    _direction = 0;
    // The end of playback is announced when no item follows, whatever the end action says. Without
    // an asset the notification carries no user info.
    if (!_playlistRef || !_playlistRef->moreItemsAvailable(0)) {
        pf::IRef<GXMediaAsset> asset = media();
        enqueue(GXMPPlaybackEnded,
                asset ? pf::Value::dictionary({{GXMediaAssetKey, pf::Value(asset.object())}}) : pf::Value());
    }
    if (!_playerRef || _playerRef->actionAtItemEnd() != PFPlayerActionAtItemEndAdvance)
        return _hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(false);
    // The queue player advances by itself here, so it is enough to note the reason and wait; the
    // item change then picks the reason up.
    _reasonForPlayerItemChange = 2;
    return S::WaitingForPlayerItemToChange;
}

// Errors.

std::string HNAVPlayer::_eventForError(const pf::Ref<pf::Error>& error) const {
    // The domain is compared along with the code, since codes are unique only within their domain.
    // A null error counts as a generic failure.
    bool reset = error && error->domain() == PFMediaErrorDomain && error->code() == PFMediaErrorMediaServicesWereReset;
    const char* event = reset ? E::MediaServicesReset : E::GenericFailure;
    if (error) _KRXLog(3, kKRXSystemLog, "HNAVPlayer: Returning event for error: %@ %ld", event, long(error->code()));
    return event;
}

// When the queue advances at an item's end, it also leaves a failed item by itself; in other modes
// the player must do it. Radio stations are excluded whatever the mode.
bool HNAVPlayer::_shouldAdvanceManuallyOnError() {
    pf::IRef<GXMediaAsset> asset = media();
    pf::Ref<GXMediaType> type = asset ? asset->mediaType() : nullptr;
    pf::Ref<GXMediaType> radio = GXMediaType::radioStation();
    if (type && radio && type->isEqual(*radio)) return false;
    return _playerRef && _playerRef->actionAtItemEnd() != PFPlayerActionAtItemEndAdvance;
}

std::string HNAVPlayer::_handleGenericErrorUnderlyingError(bool forceAdvance, const pf::Ref<pf::Error>& error) {
    // A failure is final when it hits the initial item and the error behavior is 0. Otherwise the
    // player moves past the failed item in the direction it was going, so an error on the way back
    // does not turn it forward.
    if (_errorBehavior != 0 || !_playingBackInitialItem) {
        _addObserversForAVPlayerIfNecessary();
        if (_direction == 1) {
            // Forced advance moves the queue itself through the normal methods. Without it, the
            // code below notes the reason and waits for the queue to change its item.
            if (forceAdvance) return _goToPreviousMediaWithReason(1);
            if (!_playlistRef || !_playlistRef->moreItemsAvailable(1)) {
                _stopAndTearDownEverythingWithReasonNotifyListeners(1, true);
                return S::InitializedNoMedia;
            }
            enqueue(kGXMediaPlayerPreviousMediaAction);
            // With the look-ahead item gone, the queue can't carry on to the following item while
            // the player is going back.
            _removeLookAheadPlayerItem();
            _reasonForPlayerItemChange = 1;
            return S::WaitingForPlayerItemToChange;
        }
        if (forceAdvance) return _goToNextMediaWithReason(1);
        if ((!_playlistRef || !_playlistRef->moreItemsAvailable(0)) && _playlistEndAction != 1) {
            _stopAndTearDownEverythingWithReasonNotifyListeners(1, true);
            return S::InitializedNoMedia;
        }
        enqueue(kGXMediaPlayerNextMediaAction);
        _reasonForPlayerItemChange = 1;
        return S::WaitingForPlayerItemToChange;
    }
    pf::Value userInfo = pf::Value::dictionary();
    // The original error is kept as the underlying one, so listeners can still see the cause
    // behind the general code.
    if (error) userInfo.setObjectForKey(pf::Value(pf::Ref<pf::Object>(error)), pf::PFUnderlyingErrorKey);
    bool offline = error && error->domain() == pf::PFURLErrorDomain && error->code() == pf::PFURLErrorNotConnectedToInternet;
    // The error goes out before the teardown, so listeners hear the cause before they hear of the
    // stop. Lack of a connection gets 505, other failures 361.
    _postErrorNotificationImmediately(
        errorWithGXErrorUserInfo(offline ? kGXErrorOffline : kGXErrorRemoteMediaLoading, userInfo));
    _stopAndTearDownEverythingWithReasonNotifyListeners(1, true);
    return S::InitializedNoMedia;
}

// Chapters are kept here; they are made in HNAVPlayerChapters.cpp.

void HNAVPlayer::_setChapters(std::vector<pf::Ref<GXChapter>> chapters) {
    // Setting an equal list again must not invalidate the chapters that are still in use.
    if (chapters == _chapters) return;
    // Replaced chapters are all told, those the new list holds again among them.
    for (const auto& old : _chapters) old->invalidate();
    _chapters = std::move(chapters);
}

