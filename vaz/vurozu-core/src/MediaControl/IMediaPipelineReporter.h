#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/Streaming/AseTimeStamp.h"

#include <cstdint>
#include <string>

namespace duzuraz::mediacontrol {

// What the media pipeline tells the playback log: play and pause, the rendered position and
// stream, seeks, failures and the stop. Called from the player's and the session's threads.
class IMediaPipelineReporter {
public:
    // 0 paused, anything else playing.
    using PlaybackState = int32_t;
    using DisplayMode = int32_t;

    virtual ~IMediaPipelineReporter() = default;

    virtual void playbackStateChange(const ase::AseTimeStamp& position, PlaybackState state) = 0;
    virtual void playbackStarted() = 0;
    // `message` is "<code>:<text>" or a bare text.
    virtual void playbackFailure(int code, const std::string& message) = 0;
    virtual void displaySelected(DisplayMode mode) = 0;
    virtual void playbackStreamChange(int streamIndex, const ase::AseTimeStamp& position) = 0;
    // `restart`: playback starts again from the new position (the delay to it counts from now).
    virtual void playbackReposition(const ase::AseTimeStamp& position, bool restart) = 0;
    // `noStallCheck`: this update must not be taken for a stall (the player skips on purpose).
    virtual void updatePlaybackPts(const ase::AseTimeStamp& position, bool unused, bool noStallCheck) = 0;
    virtual void playbackStopped(DZErrors code, const ase::AseTimeStamp& position) = 0;
};

}  // namespace duzuraz::mediacontrol
