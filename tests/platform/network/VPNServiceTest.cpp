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
        events.push_back(id.substr(id.size() - 1) + " " + pf::VPNService::statusText(status));
    });
    std::vector<std::string> starts;
    for (const char* id : {"3f2b0c1e-1111-4a4a-9b9b-000000000001", "3f2b0c1e-1111-4a4a-9b9b-000000000002"}) {
        service.start(id, [&starts, id](bool connected, const std::string& error) {
            starts.push_back(std::string(id).substr(35) + (connected ? " connected" : " " + error));
        });
    }
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(starts, std::vector<std::string>{"1 connected"});
    service.stop("3f2b0c1e-1111-4a4a-9b9b-000000000001");
    clock->advance(30);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(starts, (std::vector<std::string>{"1 connected", "2 timed out"}));
    EXPECT_EQ(events, (std::vector<std::string>{"1 Connecting", "2 Connecting", "1 Connected", "1 Disconnected",
                                                "2 Disconnected"}));
    pf::Clock::setCurrent(nullptr);
}

}  // namespace
