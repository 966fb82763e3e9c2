#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include <memory>

namespace duzuraz::mediacontrol {

class MediaControlInternal;

// The media control the library installs while it runs. Playback itself comes with the media
// control items; so far it carries the engine whose open-aborted flag the downloads read.
class MediaControl : public IMediaControl {
public:
    MediaControl();
    ~MediaControl() override;

    IMediaControl* getInternalMediaControl() override;

private:
    std::shared_ptr<MediaControlInternal> mInternal;
};

// Holds the process-wide media control; empty when none is installed.
class MediaControlRegistry {
public:
    static void setMediaControl(std::shared_ptr<IMediaControl> mediaControl);
    static std::shared_ptr<IMediaControl> getMediaControl();
};

}  // namespace duzuraz::mediacontrol
