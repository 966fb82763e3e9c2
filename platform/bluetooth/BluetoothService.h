#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Notifications of the Bluetooth service, posted on the main thread with no object; the user
// info carries "address", "name", "type" and "deviceType" of the device where one is concerned, "state" for
// the power notification and "error" for a failure.
inline constexpr const char* kBluetoothAvailabilityChangedNotification = "PFBluetoothAvailabilityChangedNotification";
inline constexpr const char* kBluetoothPowerChangedNotification = "PFBluetoothPowerChangedNotification";
inline constexpr const char* kBluetoothDeviceDiscoveredNotification = "PFBluetoothDeviceDiscoveredNotification";
inline constexpr const char* kBluetoothPINRequestedNotification = "PFBluetoothPINRequestedNotification";
inline constexpr const char* kBluetoothPasskeyConfirmationNotification = "PFBluetoothPasskeyConfirmationNotification";
inline constexpr const char* kBluetoothDevicePairedNotification = "PFBluetoothDevicePairedNotification";
inline constexpr const char* kBluetoothPairingFailedNotification = "PFBluetoothPairingFailedNotification";
inline constexpr const char* kBluetoothDeviceConnectedNotification = "PFBluetoothDeviceConnectedNotification";
inline constexpr const char* kBluetoothDeviceConnectionFailedNotification = "PFBluetoothDeviceConnectionFailedNotification";
inline constexpr const char* kBluetoothDeviceDisconnectedNotification = "PFBluetoothDeviceDisconnectedNotification";
inline constexpr const char* kBluetoothDeviceDisconnectionFailedNotification =
    "PFBluetoothDeviceDisconnectionFailedNotification";
// The user info also carries "battery", the device's charge in percent.
inline constexpr const char* kBluetoothDeviceBatteryChangedNotification = "PFBluetoothDeviceBatteryChangedNotification";
inline constexpr const char* kBluetoothDeviceRemovedNotification = "PFBluetoothDeviceRemovedNotification";
// A pairing in which the device asked for a PIN, or for its passkey to be confirmed, has ended;
// the failure carries "error".
inline constexpr const char* kBluetoothPINPairingSucceededNotification = "PFBluetoothPINPairingSucceededNotification";
inline constexpr const char* kBluetoothPINPairingFailedNotification = "PFBluetoothPINPairingFailedNotification";
// What a known device is (its name or type) was learned or has changed: a device first seen
// without its class of device may turn out a keyboard only now.
inline constexpr const char* kBluetoothDeviceUpdatedNotification = "PFBluetoothDeviceUpdatedNotification";
// A known device's state (paired, connected) has changed, by whatever cause: a keyboard that
// reconnects by itself tells it only so.
inline constexpr const char* kBluetoothDeviceChangedNotification = "PFBluetoothDeviceChangedNotification";
// A device still known is no longer paired (its bond was dropped without it being forgotten);
// posted after the device changed notification of the same change.
inline constexpr const char* kBluetoothDeviceUnpairedNotification = "PFBluetoothDeviceUnpairedNotification";
// The adapter started or stopped discovering; isScanning() tells which. Discovery stopped
// follows the change when it ended (ours or another program's, or the radio going off).
inline constexpr const char* kBluetoothDiscoveryStateChangedNotification = "PFBluetoothDiscoveryStateChangedNotification";
inline constexpr const char* kBluetoothDiscoveryStoppedNotification = "PFBluetoothDiscoveryStoppedNotification";

// Power states: off, changing, on.
inline constexpr int kBluetoothPowerOff = 0;
inline constexpr int kBluetoothPowerChanging = 1;
inline constexpr int kBluetoothPowerOn = 2;

// Device types, as "deviceType" in the user info.
inline constexpr int kBluetoothDeviceTypeUnknown = 0;
inline constexpr int kBluetoothDeviceTypeKeyboard = 24;

// A device of the peripheral major class (5) with the keyboard bit (0x40) in its class of device,
// or one whose icon names a keyboard.
inline int bluetoothDeviceTypeForClassIcon(uint32_t deviceClass, const std::string& icon) {
    bool peripheral = ((deviceClass >> 8) & 0x1F) == 5;
    if ((peripheral && (deviceClass & 0x40)) || icon == "input-keyboard") return kBluetoothDeviceTypeKeyboard;
    return kBluetoothDeviceTypeUnknown;
}

struct BluetoothDevice {
    std::string address;  // "AA:BB:CC:DD:EE:FF"
    std::string name;
    std::string type;  // "keyboard", "mouse", "audio", … as the device's icon names it
    bool paired = false;
    bool connected = false;
    int battery = -1;  // percent; below 0 when the device does not tell
    int deviceType = kBluetoothDeviceTypeUnknown;
};

// The error of a request still open when the service is destroyed.
inline constexpr const char* kBluetoothErrorCancelled = "cancelled";

// The box's Bluetooth adapter. Completions and notifications arrive on the main run loop;
// every request with a completion completes exactly once (time-out 30 s unless set; one still
// open when the service is destroyed ends kBluetoothErrorCancelled from the main loop's next
// pass). Main thread.
class BluetoothService {
public:
    // An empty error on success.
    using Done = std::function<void(const std::string& error)>;

    virtual ~BluetoothService() = default;

    virtual bool isAvailable() = 0;
    virtual bool isPowered() = 0;
    virtual int powerState() = 0;
    virtual void setPowered(bool powered) = 0;
    virtual void setPairable(bool on) = 0;
    virtual void setConnectable(bool on) = 0;
    virtual void setDiscoverable(bool on) = 0;
    virtual void setScanning(bool on) = 0;
    virtual bool isScanning() = 0;
    // Forgets which devices were announced, as of the next scan that starts: that scan announces
    // each again (a scan running now goes on as it was). Devices are announced only while a scan
    // runs; one found before is announced when the next starts.
    virtual void resetDeviceScanning() = 0;
    // Scans for devices that accept connections, of the given class of device (0 for any).
    virtual void scanForConnectableDevices(uint32_t deviceClass) = 0;

    virtual std::vector<BluetoothDevice> pairedDevices() = 0;
    virtual std::vector<BluetoothDevice> discoveredDevices() = 0;
    // Pairs (answering the device's PIN request with the PIN set for it) and connects.
    virtual void pair(const std::string& address, Done done) = 0;
    virtual void connect(const std::string& address, Done done) = 0;
    virtual void disconnect(const std::string& address, Done done) = 0;
    virtual void unpair(const std::string& address, Done done) = 0;
    // The PIN that answers this device's next PIN request while it is being paired; it is used
    // once and forgotten.
    virtual void setPINForDevice(const std::string& address, const std::string& pin) = 0;
    // The answer to a passkey confirmation the service announced.
    virtual void confirmPasskey(const std::string& address, bool accepted) = 0;

    void setTimeout(double seconds) { _timeout = seconds; }
    double timeout() const { return _timeout; }

    static BluetoothService& shared();
    static void setShared(BluetoothService* service);

protected:
    // Posts one of the notifications above with the device's address, name and type (and its
    // battery when known), the power state (when 0 or above) and the error (when not empty).
    static void post(const char* name, const BluetoothDevice* device, int state = -1, const std::string& error = {});

private:
    double _timeout = 30;
};

}  // namespace pf
