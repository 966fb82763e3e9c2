/*
 * Drives the peripheral manager through an in-memory Bluetooth service and a clock the tests can
 * move, and judges it by the status alert that is on screen. The fixture shares its service before
 * it starts the manager, so a device event posts a notification, and what the manager makes of it
 * appears once the main loop has run. Alerts belong to the shared pop-up manager, so a test
 * removes the one it raised before it looks for another. The battery test makes managers of its
 * own over one stamp file to play two runs of the box.
 */
#include "shell/services/TVPeripheralManager.h"

#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/JumpingClock.h"
#include "tests/shell/services/ServicesTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXStatusAlertControl.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TVPeripheralManagerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_TEST_BUILT_RESOURCES);
        // Shared before the manager is installed and started, so that what it finds on starting is
        // the in-memory service.
        pf::BluetoothService::setShared(&bluetooth);
        pf::BluetoothDevice keyboard;
        keyboard.address = "AA:BB:CC:DD:EE:01";
        keyboard.name = "Keys";
        keyboard.type = "keyboard";
        keyboard.paired = true;
        bluetooth.addNearbyDevice(keyboard);
        TVPeripheralManager::installStartupService();
        TVPeripheralManagerInterface::shared()->startManagement();
        // An alert still up from earlier would be read as this test's own result.
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kGXStatusAlertIdentifier);
        ui().settle();
    }
    void TearDown() override {
        // The service is a member of the fixture and dies with it, so the shared pointer is
        // cleared first.
        pf::BluetoothService::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    // Runs the queued main-loop work before it looks, because the alert is not put up inside the
    // call that caused it. The result is -1 when no alert is shown.
    int32_t shownStatusAlert() {
        ui().runUntilIdle();
        return vtest::shownStatusAlertType();
    }

    pf::InMemoryBluetoothService bluetooth;
};

TEST_F(TVPeripheralManagerTest, OnlyAConnectedBluetoothDeviceShowsAPopUp) {
    const std::string known = "AA:BB:CC:DD:EE:01";
    struct Case {
        const char* name;
        const char* notification;
        std::function<void()> act;
        int32_t popUp;
    };
    auto ignore = [](const std::string&) {};
    // The three silent cases run first, while no alert is up; the connected case leaves one on
    // screen and so comes last. The address ending in 99 was never added to the service, which is
    // what makes its connect and disconnect fail.
    const Case cases[] = {
        {"battery", pf::kBluetoothDeviceBatteryChangedNotification, [&] { bluetooth.setBatteryLevel(known, 20); }, -1},
        {"connection failed", pf::kBluetoothDeviceConnectionFailedNotification,
         [&] { bluetooth.connect("AA:BB:CC:DD:EE:99", ignore); }, -1},
        {"disconnection failed", pf::kBluetoothDeviceDisconnectionFailedNotification,
         [&] { bluetooth.disconnect("AA:BB:CC:DD:EE:99", ignore); }, -1},
        {"connected", pf::kBluetoothDeviceConnectedNotification, [&] { bluetooth.connect(known, ignore); },
         kGXStatusAlertBluetoothDeviceConnected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::PostedNotifications posted({c.notification});
        c.act();
        // Shows that the event really took place, so that a -1 below means the manager kept quiet
        // about it.
        EXPECT_EQ(posted.count(c.notification), 1u);
        EXPECT_EQ(shownStatusAlert(), c.popUp);
    }
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kGXStatusAlertIdentifier);
    ui().settle();
    vtest::PostedNotifications posted({pf::kBluetoothDeviceDisconnectedNotification});
    bluetooth.disconnect(known, ignore);
    EXPECT_EQ(posted.count(pf::kBluetoothDeviceDisconnectedNotification), 1u);
    EXPECT_EQ(shownStatusAlert(), -1);
}

TEST_F(TVPeripheralManagerTest, TheConnectedPopUpWaitsForTheMainQueue) {
    bluetooth.connect("AA:BB:CC:DD:EE:01", [](const std::string&) {});
    EXPECT_EQ(GXPopUpManager::sharedInstance()->panel() ? GXPopUpManager::sharedInstance()->panel()->subviews().size() : 0u,
              0u);
    EXPECT_EQ(shownStatusAlert(), kGXStatusAlertBluetoothDeviceConnected);
}

}  // namespace

namespace {

// A restart of the box: the manager is made again over the kept stamp, and the monotonic count
// starts again while the wall date goes on (or was set back).
TEST_F(TVPeripheralManagerTest, TheLowBatteryPopUpWaitsItsDayAcrossARestartEvenWhenTheDateWasSetBack) {
    // Both managers of a case get this path, so the stamp file is what carries the first pop-up's
    // time over to the second run.
    const std::string path = pf::boxPath(TVPeripheralManager::kLowBatteryStampPath);
    std::shared_ptr<pf::Clock> previous = pf::Clock::current();
    struct PutTheClockBack {
        std::shared_ptr<pf::Clock> clock;
        ~PutTheClockBack() { pf::Clock::setCurrent(clock); }
    } putBack{previous};
    const pf::Date start = previous->date();
    const double interval = TVPeripheralManager::kLowBatteryPopUpInterval;
    struct Case {
        const char* name;
        double wallDateMoved;  // from the pop-up to the next run's first event
        double leftToWait;     // after that event
    };
    // After an hour, 3600 seconds of the interval are used up and the rest is left. A date 7 *
    // 86400 = 604800 seconds in the past earns nothing, so the whole interval is waited again.
    const Case cases[] = {
        {"an hour later", 3600, interval - 3600},
        {"the date set back a week", -7 * 86400, interval},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)pf::removeItem(path);
        pf::Clock::setCurrent(std::make_shared<JumpingClock>(start, 5000));
        {
            auto lastRun = pf::make<TVPeripheralManager>(path);
            lastRun->infraredRemoteLowBatteryEventReceived();
            EXPECT_EQ(shownStatusAlert(), kGXStatusAlertLowRemoteBattery);
            GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kGXStatusAlertIdentifier);
            ui().settle();
        }
        auto clock = std::make_shared<JumpingClock>(start.dateByAddingTimeInterval(c.wallDateMoved), 10);
        pf::Clock::setCurrent(clock);
        auto manager = pf::make<TVPeripheralManager>(path);
        manager->infraredRemoteLowBatteryEventReceived();
        EXPECT_EQ(shownStatusAlert(), -1);
        // Half a second short of the limit the event is still refused, and the next 0.5 reaches it
        // exactly. The refused events must not start the wait anew, or the last one would be
        // refused too.
        clock->advance(c.leftToWait - 0.5);
        manager->infraredRemoteLowBatteryEventReceived();
        EXPECT_EQ(shownStatusAlert(), -1);
        clock->advance(0.5);
        manager->infraredRemoteLowBatteryEventReceived();
        EXPECT_EQ(shownStatusAlert(), kGXStatusAlertLowRemoteBattery);
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kGXStatusAlertIdentifier);
        ui().settle();
    }
}

}  // namespace
