#include "platform/bluetooth/BlueZBluetoothService.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/BluetoothEvents.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr const char* kKB1 = "AA:00:00:00:00:01";
constexpr const char* kKB1Path = "/org/bluez/hci0/dev_AA_00_00_00_00_01";
constexpr const char* kKB2Path = "/org/bluez/hci0/dev_AA_00_00_00_00_02";

TEST(BluetoothBlueZ, PowerDiscoveryAPINForThePairedDeviceOnlyAndUnpairing) {
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "bluez5", "org.bluez");
    ASSERT_NE(mock.gdbusCall("/", "org.bluez.Mock.AddAdapter", {"hci0", "vimmera"}).find("hci0"), std::string::npos);
    pf::BlueZBluetoothService service;
    ASSERT_TRUE(service.isAvailable());
    EXPECT_NE(mock.calls().find("RegisterAgent \"/org/vimmera/bluetooth/agent\""), std::string::npos) << mock.calls();
    vtest::BluetoothEvents events;

    service.setPowered(false);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.powerState() == pf::kBluetoothPowerOff; }));
    events.lines.clear();
    service.setPowered(true);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.powerState() == pf::kBluetoothPowerOn; }));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"PowerChangedNotification 1", "PowerChangedNotification 2"}));

    service.setScanning(true);
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", kKB1, "KB1"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", "AA:00:00:00:00:02", "KB2"});
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return events.count("DeviceDiscoveredNotification KB2") == 1; }));
    service.setScanning(true);
    EXPECT_EQ(events.count("DeviceDiscoveredNotification KB1"), 1u) << "a device is announced once";

    // BlueZ asks the agent for KB1's PIN while it pairs it, as the daemon does.
    std::string agent = service.busName();
    mock.gdbusCall(kKB1Path, "org.freedesktop.DBus.Mock.AddMethod",
                   {"org.bluez.Device1", "Pair", "", "",
                    "pin = dbus.SystemBus().get_object('" + agent + "', '/org/vimmera/bluetooth/agent')"
                    ".RequestPinCode(dbus.ObjectPath('" + kKB1Path + "'), dbus_interface='org.bluez.Agent1')\n"
                    "self.pin = pin\n"
                    "self.props['org.bluez.Device1']['Paired'] = dbus.Boolean(True, variant_level=1)\n"
                    "self.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', 'sa{sv}as', "
                    "['org.bluez.Device1', {'Paired': dbus.Boolean(True, variant_level=1)}, []])\n"
                    "if pin != '4821': raise dbus.exceptions.DBusException('wrong PIN', name='org.bluez.Error.AuthenticationFailed')"});
    service.setPINForDevice(kKB1, "4821");
    std::optional<std::string> paired;
    service.pair(kKB1, [&](const std::string& error) { paired = error; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return paired.has_value(); }));
    EXPECT_EQ(*paired, "");
    EXPECT_EQ(events.count("PINRequestedNotification KB1"), 1u);
    EXPECT_EQ(events.count("DevicePairedNotification KB1"), 1u);
    ASSERT_EQ(service.pairedDevices().size(), 1u);

    // Another device's request, while nothing pairs it, is refused; so is KB1's again (the PIN
    // was used once).
    for (const char* path : {kKB2Path, kKB1Path}) {
        int status = 0;
        std::string answer;
        std::atomic<bool> answered{false};
        // The agent answers on the main loop, which runs while the call waits.
        std::thread daemon([&] {
            answer = mock.gdbusCall(pf::BlueZBluetoothService::kAgentPath, "org.bluez.Agent1.RequestPinCode",
                                    {std::string("objectpath '") + path + "'"}, &status, agent);
            answered = true;
        });
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return answered.load(); }, 10));
        daemon.join();
        EXPECT_NE(status, 0) << path;
        EXPECT_EQ(answer.find("4821"), std::string::npos) << path;
    }

    EXPECT_EQ(events.count("PINRequestedNotification KB2"), 1u) << "the agent heard it and said no";
    EXPECT_EQ(events.count("PINRequestedNotification KB1"), 2u);

    std::optional<std::string> removed;
    service.unpair(kKB1, [&](const std::string& error) { removed = error; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return removed.has_value() && events.count("DeviceRemovedNotification KB1") == 1; }));
    EXPECT_EQ(*removed, "");
    EXPECT_NE(mock.calls().find("RemoveDevice \"" + std::string(kKB1Path) + "\""), std::string::npos) << mock.calls();
}

}  // namespace
