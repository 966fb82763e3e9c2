#pragma once

#include "vaz/vurozu-device/velorn/IPlaybackDevice.h"

#include <memory>

namespace duzuraz::device {

class EventQueue;

// The box's stand-in decoder: accepts everything and produces no events.
class PlaybackDeviceTarnby : public IPlaybackDevice {
public:
    PlaybackDeviceTarnby();
    ~PlaybackDeviceTarnby() override;

    DZErrors open(const std::vector<StreamInfo>& streams, std::shared_ptr<IBufferManager> buffers,
                  ContainerType container, int32_t variant) override;
    void close() override;
    DZErrors setSpeed(int32_t speed) override;
    DZErrors getEvent(EventID& event, uint64_t& parameter1, uint64_t& parameter2) override;

protected:
    std::unique_ptr<EventQueue> mEventQueue;
};

}  // namespace duzuraz::device
