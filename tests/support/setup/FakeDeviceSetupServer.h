#pragma once

#include "platform/services/DeviceSetupServer.h"

#include <string>

namespace vtest {

// A set-up server without a socket: counts what its owner asks of it and lets a test play the
// sender, calling the delegate as the real server does on the main thread.
class FakeDeviceSetupServer final : public pf::DeviceSetupServer {
public:
    bool start() override {
        ++starts;
        running = true;
        return true;
    }
    void stop() override {
        ++stops;
        running = false;
    }
    void cancelActiveSetup() override { ++cancels; }

    void announce(const std::string& name) {
        if (auto* d = delegate()) d->deviceSetupServerWillReceiveSetupInfoForDeviceName(this, name);
    }
    // `info` gets the code as the socket's frame carries it, unless the code is empty.
    void sendInfo(pf::Value info, const std::string& code) {
        if (!code.empty()) info.setObjectForKey(pf::Value(code), kYDDeviceSetupInfoKeyCode);
        if (auto* d = delegate()) d->deviceSetupServerDidReceiveSetupInfo(this, info);
    }
    void fail() {
        if (auto* d = delegate()) d->deviceSetupServerDidFailToReceiveSetupInfo(this);
    }

    int starts = 0, stops = 0, cancels = 0;
    bool running = false;
};

}  // namespace vtest
