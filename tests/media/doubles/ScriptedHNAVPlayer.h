/*
 * Runs HNAVPlayer on top of a scripted engine. The machine's operations are forwarded to `engine`,
 * where tests read the calls and script the answers, while date conversion, seek limits and
 * chapter marks are answered here from public fields. Player, item, cached duration and item
 * status live in the base class's own fields, which handOver() fills together. Delayed events come
 * back to the player's state machine only if the engine is told to deliver them. Destruction goes
 * through the overrides here, releasing chapters, then item, then player.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/engine/GXFPRange.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "tests/media/doubles/RecordingPlayerOperations.h"
#include "ui/core/foundation/GXStateMachine.h"

// HNAVPlayer with its engine scripted: the machine's operations go to a recording engine (its
// calls, scripted answers and delayed posts), the engine core's answer from fields a test sets,
// and the destructor runs the teardown the engine core will own.
class ScriptedHNAVPlayer final : public HNAVPlayer {
public:
    // Created with the player and strongly held by it, while the engine refers to the machine only
    // weakly, so the two form no cycle. A test that keeps its own reference can still read the
    // calls after the player is gone.
    pf::Ref<RecordingPlayerOperations> engine = pf::make<RecordingPlayerOperations>();

    // Engine core answers.
    std::optional<pf::Date> itemStartDate;  // the item's date at time 0
    // Three independent answers: setting one does not change another or any time field.
    bool useSeekTime = false, useTrickPlayPlayerTime = false, useDateForChapterSeeking = false;
    double nextChapterMark = 0, previousChapterMark = 0;
    std::optional<pf::Value> timedMetadataOverride;
    std::function<void()> onAudioFormatsChange;
    // These only go up. Where setup may already have caused a call, compare with a value taken
    // beforehand.
    int refreshLookaheadCount = 0, updateChaptersCount = 0, audioFormatsChangeCount = 0, disposeCount = 0;
    std::optional<std::string> lookaheadStateAtInitialization;
    // What the engine core got for unskippable ranges: from, to.
    std::vector<std::pair<double, double>> unskippableQueries;

    // The base part is complete by now, so its machine can be handed to the engine. Virtual calls
    // made while the base was being constructed did not reach the overrides below and are not in
    // `engine->calls`.
    ScriptedHNAVPlayer() { engine->machine = _stateMachine; }

    // The engine-kept fields, open to the tests.
    using HNAVPlayer::_aggregateBufferedRange;
    using HNAVPlayer::_cachedDuration;
    using HNAVPlayer::_cachedPlayerTimeValue;
    using HNAVPlayer::_chapters;
    using HNAVPlayer::_currentItemRef;
    using HNAVPlayer::_dateBeingSeekedTo;
    using HNAVPlayer::_externalPlayerState;
    using HNAVPlayer::_hasRealChapters;
    using HNAVPlayer::_lastGoodSeekableRange;
    using HNAVPlayer::_playbackLikelyToKeepUpTime;
    using HNAVPlayer::_playerItemStatus;
    using HNAVPlayer::_playerRef;
    using HNAVPlayer::_stallCount;
    using HNAVPlayer::_timeBeingSeekedToValue;
    using HNAVPlayer::_trickPlayPlayerRef;

    // The queue player and its current item, as the engine would have made them.
    void handOver(pf::Ref<PFQueuePlayer> player, pf::Ref<PFPlayerItem> item) {
        // The player is in place before the item arrives, and the item goes through
        // _setPlayerItem() so that the cached duration and status are reset with it. Assigning
        // _currentItemRef directly would leave the previous item's values behind.
        _playerRef = std::move(player);
        _setPlayerItem(std::move(item));
    }

    // An override holding an empty Value still counts as an override; only an unset optional falls
    // through to the base class.
    pf::Value timedMetadata() const override {
        return timedMetadataOverride ? *timedMetadataOverride : HNAVPlayer::timedMetadata();
    }

    std::optional<pf::Date> _dateCorrespondingToTime(const pf::MediaTime& time) const override {
        // Without a start date, or with a time that is not a number of seconds (invalid,
        // indefinite or infinite), there is no date to give. Otherwise the seconds are added: a
        // start of 12:00:00 and a time of 90 s give 12:01:30.
        if (!itemStartDate || !time.isNumeric()) return std::nullopt;
        return itemStartDate->dateByAddingTimeInterval(time.seconds());
    }
    pf::MediaTime _timeCorrespondingToDate(const pf::Date& date) const override {
        // The inverse conversion has no way to say "unknown": without a start date it returns
        // zero, the same as for the start date itself. A date 30 s after the start gives 30 s, and
        // one before it gives a negative time.
        if (!itemStartDate) return pf::MediaTime::zero();
        return pf::MediaTime::makeWithPlaybackSeconds(date.timeIntervalSinceDate(*itemStartDate));
    }
    std::optional<pf::Date> _playbackDateFromAVPlayer() const override {
        // Uses the cached time rather than asking the queue player, so a test moves the playback
        // date by setting _cachedPlayerTimeValue.
        return _dateCorrespondingToTime(_cachedPlayerTimeValue);
    }
    pf::MediaTime _endSeekTimeFromDurationUseBounceBack(double seconds, bool bounceBack) const override {
        // Has to come first: a comparison with NaN is false, so the code below would pass NaN on
        // as the seek time.
        if (std::isnan(seconds)) return pf::MediaTime::positiveInfinity();
        double margin = bounceBack ? 5 : 0.01;
        // The margin is taken off only if something remains. A duration of 100 s gives 95 with
        // bounce-back and 99.99 without; 3 s with bounce-back stays 3 instead of turning negative.
        return pf::MediaTime::makeWithPlaybackSeconds(seconds > margin ? seconds - margin : seconds);
    }
    double _startOfNextUnskippableRangeInFromTo(const std::vector<pf::Ref<GXFPRange>>& ranges, double from,
                                                double to) const override {
        // The signature is const but the query log has to grow. The cast is well defined as long
        // as the player itself was not created const.
        const_cast<ScriptedHNAVPlayer*>(this)->unskippableQueries.emplace_back(from, to);
        // Takes the first match in list order, not the earliest start: with ranges at 40 and 20, a
        // query from 10 to 60 returns 40. Both bounds are inclusive and only the start counts, so
        // a range that began before `from` is passed over even if it reaches into the span.
        for (const auto& range : ranges)
            if (range->location() >= from && range->location() <= to) return range->location();
        // Zero means that nothing was found, so a range starting at 0 cannot be told apart from
        // none.
        return 0;
    }
    bool _useSeekTime() const override { return useSeekTime; }
    bool _useTrickPlayPlayerTime() const override { return useTrickPlayPlayerTime; }
    void refreshLookaheadItem() override { ++refreshLookaheadCount; }
    void _setPlayerItem(pf::Ref<PFPlayerItem> item) override {
        // Item, duration and status change together here; handOver() and the destructor rely on
        // that.
        _currentItemRef = std::move(item);
        _cachedDuration = pf::MediaTime::zero();  // a new item's duration is fetched anew
        // A snapshot of the status at this moment, or 0 without an item. Later changes of the item
        // do not update it here.
        _playerItemStatus = _currentItemRef ? _currentItemRef->status() : 0;
    }
    void _disposePlayer() override {
        // Counts the call even if no player is left. Only the player is released; the item stays
        // until _setPlayerItem() replaces it.
        ++disposeCount;
        _playerRef = nullptr;
    }
    void _updateChapters() override { ++updateChaptersCount; }
    double _nextChapterMark() const override { return nextChapterMark; }
    double _previousChapterMark() const override { return previousChapterMark; }
    bool _useDateForChapterSeeking() const override { return useDateForChapterSeeking; }
    void _audioFormatsDidChange() override {
        // Raised before the callback runs, so the callback already sees the new count.
        ++audioFormatsChangeCount;
        if (onAudioFormatsChange) onAudioFormatsChange();
    }
    void _initializeLookaheadStateMachine(const pf::Ref<GXStateMachine>& machine) override {
        // Copied before registration, so the test sees the state in which the machine arrived. The
        // optional stays empty if this method is not called.
        lookaheadStateAtInitialization = machine->currentState();
        GXStateMachine::registerStateMachine(machine);
    }

    // The machine's operations.
    void _setExternalPlayerState(int32_t state) override {
        // The engine only records this call and keeps no field for it, so the base's field is set
        // here for code that reads it.
        _externalPlayerState = state;
        engine->_setExternalPlayerState(state);
    }
    // Lands in `engine->delayedPosts`. It reaches this player's machine only with
    // `engine->deliverDelayedPosts` set and the run loop running.
    void _postDelayedEvent(const std::string& event) override { engine->_postDelayedEvent(event); }
    std::string _setMediaAtIndexInTrackList(int64_t index, const pf::Value& trackList) override {
        // As with the other operations that return a state, the answer comes from
        // `engine->results` or the engine's natural one; the player's own media is not touched.
        return engine->_setMediaAtIndexInTrackList(index, trackList);
    }
    bool _alreadyPlayingMediaIndexInTrackList(int64_t index, const pf::Value& trackList) override {
        return engine->_alreadyPlayingMediaIndexInTrackList(index, trackList);
    }
    void _stopAndTearDownEverythingWithReasonNotifyListeners(int32_t reason, bool notifyListeners) override {
        // Recorded only: _playerRef and the item survive and disposeCount does not move. A test
        // that needs the effects of a teardown calls _disposePlayer() or _setPlayerItem() itself.
        engine->_stopAndTearDownEverythingWithReasonNotifyListeners(reason, notifyListeners);
    }
    std::string _initializePlayer() override { return engine->_initializePlayer(); }
    bool _isStreamingAsset(const pf::IRef<GXMediaAsset>& asset) override { return engine->_isStreamingAsset(asset); }
    // The rate goes into the record, not to the queue player held in _playerRef, whose own rate is
    // unaffected.
    void _setAVPlayerRate(float rate) override { engine->_setAVPlayerRate(rate); }
    std::string _startPlayback() override { return engine->_startPlayback(); }
    std::string _pause() override { return engine->_pause(); }
    void _setResumeState(int32_t state) override { engine->_setResumeState(state); }
    // Returns the engine's translated value, so after _setResumeState(0) this answers 3, not 0.
    int32_t _resumeState() const override { return engine->_resumeState(); }
    void _postDelayedEventWithContextUserInfo(const std::string& event, const pf::Value& context,
                                              const pf::Value& userInfo) override {
        engine->_postDelayedEventWithContextUserInfo(event, context, userInfo);
    }
    void _postDelayedEventWithHighPriority(const std::string& event) override {
        engine->_postDelayedEventWithHighPriority(event);
    }
    bool _allowedToBeginFastForwardFromTime(const pf::MediaTime& time) override {
        // The time is passed along but the engine ignores it; `engine->allowed` decides, here and
        // in the three similar checks.
        return engine->_allowedToBeginFastForwardFromTime(time);
    }
    bool _allowedToBeginRewindFromTime(const pf::MediaTime& time) override {
        return engine->_allowedToBeginRewindFromTime(time);
    }
    bool _allowedToPauseAtTime(const pf::MediaTime& time) override { return engine->_allowedToPauseAtTime(time); }
    bool _allowedToSetElapsedTimeWithUserInfoFromTime(const pf::Value& userInfo, const pf::MediaTime& time) override {
        return engine->_allowedToSetElapsedTimeWithUserInfoFromTime(userInfo, time);
    }
    std::string _startFastForwardFromTimeRate(const pf::MediaTime& time, float rate) override {
        return engine->_startFastForwardFromTimeRate(time, rate);
    }
    std::string _startRewindFromTimeRate(const pf::MediaTime& time, float rate) override {
        return engine->_startRewindFromTimeRate(time, rate);
    }
    void _enterTrickPlayAtRateFromTime(float rate, const pf::MediaTime& time) override {
        // Recorded without switching anything over: _trickPlayPlayerRef and useTrickPlayPlayerTime
        // stay as the test set them.
        engine->_enterTrickPlayAtRateFromTime(rate, time);
    }
    std::string _emergeFromTrickPlayAtTimeResumeState(const pf::MediaTime& time, int32_t resumeState) override {
        return engine->_emergeFromTrickPlayAtTimeResumeState(time, resumeState);
    }
    bool _shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty() override {
        return engine->_shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty();
    }
    bool _shouldUseTrickPlayPlayerForFastReverseOnBufferEmpty() override {
        return engine->_shouldUseTrickPlayPlayerForFastReverseOnBufferEmpty();
    }
    std::string _handleBufferEmptyDuringAVPlayerPlaybackWithRate(float rate) override {
        return engine->_handleBufferEmptyDuringAVPlayerPlaybackWithRate(rate);
    }
    std::string _hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(bool bounceBack) override {
        return engine->_hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(bounceBack);
    }
    std::string _hitBeginningWhileGoingBackwardUsingAVPlayer() override {
        return engine->_hitBeginningWhileGoingBackwardUsingAVPlayer();
    }
    std::string _hitEndWhileGoingForwardUsingTrickPlayPlayer() override {
        return engine->_hitEndWhileGoingForwardUsingTrickPlayPlayer();
    }
    std::string _hitBeginningWhileGoingBackwardUsingTrickPlayPlayer() override {
        return engine->_hitBeginningWhileGoingBackwardUsingTrickPlayPlayer();
    }
    void _cancelMusicScrub() override { engine->_cancelMusicScrub(); }
    // Leaves only a line in the engine; neither the cached time nor a seek target changes.
    void _setElapsedTime(const pf::MediaTime& time) override { engine->_setElapsedTime(time); }
    void _setElapsedTimeWithUserInfo(const pf::Value& userInfo) override {
        // The target is kept in `engine->timeBeingSeekedTo`, not in this player's
        // _timeBeingSeekedToValue. A test whose code reads the latter has to set it as well.
        engine->_setElapsedTimeWithUserInfo(userInfo);
    }
    void _setTimeOrDateWithDelayedSeek(const pf::Value& userInfo) override {
        engine->_setTimeOrDateWithDelayedSeek(userInfo);
    }
    std::string _seekCompleted(bool endedTrickPlay) override { return engine->_seekCompleted(endedTrickPlay); }
    std::string _hitEndWhilePlaying() override { return engine->_hitEndWhilePlaying(); }
    std::string _goToNextMediaWithReason(int32_t reason) override { return engine->_goToNextMediaWithReason(reason); }
    std::string _goToPreviousMediaWithReason(int32_t reason) override {
        return engine->_goToPreviousMediaWithReason(reason);
    }
    std::string _itemChangedToNilDueToUserAction(bool dueToUserAction) override {
        // Reports the change without making it: _currentItemRef keeps its item.
        return engine->_itemChangedToNilDueToUserAction(dueToUserAction);
    }
    std::string _itemChangedToNonNilCurrentState(bool primed, const std::string& currentState) override {
        return engine->_itemChangedToNonNilCurrentState(primed, currentState);
    }
    std::string _primeQueue() override { return engine->_primeQueue(); }
    std::string _handleMediaResourceLoaded(bool assumeSufficientBuffer) override {
        return engine->_handleMediaResourceLoaded(assumeSufficientBuffer);
    }
    std::string _handleGenericErrorUnderlyingError(bool forceAdvance, const pf::Ref<pf::Error>& error) override {
        return engine->_handleGenericErrorUnderlyingError(forceAdvance, error);
    }
    bool _shouldAdvanceManuallyOnError() override { return engine->_shouldAdvanceManuallyOnError(); }
    // Answers with `engine->dummyPlayerStarts`, which is true unless a test turns it off.
    bool _restartFirehoseByCreatingDummyPlayer() override { return engine->_restartFirehoseByCreatingDummyPlayer(); }
    void _performPostMediaAssetChangedActions(bool dueToUserAction) override {
        engine->_performPostMediaAssetChangedActions(dueToUserAction);
    }
    void _saveBookmarkWithShouldAttemptToUpdatePlaycount(bool updatePlaycount) override {
        engine->_saveBookmarkWithShouldAttemptToUpdatePlaycount(updatePlaycount);
    }
    void _setConstantAudioOuputEnabled(bool enabled) override { engine->_setConstantAudioOuputEnabled(enabled); }
    void _updateVisuals(bool showVideo) override { engine->_updateVisuals(showVideo); }
    void _postAssetWillChangeImmediately() override { engine->_postAssetWillChangeImmediately(); }
    void _postErrorNotificationImmediately(const pf::Ref<pf::Error>& error) override {
        // The error itself can be read afterwards from `engine->postedError`.
        engine->_postErrorNotificationImmediately(error);
    }
    void _addLookAheadPlayerItem() override { engine->_addLookAheadPlayerItem(); }
    void _removeLookAheadPlayerItem() override { engine->_removeLookAheadPlayerItem(); }
    void _handleSoundFormatSelectionAfterPause(const pf::Value& userInfo) override {
        engine->_handleSoundFormatSelectionAfterPause(userInfo);
    }
    void _updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange() override {
        engine->_updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange();
    }
    void _sendBufferSufficientToPlayNotification() override { engine->_sendBufferSufficientToPlayNotification(); }
    // The timer is stored in the engine in both directions, so the player and a test looking at
    // `engine->stallTimer` see the same one.
    pf::Ref<pf::Timer> _quilsDownloadStalledTimer() const override { return engine->_quilsDownloadStalledTimer(); }
    void _setQuilsDownloadStalledTimer(pf::Ref<pf::Timer> timer) override {
        engine->_setQuilsDownloadStalledTimer(timer);
    }

private:
    ~ScriptedHNAVPlayer() override {
        // This has to happen in this destructor: once the base destructor runs, virtual calls no
        // longer reach the overrides here. `engine` is a member and outlives this body, so an
        // operation forwarded during teardown still has a target.
        _setChapters({});
        // Goes through the override, which also clears the cached duration and status, while the
        // player is still held.
        _setPlayerItem(nullptr);
        _disposePlayer();
    }
};
