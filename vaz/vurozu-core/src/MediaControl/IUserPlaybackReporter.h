#pragma once

#include "vaz/vurozu-core/src/Streaming/AseTimeStamp.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

// What the user asked of a playback, as the media object passes it on.
class IUserPlaybackReporter {
public:
    using StopReason = int32_t;

    virtual ~IUserPlaybackReporter() = default;

    virtual void userPlay(const ase::AseTimeStamp& position) = 0;
    virtual void userPause() = 0;
    virtual void userUnpause() = 0;
    virtual void userStop(StopReason reason) = 0;
};

}  // namespace duzuraz::mediacontrol
