/*
 * Shows the Bluetooth power row and the devices, and drives searching, pairing and removal through
 * the shared Bluetooth service. Presses send requests to the service; its notifications come back
 * to handlers that update the found devices and the state of the current pairing, then reload the
 * list. The rows come from a cached order, which must be dropped when the devices change;
 * _reloadListIfAppropriate() does so before reloading. One pairing code is on screen at a time,
 * tracked by _deviceWithPINChallengeActive. Popping the screen resumes playback it paused, and
 * destroying it ends the search.
 */
#include "apps/settings/SettingsBluetoothController.h"

#include "apps/settings/KRXPINController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "settings/network/GXIPConfiguration.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int32_t kSelectSound = 1;
constexpr int32_t kLimitSound = 17;
constexpr double kScanDuration = 10000.0;
constexpr uint32_t kScanDeviceClass = 32;
constexpr float kDeviceRowHeight = 75;
constexpr float kPowerRowHeight = 52;
// _pauseAudioIfNeeded() pauses a player only when its state is above this value.
constexpr int32_t kPlayerPaused = 1;
// The entry in which the removal dialog carries the device's address to
// _removeDeviceOptionSelected().
constexpr const char* kDeviceKey = "bluetoothDevice";

pf::BluetoothService& service() { return pf::BluetoothService::shared(); }

std::string text(const std::string& key) {
    return GXLocalizedStringManager::applicationLocalizedStringForKeyInFile(key, std::nullopt);
}

// Fills in only what the announcement carries. Whether the device is paired or connected is not
// read here, so current() has to find the service's record before those flags mean anything.
pf::BluetoothDevice deviceFrom(const pf::Value& info) {
    pf::BluetoothDevice device;
    device.address = info["address"].stringValue();
    device.name = info["name"].stringValue();
    device.type = info["type"].stringValue();
    device.deviceType = int(info["deviceType"].intValue(pf::kBluetoothDeviceTypeUnknown));
    return device;
}

// Gives nothing for a missing notification or an empty address, because the address is what
// identifies a device in all the lists here.
std::optional<pf::BluetoothDevice> deviceOf(pf::Notification* notification) {
    if (!notification || notification->userInfo()["address"].stringValue().empty()) return std::nullopt;
    return deviceFrom(notification->userInfo());
}

// The service's current view of a device, or the record as it was announced.
pf::BluetoothDevice current(const pf::BluetoothDevice& device) {
    // Paired devices are searched first, so a device in both lists is returned with its paired
    // record.
    for (const auto& list : {service().pairedDevices(), service().discoveredDevices()})
        for (const auto& known : list)
            if (known.address == device.address) return known;
    return device;
}

bool isKeyboard(const pf::BluetoothDevice& device) { return device.deviceType == pf::kBluetoothDeviceTypeKeyboard; }

void removeFromStack(GXController& controller) {
    if (GXControllerStack* stack = controller.stack()) stack->removeController(pf::Ref<GXController>(&controller));
}

// Compares addresses, since two devices may carry the same name.
bool contains(const std::vector<pf::BluetoothDevice>& devices, const std::string& address) {
    return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.address == address; });
}

// A random source that keeps failing (a kernel without getrandom, a sandbox refusing it) would
// otherwise hold the main thread for ever; one that works needs a second draw about once in 2^30.
constexpr int kMostRandomDraws = 8;

// One slot for the whole process, empty until a test sets it; while it is empty, drawRandom() uses
// getrandom().
SettingsBluetoothController::RandomSource& randomSlot() {
    static SettingsBluetoothController::RandomSource source;
    return source;
}

ssize_t drawRandom(void* buffer, size_t length) {
    return randomSlot() ? randomSlot()(buffer, length) : getrandom(buffer, length, 0);
}

// A value below `bound`, or nullopt with the random source's error when it gave none in
// kMostRandomDraws draws.
std::optional<uint32_t> randomBelow(uint32_t bound, pf::Ref<pf::Error>* error) {
    // Rejection sampling: values at or above the last whole multiple of the bound would favour
    // the low digits.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    // Reported when all draws were complete but too high. A failed draw puts its own error here
    // instead.
    int failure = EAGAIN;
    for (int draw = 0; draw < kMostRandomDraws; ++draw) {
        uint32_t value = 0;
        const ssize_t got = drawRandom(&value, sizeof value);
        if (got != ssize_t(sizeof value)) {
            // A negative count leaves its reason in errno. A short one sets no errno, so EIO
            // stands for it.
            failure = got < 0 ? errno : EIO;
            continue;
        }
        // With a bound of 9 the limit is 4294967292, which is 9 times 477218588. Only the four
        // highest values are drawn again, and each remainder from 0 to 8 is equally likely.
        if (value < limit) return value % bound;
    }
    if (error) *error = pf::Error::posix(failure);
    return std::nullopt;
}

// Given to service calls whose direct reply is not used; the screen follows the service's
// notifications instead.
void ignore(const std::string&) {}

}  // namespace

void SettingsBluetoothController::registerScreen() {
    SettingsScreens::registerScreen("SettingsBluetoothController",
                                    [] { return pf::Ref<GXController>(pf::make<SettingsBluetoothController>()); });
}

std::optional<std::string> SettingsBluetoothController::generatePIN(pf::Ref<pf::Error>* error) {
    // Every place is 1 to 9: a pairing code never holds a 0.
    std::string pin;
    for (int i = 0; i < 4; ++i) {
        std::optional<uint32_t> digit = randomBelow(9, error);
        // One failed digit gives up the whole code, so a caller gets four digits or none.
        if (!digit) return std::nullopt;
        // A draw of 0 gives '1' and a draw of 8 gives '9'.
        pin += char('1' + *digit);
    }
    return pin;
}

void SettingsBluetoothController::setRandomSourceForTesting(RandomSource source) { randomSlot() = std::move(source); }

SettingsBluetoothController::SettingsBluetoothController()
    : _menuView(pf::make<GXMediaMenuView>()), _preview(pf::make<SettingsPreviewView>()) {
    _menuView->setTitle(SettingsLocalizedString("WQUSettingsBluetooth"));
    pf::Ref<SettingsBluetoothController> self(this);
    // The list gets weak references: this screen owns the menu view, and a strong one back would
    // keep both alive for good.
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _preview->setInstructionTextWithAttributes(text("WQUSettingsBluetoothInstructions"),
                                               GXThemeInfo::sharedTheme()->promptTextAttributes());
    _preview->setImageProxyWithOffsetScale(KRXResourceImageProxy::imageProxyWithImageNameImageType("BlueToothLogo", "png"),
                                           {0, 0}, {0.95, 0.95});
    _menuView->setPreview(_preview);
    setView(_menuView);

    using Handler = void (SettingsBluetoothController::*)(pf::Notification*);
    // Each notification is paired with its handler, and some share one because the response is the
    // same. The destructor's single removeObserver() covers the whole table, so a new entry needs
    // no clean-up of its own.
    const std::pair<const char*, Handler> observed[] = {
        {pf::kBluetoothAvailabilityChangedNotification, &SettingsBluetoothController::_availabilityChanged},
        {pf::kBluetoothPowerChangedNotification, &SettingsBluetoothController::_powerChanged},
        {pf::kBluetoothDeviceDiscoveredNotification, &SettingsBluetoothController::_deviceDiscovered},
        {pf::kBluetoothDeviceUpdatedNotification, &SettingsBluetoothController::_deviceUpdatedOrChanged},
        {pf::kBluetoothDeviceChangedNotification, &SettingsBluetoothController::_deviceUpdatedOrChanged},
        {pf::kBluetoothDiscoveryStateChangedNotification, &SettingsBluetoothController::_discoveryChanged},
        {pf::kBluetoothDiscoveryStoppedNotification, &SettingsBluetoothController::_discoveryChanged},
        {pf::kBluetoothDeviceUnpairedNotification, &SettingsBluetoothController::_deviceUnpaired},
        {pf::kBluetoothDeviceRemovedNotification, &SettingsBluetoothController::_deviceRemoved},
        {pf::kBluetoothDeviceConnectionFailedNotification, &SettingsBluetoothController::_connectionFailed},
        {pf::kBluetoothDeviceConnectedNotification, &SettingsBluetoothController::_connectedOrDisconnected},
        {pf::kBluetoothDeviceDisconnectedNotification, &SettingsBluetoothController::_connectedOrDisconnected},
        {pf::kBluetoothPINRequestedNotification, &SettingsBluetoothController::_pinRequested},
        {pf::kBluetoothPINPairingSucceededNotification, &SettingsBluetoothController::_pinSucceeded},
        {pf::kBluetoothPINPairingFailedNotification, &SettingsBluetoothController::_pinFailed},
        {pf::kBluetoothPasskeyConfirmationNotification, &SettingsBluetoothController::_passkeyConfirmation},
    };
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& [name, handler] : observed) center->addObserverSelectorNameObject(this, handler, name, nullptr);
    // Comes after the observers are added, so that answers to the search and connections started
    // here are heard. If the service is not up yet, _availabilityChanged() does this later.
    if (service().isAvailable()) _bluetoothIsAvailable(true);
}

SettingsBluetoothController::~SettingsBluetoothController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _cancelScanTimer();
    if (GXListView* list = _menuView->list()) {
        // The menu view may be held elsewhere for longer than this screen, so its list is detached
        // explicitly.
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
    // Ends the pairing mode, search and discoverability that _bluetoothIsAvailable() started.
    // Connectable is left as it is.
    service().setPairable(false);
    service().setScanning(false);
    service().setDiscoverable(false);
    service().resetDeviceScanning();
}

bool SettingsBluetoothController::scanTimerRunning() const { return bool(_scanForDevicesTimer); }

// May be called with no timer running. Clearing the pointer also makes scanTimerRunning() answer
// false.
void SettingsBluetoothController::_cancelScanTimer() {
    if (_scanForDevicesTimer) _scanForDevicesTimer->invalidate();
    _scanForDevicesTimer = nullptr;
}

void SettingsBluetoothController::wasPopped() {
    _cancelScanTimer();
    // Zero means that nothing was paused. Otherwise the noted state is given back to the player
    // active now, and then cleared so that it is restored only once.
    if (_previousPlaybackState != 0) {
        auto* players = GXMediaPlayerManagerInterface::shared();
        if (pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr)
            player->setStateWithError(_previousPlaybackState, nullptr);
        _previousPlaybackState = 0;
    }
    GXViewController::wasPopped();
}

void SettingsBluetoothController::wasExhumed() {
    // Back on top, the code screen or dialog that covered this one is gone, so any pairing under
    // way is treated as over. Without the reset, a leftover active device would keep
    // _pinRequested() from showing the next code.
    _resetPairingStateIfNecessary(nullptr);
    _pairingController = nullptr;
    _isSSP = false;
    _reloadListIfAppropriate();
    GXViewController::wasExhumed();
}

// A null address resets whatever pairing is active. With an address, the reset happens only if the
// code on screen belongs to that device, so the removal of one keyboard does not disturb the
// pairing of another.
void SettingsBluetoothController::_resetPairingStateIfNecessary(const std::string* address) {
    if (address && (!_deviceWithPINChallengeActive || _deviceWithPINChallengeActive->address != *address)) return;
    _deviceWithPINChallengeActive.reset();
    _pairingRequested = false;
}

void SettingsBluetoothController::_reloadListIfAppropriate() {
    // Dropped even when the reload below is skipped, so the next build of the rows starts from
    // current devices.
    _devicesInDisplayOrder.reset();
    // While another screen covers this one the list is left alone; wasExhumed() reloads it on
    // return.
    if (stack() && stack()->peekController() == this)
        if (GXListView* list = _menuView->list()) list->reload();
}

// Paired devices come first, connected ones leading and then by name; found devices follow by
// name, without those already listed. With A paired, B paired and connected, and A and C found,
// the order is B, A, C. The returned reference points into the cache and ends when the cache is
// dropped, so a caller that goes on to change state needs a copy.
const std::vector<pf::BluetoothDevice>& SettingsBluetoothController::devicesInDisplayOrder() {
    if (_devicesInDisplayOrder) return *_devicesInDisplayOrder;
    std::vector<pf::BluetoothDevice> devices = service().pairedDevices();
    std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        if (a.connected != b.connected) return a.connected;
        return a.name < b.name;
    });
    std::vector<pf::BluetoothDevice> found = _availableDevices;
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& device : found)
        if (!contains(devices, device.address)) devices.push_back(device);
    // The device being paired is in neither list any more, so its pairing is given up. If it
    // stayed active, later PIN requests would go unanswered.
    if (_deviceWithPINChallengeActive && !contains(devices, _deviceWithPINChallengeActive->address))
        _resetPairingStateIfNecessary(nullptr);
    _devicesInDisplayOrder = std::move(devices);
    return *_devicesInDisplayOrder;
}

// Activity

void SettingsBluetoothController::_pauseAudioIfNeeded() {
    // This runs again at each restart of the search. A second pass would find the player already
    // paused and overwrite the noted state with 0, and playback would not resume.
    if (_previousPlaybackState != 0) return;
    auto* players = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr;
    // Bluetooth and Wi-Fi share the radio: a stream over Wi-Fi stalls while the box scans.
    if (player && GXIPConfiguration::usingWireless() && player->playerState() > kPlayerPaused) {
        // Noted before the pause, since wasPopped() needs the state from before it.
        _previousPlaybackState = player->playerState();
        player->setStateWithError(kPlayerPaused, nullptr);
    } else {
        _previousPlaybackState = 0;
    }
}

// Starts or restarts the search, provided the radio is powered; without power only the list is
// reloaded.
void SettingsBluetoothController::_bluetoothIsAvailable(bool connectPairedDevices) {
    if (service().isPowered()) {
        _pauseAudioIfNeeded();
        service().setPairable(true);
        service().setScanning(true);
        service().setConnectable(true);
        service().setDiscoverable(true);
        service().resetDeviceScanning();
        service().scanForConnectableDevices(kScanDeviceClass);
        // Each call starts the period afresh, so the search ends one full period after the latest
        // call.
        _cancelScanTimer();
        pf::Weak<SettingsBluetoothController> weak(this);
        // The block holds the screen weakly, so a pending timer does not keep it alive.
        _scanForDevicesTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kScanDuration, false, [weak](pf::Timer*) {
                pf::Ref<SettingsBluetoothController> self = weak.strongRef();
                if (!self) return;
                // The timer fires once, so it is spent; clearing it here keeps scanTimerRunning()
                // true to the facts.
                self->_scanForDevicesTimer = nullptr;
                // The search ends here; the reset makes the next one announce every device again.
                service().setScanning(false);
                service().resetDeviceScanning();
                self->_reloadListIfAppropriate();
            });
        // False after a connection or disconnection. With true, a paired device that had just been
        // disconnected would be connected again at once.
        if (connectPairedDevices)
            for (const auto& device : service().pairedDevices())
                if (!device.connected) service().connect(device.address, ignore);
    }
    _reloadListIfAppropriate();
}

void SettingsBluetoothController::_addToAvailableDevicesIfNecessary(const pf::BluetoothDevice& device,
                                                                     bool forceReload) {
    // The announcement lacks the paired and connected flags, and the test below needs them.
    const pf::BluetoothDevice now = current(device);
    // The list keeps copies of the service's records: a known one takes the news (a new name).
    for (auto& kept : _availableDevices)
        if (kept.address == now.address) kept = now;
    // Only keyboards that are not connected join the found devices. Other kinds appear in the list
    // only when they are paired.
    if (isKeyboard(now) && !now.connected && !contains(_availableDevices, now.address)) {
        _availableDevices.push_back(now);
        _reloadListIfAppropriate();
    } else if (forceReload) {
        // An announcement that adds no row redraws the list only on request: updates ask for it,
        // while repeated discoveries do not.
        _reloadListIfAppropriate();
    }
}

// The noted PIN request goes along with the device. Otherwise a later press would send a code for
// a request that is over instead of connecting. The cached order is not dropped here, so callers
// must see to a reload.
void SettingsBluetoothController::_forgetFoundDevice(const std::string& address) {
    std::erase_if(_availableDevices, [&](const pf::BluetoothDevice& device) { return device.address == address; });
    _pairingRequestedByDeviceSet.erase(address);
}

// Rows

std::optional<int32_t> SettingsBluetoothController::numberOfSectionsInList(GXListView&) { return 2; }

// Section 0 is the single power row, section 1 the devices.
std::optional<int32_t> SettingsBluetoothController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? 1 : int32_t(devicesInDisplayOrder().size());
}

std::optional<pf::Ref<GXControl>> SettingsBluetoothController::listSectionHeaderForSection(GXListView&,
                                                                                         int32_t section) {
    // With no devices there is no heading either.
    if (section != 1 || devicesInDisplayOrder().empty()) return std::nullopt;
    auto header = pf::make<GXHorizontalDividerControl>();
    header->setLabel(text("WQUSettingsBluetoothDevices"));
    header->setDrawsLine(true);
    return pf::Ref<GXControl>(header);
}

std::optional<float> SettingsBluetoothController::listHeightForSectionHeader(GXListView&, int32_t section) {
    return section == 1 ? GXThemeInfo::sharedTheme()->dividerRowHeight() : 0.0f;
}

std::optional<float> SettingsBluetoothController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    return GXScaleHeightToScreen(path.section() == 1 ? kDeviceRowHeight : kPowerRowHeight);
}

std::optional<pf::Ref<GXControl>> SettingsBluetoothController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = pf::make<GXMenuItem>();
    if (path.section() == 0) {
        item->setText(SettingsLocalizedString("WQUSettingsBluetooth"));
        // Tested in this order: a power change in progress shows only the spinner, a running
        // search adds its text, and otherwise the row reads On or Off.
        const int power = service().powerState();
        if (power == pf::kBluetoothPowerChanging) {
            item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
        } else if (power != pf::kBluetoothPowerOff && service().isScanning()) {
            item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
            item->setRightJustifiedText(text("WQUSettingsBluetoothSearching"));
        } else {
            item->setRightJustifiedText(
                text(power != pf::kBluetoothPowerOff ? "WQUSettingsBluetoothOn" : "WQUSettingsBluetoothOff"));
        }
        return pf::Ref<GXControl>(item);
    }
    const auto& devices = devicesInDisplayOrder();
    if (path.row() < 0 || size_t(path.row()) >= devices.size()) return std::nullopt;
    const pf::BluetoothDevice& device = devices[size_t(path.row())];
    item->setText(text(isKeyboard(device) ? "WQUSettingsBluetoothKeyboard" : "WQUSettingsBluetoothUnknownDevice"));
    item->setDetailedText(device.name);
    // Connected is tested first, because a connected device is usually paired as well.
    item->setRightJustifiedText(text(device.connected ? "WQUSettingsBluetoothDeviceConnected"
                                     : device.paired  ? "WQUSettingsBluetoothDeviceNotConnected"
                                                      : "WQUSettingsBluetoothDeviceNotPaired"));
    return pf::Ref<GXControl>(item);
}

// Lets a press change a row at once, without a reload. Null when the row is not on screen or is
// not a GXMenuItem, so callers must test it.
GXMenuItem* SettingsBluetoothController::_visibleItem(int32_t section, int32_t row) {
    GXListView* list = _menuView->list();
    return list ? dynamic_cast<GXMenuItem*>(list->visibleRowAtIndexPath(*pf::IndexPath::make(section, row))) : nullptr;
}

bool SettingsBluetoothController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // The service and the stack are called below, so this reference keeps the screen alive until
    // the method returns.
    pf::Ref<SettingsBluetoothController> protectedThis(this);
    if (path->section() == 0) {
        const int power = service().powerState();
        // A press during a power change is refused with the limit sound, but counts as handled.
        if (power == pf::kBluetoothPowerChanging) {
            GXSoundHandler::playSound(kLimitSound);
            return true;
        }
        // Shows that the press was taken before the service answers; the reload in _powerChanged()
        // then puts the true state in its place.
        if (GXMenuItem* item = _visibleItem(0, 0)) {
            item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
            item->setRightJustifiedText(std::nullopt);
        }
        GXSoundHandler::playSound(kSelectSound);
        // Turns the power on only from off; from any other state it turns it off.
        service().setPowered(power == pf::kBluetoothPowerOff);
        return true;
    }
    const auto& devices = devicesInDisplayOrder();
    if (path->row() < 0 || size_t(path->row()) >= devices.size()) return false;
    // A copy, because the calls below can lead to a reload that drops the cached order, and a
    // reference into it would dangle.
    const pf::BluetoothDevice device = devices[size_t(path->row())];
    GXSoundHandler::playSound(kSelectSound);
    if (device.connected || device.paired) {
        const bool keyboard = isKeyboard(device);
        auto dialog = pf::make<GXOptionDialog>();
        dialog->setTitle(device.name);
        dialog->setPrimaryInfoText(text(
            device.paired ? (keyboard ? "WQUSettingsBluetoothConfirmUnpairingKeyboardPrimaryInfoText"
                                      : "WQUSettingsBluetoothConfirmUnpairingUnknownDevicePrimaryInfoText")
                          : (keyboard ? "WQUSettingsBluetoothConfirmDisconnectKeyboardPrimaryInfoText"
                                      : "WQUSettingsBluetoothConfirmDisconnectUnknownDevicePrimaryInfoText")));
        dialog->setHeaderWidthFactor(2.0f);
        // The order of the options matters: _removeDeviceOptionSelected() acts on index 1, the
        // second one.
        dialog->addOptionText(GXLocalizedString("OK"));
        dialog->addOptionText(text("WQUSettingsBluetoothConfirmForgetDevice"));
        // Only the address goes along. The device may connect or disconnect while the dialog is
        // up, so its state is looked up again when an option is chosen.
        dialog->setUserInfo(pf::Value::dictionary({{kDeviceKey, device.address}}));
        dialog->setActionSelectorTarget(&SettingsBluetoothController::_removeDeviceOptionSelected, this);
        if (stack()) stack()->pushController(dialog);
        return true;
    }
    // Set before the service is asked, because _pinRequested() shows a code only for a pairing
    // requested here and otherwise just notes the device.
    _pairingRequested = true;
    if (GXMenuItem* item = _visibleItem(1, path->row())) {
        item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
        item->setRightJustifiedText(text("WQUSettingsBluetoothDevicePairing"));
    }
    // A device that has already asked for a PIN gets its code now. Any other is connected first,
    // and its PIN request, if one comes, arrives as a notification.
    if (_pairingRequestedByDeviceSet.count(device.address))
        _generatedPinPairWithDevice(device);
    else
        service().connect(device.address, ignore);
    return true;
}

void SettingsBluetoothController::_removeDeviceOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsBluetoothController> protectedThis(this);
    // Removal from the stack may release the last other reference to the dialog, which is still in
    // use here.
    pf::Ref<GXOptionDialog> protectedDialog(&dialog);
    if (dialog.selectedIndex() == 1) {
        const std::string address = dialog.userInfo()[kDeviceKey].stringValue();
        // The service's present record decides whether a disconnect is needed; it is requested
        // before the bond is removed.
        for (const auto& device : service().pairedDevices())
            if (device.address == address && device.connected) service().disconnect(address, ignore);
        service().unpair(address, ignore);
        _devicesInDisplayOrder.reset();
    }
    removeFromStack(dialog);
}

// Pairing

void SettingsBluetoothController::_generatedPinPairWithDevice(const pf::BluetoothDevice& device) {
    // Marks the pairing as active, which keeps _pinRequested() and _passkeyConfirmation() from
    // opening a second code screen.
    _deviceWithPINChallengeActive = device;
    pf::Ref<pf::Error> error;
    std::optional<std::string> drawn = generatePIN(&error);
    if (!drawn) {
        // No code to show: the pairing fails here as a wrong code's does. The keyboard's request
        // goes unanswered, and the service refuses it when it ends the pairing.
        _KRXLog(3, kKRXSystemLog, "Bluetooth: no PIN could be drawn for a pairing: %@", error);
        _showPairingFailed(&device);
        return;
    }
    const std::string& pin = *drawn;
    // The service gets the same digits that the code screen shows, so what is typed on the
    // keyboard can match.
    service().setPINForDevice(device.address, pin);
    const std::string prompt =
        pf::format(text("WQUSettingsBluetoothKeyboardPairingAction"), isKeyboard(device) ? device.name : std::string());
    _pairingController = pf::make<KRXPINController>(4, false, text("WQUSettingsBluetoothPairingTitle"), prompt, pin, false);
    _isSSP = false;
    if (stack()) stack()->pushController(_pairingController);
}

void SettingsBluetoothController::_removePairingController() {
    // Moved out first, so the member is already empty if the removal calls back into this screen.
    pf::Ref<KRXPINController> controller = std::move(_pairingController);
    _pairingController = nullptr;
    if (controller) removeFromStack(*controller);
}

void SettingsBluetoothController::_passkeyConfirmation(pf::Notification* notification) {
    if (!notification) return;
    const pf::Value& info = notification->userInfo();
    // The announcement may not carry the device's type: the service's own record tells it.
    const pf::BluetoothDevice device = current(deviceFrom(info));
    if (!isKeyboard(device)) return;
    _addToAvailableDevicesIfNecessary(device, false);
    // Counts as requested even when no row was pressed, so that _pinFailed() will report a
    // failure.
    _pairingRequested = true;
    // A code is already on screen; a second would cover it.
    if (_deviceWithPINChallengeActive) return;
    _deviceWithPINChallengeActive = device;
    const pf::Value& value = info["passkey"].isNull() ? info["value"] : info["passkey"];
    // Padded with zeros to six places: 1234 becomes "001234". The resulting length also tells the
    // code screen how many places to show.
    const std::string passkey = pf::format("%06lu", (unsigned long)value.intValue());
    service().setPINForDevice(device.address, passkey);
    _pairingController =
        pf::make<KRXPINController>(uint32_t(passkey.size()), false, text("WQUSettingsBluetoothPairingTitle"),
                                   pf::format(text("WQUSettingsBluetoothKeyboardPairingAction"), device.name), passkey,
                                   false);
    _isSSP = true;
    pf::Weak<SettingsBluetoothController> weak(this);
    // Captured weakly, since this screen owns the controller that keeps the block; a strong
    // reference would close a cycle.
    _pairingController->setPinVerifiedByUserBlock([weak] {
        pf::Ref<SettingsBluetoothController> self = weak.strongRef();
        // Both conditions are cleared by wasExhumed(), so a confirmation that comes after the code
        // screen has gone is not sent.
        if (self && self->_isSSP && self->_deviceWithPINChallengeActive)
            service().confirmPasskey(self->_deviceWithPINChallengeActive->address, true);
    });
    if (stack()) stack()->pushController(_pairingController);
}

void SettingsBluetoothController::_pinRequested(pf::Notification* notification) {
    auto device = deviceOf(notification);
    if (!device) return;
    _addToAvailableDevicesIfNecessary(*device, false);
    // Without a press here, the request is only noted, and the later press answers it. After a
    // press the code is shown at once, unless another pairing is active, in which case the request
    // is passed over.
    if (!_pairingRequested)
        _pairingRequestedByDeviceSet.insert(device->address);
    else if (!_deviceWithPINChallengeActive)
        _generatedPinPairWithDevice(*device);
}

void SettingsBluetoothController::_pinSucceeded(pf::Notification* notification) {
    pf::Ref<SettingsBluetoothController> protectedThis(this);
    // Once paired, the keyboard is listed from the service's paired devices, so the found copy and
    // its noted request are no longer needed.
    if (auto device = deviceOf(notification)) _forgetFoundDevice(device->address);
    _removePairingController();
}

void SettingsBluetoothController::_pinFailed(pf::Notification* notification) {
    // The failure of a pairing that was not requested here shows no dialog.
    if (!_pairingRequested) return;
    auto device = deviceOf(notification);
    _showPairingFailed(device ? &*device : nullptr);
}

void SettingsBluetoothController::_showPairingFailed(const pf::BluetoothDevice* device) {
    // One failure at a time: the service's own end of a pairing that already failed here says so again.
    if (pf::Ref<GXOptionDialog> shown = _pairingFailedDialog.strongRef(); shown && shown->stack()) return;
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTitle(text("WQUSettingsBluetoothPairingFailedTitle"));
    dialog->setPrimaryInfoText(device ? pf::format(text("WQUSettingsBluetoothPairingFailedInstructions"), device->name)
                                      : text("WQUSettingsBluetoothPairingFailedNoDeviceInstructions"));
    dialog->setHeaderWidthFactor(2.0f);
    dialog->addOptionText(text("OK"));
    dialog->setActionSelectorTarget(&SettingsBluetoothController::_pairingFailedOptionSelected, this);
    // Held weakly, only to tell whether the dialog is still on a stack; the stack is what keeps
    // it.
    _pairingFailedDialog = dialog;
    if (GXControllerStack* s = stack()) s->pushController(dialog);
}

void SettingsBluetoothController::_pairingFailedOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsBluetoothController> protectedThis(this);
    pf::Ref<GXOptionDialog> protectedDialog(&dialog);
    _devicesInDisplayOrder.reset();
    // The code screen lies under the dialog and goes first, so it does not come back into view
    // when the dialog leaves.
    _removePairingController();
    removeFromStack(dialog);
}

// Other notifications

void SettingsBluetoothController::_availabilityChanged(pf::Notification*) {
    if (service().isAvailable()) {
        _bluetoothIsAvailable(true);
        return;
    }
    // Without the service there is no search left for the timer to end.
    _cancelScanTimer();
    _reloadListIfAppropriate();
}

void SettingsBluetoothController::_powerChanged(pf::Notification*) {
    const int power = service().powerState();
    if (power == pf::kBluetoothPowerOn && service().isAvailable()) {
        _bluetoothIsAvailable(true);
    } else if (power == pf::kBluetoothPowerOff) {
        _cancelScanTimer();
        // Found devices are known only from the search, so they go with the power. Paired ones are
        // read from the service at the next build.
        _availableDevices.clear();
    }
    _reloadListIfAppropriate();
}

void SettingsBluetoothController::_deviceDiscovered(pf::Notification* notification) {
    // No forced reload: the list is redrawn only if the device is new to it.
    if (auto device = deviceOf(notification)) _addToAvailableDevicesIfNecessary(*device, false);
}

void SettingsBluetoothController::_deviceUpdatedOrChanged(pf::Notification* notification) {
    // Forces a reload, since a new name or state changes a row that is already listed.
    if (auto device = deviceOf(notification)) _addToAvailableDevicesIfNecessary(*device, true);
}

void SettingsBluetoothController::_discoveryChanged(pf::Notification*) { _reloadListIfAppropriate(); }

void SettingsBluetoothController::_deviceUnpaired(pf::Notification* notification) {
    // A device that lost its bond is of no use connected.
    if (auto device = deviceOf(notification)) service().disconnect(device->address, ignore);
}

void SettingsBluetoothController::_deviceRemoved(pf::Notification* notification) {
    auto device = deviceOf(notification);
    if (!device || !isKeyboard(*device)) return;
    // Resets the pairing only if it was this keyboard's, and does so before the reload builds the
    // rows again.
    _resetPairingStateIfNecessary(&device->address);
    _forgetFoundDevice(device->address);
    _reloadListIfAppropriate();
}

void SettingsBluetoothController::_connectionFailed(pf::Notification* notification) {
    auto device = deviceOf(notification);
    // Only a found keyboard loses its row when a connection fails. One listed because it is paired
    // comes from the service and stays.
    if (!device || !isKeyboard(*device) || !contains(_availableDevices, device->address)) return;
    _forgetFoundDevice(device->address);
    _reloadListIfAppropriate();
}

// Restarts the search and redraws the rows, but leaves the paired devices unconnected.
void SettingsBluetoothController::_connectedOrDisconnected(pf::Notification*) { _bluetoothIsAvailable(false); }
