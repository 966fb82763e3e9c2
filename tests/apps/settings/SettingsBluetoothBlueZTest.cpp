#include "apps/settings/KRXPINController.h"
#include "apps/settings/SettingsBluetoothController.h"
#include "platform/base/IndexPath.h"
#include "platform/bluetooth/BlueZBluetoothService.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The Bluetooth screen over the BlueZ service, against a BlueZ-shaped daemon on a private bus:
// what the screen asks of the adapter, what the daemon's signals make it show, and pairing
// through the service's agent as the daemon calls it.
namespace {

constexpr const char* kDesk = "AA:00:00:00:00:01";
constexpr const char* kDeskPath = "/org/bluez/hci0/dev_AA_00_00_00_00_01";
constexpr const char* kZulu = "AA:00:00:00:00:02";
constexpr const char* kAdapterPath = "/org/bluez/hci0";
constexpr const char* kAgent = "/org/vimmera/bluetooth/agent";

std::string T(const char* key) { return GXLocalizedStringManager::applicationLocalizedStringForKeyInFile(key, std::nullopt); }

class SettingsBluetoothBlueZTest : public vtest::SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        VTEST_START_SYSTEM_BUS_MOCK(mock, root().path() + "/dbus", "bluez5", "org.bluez");
        mock.gdbusCall("/", "org.bluez.Mock.AddAdapter", {"hci0", "vimmera"});
        // The mock's discovery reads a filter its adapter lacks until one is set: it would fail
        // before telling that it started.
        mock.gdbusCall("/org/bluez/hci0", "org.bluez.Adapter1.SetDiscoveryFilter", {"@a{sv} {}"});
        service = std::make_unique<pf::BlueZBluetoothService>();
        ASSERT_TRUE(service->isAvailable());
        // The harness's clock moves while the screen's spinners turn: no request may time out
        // because of that.
        service->setTimeout(24 * 3600);
        pf::BluetoothService::setShared(service.get());
        ui().pushController(pf::make<GXViewController>());
        ui().settle();
    }
    void TearDown() override {
        screen = nullptr;
        if (service) {
            ui().settle();
            pf::BluetoothService::setShared(nullptr);
            service.reset();
        }
        SettingsViewTest::TearDown();
    }

    // A keyboard in range, known to the service before the test goes on.
    void addKeyboard(const char* address, const char* name, bool paired, bool connected) {
        mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", address, name});
        std::string path = "/org/bluez/hci0/dev_" + std::string(address);
        for (auto& c : path) c = c == ':' ? '_' : c;
        mock.gdbusCall(path, "org.freedesktop.DBus.Mock.UpdateProperties",
                       {"org.bluez.Device1", std::string("{'Class': <uint32 1344>, 'Paired': <") +
                                                 (paired ? "true" : "false") + ">, 'Connected': <" +
                                                 (connected ? "true" : "false") + ">}"});
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            for (const auto& list : {service->pairedDevices(), service->discoveredDevices()})
                for (const auto& device : list)
                    if (device.address == address)
                        return device.deviceType == pf::kBluetoothDeviceTypeKeyboard && device.paired == paired &&
                               device.connected == connected;
            return false;
        }));
    }
    // The device's Connect as the daemon runs it for an unpaired keyboard: `asks` calls the
    // agent (its answer in `answer`), then the keyboard is paired and connected.
    void connectAsks(const std::string& asks) {
        const std::string agent = "dbus.SystemBus().get_object('" + service->busName() + "', '" + kAgent + "')";
        mock.gdbusCall(kDeskPath, "org.freedesktop.DBus.Mock.AddMethod",
                       {"org.bluez.Device1", "Connect", "", "",
                        "self.answer = str(" + agent + "." + asks + "(dbus.ObjectPath('" + kDeskPath +
                            "')" + (asks == "RequestConfirmation" ? ", dbus.UInt32(4242)" : "") +
                            ", dbus_interface='org.bluez.Agent1'))\n"
                            "self.UpdateProperties('org.bluez.Device1', {'Paired': dbus.Boolean(True), "
                            "'Connected': dbus.Boolean(True)})"});
        mock.gdbusCall(kDeskPath, "org.freedesktop.DBus.Mock.AddMethod",
                       {"org.bluez.Device1", "Answer", "", "s", "ret = self.answer"});
    }
    void open() {
        screen = pf::make<SettingsBluetoothController>();
        ui().pushController(screen);
        ui().settle();
    }
    GXListView& list() { return *screen->menuView()->list(); }
    std::vector<std::string> deviceRows() {
        std::vector<std::string> rows;
        for (const auto& device : screen->devicesInDisplayOrder())
            rows.push_back(device.name + " " +
                           (device.connected ? "connected" : device.paired ? "paired" : "found"));
        return rows;
    }
    // The state row 0 shows.
    std::string powerRow() {
        auto* item = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, 0)));
        return item ? item->rightJustifiedText() : "";
    }
    bool until(const std::function<bool()>& holds) {
        bool held = vtest::runMainLoopUntil(holds);
        ui().settle();
        return held;
    }
    bool screenOnTop() { return ui().stack().peekController() == screen.get(); }
    bool called(const std::string& line) { return mock.calls().find(line) != std::string::npos; }

    vtest::SystemBusMock mock;
    std::unique_ptr<pf::BlueZBluetoothService> service;
    pf::Ref<SettingsBluetoothController> screen;
};

TEST_F(SettingsBluetoothBlueZTest, OpeningMakesTheAdapterFindableAndTheListFollowsTheDaemon) {
    addKeyboard(kZulu, "Zulu", true, false);
    open();
    // Findable and scanning; the paired keyboard is asked to connect, and does.
    for (const char* line : {"Set /org/bluez/hci0 org.bluez.Adapter1.Pairable True",
                             "Set /org/bluez/hci0 org.bluez.Adapter1.Connectable True",
                             "Set /org/bluez/hci0 org.bluez.Adapter1.Discoverable True", "StartDiscovery"})
        EXPECT_TRUE(until([&] { return called(line); })) << line << "\n" << mock.calls();
    ASSERT_TRUE(until([&] { return deviceRows() == std::vector<std::string>{"Zulu connected"}; }));
    EXPECT_EQ(powerRow(), T("WQUSettingsBluetoothSearching")) << "the daemon has told the discovery began";

    // A device found before its class is known is listed once it turns out a keyboard.
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", kDesk, "Desk"});
    ASSERT_TRUE(until([&] { return service->discoveredDevices().size() == 1; }));
    EXPECT_EQ(deviceRows(), std::vector<std::string>{"Zulu connected"});
    mock.gdbusCall(kDeskPath, "org.freedesktop.DBus.Mock.UpdateProperties", {"org.bluez.Device1", "{'Class': <uint32 1344>}"});
    ASSERT_TRUE(until([&] { return deviceRows() == std::vector<std::string>{"Zulu connected", "Desk found"}; }));

    // Zulu goes away by itself; another program ends the discovery.
    mock.gdbusCall("/", "org.bluez.Mock.DisconnectDevice", {"hci0", kZulu});
    ASSERT_TRUE(until([&] { return deviceRows() == std::vector<std::string>{"Zulu paired", "Desk found"}; }));
    mock.gdbusCall(kAdapterPath, "org.bluez.Adapter1.StopDiscovery", {});
    ASSERT_TRUE(until([&] { return !service->isScanning(); }));
    EXPECT_EQ(powerRow(), T("WQUSettingsBluetoothOn"));
}

// The daemon asks the agent for a PIN as the keyboard connects: the screen shows one it drew,
// the daemon is given that one, and the PIN screen goes once the keyboard is paired.
TEST_F(SettingsBluetoothBlueZTest, AChosenKeyboardPairsWithThePINTheScreenShows) {
    addKeyboard(kDesk, "Desk", false, false);
    connectAsks("RequestPinCode");
    open();
    ASSERT_TRUE(until([&] { return deviceRows() == std::vector<std::string>{"Desk found"}; }));
    // The screen observed the request first: its PIN screen is up when this observer runs.
    std::string shownPIN;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kBluetoothPINRequestedNotification, nullptr, nullptr, [&](pf::Notification*) {
            if (auto* pin = dynamic_cast<KRXPINController*>(ui().stack().peekController()))
                shownPIN = pin->pinView()->initialPINCode();
        });
    screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(1, 0).get());
    ASSERT_TRUE(until([&] { return !shownPIN.empty() && screenOnTop() && screen->pairingController() == nullptr; }));
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    ASSERT_EQ(shownPIN.size(), 4u);
    EXPECT_NE(mock.gdbusCall(kDeskPath, "org.bluez.Device1.Answer", {}).find("('" + shownPIN + "',)"), std::string::npos);
    ASSERT_TRUE(until([&] { return deviceRows() == std::vector<std::string>{"Desk connected"}; }));
}

// The daemon asks to confirm a passkey: the screen shows it on six places and Select on the
// remote confirms it; the pairing then completes and the passkey screen goes.
TEST_F(SettingsBluetoothBlueZTest, APasskeyTheDaemonShowsIsConfirmedWithSelect) {
    addKeyboard(kDesk, "Desk", false, false);
    connectAsks("RequestConfirmation");
    open();
    ASSERT_TRUE(until([&] { return deviceRows() == std::vector<std::string>{"Desk found"}; }));
    screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(1, 0).get());
    ASSERT_TRUE(until([&] { return dynamic_cast<KRXPINController*>(ui().stack().peekController()) != nullptr; }));
    auto* pin = dynamic_cast<KRXPINController*>(ui().stack().peekController());
    EXPECT_EQ(pin->pinView()->initialPINCode(), "004242");
    EXPECT_TRUE(service->pairedDevices().empty()) << "nothing is paired before the user confirms";
    ui().press(kGXRemotePlayPauseSelectButton);
    ASSERT_TRUE(until([&] { return screenOnTop() && deviceRows() == std::vector<std::string>{"Desk connected"}; }));
    EXPECT_NE(mock.gdbusCall(kDeskPath, "org.bluez.Device1.Answer", {}).find("('None',)"), std::string::npos)
        << "the confirmation was accepted";
}

// "OK" in the forget dialog leaves the keyboard as it was; its second option disconnects and
// removes it from the adapter.
TEST_F(SettingsBluetoothBlueZTest, ForgettingAKeyboardDisconnectsAndRemovesIt) {
    addKeyboard(kZulu, "Zulu", true, true);
    open();
    ASSERT_TRUE(until([&] { return deviceRows() == std::vector<std::string>{"Zulu connected"}; }));
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(1, 0).get());
        ui().settle();
        ASSERT_NE(dynamic_cast<GXOptionDialog*>(ui().stack().peekController()), nullptr);
        for (int i = 0; i < option; ++i) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_TRUE(screenOnTop());
        if (option == 0) {
            EXPECT_EQ(deviceRows(), std::vector<std::string>{"Zulu connected"});
            EXPECT_FALSE(called("Disconnect")) << mock.calls();
        }
    }
    ASSERT_TRUE(until([&] { return deviceRows().empty(); }));
    EXPECT_TRUE(called("Disconnect")) << mock.calls();
    EXPECT_TRUE(called("RemoveDevice \"/org/bluez/hci0/dev_AA_00_00_00_00_02\"")) << mock.calls();
    EXPECT_TRUE(service->pairedDevices().empty());
}

}  // namespace
