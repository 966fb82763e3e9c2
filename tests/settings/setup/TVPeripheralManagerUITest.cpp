/*
 * Exercises Bluetooth keyboard pairing against an in-memory service. Discoveries and PIN requests
 * reach a recording delegate, the delegate or the test asks the manager for a PIN, and the manager
 * shows it on a screen; a success, a failure or the device's removal then decides what stays on
 * the controller stack. The tests steer the PIN through the random source and let queued work run
 * before they look at the stack. The service must be powered before a scan begins, and a scan
 * asked for earlier is remembered.
 */
#include "settings/setup/TVPeripheralManagerUI.h"

#include "apps/settings/KRXPINController.h"
#include "apps/settings/SettingsPINEntryView.h"
#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A device is known by its address: the expected PIN, the typed digits, the removal and the active
// request all go by it.
constexpr const char* kKeyboard = "AA:00:00:00:00:24";
constexpr const char* kMouse = "AA:00:00:00:00:05";

// The set-up screen's side: what it is told, and, like the language chooser, pairing each
// keyboard it hears of.
class RecordingDelegate final : public pf::Object, public TVPeripheralManagerUIBluetoothDelegate {
public:
    // Calling back into the manager from inside its own callback lets a pairing run by itself: a
    // discovery triggers the pairing sequence, and the ready callback that follows generates the
    // PIN.
    void peripheralManagerDeviceDiscovered(TVPeripheralManagerUI& manager, const pf::BluetoothDevice& device) override {
        lines.push_back("discovered " + device.name);
        if (pairsWhatItHears) manager.triggerPinPairingSequenceIfNeededWithBluetoothDevice(device);
    }
    void peripheralManagerDeviceReadyToPair(TVPeripheralManagerUI& manager, const pf::BluetoothDevice& device) override {
        lines.push_back("ready " + device.name);
        if (pairsWhatItHears) manager.generatedPinPairRequestWithBluetoothDevice(device);
    }
    // Off by default, so a test can watch what the delegate hears without any pairing being
    // started by it.
    bool pairsWhatItHears = false;
    std::vector<std::string> lines;
};

class TVPeripheralManagerUITest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // A plain controller lies at the bottom, so PIN screens and dialogs come and go above it;
        // the helpers below search by type and do not count it.
        ui().pushController(pf::make<GXViewController>());
        // Capturing starts before any pairing, because the first pairing test searches these lines
        // for the PIN.
        ui().captureLog({}, 6);
        KRXPINController::installScreenInterface();
        pf::BluetoothService::setShared(&bluetooth);
        // The lambda reads the member at each call, so a test changes the next PIN just by
        // assigning randomValue.
        TVPeripheralManagerUI::setRandomSourceForTesting([this] { return randomValue; });
        keyboard = device(kKeyboard, "Keys", pf::kBluetoothDeviceTypeKeyboard);
        // The support helper turns any type other than the keyboard's into input-mouse, so the
        // unknown type is enough to get a device that is not a keyboard.
        mouse = device(kMouse, "Mouse", pf::kBluetoothDeviceTypeUnknown);
        manager = pf::make<TVPeripheralManagerUI>(pf::Ref<GXControllerStack>(&ui().stack()));
        delegate = pf::make<RecordingDelegate>();
        // The manager is given a weak reference, so the fixture's own member is what keeps the
        // recorder alive.
        manager->setBluetoothDelegate(pf::IWeak<TVPeripheralManagerUIBluetoothDelegate>(delegate));
    }
    void TearDown() override {
        // As the language chooser does when it goes: a failure dialog left up holds the manager
        // as its target, and the manager would go on answering the service's news in later tests.
        manager->removeAllUI();
        manager = nullptr;
        // Both static hooks reach into the fixture, the random source through its captured this
        // and the shared service through the address of a member, so they are cleared before the
        // fixture is destroyed.
        TVPeripheralManagerUI::setRandomSourceForTesting(nullptr);
        pf::BluetoothService::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    static pf::BluetoothDevice device(const char* address, const char* name, int type) {
        return setuptest::bluetoothDevice(address, name, type);
    }
    void powerOn() {
        bluetooth.setPowered(true);
        ui().runUntilIdle();
    }
    std::vector<KRXPINController*> pinScreens() { return setuptest::pinScreensOn(ui().stack()); }
    // The pointers do not keep the dialogs alive; a test that needs one after further steps takes
    // a Ref to it.
    std::vector<GXOptionDialog*> failureDialogs() {
        std::vector<GXOptionDialog*> found;
        for (auto& controller : ui().stack().controllers())
            if (auto* dialog = dynamic_cast<GXOptionDialog*>(controller.get())) found.push_back(dialog);
        return found;
    }
    // Null posts an empty dictionary, a failure that names no device, for which the dialog has its
    // own instructions. The loop is run here too, so callers can look at the stack at once.
    void postFailure(const pf::BluetoothDevice* failed) {
        pf::Value info = pf::Value::dictionary();
        if (failed) {
            info.setObjectForKey(failed->address, "address");
            info.setObjectForKey(failed->name, "name");
            info.setObjectForKey(pf::Value(int64_t(failed->deviceType)), "deviceType");
        }
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            pf::kBluetoothPINPairingFailedNotification, nullptr, info);
        ui().runUntilIdle();
    }

    pf::InMemoryBluetoothService bluetooth;
    uint32_t randomValue = 42;
    pf::BluetoothDevice keyboard, mouse;
    pf::Ref<TVPeripheralManagerUI> manager;
    pf::Ref<RecordingDelegate> delegate;
};

}  // namespace

TEST(TVPeripheralManagerUIPIN, FourDigitsFromTheRandomValue) {
    // The PIN is the last four decimal digits, padded with zeros: 42 gives 0042, 1234567 gives
    // 4567 and 10000 wraps round to 0000. The largest 32-bit value gives 7295, which it would not
    // if it were taken as signed.
    const std::pair<uint32_t, const char*> cases[] = {
        {42, "0042"}, {1234567, "4567"}, {0, "0000"}, {9999, "9999"}, {10000, "0000"}, {4294967295u, "7295"}};
    for (auto [value, pin] : cases) EXPECT_EQ(TVPeripheralManagerUI::pinForRandomValue(value), pin) << value;
}

TEST_F(TVPeripheralManagerUITest, AKeyboardPairsWithTheShownPINAndTheScreensGo) {
    powerOn();
    delegate->pairsWhatItHears = true;
    bluetooth.addNearbyDevice(keyboard);
    // This is the PIN the manager makes from the fixture's random value of 42, so typing the same
    // digits later completes the pairing.
    bluetooth.setExpectedPIN(kKeyboard, "0042");
    manager->startScanningForBluetoothDevices();
    ui().runUntilIdle();

    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"discovered Keys", "ready Keys"}));
    auto screens = pinScreens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(ui().stack().controllers().back().get(), screens[0]);
    auto* view = screens[0]->pinView();
    EXPECT_EQ(view->title(), "WQUSettingsBluetoothPairingTitle");
    EXPECT_EQ(view->prompt(), "WQUSettingsBluetoothKeyboardPairingAction") << "the harness answers keys";
    EXPECT_EQ(view->initialPINCode(), "0042");
    // The digits are typed on the keyboard being paired, so the screen only displays them.
    EXPECT_FALSE(view->userEditable());
    EXPECT_EQ(manager->activePINRequestDeviceIdentifier(), kKeyboard);
    // Once its PIN is on show, the keyboard is the active request and no longer counts as one
    // still seeking a PIN.
    EXPECT_TRUE(manager->bluetoothDevicesActivelySeekingPINs().empty());

    ASSERT_TRUE(bluetooth.typeOnDevice(kKeyboard, "0042"));
    ui().runUntilIdle();
    EXPECT_TRUE(pinScreens().empty());
    EXPECT_FALSE(manager->activePINRequestDeviceIdentifier());
    ASSERT_EQ(bluetooth.pairedDevices().size(), 1u);
    // The PIN went to the service for that device only, and to no log.
    for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find("0042"), std::string::npos) << line.message;
}

TEST_F(TVPeripheralManagerUITest, OnlyKeyboardsReachTheDelegate) {
    powerOn();
    bluetooth.addNearbyDevice(mouse);
    bluetooth.addNearbyDevice(keyboard);
    manager->startScanningForBluetoothDevices();
    ui().runUntilIdle();
    // The mouse asks for a PIN as well, so it could be reported at both stages, discovery and
    // request; neither line may name it.
    for (const auto& asking : {mouse, keyboard}) {
        pf::Value info = pf::Value::dictionary({{"address", asking.address}, {"name", asking.name},
                                                {"deviceType", int64_t(asking.deviceType)}});
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(pf::kBluetoothPINRequestedNotification,
                                                                                   nullptr, info);
    }
    // Nothing runs the loop between the posts and this check, so the ready line has to be added
    // while the notification is being delivered.
    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"discovered Keys", "ready Keys"}));
    EXPECT_EQ(manager->bluetoothDevicesActivelySeekingPINs(), std::set<std::string>{kKeyboard});

    // That keyboard asked already: pairing it goes straight to the PIN, without connecting.
    manager->triggerPinPairingSequenceIfNeededWithBluetoothDevice(keyboard);
    EXPECT_EQ(delegate->lines.back(), "ready Keys");
    const auto& calls = bluetooth.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("connect ") + kKeyboard), 0);
}

TEST_F(TVPeripheralManagerUITest, ANewRequestReplacesThePINScreenAndRemovalTakesItAway) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard);
    bluetooth.addNearbyDevice(mouse);
    manager->generatedPinPairRequestWithBluetoothDevice(keyboard);
    ui().runUntilIdle();
    // A different value for the second request tells the two screens apart: the first showed 0042,
    // so finding 4567 proves that the newer one is left.
    randomValue = 1234567;
    manager->generatedPinPairRequestWithBluetoothDevice(keyboard);
    ui().runUntilIdle();
    auto screens = pinScreens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->pinView()->initialPINCode(), "4567");

    // Unset until the callback runs, so the check below also fails if the removal never reports
    // back.
    std::optional<std::string> gone;
    bluetooth.unpair(kMouse, [&](const std::string& error) { gone = error; });
    ui().runUntilIdle();
    ASSERT_EQ(gone, "");
    EXPECT_EQ(pinScreens().size(), 1u) << "another device's removal leaves the PIN";
    // The keyboard has not finished pairing at this point; its removal alone must end the request
    // and clear the active address.
    bluetooth.unpair(kKeyboard, [](const std::string&) {});
    ui().runUntilIdle();
    EXPECT_TRUE(pinScreens().empty());
    EXPECT_FALSE(manager->activePINRequestDeviceIdentifier());
}

TEST_F(TVPeripheralManagerUITest, FailuresShowOneDialogWhichOKOrASuccessRemoves) {
    powerOn();
    manager->generatedPinPairRequestWithBluetoothDevice(keyboard);
    ui().runUntilIdle();
    postFailure(&keyboard);
    // This failure names no device while the one before it did, so the instructions checked below
    // tell which of the two dialogs is still up.
    postFailure(nullptr);
    auto dialogs = failureDialogs();
    ASSERT_EQ(dialogs.size(), 1u) << "the second replaces the first";
    EXPECT_EQ(dialogs[0]->title(), "WQUSettingsBluetoothPairingFailedTitle");
    ASSERT_NE(dialogs[0]->primaryInfoTextControl(), nullptr);
    EXPECT_EQ(dialogs[0]->primaryInfoTextControl()->text(), "WQUSettingsBluetoothPairingFailedNoDeviceInstructions");
    EXPECT_EQ(dialogs[0]->options(), std::vector<std::string>{"OK"});
    EXPECT_EQ(dialogs[0]->headerWidthFactor(), 2.0f);
    // The dialog does not remove the PIN screen by itself; that goes when the dialog is answered.
    EXPECT_EQ(pinScreens().size(), 1u);

    ui().press(kGXRemotePlayPauseSelectButton);
    ui().runUntilIdle();
    EXPECT_TRUE(failureDialogs().empty());
    EXPECT_TRUE(pinScreens().empty());

    // A success takes both away too.
    manager->generatedPinPairRequestWithBluetoothDevice(keyboard);
    // The dialog has to be up before the success is posted, otherwise its absence afterwards would
    // prove nothing.
    postFailure(&keyboard);
    EXPECT_EQ(failureDialogs()[0]->primaryInfoTextControl()->text(), "WQUSettingsBluetoothPairingFailedInstructions");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        pf::kBluetoothPINPairingSucceededNotification, nullptr, pf::Value::dictionary({{"address", keyboard.address}}));
    ui().runUntilIdle();
    EXPECT_TRUE(failureDialogs().empty());
    EXPECT_TRUE(pinScreens().empty());
}

// Without a random value there is no PIN to show: the pairing fails with the failure dialog, as a
// wrong code's does, and a PIN screen shown for an earlier request goes with it.
TEST_F(TVPeripheralManagerUITest, APairingWithoutARandomValueShowsTheFailureDialog) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard);
    manager->generatedPinPairRequestWithBluetoothDevice(keyboard);
    ui().runUntilIdle();
    ASSERT_EQ(pinScreens().size(), 1u);
    // An empty optional means no value at all, unlike 0, which is a valid value and gives the PIN
    // 0000. The source is swapped only now, so that a PIN screen from the first request is there
    // to be removed.
    TVPeripheralManagerUI::setRandomSourceForTesting([]() -> std::optional<uint32_t> { return std::nullopt; });
    manager->generatedPinPairRequestWithBluetoothDevice(keyboard);
    ui().runUntilIdle();
    EXPECT_TRUE(pinScreens().empty());
    EXPECT_FALSE(manager->activePINRequestDeviceIdentifier());
    auto dialogs = failureDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->title(), "WQUSettingsBluetoothPairingFailedTitle");
    EXPECT_EQ(dialogs[0]->primaryInfoTextControl()->text(), "WQUSettingsBluetoothPairingFailedInstructions");
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().runUntilIdle();
    EXPECT_TRUE(failureDialogs().empty());
}

// The keyboard's request, left unanswered for want of a PIN, ends at the service later as a failed
// pairing: the user, who saw the failure and answered it, is not told a second time, whether that
// end comes after OK or while the dialog is still up. A later pairing that fails is told again.
TEST_F(TVPeripheralManagerUITest, APairingThatFailedForWantOfAPINIsToldOnce) {
    powerOn();
    delegate->pairsWhatItHears = true;
    bluetooth.addNearbyDevice(keyboard);
    bluetooth.setExpectedPIN(kKeyboard, "0042");
    // Both orders run on the same manager, so the second pass also shows that the end kept quiet
    // in the first does not silence the dialog of a new pairing.
    for (bool okFirst : {true, false}) {
        SCOPED_TRACE(okFirst ? "OK, then the service's end" : "the service's end while the dialog is up");
        TVPeripheralManagerUI::setRandomSourceForTesting([]() -> std::optional<uint32_t> { return std::nullopt; });
        manager->triggerPinPairingSequenceIfNeededWithBluetoothDevice(keyboard);
        ui().runUntilIdle();
        ASSERT_EQ(failureDialogs().size(), 1u);
        // Holding a Ref keeps this dialog's address from being reused, so the pointer comparison
        // below cannot mistake a new dialog for the old one.
        pf::Ref<GXOptionDialog> shown(failureDialogs()[0]);
        if (okFirst) {
            ui().press(kGXRemotePlayPauseSelectButton);
            ui().runUntilIdle();
            ASSERT_TRUE(failureDialogs().empty());
        }
        ASSERT_TRUE(bluetooth.typeOnDevice(kKeyboard, "1111"));  // ends the held request as a failure
        ui().runUntilIdle();
        if (okFirst) {
            EXPECT_TRUE(failureDialogs().empty());
        } else {
            ASSERT_EQ(failureDialogs().size(), 1u);
            EXPECT_EQ(failureDialogs()[0], shown.get()) << "the dialog shown stays, not a second one";
            ui().press(kGXRemotePlayPauseSelectButton);
            ui().runUntilIdle();
        }
        EXPECT_TRUE(pinScreens().empty());
    }

    // With 42 back, the PIN shown is the 0042 the service expects, so 1111 is now an ordinary
    // wrong code. Its dialog shows that the silence covered just the earlier requests.
    TVPeripheralManagerUI::setRandomSourceForTesting([] { return std::optional<uint32_t>(42); });
    manager->triggerPinPairingSequenceIfNeededWithBluetoothDevice(keyboard);
    ui().runUntilIdle();
    ASSERT_EQ(pinScreens().size(), 1u);
    ASSERT_TRUE(bluetooth.typeOnDevice(kKeyboard, "1111"));
    ui().runUntilIdle();
    EXPECT_EQ(failureDialogs().size(), 1u) << "a wrong code typed later fails that pairing";
}

TEST_F(TVPeripheralManagerUITest, ScanningAskedWhileOffStartsOnceWhenPowerIsOn) {
    // Without power the request is only remembered, and no call reaches the service.
    manager->startScanningForBluetoothDevices();
    EXPECT_TRUE(manager->wantsToStartScanning());
    EXPECT_TRUE(bluetooth.calls().empty());
    // The power passes through 1 (changing) on its way to 2; only 2 starts the scan.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        pf::kBluetoothPowerChangedNotification, nullptr, pf::Value::dictionary({{"state", int64_t(1)}}));
    EXPECT_TRUE(bluetooth.calls().empty());
    powerOn();
    // This news arrives when the scan is already running. The full list of calls is compared
    // below, so a second start would show up as extra entries.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(pf::kBluetoothAvailabilityChangedNotification,
                                                                               nullptr, pf::Value::dictionary());
    EXPECT_FALSE(manager->wantsToStartScanning());
    EXPECT_EQ(bluetooth.calls(), (std::vector<std::string>{"power on", "pairable on", "scan on", "connectable on",
                                                           "reset scanning", "scan 32", "discoverable on"}));

    manager->stopScanningForBluetoothDevices();
    // Skips the seven calls checked above, leaving those made by stopping.
    std::vector<std::string> after(bluetooth.calls().begin() + 7, bluetooth.calls().end());
    EXPECT_EQ(after, (std::vector<std::string>{"pairable off", "scan off", "connectable off", "discoverable off",
                                               "reset scanning"}));
}
