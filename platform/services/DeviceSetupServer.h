#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

// The entries a nearby device may send in its set-up information.
inline constexpr const char* kYDDeviceSetupInfoKeyDiagnosticsEnabled = "YDDeviceSetupInfoKeyDiagnosticsEnabled";
inline constexpr const char* kYDDeviceSetupInfoKeyLanshareGroupID = "YDDeviceSetupInfoKeyLanshareGroupID";
inline constexpr const char* kYDDeviceSetupInfoKeyLanguage = "YDDeviceSetupInfoKeyLanguage";
inline constexpr const char* kYDDeviceSetupInfoKeyCountryCode = "YDDeviceSetupInfoKeyCountryCode";
inline constexpr const char* kYDDeviceSetupInfoKeyNetworkSSID = "YDDeviceSetupInfoKeyNetworkSSID";
inline constexpr const char* kYDDeviceSetupInfoKeyNetworkPassword = "YDDeviceSetupInfoKeyNetworkPassword";
// A store account object (QVAccount), with its password under "password" in the authentication
// information; the socket's frames carry none.
inline constexpr const char* kYDDeviceSetupInfoKeyStoreAccount = "YDDeviceSetupInfoKeyStoreAccount";
inline constexpr const char* kYDDeviceSetupInfoKeyStoreAccountAuthInfo = "YDDeviceSetupInfoKeyStoreAccountAuthInfo";
inline constexpr const char* kYDDeviceSetupInfoKeyRememberPasswordEnabled = "YDDeviceSetupInfoKeyRememberPasswordEnabled";
// The code the box showed for this exchange, as the sender typed it.
inline constexpr const char* kYDDeviceSetupInfoKeyCode = "YDDeviceSetupInfoKeyCode";

namespace pf {

// One frame of the set-up socket: a four-byte big-endian length, then that many bytes of a JSON
// object {"type": "announce", "name": …}, {"type": "info", "code": …, "info": {…}} or
// {"type": "cancel"}.
struct DeviceSetupFrame {
    enum class Type { Announce, Info, Cancel };
    Type type = Type::Cancel;
    std::string deviceName;
    // For an info frame: the sent dictionary with the code under kYDDeviceSetupInfoKeyCode.
    Value info;
};

inline constexpr size_t kDeviceSetupMaximumFrameLength = 64 * 1024;

// None for anything but one of the frames above: not JSON, not an object, an unknown type, a
// missing or non-string name or code, an info that is not a dictionary.
std::optional<DeviceSetupFrame> parseDeviceSetupFrame(std::string_view payload);

class DeviceSetupServer;

// Called on the main thread.
class DeviceSetupServerDelegate {
public:
    virtual ~DeviceSetupServerDelegate() = default;
    virtual void deviceSetupServerWillReceiveSetupInfoForDeviceName(DeviceSetupServer*, const std::string&) {}
    virtual void deviceSetupServerDidReceiveSetupInfo(DeviceSetupServer*, const Value&) {}
    virtual void deviceSetupServerDidFailToReceiveSetupInfo(DeviceSetupServer*) {}
};

// Takes set-up information from a sender on this box: a stream socket "var/run/tapsetup.sock"
// in the box root (mode 0600) that admits peers of the box's own user only. One sender at a
// time is served; an exchange ends with its info frame, or fails on a cancel frame or a malformed
// or oversized frame. A sender may announce, leave, and send its info on a later connection.
class DeviceSetupServer : public Object {
public:
    DeviceSetupServer() = default;
    ~DeviceSetupServer() override;

    // Not owned; set and cleared on the main thread.
    void setDelegate(DeviceSetupServerDelegate* delegate) { _delegate = delegate; }
    DeviceSetupServerDelegate* delegate() const { return _delegate; }

    virtual bool start();
    virtual void stop();
    // Drops the sender connected now, without telling the delegate.
    virtual void cancelActiveSetup();
    bool isRunning() const;

    static std::string socketPath();

    // Handles one frame as the socket does; false when the exchange is over.
    bool handleFrame(std::string_view payload, bool& announced);

private:
    void acceptLoop(int listener, int wake);
    void serve(int fd);
    void deliverFailure();

    DeviceSetupServerDelegate* _delegate = nullptr;
    mutable std::mutex _mutex;
    bool _running = false;
    int _wake[2] = {-1, -1};
    int _activeConnection = -1;
    std::thread _thread;
};

}  // namespace pf
