#include "vaz/vurozu-device/velorn/PlaybackDeviceDravik.h"

#include "vaz/vurozu-device/velorn/DuzurazHost.h"

namespace duzuraz::device {

NFErrors PlaybackDeviceDravik::setSpeed(int32_t speed) {
    if (speed < 0) return NFErr_Bad;
    if (auto manager = DuzurazPlaybackHost::sharedInstance()) manager->mediaDidSetSpeed(speed == 0 ? 0.0f : 1.0f);
    return NFErr_OK;
}

}  // namespace duzuraz::device
