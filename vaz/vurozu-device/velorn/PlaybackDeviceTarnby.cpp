#include "vaz/vurozu-device/velorn/PlaybackDeviceTarnby.h"

#include "vaz/vurozu-device/velorn/EventQueue.h"

namespace duzuraz::device {

PlaybackDeviceTarnby::PlaybackDeviceTarnby() = default;

PlaybackDeviceTarnby::~PlaybackDeviceTarnby() = default;

DZErrors PlaybackDeviceTarnby::open(const std::vector<StreamInfo>&, std::shared_ptr<IBufferManager>,
                                    ContainerType, int32_t) {
    return DZErr_OK;
}

void PlaybackDeviceTarnby::close() { mEventQueue.reset(); }

DZErrors PlaybackDeviceTarnby::setSpeed(int32_t) { return DZErr_OK; }

DZErrors PlaybackDeviceTarnby::getEvent(EventID& event, uint64_t& parameter1, uint64_t& parameter2) {
    if (!mEventQueue || !mEventQueue->getEvent(event, parameter1, parameter2)) return DZErr_NotFound;
    return DZErr_OK;
}

}  // namespace duzuraz::device
