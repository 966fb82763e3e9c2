#pragma once

#include "vaz/vurozu-device/velorn/PlaybackDeviceTarnby.h"

namespace duzuraz::device {

// The handheld's stand-in decoder: like the box's, but it tells the facade's playback manager
// whether playback runs (1.0) or is paused (0.0).
class PlaybackDeviceDravik : public PlaybackDeviceTarnby {
public:
    DZErrors setSpeed(int32_t speed) override;
};

}  // namespace duzuraz::device
