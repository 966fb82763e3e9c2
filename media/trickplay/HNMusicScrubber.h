#pragma once

#include "platform/base/Object.h"

#include <cstdint>

namespace pf {
class Timer;
}
class HNAVPlayer;

// Fast forward and rewind of audio in jumps: twice a second the position moves by a few
// seconds, the jumps growing over the first ten. Main thread.
class HNMusicScrubber final : public pf::Object {
public:
    explicit HNMusicScrubber(HNAVPlayer* player);

    // 1 backward, any other value forward. A running scrub only turns and keeps its counters.
    void startScrub(int direction);
    void cancel();
    bool isScrubbing() const { return bool(_musicSkipTimer); }

    // -1.0 for a position before the beginning.
    double _nextTimeToAdvanceToFromTime(double seconds);
    void _performMusicSkipToTime();

    static constexpr uint32_t kMaximumSkipCount = 10;

private:
    ~HNMusicScrubber() override;

    uint32_t _skipCount = 0;
    int64_t _baseJumpInMilliseconds = 5000;
    double _nextJumpTime;
    double _jumpSpacing = 0.5;
    pf::Ref<pf::Timer> _musicSkipTimer;
    pf::Weak<HNAVPlayer> _player;
};
