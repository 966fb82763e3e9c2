#pragma once

#include "platform/base/Object.h"

#include <string>

namespace pf {

// The box's identity service, reached by a connection: the user-visible device name that other
// devices see. It keeps the name in the preference domain "com.zelto.lockdown" under the box
// root; the machine's host name is never read or changed. Any thread.
class LockdownService final : public Object {
public:
    static constexpr const char* kDomain = "com.zelto.lockdown";
    static constexpr const char* kDeviceNameKey = "DeviceName";
    // Results of setDeviceName.
    static constexpr int kSuccess = 0;
    static constexpr int kInvalidValue = -3;
    static constexpr int kWriteFailed = -5;

    // Null when the service cannot be reached.
    static Ref<LockdownService> connect();
    void disconnect();

    // An empty name is refused: a box must have a name to be found by.
    int setDeviceName(const std::string& name);
    std::string deviceName() const;

    // Tests: connections fail while set.
    static void setUnreachableForTesting(bool unreachable);

    LockdownService() = default;

private:
    ~LockdownService() override = default;
    bool _connected = true;
};

}  // namespace pf
