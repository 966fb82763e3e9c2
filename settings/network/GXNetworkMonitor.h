#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/Timer.h"
#include "ui/core/foundation/GXSingleton.h"

// Hears the configuration store's changes: holds back the loss of the network for 10 s,
// switches Wi-Fi with the wired link, counts, and posts GXNetChanged. Main thread.
class GXNetworkMonitor final : public GXSingleton<GXNetworkMonitor> {
public:
    explicit GXNetworkMonitor(SingletonKey) {}
    static constexpr double kNetworkDropDelay = 10.0;

    // The store's arguments are not examined: every change is read afresh.
    void handleSysConfigCallbackWithStoreChangedKeysInfo();
    void _completeNetworkTransition();
    bool isDeferring() const { return _networkDropTimer != nullptr; }
    // Drops a pending deferral without announcing it.
    void resetForTesting();

private:
    ~GXNetworkMonitor() override = default;
    pf::Ref<pf::Timer> _networkDropTimer;
};
