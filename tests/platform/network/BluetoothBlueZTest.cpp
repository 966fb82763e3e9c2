#include "platform/bluetooth/BlueZBluetoothService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/BluetoothEvents.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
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

// A pairing BlueZ holds (it waits for the PIN the box has not shown) and a connect behind it,
// open when the service is destroyed: each completes once, from the main loop after the service
// has gone, and lets go of what it holds.
TEST(BluetoothBlueZ, APairingOrConnectStillOpenWhenTheServiceGoesEndsCancelledOnce) {
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "bluez5", "org.bluez");
    mock.gdbusCall("/", "org.bluez.Mock.AddAdapter", {"hci0", "vimmera"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", kKB1, "KB1"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", "AA:00:00:00:00:02", "KB2"});
    struct Row {
        const char* name;
        bool timeOutDue;     // their time-outs have come, the timers not yet run
        bool repliesOnTheirWay;  // BlueZ has answered both, the main loop not yet run
        std::string expected;
    } rows[] = {{"held", false, false, pf::kBluetoothErrorCancelled},
                {"replies on their way", false, true, pf::kBluetoothErrorCancelled},
                {"time-out due", true, false, "timed out"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = pf::ManualClock::install();
        auto service = std::make_unique<pf::BlueZBluetoothService>();
        ASSERT_TRUE(service->isAvailable());
        vtest::BluetoothEvents events;
        // The daemon answers nothing else while it waits for the agent's PIN.
        mock.gdbusCall(kKB1Path, "org.freedesktop.DBus.Mock.AddMethod",
                       {"org.bluez.Device1", "Pair", "", "",
                        "self.pin = dbus.SystemBus().get_object('" + service->busName() +
                            "', '/org/vimmera/bluetooth/agent')"
                            ".RequestPinCode(dbus.ObjectPath('" + kKB1Path + "'), dbus_interface='org.bluez.Agent1')"});
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watched = held;
        // Held by the completions, which may run after an assertion has left the test.
        auto pairs = std::make_shared<std::vector<std::string>>(), connects = std::make_shared<std::vector<std::string>>();
        service->pair(kKB1, [pairs, held](const std::string& error) { pairs->push_back(error); });
        service->connect("AA:00:00:00:00:02", [connects, held](const std::string& error) { connects->push_back(error); });
        held.reset();
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return events.count("PINRequestedNotification KB1") == 1; }));
        pf::RunLoop::main()->runOnce(0);
        ASSERT_TRUE(pairs->empty());
        ASSERT_TRUE(connects->empty());
        if (row.timeOutDue) clock->advance(31);
        if (row.repliesOnTheirWay) {
            service->setPINForDevice(kKB1, "4821");
            // Answered only once the daemon has answered the pairing and the connect queued before it.
            mock.gdbusCall("/org/bluez/hci0", "org.freedesktop.DBus.Properties.Get", {"org.bluez.Adapter1", "Powered"});
        }
        service.reset();
        EXPECT_TRUE(pairs->empty() && connects->empty()) << "never inside the service's own end";
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !pairs->empty() && !connects->empty(); }));
        clock->advance(60);  // a time-out after the outcome changes nothing
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        EXPECT_EQ(*pairs, std::vector<std::string>{row.expected});
        EXPECT_EQ(*connects, std::vector<std::string>{row.expected});
        EXPECT_TRUE(watched.expired()) << "the completions are let go once they have run";
        pf::Clock::setCurrent(nullptr);
    }
}

// The adapter's discovery and what its known devices are or do, as BlueZ signals them, each
// announced once per change. After each step a marker device is renamed: its announcement comes
// after every signal of the step, the daemon sending them in order.
TEST(BluetoothBlueZ, ChangesOfDevicesAndOfDiscoveryAreAnnouncedOncePerChange) {
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "bluez5", "org.bluez");
    mock.gdbusCall("/", "org.bluez.Mock.AddAdapter", {"hci0", "vimmera"});
    // The mock's discovery reads a filter its adapter lacks until one is set: it would fail
    // before telling that it started.
    mock.gdbusCall("/org/bluez/hci0", "org.bluez.Adapter1.SetDiscoveryFilter", {"@a{sv} {}"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", kKB1, "KB1"});
    mock.gdbusCall("/", "org.bluez.Mock.AddDevice", {"hci0", "AA:00:00:00:00:09", "Marker"});
    pf::BlueZBluetoothService service;
    ASSERT_TRUE(service.isAvailable());
    auto update = [&](const char* path, const std::string& properties) {
        mock.gdbusCall(path, "org.freedesktop.DBus.Mock.UpdateProperties", {"org.bluez.Device1", properties});
    };
    auto typeOfKB1 = [&] {
        for (const auto& list : {service.discoveredDevices(), service.pairedDevices()})
            for (const auto& device : list)
                if (device.address == kKB1) return device.deviceType;
        return -1;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> expected;
        std::function<bool()> holds;  // what the service tells afterwards
    } steps[] = {
        {"discovery starts", [&] { mock.gdbusCall("/org/bluez/hci0", "org.bluez.Adapter1.StartDiscovery", {}); },
         {"DiscoveryStateChangedNotification"}, [&] { return service.isScanning(); }},
        {"and stops", [&] { mock.gdbusCall("/org/bluez/hci0", "org.bluez.Adapter1.StopDiscovery", {}); },
         {"DiscoveryStateChangedNotification", "DiscoveryStoppedNotification"}, [&] { return !service.isScanning(); }},
        {"its class is learned", [&] { update(kKB1Path, "{'Class': <uint32 1344>}"); },
         {"DeviceUpdatedNotification KB1"}, [&] { return typeOfKB1() == pf::kBluetoothDeviceTypeKeyboard; }},
        {"it is renamed", [&] { update(kKB1Path, "{'Alias': <'Desk'>}"); }, {"DeviceUpdatedNotification Desk"}, nullptr},
        {"told again", [&] { update(kKB1Path, "{'Alias': <'Desk'>, 'RSSI': <int16 -40>}"); }, {}, nullptr},
        {"it connects by itself", [&] { mock.gdbusCall("/", "org.bluez.Mock.ConnectDevice", {"hci0", kKB1}); },
         {"DeviceChangedNotification Desk"}, nullptr},
        // The daemon's own pairing names it a phone, which changes what it is too.
        {"it is paired", [&] { mock.gdbusCall("/", "org.bluez.Mock.PairDevice", {"hci0", kKB1, "1344"}); },
         {"DeviceUpdatedNotification Desk", "DeviceChangedNotification Desk"}, nullptr},
        {"it drops its bond", [&] { update(kKB1Path, "{'Paired': <false>}"); },
         {"DeviceChangedNotification Desk", "DeviceUnpairedNotification Desk"}, nullptr},
    };
    int marker = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        vtest::BluetoothEvents events(vtest::BluetoothEvents::changes());
        step.act();
        const std::string name = "M" + std::to_string(++marker);
        update("/org/bluez/hci0/dev_AA_00_00_00_00_09", "{'Alias': <'" + name + "'>}");
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !events.lines.empty() && events.lines.back() == "DeviceUpdatedNotification " + name; }));
        events.lines.pop_back();
        EXPECT_EQ(events.lines, step.expected);
        if (step.holds) {
            EXPECT_TRUE(step.holds());
        }
    }
    EXPECT_TRUE(service.pairedDevices().empty());
}

}  // namespace
