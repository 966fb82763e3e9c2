#pragma once

#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <cstdint>

namespace duzuraz {
class VazLib;
}

namespace duzuraz::zud {

class RegistrationBridge;

// One ping of the service on a short-lived thread that deletes itself. It pings only while it
// holds the host's ping lock, the library is starting or started, and the bridge is still the
// start it was made in.
class PingThread final : public DURAdiroz::Thread {
public:
    PingThread(RegistrationBridge* bridge, VazLib* vazLib, uint64_t generation);

protected:
    void Run() override;

private:
    RegistrationBridge* mBridge;
    VazLib* mVazLib;
    uint64_t mGeneration;
};

}  // namespace duzuraz::zud
