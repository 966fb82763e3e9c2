/*
 * Plays a Bluetooth adapter out of plain containers, and holds the base class's shared instance
 * and notification posting. A request is noted by record(), changes the device list or the scan
 * state, posts its notifications at once, and hands its completion to answer(), which finishes it
 * from a later pass of the main loop. Scanning passes through startOrStopScan() and
 * setScanningState(), so that starts, stops and announcements keep one order. Two kinds of request
 * stay open longer: those made of a silent adapter, and connects waiting for a typed PIN. Queued
 * blocks share the _alive flag, which tells them whether the object still exists.
 */
#include "platform/bluetooth/InMemoryBluetoothService.h"

#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <atomic>

namespace pf {
namespace {
// Not owned: setShared() neither keeps nor deletes the service, so whoever installs one must
// install another, or null, before destroying it.
std::atomic<BluetoothService*> installed{nullptr};
}  // namespace

// The fallback is never deleted, so references to it stay valid until the process ends. The
// installed service is looked up on each call, so a caller that keeps the reference does not
// notice a later setShared().
BluetoothService& BluetoothService::shared() {
    static auto* unavailable = new InMemoryBluetoothService(false);
    BluetoothService* service = installed.load();
    return service ? *service : *unavailable;
}

// Null brings back the unavailable fallback.
void BluetoothService::setShared(BluetoothService* service) { installed.store(service); }

// Keys are left out rather than filled with a placeholder, so an observer must allow for their
// absence. The limits matter at zero: state 0 (off) and battery 0 are both carried, while -1 for
// either means no key.
void BluetoothService::post(const char* name, const BluetoothDevice* device, int state, const std::string& error) {
    Value info = Value::dictionary();
    if (device) {
        info.setObjectForKey(device->address, "address");
        info.setObjectForKey(device->name, "name");
        info.setObjectForKey(device->type, "type");
        info.setObjectForKey(Value(int64_t(device->deviceType)), "deviceType");
        if (device->battery >= 0) info.setObjectForKey(Value(device->battery), "battery");
    }
    if (state >= 0) info.setObjectForKey(Value(state), "state");
    if (!error.empty()) info.setObjectForKey(error, "error");
    NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(info));
}

// The line is logged before it is moved into _calls; after the move it has no dependable content.
void InMemoryBluetoothService::record(std::string line) {
    _KRXLog(3, kKRXSystemLog, "Bluetooth (kept in the program): %@", line);
    _calls.push_back(std::move(line));
}

// The pointer leads into _devices, so it holds only until a device is added or removed. Null when
// the address is unknown; the comparison is exact, letter case included.
BluetoothDevice* InMemoryBluetoothService::find(const std::string& address) {
    for (auto& device : _devices) {
        if (device.address == address) return &device;
    }
    return nullptr;
}

// What is still open ends cancelled, as the real service's requests do: what it holds from the
// main loop's next pass, answers already queued when they run.
InMemoryBluetoothService::~InMemoryBluetoothService() {
    *_alive = false;
    for (const auto& held : _unanswered) held.finishLater(kBluetoothErrorCancelled);
    // These have no answer queued yet: connect() left them until the user types, the device is
    // unpaired or another connect replaces them.
    for (const auto& [address, waiting] : _waitingForTypedPIN) waiting.finishLater(kBluetoothErrorCancelled);
}

// The one way by which requests of this class are answered. When silent, the error is dropped and
// the outcome only held; ending the silence later does not answer what was held meanwhile.
void InMemoryBluetoothService::answer(const Outcome& outcome, std::string error) {
    if (_silent) {
        // Outcomes that have ended meanwhile, by their time-out for one, are dropped here, so the
        // list does not grow with every request of a long silence.
        std::erase_if(_unanswered, [](const Outcome& held) { return !held.isPending(); });
        _unanswered.push_back(outcome);
        return;
    }
    // The block has its own share of the flag and touches no member, so it can run after the
    // service is gone. A success queued just before destruction then ends cancelled instead of
    // empty.
    RunLoop::main()->perform([outcome, error = std::move(error), alive = _alive] {
        outcome.finish(*alive ? error : std::string(kBluetoothErrorCancelled));
    });
}

// Observers hear that discovery ended before they hear that the adapter went away. The power state
// is left alone, and a scan stopped this way does not resume when the adapter returns.
void InMemoryBluetoothService::setAvailable(bool available) {
    if (_available == available) return;
    _available = available;
    if (!available) setScanningState(false);
    post(kBluetoothAvailabilityChangedNotification, nullptr);
}

// Goes through two states: changing at once, then on or off from a later pass. In between
// isPowered() is false, so a pair() fails and a scan does not start. The request is recorded even
// when it changes nothing.
void InMemoryBluetoothService::setPowered(bool powered) {
    record(powered ? "power on" : "power off");
    if (!_available || isPowered() == powered) return;
    _powerState = kBluetoothPowerChanging;
    post(kBluetoothPowerChangedNotification, nullptr, _powerState);
    RunLoop::main()->perform([this, powered, alive = _alive] {
        // The block uses members, so it must stop here if the service was destroyed before it ran.
        if (!*alive) return;
        _powerState = powered ? kBluetoothPowerOn : kBluetoothPowerOff;
        // A radio going off ends its discovery first, as an adapter does.
        if (!powered) setScanningState(false);
        post(kBluetoothPowerChangedNotification, nullptr, _powerState);
    });
}

void InMemoryBluetoothService::setScanning(bool on) {
    record(on ? "scan on" : "scan off");
    startOrStopScan(on);
}

void InMemoryBluetoothService::resetDeviceScanning() {
    record("reset scanning");
    // Only a flag: _announced is cleared by startOrStopScan() when a scan goes from stopped to
    // running.
    _resetPending = true;
}

void InMemoryBluetoothService::scanForConnectableDevices(uint32_t deviceClass) {
    record("scan " + std::to_string(deviceClass));
    startOrStopScan(true);
}

// The field changes before the posts, so an observer that asks isScanning() gets the new state. A
// repeated call with the same value posts nothing.
void InMemoryBluetoothService::setScanningState(bool on) {
    if (_scanning == on) return;
    _scanning = on;
    post(kBluetoothDiscoveryStateChangedNotification, nullptr);
    if (!on) post(kBluetoothDiscoveryStoppedNotification, nullptr);
}

void InMemoryBluetoothService::startOrStopScan(bool on) {
    // Taken before setScanningState(), which changes _scanning; read afterwards, a new scan would
    // look like one already running and a pending reset would never be applied.
    bool starts = on && !_scanning;
    // Asking for a scan with the radio off or absent amounts to a stop, and a pending reset then
    // waits for the next real start.
    setScanningState(on && _available && isPowered());
    if (!_scanning) return;
    if (starts && _resetPending) {
        _announced.clear();
        _resetPending = false;
    }
    // Also runs when the scan was already on: a device whose bond was dropped during the scan, and
    // which was not announced before, is announced by the next setScanning(true).
    announceNearby();
}

void InMemoryBluetoothService::announceNearby() {
    if (!_scanning) return;
    for (const auto& device : _devices) {
        if (device.paired || std::find(_announced.begin(), _announced.end(), device.address) != _announced.end()) continue;
        // Marked before the post, so a call back into this method during the post would find the
        // device already announced.
        _announced.push_back(device.address);
        post(kBluetoothDeviceDiscoveredNotification, &device);
    }
}

void InMemoryBluetoothService::addNearbyDevice(BluetoothDevice device) {
    _devices.push_back(std::move(device));
    announceNearby();
}

// Compares and copies only name, type and deviceType; the paired, connected and battery values in
// `described` are ignored. An unknown address is not added.
void InMemoryBluetoothService::updateDevice(const BluetoothDevice& described) {
    BluetoothDevice* device = find(described.address);
    if (!device || (device->name == described.name && device->type == described.type &&
                    device->deviceType == described.deviceType))
        return;
    device->name = described.name;
    device->type = described.type;
    device->deviceType = described.deviceType;
    const BluetoothDevice now = *device;
    post(kBluetoothDeviceUpdatedNotification, &now);
}

// The device stays in the list, so it moves from pairedDevices() to discoveredDevices(). Does
// nothing for a device that is not paired.
void InMemoryBluetoothService::dropPairing(const std::string& address) {
    BluetoothDevice* device = find(address);
    if (!device || !device->paired) return;
    device->paired = false;
    device->connected = false;
    const BluetoothDevice now = *device;
    post(kBluetoothDeviceChangedNotification, &now);
    post(kBluetoothDeviceUnpairedNotification, &now);
}

// Posts only for a real change: connecting a device already connected gives the connected
// notification but no changed one.
void InMemoryBluetoothService::setState(BluetoothDevice& device, bool paired, bool connected) {
    if (device.paired == paired && device.connected == connected) return;
    device.paired = paired;
    device.connected = connected;
    const BluetoothDevice now = device;
    post(kBluetoothDeviceChangedNotification, &now);
}

std::vector<BluetoothDevice> InMemoryBluetoothService::pairedDevices() {
    std::vector<BluetoothDevice> paired;
    for (const auto& device : _devices) {
        if (device.paired) paired.push_back(device);
    }
    return paired;
}

// The complement of pairedDevices(): every unpaired device in the list, whether or not a scan has
// announced it.
std::vector<BluetoothDevice> InMemoryBluetoothService::discoveredDevices() {
    std::vector<BluetoothDevice> found;
    for (const auto& device : _devices) {
        if (!device.paired) found.push_back(device);
    }
    return found;
}

void InMemoryBluetoothService::pair(const std::string& address, Done done) {
    record("pair " + address);
    BluetoothDevice* device = find(address);
    if (!device || !isPowered()) return finishLater(std::move(done), "no such device");
    std::string error;
    if (auto expected = _expectedPINs.find(address); expected != _expectedPINs.end()) {
        // Posted before the PIN is looked up, so a PIN set in answer to it counts. If the device
        // expects 1234 and 0000 is set, pairing fails, and the PIN must be set again for the next
        // try.
        post(kBluetoothPINRequestedNotification, device);
        auto pin = _pins.find(address);
        if (pin == _pins.end() || pin->second != expected->second) error = "authentication failed";
        if (pin != _pins.end()) _pins.erase(pin);  // one use
    }
    if (error.empty()) {
        setState(*device, true, device->connected);
        post(kBluetoothDevicePairedNotification, device);
    } else {
        post(kBluetoothPairingFailedNotification, device, -1, error);
    }
    finishLater(std::move(done), error);
}

void InMemoryBluetoothService::connect(const std::string& address, Done done) {
    record("connect " + address);
    BluetoothDevice* device = find(address);
    // An unpaired device that wants a PIN asks for one, and pairs once the user has typed it.
    if (device && !device->paired && _expectedPINs.count(address)) {
        // One connect per address can wait. The earlier one is answered before its entry is
        // overwritten, or its caller would hear only the time-out.
        if (auto earlier = _waitingForTypedPIN.find(address); earlier != _waitingForTypedPIN.end())
            answer(earlier->second, "replaced");
        // It waits for the user no longer than any other request.
        _waitingForTypedPIN.insert_or_assign(address, open(std::move(done)));
        // Posted once the request is stored, so that typeOnDevice() finds it even when called in
        // answer to this.
        post(kBluetoothPINRequestedNotification, device);
        return;
    }
    if (!device || !device->paired) {
        // An unknown address has no device to describe, so a blank one carries the address into
        // the notification.
        BluetoothDevice unknown;
        unknown.address = address;
        post(kBluetoothDeviceConnectionFailedNotification, device ? device : &unknown, -1, "not paired");
        return finishLater(std::move(done), "not paired");
    }
    setState(*device, true, true);
    post(kBluetoothDeviceConnectedNotification, device);
    finishLater(std::move(done), "");
}

bool InMemoryBluetoothService::typeOnDevice(const std::string& address, const std::string& typed) {
    auto waiting = _waitingForTypedPIN.find(address);
    BluetoothDevice* device = find(address);
    if (waiting == _waitingForTypedPIN.end() || !device) return false;
    // Copied out first, because erasing the entry destroys the one in the map.
    Outcome done = waiting->second;
    _waitingForTypedPIN.erase(waiting);
    if (!done.isPending()) return false;  // the connect has timed out
    auto pin = _pins.find(address);
    // The typed text is compared with the PIN from setPINForDevice(), not with the expected one,
    // whose presence merely makes the device ask. With 1234 set, typing 1234 connects; with none
    // set, nothing matches.
    bool matches = pin != _pins.end() && pin->second == typed;
    if (pin != _pins.end()) _pins.erase(pin);  // one use
    if (!matches) {
        post(kBluetoothPINPairingFailedNotification, device, -1, "authentication failed");
        answer(done, "authentication failed");
        // True means a waiting request was consumed, not that pairing succeeded.
        return true;
    }
    setState(*device, true, true);
    post(kBluetoothPINPairingSucceededNotification, device);
    post(kBluetoothDevicePairedNotification, device);
    post(kBluetoothDeviceConnectedNotification, device);
    answer(done, "");
    return true;
}

void InMemoryBluetoothService::disconnect(const std::string& address, Done done) {
    record("disconnect " + address);
    BluetoothDevice* device = find(address);
    if (!device) {
        BluetoothDevice unknown;
        unknown.address = address;
        post(kBluetoothDeviceDisconnectionFailedNotification, &unknown, -1, "no such device");
        return finishLater(std::move(done), "no such device");
    }
    // Keeps the bond. A device already disconnected still gets its notification and a success.
    setState(*device, device->paired, false);
    post(kBluetoothDeviceDisconnectedNotification, device);
    finishLater(std::move(done), "");
}

void InMemoryBluetoothService::setBatteryLevel(const std::string& address, int percent) {
    BluetoothDevice* device = find(address);
    if (!device || device->battery == percent) return;
    device->battery = percent;
    post(kBluetoothDeviceBatteryChangedNotification, device);
}

void InMemoryBluetoothService::unpair(const std::string& address, Done done) {
    record("unpair " + address);
    BluetoothDevice* device = find(address);
    if (!device) return finishLater(std::move(done), "no such device");
    // Copied before the erase, which leaves `device` dangling; the removal notification describes
    // the device as it last was.
    BluetoothDevice gone = *device;
    std::erase_if(_devices, [&](const BluetoothDevice& entry) { return entry.address == address; });
    // A PIN is for a device in range only.
    _pins.erase(address);
    if (auto waiting = _waitingForTypedPIN.find(address); waiting != _waitingForTypedPIN.end()) {
        answer(waiting->second, "device gone");
        _waitingForTypedPIN.erase(waiting);
    }
    post(kBluetoothDeviceRemovedNotification, &gone);
    finishLater(std::move(done), "");
}

// Nothing in this adapter asks for a passkey, so the answer is recorded and has no further effect.
void InMemoryBluetoothService::confirmPasskey(const std::string& address, bool accepted) {
    record(std::string(accepted ? "accept passkey " : "reject passkey ") + address);
}

}  // namespace pf
