// Fast forward and rewind: the queue player at a higher rate, the trick-play player with its
// pictures, or the music scrubber for audio; buffer-empty while moving fast; the item's edges.

#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlayerRates.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/trickplay/HNMusicScrubber.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"

#include <cmath>

namespace S = HNAVState;

namespace {

constexpr int kActionAtItemEndNone = 2;
constexpr double kTrickPlayReadAheadSeconds = 2.0;

// 1, 2 or 3: a rate equal to neither of the first two levels counts as the third.
int levelForRate(float rate) {
    // The sign is dropped, so a rewind rate finds the same level as a forward rate of equal size.
    // The comparison is exact: a rate slightly off a level falls through to 3.
    double speed = std::fabs(double(rate));
    if (speed == HNAVPlayerRates::fastSpeedLevel1()) return 1;
    if (speed == HNAVPlayerRates::fastSpeedLevel2()) return 2;
    return 3;
}

// Parallel arrays indexed by level minus one, so a given index has to mean the same speed in each
// of them. One table per direction lets _announceLevel choose the direction once and then read
// both the state to enter and the level to announce.
struct LevelStates {
    const char* queuePlayer[3];
    const char* trickPlayPlayer[3];
    int32_t announced[3];
};

constexpr LevelStates kForward = {{S::FFW1PFPlayer, S::FFW2PFPlayer, S::FFW3PFPlayer},
                                  {S::FFW1TrickPlayPlayer, S::FFW2TrickPlayPlayer, S::FFW3TrickPlayPlayer},
                                  {kGXMediaPlayerStateFastForwardLevel1, kGXMediaPlayerStateFastForwardLevel2,
                                   kGXMediaPlayerStateFastForwardLevel3}};
constexpr LevelStates kBackward = {{S::Rewind1PFPlayer, S::Rewind2PFPlayer, S::Rewind3PFPlayer},
                                   {S::Rewind1TrickPlayPlayer, S::Rewind2TrickPlayPlayer, S::Rewind3TrickPlayPlayer},
                                   {kGXMediaPlayerStateRewindLevel1, kGXMediaPlayerStateRewindLevel2,
                                    kGXMediaPlayerStateRewindLevel3}};

}  // namespace

// While trick play shows pictures the item reads ahead no more than a few seconds, so that the
// network serves the frames; its own setting comes back when trick play ends.
void HNAVPlayer::_limitReadAhead(bool limit) {
    if (!_currentItemRef) return;
    if (limit) {
        // Only the first call saves the item's own value; a repeated call would otherwise store
        // the short limit as if it were that value. With 10 s before trick play, the first call
        // keeps 10 and sets 2, and a second call still keeps 10.
        if (!_readAheadBeforeTrickPlay) _readAheadBeforeTrickPlay = _currentItemRef->preferredForwardBufferDuration();
        _currentItemRef->setPreferredForwardBufferDuration(kTrickPlayReadAheadSeconds);
    } else if (_readAheadBeforeTrickPlay) {
        // The test above is for presence, so a saved 0 is restored too. With nothing saved the
        // call has no effect, which lets _emergeFromTrickPlayAtTimeResumeState make it
        // unconditionally.
        _currentItemRef->setPreferredForwardBufferDuration(*_readAheadBeforeTrickPlay);
        _readAheadBeforeTrickPlay.reset();
    }
}

void HNAVPlayer::_setQueuePlayerActionAtItemEndToNone() {
    if (_playerRef) _playerRef->setActionAtItemEnd(kActionAtItemEndNone);
}

// Returns the state to enter and, on the way, announces the level to the outside. The announced
// level does not depend on the player: a rewind at the second speed gives index 1,
// kGXMediaPlayerStateRewindLevel2, and either Rewind2PFPlayer or Rewind2TrickPlayPlayer.
std::string HNAVPlayer::_announceLevel(bool forward, bool trickPlay, float rate) {
    const LevelStates& states = forward ? kForward : kBackward;
    int index = levelForRate(rate) - 1;
    _setExternalPlayerState(states.announced[index]);
    return trickPlay ? states.trickPlayPlayer[index] : states.queuePlayer[index];
}

// Scrubbing has a single level: the rate is not passed in, and level 1 is announced. The scrubber
// is made on first use and kept for further scrubs until _cancelMusicScrub drops it.
std::string HNAVPlayer::_startMusicScrub(bool backward) {
    if (!_musicScrubber) _musicScrubber = pf::make<HNMusicScrubber>(this);
    _musicScrubber->startScrub(backward ? 1 : 0);
    _setExternalPlayerState(backward ? kGXMediaPlayerStateRewindLevel1 : kGXMediaPlayerStateFastForwardLevel1);
    return backward ? S::Rewind1MusicScrubber : S::FFW1MusicScrubber;
}

std::string HNAVPlayer::_startFastForwardFromTimeRate(const pf::MediaTime& time, float rate) {
    if (!playingVisualContent()) return _startMusicScrub(false);
    _setQueuePlayerActionAtItemEndToNone();
    bool trickPlay = false;
    // Without a trick-play player the queue player gets the rate, whether or not the item reports
    // that it can play fast forward.
    if (!_trickPlayPlayerRef) {
        _setAVPlayerRate(rate);
    } else if (!_currentItemRef || !_currentItemRef->canPlayFastForward()) {
        _enterTrickPlayAtRateFromTime(rate, time);
        trickPlay = true;
    } else if (_isStreamingAsset(media())) {
        _setAVPlayerRate(rate);
    } else if (_isTimeNearForwardEdgeOfBuffer(time)) {
        _enterTrickPlayAtRateFromTime(rate, time);
        trickPlay = true;
    } else {
        // The queue player runs through what is buffered while the trick-play player prepares what
        // follows. With a range that starts at 30 s and lasts 45 s, buffering ahead begins at 75
        // s.
        GXTimeRange buffered = bufferedRange();
        _trickPlayPlayerRef->bufferAheadFromTime(pf::MediaTime::makeWithSeconds(buffered.start + buffered.duration, 1000));
        _setAVPlayerRate(rate);
    }
    return _announceLevel(true, trickPlay, rate);
}

std::string HNAVPlayer::_startRewindFromTimeRate(const pf::MediaTime& time, float rate) {
    _setQueuePlayerActionAtItemEndToNone();
    if (!playingVisualContent()) return _startMusicScrub(true);
    bool trickPlay = false;
    // Unlike fast forward, this choice looks at neither the buffer nor streaming: an item able to
    // play in reverse stays with the queue player.
    if (!_trickPlayPlayerRef || (_currentItemRef && _currentItemRef->canPlayFastReverse())) {
        _setAVPlayerRate(rate);
    } else {
        _enterTrickPlayAtRateFromTime(rate, time);
        trickPlay = true;
    }
    return _announceLevel(false, trickPlay, rate);
}

void HNAVPlayer::_enterTrickPlayAtRateFromTime(float rate, const pf::MediaTime& time) {
    if (!_trickPlayPlayerRef) return;
    // The trick-play player is placed at the time before it gets its rate, so its pictures start
    // from there. The queue player is stopped in between, so the two do not move at once.
    _trickPlayPlayerRef->seekToTime(time);
    _limitReadAhead(true);
    _setAVPlayerRate(0);
    _trickPlayPlayerRef->setRate(rate);
    _updateVisuals(true);
}

// Nothing resumes here: the target time and the state to resume are stored, and the returned state
// waits for the seek.
std::string HNAVPlayer::_emergeFromTrickPlayAtTimeResumeState(const pf::MediaTime& time, int32_t resumeState) {
    _setElapsedTime(time);
    _setResumeState(resumeState);
    _limitReadAhead(false);
    if (_trickPlayPlayerRef) _trickPlayPlayerRef->setRate(0);
    _setExternalPlayerState(kGXMediaPlayerStateLoading);
    return S::WaitingForSeekAfterTrickPlayExit;
}

bool HNAVPlayer::_shouldUseTrickPlayPlayerOnBufferEmpty(bool forward) {
    if (!_trickPlayPlayerRef) return false;
    bool able = _currentItemRef && (forward ? _currentItemRef->canPlayFastForward() : _currentItemRef->canPlayFastReverse());
    if (!able) return true;
    // An able item that streams stays with the queue player, matching
    // _handleBufferEmptyDuringAVPlayerPlaybackWithRate, which then keeps the current state.
    return !_isStreamingAsset(media());
}

std::string HNAVPlayer::_handleBufferEmptyDuringAVPlayerPlaybackWithRate(float rate) {
    // A streaming item that supports the direction stays in its fast state although the buffer is
    // empty. A rate of exactly 1 meets neither condition and goes on to wait for the buffer.
    if (_isStreamingAsset(media()) && _currentItemRef &&
        ((rate > 1 && _currentItemRef->canPlayFastForward()) || (rate < 0 && _currentItemRef->canPlayFastReverse())))
        return currentState();
    // The fast rate is not remembered: the state to resume is plain playing.
    _setResumeState(kGXMediaPlayerStatePlaying);
    _setExternalPlayerState(kGXMediaPlayerStateLoading);
    _sendStartBufferingNotification(_cachedPlayerTimeValue);
    return S::WaitingForSufficientBuffer;
}

std::string HNAVPlayer::_hitBeginningWhileGoingBackwardUsingAVPlayer() {
    _setAVPlayerRate(0);
    // A duration of NaN marks a live item, which has no fixed edge to seek to, so playback simply
    // starts again.
    if (std::isnan(duration())) return _startPlayback();
    // Zero is only the fallback. An item whose reverse playback ends at 12 s goes to 12 s.
    pf::MediaTime start = pf::MediaTime::zero();
    if (_currentItemRef && _currentItemRef->reversePlaybackEndTime().isNumeric())
        start = _currentItemRef->reversePlaybackEndTime();
    _setElapsedTime(start);
    _setExternalPlayerState(kGXMediaPlayerStateLoading);
    _setResumeState(kGXMediaPlayerStatePlaying);
    return S::WaitingForSeekAfterSettingElapsedTime;
}

std::string HNAVPlayer::_hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(bool bounceBack) {
    _setAVPlayerRate(0);
    double seconds = duration();
    if (std::isnan(seconds)) return _startPlayback();
    _setElapsedTime(_endSeekTimeFromDurationUseBounceBack(seconds, bounceBack));
    _setExternalPlayerState(kGXMediaPlayerStateLoading);
    // The end leaves the player paused, while the beginning resumes playing.
    _setResumeState(kGXMediaPlayerStatePaused);
    return S::WaitingForSeekAfterSettingElapsedTime;
}

std::string HNAVPlayer::_hitBeginningWhileGoingBackwardUsingTrickPlayPlayer() {
    pf::MediaTime at = _trickPlayPlayerRef ? _trickPlayPlayerRef->currentTime() : pf::MediaTime::zero();
    return _emergeFromTrickPlayAtTimeResumeState(at, kGXMediaPlayerStatePlaying);
}

std::string HNAVPlayer::_hitEndWhileGoingForwardUsingTrickPlayPlayer() {
    // For a live item the NaN is passed on to _endSeekTimeFromDurationUseBounceBack, which
    // therefore has to accept it; the queue player's counterpart returns before that call.
    double seconds = duration();
    bool live = std::isnan(seconds);
    return _emergeFromTrickPlayAtTimeResumeState(_endSeekTimeFromDurationUseBounceBack(seconds, true),
                                                 live ? kGXMediaPlayerStatePlaying : kGXMediaPlayerStatePaused);
}

void HNAVPlayer::_cancelMusicScrub() {
    if (!_musicScrubber) return;
    _musicScrubber->cancel();
    _musicScrubber = nullptr;
}
