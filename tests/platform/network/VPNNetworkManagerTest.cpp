/*
 * Runs the VPN service against a mocked NetworkManager, from listing and starting a session to
 * stopping it, timing out and being destroyed with a start still open. Outcomes arrive on two
 * paths: the completion given to start(), and the status handler, whose reports the fixture
 * collects in events. Both need the main loop to run, so the tests wait for the mock to log a call
 * and then turn the loop to let the reply in. Tests of the time-out replace the clock before
 * start() and advance it by hand.
 */
#include "platform/network/NetworkManagerVPNService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kPreRelease = "3f2b0c1e-1111-4a4a-9b9b-000000000001";

// Holds a mock with two stored VPN connections and a service that records its status reports. The
// service has to go before the events it writes to.
class VPNNetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "networkmanager", "org.freedesktop.NetworkManager");
        // One IPSec plug-in and one of another kind, so a listing that did not filter by plug-in
        // would return two entries.
        for (const auto& [id, uuid, type] : {std::tuple{"Pre-release", kPreRelease, "strongswan"},
                                             std::tuple{"Office", "3f2b0c1e-1111-4a4a-9b9b-000000000002", "openvpn"}}) {
            std::string added = mock.gdbusCall(
                "/org/freedesktop/NetworkManager/Settings", "org.freedesktop.NetworkManager.Settings.AddConnection",
                {std::string("{'connection': {'type': <'vpn'>, 'id': <'") + id + "'>, 'uuid': <'" + uuid +
                 "'>}, 'vpn': {'service-type': <'org.freedesktop.NetworkManager." + type + "'>}}"});
            ASSERT_NE(added.find("Settings/"), std::string::npos) << added;
        }
        // Built after the bus mock is running and both connections are stored, so the service
        // finds them from its first call.
        service = std::make_unique<pf::NetworkManagerVPNService>();
        service->setStatusHandler([this](const std::string& id, pf::VPNStatus status) {
            // An event is the last character of the identifier plus the status text, so the first
            // connection gives "1 Connecting". The identifier must not be empty, as its size is
            // reduced by one here.
            events.push_back(id.substr(id.size() - 1) + " " + pf::VPNService::statusText(status));
        });
    }
    // Members are destroyed in reverse order, which would take events away before the service
    // whose handler writes to it. Resetting the service here keeps a late report from reaching a
    // dead vector.
    void TearDown() override { service.reset(); }

    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    std::unique_ptr<pf::NetworkManagerVPNService> service;
    std::vector<std::string> events;
};

TEST_F(VPNNetworkManagerTest, AnIPSecConnectionListsByItsUUIDStartsAndStops) {
    auto configurations = service->configurations();
    ASSERT_EQ(configurations.size(), 1u) << "only IPSec plug-ins";
    EXPECT_EQ(configurations[0].identifier, kPreRelease);
    EXPECT_EQ(configurations[0].name, "Pre-release");
    EXPECT_EQ(service->status(kPreRelease), pf::VPNStatus::Disconnected);

    std::vector<std::string> starts;
    service->start(kPreRelease, [&](bool connected, const std::string& error) {
        starts.push_back(connected ? "connected" : error);
    });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !starts.empty(); }));
    EXPECT_EQ(starts, std::vector<std::string>{"connected"});
    EXPECT_EQ(service->status(kPreRelease), pf::VPNStatus::Connected);

    service->stop(kPreRelease);
    // stop() takes no completion, so the test waits for the third status report instead.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"1 Connecting", "1 Connected", "1 Disconnected"}));
    EXPECT_NE(mock.calls().find("DeactivateConnection"), std::string::npos);
}

TEST_F(VPNNetworkManagerTest, OneThatNeverActivatesTimesOut) {
    // Replaces the mock's ActivateConnection with one that only returns a path. No object is added
    // at that path, so nothing there ever becomes active and the time-out alone can end the start.
    mock.gdbusCall("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock.AddMethod",
                   {"org.freedesktop.NetworkManager", "ActivateConnection", "ooo", "o",
                    "ret = '/org/freedesktop/NetworkManager/ActiveConnection/99'"});
    // Installed before start(), so the time-out is measured on this clock and the test need not
    // wait in real time.
    auto clock = pf::ManualClock::install();
    std::vector<std::string> starts;
    service->start(kPreRelease, [&](bool connected, const std::string& error) {
        starts.push_back(connected ? "connected" : error);
    });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return mock.calls().find("ActivateConnection") != std::string::npos; }));
    // The log shows that the call reached the mock, not that its reply has come back. This turn
    // gives the reply a chance to be handled before the clock moves.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(starts.empty());
    clock->advance(30);
    // Advancing the clock only makes the timer due; it runs in a turn of the main loop.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(starts, std::vector<std::string>{"timed out"});
    EXPECT_EQ(events, (std::vector<std::string>{"1 Connecting", "1 Disconnected"}));
    // Takes the manual clock out again, since the current clock is shared by the whole process.
    pf::Clock::setCurrent(nullptr);
}

// A start NetworkManager never finishes, open when the service is destroyed, completes once from
// the main loop after the service has gone, and the service reports nothing more.
TEST_F(VPNNetworkManagerTest, AStartStillOpenWhenTheServiceGoesEndsCancelledOnce) {
    mock.gdbusCall("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock.AddMethod",
                   {"org.freedesktop.NetworkManager", "ActivateConnection", "ooo", "o",
                    "ret = '/org/freedesktop/NetworkManager/ActiveConnection/99'"});
    struct Row {
        const char* name;
        bool answered;    // NetworkManager's answer has come to the service before it goes
        bool timeOutDue;  // the time-out has come, its timer not yet run
        const char* expected;
    } rows[] = {{"answered, never activated", true, false, "cancelled"},
                {"answer on its way", false, false, "cancelled"},
                {"time-out due", true, true, "timed out"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = pf::ManualClock::install();
        // The first row uses the fixture's service. Each row destroys the one it used, so the
        // later rows build their own with the same handler.
        if (!service) {
            service = std::make_unique<pf::NetworkManagerVPNService>();
            service->setStatusHandler([this](const std::string& id, pf::VPNStatus status) {
                events.push_back(id.substr(id.size() - 1) + " " + pf::VPNService::statusText(status));
            });
        }
        events.clear();
        // Held by the completion, which may run after an assertion has left the test.
        auto starts = std::make_shared<std::vector<std::string>>();
        // The log keeps growing from row to row. Searching from its present length finds this
        // row's call and not one left by an earlier row.
        size_t callsBefore = mock.calls().size();
        service->start(kPreRelease, [starts](bool connected, const std::string& error) {
            starts->push_back(connected ? "connected" : error);
        });
        // If the answer is to be still on its way, the loop is simply not run, so the service
        // cannot have handled a reply.
        if (row.answered) {
            ASSERT_TRUE(vtest::runMainLoopUntil(
                [&] { return mock.calls().find("ActivateConnection", callsBefore) != std::string::npos; }));
            pf::RunLoop::main()->runOnce(0);
        }
        ASSERT_TRUE(starts->empty());
        // 31 is past the limit of 30, but the loop does not run before the service goes, so the
        // timer is due and has not fired. The start must then end as "timed out" and not as
        // "cancelled".
        if (row.timeOutDue) clock->advance(31);
        service.reset();
        EXPECT_TRUE(starts->empty()) << "never inside the service's own end";
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !starts->empty(); }));
        clock->advance(60);  // a time-out after the outcome changes nothing
        // Runs the loop until it has nothing left to handle, so a second completion or a late
        // status report would show in the checks below.
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        EXPECT_EQ(*starts, std::vector<std::string>{row.expected});
        EXPECT_EQ(events, std::vector<std::string>{"1 Connecting"}) << "nothing reported once the service has gone";
        pf::Clock::setCurrent(nullptr);
    }
}

// A second start of a session still starting waits beside the first: the first's time-out ends
// only the first, and leaves the session starting for the second, which the activation ends.
TEST_F(VPNNetworkManagerTest, TwoStartsOfOneSessionEachEndOnceAndATimeOutEndsOnlyItsOwn) {
    constexpr const char* kActivePath = "/org/freedesktop/NetworkManager/ActiveConnection/99";
    // An activation NetworkManager leaves activating until the test says otherwise.
    int status = -1;
    // Unlike the bare path in the tests above, this is a real object in state 1, activating, so
    // the service can follow it and later hear its signal.
    mock.gdbusCall("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock.AddObject",
                   {kActivePath, "org.freedesktop.NetworkManager.Connection.Active", "{'State': <uint32 1>}", "@a(ssss) []"},
                   &status);
    ASSERT_EQ(status, 0);
    mock.gdbusCall("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock.AddMethod",
                   {"org.freedesktop.NetworkManager", "ActivateConnection", "ooo", "o",
                    std::string("ret = '") + kActivePath + "'"});
    auto clock = pf::ManualClock::install();
    // Held by the completions, which may run after an assertion has left the test.
    auto starts = std::make_shared<std::vector<std::string>>();
    for (const char* which : {"first", "second"}) {
        size_t callsBefore = mock.calls().size();
        service->start(kPreRelease, [starts, which](bool connected, const std::string& error) {
            starts->push_back(std::string(which) + " " + (connected ? "connected" : error));
        });
        ASSERT_TRUE(vtest::runMainLoopUntil(
            [&] { return mock.calls().find("ActivateConnection", callsBefore) != std::string::npos; }));
        pf::RunLoop::main()->runOnce(0);
        // The first start is made at 0 and the second at 20, and the clock ends at 40. With a
        // limit of 30 the first is overdue since 30, while the second has until 50.
        clock->advance(20);
    }
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !starts->empty(); }));
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
    EXPECT_EQ(*starts, std::vector<std::string>{"first timed out"});
    EXPECT_EQ(events, std::vector<std::string>{"1 Connecting"}) << "the second start goes on";
    // The session is shared by both starts, so the end of the first must not ask NetworkManager to
    // take it down.
    EXPECT_EQ(mock.calls().find("DeactivateConnection"), std::string::npos);

    // State 2 means activated. The signal comes from the object both starts were given, and only
    // the second is still waiting for it.
    mock.gdbusCall(kActivePath, "org.freedesktop.DBus.Mock.EmitSignal",
                   {"org.freedesktop.NetworkManager.Connection.Active", "StateChanged", "uu", "[<uint32 2>, <uint32 0>]"},
                   &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return starts->size() == 2; }));
    // The clock goes from 40 to 100, past the second start's limit at 50, so a timer left behind
    // by the finished start would be due now.
    clock->advance(60);  // neither time-out changes anything now
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
    EXPECT_EQ(*starts, (std::vector<std::string>{"first timed out", "second connected"}));
    EXPECT_EQ(events, (std::vector<std::string>{"1 Connecting", "1 Connected"}));
    pf::Clock::setCurrent(nullptr);
}

}  // namespace
