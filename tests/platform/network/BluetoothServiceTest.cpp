/*
 * Tests the in-memory Bluetooth service: power, discovery, pairing with a PIN, time-outs, and what
 * becomes of requests still open when the service is destroyed. Requests report through
 * completions and state changes through notifications, both compared as lists of text so that
 * order and repeats show. Much of the work is queued on the main loop, so the tests run it until a
 * condition holds or nothing is left. Those on time-outs install a manual clock and take it out
 * again at the end.
 */
#include "platform/bluetooth/InMemoryBluetoothService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/net/BluetoothEvents.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(BluetoothService, PowerDiscoveryPairingWithThePINAndUnpairing) {
    pf::InMemoryBluetoothService service;
    vtest::BluetoothEvents events;
    service.setPowered(true);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.powerState() == pf::kBluetoothPowerOn; }));

    service.addNearbyDevice({"AA:00:00:00:00:01", "KB1", "keyboard", false, false});
    service.addNearbyDevice({"AA:00:00:00:00:02", "KB2", "keyboard", false, false});
    // The expected PIN is the one the device accepts; setPINForDevice below is the one the
    // service's side offers. KB1 has both and they match, while KB2 is never offered its 9999,
    // which gives the authentication failure.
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
    // The text after the name is the error, so "KB1 " with nothing behind it is a success.
    EXPECT_EQ(results, (std::vector<std::string>{"KB1 ", "KB2 authentication failed"}));
    ASSERT_EQ(service.pairedDevices().size(), 1u);

    service.unpair("AA:00:00:00:00:01", [&](const std::string& error) { results.push_back("unpair " + error); });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return results.size() == 3; }));
    // The whole sequence is compared: each device is discovered once despite two scans, and KB1 is
    // paired before KB2's request is raised. KB2 still raises a request although no PIN is set for
    // it.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"PowerChangedNotification 1", "PowerChangedNotification 2",
                                                      "DeviceDiscoveredNotification KB1",
                                                      "DeviceDiscoveredNotification KB2", "PINRequestedNotification KB1",
                                                      "DevicePairedNotification KB1", "PINRequestedNotification KB2",
                                                      "PairingFailedNotification KB2", "DeviceRemovedNotification KB1"}));
    for (const auto& line : service.calls()) EXPECT_EQ(line.find("1234"), std::string::npos) << "no PIN in the log";
}

// As the real service: a pairing and a connect waiting for the PIN typed on the device, open
// when the service is destroyed, complete once, from the main loop after it has gone, whether it
// held them (silent) or had the pairing's answer queued; each lets go of what it holds.
TEST(BluetoothServiceEnd, APairingOrConnectStillOpenWhenTheServiceGoesEndsCancelledOnce) {
    struct Row {
        const char* name;
        bool silent;      // the service holds the pairing; otherwise its answer is queued
        bool timeOutDue;  // their time-outs have come, the timers not yet run
        std::string expected;
    } rows[] = {{"held", true, false, pf::kBluetoothErrorCancelled},
                {"answer queued", false, false, pf::kBluetoothErrorCancelled},
                {"time-out due", true, true, "timed out"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Time moves only by advance, so a time-out can be made due without waiting and without
        // its timer having run.
        auto clock = pf::ManualClock::install();
        auto service = std::make_unique<pf::InMemoryBluetoothService>();
        service->setPowered(true);
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service->isPowered(); }));
        service->addNearbyDevice({"AA:00:00:00:00:01", "KB1", "keyboard", false, false});
        service->addNearbyDevice({"AA:00:00:00:00:02", "KB2", "keyboard", false, false});
        // No PIN is typed on KB2, so its connect stays open until the service ends or the time-out
        // comes.
        service->setExpectedPIN("AA:00:00:00:00:02", "0042");
        service->setSilent(row.silent);
        // Both completions take a share of this value. After held.reset() they are its only
        // owners, so watched expires only when both have been destroyed.
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watched = held;
        // Held by the completions, which may run after an assertion has left the test.
        auto pairs = std::make_shared<std::vector<std::string>>(), connects = std::make_shared<std::vector<std::string>>();
        service->pair("AA:00:00:00:00:01", [pairs, held](const std::string& error) { pairs->push_back(error); });
        service->connect("AA:00:00:00:00:02", [connects, held](const std::string& error) { connects->push_back(error); });
        held.reset();
        // One pass that does not block lets the silent service take up the pairing. In the queued
        // row it is left out, because it could deliver the very answer that has to be still
        // waiting when the service goes.
        if (row.silent) pf::RunLoop::main()->runOnce(0);
        ASSERT_TRUE(pairs->empty());
        ASSERT_TRUE(connects->empty());
        // Makes both time-outs due but does not run the loop. Destroying the service must then
        // report "timed out" and not a cancellation, as the time-out came first.
        if (row.timeOutDue) clock->advance(31);
        service.reset();
        EXPECT_TRUE(pairs->empty() && connects->empty()) << "never inside the service's own end";
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !pairs->empty() && !connects->empty(); }));
        // Gives any timer left behind its chance to fire, and the loop below drains what it
        // queues. A second completion would add an element and fail the comparison of the whole
        // lists.
        clock->advance(60);
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        EXPECT_EQ(*pairs, std::vector<std::string>{row.expected});
        EXPECT_EQ(*connects, std::vector<std::string>{row.expected});
        EXPECT_TRUE(watched.expired()) << "the completions are let go once they have run";
        pf::Clock::setCurrent(nullptr);
    }
}

// A connect that waits for the PIN typed on the device times out as any request does; the PIN
// typed after that pairs nothing.
TEST(BluetoothServiceEnd, AConnectWaitingForTheTypedPINTimesOutOnce) {
    auto clock = pf::ManualClock::install();
    pf::InMemoryBluetoothService service;
    service.addNearbyDevice({"AA:00:00:00:00:02", "KB2", "keyboard", false, false});
    service.setExpectedPIN("AA:00:00:00:00:02", "0042");
    // Setting the PIN on this side does not complete the connect: it waits for typing on the
    // device, and so runs into the time-out.
    service.setPINForDevice("AA:00:00:00:00:02", "0042");
    std::vector<std::string> connects;
    service.connect("AA:00:00:00:00:02", [&](const std::string& error) { connects.push_back(error); });
    clock->advance(31);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !connects.empty(); }));
    // The PIN is the right one, yet false comes back because no request waits for it any more.
    EXPECT_FALSE(service.typeOnDevice("AA:00:00:00:00:02", "0042"));
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
    EXPECT_EQ(connects, std::vector<std::string>{"timed out"});
    EXPECT_TRUE(service.pairedDevices().empty());
    pf::Clock::setCurrent(nullptr);
}

// What a known device is or does and the adapter's discovery are announced once per change, in
// the order a real adapter tells them; a step that changes nothing announces nothing.
TEST(BluetoothService, ChangesOfDevicesAndOfDiscoveryAreAnnouncedOncePerChange) {
    pf::InMemoryBluetoothService service;
    service.setPowered(true);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.isPowered(); }));
    pf::BluetoothDevice found{"AA:00:00:00:00:01", "KB1", "", false, false};
    service.addNearbyDevice(found);
    service.addNearbyDevice({"AA:00:00:00:00:02", "Desk", "keyboard", true, false, -1, pf::kBluetoothDeviceTypeKeyboard});
    // Each copy changes one thing from the one before, first the type and then the name, all under
    // the same address, so each update step has a single cause.
    pf::BluetoothDevice keyboard = found;
    keyboard.type = "keyboard";
    keyboard.deviceType = pf::kBluetoothDeviceTypeKeyboard;
    pf::BluetoothDevice renamed = keyboard;
    renamed.name = "Sofa";
    auto ignore = [](const std::string&) {};
    // The steps share one service and must run in this order. "told again" expects nothing only
    // because the rename came before it, and "again" only because the bond is already gone.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> expected;
    } steps[] = {
        {"a scan starts", [&] { service.setScanning(true); }, {"DiscoveryStateChangedNotification"}},
        {"and goes on", [&] { service.scanForConnectableDevices(32); }, {}},
        {"it ends", [&] { service.setScanning(false); },
         {"DiscoveryStateChangedNotification", "DiscoveryStoppedNotification"}},
        {"its type is learned", [&] { service.updateDevice(keyboard); }, {"DeviceUpdatedNotification KB1"}},
        {"it is renamed", [&] { service.updateDevice(renamed); }, {"DeviceUpdatedNotification Sofa"}},
        {"told again", [&] { service.updateDevice(renamed); }, {}},
        {"a paired one connects", [&] { service.connect("AA:00:00:00:00:02", ignore); },
         {"DeviceChangedNotification Desk"}},
        {"it drops its bond", [&] { service.dropPairing("AA:00:00:00:00:02"); },
         {"DeviceChangedNotification Desk", "DeviceUnpairedNotification Desk"}},
        {"again", [&] { service.dropPairing("AA:00:00:00:00:02"); }, {}},
        {"a scan, then the radio goes off",
         [&] {
             // The first state change comes from starting the scan, the second and the stop from
             // the radio going off. Power-off completes on the main loop, so the step waits for
             // it.
             service.setScanning(true);
             service.setPowered(false);
             ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.powerState() == pf::kBluetoothPowerOff; }));
         },
         {"DiscoveryStateChangedNotification", "DiscoveryStateChangedNotification", "DiscoveryStoppedNotification"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Made anew for each step, before it acts, so the lines hold that step's announcements
        // alone. The loop is drained before comparing, or queued ones would be missed here.
        vtest::BluetoothEvents events(vtest::BluetoothEvents::changes());
        step.act();
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        EXPECT_EQ(events.lines, step.expected);
    }
    // No step stopped the last scan; switching the radio off ended it.
    EXPECT_FALSE(service.isScanning());
    EXPECT_EQ(service.discoveredDevices().size(), 2u) << "the unbonded device stays in range";
}

}  // namespace
