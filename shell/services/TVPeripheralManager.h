#pragma once

#include "platform/base/Object.h"
#include "shell/services/TVPeripheralManagerInterface.h"

#include <optional>

namespace pf {
class Notification;
}

// Posted (no object) when the maker's remote was paired or unpaired.
inline constexpr const char* GXPairRemoteNotification = "GXPairRemoteNotification";
inline constexpr const char* GXUnpairRemoteNotification = "GXUnpairRemoteNotification";

// The remote peripherals' reactions: status pop-ups, notifications and usage counters for the
// infrared receiver's pairing, unpairing and low battery, and the Bluetooth devices' arrivals.
// The infrared reactions run on the main thread; Bluetooth notifications may come from any.
class TVPeripheralManager final : public pf::Object, public TVPeripheralManagerInterface {
public:
    // A low-battery pop-up is shown at most once in this many seconds.
    static constexpr double kLowBatteryPopUpInterval = 86400;

    static pf::Ref<TVPeripheralManager> sharedInstance();
    static void installStartupService();

    TVPeripheralManager() = default;

    void startManagement() override;
    void infraredRemotePairEventReceived();
    void infraredRemoteUnpairEventReceived();
    void infraredRemoteLowBatteryEventReceived();

    void _bluetoothBatteryNotification(pf::Notification* notification);
    void _bluetoothDeviceConnectedSuccessfullyNotification(pf::Notification* notification);
    void _bluetoothDeviceConnectionFailedNotification(pf::Notification* notification);
    void _bluetoothDeviceDisconnectedSuccessfullyNotification(pf::Notification* notification);
    void _bluetoothDeviceDisconnectionFailedNotification(pf::Notification* notification);

    // Tests: the next low-battery event finds no earlier pop-up.
    void resetLowBatteryForTesting() { _lastLowBatteryPopUp.reset(); }

private:
    ~TVPeripheralManager() override;
    void _startBluetoothManagement();

    bool _observingBluetooth = false;
    // Monotonic seconds of the last low-battery pop-up, so that setting the clock neither hides
    // one for long nor shows them in a row.
    std::optional<double> _lastLowBatteryPopUp;
};
