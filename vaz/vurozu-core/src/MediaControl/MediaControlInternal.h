#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include <atomic>

namespace duzuraz::mediacontrol {

// The playback engine. Downloads of a playback being opened ask it whether that opening was
// given up, so that they stop retrying at once.
class MediaControlInternal : public IMediaControl {
public:
    IMediaControl* getInternalMediaControl() override { return nullptr; }

    // Read from download threads while the player thread sets it, hence atomic and lock-free.
    virtual void abortOpen() { mOpenAborted = true; }
    virtual void close() { mOpenAborted = false; }
    bool isOpenAborted() const { return mOpenAborted; }

private:
    std::atomic<bool> mOpenAborted{false};
};

}  // namespace duzuraz::mediacontrol
