#pragma once

#include "platform/base/Object.h"
#include "platform/bluetooth/BluetoothService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

class GXControllerStack;
class GXOptionDialog;
class GXViewController;
class TVPeripheralManagerUI;
namespace pf {
class Notification;
}

// Told of keyboards that appear and of keyboards ready to take a PIN. Main thread.
class TVPeripheralManagerUIBluetoothDelegate {
public:
    virtual void peripheralManagerDeviceDiscovered(TVPeripheralManagerUI& manager, const pf::BluetoothDevice& device) = 0;
    virtual void peripheralManagerDeviceReadyToPair(TVPeripheralManagerUI& manager, const pf::BluetoothDevice& device) = 0;

protected:
    ~TVPeripheralManagerUIBluetoothDelegate() = default;
};

// Pairs Bluetooth keyboards for a set-up screen: switches the adapter into scanning and pairing,
// tells the delegate of keyboards, shows the PIN the user types on the keyboard and a dialog when
// pairing fails. The delegate decides when to pair; this object owns the dialogs. One PIN screen
// and one failure dialog at most are ever on the stack. Main thread.
class TVPeripheralManagerUI final : public pf::Object {
public:
    // Where PINs come from: a uniformly random 32-bit value, or nullopt when none can be had (the
    // pairing then fails with the failure dialog).
    using RandomSource = std::function<std::optional<uint32_t>()>;

    explicit TVPeripheralManagerUI(pf::Ref<GXControllerStack> controllerStack);

    void startScanningForBluetoothDevices();
    void stopScanningForBluetoothDevices();
    void triggerPinPairingSequenceIfNeededWithBluetoothDevice(const pf::BluetoothDevice& device);
    void generatedPinPairRequestWithBluetoothDevice(const pf::BluetoothDevice& device);
    void removeAllUI();

    pf::IWeak<TVPeripheralManagerUIBluetoothDelegate> bluetoothDelegate() const { return _bluetoothDelegate; }
    void setBluetoothDelegate(pf::IWeak<TVPeripheralManagerUIBluetoothDelegate> delegate) {
        _bluetoothDelegate = std::move(delegate);
    }

    bool wantsToStartScanning() const { return _wantsToStartScanning; }
    const std::set<std::string>& bluetoothDevicesActivelySeekingPINs() const { return _bluetoothDevicesActivelySeekingPINs; }
    const std::optional<std::string>& activePINRequestDeviceIdentifier() const { return _activePINRequestDeviceIdentifier; }
    GXViewController* pairingController() const { return _pairingController.get(); }
    GXOptionDialog* errorController() const { return _errorController.get(); }

    // Empty puts the system's random source back.
    static void setRandomSourceForTesting(RandomSource source);
    // The four digits a random value gives: its last four decimal digits, with leading zeros.
    static std::string pinForRandomValue(uint32_t value);

private:
    ~TVPeripheralManagerUI() override;

    void availabilityChanged(pf::Notification* notification);
    void powerChanged(pf::Notification* notification);
    void deviceDiscovered(pf::Notification* notification);
    void pairingPINRequested(pf::Notification* notification);
    void pinPairingSucceeded(pf::Notification* notification);
    void pinPairingFailed(pf::Notification* notification);
    void deviceRemoved(pf::Notification* notification);
    void startScanningIfWaiting();
    void showFailureDialog(const std::optional<pf::BluetoothDevice>& device);
    void failureDialogAnswered(GXOptionDialog& dialog);
    void removePINScreen();
    void removeFailureDialog();

    pf::Ref<GXControllerStack> _controllerStack;
    bool _wantsToStartScanning = false;
    std::set<std::string> _bluetoothDevicesActivelySeekingPINs;
    std::optional<std::string> _activePINRequestDeviceIdentifier;
    pf::Ref<GXViewController> _pairingController;
    pf::Ref<GXOptionDialog> _errorController;
    // Keyboards whose pairing failed here for want of a PIN: their request, left unanswered, ends
    // at the service later as a failed pairing, which the user has been told of already.
    std::set<std::string> _failedForWantOfAPIN;
    pf::IWeak<TVPeripheralManagerUIBluetoothDelegate> _bluetoothDelegate;
};
