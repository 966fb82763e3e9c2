#pragma once

#include "platform/bluetooth/BluetoothService.h"
#include "platform/network/DBusClient.h"
#include "platform/network/OneOutcome.h"

#include <map>
#include <memory>
#include <set>

namespace pf {

// The Bluetooth service over BlueZ (org.bluez: the first Adapter1, its Device1 objects) with an
// Agent1 of our own for PIN codes and passkey confirmations. A PIN answers only the device it
// was set for, only while that device is being paired (or, unpaired, connected), and is forgotten
// once used. Main thread.
class BlueZBluetoothService final : public BluetoothService {
public:
    static constexpr const char* kAgentPath = "/org/vimmera/bluetooth/agent";

    BlueZBluetoothService();
    ~BlueZBluetoothService() override;
    // Our connection's name, which BlueZ calls the agent at.
    std::string busName() const;

    bool isAvailable() override { return !_adapter.empty(); }
    bool isPowered() override { return powerState() == kBluetoothPowerOn; }
    int powerState() override;
    void setPowered(bool powered) override;
    void setPairable(bool on) override { setAdapterSwitch("Pairable", on); }
    void setConnectable(bool on) override { setAdapterSwitch("Connectable", on); }
    void setDiscoverable(bool on) override { setAdapterSwitch("Discoverable", on); }
    void setScanning(bool on) override;
    // As the adapter last told: the screens read it on every redraw.
    bool isScanning() override { return _discovering; }
    void resetDeviceScanning() override;
    void scanForConnectableDevices(uint32_t deviceClass) override;
    std::vector<BluetoothDevice> pairedDevices() override;
    std::vector<BluetoothDevice> discoveredDevices() override;
    void pair(const std::string& address, Done done) override;
    void connect(const std::string& address, Done done) override;
    void disconnect(const std::string& address, Done done) override;
    void unpair(const std::string& address, Done done) override;
    // Answers the device's waiting PIN request, if there is one; else kept for its next.
    void setPINForDevice(const std::string& address, const std::string& pin) override;
    void confirmPasskey(const std::string& address, bool accepted) override;

private:
    struct Known {
        std::string path;
        BluetoothDevice device;
    };
    void refreshDevices();
    void deviceSeen(const std::string& path, GVariant* properties);
    void adapterChanged(GVariant* changed);
    void deviceChanged(const std::string& path, GVariant* changed);
    Known* byAddress(const std::string& address);
    Known* byPath(const std::string& path);
    void setAdapterSwitch(const char* name, bool on);
    // Posts `notification` when the call succeeds, `failure` with the error when it does not.
    void deviceCall(const std::string& address, const char* method, const char* notification, const char* failure,
                    Done done);
    // Forgets the PIN and any waiting request; announces the end of a pairing that asked for a PIN.
    void finishPairing(const std::string& address, const std::string& error);
    void agentCall(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
    // A request's completion, kept until the service goes: the bus drops its reply then.
    OneOutcome<const std::string&> open(Done done);

    std::unique_ptr<DBusClient> _bus;
    std::string _adapter;
    int _powerState = kBluetoothPowerOff;
    bool _discovering = false;
    std::vector<Known> _devices;
    std::set<std::string> _announced;
    bool _scanRequested = false;  // by us: discovery may run for other programs too
    bool _resetPending = false;
    std::set<std::string> _pairing;  // addresses being paired now
    std::map<std::string, std::string> _pins;
    std::map<std::string, GDBusMethodInvocation*> _confirmations;
    std::set<std::string> _pinAsked;                                // pairings that asked for a PIN
    std::map<std::string, GDBusMethodInvocation*> _pinRequests;    // PIN requests waiting for one
    std::vector<OneOutcome<const std::string&>> _open;
    // Held only here: a completion that runs after the service has gone finds it expired.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace pf
