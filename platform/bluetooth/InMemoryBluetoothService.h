#pragma once

#include "platform/bluetooth/BluetoothService.h"
#include "platform/network/OneOutcome.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf {

// A Bluetooth adapter kept in memory: the program's own when it may not change the machine's
// adapter (it logs what it is asked, never a PIN), and the one tests script. Main thread.
class InMemoryBluetoothService final : public BluetoothService {
public:
    InMemoryBluetoothService() = default;
    // Made unavailable from the start, announcing nothing (the fallback of shared(), which an
    // observer's call back into shared() must not find half made).
    explicit InMemoryBluetoothService(bool available) : _available(available) {}
    ~InMemoryBluetoothService() override;
    void setAvailable(bool available);
    // A device comes into range (announced once while scanning).
    void addNearbyDevice(BluetoothDevice device);
    // What a known device is comes to be known or changes (its name, type, deviceType):
    // announced as an update when it differs.
    void updateDevice(const BluetoothDevice& described);
    // The device drops its bond (it was reset or paired elsewhere) and stays in range, unpaired
    // and not connected.
    void dropPairing(const std::string& address);
    // The PIN a device expects; pairing with another PIN fails.
    void setExpectedPIN(const std::string& address, const std::string& pin) { _expectedPINs[address] = pin; }
    // A silent adapter answers nothing: its requests end by their time-out.
    void setSilent(bool silent) { _silent = silent; }
    // A known device reports a new charge.
    void setBatteryLevel(const std::string& address, int percent);
    const std::vector<std::string>& calls() const { return _calls; }
    // The user types `pin` on a device that asked for one after a connect: it pairs and connects
    // when the PIN set for it matches. False when no such request waits.
    bool typeOnDevice(const std::string& address, const std::string& pin);

    bool isAvailable() override { return _available; }
    bool isPowered() override { return _powerState == kBluetoothPowerOn; }
    int powerState() override { return _powerState; }
    void setPowered(bool powered) override;
    void setPairable(bool on) override { record(on ? "pairable on" : "pairable off"); }
    void setConnectable(bool on) override { record(on ? "connectable on" : "connectable off"); }
    void setDiscoverable(bool on) override { record(on ? "discoverable on" : "discoverable off"); }
    void setScanning(bool on) override;
    bool isScanning() override { return _scanning; }
    void resetDeviceScanning() override;
    void scanForConnectableDevices(uint32_t deviceClass) override;
    std::vector<BluetoothDevice> pairedDevices() override;
    std::vector<BluetoothDevice> discoveredDevices() override;
    void pair(const std::string& address, Done done) override;
    void connect(const std::string& address, Done done) override;
    void disconnect(const std::string& address, Done done) override;
    void unpair(const std::string& address, Done done) override;
    void setPINForDevice(const std::string& address, const std::string& pin) override { _pins[address] = pin; }
    void confirmPasskey(const std::string& address, bool accepted) override;

private:
    void record(std::string line);
    BluetoothDevice* find(const std::string& address);
    using Outcome = OneOutcome<const std::string&>;
    Outcome open(Done done) const { return Outcome(std::move(done), timeout(), std::string("timed out")); }
    // Answers from the main loop's next pass, unless the adapter is silent.
    void answer(const Outcome& outcome, std::string error);
    void finishLater(Done done, std::string error) { answer(open(std::move(done)), std::move(error)); }
    void announceNearby();
    void startOrStopScan(bool on);
    // Announces a start or end of discovery.
    void setScanningState(bool on);
    // Announces a change of the device's state.
    void setState(BluetoothDevice& device, bool paired, bool connected);

    bool _available = true;
    bool _silent = false;
    int _powerState = kBluetoothPowerOff;
    bool _scanning = false;
    bool _resetPending = false;
    std::vector<BluetoothDevice> _devices;
    std::vector<std::string> _announced;
    std::map<std::string, std::string> _pins;
    std::map<std::string, std::string> _expectedPINs;
    std::map<std::string, Outcome> _waitingForTypedPIN;
    std::vector<Outcome> _unanswered;  // by a silent adapter
    std::vector<std::string> _calls;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace pf
