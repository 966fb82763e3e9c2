/*
 * Moves an audio player's position in growing jumps, driven by a repeating timer. Each tick works
 * out the next position from the player's elapsed time, then seeks there or reports that the
 * beginning or end was reached. Reaching either edge, or losing the player, cancels the scrub.
 * After cancel() the player reference is gone, so a later start would end at its first tick.
 */
#include "media/trickplay/HNMusicScrubber.h"

#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kStepInterval = 0.5;
constexpr double kShortestSpacing = 0.25;
constexpr int64_t kBaseJumpInMilliseconds = 5000;

// Spacing is counted on the monotonic clock: a change of the wall date neither stalls nor
// hurries the jumps.
double now() { return pf::Clock::currentUptime(); }
}  // namespace

HNMusicScrubber::HNMusicScrubber(HNAVPlayer* player) : _nextJumpTime(now()), _player(player) {}

HNMusicScrubber::~HNMusicScrubber() {
    if (_musicSkipTimer) _musicSkipTimer->invalidate();
}

void HNMusicScrubber::startScrub(int direction) {
    _baseJumpInMilliseconds = direction == 1 ? -kBaseJumpInMilliseconds : kBaseJumpInMilliseconds;
    if (_musicSkipTimer) _musicSkipTimer->invalidate();
    pf::Weak<HNMusicScrubber> weakSelf(this);
    // Only the timer is replaced here; skip count and spacing carry on, so a turn keeps its speed.
    // The weak capture stops the timer from keeping the scrubber alive.
    _musicSkipTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kStepInterval, true, [weakSelf](pf::Timer*) {
        if (pf::Ref<HNMusicScrubber> strongSelf = weakSelf.strongRef()) strongSelf->_performMusicSkipToTime();
    });
}

void HNMusicScrubber::cancel() {
    if (_musicSkipTimer) _musicSkipTimer->invalidate();
    _musicSkipTimer = nullptr;
    _player = pf::Weak<HNAVPlayer>();
}

double HNMusicScrubber::_nextTimeToAdvanceToFromTime(double seconds) {
    double current = now();
    if (current < _nextJumpTime) return seconds;
    // Counted from the planned time, not from now, so a late tick does not push later jumps back.
    _nextJumpTime += _jumpSpacing;
    _skipCount = std::min(_skipCount + 1, kMaximumSkipCount);
    _jumpSpacing = std::max(_jumpSpacing - 1.0 / 30.0, kShortestSpacing);
    const int64_t b = _baseJumpInMilliseconds, k = _skipCount;
    // The jump grows with the square of the count: 5000 + 5000*1*3/100 = 5150 ms at first, 20000
    // ms from the tenth on. From 12 s the first forward jump lands on 17150 ms, cut to 17 s.
    const int64_t jump = b + (b * k * k * 3) / 100;
    const double target = std::trunc(seconds * 1000 + double(jump));
    if (target < 0) return -1.0;
    return double(int64_t(target) / 1000);
}

void HNMusicScrubber::_performMusicSkipToTime() {
    pf::Ref<HNAVPlayer> player = _player.strongRef();
    if (!player) {
        cancel();
        return;
    }
    // Keeps this object alive through the player's callbacks, as cancel() runs after them.
    pf::Ref<HNMusicScrubber> protectedThis(this);
    double next = _nextTimeToAdvanceToFromTime(player->elapsedTime());
    double duration = player->duration();
    if (next == -1.0) {
        player->externalPlayerDidHitBeginning();
        // A NaN duration has no end to compare with, so the jump is simply made.
        cancel();
    } else if (!std::isnan(duration) && next >= duration) {
        player->externalPlayerDidHitEnd();
        cancel();
    } else {
        player->setElapsedTime(next);
    }
}
