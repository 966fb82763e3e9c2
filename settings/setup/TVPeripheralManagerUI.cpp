/*
 * Turns news from the Bluetooth service into calls on a delegate and dialogs on a controller
 * stack. A keyboard's PIN request is remembered by address and passed to the delegate; the PIN is
 * drawn, handed to the service and shown once generatedPinPairRequestWithBluetoothDevice is
 * called. The sets of addresses and the active device's address link later notifications to what
 * is on screen. Screens and dialogs are recorded in members, and those members are updated before
 * anything is taken off the stack.
 */
#include "settings/setup/TVPeripheralManagerUI.h"

#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "settings/setup/KRXPINScreenInterface.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <sys/random.h>

#include <exception>
#include <mutex>
#include <random>

// A pairing goes: device discovered → (connect) → PIN requested → PIN shown → succeeded (dialogs
// removed) or failed (failure dialog, removed with OK), or the device disappears (PIN screen
// removed). A PIN lives only in the service's answer for its device and on the screen showing it:
// it is never logged and never kept here.

namespace {

constexpr uint32_t kConnectableDeviceClass = 32;
// Tied to the 10000 and the "%04d" in pinForRandomValue; changed alone, it would make the screen
// expect a different number of digits from the PIN's.
constexpr uint32_t kPINDigits = 4;

// Guards the slot below. Both are function-local statics, built on first use, so they work even
// when called during static initialization.
std::mutex& randomLock() {
    static std::mutex lock;
    return lock;
}

TVPeripheralManagerUI::RandomSource& randomSlot() {
    static TVPeripheralManagerUI::RandomSource source;
    return source;
}

std::optional<uint32_t> systemRandomValue() {
    uint32_t value = 0;
    if (getrandom(&value, sizeof value, 0) == ssize_t(sizeof value)) return value;
    // getrandom only fails before the kernel's pool is ready or when interrupted; the device the
    // standard library reads then is the same pool. When that fails too there is no PIN.
    try {
        // Opening the device and reading from it can both throw, so both stand inside the try.
        std::random_device device;
        return uint32_t(device());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An installed source runs with the lock held, so it must not call setRandomSourceForTesting: the
// mutex is not recursive.
std::optional<uint32_t> randomValue() {
    std::lock_guard lock(randomLock());
    return randomSlot() ? randomSlot()() : systemRandomValue();
}

// The address is the key of the sets and of the active-PIN check, so news without one gives no
// device. The device type falls back to unknown, which keeps such a device out of the keyboard
// handling.
std::optional<pf::BluetoothDevice> deviceOf(const pf::Notification* notification) {
    if (!notification) return std::nullopt;
    const pf::Value& info = notification->userInfo();
    std::string address = info.objectForKey("address").stringValue();
    if (address.empty()) return std::nullopt;
    pf::BluetoothDevice device;
    device.address = address;
    device.name = info.objectForKey("name").stringValue();
    device.type = info.objectForKey("type").stringValue();
    device.deviceType = int(info.objectForKey("deviceType").intValue(pf::kBluetoothDeviceTypeUnknown));
    return device;
}

bool isKeyboard(const pf::BluetoothDevice& device) { return device.deviceType == pf::kBluetoothDeviceTypeKeyboard; }

}  // namespace

TVPeripheralManagerUI::TVPeripheralManagerUI(pf::Ref<GXControllerStack> controllerStack)
    : _controllerStack(std::move(controllerStack)) {
    (void)pf::BluetoothService::shared();
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &TVPeripheralManagerUI::availabilityChanged,
                                          pf::kBluetoothAvailabilityChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManagerUI::powerChanged,
                                          pf::kBluetoothPowerChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManagerUI::deviceDiscovered,
                                          pf::kBluetoothDeviceDiscoveredNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManagerUI::pairingPINRequested,
                                          pf::kBluetoothPINRequestedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManagerUI::pinPairingSucceeded,
                                          pf::kBluetoothPINPairingSucceededNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManagerUI::pinPairingFailed,
                                          pf::kBluetoothPINPairingFailedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &TVPeripheralManagerUI::deviceRemoved,
                                          pf::kBluetoothDeviceRemovedNotification, nullptr);
}

// Drops all seven registrations made in the constructor; they point at this object, so none may
// outlive it.
TVPeripheralManagerUI::~TVPeripheralManagerUI() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void TVPeripheralManagerUI::setRandomSourceForTesting(RandomSource source) {
    std::lock_guard lock(randomLock());
    randomSlot() = std::move(source);
}

// The remainder is taken before the conversion to int, so it lies in 0 to 9999 and always fills
// exactly four places: 1230042 gives 42 and "0042", 4294967295 gives "7295".
std::string TVPeripheralManagerUI::pinForRandomValue(uint32_t value) {
    return pf::format("%04d", int(value % 10000)).substr(0, kPINDigits);
}

// Scanning.

void TVPeripheralManagerUI::startScanningForBluetoothDevices() {
    auto& service = pf::BluetoothService::shared();
    if (!service.isPowered()) {
        // Started by the service's power or availability news.
        _wantsToStartScanning = true;
        return;
    }
    // The waiting request is used up here, so later power or availability news does not start the
    // scan again.
    _wantsToStartScanning = false;
    service.setPairable(true);
    service.setScanning(true);
    service.setConnectable(true);
    service.resetDeviceScanning();
    service.scanForConnectableDevices(kConnectableDeviceClass);
    service.setDiscoverable(true);
}

void TVPeripheralManagerUI::stopScanningForBluetoothDevices() {
    auto& service = pf::BluetoothService::shared();
    service.setPairable(false);
    service.setScanning(false);
    service.setConnectable(false);
    service.setDiscoverable(false);
    service.resetDeviceScanning();
}

// Power and availability news may come in either order. Each handler ends here, and the scan
// starts with whichever completes the conditions: news of availability while the power is still
// off does nothing, and the later "on" starts it.
void TVPeripheralManagerUI::startScanningIfWaiting() {
    auto& service = pf::BluetoothService::shared();
    if (service.isAvailable() && service.powerState() == pf::kBluetoothPowerOn && _wantsToStartScanning)
        startScanningForBluetoothDevices();
}

void TVPeripheralManagerUI::availabilityChanged(pf::Notification*) { startScanningIfWaiting(); }

void TVPeripheralManagerUI::powerChanged(pf::Notification*) {
    // Only "on" counts: the state passes through "changing" on its way there.
    if (pf::BluetoothService::shared().powerState() == pf::kBluetoothPowerOn) startScanningIfWaiting();
}

// Devices.

void TVPeripheralManagerUI::deviceDiscovered(pf::Notification* notification) {
    // The delegate may let go of the last outside reference to this object during the call; this
    // one keeps it alive until the method returns.
    pf::Ref<TVPeripheralManagerUI> protectedThis(this);
    auto device = deviceOf(notification);
    if (!device || !isKeyboard(*device)) return;
    if (auto delegate = _bluetoothDelegate.strongRef()) delegate->peripheralManagerDeviceDiscovered(*this, *device);
}

void TVPeripheralManagerUI::pairingPINRequested(pf::Notification* notification) {
    pf::Ref<TVPeripheralManagerUI> protectedThis(this);
    auto device = deviceOf(notification);
    if (!device || !isKeyboard(*device)) return;
    // Recorded before the delegate hears of it, because the delegate may ask for the PIN at once
    // and that erases the address. The other way round, an answered request would stay listed as
    // waiting.
    _bluetoothDevicesActivelySeekingPINs.insert(device->address);
    if (auto delegate = _bluetoothDelegate.strongRef()) delegate->peripheralManagerDeviceReadyToPair(*this, *device);
}

void TVPeripheralManagerUI::triggerPinPairingSequenceIfNeededWithBluetoothDevice(const pf::BluetoothDevice& device) {
    pf::Ref<TVPeripheralManagerUI> protectedThis(this);
    // The keyboard's request came before this call and is still unanswered, so the delegate is
    // told again and no second connection is opened.
    if (_bluetoothDevicesActivelySeekingPINs.count(device.address)) {
        if (auto delegate = _bluetoothDelegate.strongRef()) delegate->peripheralManagerDeviceReadyToPair(*this, device);
        return;
    }
    // The keyboard asks for a PIN as it connects; the answer comes as a notification.
    std::string name = device.name;
    // Captures only a copy of the name, so the answer may arrive after this object is gone. A
    // failed connection is logged and opens no dialog.
    pf::BluetoothService::shared().connect(device.address, [name](const std::string& error) {
        if (!error.empty()) _KRXLog(3, kKRXSystemLog, "Bluetooth: %@ did not connect (%@)", name, error);
    });
}

void TVPeripheralManagerUI::deviceRemoved(pf::Notification* notification) {
    auto device = deviceOf(notification);
    // With no PIN active the optional is empty and differs from every address, so the method
    // returns here too. Another device's removal leaves the screen alone.
    if (!device || device->address != _activePINRequestDeviceIdentifier) return;
    removePINScreen();
}

// Dialogs.

void TVPeripheralManagerUI::generatedPinPairRequestWithBluetoothDevice(const pf::BluetoothDevice& device) {
    pf::Ref<TVPeripheralManagerUI> protectedThis(this);
    // Keeps the screen of a pairing still in progress, since _pairingController is overwritten
    // further down.
    pf::Ref<GXViewController> earlier = _activePINRequestDeviceIdentifier ? _pairingController : nullptr;
    std::optional<uint32_t> drawn = randomValue();
    if (!drawn) {
        // No code to show: the pairing fails as a wrong code's does; the keyboard's request is
        // refused when the service ends the pairing.
        _KRXLog(3, kKRXSystemLog, "Bluetooth: no PIN could be drawn for a pairing");
        _bluetoothDevicesActivelySeekingPINs.erase(device.address);
        _failedForWantOfAPIN.insert(device.address);
        removePINScreen();
        showFailureDialog(device);
        return;
    }
    // A pairing with a PIN shown ends as that pairing does.
    _failedForWantOfAPIN.erase(device.address);
    std::string pin = pinForRandomValue(*drawn);
    // Has to come before the PIN is moved into the screen's request below, after which the local
    // string no longer reliably holds it.
    pf::BluetoothService::shared().setPINForDevice(device.address, pin);

    auto* screens = KRXPINScreenInterface::shared();
    if (!screens) {
        _KRXLog(3, kKRXSystemLog, "Bluetooth: no screen can show a pairing code");
    } else {
        KRXPINScreenInterface::Request request;
        request.numDigits = kPINDigits;
        request.userEditable = false;
        request.title = GXApplicationLocalizedString("WQUSettingsBluetoothPairingTitle");
        if (isKeyboard(device))
            request.prompt = pf::format(GXApplicationLocalizedString("WQUSettingsBluetoothKeyboardPairingAction"), device.name);
        request.initialPINCode = std::move(pin);
        request.hideDigits = false;
        _pairingController = screens->pinScreen(std::move(request));
        if (_pairingController && _controllerStack) _controllerStack->pushController(_pairingController);
    }
    _activePINRequestDeviceIdentifier = device.address;
    _bluetoothDevicesActivelySeekingPINs.erase(device.address);
    // The earlier screen leaves after the new one is pushed, so what lies beneath them does not
    // come to the top in between.
    if (earlier && _controllerStack) _controllerStack->removeController(earlier);
    removeFailureDialog();
}

// The address serves only to clear the mark of a pairing that lacked a PIN; the dialogs go even
// when the news names no device.
void TVPeripheralManagerUI::pinPairingSucceeded(pf::Notification* notification) {
    if (auto device = deviceOf(notification)) _failedForWantOfAPIN.erase(device->address);
    removeAllUI();
}

void TVPeripheralManagerUI::pinPairingFailed(pf::Notification* notification) {
    auto device = deviceOf(notification);
    // erase returns 1 for a marked address and removes the mark, so one failure is swallowed and
    // the next for the same keyboard shows the dialog.
    if (device && _failedForWantOfAPIN.erase(device->address)) return;
    showFailureDialog(device);
}

// Leaves a PIN screen in place under the dialog; answering the dialog removes both. Without a
// device the text is the one that needs no name.
void TVPeripheralManagerUI::showFailureDialog(const std::optional<pf::BluetoothDevice>& device) {
    pf::Ref<TVPeripheralManagerUI> protectedThis(this);
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTitle(GXApplicationLocalizedString("WQUSettingsBluetoothPairingFailedTitle"));
    dialog->setPrimaryInfoText(
        device ? pf::format(GXApplicationLocalizedString("WQUSettingsBluetoothPairingFailedInstructions"), device->name)
               : GXApplicationLocalizedString("WQUSettingsBluetoothPairingFailedNoDeviceInstructions"));
    dialog->setHeaderWidthFactor(2.0f);
    dialog->addOptionText(GXApplicationLocalizedString("OK"));
    dialog->setActionSelectorTarget(&TVPeripheralManagerUI::failureDialogAnswered, this);
    // The member names the new dialog before the stack changes, so code run by the push finds the
    // current one. The local reference keeps the old dialog alive until it has been removed.
    pf::Ref<GXOptionDialog> replaced = std::exchange(_errorController, dialog);
    if (_controllerStack) {
        _controllerStack->pushController(dialog);
        if (replaced) _controllerStack->removeController(replaced);
    }
}

void TVPeripheralManagerUI::failureDialogAnswered(GXOptionDialog&) { removeAllUI(); }

void TVPeripheralManagerUI::removePINScreen() {
    // The member is emptied before the stack is touched, so a nested call finds nothing left to
    // remove.
    pf::Ref<GXViewController> screen = std::exchange(_pairingController, nullptr);
    _activePINRequestDeviceIdentifier.reset();
    if (screen && _controllerStack) _controllerStack->removeController(screen);
}

void TVPeripheralManagerUI::removeFailureDialog() {
    pf::Ref<GXOptionDialog> dialog = std::exchange(_errorController, nullptr);
    if (dialog && _controllerStack) _controllerStack->removeController(dialog);
}

void TVPeripheralManagerUI::removeAllUI() {
    // Taking the PIN screen down may release the last outside reference to this object, and the
    // second removal still reads its members.
    pf::Ref<TVPeripheralManagerUI> protectedThis(this);
    removePINScreen();
    removeFailureDialog();
}
