/*
 * Runs the BlueZ service against a mocked system bus and checks how it tells keyboards from other
 * devices and how it handles a PIN request raised while a keyboard connects. The mock's devices
 * are set up first, then the service scans and its notifications are gathered by an observer
 * object. The mock's Connect method calls back into the service's agent, so the main loop has to
 * run for a connect to get anywhere.
 */
#include "platform/bluetooth/BlueZBluetoothService.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// BlueZ forms a device's object path from its address, with underscores for colons, so these paths
// must agree with the addresses given to AddDevice.
constexpr const char* kByClass = "AA:00:00:00:00:01";
constexpr const char* kByClassPath = "/org/bluez/hci0/dev_AA_00_00_00_00_01";
constexpr const char* kByIconPath = "/org/bluez/hci0/dev_AA_00_00_00_00_02";
constexpr const char* kMousePath = "/org/bluez/hci0/dev_AA_00_00_00_00_03";

// Each notification of the keyboard's pairing, and each discovered device's type by name.
class KeyboardEvents {
public:
    KeyboardEvents() {
        for (const char* name : {pf::kBluetoothDeviceDiscoveredNotification, pf::kBluetoothPINRequestedNotification,
                                 pf::kBluetoothPINPairingSucceededNotification, pf::kBluetoothPINPairingFailedNotification}) {
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* note) {
                    // Discoveries go into a map, so a repeated one overwrites its entry and only
                    // the number of different names can be awaited. Other notifications keep their
                    // order, less the first 11 characters of the name, as in
                    // "PINRequestedNotification ByClass".
                    const auto& info = note->userInfo();
                    std::string device = info.objectForKey("name").stringValue();
                    if (note->name() == pf::kBluetoothDeviceDiscoveredNotification)
                        types[device] = int(info.objectForKey("deviceType").intValue(-1));
                    else
                        lines.push_back(note->name().substr(11) + " " + device);
                }));
        }
    }
    // The blocks capture this, so they must be removed before the object goes.
    ~KeyboardEvents() {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    std::map<std::string, int> types;
    std::vector<std::string> lines;

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
};

// A keyboard by its class of device (peripheral, keyboard bit), one by its icon, and a mouse;
// the first pairs as it connects, asking for the PIN the box shows only after it asked.
TEST(BluetoothBlueZ, KeyboardsAreType24AndTheirPINRequestWaitsForTheShownPIN) {
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "bluez5", "org.bluez");
    mock.gdbusCall("/", "org.bluez.Mock.AddAdapter", {"hci0", "vimmera"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", kByClass, "ByClass"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", "AA:00:00:00:00:02", "ByIcon"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", "AA:00:00:00:00:03", "Mouse"});
    // In 0x540 the 0x500 part is the major class, peripheral, and 0x40 is the keyboard bit. The
    // mouse's 0x580 shares the major class and has the pointing bit instead, so the major class
    // alone must not make a keyboard.
    mock.gdbusCall(kByClassPath, "org.freedesktop.DBus.Mock.UpdateProperties",
                   {"org.bluez.Device1", "{'Class': <uint32 1344>}"});  // 0x540
    mock.gdbusCall(kByIconPath, "org.freedesktop.DBus.Mock.UpdateProperties",
                   {"org.bluez.Device1", "{'Icon': <'input-keyboard'>}"});
    mock.gdbusCall(kMousePath, "org.freedesktop.DBus.Mock.UpdateProperties",
                   {"org.bluez.Device1", "{'Class': <uint32 1408>, 'Icon': <'input-mouse'>}"});  // 0x580

    pf::BlueZBluetoothService service;
    ASSERT_TRUE(service.isAvailable());
    KeyboardEvents events;
    service.setScanning(true);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return events.types.size() == 3; }));
    EXPECT_EQ(events.types, (std::map<std::string, int>{{"ByClass", pf::kBluetoothDeviceTypeKeyboard},
                                                        {"ByIcon", pf::kBluetoothDeviceTypeKeyboard},
                                                        {"Mouse", pf::kBluetoothDeviceTypeUnknown}}));

    // A scan after a reset announces them again; one running on does not.
    service.resetDeviceScanning();
    service.scanForConnectableDevices(32);
    // Drops whatever was announced up to here, so the three awaited below come from the scan that
    // starts after the stop.
    events.types.clear();
    service.setScanning(false);
    service.scanForConnectableDevices(32);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return events.types.size() == 3; }));

    std::string agent = service.busName();
    // This Python body runs inside the mock and blocks in RequestPinCode until the agent answers,
    // so no other mock call belongs between connect and setPINForDevice. It sets Paired directly
    // in its table and emits no signal for it.
    mock.gdbusCall(kByClassPath, "org.freedesktop.DBus.Mock.AddMethod",
                   {"org.bluez.Device1", "Connect", "", "",
                    "pin = dbus.SystemBus().get_object('" + agent + "', '/org/vimmera/bluetooth/agent')"
                    ".RequestPinCode(dbus.ObjectPath('" + kByClassPath + "'), dbus_interface='org.bluez.Agent1')\n"
                    "if pin != '0042': raise dbus.exceptions.DBusException('wrong PIN', name='org.bluez.Error.AuthenticationFailed')\n"
                    "self.props['org.bluez.Device1']['Paired'] = dbus.Boolean(True, variant_level=1)"});
    // No value means not completed yet, an empty string means success, and other text is the
    // error.
    std::optional<std::string> connected;
    service.connect(kByClass, [&](const std::string& error) { connected = error; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !events.lines.empty(); }));
    EXPECT_EQ(events.lines, std::vector<std::string>{"PINRequestedNotification ByClass"});
    EXPECT_FALSE(connected) << "the request waits for the PIN";
    service.setPINForDevice(kByClass, "0042");
    // Waits for both the completion and the notification, so that their order does not matter.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return connected.has_value() && events.lines.size() == 2; }));
    EXPECT_EQ(*connected, "");
    EXPECT_EQ(events.lines.back(), "PINPairingSucceededNotification ByClass");

    // The PIN was used: a second request of the same keyboard, pairing again, waits anew and a
    // wrong one fails the pairing.
    mock.gdbusCall(kByClassPath, "org.freedesktop.DBus.Mock.UpdateProperties",
                   {"org.bluez.Device1", "{'Paired': <false>}"});
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.pairedDevices().empty(); }));
    // Otherwise the old result could satisfy the wait below before the second connect has
    // completed.
    connected.reset();
    service.connect(kByClass, [&](const std::string& error) { connected = error; });
    // A third line means the agent asked again; had 0042 been kept, the mock would have accepted
    // it at once.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return events.lines.size() == 3; }));
    service.setPINForDevice(kByClass, "9999");
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return connected.has_value() && events.lines.size() == 4; }));
    EXPECT_NE(*connected, "");
    EXPECT_EQ(events.lines.back(), "PINPairingFailedNotification ByClass");
}

}  // namespace
