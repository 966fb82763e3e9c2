/*
 * Owns the process's system object and playback device. Setup and teardown must alternate, and
 * both check this; the getters hand out shared references under the same lock, or null outside
 * that span. The installed host is read once during setup to choose the paths and the kind of
 * playback device, so it has to be installed beforehand.
 */
#include "vaz/vurozu-device/velorn/DeviceLib.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-device/velorn/FileSystem.h"
#include "vaz/vurozu-device/velorn/PlaybackDeviceDravik.h"
#include "vaz/vurozu-device/velorn/PlaybackDeviceTarnby.h"

#include <mutex>

namespace duzuraz::device {

namespace {

struct Objects {
    std::mutex mutex;
    std::shared_ptr<ISystem> system;
    std::shared_ptr<IPlaybackDevice> playbackDevice;
};

Objects& objects() {
    static Objects instance;
    return instance;
}

}  // namespace

void DeviceLib::init() {
    Objects& o = objects();
    std::lock_guard guard(o.mutex);
    PF_CHECK(!o.system && !o.playbackDevice);
    auto host = DuzurazHost::sharedInstance();
    const std::string dataDirectory = host ? host->dataDirectory() : std::string();
    const std::string esn = host ? host->esn() : std::string();
    // The slash is added only after a real directory: "d" gives "d/var/vaz/systemData", while no
    // directory gives the relative "var/vaz/systemData" instead of one starting at the root.
    const std::string base = dataDirectory.empty() ? std::string() : dataDirectory + "/";
    o.system = std::make_shared<FileSystem>(esn, base + kDuzurazVazDirectory + "/systemData");
    if (host && host->vimmera())
        o.playbackDevice = std::make_shared<PlaybackDeviceTarnby>();
    else
        o.playbackDevice = std::make_shared<PlaybackDeviceDravik>();
}

void DeviceLib::cleanup() {
    Objects& o = objects();
    std::lock_guard guard(o.mutex);
    PF_CHECK(o.system && o.playbackDevice);
    // A caller still holding a reference keeps its object alive past this point.
    o.playbackDevice.reset();
    o.system.reset();
}

std::shared_ptr<ISystem> DeviceLib::getSystem() {
    Objects& o = objects();
    std::lock_guard guard(o.mutex);
    return o.system;
}

std::shared_ptr<IPlaybackDevice> DeviceLib::getPlaybackDevice() {
    Objects& o = objects();
    std::lock_guard guard(o.mutex);
    return o.playbackDevice;
}

std::shared_ptr<IBufferManager> DeviceLib::getBufferManager() { return {}; }

}  // namespace duzuraz::device
