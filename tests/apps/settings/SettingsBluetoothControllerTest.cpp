/*
 * Drives the Bluetooth settings screen against an in-memory service and checks both what its rows
 * show and which requests reach the service. The fixture makes its own service the shared one,
 * pushes the screen onto the controller stack, and reads rows either from the screen's item method
 * or from the list's visible rows. A power change takes effect only on a later pass of the main
 * loop, so the tests settle the UI between acting and checking. Some tests put in a service or
 * random source of their own and take it out again before the locals it uses go out of scope.
 */
#include "apps/settings/SettingsBluetoothController.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/network/InMemoryNetworkConfigurationStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "apps/settings/KRXPINController.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The service tells devices apart by address: updating kKB1 under a new name renames its row
// instead of adding a second one.
constexpr const char* kKB1 = "AA:00:00:00:00:01";
constexpr const char* kKB2 = "AA:00:00:00:00:02";
constexpr const char* kKB3 = "AA:00:00:00:00:03";

pf::BluetoothDevice keyboard(const char* address, const char* name, bool paired = false, bool connected = false) {
    // The five initialisers leave deviceType at its default, so the keyboard type is set
    // separately. The screen lists keyboards only: a device added with neither the type text nor
    // this field stays out of the list.
    pf::BluetoothDevice device{address, name, "keyboard", paired, connected};
    device.deviceType = pf::kBluetoothDeviceTypeKeyboard;
    return device;
}

// Expected texts come from the same string lookup the program uses, so the tests compare keys'
// texts and hold no wording of their own.
std::string T(const char* key) { return GXLocalizedStringManager::applicationLocalizedStringForKeyInFile(key, std::nullopt); }

class SettingsBluetoothTest : public vtest::SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        // The screen is made without arguments and takes the service from this shared pointer, so
        // the pointer has to be set before open().
        pf::BluetoothService::setShared(&bluetooth);
        // A plain controller at the bottom of the stack gives the screen something to return to
        // when a test pops it.
        ui().pushController(pf::make<GXViewController>());
        ui().settle();
    }
    void TearDown() override {
        // The test's reference goes and the loop settles while the service is still shared, so
        // whatever the screen does on its way out still finds it. Left to member destruction, this
        // would happen after the pointer is already null.
        screen = nullptr;
        ui().settle();
        pf::BluetoothService::setShared(nullptr);
        SettingsViewTest::TearDown();
    }
    void powerOn() {
        // The service reports "changing" until the main loop runs, so without the settling a test
        // would start with the radio not yet on.
        bluetooth.setPowered(true);
        ui().settle();
    }
    void open() {
        // Both the stack and this member hold the controller. A test that wants it gone has to pop
        // it and clear the member.
        screen = pf::make<SettingsBluetoothController>();
        ui().pushController(screen);
        ui().settle();
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Has the screen build the item afresh, so the result shows the screen's present state even if
    // the list has not redrawn; shown() reads the drawn row instead. An empty answer becomes null.
    pf::Ref<GXMenuItem> item(int32_t section, int32_t row) {
        auto made = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    std::vector<std::string> deviceNames() {
        std::vector<std::string> names;
        for (const auto& device : screen->devicesInDisplayOrder()) names.push_back(device.name);
        return names;
    }
    // A name that is not listed gives the row just past the end, for example 3 with three devices,
    // and not -1.
    int32_t rowOf(const std::string& name) {
        auto names = deviceNames();
        return int32_t(std::find(names.begin(), names.end(), name) - names.begin());
    }
    void select(int32_t section, int32_t row) {
        // Calls the list's delegate method directly, so no focus has to be moved to the row first.
        // The settling lets a controller pushed by the choice reach the top of the stack.
        screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(section, row).get());
        ui().settle();
    }
    // Gives null when the top controller is of another class. Within this template T is the type
    // parameter and hides the string lookup T().
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(ui().stack().peekController());
    }
    // Counts exact matches in the log since the service was made, so "scan on" does not count
    // "scan 32". It reads the fixture's service only; tests with a service of their own count in
    // that one's log.
    size_t countCalls(const std::string& call) {
        return size_t(std::count(bluetooth.calls().begin(), bluetooth.calls().end(), call));
    }
    // What the list shows now: the device's name and state, or row 0's state; empty for no row.
    std::string shown(int32_t section, int32_t row) {
        // A row the list has not been told to reload still gives its old text here, which is what
        // the tests of live updates rely on.
        auto* shownItem = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(section, row)));
        if (!shownItem) return "";
        if (section == 0) return shownItem->rightJustifiedText();
        return shownItem->detailedText() + " " + shownItem->rightJustifiedText();
    }
    // Counts from the first option, which has the focus when a dialog opens: 0 presses Select at
    // once, 1 presses Down once before it.
    void chooseOption(int option) {
        for (int i = 0; i < option; ++i) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }

    // Declared before screen and so destroyed after it, since members go in reverse order.
    pf::InMemoryBluetoothService bluetooth;
    pf::Ref<SettingsBluetoothController> screen;
};

TEST_F(SettingsBluetoothTest, OpeningWithTheRadioOnMakesTheBoxFindableAndScans) {
    powerOn();
    open();
    // Each request is expected exactly once, so a scan started twice by opening fails the test
    // just as a missing one does.
    for (const char* call : {"pairable on", "scan on", "connectable on", "discoverable on", "reset scanning", "scan 32"})
        EXPECT_EQ(countCalls(call), 1u) << call;
    EXPECT_TRUE(screen->scanTimerRunning());
    EXPECT_EQ(item(0, 0)->rightJustifiedText(), T("WQUSettingsBluetoothSearching"));
    EXPECT_NE(item(0, 0)->spinner(), nullptr);
    // Heights depend on the section: 52 for the power row and 75 for a device row, both scaled to
    // the screen. The second is answered although no device is listed yet.
    EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(), *pf::IndexPath::make(0, 0)), GXScaleHeightToScreen(52));
    EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(), *pf::IndexPath::make(1, 0)), GXScaleHeightToScreen(75));

    // The search lasts its timer's 10000 s (the settling above used a few), then stops. The clock
    // jumps there: the harness's own advance would stop at every frame on the way.
    auto* clock = dynamic_cast<pf::ManualClock*>(pf::Clock::current().get());
    ASSERT_NE(clock, nullptr);
    // 9950 s plus the few used by settling stays below 10000, and the further 60 s passes it: 9950
    // + 60 = 10010. Both sides of the limit are checked this way.
    clock->advance(9950);
    ui().settle();
    EXPECT_TRUE(bluetooth.isScanning());
    clock->advance(60);
    ui().settle();
    EXPECT_FALSE(screen->scanTimerRunning());
    EXPECT_FALSE(bluetooth.isScanning());
    EXPECT_EQ(countCalls("scan off"), 1u);

    // Leaving switches it all off again.
    ui().stack().popController();
    screen = nullptr;
    ui().settle();
    for (const char* call : {"pairable off", "discoverable off"}) EXPECT_EQ(countCalls(call), 1u) << call;
    // The first "scan off" came from the timer's end. Leaving asks once more although the scan has
    // already stopped, which makes two.
    EXPECT_EQ(countCalls("scan off"), 2u);
}

TEST_F(SettingsBluetoothTest, TheRadioSwitchesOnFromThePowerRowAndThenSearches) {
    // The fixture leaves the radio off, so the screen opens in its off state and must not ask for
    // a scan.
    open();
    EXPECT_EQ(item(0, 0)->rightJustifiedText(), T("WQUSettingsBluetoothOff"));
    EXPECT_EQ(countCalls("scan 32"), 0u);
    // The power row acts as a switch: chosen while the radio is off it turns it on, and chosen
    // again below it turns it off.
    select(0, 0);
    EXPECT_EQ(countCalls("power on"), 1u);
    EXPECT_EQ(bluetooth.powerState(), pf::kBluetoothPowerOn);
    EXPECT_EQ(countCalls("scan 32"), 1u);
    EXPECT_EQ(item(0, 0)->rightJustifiedText(), T("WQUSettingsBluetoothSearching"));

    // Off again: found keyboards go, the scan timer stops.
    bluetooth.addNearbyDevice(keyboard(kKB3, "Found"));
    // Nothing is settled in between: a found device is in the screen's order as soon as the
    // service reports it.
    EXPECT_EQ(deviceNames(), std::vector<std::string>{"Found"});
    select(0, 0);
    EXPECT_EQ(bluetooth.powerState(), pf::kBluetoothPowerOff);
    EXPECT_TRUE(deviceNames().empty());
    EXPECT_FALSE(screen->scanTimerRunning());
    EXPECT_EQ(item(0, 0)->rightJustifiedText(), T("WQUSettingsBluetoothOff"));
}

TEST_F(SettingsBluetoothTest, ThePowerRowRefusesWhileThePowerIsChanging) {
    // Made before the row is chosen, so that the refusal's sound is recorded.
    SoundRecorder sounds;
    open();
    bluetooth.setPowered(true);  // changing until the main loop's next pass
    ASSERT_EQ(bluetooth.powerState(), pf::kBluetoothPowerChanging);
    EXPECT_NE(item(0, 0)->spinner(), nullptr);
    EXPECT_EQ(item(0, 0)->rightJustifiedText(), "");
    // Called directly and not through select(), so the loop is not settled before the sound and
    // the request count are checked.
    screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(0, 0).get());
    // Comparing the whole list also shows that no other sound was played up to then.
    EXPECT_EQ(sounds.waitFor(1), std::vector<uint32_t>{SoundRecorder::idOf(17)});
    // setPowered() is logged as "power on" as well, so a count of 1 means the row added none.
    EXPECT_EQ(countCalls("power on"), 1u) << "only the test's own request";
    ui().settle();
    EXPECT_EQ(bluetooth.powerState(), pf::kBluetoothPowerOn);
}

TEST_F(SettingsBluetoothTest, ConnectedDevicesComeFirstThenPairedThenFoundEachOnce) {
    bluetooth.addNearbyDevice(keyboard(kKB1, "Alpha", true, false));
    bluetooth.addNearbyDevice(keyboard(kKB2, "Zulu", true, true));
    // With the radio off nothing is asked to connect: the connected one leads despite its name.
    open();
    // The connected group comes before the merely paired one; by name alone Alpha would lead.
    EXPECT_EQ(deviceNames(), (std::vector<std::string>{"Zulu", "Alpha"}));
    EXPECT_EQ(countCalls(std::string("connect ") + kKB1), 0u);

    // The radio comes on: the paired Alpha is asked to connect once, and a found keyboard follows.
    select(0, 0);
    bluetooth.addNearbyDevice(keyboard(kKB3, "Beta"));
    ui().settle();
    EXPECT_EQ(countCalls(std::string("connect ") + kKB1), 1u);
    // Alpha has connected by now, so it shares the first group with Zulu and goes ahead of it by
    // name. Beta is only found and stays last, although its name falls between the two.
    EXPECT_EQ(deviceNames(), (std::vector<std::string>{"Alpha", "Zulu", "Beta"}));
    struct Case {
        const char* name;
        std::string rightText;
    };
    const Case cases[] = {{"Alpha", T("WQUSettingsBluetoothDeviceConnected")},
                          {"Zulu", T("WQUSettingsBluetoothDeviceConnected")},
                          {"Beta", T("WQUSettingsBluetoothDeviceNotPaired")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are looked up by name, so this loop checks the texts independently of the order
        // checked above.
        auto row = item(1, rowOf(c.name));
        ASSERT_TRUE(row);
        // A device row's main text is its kind. The name is in the detailed text and the state
        // stands at the right.
        EXPECT_EQ(row->text(), T("WQUSettingsBluetoothKeyboard"));
        EXPECT_EQ(row->detailedText(), c.name);
        EXPECT_EQ(row->rightJustifiedText(), c.rightText);
    }
    // Three devices fill rows 0 to 2, so 3 is the first row without one.
    EXPECT_FALSE(item(1, 3)) << "a row beyond the list has no item";
}

TEST_F(SettingsBluetoothTest, APINRequestBeforeTheUserChoseIsAnsweredWhenChosen) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard(kKB3, "Desk"));
    // With a PIN expected, connecting to this device makes the service ask for one.
    bluetooth.setExpectedPIN(kKB3, "0000");
    open();
    // The keyboard asks for a PIN on its own: no PIN screen yet.
    pf::BluetoothDevice desk = keyboard(kKB3, "Desk");
    bluetooth.connect(kKB3, [](const std::string&) {});
    ui().settle();
    // A request the user did not start must not cover the screen; it waits until the user chooses
    // the device.
    EXPECT_EQ(top<SettingsBluetoothController>(), screen.get());
    // Taken after the test's own connect, so the comparison below shows whether choosing the row
    // sends another.
    const size_t connects = countCalls(std::string("connect ") + kKB3);

    // The request is already waiting, so the choice answers it with a new code and shows that
    // code, with no second connect.
    select(1, rowOf("Desk"));
    auto* pin = top<KRXPINController>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(countCalls(std::string("connect ") + kKB3), connects) << "no new connect";
    // Four characters is the length of a generated PIN; a passkey is shown on six places instead.
    const std::string code = pin->pinView()->initialPINCode();
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(pin->pinView()->prompt(), pf::format(T("WQUSettingsBluetoothKeyboardPairingAction"), "Desk"));

    // The user types the shown code on the keyboard: it pairs, the PIN screen goes.
    EXPECT_TRUE(bluetooth.typeOnDevice(kKB3, code));
    ui().settle();
    EXPECT_EQ(top<SettingsBluetoothController>(), screen.get());
    // Besides leaving the stack, the PIN screen must be let go by the settings screen, or a later
    // pairing would find the old one still set.
    EXPECT_EQ(screen->pairingController(), nullptr);
}

TEST_F(SettingsBluetoothTest, AWrongCodeShowsThePairingFailedDialogAndOKLeavesBoth) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard(kKB3, "Desk"));
    bluetooth.setExpectedPIN(kKB3, "0000");
    open();
    select(1, rowOf("Desk"));
    auto* pin = top<KRXPINController>();
    ASSERT_NE(pin, nullptr);
    // The shown code with a 9 added has five characters, so it is wrong whichever digits were
    // drawn. The result is true for a wrong code as well as for a right one, so the outcome has to
    // be read from the UI.
    EXPECT_TRUE(bluetooth.typeOnDevice(kKB3, pin->pinView()->initialPINCode() + "9"));
    ui().settle();
    auto* dialog = top<GXOptionDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), T("WQUSettingsBluetoothPairingFailedTitle"));
    // One press on the first option has to close the dialog and the PIN screen beneath it.
    chooseOption(0);
    EXPECT_EQ(top<SettingsBluetoothController>(), screen.get());
    EXPECT_EQ(screen->pairingController(), nullptr);
}

TEST_F(SettingsBluetoothTest, GeneratedPINsHaveFourDigitsOneToNine) {
    // Indexed by the digit itself. Entry 0 stays false, and the last loop starts at 1.
    bool seen[10] = {};
    for (int i = 0; i < 400; ++i) {
        // A failed draw becomes an empty text and stops the test at the length check.
        const std::string pin = SettingsBluetoothController::generatePIN().value_or("");
        ASSERT_EQ(pin.size(), 4u);
        for (char c : pin) {
            ASSERT_TRUE(c >= '1' && c <= '9') << pin;
            seen[c - '0'] = true;
        }
    }
    // 1600 uniform draws miss one of nine digits with a chance of about 9 × (8/9)^1600.
    for (int digit = 1; digit < 10; ++digit) EXPECT_TRUE(seen[digit]) << digit;
}

// A random source that fails: each way gives up after a few draws with the source's error, where
// a retry without end would hold the main thread. One that fails for a moment still gives a PIN.
// The source answers after 1000 calls, so a drawing that never gave up would show as a PIN here.
TEST_F(SettingsBluetoothTest, APINIsGivenUpAfterAFewFailedDrawsWithTheSourcesError) {
    // Where the source reports an error, that error is passed on (ENOSYS, EINTR). Where it reports
    // none, the drawing supplies its own: EIO for short reads, EAGAIN for values it keeps
    // rejecting.
    struct Case {
        const char* what;
        int failingCalls;  // before the source works
        ssize_t answer;    // of a failing call
        int error;
        uint32_t value;  // what a call that fills the buffer gives while failing
        // Whether a PIN is expected; if so, the code below is not checked.
        bool pin;
        int64_t code;
    } cases[] = {
        {"no such call", 1000, -1, ENOSYS, 0, false, ENOSYS},
        {"interrupted every time", 1000, -1, EINTR, 0, false, EINTR},
        {"short reads", 1000, 2, 0, 0, false, EIO},
        {"only values the draw rejects", 1000, 4, 0, UINT32_MAX, false, EAGAIN},
        {"interrupted twice", 2, -1, EINTR, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        // Follows the convention of a system read: the number of bytes written, or -1 with errno
        // set. The lambda refers to this round's locals, so it must be taken out before the round
        // ends.
        SettingsBluetoothController::setRandomSourceForTesting([&](void* buffer, size_t length) -> ssize_t {
            // With failingCalls at 2, calls 1 and 2 fail and call 3 is the first to work.
            if (++calls <= c.failingCalls) {
                if (c.answer < 0) {
                    errno = c.error;
                    return -1;
                }
                // The copy is not cut to the answer: in the short-read case the returned 2 alone
                // tells that too little came.
                std::memcpy(buffer, &c.value, std::min(length, sizeof c.value));
                return c.answer;
            }
            // The call's own number serves as the value, so it differs from call to call. The
            // digits made from it do not matter; only the length is checked.
            uint32_t value = uint32_t(calls);
            std::memcpy(buffer, &value, std::min(length, sizeof value));
            return ssize_t(length);
        });
        pf::Ref<pf::Error> error;
        std::optional<std::string> pin = SettingsBluetoothController::generatePIN(&error);
        // Reset before the checks, because a failing ASSERT leaves the test at once and would
        // otherwise leave a source that refers to dead locals.
        SettingsBluetoothController::setRandomSourceForTesting(nullptr);
        EXPECT_EQ(pin.has_value(), c.pin);
        if (c.pin) {
            EXPECT_EQ(pin->size(), 4u);
            continue;
        }
        // The bound holds for the whole PIN, not for each digit, and is far below the 1000 calls
        // after which the source works.
        EXPECT_LE(calls, 10);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), pf::PFPOSIXErrorDomain);
        EXPECT_EQ(error->code(), c.code);
    }
}

// Choosing a keyboard while no PIN can be drawn fails the pairing as a wrong code does: the
// pairing-failed dialog instead of a PIN screen; OK leaves it,
// and once the source works the keyboard pairs. The service's own end of that pairing, coming
// while the dialog is up, brings no second dialog.
TEST_F(SettingsBluetoothTest, ChoosingAKeyboardWhileNoPINCanBeDrawnShowsThePairingFailedDialog) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard(kKB3, "Desk"));
    bluetooth.setExpectedPIN(kKB3, "0000");
    open();
    int calls = 0;
    SettingsBluetoothController::setRandomSourceForTesting([&](void*, size_t) -> ssize_t {
        ++calls;
        errno = ENOSYS;
        return -1;
    });
    // Choosing connects, the service asks for a PIN, and the draw for the answer fails. The source
    // is needed only during this call, so it is reset right after.
    select(1, rowOf("Desk"));
    SettingsBluetoothController::setRandomSourceForTesting(nullptr);
    // Shows that the failure came from the test's source and not from some earlier step.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(screen->pairingController(), nullptr);
    // The pointer is kept to check later that the same dialog is still on top, not a second one
    // with the same title.
    auto* dialog = top<GXOptionDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), T("WQUSettingsBluetoothPairingFailedTitle"));
    ASSERT_NE(dialog->primaryInfoTextControl(), nullptr);
    EXPECT_EQ(dialog->primaryInfoTextControl()->text(),
              pf::format(T("WQUSettingsBluetoothPairingFailedInstructions"), "Desk"));
    // The keyboard's request still waits; its end fails the pairing at the service too.
    EXPECT_TRUE(bluetooth.typeOnDevice(kKB3, "1111"));
    ui().settle();
    EXPECT_EQ(top<GXOptionDialog>(), dialog) << "one failure dialog";
    // Taken with the dialog up, so a smaller count after OK shows that it left the stack and was
    // not merely covered.
    const size_t depth = ui().stack().controllers().size();
    chooseOption(0);
    EXPECT_EQ(top<SettingsBluetoothController>(), screen.get());
    EXPECT_LT(ui().stack().controllers().size(), depth);

    // A failed draw must leave nothing behind that blocks the same keyboard: choosing it again has
    // to start a new pairing.
    select(1, rowOf("Desk"));
    auto* pin = top<KRXPINController>();
    ASSERT_NE(pin, nullptr) << "with the source working again the keyboard gets its PIN";
    EXPECT_EQ(pin->pinView()->initialPINCode().size(), 4u);
}

// The service ends the keyboard's unanswered request later than the user answers the dialog, as a
// failed pairing: that end shows no second dialog.
TEST_F(SettingsBluetoothTest, AKeyboardPairingWithoutAPINEndedByTheServiceAfterOKShowsNoSecondDialog) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard(kKB3, "Desk"));
    bluetooth.setExpectedPIN(kKB3, "0000");
    open();
    SettingsBluetoothController::setRandomSourceForTesting([](void*, size_t) -> ssize_t {
        errno = ENOSYS;
        return -1;
    });
    select(1, rowOf("Desk"));
    SettingsBluetoothController::setRandomSourceForTesting(nullptr);
    ASSERT_NE(top<GXOptionDialog>(), nullptr);
    chooseOption(0);
    ASSERT_EQ(top<SettingsBluetoothController>(), screen.get());
    // Taken after OK, so the late end of the request has to leave the stack exactly as it is. A
    // look at the top alone would miss a controller slipped in beneath.
    const size_t depth = ui().stack().controllers().size();
    EXPECT_TRUE(bluetooth.typeOnDevice(kKB3, "1111"));
    ui().settle();
    EXPECT_EQ(top<SettingsBluetoothController>(), screen.get());
    EXPECT_EQ(ui().stack().controllers().size(), depth);
}

TEST_F(SettingsBluetoothTest, APasskeyIsShownOnSixPlacesAndConfirmingAcceptsIt) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard(kKB3, "Desk"));
    open();
    // Posted straight to the notification center, in place of a service that asks for
    // confirmation. Unlike a PIN request, it brings up the screen without the user choosing the
    // device first.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        pf::kBluetoothPasskeyConfirmationNotification, nullptr,
        pf::Value::dictionary({{"address", kKB3}, {"name", "Desk"}, {"type", "keyboard"}, {"passkey", int64_t(4242)}}));
    ui().settle();
    auto* pin = top<KRXPINController>();
    ASSERT_NE(pin, nullptr);
    // The passkey arrives as a number, which has no leading zeros, so 4242 has to be padded to six
    // digits.
    EXPECT_EQ(pin->pinView()->initialPINCode(), "004242");
    pin->pinVerifiedByUser();
    EXPECT_EQ(countCalls(std::string("accept passkey ") + kKB3), 1u);
}

TEST_F(SettingsBluetoothTest, TheForgetDialogChangesNothingOnOKAndForgetsOnItsSecondOption) {
    // The option's number doubles as the expected count of requests: 0 for OK, 1 for forgetting.
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        // A new service in each round starts with an empty log and a device that is still paired.
        pf::InMemoryBluetoothService fresh;
        pf::BluetoothService::setShared(&fresh);
        fresh.setPowered(true);
        ui().settle();
        fresh.addNearbyDevice(keyboard(kKB2, "Zulu", true, true));
        open();
        select(1, 0);
        auto* dialog = top<GXOptionDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), "Zulu");
        EXPECT_EQ(dialog->options(), (std::vector<std::string>{GXLocalizedString("OK"),
                                                               T("WQUSettingsBluetoothConfirmForgetDevice")}));
        chooseOption(option);
        EXPECT_EQ(top<SettingsBluetoothController>(), screen.get());
        const auto& calls = fresh.calls();
        // Forgetting takes both a disconnect and an unpair; OK must cause neither.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("disconnect ") + kKB2), option);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("unpair ") + kKB2), option);
        EXPECT_EQ(fresh.pairedDevices().size(), option ? 0u : 1u);
        // The screen has to be gone before fresh is destroyed at the end of the round, and the
        // shared pointer goes back to the fixture's service for the same reason.
        ui().stack().popController();
        screen = nullptr;
        ui().settle();
        pf::BluetoothService::setShared(&bluetooth);
    }
}

// The service tells what it learns of a device, and a state change made elsewhere: the shown
// list follows at once.
TEST_F(SettingsBluetoothTest, TheShownListFollowsWhatTheServiceLearnsOfItsDevices) {
    powerOn();
    bluetooth.addNearbyDevice(keyboard(kKB2, "Zulu", true, true));
    open();
    const std::string connected = T("WQUSettingsBluetoothDeviceConnected");
    const std::string notPaired = T("WQUSettingsBluetoothDeviceNotPaired");
    // Found before its class is known: not a keyboard yet, so not listed.
    bluetooth.addNearbyDevice({kKB1, "KB1", "", false, false});
    ui().settle();
    EXPECT_EQ(deviceNames(), std::vector<std::string>{"Zulu"});

    // The steps build on each other, so their order matters. In the last one Zulu loses its place
    // in the connected group, and with both devices unpaired the name decides: Desk, then Zulu.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> rows;
    } steps[] = {
        {"it turns out a keyboard", [&] { bluetooth.updateDevice(keyboard(kKB1, "KB1")); },
         {"Zulu " + connected, "KB1 " + notPaired}},
        {"it is renamed", [&] { bluetooth.updateDevice(keyboard(kKB1, "Desk")); },
         {"Zulu " + connected, "Desk " + notPaired}},
        {"Zulu drops its bond", [&] { bluetooth.dropPairing(kKB2); }, {"Desk " + notPaired, "Zulu " + notPaired}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ui().settle();
        std::vector<std::string> rows;
        // A device row gives at least the space between its two texts, so an empty text can only
        // mean that there is no such row.
        for (int32_t row = 0; !shown(1, row).empty(); ++row) rows.push_back(shown(1, row));
        EXPECT_EQ(rows, step.rows);
    }
    EXPECT_EQ(countCalls(std::string("disconnect ") + kKB2), 1u) << "a device that lost its bond is disconnected";
}

// Row 0 tells whether a scan runs, also when another program ends or starts it.
TEST_F(SettingsBluetoothTest, ThePowerRowFollowsTheDiscovery) {
    powerOn();
    open();
    EXPECT_EQ(shown(0, 0), T("WQUSettingsBluetoothSearching"));
    // Opening has already started the scan, so it is stopped first; that way both steps are real
    // changes.
    for (bool scanning : {false, true}) {
        SCOPED_TRACE(scanning);
        bluetooth.setScanning(scanning);
        ui().settle();
        EXPECT_EQ(shown(0, 0), T(scanning ? "WQUSettingsBluetoothSearching" : "WQUSettingsBluetoothOn"));
    }
}

// Bluetooth and Wi-Fi share the radio: a playing item is paused while the screen is up when the
// box's network is wireless, and gets its own state back on leaving.
TEST_F(SettingsBluetoothTest, AnItemPlayingOverWiFiIsPausedWhileTheScreenIsUp) {
    struct Case {
        const char* name;
        bool wireless;
        bool radioOn;
        int32_t state;
        // The states the screen gives the player, in order. Empty means the player was left alone.
        std::vector<int32_t> statesSet;
    } cases[] = {
        {"playing over Wi-Fi", true, true, kGXMediaPlayerStatePlaying,
         {kGXMediaPlayerStatePaused, kGXMediaPlayerStatePlaying}},
        {"fast forward over Wi-Fi", true, true, kGXMediaPlayerStateFastForwardLevel2,
         {kGXMediaPlayerStatePaused, kGXMediaPlayerStateFastForwardLevel2}},
        {"paused over Wi-Fi", true, true, kGXMediaPlayerStatePaused, {}},
        {"playing over Ethernet", false, true, kGXMediaPlayerStatePlaying, {}},
        {"playing over Wi-Fi, the radio off", true, false, kGXMediaPlayerStatePlaying, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::InMemoryNetworkConfigurationStore store;
        store.setInterfaceState(c.wireless ? pf::kNetworkInterfaceWireless : pf::kNetworkInterfaceWired,
                                {c.wireless ? "wlan0" : "eth0", true, "192.0.2.30", "255.255.255.0", "192.0.2.1", {},
                                 "bb:00:00:00:00:01", c.wireless ? "Home" : ""});
        pf::NetworkConfigurationStore::setShared(&store);
        // A new service starts with the radio off, which the last case needs.
        pf::InMemoryBluetoothService fresh;
        pf::BluetoothService::setShared(&fresh);
        if (c.radioOn) {
            fresh.setPowered(true);
            ui().settle();
        }
        OnePlayerManager<ScriptedPlayer> players(pf::make<ScriptedPlayer>());
        // Set directly on the double, so it does not show up in statesSet: the paused case expects
        // an empty list.
        players.player->state = c.state;
        open();
        ui().stack().popController();
        screen = nullptr;
        ui().settle();
        // Read after leaving, so it holds both the pause and the return. Fast forward has to come
        // back at its own level, not as plain playing.
        EXPECT_EQ(players.player->statesSet, c.statesSet);
        pf::BluetoothService::setShared(&bluetooth);
        pf::NetworkConfigurationStore::setShared(nullptr);
    }
}

}  // namespace
