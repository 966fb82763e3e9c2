/*
 * Supplies the state, event and user info texts as inline constexpr pointers, so several
 * translation units can include them and still share one variable per name. Handlers are chosen by
 * (event, state) pair, so a situation that needs its own answer to an event gets its own state
 * text here. Both namespaces close with an All array that gathers their constants; nothing derives
 * it, so a new constant must be added there by hand. The constants are plain character pointers,
 * and == on two of them compares addresses: matching by value needs a string comparison.
 * SlowForward1 to 3 and SlowRewind1 to 3 exist in both namespaces, so qualify them.
 */
#pragma once

// The vocabulary of the "HNAVPlayer State Machine": its states, its events and the keys of the
// events' user info. States and events are compared by value and appear in the machine's log
// lines, so every text stays exactly as written here, final full stop included.

inline constexpr const char* kHNAVPlayerStateMachineName = "HNAVPlayer State Machine";

namespace HNAVState {
inline constexpr const char* Uninitialized = "Uninitialized state";
inline constexpr const char* InitializedNoMedia = "Initialized no media state";
inline constexpr const char* NoContentError = "No content error state";
inline constexpr const char* WaitingForFennickResolution = "Waiting for Fennick resolution state";
inline constexpr const char* RemoteMediaLoadingError = "Remote media loading error state";
inline constexpr const char* InitializedWithMediaWaitingForCue = "Initialized with media, waiting for cue state";
inline constexpr const char* WaitingForMediaResourceToLoad = "Waiting for media resource to load state";
// Shares its opening words with the state above, so only a comparison of the whole text tells the
// two apart; a match on "Waiting for media resource to load" takes in both.
inline constexpr const char* WaitingForMediaResourceToLoadAssumeSufficientBuffer =
    "Waiting for media resource to load assume sufficient buffer when done state";
// Does not end in "state", unlike most texts in this namespace. The Olvent speaker, dummy player
// and stalled download texts lack the ending too, so no code can count on that suffix to recognise
// a state.
inline constexpr const char* WaitingForPlaylistItem = "Waiting for playlist item to become available";
inline constexpr const char* WaitingForSeekAfterTrickPlayExit = "Waiting for seek after trick play exit state";
inline constexpr const char* WaitingForSeekAfterSettingElapsedTime =
    "Waiting for seek after setting elapsed time or date state";
// The last word is the usual suffix: this is the state of waiting for the player item to change,
// not a wait for the item's own state to change.
inline constexpr const char* WaitingForPlayerItemToChange = "Waiting for player item to change state";
// Separate from the state above so that the same event, such as the item changing to nil, can have
// a different handler when the user caused the change.
inline constexpr const char* WaitingForPlayerItemToChangeDueToUserAction =
    "Waiting for player item to change due to user action state";
inline constexpr const char* WaitingForQueuePrime = "Waiting for queue prime state";
// Distinct from the queue prime wait above: this one is about a delay running out, and
// QueuePrimeDelayExpired is the event named for that.
inline constexpr const char* WaitingForQueuePrimeDelay = "Waiting for queue prime delay to expire state";
inline constexpr const char* WaitingForMediaResolution = "Waiting for media resolution state";
// Pairs by name with the SeekDelayExpired event and, in the user info, with HNSeekDelayKey.
inline constexpr const char* WaitingForSeekDelay = "Waiting for seek delay to expire state";
inline constexpr const char* WaitingForOlventSpeaker =
    "Waiting for Olvent speaker to buffer before beginning playback";
inline constexpr const char* WaitingForDummyPlayer =
    "Waiting for the dummy player to restart a stalled QUILs download";
inline constexpr const char* WaitingForUserToResumeStalledDownload =
    "Waiting for the user to resume playback before attempting to restart the stalled QUILs download.";
inline constexpr const char* Playing = "Playing state";
inline constexpr const char* Paused = "Paused state";
inline constexpr const char* WaitingForSufficientBuffer = "Waiting for sufficient buffer state";
// The FFW states encode both the speed and the means. The music scrubber has speed 1 only, plus a
// second state for its pending seek, while PFPlayer and the trick play player each have speeds 1
// to 3.
inline constexpr const char* FFW1MusicScrubber = "FFW1 using music scrubber state";
inline constexpr const char* FFW1MusicScrubberWaitingForSeek = "FFW1 using music scrubber waiting for seek state";
inline constexpr const char* FFW1PFPlayer = "FFW1 using PFPlayer state";
inline constexpr const char* FFW2PFPlayer = "FFW2 using PFPlayer state";
inline constexpr const char* FFW3PFPlayer = "FFW3 using PFPlayer state";
inline constexpr const char* FFW1TrickPlayPlayer = "FFW1 using trick play player state";
inline constexpr const char* FFW2TrickPlayPlayer = "FFW2 using trick play player state";
inline constexpr const char* FFW3TrickPlayPlayer = "FFW3 using trick play player state";
// The slow states carry a speed but no means, so there is one per speed where FFW and rewind have
// several.
inline constexpr const char* SlowForward1 = "Slow forward 1 state";
inline constexpr const char* SlowForward2 = "Slow forward 2 state";
inline constexpr const char* SlowForward3 = "Slow forward 3 state";
// Mirrors the FFW group case for case, but the texts are spelled differently: "Rewind 1" has a
// space and "FFW1" has none. Texts built from a common pattern would therefore not match.
inline constexpr const char* Rewind1MusicScrubber = "Rewind 1 using music scrubber state";
inline constexpr const char* Rewind1MusicScrubberWaitingForSeek = "Rewind 1 using music scrubber waiting for seek state";
inline constexpr const char* Rewind1PFPlayer = "Rewind 1 using PFPlayer state";
inline constexpr const char* Rewind2PFPlayer = "Rewind 2 using PFPlayer state";
inline constexpr const char* Rewind3PFPlayer = "Rewind 3 using PFPlayer state";
inline constexpr const char* Rewind1TrickPlayPlayer = "Rewind 1 using trick play player state";
inline constexpr const char* Rewind2TrickPlayPlayer = "Rewind 2 using trick play player state";
inline constexpr const char* Rewind3TrickPlayPlayer = "Rewind 3 using trick play player state";
inline constexpr const char* SlowRewind1 = "Slow rewind 1 state";
inline constexpr const char* SlowRewind2 = "Slow rewind 2 state";
inline constexpr const char* SlowRewind3 = "Slow rewind 3 state";

// In the order the player declares them.
inline constexpr const char* All[] = {
    Uninitialized, InitializedNoMedia, NoContentError, WaitingForFennickResolution,
    RemoteMediaLoadingError, InitializedWithMediaWaitingForCue, WaitingForMediaResourceToLoad,
    WaitingForMediaResourceToLoadAssumeSufficientBuffer, WaitingForPlaylistItem,
    WaitingForSeekAfterTrickPlayExit, WaitingForSeekAfterSettingElapsedTime,
    WaitingForPlayerItemToChange, WaitingForPlayerItemToChangeDueToUserAction, WaitingForQueuePrime,
    WaitingForQueuePrimeDelay, WaitingForMediaResolution, WaitingForSeekDelay, WaitingForOlventSpeaker,
    WaitingForDummyPlayer, WaitingForUserToResumeStalledDownload, Playing, Paused,
    WaitingForSufficientBuffer, FFW1MusicScrubber, FFW1MusicScrubberWaitingForSeek, FFW1PFPlayer,
    FFW2PFPlayer, FFW3PFPlayer, FFW1TrickPlayPlayer, FFW2TrickPlayPlayer, FFW3TrickPlayPlayer,
    SlowForward1, SlowForward2, SlowForward3, Rewind1MusicScrubber, Rewind1MusicScrubberWaitingForSeek,
    Rewind1PFPlayer, Rewind2PFPlayer, Rewind3PFPlayer, Rewind1TrickPlayPlayer, Rewind2TrickPlayPlayer,
    Rewind3TrickPlayPlayer, SlowRewind1, SlowRewind2, SlowRewind3,
};
}  // namespace HNAVState

namespace HNAVEvent {
// Comes last in the machine's wiring, after the handlers are in place, so that the event finds a
// handler to act on it.
inline constexpr const char* Initialize = "Initialize event";
inline constexpr const char* SetMedia = "Set media event";
inline constexpr const char* CueMedia = "Cue media event";
inline constexpr const char* StopAndReset = "Stop and reset event";
inline constexpr const char* MediaResourceLoaded = "Media resource loaded event";
inline constexpr const char* GenericFailure = "Generic media load or playback failure event";
// Begins with the same words as the plain failure event above, so the two must be compared in
// full.
inline constexpr const char* GenericFailureForceAdvance = "Generic media load or playback failure force advance event";
inline constexpr const char* MediaServicesReset = "Media services reset error event";
inline constexpr const char* SufficientBuffer = "Sufficient buffer is available event";
inline constexpr const char* BufferEmpty = "Buffer empty event";
inline constexpr const char* Play = "Play event";
inline constexpr const char* Pause = "Pause event";
// An FFW or rewind event names only the speed. The state that follows also names the means, so one
// event here can correspond to up to three states, for example FFW1 with the scrubber, PFPlayer or
// the trick play player.
inline constexpr const char* FFW1 = "FFW1 event";
inline constexpr const char* FFW2 = "FFW2 event";
inline constexpr const char* FFW3 = "FFW3 event";
inline constexpr const char* Rewind1 = "Rewind 1 event";
inline constexpr const char* Rewind2 = "Rewind 2 event";
inline constexpr const char* Rewind3 = "Rewind 3 event";
inline constexpr const char* SlowForward1 = "Slow forward 1 event";
inline constexpr const char* SlowForward2 = "Slow forward 2 event";
inline constexpr const char* SlowForward3 = "Slow forward 3 event";
inline constexpr const char* SlowRewind1 = "Slow rewind 1 event";
inline constexpr const char* SlowRewind2 = "Slow rewind 2 event";
inline constexpr const char* SlowRewind3 = "Slow rewind 3 event";
inline constexpr const char* SetElapsedTime = "Set elapsed time event";
inline constexpr const char* SetElapsedTimeWithDelayedSeek = "Set elapsed time with delayed seek event";
inline constexpr const char* SeekCompleted = "Seek completed event";
inline constexpr const char* SeekDelayExpired = "Seek delay expired event";
inline constexpr const char* HitBeginningOrEnd = "Hit beginning or end event";
inline constexpr const char* PlayerItemWillChange = "Player item will change event";
// Nil and non nil are two events rather than one with a flag, so the handler can be picked from
// the event alone.
inline constexpr const char* PlayerItemChangedToNil = "Player item changed to nil event";
inline constexpr const char* PlayerItemChangedToNonNil = "Player item changed to non nil event";
inline constexpr const char* NextMedia = "Next media event";
inline constexpr const char* PreviousMedia = "Previous media event";
inline constexpr const char* ReplaceTracklist = "Replace tracklist while continuing playback event";
inline constexpr const char* SetShufflePlayback = "Set shuffle playback event";
inline constexpr const char* SetRepeatMode = "Set repeat mode event";
inline constexpr const char* MediaResolutionComplete = "Media resolution complete event";
inline constexpr const char* QueuePrimeDelayExpired = "Queue prime delay expired event";
// This text and the next capitalise each word and do not end in "event". Bringing them into line
// with the others would break any comparison with the old text.
inline constexpr const char* ActiveAudioRouteChanged = "Active Audio Route Changed";
inline constexpr const char* PlaylistItemBecameAvailable = "Playlist Item Became Available";
// Spelled "QUILS" here but "QUILs" in the two state texts about stalled downloads, so a
// case-sensitive search of the log for one spelling misses the other.
inline constexpr const char* QUILSDownloadStalled = "QUILS download stalled event";

// Follows the order of the declarations above. The array's length comes from its initialiser, so a
// loop over it picks up an added entry with no count to adjust.
inline constexpr const char* All[] = {
    Initialize, SetMedia, CueMedia, StopAndReset, MediaResourceLoaded, GenericFailure,
    GenericFailureForceAdvance, MediaServicesReset, SufficientBuffer, BufferEmpty, Play, Pause,
    FFW1, FFW2, FFW3, Rewind1, Rewind2, Rewind3, SlowForward1, SlowForward2, SlowForward3,
    SlowRewind1, SlowRewind2, SlowRewind3, SetElapsedTime, SetElapsedTimeWithDelayedSeek,
    SeekCompleted, SeekDelayExpired, HitBeginningOrEnd, PlayerItemWillChange, PlayerItemChangedToNil,
    PlayerItemChangedToNonNil, NextMedia, PreviousMedia, ReplaceTracklist, SetShufflePlayback,
    SetRepeatMode, MediaResolutionComplete, QueuePrimeDelayExpired, ActiveAudioRouteChanged,
    PlaylistItemBecameAvailable, QUILSDownloadStalled,
};
}  // namespace HNAVEvent

// Keys of the events' user info.
inline constexpr const char* HNMediaIndexKey = "HNMediaIndexKey";
// The user info keys sit at global scope, and each text repeats its constant's name. Both sides of
// an event should use the constant, since a mistyped literal would simply find nothing.
inline constexpr const char* HNTrackListKey = "HNTrackListKey";
inline constexpr const char* HNErrorKey = "HNErrorKey";
inline constexpr const char* HNShuffleKey = "HNShuffleKey";
inline constexpr const char* HNRepeatModeKey = "HNRepeatModeKey";
// A media time in its dictionary form.
inline constexpr const char* HNElapsedTimeKey = "HNElapsedTimeKey";
// A position can also be given as a date, which is why the seek state's text speaks of "elapsed
// time or date".
inline constexpr const char* HNDateKey = "HNDateKey";
inline constexpr const char* HNSeekDelayKey = "HNSeekDelayKey";
inline constexpr const char* HNAVDueToUserActionKey = "HNAVDueToUserActionKey";
