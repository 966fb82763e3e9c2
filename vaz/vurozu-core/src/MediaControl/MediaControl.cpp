#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"

#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"

#include <mutex>

namespace duzuraz::mediacontrol {

namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<IMediaControl>& installed() {
    static std::shared_ptr<IMediaControl> mediaControl;
    return mediaControl;
}

}  // namespace

MediaControl::MediaControl() : mInternal(std::make_shared<MediaControlInternal>()) {}

MediaControl::~MediaControl() = default;

IMediaControl* MediaControl::getInternalMediaControl() { return mInternal.get(); }

void MediaControlRegistry::setMediaControl(std::shared_ptr<IMediaControl> mediaControl) {
    std::shared_ptr<IMediaControl> old;
    std::lock_guard guard(registryMutex());
    // The old one ends outside the lock, when its last user lets go.
    old.swap(installed());
    installed() = std::move(mediaControl);
}

std::shared_ptr<IMediaControl> MediaControlRegistry::getMediaControl() {
    std::lock_guard guard(registryMutex());
    return installed();
}

}  // namespace duzuraz::mediacontrol
