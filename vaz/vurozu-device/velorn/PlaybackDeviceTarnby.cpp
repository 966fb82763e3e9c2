#include "vaz/vurozu-device/velorn/PlaybackDeviceTarnby.h"

#include "vaz/vurozu-device/velorn/EventQueue.h"

namespace duzuraz::device {

PlaybackDeviceTarnby::PlaybackDeviceTarnby() = default;

PlaybackDeviceTarnby::~PlaybackDeviceTarnby() = default;

NFErrors PlaybackDeviceTarnby::open(const std::vector<StreamInfo>&, std::shared_ptr<IBufferManager>,
                                    ContainerType, int32_t) {
    return NFErr_OK;
}

void PlaybackDeviceTarnby::close() { mEventQueue.reset(); }

NFErrors PlaybackDeviceTarnby::setSpeed(int32_t) { return NFErr_OK; }

NFErrors PlaybackDeviceTarnby::getEvent(EventID& event, uint64_t& parameter1, uint64_t& parameter2) {
    if (!mEventQueue || !mEventQueue->getEvent(event, parameter1, parameter2)) return NFErr_NotFound;
    return NFErr_OK;
}

}  // namespace duzuraz::device
