#pragma once

#include <memory>

namespace duzuraz::device {

class IBufferManager;
class IPlaybackDevice;
class ISystem;

// The process-wide device objects, set up first and torn down last by the library.
class DeviceLib {
public:
    static void init();
    static void cleanup();
    static std::shared_ptr<ISystem> getSystem();
    static std::shared_ptr<IPlaybackDevice> getPlaybackDevice();
    static std::shared_ptr<IBufferManager> getBufferManager();
};

}  // namespace duzuraz::device
