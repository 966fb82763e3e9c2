/*
 * Declares the abstract operations through which state handlers drive a player without depending
 * on its concrete class. An event reaches a handler, the handler calls operations here, and the
 * result steers the machine: a string names the next state, a bool gives the handler something to
 * branch on, and after a void call the handler picks the state itself. A handler that needs a
 * further event uses the delayed posts, so that the event does not arrive while it is still
 * running. What must outlast one handler, such as the start time, resume state and seek target, is
 * kept by the player and reached through the accessors at the end.
 */
#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <string>

// Forward declarations suffice because these types appear here only inside reference types; a
// source file that uses their members must include their own headers.
class GXMediaAsset;
class GXPlayerDelegate;
class HNAVPlaylist;
class HNTrickPlayPlayer;
class PFPlayerItem;
class PFQueuePlayer;
namespace pf {
class Timer;
}

// What the handlers of the "HNAVPlayer State Machine" call on their player. HNAVPlayer implements
// it; the operations answering a state name answer the state the machine moves to when a handler
// makes their result its own.
class HNAVPlayerMachineOperations {
public:
    // The current asset, its duration and the position, in seconds.
    virtual pf::IRef<GXMediaAsset> media() const = 0;
    virtual double duration() const = 0;
    virtual double elapsedTime() const = 0;
    virtual pf::IRef<GXPlayerDelegate> playerDelegate() const = 0;

    // Loading and teardown.
    virtual std::string _setMediaAtIndexInTrackList(int64_t index, const pf::Value& trackList) = 0;
    // Takes the same arguments as the loading call above but answers only yes or no, so a handler
    // can ask before it loads.
    virtual bool _alreadyPlayingMediaIndexInTrackList(int64_t index, const pf::Value& trackList) = 0;
    // Reasons: 1 failure, 6 new media set, 7 stop and reset.
    virtual void _stopAndTearDownEverythingWithReasonNotifyListeners(int32_t reason, bool notifyListeners) = 0;
    virtual std::string _initializePlayer() = 0;
    // Asks about the asset passed in, which need not be the current one.
    virtual bool _isStreamingAsset(const pf::IRef<GXMediaAsset>& asset) = 0;

    // Playback control.
    virtual void _setAVPlayerRate(float rate) = 0;
    virtual std::string _startPlayback() = 0;
    virtual std::string _pause() = 0;
    virtual void _setExternalPlayerState(int32_t state) = 0;
    virtual void _setResumeState(int32_t state) = 0;
    // The resume state is an integer of the player's own, separate from the state names that the
    // string operations answer.
    virtual int32_t _resumeState() const = 0;

    // Posts to the machine once the running handler has returned.
    virtual void _postDelayedEvent(const std::string& event) = 0;
    // Carries a context and user info to the handler that receives the event; the plain form above
    // passes the name alone.
    virtual void _postDelayedEventWithContextUserInfo(const std::string& event, const pf::Value& context,
                                                      const pf::Value& userInfo) = 0;
    virtual void _postDelayedEventWithHighPriority(const std::string& event) = 0;

    // Permission checks at a position.
    virtual bool _allowedToBeginFastForwardFromTime(const pf::MediaTime& time) = 0;
    // The checks take the position as an argument instead of reading it, so a handler should pass
    // the same time to the check and to the operation that follows it.
    virtual bool _allowedToBeginRewindFromTime(const pf::MediaTime& time) = 0;
    virtual bool _allowedToPauseAtTime(const pf::MediaTime& time) = 0;
    virtual bool _allowedToSetElapsedTimeWithUserInfoFromTime(const pf::Value& userInfo,
                                                              const pf::MediaTime& time) = 0;

    // Trick play.
    virtual std::string _startFastForwardFromTimeRate(const pf::MediaTime& time, float rate) = 0;
    virtual std::string _startRewindFromTimeRate(const pf::MediaTime& time, float rate) = 0;
    virtual void _enterTrickPlayAtRateFromTime(float rate, const pf::MediaTime& time) = 0;
    // The state to return to is passed in rather than read from the stored field, so the caller
    // decides what follows trick play.
    virtual std::string _emergeFromTrickPlayAtTimeResumeState(const pf::MediaTime& time, int32_t resumeState) = 0;
    virtual bool _shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty() = 0;
    virtual bool _shouldUseTrickPlayPlayerForFastReverseOnBufferEmpty() = 0;
    virtual std::string _handleBufferEmptyDuringAVPlayerPlaybackWithRate(float rate) = 0;
    virtual std::string _hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(bool bounceBack) = 0;
    virtual std::string _hitBeginningWhileGoingBackwardUsingAVPlayer() = 0;
    virtual std::string _hitEndWhileGoingForwardUsingTrickPlayPlayer() = 0;
    virtual std::string _hitBeginningWhileGoingBackwardUsingTrickPlayPlayer() = 0;
    virtual void _cancelMusicScrub() = 0;

    // Seeking.
    virtual void _setElapsedTime(const pf::MediaTime& time) = 0;
    virtual void _setElapsedTimeWithUserInfo(const pf::Value& userInfo) = 0;
    virtual void _setTimeOrDateWithDelayedSeek(const pf::Value& userInfo) = 0;
    // Answers the next state, unlike the calls above that begin a seek, after which the handler
    // names the state itself.
    virtual std::string _seekCompleted(bool endedTrickPlay) = 0;

    // Items and the queue.
    virtual std::string _hitEndWhilePlaying() = 0;
    virtual std::string _goToNextMediaWithReason(int32_t reason) = 0;
    virtual std::string _goToPreviousMediaWithReason(int32_t reason) = 0;
    virtual std::string _itemChangedToNilDueToUserAction(bool dueToUserAction) = 0;
    virtual std::string _itemChangedToNonNilCurrentState(bool primed, const std::string& currentState) = 0;
    virtual std::string _primeQueue() = 0;
    virtual std::string _handleMediaResourceLoaded(bool assumeSufficientBuffer) = 0;
    virtual std::string _handleGenericErrorUnderlyingError(bool forceAdvance, const pf::Ref<pf::Error>& error) = 0;
    virtual bool _shouldAdvanceManuallyOnError() = 0;
    // Whether a dummy player was started.
    virtual bool _restartFirehoseByCreatingDummyPlayer() = 0;
    virtual void _performPostMediaAssetChangedActions(bool dueToUserAction) = 0;

    // Follow-ups.
    virtual void _saveBookmarkWithShouldAttemptToUpdatePlaycount(bool updatePlaycount) = 0;
    virtual void _setConstantAudioOuputEnabled(bool enabled) = 0;
    virtual void _updateVisuals(bool showVideo) = 0;
    virtual void _postAssetWillChangeImmediately() = 0;
    virtual void _postErrorNotificationImmediately(const pf::Ref<pf::Error>& error) = 0;
    // This and the removal below act on a second, separate machine: they post it events and change
    // the queue, but answer no state for the machine whose handler called them. Adding does
    // nothing unless exactly one item is queued.
    virtual void _addLookAheadPlayerItem() = 0;
    virtual void _removeLookAheadPlayerItem() = 0;
    virtual void _handleSoundFormatSelectionAfterPause(const pf::Value& userInfo) = 0;
    virtual void _updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange() = 0;
    virtual void _sendBufferSufficientToPlayNotification() = 0;

    // Fields the handlers read and write.
    virtual double _startTime() const = 0;
    // Start times are plain seconds, while the cached and sought times are media times; a value
    // must be converted before it moves between them.
    virtual void _setStartTime(double seconds) = 0;
    virtual pf::MediaTime _cachedPlayerTime() const = 0;
    virtual void _setCachedPlayerTime(const pf::MediaTime& time) = 0;
    virtual float _startPosition() const = 0;
    virtual void _setStartPosition(float position) = 0;
    virtual pf::MediaTime _timeBeingSeekedTo() const = 0;
    virtual pf::Ref<pf::Timer> _quilsDownloadStalledTimer() const = 0;
    virtual void _setQuilsDownloadStalledTimer(pf::Ref<pf::Timer> timer) = 0;
    virtual pf::Ref<HNAVPlaylist> _playlist() const = 0;
    virtual void _setPlaylist(pf::Ref<HNAVPlaylist> playlist) = 0;
    virtual pf::Ref<PFPlayerItem> _currentItem() const = 0;
    virtual pf::Ref<PFQueuePlayer> _player() const = 0;
    virtual pf::IRef<HNTrickPlayPlayer> _trickPlayPlayer() const = 0;

protected:
    // Protected and not virtual, so code holding only this interface cannot delete the player
    // through it; ownership stays with the concrete class.
    ~HNAVPlayerMachineOperations() = default;
};
