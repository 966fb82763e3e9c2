#include "vaz/vurozu-device/velorn/PlaybackDeviceDravik.h"

#include "vaz/vurozu-device/velorn/DuzurazHost.h"

namespace duzuraz::device {

DZErrors PlaybackDeviceDravik::setSpeed(int32_t speed) {
    if (speed < 0) return DZErr_Bad;
    if (auto manager = DuzurazPlaybackHost::sharedInstance()) manager->mediaDidSetSpeed(speed == 0 ? 0.0f : 1.0f);
    return DZErr_OK;
}

}  // namespace duzuraz::device
