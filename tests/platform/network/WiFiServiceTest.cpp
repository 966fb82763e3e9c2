/*
 * Checks the in-memory Wi-Fi service against the behaviour asked of the NetworkManager one: the
 * same scan table, joins that complete exactly once, and requests that end as cancelled when the
 * service goes. The tests script the service as answering, failing, silent or restarted, then step
 * a manual clock and the main loop to bring the outcome about. Completions arrive from the main
 * loop, so a result can be checked only after a pass. Known networks and the shared service
 * without a backend are covered as well.
 */
#include "platform/network/InMemoryWiFiService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/WiFiScanTable.h"

#include <gtest/gtest.h>

namespace {

// Defaults describe a network known by name alone. A missing RSN list means the network has no RSN
// element, which is different from an element with an empty list.
pf::WiFiNetwork network(const char* ssid, double rssi = 0, const char* bssid = "", int channel = 0,
                        std::optional<std::vector<int>> rsn = std::nullopt) {
    pf::WiFiNetwork made;
    made.ssid = ssid;
    made.scaledRSSI = rssi;
    made.bssid = bssid;
    made.channel = channel;
    made.rsnSelectors = std::move(rsn);
    return made;
}

// Names, BSSIDs and strengths match what the NetworkManager mock is given, where strength 50 is
// 0.5 here, so one table can check both services. Home must stay first, since other tests take
// element 0 for it.
std::vector<pf::WiFiNetwork> accessPoints() {
    pf::WiFiNetwork home = network("Home", 0.5, "02:00:00:00:00:0a", 6, std::vector<int>{pf::kWiFiAKMPSK});
    pf::WiFiNetwork office = network("Office", 0.8, "02:00:00:00:00:0b", 36, std::vector<int>{pf::kWiFiAKM8021X});
    pf::WiFiNetwork cafe = network("Cafe", 0.3, "02:00:00:00:00:0c", 11);
    pf::WiFiNetwork old = network("Old", 0.1, "02:00:00:00:00:0d", 1);
    // WEP is told by this flag alone, as there is no RSN element. Cafe has neither and is the open
    // network.
    old.isWEP = true;
    return {home, office, cafe, old};
}

class WiFiServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.addDevice("wlan0");
        service.setAccessPoints(accessPoints());
    }
    // Waits on the main loop for the answer; the optional separates an empty result, as for a
    // hidden name, from no answer.
    std::vector<pf::WiFiNetwork> scan(const std::string& ssid = {}) {
        std::optional<std::vector<pf::WiFiNetwork>> found;
        service.scan("wlan0", {ssid}, [&](std::vector<pf::WiFiNetwork> networks, int) { found = std::move(networks); });
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return found.has_value(); }));
        return found.value_or(std::vector<pf::WiFiNetwork>{});
    }
    pf::InMemoryWiFiService service;
};

TEST_F(WiFiServiceTest, AScanGivesEachNetworkWithItsSecurityElementsInOrder) {
    vtest::expectTheScanTable(scan());

    // No access point has this name, so nothing is found, but the service must still have been
    // asked for it by name.
    auto hidden = scan("Hidden");
    EXPECT_TRUE(hidden.empty());
    EXPECT_EQ(service.lastDirectedSSID(), "Hidden");
    auto directed = scan("Home");
    // A directed scan leaves only the network asked for, one of the four, and marks it as
    // directed.
    ASSERT_EQ(directed.size(), 1u);
    EXPECT_TRUE(directed[0].isDirected);
}

TEST_F(WiFiServiceTest, EveryAssociationCompletesExactlyOnce) {
    auto clock = pf::ManualClock::install();
    struct Row {
        const char* name;
        // 0 scripts a success and an error code scripts that failure. 1 is only a marker for
        // silence and is turned into 0 before it reaches the service as a result.
        int scripted;  // 1: a silent service
        bool restart;
        int expected;
    } rows[] = {{"joins", 0, false, pf::kWiFiAssociationSucceeded},
                {"no secrets", pf::kWiFiErrorInvalidPMK, false, pf::kWiFiErrorInvalidPMK},
                {"silent", 1, false, pf::kWiFiErrorTimeout},
                {"restarted", 1, true, pf::kWiFiErrorUnknown}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        service.setSilent(row.scripted == 1);
        service.setAssociationResult("Home", row.scripted == 1 ? 0 : row.scripted);
        std::vector<int> results;
        std::optional<pf::WiFiNetwork> joined;
        pf::WiFiNetwork home = accessPoints()[0];
        home.password = "correct horse";
        service.associate("wlan0", home, [&](int result, std::optional<pf::WiFiNetwork> network) {
            results.push_back(result);
            joined = network;
        });
        // The restart comes before any loop pass, so it meets a join that is still open and ends
        // it with the unknown error.
        if (row.restart) service.restartService();
        pf::RunLoop::main()->runOnce(0);
        // Stops just short of the limit: at 29 seconds a silent join is still open, and the 2
        // seconds added below make 31 and end it.
        clock->advance(29);
        pf::RunLoop::main()->runOnce(0);
        // Only the silent row may still be waiting here; the restarted one is silent too, but its
        // restart has already completed it.
        EXPECT_EQ(results.size(), row.scripted == 1 && !row.restart ? 0u : 1u);
        clock->advance(2);
        pf::RunLoop::main()->runOnce(0);
        // A restart after the outcome must find nothing left to fail, or a second result would be
        // recorded.
        service.restartService();
        pf::RunLoop::main()->runOnce(0);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], row.expected);
        if (row.expected == 0) {
            ASSERT_TRUE(joined);
            auto current = service.currentNetwork("wlan0");
            ASSERT_TRUE(current);
            EXPECT_EQ(current->ssid, "Home");
            EXPECT_EQ(current->bssid, "02:00:00:00:00:0a");
            EXPECT_EQ(current->channel, 6);
            EXPECT_EQ(current->password, "") << "the password does not stay with the service";
        }
    }
    pf::Clock::setCurrent(nullptr);
}

TEST_F(WiFiServiceTest, KnownNetworksKeepNoPasswordAndForgetByName) {
    pf::WiFiNetwork home = accessPoints()[0];
    home.password = "correct horse";
    ASSERT_TRUE(service.addKnownNetwork(home));
    ASSERT_EQ(service.knownNetworks().size(), 1u);
    // Read back from the service, since the caller's own copy still has its password.
    EXPECT_EQ(service.knownNetworks()[0].password, "");
    for (const auto& line : service.calls()) EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;

    ASSERT_TRUE(service.disableKnownNetwork("Home"));
    // Only the name is filled in. The merge finds the known network by it and writes the stored
    // state into the argument, so isDisabled turns true.
    pf::WiFiNetwork again = network("Home");
    EXPECT_TRUE(service.mergeKnownNetwork(again));
    EXPECT_TRUE(again.isDisabled);
    ASSERT_TRUE(service.removeKnownNetwork("Home"));
    // With the entry removed there is nothing to merge, and the call says so by returning false.
    EXPECT_FALSE(service.mergeKnownNetwork(again));
}

TEST(WiFiServiceUnreachable, WithoutAServiceEveryRequestFails) {
    auto& service = pf::WiFiService::shared();
    EXPECT_FALSE(service.isAvailable());
    EXPECT_TRUE(service.devices().empty());
    std::optional<int> result;
    // Even with no service behind it the request must be answered, through the main loop and with
    // an error, so a caller never waits forever.
    service.associate("wlan0", network("Home"), [&](int code, std::optional<pf::WiFiNetwork>) { result = code; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, pf::kWiFiErrorUnknown);
}

// As the real service: a join and a scan open when the service is destroyed complete once, from
// the main loop after it has gone, whether it held them or had their answers queued.
TEST(WiFiServiceEnd, AJoinOrScanStillOpenWhenTheServiceGoesEndsCancelledOnce) {
    struct Row {
        const char* name;
        bool silent;      // the service holds them; otherwise their answers are queued
        bool timeOutDue;  // their time-outs have come, the timers not yet run
        int expected;
    } rows[] = {{"held", true, false, pf::kWiFiErrorCancelled},
                {"answers queued", false, false, pf::kWiFiErrorCancelled},
                {"time-out due", true, true, pf::kWiFiErrorTimeout}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = pf::ManualClock::install();
        auto service = std::make_unique<pf::InMemoryWiFiService>();
        service->addDevice("wlan0");
        service->setAccessPoints(accessPoints());
        service->setSilent(row.silent);
        // Shared with both completions and watched through the weak pointer, to prove that the
        // service's end does not leave them alive.
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watched = held;
        // Held by the completions, which may run after an assertion has left the test.
        auto joins = std::make_shared<std::vector<int>>(), scans = std::make_shared<std::vector<int>>();
        service->associate("wlan0", accessPoints()[0], [joins, held](int result, std::optional<pf::WiFiNetwork>) {
            joins->push_back(result);
        });
        service->scan("wlan0", {}, [scans, held](std::vector<pf::WiFiNetwork>, int error) { scans->push_back(error); });
        held.reset();
        // Proves that the held requests stay open. With queued answers this pass would deliver
        // them, so that row goes straight to the reset.
        if (row.silent) pf::RunLoop::main()->runOnce(0);
        ASSERT_TRUE(joins->empty());
        ASSERT_TRUE(scans->empty());
        // The timers are due but not run before the reset; the requests must then report the
        // time-out and not the cancellation.
        if (row.timeOutDue) clock->advance(31);
        service.reset();
        EXPECT_TRUE(joins->empty()) << "never inside the service's own end";
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !joins->empty() && !scans->empty(); }));
        // Passes any remaining time-out and drains the loop, so the single-element comparisons
        // below also rule out a second completion.
        clock->advance(60);
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        EXPECT_EQ(*joins, std::vector<int>{row.expected});
        EXPECT_EQ(*scans, std::vector<int>{row.expected});
        EXPECT_TRUE(watched.expired()) << "the completions are let go once they have run";
        pf::Clock::setCurrent(nullptr);
    }
}

}  // namespace
