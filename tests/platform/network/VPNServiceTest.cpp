/*
 * Runs an in-memory VPN service by hand: a manual clock decides when time-outs fall due, and
 * passes of the main run loop decide when queued answers arrive. The tests record two streams, the
 * status reports of the service and the completions of its starts, and compare them as whole
 * lists, so order and count are checked together. The clock is shared by the process, so each test
 * installs one before it makes the service and gives it up with setCurrent(nullptr) at the end.
 */
#include "platform/network/InMemoryVPNService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

namespace {

TEST(VPNService, ASessionConnectsStopsAndOneThatNeverActivatesTimesOut) {
    auto clock = pf::ManualClock::install();
    pf::InMemoryVPNService service;
    service.addConfiguration({"3f2b0c1e-1111-4a4a-9b9b-000000000001", "Pre-release", "org.freedesktop.NetworkManager.strongswan"});
    service.addConfiguration({"3f2b0c1e-1111-4a4a-9b9b-000000000002", "Stuck", "org.freedesktop.NetworkManager.strongswan"});
    service.setNeverActivates("3f2b0c1e-1111-4a4a-9b9b-000000000002");
    ASSERT_EQ(service.configurations().size(), 2u);
    EXPECT_EQ(service.configurations()[0].identifier, "3f2b0c1e-1111-4a4a-9b9b-000000000001");

    std::vector<std::string> events;
    service.setStatusHandler([&](const std::string& id, pf::VPNStatus status) {
        // The tag is the last character of the identifier, so session ...0002 reporting Connecting
        // is recorded as "2 Connecting".
        events.push_back(id.substr(id.size() - 1) + " " + pf::VPNService::statusText(status));
    });
    std::vector<std::string> starts;
    for (const char* id : {"3f2b0c1e-1111-4a4a-9b9b-000000000001", "3f2b0c1e-1111-4a4a-9b9b-000000000002"}) {
        // The identifier is captured by value because the loop variable moves on before the
        // completion runs. It has 36 characters, so substr(35) leaves the same 1 or 2 that tags
        // the events.
        service.start(id, [&starts, id](bool connected, const std::string& error) {
            starts.push_back(std::string(id).substr(35) + (connected ? " connected" : " " + error));
        });
    }
    // One pass without waiting delivers the queued activation of the first session; the second has
    // nothing queued, so its start stays open.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(starts, std::vector<std::string>{"1 connected"});
    service.stop("3f2b0c1e-1111-4a4a-9b9b-000000000001");
    // Both starts were made at time 0, so 30 seconds is enough for the second to time out. The
    // first has already completed and must not complete again.
    clock->advance(30);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(starts, (std::vector<std::string>{"1 connected", "2 timed out"}));
    // Both Connecting reports come before "1 Connected": a start reports at once, while the
    // activation waits for the loop. A time-out also ends in Disconnected.
    EXPECT_EQ(events, (std::vector<std::string>{"1 Connecting", "2 Connecting", "1 Connected", "1 Disconnected",
                                                "2 Disconnected"}));
    pf::Clock::setCurrent(nullptr);
}

// As the real service: a start open when the service is destroyed completes once, from the main
// loop after it has gone, and the service reports nothing more.
TEST(VPNServiceEnd, AStartStillOpenWhenTheServiceGoesEndsCancelledOnce) {
    struct Row {
        const char* name;
        bool neverActivates;  // otherwise its activation is queued
        bool timeOutDue;      // the time-out has come, its timer not yet run
        // A time-out already due wins over the cancellation, even though its timer never got to
        // run.
        const char* expected;
    } rows[] = {{"held", true, false, "cancelled"},
                {"activation queued", false, false, "cancelled"},
                {"time-out due", true, true, "timed out"}};
    const char* id = "3f2b0c1e-1111-4a4a-9b9b-000000000001";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = pf::ManualClock::install();
        auto service = std::make_unique<pf::InMemoryVPNService>();
        service->addConfiguration({id, "Pre-release", "org.freedesktop.NetworkManager.strongswan"});
        if (row.neverActivates) service->setNeverActivates(id);
        std::vector<std::string> events;
        service->setStatusHandler([&](const std::string&, pf::VPNStatus status) {
            events.push_back(pf::VPNService::statusText(status));
        });
        // Held by the completion, which may run after an assertion has left the test.
        auto starts = std::make_shared<std::vector<std::string>>();
        service->start(id, [starts](bool connected, const std::string& error) {
            starts->push_back(connected ? "connected" : error);
        });
        // Shows that a held start survives a pass. The queued row must skip this, since the pass
        // would deliver its activation and leave nothing open to cancel.
        if (row.neverActivates) pf::RunLoop::main()->runOnce(0);
        ASSERT_TRUE(starts->empty());
        // No loop pass may come between this and the reset, or the timer would run while the
        // service still exists.
        if (row.timeOutDue) clock->advance(31);
        service.reset();
        EXPECT_TRUE(starts->empty()) << "never inside the service's own end";
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !starts->empty(); }));
        // Moves past any time-out left over and drains the loop, so a second completion would show
        // up in the list.
        clock->advance(60);
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        EXPECT_EQ(*starts, std::vector<std::string>{row.expected});
        EXPECT_EQ(events, std::vector<std::string>{"Connecting"}) << "nothing reported once the service has gone";
        pf::Clock::setCurrent(nullptr);
    }
}

// As the real service: a second start of a session still starting waits beside the first, whose
// time-out ends only the first; a stop ends the second, once.
TEST(VPNService, TwoStartsOfOneSessionEachEndOnceAndATimeOutEndsOnlyItsOwn) {
    auto clock = pf::ManualClock::install();
    pf::InMemoryVPNService service;
    const char* id = "3f2b0c1e-1111-4a4a-9b9b-000000000001";
    service.addConfiguration({id, "Pre-release", "org.freedesktop.NetworkManager.strongswan"});
    service.setNeverActivates(id);
    std::vector<std::string> events, starts;
    service.setStatusHandler([&](const std::string&, pf::VPNStatus status) {
        events.push_back(pf::VPNService::statusText(status));
    });
    for (const char* which : {"first", "second"}) {
        service.start(id, [&starts, which](bool connected, const std::string& error) {
            starts.push_back(std::string(which) + " " + (connected ? "connected" : error));
        });
        // The first start is made at 0 and the second at 20, and the clock ends at 40: the first
        // has waited 40 seconds and timed out, the second only 20.
        clock->advance(20);
    }
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !starts.empty(); }));
    EXPECT_EQ(starts, std::vector<std::string>{"first timed out"});
    EXPECT_EQ(service.status(id), pf::VPNStatus::Connecting) << "the second start goes on";
    service.stop(id);
    clock->advance(60);
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"first timed out", "second stopped"}));
    // Two starts give one Connecting, and the time-out of the first reports nothing, because the
    // session is still starting for the second. Disconnected comes from the stop.
    EXPECT_EQ(events, (std::vector<std::string>{"Connecting", "Disconnected"}));
    pf::Clock::setCurrent(nullptr);
}

}  // namespace
