/*
 * Builds the event table that drives the player: for an event and a set of states it registers a
 * body that calls the player's operations and returns the name of the next state. Returning the
 * current state means the machine stays put. What should happen once a load, seek or buffer wait
 * ends is kept apart from the machine state, in the player's resume state, which Play and Pause
 * change while the wait goes on. Default handlers cover events by themselves, and the other wiring
 * functions add behaviour for particular states. Initialisation wires everything first and posts
 * the Initialize event last.
 */
#include "media/player/HNAVPlayerStateMachine.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/HNAVPlayerMachineOperations.h"
#include "media/player/HNAVPlayerRates.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <vector>

namespace {

using Ops = HNAVPlayerMachineOperations;
using States = std::vector<std::string>;
namespace S = HNAVState;
namespace E = HNAVEvent;

constexpr int32_t kTeardownReasonFailure = 1;
constexpr int32_t kTeardownReasonNewMedia = 6;
constexpr int32_t kTeardownReasonStopAndReset = 7;
constexpr int32_t kNextReasonUser = 4;
constexpr int32_t kPreviousReasonUser = 5;
constexpr int32_t kNextReasonScrubberEnd = 3;
constexpr int32_t kGXErrorMediaServicesReset = 361;
constexpr float kSpeakerSeekDelay = 0.01f;

// What a handler body sees: the player (alive for the call), the machine, its state and the
// event's user info.
struct Call {
    // These members are references that hold only while the handler runs. A body that defers work
    // must copy what it needs, as the media URL resolution does with the machine.
    Ops& ops;
    const pf::Ref<pf::Object>& player;
    GXStateMachine& machine;
    const std::string& state;
    const pf::Value& userInfo;
};
using Body = std::function<std::string(const Call&)>;

// Turns bodies into machine handlers. The player is held weakly in the wiring and in each handler,
// so the table stored in the machine doesn't keep the player alive.
class Wiring {
public:
    Wiring(const pf::Ref<GXStateMachine>& machine, pf::IWeak<Ops> player)
        : _machine(machine), _player(std::move(player)) {}

    void on(const char* event, const States& states, Body body) {
        _machine->registerHandlerForEventOnStatesWithBlock(event, states, handler(std::move(body)));
    }
    // One handler per state, each with the same body.
    void onEach(const char* event, const States& states, const Body& body) {
        for (const auto& state : states) on(event, {state}, body);
    }
    // Registers a body without naming states, for events whose treatment is the same unless a
    // state has a handler of its own.
    void byDefault(const char* event, Body body) {
        _machine->registerDefaultHandlerForEventWithBlock(event, handler(std::move(body)));
    }

private:
    GXStateMachine::EventHandler handler(Body body) {
        pf::IWeak<Ops> weakPlayer = _player;
        return [weakPlayer, body = std::move(body)](GXStateMachine& machine, const std::string&,
                                                    const pf::Value&, const pf::Value& userInfo)
                   -> std::optional<std::string> {
            // A local copy, which Call::state refers to. Bodies that return c.state therefore
            // return the state in which the event arrived.
            std::optional<std::string> state = machine.currentState();
            // The strong reference lasts for the whole body, so the player can't go away between
            // two operations. If it is already gone, the event is swallowed and the state stays as
            // it was.
            pf::IRef<Ops> player = weakPlayer.strongRef();
            if (!player || !state) return state;
            return body(Call{*player, player.object(), machine, *state, userInfo});
        };
    }

    pf::Ref<GXStateMachine> _machine;
    pf::IWeak<Ops> _player;
};

// Rates: level 1-3.
float fastRate(int level) {
    // The level must be 1, 2 or 3, since it indexes the array as level - 1. With the default
    // rates, fastRate(2) reads rates[1] and gives 16. The result has no sign; callers negate it
    // for backward motion.
    double rates[] = {HNAVPlayerRates::fastSpeedLevel1(), HNAVPlayerRates::fastSpeedLevel2(),
                      HNAVPlayerRates::fastSpeedLevel3()};
    return float(rates[level - 1]);
}
float slowRate(int level) {
    double rates[] = {HNAVPlayerRates::slowSpeedLevel1(), HNAVPlayerRates::slowSpeedLevel2(),
                      HNAVPlayerRates::slowSpeedLevel3()};
    return float(rates[level - 1]);
}

pf::MediaTime elapsedTimeOf(const pf::Value& userInfo) {
    return pf::MediaTime::makeFromDictionary(userInfo.objectForKey(HNElapsedTimeKey));
}
pf::Ref<pf::Error> errorOf(const pf::Value& userInfo) {
    return userInfo.objectForKey(HNErrorKey).objectValueAs<pf::Error>();
}

void enqueue(const char* name, const pf::Ref<pf::Object>& player) {
    pf::NotificationQueue::defaultQueue()->enqueueNotification(pf::make<pf::Notification>(name, player));
}

void cancelPendingSeeks(Ops& ops) {
    if (pf::Ref<PFPlayerItem> item = ops._currentItem()) item->cancelPendingSeeks();
}

pf::MediaTime trickPlayTime(Ops& ops) {
    // While a trick-play player exists it supplies the position; otherwise the cached player time
    // stands in, so callers get a time in both cases.
    pf::IRef<HNTrickPlayPlayer> trick = ops._trickPlayPlayer();
    return trick ? trick->currentTime() : ops._cachedPlayerTime();
}

bool alternateSpeakersSelected() {
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    // Without a speaker manager the answer is false, so callers treat that case like ordinary
    // output.
    return speakers && speakers->areAlternateSpeakersSelected();
}

void rebuildLookAhead(Ops& ops) {
    // Removal comes first so that the item queued under the old order or mode is gone before
    // another is added. Callers change the playlist before calling this, because the new item has
    // to reflect the changed list, shuffle or repeat setting.
    ops._removeLookAheadPlayerItem();
    ops._addLookAheadPlayerItem();
}

std::string setMedia(const Call& c) {
    // The player operation picks the next state. Nothing is torn down here, so this is used
    // directly only from InitializedNoMedia; other states go through tearDownAndSetMedia().
    return c.ops._setMediaAtIndexInTrackList(c.userInfo.objectForKey(HNMediaIndexKey).intValue(),
                                             c.userInfo.objectForKey(HNTrackListKey));
}

std::string tearDownAndSetMedia(const Call& c) {
    // The teardown has to finish before the new media is set, or it would take down what was just
    // installed.
    c.ops._stopAndTearDownEverythingWithReasonNotifyListeners(kTeardownReasonNewMedia, true);
    return setMedia(c);
}

std::string setShuffle(const Call& c, bool preservingNowPlaying) {
    pf::Ref<HNAVPlaylist> playlist = c.ops._playlist();
    bool on = c.userInfo.objectForKey(HNShuffleKey).boolValue();
    // With no playlist, or a value equal to the current one, nothing happens: the look-ahead item
    // is not rebuilt and listeners get no notification.
    if (!playlist || on == playlist->shuffleEnabled()) return c.state;
    playlist->setShuffleEnabledPreservingNowPlaying(on, preservingNowPlaying);
    rebuildLookAhead(c.ops);
    enqueue(kGXMediaPlayerShuffleModeChanged, c.player);
    return c.state;
}

std::string storeStartTime(const Call& c) {
    // The requested time goes to two places: the start time, for when playback is set up, and the
    // cached player time, so that code asking for the position before then already gets the new
    // value. A start position set earlier is cleared to 0.
    double seconds = elapsedTimeOf(c.userInfo).seconds();
    c.ops._setStartTime(seconds);
    c.ops._setCachedPlayerTime(pf::MediaTime::makeWithPlaybackSeconds(seconds));
    c.ops._setStartPosition(0);
    return c.state;
}

std::string resumePlayingStreamingAtOnce(const Call& c) {
    // Recording the wish is enough for media that isn't streamed: the state doesn't change, and
    // the resume state is read later, for instance when SufficientBuffer arrives. A streaming
    // asset also gets rate 1 right away.
    c.ops._setResumeState(kGXMediaPlayerStatePlaying);
    if (c.ops._isStreamingAsset(c.ops.media())) c.ops._setAVPlayerRate(1.0f);
    return c.state;
}

// Builds a body that only records what to do after the current wait. A Play followed by a Pause
// during loading leaves Paused as the resume state, so the last request wins.
Body resumeAs(int32_t resumeState) {
    return [resumeState](const Call& c) {
        c.ops._setResumeState(resumeState);
        return c.state;
    };
}

// Play from pause: wireless speakers get a short delayed seek to fill before sound starts.
std::string playFromPaused(const Call& c) {
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    if (!speakers || !speakers->isActivelyUsingAlternateSpeakers()) return c.ops._startPlayback();
    float position = float(c.ops._cachedPlayerTime().seconds());
    // The target lies just before the current position: paused at 90 s, the seek goes to 89.999 s.
    float leadIn = position - 0.001f;
    pf::Value info = pf::Value::dictionary(
        {{HNSeekDelayKey, pf::Value(kSpeakerSeekDelay)},
         {HNElapsedTimeKey, pf::MediaTime::makeWithPlaybackSeconds(leadIn).dictionaryRepresentation()}});
    // The event comes back in WaitingForOlventSpeaker, where delayedSeekFromPlayback() sets the
    // rate to 0 and the resume state to Playing. SeekDelayExpired then starts the actual seek, and
    // SeekCompleted ends the wait. The state returned below must therefore keep a handler for this
    // event, or playback would never start.
    c.ops._postDelayedEventWithContextUserInfo(E::SetElapsedTimeWithDelayedSeek, pf::Value(), info);
    return S::WaitingForOlventSpeaker;
}

// Builds the handler for a seek that starts at once. The resume state is a parameter because it
// has to match the state being left: Playing for a seek during playback, Paused for one made while
// paused.
Body seekFromPlayback(int32_t resumeState) {
    return [resumeState](const Call& c) -> std::string {
        // Permission is asked before anything is changed, so a refused seek leaves the rate, the
        // reported state and the resume state alone.
        if (!c.ops._allowedToSetElapsedTimeWithUserInfoFromTime(c.userInfo, c.ops._cachedPlayerTime()))
            return c.state;
        c.ops._setElapsedTimeWithUserInfo(c.userInfo);
        c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
        c.ops._setResumeState(resumeState);
        return S::WaitingForSeekAfterSettingElapsedTime;
    };
}

// Builds the handler for a seek that waits for a delay before it starts. The rate drops to 0 here,
// so the position doesn't run on during the wait, and the target is stored by the player until
// SeekDelayExpired uses it.
Body delayedSeekFromPlayback(int32_t resumeState) {
    return [resumeState](const Call& c) -> std::string {
        c.ops._setResumeState(resumeState);
        c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
        c.ops._setAVPlayerRate(0);
        c.ops._setTimeOrDateWithDelayedSeek(c.userInfo);
        return S::WaitingForSeekDelay;
    };
}

// Handles Pause while a seek or buffering is under way. The machine stays in its waiting state and
// only the resume state changes, so the pause takes effect when the wait ends. The flag chooses
// the time to check: the seek target if there is one, otherwise the cached position.
Body pauseWhileSeeking(bool checkTimeBeingSought) {
    return [checkTimeBeingSought](const Call& c) -> std::string {
        pf::MediaTime at = checkTimeBeingSought ? c.ops._timeBeingSeekedTo() : c.ops._cachedPlayerTime();
        if (c.ops._allowedToPauseAtTime(at)) c.ops._setResumeState(kGXMediaPlayerStatePaused);
        c.ops._handleSoundFormatSelectionAfterPause(c.userInfo);
        return c.state;
    };
}

std::string hitEndByResumeState(const Call& c) {
    // Buffering hides which way the player was moving, so the resume state decides. The range
    // tests need the three level constants of each direction to be consecutive. A resume state
    // outside both ranges, such as Playing or Paused, is treated as reaching the end in normal
    // playback.
    int32_t resume = c.ops._resumeState();
    if (resume >= kGXMediaPlayerStateFastForwardLevel1 && resume <= kGXMediaPlayerStateFastForwardLevel3)
        return c.ops._hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(true);
    if (resume >= kGXMediaPlayerStateRewindLevel1 && resume <= kGXMediaPlayerStateRewindLevel3)
        return c.ops._hitBeginningWhileGoingBackwardUsingAVPlayer();
    return c.ops._hitEndWhilePlaying();
}

std::string routeChangedWhilePaused(const Call& c) {
    enqueue(GXMediaPlayerTransportActivity, c.player);
    c.ops._updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange();
    if (alternateSpeakersSelected()) {
        // Constant audio output is switched off here because the player is paused; the handler for
        // Playing switches it on for the same kind of route.
        c.ops._setConstantAudioOuputEnabled(false);
        return c.state;
    }
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    const pf::Value& oldRoute = c.userInfo.objectForKey(KRXMelviraSpeakerWasSelectedOldSpeakerKey);
    // The step back applies only when sound leaves a speaker that was not the default route. With
    // no manager, no old speaker in the user info, or the default route as the old speaker, the
    // position stays where it is.
    if (!speakers || oldRoute.isNull() || speakers->speakerIsDefaultRoute(oldRoute)) return c.state;
    // The speakers played ahead of the box's output by its latency: step back by as much.
    pf::Ref<pf::AudioSession> session = pf::AudioSession::sharedInstance();
    // The session is silenced before the corrective seek is posted, so the jump isn't heard.
    session->setSilenced(true);
    float position = float(c.ops._cachedPlayerTime().seconds());
    // Paused at 100 s with an output latency of 2 s, the target is 98 s.
    float target = float(position - session->outputLatency());
    pf::Value info = pf::Value::dictionary(
        {{HNSeekDelayKey, pf::Value(kSpeakerSeekDelay)},
         {HNElapsedTimeKey, pf::MediaTime::makeWithPlaybackSeconds(target).dictionaryRepresentation()}});
    // The machine is still in Paused when this event arrives, so the delayed seek records Paused
    // as its resume state and the player doesn't start by itself.
    c.ops._postDelayedEventWithContextUserInfo(E::SetElapsedTimeWithDelayedSeek, pf::Value(), info);
    return c.state;
}

std::string stopStallTimer(const Call& c) {
    // The timer is invalidated while the player still refers to it; once the reference is cleared,
    // it could no longer be reached from here to be stopped.
    if (pf::Ref<pf::Timer> timer = c.ops._quilsDownloadStalledTimer()) timer->invalidate();
    c.ops._setQuilsDownloadStalledTimer(nullptr);
    return S::WaitingForUserToResumeStalledDownload;
}

// Registers the behaviour of events that isn't tied to a state. A state that needs something else
// gets its own handler in one of the functions below, so a change here reaches the states without
// one.
void wireDefaults(Wiring& w) {
    w.byDefault(E::SetMedia, tearDownAndSetMedia);
    // Reached when there is nothing left to load for the cue, so the only work is to tell
    // listeners. The state still waiting for a cue starts the player instead, and the loading
    // states stay silent for now.
    w.byDefault(E::CueMedia, [](const Call& c) {
        enqueue(GXMediaPlayerMediaCued, c.player);
        return c.state;
    });
    w.byDefault(E::StopAndReset, [](const Call& c) -> std::string {
        c.ops._stopAndTearDownEverythingWithReasonNotifyListeners(kTeardownReasonStopAndReset, true);
        return S::InitializedNoMedia;
    });
    w.byDefault(E::ReplaceTracklist, [](const Call& c) {
        std::vector<pf::IRef<GXMediaAsset>> list = HNAVPlaylist::assetsOfValue(c.userInfo.objectForKey(HNTrackListKey));
        // The current asset goes to the front, so index 0 still names what is playing. While A
        // plays, a new list of B and C becomes A, B, C, and playback carries on with B after A.
        // Without current media the list is used as it came.
        if (pf::IRef<GXMediaAsset> current = c.ops.media()) list.insert(list.begin(), current);
        c.ops._setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, std::move(list)));
        rebuildLookAhead(c.ops);
        enqueue(GXMPCurrentPlaylistChanged, c.player);
        return c.state;
    });
    w.byDefault(E::SetShufflePlayback, [](const Call& c) { return setShuffle(c, true); });
    w.byDefault(E::SetRepeatMode, [](const Call& c) {
        pf::Ref<HNAVPlaylist> playlist = c.ops._playlist();
        int32_t mode = int32_t(c.userInfo.objectForKey(HNRepeatModeKey).intValue());
        // Setting the mode already in force does nothing, which spares the queue a needless
        // rebuild and listeners a false change notification.
        if (!playlist || mode == playlist->repeatMode()) return c.state;
        playlist->setRepeatMode(mode);
        rebuildLookAhead(c.ops);
        enqueue(kGXMediaPlayerRepeatModeChanged, c.player);
        return c.state;
    });
    w.byDefault(E::NextMedia, [](const Call& c) { return c.ops._goToNextMediaWithReason(kNextReasonUser); });
    w.byDefault(E::PreviousMedia,
                [](const Call& c) { return c.ops._goToPreviousMediaWithReason(kPreviousReasonUser); });
    w.byDefault(E::PlayerItemWillChange, [](const Call& c) {
        // The bookmark is saved before listeners hear of the change, while the outgoing item is
        // still the current one.
        c.ops._saveBookmarkWithShouldAttemptToUpdatePlaycount(true);
        c.ops._postAssetWillChangeImmediately();
        return c.state;
    });
    // The flag says whether the change follows from a user action. False is the general case;
    // WaitingForPlayerItemToChangeDueToUserAction passes true.
    w.byDefault(E::PlayerItemChangedToNil,
                [](const Call& c) { return c.ops._itemChangedToNilDueToUserAction(false); });
    w.byDefault(E::PlayerItemChangedToNonNil,
                [](const Call& c) { return c.ops._itemChangedToNonNilCurrentState(false, c.state); });
    // This event moves on to the next item unconditionally, while GenericFailure below asks the
    // player whether it has to advance by itself.
    w.byDefault(E::GenericFailureForceAdvance, [](const Call& c) {
        return c.ops._handleGenericErrorUnderlyingError(true, errorOf(c.userInfo));
    });
    w.byDefault(E::GenericFailure, [](const Call& c) {
        return c.ops._handleGenericErrorUnderlyingError(c.ops._shouldAdvanceManuallyOnError(), errorOf(c.userInfo));
    });
    w.byDefault(E::MediaServicesReset, [](const Call& c) -> std::string {
        pf::Value info = pf::Value::dictionary();
        // The underlying error is added only if the event carried one, so the dictionary may stay
        // empty.
        if (pf::Ref<pf::Error> underlying = errorOf(c.userInfo))
            info.setObjectForKey(pf::Value(underlying), pf::PFUnderlyingErrorKey);
        // The error is posted before the teardown, so listeners learn the reason before they are
        // told that everything has stopped.
        c.ops._postErrorNotificationImmediately(errorWithGXErrorUserInfo(kGXErrorMediaServicesReset, info));
        c.ops._stopAndTearDownEverythingWithReasonNotifyListeners(kTeardownReasonFailure, true);
        return S::InitializedNoMedia;
    });
    // No dummy player means nothing to wait for.
    w.byDefault(E::QUILSDownloadStalled, [](const Call& c) -> std::string {
        return c.ops._restartFirehoseByCreatingDummyPlayer() ? S::WaitingForDummyPlayer : c.state;
    });
}

void wireLoading(Wiring& w) {
    // The two loading states differ in what happens when the resource arrives: the second passes
    // true to _handleMediaResourceLoaded(), so that sufficient buffer is assumed.
    const States loading = {S::WaitingForMediaResourceToLoad, S::WaitingForMediaResourceToLoadAssumeSufficientBuffer};

    w.on(E::Initialize, {S::Uninitialized}, [](const Call& c) -> std::string {
        c.ops._setResumeState(kGXMediaPlayerStatePaused);
        return S::InitializedNoMedia;
    });
    w.on(E::SetMedia, {S::InitializedNoMedia}, setMedia);
    w.on(E::SetMedia, {S::WaitingForFennickResolution}, tearDownAndSetMedia);
    w.onEach(E::SetMedia, {S::Playing, S::Paused}, [](const Call& c) {
        // Selecting the track that is already current must not restart it, so the index and list
        // are compared before the teardown. This check applies in Playing and Paused only;
        // elsewhere the media is set afresh.
        if (c.ops._alreadyPlayingMediaIndexInTrackList(c.userInfo.objectForKey(HNMediaIndexKey).intValue(),
                                                       c.userInfo.objectForKey(HNTrackListKey)))
            return c.state;
        return tearDownAndSetMedia(c);
    });
    // Before playback the current item need not stay first.
    w.onEach(E::SetShufflePlayback, {S::InitializedNoMedia, S::InitializedWithMediaWaitingForCue},
             [](const Call& c) { return setShuffle(c, false); });

    // Here the cue does the real work: the player isn't created until someone asks for it, and
    // until then start time and resume state can still be changed without any loading.
    w.on(E::CueMedia, {S::InitializedWithMediaWaitingForCue}, [](const Call& c) { return c.ops._initializePlayer(); });
    w.onEach(E::Play, {S::InitializedWithMediaWaitingForCue, S::WaitingForMediaResourceToLoad,
                       S::WaitingForMediaResourceToLoadAssumeSufficientBuffer},
             resumePlayingStreamingAtOnce);
    w.onEach(E::Pause, {S::InitializedWithMediaWaitingForCue, S::WaitingForMediaResourceToLoad,
                        S::WaitingForMediaResourceToLoadAssumeSufficientBuffer},
             resumeAs(kGXMediaPlayerStatePaused));
    w.on(E::SetElapsedTime, {S::InitializedWithMediaWaitingForCue}, storeStartTime);
    w.on(E::SetElapsedTime, {S::WaitingForMediaResourceToLoad, S::WaitingForQueuePrimeDelay}, storeStartTime);

    // The cued notification follows when loading ends.
    w.onEach(E::CueMedia, loading, [](const Call& c) { return c.state; });
    w.on(E::MediaResourceLoaded, {S::WaitingForMediaResourceToLoad},
         [](const Call& c) { return c.ops._handleMediaResourceLoaded(false); });
    w.on(E::MediaResourceLoaded, {S::WaitingForMediaResourceToLoadAssumeSufficientBuffer},
         [](const Call& c) { return c.ops._handleMediaResourceLoaded(true); });
    // An item that vanishes while loading is a failure that moves on.
    w.onEach(E::PlayerItemChangedToNil, loading, [](const Call& c) {
        return c.ops._handleGenericErrorUnderlyingError(true, errorOf(c.userInfo));
    });
    w.on(E::HitBeginningOrEnd, {S::WaitingForMediaResourceToLoad}, [](const Call& c) {
        return c.ops._handleGenericErrorUnderlyingError(c.ops._shouldAdvanceManuallyOnError(), errorOf(c.userInfo));
    });

    w.on(E::SufficientBuffer, {S::WaitingForSufficientBuffer}, [](const Call& c) {
        // The notification goes out before the resume state is acted on, so listeners hear about
        // the buffer before the pause or start it leads to. Any resume state but Paused starts
        // playback.
        c.ops._sendBufferSufficientToPlayNotification();
        return c.ops._resumeState() == kGXMediaPlayerStatePaused ? c.ops._pause() : c.ops._startPlayback();
    });
    w.on(E::BufferEmpty, {S::Playing},
         [](const Call& c) { return c.ops._handleBufferEmptyDuringAVPlayerPlaybackWithRate(1.0f); });

    w.on(E::PlayerItemChangedToNil, {S::WaitingForPlayerItemToChangeDueToUserAction},
         [](const Call& c) { return c.ops._itemChangedToNilDueToUserAction(true); });
    w.on(E::PlayerItemChangedToNil, {S::WaitingForPlayerItemToChange},
         [](const Call& c) { return c.ops._itemChangedToNilDueToUserAction(false); });
    w.on(E::PlaylistItemBecameAvailable, {S::WaitingForPlaylistItem}, [](const Call& c) -> std::string {
        // The actions for the new asset had to wait until the playlist could supply it. The
        // user-action flag travels in the event, since the state name doesn't carry it.
        c.ops._performPostMediaAssetChangedActions(c.userInfo.objectForKey(HNAVDueToUserActionKey).boolValue());
        return S::WaitingForQueuePrimeDelay;
    });
    // The move already under way is not disturbed.
    for (const char* event : {E::NextMedia, E::PreviousMedia, E::PlayerItemChangedToNil})
        w.on(event, {S::WaitingForPlaylistItem}, [](const Call& c) { return c.state; });
    // With no item there is nothing to play or pause yet, so the request is kept for when the new
    // item is ready.
    w.on(E::Play, {S::WaitingForPlaylistItem}, resumeAs(kGXMediaPlayerStatePlaying));
    w.on(E::Pause, {S::WaitingForPlaylistItem}, resumeAs(kGXMediaPlayerStatePaused));

    w.on(E::QueuePrimeDelayExpired, {S::WaitingForQueuePrimeDelay}, [](const Call& c) -> std::string {
        pf::IRef<GXMediaAsset> media = c.ops.media();
        // Only assets that derive their URL need this extra step. The cast also gives null when
        // there is no media, and the queue is then primed at once.
        auto* resolving = dynamic_cast<GXMediaAssetDerivesMediaURL*>(media.get());
        if (!resolving) return c.ops._primeQueue();
        // The completion holds the machine, not the player, while it is pending.
        pf::Ref<GXStateMachine> machine(&c.machine);
        // The completion posts its event through the main queue instead of directly. A resolver
        // that calls back before returning would otherwise post from inside this handler, and the
        // machine is set to ignore such recursive events, which would leave it waiting in
        // WaitingForMediaResolution.
        resolving->resolveMediaURL([machine](pf::Ref<pf::Error>) {
            pf::DispatchQueue::main()->async([machine] { machine->postEvent(E::MediaResolutionComplete); });
        });
        return S::WaitingForMediaResolution;
    });
    w.on(E::MediaResolutionComplete, {S::WaitingForMediaResolution}, [](const Call& c) { return c.ops._primeQueue(); });
    // True tells the operation that this item was expected from priming the queue; the default
    // handler passes false for items that appear at other times.
    w.on(E::PlayerItemChangedToNonNil, {S::WaitingForQueuePrime},
         [](const Call& c) { return c.ops._itemChangedToNonNilCurrentState(true, c.state); });
}

// Registers play, pause, seeking, end-of-item and audio-route events for normal playback. Seeks
// come in two forms: SetElapsedTime starts at once, while SetElapsedTimeWithDelayedSeek first
// passes through WaitingForSeekDelay. Both end in WaitingForSeekAfterSettingElapsedTime until
// SeekCompleted arrives.
void wirePlayAndSeek(Wiring& w) {
    w.on(E::Play, {S::Paused}, playFromPaused);
    w.on(E::Play, {S::WaitingForSufficientBuffer}, resumePlayingStreamingAtOnce);
    w.on(E::Play, {S::WaitingForSeekAfterSettingElapsedTime}, resumeAs(kGXMediaPlayerStatePlaying));
    w.on(E::Pause, {S::Playing}, [](const Call& c) -> std::string {
        // A refused pause returns before the sound format is handled, so playback continues
        // undisturbed.
        if (!c.ops._allowedToPauseAtTime(c.ops._cachedPlayerTime())) return c.state;
        c.ops._handleSoundFormatSelectionAfterPause(c.userInfo);
        return c.ops._pause();
    });
    w.onEach(E::Pause, {S::WaitingForSeekDelay, S::WaitingForSeekAfterSettingElapsedTime, S::WaitingForSeekAfterTrickPlayExit},
             pauseWhileSeeking(true));
    w.on(E::Pause, {S::WaitingForSufficientBuffer}, pauseWhileSeeking(false));

    w.on(E::SetElapsedTime, {S::Playing}, seekFromPlayback(kGXMediaPlayerStatePlaying));
    w.on(E::SetElapsedTime, {S::Paused}, seekFromPlayback(kGXMediaPlayerStatePaused));
    w.on(E::SetElapsedTime, {S::WaitingForDummyPlayer}, seekFromPlayback(kGXMediaPlayerStatePlaying));
    w.on(E::SetElapsedTime, {S::WaitingForSeekAfterSettingElapsedTime}, [](const Call& c) {
        // A second seek is checked from the target of the first, because the cached time may still
        // show the place the player is leaving. State and resume state stay, so a Pause requested
        // during the first seek still counts after the second.
        if (c.ops._allowedToSetElapsedTimeWithUserInfoFromTime(c.userInfo, c.ops._timeBeingSeekedTo()))
            c.ops._setElapsedTimeWithUserInfo(c.userInfo);
        return c.state;
    });
    w.on(E::SetElapsedTime, {S::WaitingForSeekAfterTrickPlayExit}, [](const Call& c) -> std::string {
        if (!c.ops._allowedToSetElapsedTimeWithUserInfoFromTime(c.userInfo, c.ops._timeBeingSeekedTo()))
            return c.state;
        // Leaving trick play is still unfinished in this state. The visuals are updated first, and
        // the machine then moves to the ordinary seek state, so that SeekCompleted is handled with
        // false and not as a trick-play exit.
        c.ops._updateVisuals(true);
        c.ops._setElapsedTimeWithUserInfo(c.userInfo);
        c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
        c.ops._setResumeState(kGXMediaPlayerStatePlaying);
        return S::WaitingForSeekAfterSettingElapsedTime;
    });
    w.on(E::SetElapsedTime, {S::WaitingForSufficientBuffer}, [](const Call& c) -> std::string {
        if (!c.ops._allowedToSetElapsedTimeWithUserInfoFromTime(c.userInfo, c.ops._cachedPlayerTime()))
            return c.state;
        // The resume state is left alone, so whatever was to follow the buffering follows the seek
        // instead.
        c.ops._setElapsedTimeWithUserInfo(c.userInfo);
        return S::WaitingForSeekAfterSettingElapsedTime;
    });

    w.onEach(E::SetElapsedTimeWithDelayedSeek, {S::Playing, S::WaitingForOlventSpeaker},
             delayedSeekFromPlayback(kGXMediaPlayerStatePlaying));
    w.on(E::SetElapsedTimeWithDelayedSeek, {S::Paused}, delayedSeekFromPlayback(kGXMediaPlayerStatePaused));
    w.onEach(E::SetElapsedTimeWithDelayedSeek, {S::WaitingForSeekDelay, S::WaitingForSufficientBuffer},
             [](const Call& c) -> std::string {
                 // Another request replaces the stored target and the machine stays in, or moves
                 // to, the delay state. During rapid scrubbing only the last target is then used
                 // when the delay expires. The resume state keeps its earlier value.
                 c.ops._setTimeOrDateWithDelayedSeek(c.userInfo);
                 return S::WaitingForSeekDelay;
             });
    w.on(E::SetElapsedTimeWithDelayedSeek, {S::WaitingForSeekAfterSettingElapsedTime}, [](const Call& c) -> std::string {
        // The running seek is cancelled first. Its completion would otherwise refer to a target
        // that the delayed seek has already replaced.
        cancelPendingSeeks(c.ops);
        c.ops._setTimeOrDateWithDelayedSeek(c.userInfo);
        return S::WaitingForSeekDelay;
    });
    w.on(E::SetElapsedTimeWithDelayedSeek, {S::WaitingForSeekAfterTrickPlayExit}, [](const Call& c) -> std::string {
        c.ops._updateVisuals(true);
        c.ops._setTimeOrDateWithDelayedSeek(c.userInfo);
        c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
        c.ops._setResumeState(kGXMediaPlayerStatePlaying);
        return S::WaitingForSeekDelay;
    });
    w.on(E::SeekDelayExpired, {S::WaitingForSeekDelay}, [](const Call& c) -> std::string {
        // The target is read from the player and not from the event, so it is the latest one
        // stored during the delay.
        c.ops._setElapsedTime(c.ops._timeBeingSeekedTo());
        return S::WaitingForSeekAfterSettingElapsedTime;
    });
    // The flag tells _seekCompleted() whether the seek closed a trick-play session.
    w.on(E::SeekCompleted, {S::WaitingForSeekAfterSettingElapsedTime}, [](const Call& c) { return c.ops._seekCompleted(false); });
    w.on(E::SeekCompleted, {S::WaitingForSeekAfterTrickPlayExit}, [](const Call& c) { return c.ops._seekCompleted(true); });

    w.on(E::HitBeginningOrEnd, {S::Playing}, [](const Call& c) { return c.ops._hitEndWhilePlaying(); });
    w.on(E::HitBeginningOrEnd, {S::WaitingForSufficientBuffer}, hitEndByResumeState);

    w.on(E::ActiveAudioRouteChanged, {S::Playing}, [](const Call& c) {
        // Output is switched on before the audio options are recomputed for the new route. In
        // contrast to the paused case, the position is not corrected here.
        if (alternateSpeakersSelected()) c.ops._setConstantAudioOuputEnabled(true);
        c.ops._updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange();
        return c.state;
    });
    w.on(E::ActiveAudioRouteChanged, {S::Paused}, routeChangedWhilePaused);
    w.onEach(E::QUILSDownloadStalled, {S::Paused, S::WaitingForUserToResumeStalledDownload}, stopStallTimer);
    // Without a dummy player there is nothing to wait for: play as from pause.
    w.on(E::Play, {S::WaitingForUserToResumeStalledDownload}, [](const Call& c) -> std::string {
        // Play after a stall tries the dummy player first, and its arrival is awaited in its own
        // state.
        if (c.ops._restartFirehoseByCreatingDummyPlayer()) return S::WaitingForDummyPlayer;
        return playFromPaused(c);
    });
}

// One direction of trick play: its level events, states and reported states.
struct Direction {
    bool forward;
    const char* events[3];
    const char* queuePlayerStates[3];
    const char* trickPlayStates[3];
    int32_t firstReportedState;

    // Backward rates are the forward ones negated: with the defaults, level 3 gives 64 forward and
    // -64 backward.
    float rate(int level) const { return forward ? fastRate(level) : -fastRate(level); }
};

// These two tables need static storage duration, because the wiring functions capture them by
// reference in handlers that live as long as the machine.
const Direction kForward = {true,
                            {E::FFW1, E::FFW2, E::FFW3},
                            {S::FFW1PFPlayer, S::FFW2PFPlayer, S::FFW3PFPlayer},
                            {S::FFW1TrickPlayPlayer, S::FFW2TrickPlayPlayer, S::FFW3TrickPlayPlayer},
                            kGXMediaPlayerStateFastForwardLevel1};
const Direction kBackward = {false,
                             {E::Rewind1, E::Rewind2, E::Rewind3},
                             {S::Rewind1PFPlayer, S::Rewind2PFPlayer, S::Rewind3PFPlayer},
                             {S::Rewind1TrickPlayPlayer, S::Rewind2TrickPlayPlayer, S::Rewind3TrickPlayPlayer},
                             kGXMediaPlayerStateRewindLevel1};

bool allowedToBegin(const Direction& d, Ops& ops, const pf::MediaTime& time) {
    return d.forward ? ops._allowedToBeginFastForwardFromTime(time) : ops._allowedToBeginRewindFromTime(time);
}
std::string start(const Direction& d, Ops& ops, const pf::MediaTime& time, float rate) {
    return d.forward ? ops._startFastForwardFromTimeRate(time, rate) : ops._startRewindFromTimeRate(time, rate);
}

// Registers the three level events of one direction. From normal playback the player's start
// operation chooses between the queue player and the trick-play player and returns the matching
// state. Once inside either family, a level change only sets a new rate and stays in that family.
void wireTrickPlayLevels(Wiring& w, const Direction& d) {
    for (int level = 1; level <= 3; ++level) {
        const char* event = d.events[level - 1];
        // The reported levels must be consecutive: level 3 is the first value plus 2.
        int32_t reported = d.firstReportedState + level - 1;
        auto startFromPlayback = [&d, level](int32_t resumeState) {
            return [&d, level, resumeState](const Call& c) -> std::string {
                // One position serves both the permission check and the start, so the two can't
                // disagree if the cached time moves in between. The resume state is stored after
                // permission is granted.
                pf::MediaTime at = c.ops._cachedPlayerTime();
                if (!allowedToBegin(d, c.ops, at)) return c.state;
                c.ops._setResumeState(resumeState);
                return start(d, c.ops, at, d.rate(level));
            };
        };
        w.on(event, {S::Playing}, startFromPlayback(kGXMediaPlayerStatePlaying));
        w.on(event, {S::Paused}, startFromPlayback(kGXMediaPlayerStatePaused));
        w.on(event, {S::WaitingForSufficientBuffer}, startFromPlayback(kGXMediaPlayerStatePlaying));
        // With a seek under way, trick play starts from its target and not from the place being
        // left. The resume state isn't touched, since the seek has already recorded one. Pending
        // seeks are cancelled only once permission is given, so a refusal lets the seek run on.
        w.on(event, {S::WaitingForSeekAfterSettingElapsedTime}, [&d, level](const Call& c) -> std::string {
            pf::MediaTime at = c.ops._timeBeingSeekedTo();
            if (!allowedToBegin(d, c.ops, at)) return c.state;
            cancelPendingSeeks(c.ops);
            return start(d, c.ops, at, d.rate(level));
        });
        // Trick play re-enters at once, without waiting for the seek or asking permission.
        const char* trickState = d.trickPlayStates[level - 1];
        // Builds the handlers that stay with the trick-play player. The flag is true only when
        // returning from WaitingForSeekAfterTrickPlayExit, where the seek that would have ended
        // trick play must be stopped. Between levels no such seek is pending.
        auto setTrickPlayRate = [&d, level, reported, trickState](bool cancelSeeks) {
            return [&d, level, reported, trickState, cancelSeeks](const Call& c) -> std::string {
                if (cancelSeeks) cancelPendingSeeks(c.ops);
                if (pf::IRef<HNTrickPlayPlayer> trick = c.ops._trickPlayPlayer()) trick->setRate(d.rate(level));
                c.ops._setExternalPlayerState(reported);
                return trickState;
            };
        };
        w.on(event, {S::WaitingForSeekAfterTrickPlayExit}, setTrickPlayRate(true));
        for (int other = 1; other <= 3; ++other) {
            // The event for the level already running is not registered, as its rate is in force.
            // From level 1, the level 2 event sets the rate to 16 by default and reports the first
            // state plus 1.
            if (other == level) continue;
            const char* queueState = d.queuePlayerStates[level - 1];
            w.on(event, {d.queuePlayerStates[other - 1]}, [&d, level, reported, queueState](const Call& c) -> std::string {
                c.ops._setAVPlayerRate(d.rate(level));
                c.ops._setExternalPlayerState(reported);
                return queueState;
            });
            w.on(event, {d.trickPlayStates[other - 1]}, setTrickPlayRate(false));
        }
    }
}

// Registers slow motion for one direction. It is entered from Paused at level 1 and moves one
// level at a time: 1 to 2, 2 to 1 or 3, and 3 to 2. There is no direct step from 1 to 3.
void wireSlowMotion(Wiring& w, bool forward) {
    const char* events[] = {forward ? E::SlowForward1 : E::SlowRewind1, forward ? E::SlowForward2 : E::SlowRewind2,
                            forward ? E::SlowForward3 : E::SlowRewind3};
    const char* states[] = {forward ? S::SlowForward1 : S::SlowRewind1, forward ? S::SlowForward2 : S::SlowRewind2,
                            forward ? S::SlowForward3 : S::SlowRewind3};
    int32_t firstReported = forward ? kGXMediaPlayerStateSlowForwardLevel1 : kGXMediaPlayerStateSlowRewindLevel1;
    // The local states array is captured by reference, which holds because change() is called only
    // within this function. The handler it returns outlives the array, so it takes a copy of the
    // chosen pointer instead.
    auto change = [forward, &states, firstReported](int level, bool fromPause) {
        const char* next = states[level - 1];
        return [forward, level, fromPause, next, firstReported](const Call& c) -> std::string {
            pf::Ref<PFPlayerItem> item = c.ops._currentItem();
            // Both directions depend on the current item, so a missing item or one that can't play
            // slowly that way leaves the state and the rate as they are.
            bool can = item && (forward ? item->canPlaySlowForward() : item->canPlaySlowReverse());
            if (!can) return c.state;
            // The end-of-item action is set only on entry from pause; switching between slow
            // levels leaves it as it is.
            if (fromPause) {
                if (pf::Ref<PFQueuePlayer> player = c.ops._player()) player->setActionAtItemEnd(PFPlayerActionAtItemEndNone);
            }
            // With the defaults, level 2 sets 0.5 forward and -0.5 backward.
            c.ops._setAVPlayerRate(forward ? slowRate(level) : -slowRate(level));
            c.ops._setExternalPlayerState(firstReported + level - 1);
            return next;
        };
    };
    w.on(events[0], {S::Paused}, change(1, true));
    w.on(events[0], {states[1]}, change(1, false));
    w.onEach(events[1], {states[0], states[2]}, change(2, false));
    w.on(events[2], {states[1]}, change(3, false));
}

// Registers Play and Pause for the fast, slow and music-scrubbing states. The queue player can
// resume where it stands, the trick-play player has to hand its position back, and a scrub must be
// cancelled first.
void wireLeavingTrickPlay(Wiring& w) {
    const States queuePlayer = {S::FFW1PFPlayer, S::FFW2PFPlayer, S::FFW3PFPlayer,
                                S::Rewind1PFPlayer, S::Rewind2PFPlayer, S::Rewind3PFPlayer};
    const States trickPlay = {S::FFW1TrickPlayPlayer, S::FFW2TrickPlayPlayer, S::FFW3TrickPlayPlayer,
                              S::Rewind1TrickPlayPlayer, S::Rewind2TrickPlayPlayer, S::Rewind3TrickPlayPlayer};
    const States slow = {S::SlowForward1, S::SlowForward2, S::SlowForward3,
                         S::SlowRewind1, S::SlowRewind2, S::SlowRewind3};

    // The delegate may move the position before playback resumes.
    auto leaveQueuePlayer = [](int32_t resumeState) {
        return [resumeState](const Call& c) -> std::string {
            if (resumeState == kGXMediaPlayerStatePaused) c.ops._handleSoundFormatSelectionAfterPause(c.userInfo);
            std::optional<double> answer;
            if (pf::IRef<GXPlayerDelegate> delegate = c.ops.playerDelegate()) {
                double now = c.ops.elapsedTime();
                answer = delegate->playerWillSeekToTime(c.player, now);
                // An answer equal to the time offered means no move, so it is dropped and playback
                // or pause follows at once. Offered 120 s, a delegate that answers 113 causes a
                // seek to 113 s, while 120 or no answer causes none.
                if (answer && *answer == now) answer.reset();
            }
            if (!answer) return resumeState == kGXMediaPlayerStatePaused ? c.ops._pause() : c.ops._startPlayback();
            // The fast rate is stopped before the seek, or the player would keep running at it
            // while the seek is pending. The resume state then decides what SeekCompleted leads
            // to.
            c.ops._setAVPlayerRate(0);
            c.ops._setElapsedTime(pf::MediaTime::makeWithPlaybackSeconds(*answer));
            c.ops._setResumeState(resumeState);
            c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
            return S::WaitingForSeekAfterSettingElapsedTime;
        };
    };
    w.on(E::Play, queuePlayer, leaveQueuePlayer(kGXMediaPlayerStatePlaying));
    w.on(E::Pause, queuePlayer, leaveQueuePlayer(kGXMediaPlayerStatePaused));
    // The position is read from the trick-play player at the moment of leaving, since that is the
    // picture the user stopped at.
    w.onEach(E::Play, trickPlay, [](const Call& c) {
        return c.ops._emergeFromTrickPlayAtTimeResumeState(trickPlayTime(c.ops), kGXMediaPlayerStatePlaying);
    });
    w.onEach(E::Pause, trickPlay, [](const Call& c) {
        c.ops._handleSoundFormatSelectionAfterPause(c.userInfo);
        return c.ops._emergeFromTrickPlayAtTimeResumeState(trickPlayTime(c.ops), kGXMediaPlayerStatePaused);
    });
    w.onEach(E::Play, {S::FFW1MusicScrubber, S::Rewind1MusicScrubber}, [](const Call& c) {
        c.ops._cancelMusicScrub();
        return c.ops._startPlayback();
    });
    w.on(E::Play, {S::FFW1MusicScrubberWaitingForSeek, S::Rewind1MusicScrubberWaitingForSeek}, [](const Call& c) -> std::string {
        // A seek made by the scrubber is still pending here, so playback can't start yet. The
        // scrub ends, and the pending SeekCompleted is taken over by the ordinary seek state with
        // Playing as the resume state.
        c.ops._cancelMusicScrub();
        c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
        c.ops._setResumeState(kGXMediaPlayerStatePlaying);
        return S::WaitingForSeekAfterSettingElapsedTime;
    });
    // Pause needs no separate case for a pending scrubber seek: both scrubber states cancel the
    // scrub and pause immediately.
    Body cancelScrubAndPause = [](const Call& c) {
        c.ops._cancelMusicScrub();
        return c.ops._pause();
    };
    w.on(E::Pause, {S::FFW1MusicScrubber, S::FFW1MusicScrubberWaitingForSeek}, cancelScrubAndPause);
    w.on(E::Pause, {S::Rewind1MusicScrubber, S::Rewind1MusicScrubberWaitingForSeek}, cancelScrubAndPause);
    w.onEach(E::Pause, slow, [](const Call& c) {
        c.ops._handleSoundFormatSelectionAfterPause(c.userInfo);
        return c.ops._pause();
    });
}

// Registers how fast motion reacts to the buffer and to the ends of the item. An empty buffer can
// move it from the queue player to the trick-play player at the same level, and a sufficient
// buffer can move it back.
void wireTrickPlayBuffering(Wiring& w, const Direction& d) {
    for (int level = 1; level <= 3; ++level) {
        const char* trickState = d.trickPlayStates[level - 1];
        w.on(E::BufferEmpty, {d.queuePlayerStates[level - 1]}, [&d, level, trickState](const Call& c) -> std::string {
            bool moveToTrickPlayer = d.forward ? c.ops._shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty()
                                               : c.ops._shouldUseTrickPlayPlayerForFastReverseOnBufferEmpty();
            // If the trick-play player isn't to be used, the signed rate goes along, so that the
            // buffering code knows the speed and direction to restore.
            if (!moveToTrickPlayer) return c.ops._handleBufferEmptyDuringAVPlayerPlaybackWithRate(d.rate(level));
            // The cached time is the starting point, so the picture continues from where the queue
            // player ran dry.
            c.ops._enterTrickPlayAtRateFromTime(d.rate(level), c.ops._cachedPlayerTime());
            return trickState;
        });
        w.on(E::SufficientBuffer, {trickState}, [&d, level](const Call& c) -> std::string {
            pf::MediaTime at = c.ops._cachedPlayerTime();
            // Returning to the queue player is tried only for streaming assets, and only if motion
            // from the present position is still allowed. Otherwise trick play simply goes on.
            if (!c.ops._isStreamingAsset(c.ops.media()) || !allowedToBegin(d, c.ops, at)) return c.state;
            std::string next = start(d, c.ops, at, d.rate(level));
            // The start operation may choose the trick-play player again and return the same
            // state. The visuals are updated only when the state really changes.
            if (next == c.state) return c.state;
            c.ops._updateVisuals(true);
            return next;
        });
        if (d.forward) {
            w.on(E::HitBeginningOrEnd, {d.queuePlayerStates[level - 1]},
                 [](const Call& c) { return c.ops._hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(true); });
            w.on(E::HitBeginningOrEnd, {trickState},
                 [](const Call& c) { return c.ops._hitEndWhileGoingForwardUsingTrickPlayPlayer(); });
        } else {
            w.on(E::HitBeginningOrEnd, {d.queuePlayerStates[level - 1]},
                 [](const Call& c) { return c.ops._hitBeginningWhileGoingBackwardUsingAVPlayer(); });
            w.on(E::HitBeginningOrEnd, {trickState},
                 [](const Call& c) { return c.ops._hitBeginningWhileGoingBackwardUsingTrickPlayPlayer(); });
        }
    }
}

void wireSlowBuffering(Wiring& w) {
    const char* forward[] = {S::SlowForward1, S::SlowForward2, S::SlowForward3};
    const char* backward[] = {S::SlowRewind1, S::SlowRewind2, S::SlowRewind3};
    for (int level = 1; level <= 3; ++level) {
        w.on(E::BufferEmpty, {forward[level - 1]},
             [level](const Call& c) { return c.ops._handleBufferEmptyDuringAVPlayerPlaybackWithRate(slowRate(level)); });
        // In slow rewind an empty buffer ends in a pause. Slow forward instead passes its rate on
        // so that the motion can be resumed after buffering.
        w.on(E::BufferEmpty, {backward[level - 1]}, [](const Call& c) { return c.ops._pause(); });
        w.on(E::HitBeginningOrEnd, {forward[level - 1]},
             [](const Call& c) { return c.ops._hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(true); });
        w.on(E::HitBeginningOrEnd, {backward[level - 1]},
             [](const Call& c) { return c.ops._hitBeginningWhileGoingBackwardUsingAVPlayer(); });
    }
}

// Registers the two scrubbing states of each direction. SetElapsedTime moves a scrub to its
// waiting state and SeekCompleted moves it back, so the scrub alternates between the two until
// Play, Pause or an end of the track stops it.
void wireMusicScrubber(Wiring& w) {
    const States forward = {S::FFW1MusicScrubber, S::FFW1MusicScrubberWaitingForSeek};
    const States backward = {S::Rewind1MusicScrubber, S::Rewind1MusicScrubberWaitingForSeek};
    w.on(E::HitBeginningOrEnd, backward, [](const Call& c) -> std::string {
        c.ops._cancelMusicScrub();
        // Scrubbing back past the start settles at 0 s. The resume state isn't changed, so the
        // player then plays or stays paused as it was due to before.
        c.ops._setElapsedTime(pf::MediaTime::makeWithPlaybackSeconds(0));
        c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
        return S::WaitingForSeekAfterSettingElapsedTime;
    });
    w.on(E::HitBeginningOrEnd, forward, [](const Call& c) -> std::string {
        c.ops._cancelMusicScrub();
        // A scrub that began from playback goes on to the next track at the end. One with Paused
        // as its resume state stays on this track and seeks to its duration.
        if (c.ops._resumeState() != kGXMediaPlayerStatePaused) return c.ops._goToNextMediaWithReason(kNextReasonScrubberEnd);
        c.ops._setElapsedTime(pf::MediaTime::makeWithPlaybackSeconds(c.ops.duration()));
        c.ops._setExternalPlayerState(kGXMediaPlayerStateLoading);
        return S::WaitingForSeekAfterSettingElapsedTime;
    });
    // The scrubber's own steps are not checked against unskippable ranges.
    w.on(E::SetElapsedTime, forward, [](const Call& c) -> std::string {
        c.ops._setElapsedTimeWithUserInfo(c.userInfo);
        return S::FFW1MusicScrubberWaitingForSeek;
    });
    w.on(E::SetElapsedTime, backward, [](const Call& c) -> std::string {
        c.ops._setElapsedTimeWithUserInfo(c.userInfo);
        return S::Rewind1MusicScrubberWaitingForSeek;
    });
    w.on(E::SeekCompleted, {S::FFW1MusicScrubberWaitingForSeek}, [](const Call&) -> std::string { return S::FFW1MusicScrubber; });
    w.on(E::SeekCompleted, {S::Rewind1MusicScrubberWaitingForSeek},
         [](const Call&) -> std::string { return S::Rewind1MusicScrubber; });
}

}  // namespace

// Entry point that fills a machine with the complete table and starts it. A null machine is
// ignored.
void HNAVPlayerStateMachine::_initializeStateMachine(const pf::Ref<GXStateMachine>& machine,
                                                     pf::IWeak<HNAVPlayerMachineOperations> player) {
    if (!machine) return;
    // Events posted while a handler is running are ignored. Handlers therefore return their next
    // state, and follow-up events are posted later, after a delay or through a queue.
    machine->setIgnoreRecursiveEvents(true);
    Wiring w(machine, player);
    wireDefaults(w);
    wireLoading(w);
    wirePlayAndSeek(w);
    wireTrickPlayLevels(w, kForward);
    wireTrickPlayLevels(w, kBackward);
    wireSlowMotion(w, true);
    wireSlowMotion(w, false);
    wireLeavingTrickPlay(w);
    wireTrickPlayBuffering(w, kForward);
    wireTrickPlayBuffering(w, kBackward);
    wireSlowBuffering(w);
    wireMusicScrubber(w);
    GXStateMachine::registerStateMachine(machine);
    // The context stays null if the player is already gone; the event is posted all the same, but
    // the handler then finds no player and leaves the state unchanged.
    pf::Value context;
    if (pf::IRef<HNAVPlayerMachineOperations> strong = player.strongRef()) context = pf::Value(strong.object());
    // Posted last because its handler has to be registered by now. It takes the machine from
    // Uninitialized to InitializedNoMedia and sets the resume state to Paused, so media set later
    // doesn't start by itself.
    machine->postEventWithContext(HNAVEvent::Initialize, context);
}
