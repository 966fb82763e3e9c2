/*
 * Drives the NetworkManager Wi-Fi service over D-Bus against a mock NetworkManager that the tests
 * fill and steer. Requests go out from the service, the tests poll the mock's call log to learn
 * that they have arrived, and then answer with a signal, let a manual clock run out, or destroy
 * the service. Replies and signals reach the service only while the main run loop is run, so the
 * order of loop passes, clock steps and resets decides each outcome. The mock must be filled
 * before the service is made.
 */
#include "platform/network/NetworkManagerWiFiService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"
#include "tests/support/net/WiFiScanTable.h"

#include <gtest/gtest.h>

namespace {

// Interface of the mock's own control methods, such as AddAccessPoint and EmitSignal, as opposed
// to the NetworkManager interfaces it imitates.
constexpr const char* kMock = "org.freedesktop.DBus.Mock";
constexpr const char* kDevicePath = "/org/freedesktop/NetworkManager/Devices/wlan0";

// NetworkManager's mock with "wlan0" and the four access points of the scan table.
class WiFiNetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "networkmanager", "org.freedesktop.NetworkManager");
        std::string added = mockCall("AddWiFiDevice", {"wlan0", "wlan0", "30"});
        // The reply names the new device. Without it the access points and signals below, which
        // are addressed to kDevicePath, would have no device to go to.
        ASSERT_NE(added.find("wlan0"), std::string::npos) << added;
        struct Row {
            const char* name;
            const char* ssid;
            const char* bssid;
            const char* strength;
            const char* security;  // WpaFlags and RsnFlags as the mock sets both
        } rows[] = {{"home", "Home", "02:00:00:00:00:0a", "50", "0x108"},
                    {"office", "Office", "02:00:00:00:00:0b", "80", "0x208"},
                    {"cafe", "Cafe", "02:00:00:00:00:0c", "30", "0"},
                    {"old", "Old", "02:00:00:00:00:0d", "10", "0x1"}};
        for (const auto& row : rows) {
            mockCall("AddAccessPoint", {kDevicePath, row.name, row.ssid, row.bssid, "2", "2437", "54000",
                                        row.strength, row.security});
        }
        // RSN only: the networks of the table have no WPA element.
        for (const char* name : {"home", "office"})
            mockCall("SetProperty", {std::string("/org/freedesktop/NetworkManager/AccessPoint/") + name,
                                     "org.freedesktop.NetworkManager.AccessPoint", "WpaFlags", "<uint32 0>"});
        // Made last, so that no test sees a NetworkManager without its device or with the WPA
        // flags not yet cleared.
        service = std::make_unique<pf::NetworkManagerWiFiService>();
    }
    // A service dropped with a join or scan still open leaves the bus's cancelled replies queued
    // on the main loop, holding those requests and their time-outs: they are run off here, not
    // in whichever test the process runs next.
    void TearDown() override {
        service.reset();
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
    }

    std::string mockCall(const std::string& method, const std::vector<std::string>& arguments,
                         const std::string& path = "/org/freedesktop/NetworkManager") {
        return mock.gdbusCall(path, std::string(kMock) + "." + method, arguments);
    }
    // Turns the asynchronous scan into a plain call by running the main loop until the completion
    // has stored its networks. The optional tells an empty result from no answer at all; with no
    // answer the expectation fails and an empty list is returned, which callers that need a
    // network assert against.
    std::vector<pf::WiFiNetwork> scan(const std::string& ssid = {}) {
        std::optional<std::vector<pf::WiFiNetwork>> found;
        service->scan("wlan0", {ssid}, [&](std::vector<pf::WiFiNetwork> networks, int) { found = std::move(networks); });
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return found.has_value(); }));
        return found.value_or(std::vector<pf::WiFiNetwork>{});
    }
    // NetworkManager takes the join but never finishes it: the test says how it ends.
    void holdJoins() {
        // Gives the mock a new AddAndActivateConnection whose reply is just two object paths, for
        // the stored and the active connection. No state change follows the reply, so the join
        // stays open. This has to be called before the join it is meant to hold.
        mock.gdbusCall("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock.AddMethod",
                       {"org.freedesktop.NetworkManager", "AddAndActivateConnection", "a{sa{sv}}oo", "oo",
                        "ret = ('/org/freedesktop/NetworkManager/Settings/9', "
                        "'/org/freedesktop/NetworkManager/ActiveConnection/9')"});
    }

    // Members are destroyed in reverse order: the service goes before the bus mock it talks to,
    // and the mock before the folder it was started in.
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    std::unique_ptr<pf::NetworkManagerWiFiService> service;
};

TEST_F(WiFiNetworkManagerTest, AScanGivesTheAccessPointsWithTheirSecurityInOrder) {
    ASSERT_TRUE(service->isAvailable());
    EXPECT_EQ(service->devices(), std::vector<std::string>{"wlan0"});
    vtest::expectTheScanTable(scan());

    auto directed = scan("Hidden");
    // A directed scan must reach NetworkManager as a request of its own, not be answered just from
    // the access points already known.
    EXPECT_NE(mock.calls().find("RequestScan"), std::string::npos);
    // The hidden SSID travels as its bytes.
    EXPECT_NE(mock.calls().find("RequestScan {\"ssids\": [[72, 105, 100, 100, 101, 110]]}"), std::string::npos)
        << mock.calls().substr(mock.calls().rfind("RequestScan"));
    for (const auto& network : directed) EXPECT_TRUE(network.isDirected);
}

TEST_F(WiFiNetworkManagerTest, AJoinCompletesOnceAndTheNetworkBecomesCurrentWithoutLoggingThePassword) {
    std::vector<std::string> logged;
    // The level is raised so that detailed lines are captured too; a password could leak at a
    // level that is normally silent.
    KRXLogSetLevel(6);
    KRXLogEnableComponent(kKRXSystemLog, [&](const std::string& line) { logged.push_back(line); });
    auto found = scan();
    ASSERT_FALSE(found.empty());
    // The scan table has a fixed order with Home first, which the SSID check below confirms.
    pf::WiFiNetwork home = found[0];
    home.password = "correct horse";
    std::vector<int> results;
    service->associate("wlan0", home, [&](int result, std::optional<pf::WiFiNetwork>) { results.push_back(result); });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !results.empty(); }));
    // A few more passes after the first completion give a wrong second one the chance to show up
    // in the results.
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_EQ(results, std::vector<int>{pf::kWiFiAssociationSucceeded});
    auto current = service->currentNetwork("wlan0");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->ssid, "Home");
    EXPECT_EQ(current->bssid, "02:00:00:00:00:0a");
    // The mock got 2437 MHz for each access point, which is channel 6 in the 2.4 GHz band: (2437 -
    // 2407) / 5 = 6.
    EXPECT_EQ(current->channel, 6);
    // The log handler refers to the local list, so it has to be removed before the test returns.
    KRXLogEnableComponent(kKRXSystemLog, nullptr);
    KRXLogSetLevel(kKRXLogDefaultLevel);
    // Without this the search for the password would pass on an empty log and prove nothing.
    ASSERT_FALSE(logged.empty());
    for (const auto& line : logged) EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;
    EXPECT_NE(mock.calls().find("AddAndActivateConnection"), std::string::npos);
}

TEST_F(WiFiNetworkManagerTest, AWEPKeyReachesNetworkManagerInTheFormItWasTypedIn) {
    // Only the request matters here, so the joins are left hanging and their completions ignored.
    holdJoins();
    auto found = scan();
    ASSERT_FALSE(found.empty());
    struct Row {
        // A leading $ marks a hexadecimal key and quotes mark a literal one; both marks are
        // stripped and the key type is sent. Text with neither mark goes out unchanged and without
        // a type.
        const char* password;
        const char* key;
        bool keyType;  // "wep-key-type" 1; otherwise NetworkManager tells key from phrase
    } rows[] = {{"$0123456789", "0123456789", true}, {"\"abcde\"", "abcde", true}, {"plain words", "plain words", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.password);
        pf::WiFiNetwork wep = found[0];
        wep.isWEP = true;
        wep.password = row.password;
        // The log keeps the calls of earlier rows, so each search starts where the log ended
        // before this join. Otherwise the second row would match the request of the first.
        size_t callsBefore = mock.calls().size();
        service->associate("wlan0", wep, [](int, std::optional<pf::WiFiNetwork>) {});
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            return mock.calls().find("AddAndActivateConnection", callsBefore) != std::string::npos;
        }));
        const std::string call = mock.calls().substr(mock.calls().find("AddAndActivateConnection", callsBefore));
        EXPECT_NE(call.find(std::string("\"wep-key0\": \"") + row.key + "\""), std::string::npos) << call;
        EXPECT_EQ(call.find("\"wep-key-type\": 1") != std::string::npos, row.keyType) << call;
        // Ends the join that is still open, so that the next row starts with a service that has
        // nothing pending.
        service.reset();
        service = std::make_unique<pf::NetworkManagerWiFiService>();
    }
}

TEST_F(WiFiNetworkManagerTest, AFailureReasonOrASilentManagerEndsTheJoinWithItsError) {
    holdJoins();
    auto found = scan();
    ASSERT_FALSE(found.empty());
    struct Row {
        const char* name;
        // Reason 7 means a wrong key and 11 a time-out; 53 stands for a reason without an error of
        // its own, which becomes the unknown error.
        std::optional<uint32_t> reason;  // none: the manager stays silent
        int expected;
    } rows[] = {{"no secrets", 7, pf::kWiFiErrorInvalidPMK},
                {"supplicant timed out", 11, pf::kWiFiErrorTimeout},
                {"other", 53, pf::kWiFiErrorUnknown},
                {"silent", std::nullopt, pf::kWiFiErrorTimeout}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = pf::ManualClock::install();
        std::vector<int> results;
        size_t callsBefore = mock.calls().size();
        service->associate("wlan0", found[0], [&](int result, std::optional<pf::WiFiNetwork>) { results.push_back(result); });
        // The signal may only be sent once the mock has the join, or it would not belong to any
        // request.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            return mock.calls().find("AddAndActivateConnection", callsBefore) != std::string::npos;
        }));
        if (row.reason) {
            // The three numbers of StateChanged are the new state, the old state and the reason.
            // For the first row this sends 120, 50, 7.
            mock.gdbusCall(kDevicePath, "org.freedesktop.DBus.Mock.EmitSignal",
                           {"org.freedesktop.NetworkManager.Device", "StateChanged", "uuu",
                            "[<uint32 120>, <uint32 50>, <uint32 " + std::to_string(*row.reason) + ">]"});
            ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !results.empty(); }));
        } else {
            // With no time elapsed the silent join must still be open, which shows that the
            // completion below comes from the clock.
            pf::RunLoop::main()->runOnce(0);
            EXPECT_TRUE(results.empty());
            clock->advance(30);
            pf::RunLoop::main()->runOnce(0);
        }
        clock->advance(31);  // a time-out after the outcome changes nothing
        pf::RunLoop::main()->runOnce(0);
        // Comparing the whole list checks the code and also that there was exactly one completion.
        EXPECT_EQ(results, std::vector<int>{row.expected});
        pf::Clock::setCurrent(nullptr);
    }
}

// A join and a scan NetworkManager never finishes, open when the service is destroyed: each
// completes once, from the main loop after the service has gone, and lets go of what it holds.
TEST_F(WiFiNetworkManagerTest, AJoinOrScanStillOpenWhenTheServiceGoesEndsCancelledOnce) {
    holdJoins();
    auto found = scan();
    ASSERT_FALSE(found.empty());
    // A manager that announces its results by changing LastScan, which never changes here.
    int status = -1;
    // Added before the scan is requested. Since the value stays at 5, the service never learns
    // that results are ready, and the scan stays open until it times out or is cancelled.
    mock.gdbusCall(kDevicePath, std::string(kMock) + ".AddProperty",
                   {"org.freedesktop.NetworkManager.Device.Wireless", "LastScan", "<int64 5>"}, &status);
    ASSERT_EQ(status, 0);
    struct Row {
        const char* name;
        bool timeOutDue;    // the join's time-out has come, its timer not yet run
        bool stateOnItsWay; // NetworkManager has sent the joined state, the main loop not yet run
        // A joined state that was sent but not yet handled does not count: the join still ends as
        // cancelled. A due time-out does count, for the scan as well as the join.
        int expectedJoin;
        int expectedScan;
    } rows[] = {{"both held", false, false, pf::kWiFiErrorCancelled, pf::kWiFiErrorCancelled},
                {"time-out due", true, false, pf::kWiFiErrorTimeout, pf::kWiFiErrorTimeout},
                {"joined state on its way", false, true, pf::kWiFiErrorCancelled, pf::kWiFiErrorCancelled}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = pf::ManualClock::install();
        // Both completions hold a copy of this pointer while the test keeps only a weak one. Once
        // the test drops its own copy, the weak pointer expires when both completions have been
        // destroyed.
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watched = held;
        // Held by the completions, which may run after an assertion has left the test.
        auto joins = std::make_shared<std::vector<int>>(), scans = std::make_shared<std::vector<int>>();
        size_t callsBefore = mock.calls().size();
        service->associate("wlan0", found[0], [joins, held](int result, std::optional<pf::WiFiNetwork>) {
            joins->push_back(result);
        });
        service->scan("wlan0", {}, [scans, held](std::vector<pf::WiFiNetwork>, int error) { scans->push_back(error); });
        held.reset();
        // Both requests must have reached the mock before the service goes, so that the rows test
        // open requests and not unsent ones.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            return mock.calls().find("AddAndActivateConnection", callsBefore) != std::string::npos &&
                   mock.calls().find("RequestScan", callsBefore) != std::string::npos;
        }));
        pf::RunLoop::main()->runOnce(0);
        ASSERT_TRUE(joins->empty());
        ASSERT_TRUE(scans->empty());
        // The loop is not run again before the reset, so the due timers and the state signal are
        // still waiting when the service is destroyed.
        if (row.timeOutDue) clock->advance(31);
        if (row.stateOnItsWay)
            mock.gdbusCall(kDevicePath, "org.freedesktop.DBus.Mock.EmitSignal",
                           {"org.freedesktop.NetworkManager.Device", "StateChanged", "uuu",
                            "[<uint32 100>, <uint32 70>, <uint32 0>]"});
        service.reset();
        EXPECT_TRUE(joins->empty()) << "never inside the service's own end";
        // The service is already gone here, so whatever delivers these completions must live on
        // the loop and not in the service.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !joins->empty() && !scans->empty(); }));
        clock->advance(60);  // a time-out after the outcome changes nothing
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        EXPECT_EQ(*joins, std::vector<int>{row.expectedJoin});
        EXPECT_EQ(*scans, std::vector<int>{row.expectedScan});
        EXPECT_TRUE(watched.expired()) << "the completions are let go once they have run";
        pf::Clock::setCurrent(nullptr);
        // The next row needs a service of its own; the reply to the last row's join went with the
        // old one.
        service = std::make_unique<pf::NetworkManagerWiFiService>();
    }
}

}  // namespace
