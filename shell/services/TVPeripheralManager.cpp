/*
 * Turns events from the infrared remote and from Bluetooth devices into status alerts; pairing and
 * unpairing also post a notification and add to a usage count. The low-battery alert is rationed:
 * the time it was last shown is held in memory as uptime and in a preferences file as a date, so
 * the wait carries over a restart. Bluetooth events arrive only after startManagement() has
 * subscribed to them, while the infrared methods work without it.
 */
#include "shell/services/TVPeripheralManager.h"

#include "platform/bluetooth/BluetoothService.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/PreferenceDomain.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "ui/controls/GXStatusAlertControl.h"
#include "ui/core/foundation/GXUsageReporter.h"

pf::Ref<TVPeripheralManager> TVPeripheralManager::sharedInstance() {
    // The reference is never released, so the bare pointer registered by installStartupService()
    // stays valid until the process ends.
    static auto* shared = new pf::Ref<TVPeripheralManager>(pf::make<TVPeripheralManager>());
    return *shared;
}

void TVPeripheralManager::installStartupService() {
    TVPeripheralManagerInterface::setShared(sharedInstance().get());
}

// An empty path selects the default location, which is looked up again at each use; any other path
// is used as given.
TVPeripheralManager::TVPeripheralManager(std::string stampPath) : _fixedStampPath(std::move(stampPath)) {}

TVPeripheralManager::~TVPeripheralManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void TVPeripheralManager::startManagement() { _startBluetoothManagement(); }

void TVPeripheralManager::_startBluetoothManagement() {
    (void)pf::BluetoothService::shared();
    // A second start must not subscribe again, or one connection would show its alert twice.
    if (_observingBluetooth) return;
    _observingBluetooth = true;
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &TVPeripheralManager::_bluetoothBatteryNotification,
                                          pf::kBluetoothDeviceBatteryChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManager::_bluetoothDeviceConnectedSuccessfullyNotification,
                                          pf::kBluetoothDeviceConnectedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManager::_bluetoothDeviceConnectionFailedNotification,
                                          pf::kBluetoothDeviceConnectionFailedNotification, nullptr);
    center->addObserverSelectorNameObject(this,
                                          &TVPeripheralManager::_bluetoothDeviceDisconnectedSuccessfullyNotification,
                                          pf::kBluetoothDeviceDisconnectedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManager::_bluetoothDeviceDisconnectionFailedNotification,
                                          pf::kBluetoothDeviceDisconnectionFailedNotification, nullptr);
}

void TVPeripheralManager::infraredRemotePairEventReceived() {
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertRemotePairing);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPairRemoteNotification, nullptr);
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.remote.zelto.paired");
}

void TVPeripheralManager::infraredRemoteUnpairEventReceived() {
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertRemoteUnpairing);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUnpairRemoteNotification, nullptr);
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.remote.zelto.unpaired");
}

pf::PreferenceDomain& TVPeripheralManager::lowBatteryStampFile() {
    // Worked out on each call because the box's root can change. A new path gets a new file object
    // and clears the uptime held in memory, which belonged to the old file. A reference returned
    // earlier should not be kept across calls.
    std::string path = _fixedStampPath.empty() ? pf::boxPath(kLowBatteryStampPath) : _fixedStampPath;
    if (!_stampFile || _stampFile->path() != path) {
        _stampFile = pf::make<pf::PreferenceDomain>(path);
        _lastLowBatteryPopUp.reset();
    }
    return *_stampFile;
}

// Converts the kept date to this run's uptime scale, since uptime starts over at a reboot. At
// uptime 500 with a pop-up 2000 seconds ago the result is -1500; a negative value is valid, and
// the caller's subtraction gives 2000 again. Without a kept date the result is empty and the alert
// may show.
std::optional<double> TVPeripheralManager::keptLowBatteryPopUp(double nowUptime) {
    pf::Value kept = lowBatteryStampFile().copyValue(kLowBatteryStampKey);
    if (!kept.isDate()) return std::nullopt;
    pf::Date now = pf::Clock::currentDate();
    double ago = now.timeIntervalSinceDate(kept.dateValue());
    if (ago < 0) {
        // The date was set back since: the pop-up counts as shown now, and the kept date says so,
        // so that the wait is one interval from here and not until the clock gets back there.
        keepLowBatteryPopUp(now);
        return nowUptime;
    }
    return nowUptime - ago;
}

void TVPeripheralManager::keepLowBatteryPopUp(pf::Date date) {
    pf::PreferenceDomain& file = lowBatteryStampFile();
    pf::Ref<pf::Error> error;
    // If the value is refused, no write is tried. Either failure is only logged; the uptime in
    // memory still holds back alerts for the rest of the run.
    if (!file.setValue(kLowBatteryStampKey, date) || !file.synchronize(&error))
        _KRXLog(3, kKRXSystemLog, "Cannot keep the low-battery pop-up's date in %@: %@", file.path(), error);
}

void TVPeripheralManager::infraredRemoteLowBatteryEventReceived() {
    double now = pf::Clock::currentUptime();
    (void)lowBatteryStampFile();  // forgets the stamp of another root
    // The file is consulted only while memory holds nothing, as at the first event of a run. After
    // that uptime alone decides, so changing the date does not affect the wait.
    if (!_lastLowBatteryPopUp) _lastLowBatteryPopUp = keptLowBatteryPopUp(now);
    // An event held back leaves the stamp alone, so a remote that keeps reporting still gets an
    // alert once per interval. At exactly one interval the alert shows.
    if (_lastLowBatteryPopUp && now - *_lastLowBatteryPopUp < kLowBatteryPopUpInterval) return;
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertLowRemoteBattery);
    _lastLowBatteryPopUp = now;
    keepLowBatteryPopUp(pf::Clock::currentDate());
}

void TVPeripheralManager::resetLowBatteryForTesting() {
    // Both copies have to go: with only the memory cleared, the next event would read the date
    // back from the file.
    _lastLowBatteryPopUp.reset();
    pf::PreferenceDomain& file = lowBatteryStampFile();
    if (file.setValue(kLowBatteryStampKey, pf::Value())) (void)file.synchronize();
}

void TVPeripheralManager::_bluetoothBatteryNotification(pf::Notification*) {}

void TVPeripheralManager::_bluetoothDeviceConnectedSuccessfullyNotification(pf::Notification*) {
    // The alert is handed to the main thread, whichever thread delivers the notification. The
    // block captures nothing, so it does not depend on this object's lifetime.
    KRXPerformBlockOnMainThread([] { GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertBluetoothDeviceConnected); });
}

void TVPeripheralManager::_bluetoothDeviceConnectionFailedNotification(pf::Notification*) {}

void TVPeripheralManager::_bluetoothDeviceDisconnectedSuccessfullyNotification(pf::Notification*) {}

void TVPeripheralManager::_bluetoothDeviceDisconnectionFailedNotification(pf::Notification*) {}
