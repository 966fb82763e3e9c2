/*
 * Turns Bluetooth notifications into short text lines that a test can compare. The constructor
 * registers one observer per name with the default notification center, each observer's block
 * appends to the public `lines`, and the destructor removes the observers again. Lines stay in
 * order of arrival and are not cleared here, so count() covers the object's whole life unless the
 * test empties the vector.
 */
#pragma once

#include "platform/bluetooth/BluetoothService.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vtest {

// The power, discovery, pairing and removal notifications of the Bluetooth service while it
// lives (or the ones named), as "PowerChangedNotification 1" or "DevicePairedNotification KB1"
// (the name after "PFBluetooth", the device's name, the state).
class BluetoothEvents {
public:
    // What a known device is or does, and the adapter's discovery.
    static std::vector<const char*> changes() {
        return {pf::kBluetoothDeviceUpdatedNotification, pf::kBluetoothDeviceChangedNotification,
                pf::kBluetoothDeviceUnpairedNotification, pf::kBluetoothDiscoveryStateChangedNotification,
                pf::kBluetoothDiscoveryStoppedNotification};
    }

    // Names passed here replace the default set, they do not add to it. changes() has no name in
    // common with the defaults, so recording both takes a joined list or two objects.
    explicit BluetoothEvents(std::vector<const char*> names = {pf::kBluetoothPowerChangedNotification,
                                                               pf::kBluetoothDeviceDiscoveredNotification,
                                                               pf::kBluetoothPINRequestedNotification,
                                                               pf::kBluetoothDevicePairedNotification,
                                                               pf::kBluetoothPairingFailedNotification,
                                                               pf::kBluetoothDeviceRemovedNotification}) {
        for (const char* name : names) {
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* note) {
                    // 11 is the length of "PFBluetooth"; substr throws for a shorter name.
                    // "PFBluetoothDevicePairedNotification" for a device named KB1 becomes
                    // "DevicePairedNotification KB1".
                    std::string line = note->name().substr(11);
                    const auto& info = note->userInfo();
                    if (!info.objectForKey("name").stringValue().empty()) line += " " + info.objectForKey("name").stringValue();
                    // A missing state reads as -1 and adds nothing, while a state of 0 is written
                    // out, as in "PowerChangedNotification 0".
                    if (info.objectForKey("state").intValue(-1) >= 0) line += " " + std::to_string(info.objectForKey("state").intValue());
                    lines.push_back(line);
                }));
        }
    }
    ~BluetoothEvents() {
        // The blocks hold a bare `this`, so they must be gone before `lines` is destroyed.
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    BluetoothEvents(const BluetoothEvents&) = delete;
    BluetoothEvents& operator=(const BluetoothEvents&) = delete;

    size_t count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    std::vector<std::string> lines;

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
};

}  // namespace vtest
