#pragma once

#include "platform/bluetooth/BluetoothService.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXMediaMenuView;
class GXMenuItem;
class GXOptionDialog;
class KRXPINController;
class SettingsPreviewView;
namespace pf {
class Error;
class Notification;
class Timer;
}  // namespace pf

// The Bluetooth settings: the radio switch, then the devices the box knows (connected first) and
// the keyboards it finds. Choosing an unpaired keyboard pairs it with a PIN the box draws or a
// passkey the keyboard shows; choosing a known device offers to forget it. While the screen is up
// with the radio on, the box is pairable, connectable, discoverable and scanning, and a video
// played over Wi-Fi is paused (Bluetooth and Wi-Fi share the radio). Devices are known by address.
// Main thread.
class SettingsBluetoothController : public GXViewController,
                                    public GXListViewDataSource,
                                    public GXListViewDelegate {
public:
    SettingsBluetoothController();
    // Makes General's Bluetooth row open this screen; start-up calls it.
    static void registerScreen();
    // Four digits, each drawn uniformly from 1–9 by the system's random source; nullopt with the
    // source's error when it gives nothing in a few draws.
    static std::optional<std::string> generatePIN(pf::Ref<pf::Error>* error = nullptr);
    // Where PINs come from: fills the buffer as getrandom does (the count filled, or -1 with errno).
    using RandomSource = std::function<ssize_t(void* buffer, size_t length)>;
    // Empty puts the system's random source back.
    static void setRandomSourceForTesting(RandomSource source);

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    const std::vector<pf::BluetoothDevice>& devicesInDisplayOrder();
    KRXPINController* pairingController() const { return _pairingController.get(); }
    bool scanTimerRunning() const;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForSectionHeader(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void wasPopped() override;
    void wasExhumed() override;

protected:
    ~SettingsBluetoothController() override;

private:
    void _bluetoothIsAvailable(bool connectPairedDevices);
    void _pauseAudioIfNeeded();
    void _cancelScanTimer();
    void _reloadListIfAppropriate();
    void _resetPairingStateIfNecessary(const std::string* address);
    void _addToAvailableDevicesIfNecessary(const pf::BluetoothDevice& device, bool forceReload);
    void _forgetFoundDevice(const std::string& address);
    void _generatedPinPairWithDevice(const pf::BluetoothDevice& device);
    void _removeDeviceOptionSelected(GXOptionDialog& dialog);
    void _pairingFailedOptionSelected(GXOptionDialog& dialog);
    void _showPairingFailed(const pf::BluetoothDevice* device);
    void _removePairingController();
    GXMenuItem* _visibleItem(int32_t section, int32_t row);

    void _availabilityChanged(pf::Notification* notification);
    void _powerChanged(pf::Notification* notification);
    void _deviceDiscovered(pf::Notification* notification);
    void _deviceUpdatedOrChanged(pf::Notification* notification);
    void _discoveryChanged(pf::Notification* notification);
    void _deviceUnpaired(pf::Notification* notification);
    void _deviceRemoved(pf::Notification* notification);
    void _connectionFailed(pf::Notification* notification);
    void _connectedOrDisconnected(pf::Notification* notification);
    void _pinRequested(pf::Notification* notification);
    void _pinSucceeded(pf::Notification* notification);
    void _pinFailed(pf::Notification* notification);
    void _passkeyConfirmation(pf::Notification* notification);

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    std::vector<pf::BluetoothDevice> _availableDevices;
    std::set<std::string> _pairingRequestedByDeviceSet;
    pf::Ref<pf::Timer> _scanForDevicesTimer;
    std::optional<pf::BluetoothDevice> _deviceWithPINChallengeActive;
    pf::Ref<KRXPINController> _pairingController;
    pf::Weak<GXOptionDialog> _pairingFailedDialog;
    std::optional<std::vector<pf::BluetoothDevice>> _devicesInDisplayOrder;
    int32_t _previousPlaybackState = 0;
    bool _pairingRequested = false;
    bool _isSSP = false;
};
