#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz {

// How the media of a playback is packaged; media control gives the full set.
enum class ContainerType : int32_t { Unknown = 0 };

namespace device {

// The buffers through which media control feeds a playback device; none on this platform.
class IBufferManager {
public:
    virtual ~IBufferManager() = default;
};

// The decoder media control drives. On this platform the shell's own player plays the media, so
// the devices here are stand-ins.
class IPlaybackDevice {
public:
    // One stream of a playback; media control describes it further.
    struct StreamInfo {
        uint32_t streamId = 0;
    };

    enum EventID : int32_t { EVENT_NONE = 0 };

    virtual ~IPlaybackDevice() = default;
    virtual DZErrors open(const std::vector<StreamInfo>& streams, std::shared_ptr<IBufferManager> buffers,
                          ContainerType container, int32_t variant) = 0;
    virtual void close() = 0;
    virtual DZErrors setSpeed(int32_t speed) = 0;
    virtual DZErrors getEvent(EventID& event, uint64_t& parameter1, uint64_t& parameter2) = 0;
};

}  // namespace device
}  // namespace duzuraz
