#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "shell/services/TVPeripheralManagerInterface.h"

#include <optional>
#include <string>

namespace pf {
class Notification;
class PreferenceDomain;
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

    // Where the wall date of the last low-battery pop-up is kept, so that a restart does not
    // show it again within the day; and its key.
    static constexpr const char* kLowBatteryStampPath =
        "/var/mobile/Library/Preferences/com.zelto.vimmera.peripherals.plist";
    static constexpr const char* kLowBatteryStampKey = "LastLowBatteryPopUpDate";

    static pf::Ref<TVPeripheralManager> sharedInstance();
    static void installStartupService();

    // Keeps the stamp under the box root in force at each event.
    TVPeripheralManager() = default;
    // Keeps the stamp in the file at `stampPath`.
    explicit TVPeripheralManager(std::string stampPath);

    void startManagement() override;
    void infraredRemotePairEventReceived();
    void infraredRemoteUnpairEventReceived();
    void infraredRemoteLowBatteryEventReceived();

    void _bluetoothBatteryNotification(pf::Notification* notification);
    void _bluetoothDeviceConnectedSuccessfullyNotification(pf::Notification* notification);
    void _bluetoothDeviceConnectionFailedNotification(pf::Notification* notification);
    void _bluetoothDeviceDisconnectedSuccessfullyNotification(pf::Notification* notification);
    void _bluetoothDeviceDisconnectionFailedNotification(pf::Notification* notification);

    // Tests: the next low-battery event finds no earlier pop-up, in memory or kept.
    void resetLowBatteryForTesting();

private:
    ~TVPeripheralManager() override;
    void _startBluetoothManagement();
    // The stamp's file for this event; a new file (another root) forgets the stamp in memory.
    pf::PreferenceDomain& lowBatteryStampFile();
    // The kept stamp as monotonic seconds of this run, when there is one.
    std::optional<double> keptLowBatteryPopUp(double nowUptime);
    void keepLowBatteryPopUp(pf::Date date);

    bool _observingBluetooth = false;
    // Monotonic seconds of the last low-battery pop-up, so that setting the clock neither hides
    // one for long nor shows them in a row. Read from the kept wall date at the first event.
    std::optional<double> _lastLowBatteryPopUp;
    const std::string _fixedStampPath;  // "" for the box root's
    pf::Ref<pf::PreferenceDomain> _stampFile;
};
