#include "shell/services/TVPeripheralManager.h"

#include "platform/bluetooth/BluetoothService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXMainThread.h"
#include "ui/controls/GXStatusAlertControl.h"
#include "ui/core/foundation/GXUsageReporter.h"

pf::Ref<TVPeripheralManager> TVPeripheralManager::sharedInstance() {
    static auto* shared = new pf::Ref<TVPeripheralManager>(pf::make<TVPeripheralManager>());
    return *shared;
}

void TVPeripheralManager::installStartupService() {
    TVPeripheralManagerInterface::setShared(sharedInstance().get());
}

TVPeripheralManager::~TVPeripheralManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void TVPeripheralManager::startManagement() { _startBluetoothManagement(); }

void TVPeripheralManager::_startBluetoothManagement() {
    (void)pf::BluetoothService::shared();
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

void TVPeripheralManager::infraredRemoteLowBatteryEventReceived() {
    double now = pf::Clock::currentUptime();
    if (_lastLowBatteryPopUp && now - *_lastLowBatteryPopUp < kLowBatteryPopUpInterval) return;
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertLowRemoteBattery);
    _lastLowBatteryPopUp = now;
}

void TVPeripheralManager::_bluetoothBatteryNotification(pf::Notification*) {}

void TVPeripheralManager::_bluetoothDeviceConnectedSuccessfullyNotification(pf::Notification*) {
    KRXPerformBlockOnMainThread([] { GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertBluetoothDeviceConnected); });
}

void TVPeripheralManager::_bluetoothDeviceConnectionFailedNotification(pf::Notification*) {}

void TVPeripheralManager::_bluetoothDeviceDisconnectedSuccessfullyNotification(pf::Notification*) {}

void TVPeripheralManager::_bluetoothDeviceDisconnectionFailedNotification(pf::Notification*) {}
