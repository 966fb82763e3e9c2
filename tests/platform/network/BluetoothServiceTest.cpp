#include "platform/bluetooth/InMemoryBluetoothService.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/net/BluetoothEvents.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

namespace {

TEST(BluetoothService, PowerDiscoveryPairingWithThePINAndUnpairing) {
    pf::InMemoryBluetoothService service;
    vtest::BluetoothEvents events;
    service.setPowered(true);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.powerState() == pf::kBluetoothPowerOn; }));

    service.addNearbyDevice({"AA:00:00:00:00:01", "KB1", "keyboard", false, false});
    service.addNearbyDevice({"AA:00:00:00:00:02", "KB2", "keyboard", false, false});
    service.setExpectedPIN("AA:00:00:00:00:01", "1234");
    service.setExpectedPIN("AA:00:00:00:00:02", "9999");
    service.setScanning(true);
    service.setScanning(true);  // a second scan announces nobody again

    service.setPINForDevice("AA:00:00:00:00:01", "1234");
    std::vector<std::string> results;
    service.pair("AA:00:00:00:00:01", [&](const std::string& error) { results.push_back("KB1 " + error); });
    // KB2's request meets no PIN: the one set for KB1 was used and forgotten.
    service.pair("AA:00:00:00:00:02", [&](const std::string& error) { results.push_back("KB2 " + error); });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<std::string>{"KB1 ", "KB2 authentication failed"}));
    ASSERT_EQ(service.pairedDevices().size(), 1u);

    service.unpair("AA:00:00:00:00:01", [&](const std::string& error) { results.push_back("unpair " + error); });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"PowerChangedNotification 1", "PowerChangedNotification 2",
                                                      "DeviceDiscoveredNotification KB1",
                                                      "DeviceDiscoveredNotification KB2", "PINRequestedNotification KB1",
                                                      "DevicePairedNotification KB1", "PINRequestedNotification KB2",
                                                      "PairingFailedNotification KB2", "DeviceRemovedNotification KB1"}));
    for (const auto& line : service.calls()) EXPECT_EQ(line.find("1234"), std::string::npos) << "no PIN in the log";
}

}  // namespace
