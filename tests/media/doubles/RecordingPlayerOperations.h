/*
 * Stands in for the player behind the state machine's handlers: commands such as pausing append a
 * line to `calls`, and those that return a state look in `results` before falling back to a fixed
 * state name. Queries answer from public fields that a test sets beforehand, and the plain setters
 * write those fields, so a later query sees the change. Delayed posts go to `delayedPosts` and
 * reach the machine through a run-loop timer only if `deliverDelayedPosts` is on and `machine` is
 * still alive. A small trick-play player with a settable rate and time completes the set and can
 * be placed in `trickPlayPlayer`.
 */
#pragma once

#include "media/model/GXMediaAsset.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/HNAVPlayerMachineOperations.h"
#include "media/player/HNAVPlaylist.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "platform/base/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <map>
#include <string>
#include <vector>

// The player as the machine's handlers see it: every call is recorded as a line ("_pause",
// "_setAVPlayerRate(64)"), operations that answer a state answer what the player would
// ("_startPlayback" → "Playing state") unless a test scripts another answer.
class RecordingPlayerOperations final : public pf::Object, public HNAVPlayerMachineOperations {
public:
    // Kept in call order, duplicates included, and not cleared by this class, so a test that
    // checks one phase clears it first. Queries, delayed posts and setters such as _setStartTime()
    // leave no line here.
    std::vector<std::string> calls;
    // Keyed by the short key passed to answer(), not by the recorded line: an entry for
    // "_startFastForward" applies at whatever rate. Some keys are shorter than the method name,
    // such as "_hitEndAV" or "_goToNextMedia". A key that matches nothing is ignored without
    // notice and the natural answer is returned.
    std::map<std::string, std::string> results;
    // Delayed posts, as "event" lines, and whether they reach the machine from a zero timer.
    std::vector<std::pair<std::string, pf::Value>> delayedPosts;
    // Weak, so the recorder does not keep the machine alive. While it is unset, delayed posts are
    // recorded but go nowhere.
    pf::Weak<GXStateMachine> machine;
    // Read when the event is posted, not when the timer fires: switching it on later does not
    // deliver posts already recorded.
    bool deliverDelayedPosts = false;

    // Recorded calls do not change these answers. After _setMediaAtIndexInTrackList(), for
    // instance, media() still returns the old asset until the test assigns another.
    pf::IRef<GXMediaAsset> currentMedia;
    double itemDuration = 0, position = 0;
    pf::IRef<GXPlayerDelegate> delegate;
    // `allowed` answers all four _allowedTo... queries and `trickPlayerOnBufferEmpty` both
    // directions, so a test cannot permit a pause and refuse a seek without changing the flag in
    // between.
    bool alreadyPlaying = false, streaming = false, allowed = true, trickPlayerOnBufferEmpty = false;
    bool advanceManuallyOnError = false, dummyPlayerStarts = true;
    // Holds the raw value last set; _resumeState() translates it on reading.
    int32_t resumeState = kStateStackEmpty;
    // The last error given to _postErrorNotificationImmediately(), null before the first. Errors
    // passed to _handleGenericErrorUnderlyingError() do not land here.
    pf::Ref<pf::Error> postedError;

    double startTime = 0;
    // The cached time changes only through its setter. The seek target is written by the two
    // operations that take a userInfo, not by _setElapsedTime().
    pf::MediaTime cachedPlayerTime, timeBeingSeekedTo;
    float startPosition = -1;
    // Only held here: storing a timer neither schedules it nor invalidates the one it replaces.
    pf::Ref<pf::Timer> stallTimer;
    pf::Ref<HNAVPlaylist> playlist;
    // Item, player and trick-play player have no setter in this class, so the test assigns them
    // directly.
    pf::Ref<PFPlayerItem> currentItem;
    pf::Ref<PFQueuePlayer> player;
    pf::IRef<HNTrickPlayPlayer> trickPlayPlayer;

    static constexpr int32_t kStateStackEmpty = -1;

    // Compares whole lines, arguments included: after a rate of 64, "_setAVPlayerRate(64)" is
    // found but "_setAVPlayerRate" is not. It tells nothing about order or number of calls; look
    // at `calls` for those.
    bool called(const std::string& line) const {
        for (const auto& c : calls)
            if (c == line) return true;
        return false;
    }

    pf::IRef<GXMediaAsset> media() const override { return currentMedia; }
    double duration() const override { return itemDuration; }
    double elapsedTime() const override { return position; }
    pf::IRef<GXPlayerDelegate> playerDelegate() const override { return delegate; }

    std::string _setMediaAtIndexInTrackList(int64_t index, const pf::Value& list) override {
        // Only the index and the list's length are written, so index 2 in a list of five gives
        // "_setMediaAtIndexInTrackList(2,5)" and two lists of equal length look the same. The cast
        // makes the argument fit %lld where int64_t is a plain long.
        return answer(pf::format("_setMediaAtIndexInTrackList(%lld,%zu)", (long long)index, list.count()),
                      "_setMediaAtIndexInTrackList", "Initialized with media, waiting for cue state");
    }
    bool _alreadyPlayingMediaIndexInTrackList(int64_t, const pf::Value&) override { return alreadyPlaying; }
    void _stopAndTearDownEverythingWithReasonNotifyListeners(int32_t reason, bool notify) override {
        // The line is shorter than the method's name: reason 3 with notification reads
        // "_stopAndTearDownEverything(3,1)". Item, player and the other fields stay as they were.
        record(pf::format("_stopAndTearDownEverything(%d,%d)", reason, int(notify)));
    }
    std::string _initializePlayer() override {
        return answer("_initializePlayer", "_initializePlayer", "Waiting for media resource to load state");
    }
    bool _isStreamingAsset(const pf::IRef<GXMediaAsset>&) override { return streaming; }
    // %g drops trailing zeros, so a rate of 1.0 is recorded as "_setAVPlayerRate(1)" and 0.5 as
    // "_setAVPlayerRate(0.5)".
    void _setAVPlayerRate(float rate) override { record(pf::format("_setAVPlayerRate(%g)", double(rate))); }
    std::string _startPlayback() override { return answer("_startPlayback", "_startPlayback", "Playing state"); }
    std::string _pause() override { return answer("_pause", "_pause", "Paused state"); }
    void _setExternalPlayerState(int32_t state) override { record(pf::format("_setExternalPlayerState(%d)", state)); }
    void _setResumeState(int32_t state) override {
        // Stored and recorded unchanged, even when it is 0 or kStateStackEmpty.
        resumeState = state;
        record(pf::format("_setResumeState(%d)", state));
    }
    // Zero and below, including the empty marker -1, read as 3, while a stored 2 reads as 2.
    // Reading does not use the value up, so repeated calls agree.
    int32_t _resumeState() const override { return resumeState <= 0 ? 3 : resumeState; }

    void _postDelayedEvent(const std::string& event) override { delayed(event, pf::Value(), pf::Value()); }
    void _postDelayedEventWithContextUserInfo(const std::string& event, const pf::Value& context,
                                              const pf::Value& userInfo) override {
        // The context travels with a delivered event but is not kept in `delayedPosts`, where a
        // test finds only the event and its userInfo.
        delayed(event, context, userInfo);
    }
    // Handled exactly like a normal delayed post, so the priority cannot be told from
    // `delayedPosts`.
    void _postDelayedEventWithHighPriority(const std::string& event) override { delayed(event, pf::Value(), pf::Value()); }

    bool _allowedToBeginFastForwardFromTime(const pf::MediaTime&) override { return allowed; }
    bool _allowedToBeginRewindFromTime(const pf::MediaTime&) override { return allowed; }
    bool _allowedToPauseAtTime(const pf::MediaTime&) override { return allowed; }
    bool _allowedToSetElapsedTimeWithUserInfoFromTime(const pf::Value&, const pf::MediaTime&) override { return allowed; }

    std::string _startFastForwardFromTimeRate(const pf::MediaTime&, float rate) override {
        // The start time is dropped and the answer does not depend on the rate: both 2 and 8 lead
        // to the FFW1 state unless "_startFastForward" is scripted.
        return answer(pf::format("_startFastForward(%g)", double(rate)), "_startFastForward", "FFW1 using PFPlayer state");
    }
    std::string _startRewindFromTimeRate(const pf::MediaTime&, float rate) override {
        return answer(pf::format("_startRewind(%g)", double(rate)), "_startRewind", "Rewind 1 using PFPlayer state");
    }
    void _enterTrickPlayAtRateFromTime(float rate, const pf::MediaTime&) override {
        // Returns no state, so there is nothing to script; the time is left out of the line.
        record(pf::format("_enterTrickPlay(%g)", double(rate)));
    }
    std::string _emergeFromTrickPlayAtTimeResumeState(const pf::MediaTime&, int32_t resume) override {
        // Records the resume state it is given, for example "_emergeFromTrickPlay(3)", without
        // reading or changing `resumeState`.
        return answer(pf::format("_emergeFromTrickPlay(%d)", resume), "_emergeFromTrickPlay",
                      "Waiting for seek after trick play exit state");
    }
    bool _shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty() override { return trickPlayerOnBufferEmpty; }
    bool _shouldUseTrickPlayPlayerForFastReverseOnBufferEmpty() override { return trickPlayerOnBufferEmpty; }
    std::string _handleBufferEmptyDuringAVPlayerPlaybackWithRate(float rate) override {
        return answer(pf::format("_handleBufferEmpty(%g)", double(rate)), "_handleBufferEmpty",
                      "Waiting for sufficient buffer state");
    }
    std::string _hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(bool bounce) override {
        // The bounce flag shows only in the line. One scripted "_hitEndAV" answer covers both
        // values.
        return answer(pf::format("_hitEndWhileGoingForwardUsingAVPlayer(%d)", int(bounce)), "_hitEndAV",
                      "Waiting for seek after setting elapsed time or date state");
    }
    std::string _hitBeginningWhileGoingBackwardUsingAVPlayer() override {
        return answer("_hitBeginningWhileGoingBackwardUsingAVPlayer", "_hitBeginningAV",
                      "Waiting for seek after setting elapsed time or date state");
    }
    std::string _hitEndWhileGoingForwardUsingTrickPlayPlayer() override {
        // Unlike the AVPlayer variants, the natural answer here waits for the seek that follows
        // leaving trick play.
        return answer("_hitEndWhileGoingForwardUsingTrickPlayPlayer", "_hitEndTrick",
                      "Waiting for seek after trick play exit state");
    }
    std::string _hitBeginningWhileGoingBackwardUsingTrickPlayPlayer() override {
        return answer("_hitBeginningWhileGoingBackwardUsingTrickPlayPlayer", "_hitBeginningTrick",
                      "Waiting for seek after trick play exit state");
    }
    void _cancelMusicScrub() override { record("_cancelMusicScrub"); }

    void _setElapsedTime(const pf::MediaTime& time) override {
        // Written as raw value and timescale: 3000 at 600 gives "_setElapsedTime(3000/600)". The
        // same moment in another timescale gives a different line.
        record(pf::format("_setElapsedTime(%lld/%d)", (long long)time.value, time.timescale));
    }
    void _setElapsedTimeWithUserInfo(const pf::Value& userInfo) override {
        pf::MediaTime t = pf::MediaTime::makeFromDictionary(userInfo.objectForKey("HNElapsedTimeKey"));
        // Kept so that _timeBeingSeekedTo() reports the target afterwards; _seekCompleted() does
        // not clear it.
        timeBeingSeekedTo = t;
        record(pf::format("_setElapsedTimeWithUserInfo(%lld/%d)", (long long)t.value, t.timescale));
    }
    void _setTimeOrDateWithDelayedSeek(const pf::Value& userInfo) override {
        timeBeingSeekedTo = pf::MediaTime::makeFromDictionary(userInfo.objectForKey("HNElapsedTimeKey"));
        // This line carries no time, so a test reads the target from `timeBeingSeekedTo`.
        record("_setTimeOrDateWithDelayedSeek");
    }
    std::string _seekCompleted(bool trick) override {
        return answer(pf::format("_seekCompleted(%d)", int(trick)), "_seekCompleted", "Waiting for sufficient buffer state");
    }

    std::string _hitEndWhilePlaying() override {
        return answer("_hitEndWhilePlaying", "_hitEndWhilePlaying", "Waiting for player item to change state");
    }
    std::string _goToNextMediaWithReason(int32_t reason) override {
        return answer(pf::format("_goToNextMediaWithReason(%d)", reason), "_goToNextMedia",
                      "Waiting for player item to change due to user action state");
    }
    std::string _goToPreviousMediaWithReason(int32_t reason) override {
        return answer(pf::format("_goToPreviousMediaWithReason(%d)", reason), "_goToPreviousMedia",
                      "Waiting for player item to change due to user action state");
    }
    std::string _itemChangedToNilDueToUserAction(bool user) override {
        return answer(pf::format("_itemChangedToNil(%d)", int(user)), "_itemChangedToNil",
                      "Waiting for queue prime delay to expire state");
    }
    std::string _itemChangedToNonNilCurrentState(bool primed, const std::string& state) override {
        // The current state's name is part of the line, as in "_itemChangedToNonNil(1,Paused
        // state)", so an exact match has to include it.
        return answer(pf::format("_itemChangedToNonNil(%d,%s)", int(primed), state.c_str()), "_itemChangedToNonNil",
                      "Waiting for media resource to load state");
    }
    std::string _primeQueue() override { return answer("_primeQueue", "_primeQueue", "Waiting for queue prime state"); }
    std::string _handleMediaResourceLoaded(bool assume) override {
        return answer(pf::format("_handleMediaResourceLoaded(%d)", int(assume)), "_handleMediaResourceLoaded",
                      "Waiting for sufficient buffer state");
    }
    std::string _handleGenericErrorUnderlyingError(bool force, const pf::Ref<pf::Error>&) override {
        return answer(pf::format("_handleGenericError(%d)", int(force)), "_handleGenericError",
                      "Waiting for player item to change state");
    }
    bool _shouldAdvanceManuallyOnError() override { return advanceManuallyOnError; }
    bool _restartFirehoseByCreatingDummyPlayer() override {
        // The attempt is recorded even when `dummyPlayerStarts` is false and the caller is told
        // that it failed.
        record("_restartFirehoseByCreatingDummyPlayer");
        return dummyPlayerStarts;
    }
    void _performPostMediaAssetChangedActions(bool user) override {
        record(pf::format("_performPostMediaAssetChangedActions(%d)", int(user)));
    }

    void _saveBookmarkWithShouldAttemptToUpdatePlaycount(bool update) override {
        record(pf::format("_saveBookmark(%d)", int(update)));
    }
    void _setConstantAudioOuputEnabled(bool enabled) override {
        record(pf::format("_setConstantAudioOuputEnabled(%d)", int(enabled)));
    }
    void _updateVisuals(bool video) override { record(pf::format("_updateVisuals(%d)", int(video))); }
    void _postAssetWillChangeImmediately() override { record("_postAssetWillChangeImmediately"); }
    void _postErrorNotificationImmediately(const pf::Ref<pf::Error>& error) override {
        postedError = error;
        record("_postErrorNotificationImmediately");
    }
    void _addLookAheadPlayerItem() override { record("_addLookAheadPlayerItem"); }
    void _removeLookAheadPlayerItem() override { record("_removeLookAheadPlayerItem"); }
    void _handleSoundFormatSelectionAfterPause(const pf::Value&) override { record("_handleSoundFormatSelectionAfterPause"); }
    void _updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange() override { record("_updateAudioOptionsForRouteChange"); }
    void _sendBufferSufficientToPlayNotification() override { record("_sendBufferSufficientToPlayNotification"); }

    double _startTime() const override { return startTime; }
    void _setStartTime(double seconds) override { startTime = seconds; }
    pf::MediaTime _cachedPlayerTime() const override { return cachedPlayerTime; }
    void _setCachedPlayerTime(const pf::MediaTime& time) override { cachedPlayerTime = time; }
    float _startPosition() const override { return startPosition; }
    void _setStartPosition(float p) override { startPosition = p; }
    pf::MediaTime _timeBeingSeekedTo() const override { return timeBeingSeekedTo; }
    pf::Ref<pf::Timer> _quilsDownloadStalledTimer() const override { return stallTimer; }
    void _setQuilsDownloadStalledTimer(pf::Ref<pf::Timer> timer) override { stallTimer = std::move(timer); }
    pf::Ref<HNAVPlaylist> _playlist() const override { return playlist; }
    void _setPlaylist(pf::Ref<HNAVPlaylist> list) override { playlist = std::move(list); }
    pf::Ref<PFPlayerItem> _currentItem() const override { return currentItem; }
    pf::Ref<PFQueuePlayer> _player() const override { return player; }
    pf::IRef<HNTrickPlayPlayer> _trickPlayPlayer() const override { return trickPlayPlayer; }

private:
    // Private, so the object cannot live on the stack; its life follows the references to it.
    ~RecordingPlayerOperations() override = default;

    void record(std::string line) { calls.push_back(std::move(line)); }
    std::string answer(std::string line, const std::string& key, const char* natural) {
        // Recorded before the lookup, so a call leaves its line whether its answer is scripted or
        // natural. With "Playing state" scripted for "_pause", _pause() still adds "_pause" to
        // `calls` but returns "Playing state".
        record(std::move(line));
        auto scripted = results.find(key);
        return scripted == results.end() ? natural : scripted->second;
    }
    void delayed(const std::string& event, const pf::Value& context, const pf::Value& userInfo) {
        // Comes before the delivery check, so a test can inspect posts that are held back.
        delayedPosts.emplace_back(event, userInfo);
        if (!deliverDelayedPosts) return;
        // The block captures a weak reference by value, so a pending timer neither extends the
        // machine's life nor refers back to this recorder.
        pf::Weak<GXStateMachine> target = machine;
        // A zero, non-repeating timer delivers the event from a later turn of the run loop, after
        // the posting handler has returned, rather than nested inside it.
        pf::Ref<pf::Timer> timer = pf::Timer::timerWithTimeIntervalRepeatsBlock(
            0, false, [target, event, context, userInfo](pf::Timer*) {
                // The strong reference keeps the machine alive for the length of the call; if it
                // is already gone, the event is dropped.
                if (pf::Ref<GXStateMachine> m = target.strongRef()) m->postEventWithContextUserInfo(event, context, userInfo);
            });
        // Goes on the posting thread's loop in the default mode, so a test has to run that loop
        // before it can see the effect.
        pf::RunLoop::current()->addTimer(timer.get(), pf::kRunLoopDefaultMode);
    }
};

// A trick-play player that only keeps its rate.
class FakeTrickPlayPlayer final : public HNTrickPlayPlayer {
public:
    FakeTrickPlayPlayer() : HNTrickPlayPlayer(nullptr) {}
    float rate() const override { return currentRate; }
    void setRate(float r) override { currentRate = r; }
    pf::MediaTime currentTime() const override { return time; }
    float currentRate = 0;
    // Does not advance with the rate: it stays at 5 s until the test assigns another time.
    pf::MediaTime time = pf::MediaTime::makeWithPlaybackSeconds(5);

private:
    ~FakeTrickPlayPlayer() override = default;
};
