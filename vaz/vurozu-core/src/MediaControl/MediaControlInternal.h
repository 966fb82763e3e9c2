#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include <atomic>

namespace duzuraz::ase {
class IStreamingReporter;
}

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

    // Whether the title's authorization came from the header cache, for the playback report.
    // The engine with a playback session passes it on; without one there is nobody to tell.
    virtual void setCachehit(bool) {}
    // Where the playback session takes the streaming reports; none without a session.
    virtual ase::IStreamingReporter* streamingReporter() { return nullptr; }

private:
    std::atomic<bool> mOpenAborted{false};
};

}  // namespace duzuraz::mediacontrol
