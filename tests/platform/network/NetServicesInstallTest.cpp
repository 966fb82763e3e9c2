#include "platform/services/NetworkServices.h"

#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/network/InMemoryWiFiService.h"
#include "platform/services/TimeZoneService.h"
#include "tests/support/TestRoot.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

namespace {

// Without the system services flag the program's requests to change the machine stay in the
// program: the system's services (mocked here) hear nothing, the stand-ins log each request.
TEST(NetServicesInstall, WithoutSystemServicesChangesNeverReachTheSystem) {
    vtest::TestRoot root;
    // Started before the install, so a service that did go to the system bus would find this mock
    // and leave a trace in its log.
    vtest::SystemBusMock networkManager;
    VTEST_START_SYSTEM_BUS_MOCK(networkManager, root.pathFor("nm"), "networkmanager", "org.freedesktop.NetworkManager");
    pf::installNetworkServices(false);

    std::optional<int> joined;
    pf::WiFiNetwork home;
    home.ssid = "Home";
    home.password = "correct horse";
    pf::WiFiService::shared().associate("wlan0", home, [&](int result, std::optional<pf::WiFiNetwork>) { joined = result; });
    pf::BluetoothService::shared().setPowered(true);
    std::optional<std::string> zone;
    pf::TimeZoneService::shared().setTimeZone("Europe/Berlin", [&](const std::string& error) { zone = error; });
    // Both requests answer through a callback. The zone callback delivers an error text, and
    // has_value() becomes true even if that text is empty, so the wait is for an answer and not
    // for a failure.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return joined.has_value() && zone.has_value(); }));

    EXPECT_EQ(networkManager.calls().find("ActivateConnection"), std::string::npos) << networkManager.calls();
    // Each cast gives null if the shared service is of another class, and the assertion below
    // stops the test before a null pointer is used.
    auto* wifi = dynamic_cast<pf::InMemoryWiFiService*>(&pf::WiFiService::shared());
    auto* bluetooth = dynamic_cast<pf::InMemoryBluetoothService*>(&pf::BluetoothService::shared());
    auto* kept = dynamic_cast<pf::InMemoryTimeZoneService*>(&pf::TimeZoneService::shared());
    ASSERT_TRUE(wifi && bluetooth && kept);
    // The log entry holds the network name alone; the password given above does not appear in it.
    EXPECT_EQ(wifi->calls(), std::vector<std::string>{"associate Home"});
    EXPECT_EQ(bluetooth->calls(), std::vector<std::string>{"power on"});
    EXPECT_EQ(kept->calls(), std::vector<std::string>{"set Europe/Berlin"});
    pf::uninstallNetworkServicesForTesting();
}

}  // namespace

namespace {

// What later screens' tests script: the availability answers follow the in-memory store.
TEST(NetServicesInstall, TheFakeStoreDrivesTheAvailabilityAnswers) {
    vtest::FakeNetworkServices net;
    // Without this handler a new state would stay in the store, and NetworkUtilities would not be
    // told of it.
    net.store.setChangeHandler([] { pf::NetworkUtilities::configurationDidChange(); });
    pf::NetworkInterfaceState wired;
    wired.interfaceName = "eth0";
    wired.linkUp = true;
    wired.address = "192.0.2.10";
    wired.router = "192.0.2.1";
    net.store.setInterfaceState(pf::kNetworkInterfaceWired, wired);
    EXPECT_TRUE(pf::NetworkUtilities::isInternetAvailable());
    // Only the link changes. Address and router stay set, so the lost availability comes from the
    // link alone.
    wired.linkUp = false;
    net.store.setInterfaceState(pf::kNetworkInterfaceWired, wired);
    EXPECT_FALSE(pf::NetworkUtilities::isPhysicalNetworkAvailable());
    EXPECT_EQ(&pf::WiFiService::shared(), &net.wifi);
}

}  // namespace
