#pragma once

#include "platform/media/MediaTime.h"

// What the playback engine's machine asks of the player that shows trick-play frames while the
// queue player stands still.
class HNTrickPlayPlayer {
public:
    virtual float rate() const = 0;
    virtual void setRate(float rate) = 0;
    virtual pf::MediaTime currentTime() const = 0;
    // Shows the frame at `time`; a player that cannot move does nothing.
    virtual void seekToTime(const pf::MediaTime&) {}

protected:
    ~HNTrickPlayPlayer() = default;
};
