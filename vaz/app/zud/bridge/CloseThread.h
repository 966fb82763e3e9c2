#pragma once

#include "vaz/vurozu-partners/src/Kernel/Thread.h"

namespace duzuraz::mediacontrol {
class IMediaControl;
}

namespace duzuraz::zud {

class MediaBridge;

// Runs the engine's blocking close for the media object, then announces the emptied properties
// and tells the object it is done. Frees itself when it returns.
class CloseThread final : public DURAdiroz::Thread {
public:
    CloseThread(MediaBridge* bridge, mediacontrol::IMediaControl* engine);

protected:
    void Run() override;

private:
    MediaBridge* mBridge;
    mediacontrol::IMediaControl* mEngine;
};

}  // namespace duzuraz::zud
