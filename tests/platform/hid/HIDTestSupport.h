#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEvent.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/HIDEventSystemClient.h"
#include "platform/hid/InfraredReceiverService.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace hidtest {

// A fake receiver's event system under its own box root, one client scheduled on this thread's
// run loop, and what that client has been handed.
class FakeReceiverTest : public testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { pf::Clock::setCurrent(nullptr); }

    void open() {
        system = pf::HIDEventSystem::create("fake");
        ASSERT_TRUE(system);
        fake = system->fakeReceiver();
        client = pf::HIDEventSystemClient::createWithEventSystem(system);
        client->registerEventCallback([this](const pf::HIDEvent& event) { events.push_back(event); });
        client->scheduleWithRunLoop(pf::RunLoop::current(), pf::kRunLoopDefaultMode);
        client->setMatching(pf::Value::dictionary({{"PrimaryUsagePage", 1}, {"PrimaryUsage", 128}}));
        auto services = client->copyServices();
        ASSERT_EQ(services.size(), 1u);
        receiver = services[0];
    }

    // Runs what the loop has queued; delivery is queued before the write returns.
    void drain() {
        pf::RunLoop::current()->runInMode(pf::kRunLoopDefaultMode, 0, false);
    }

    bool set(const pf::Value& value, const char* key) { return receiver->setProperty(value, key); }

    std::vector<std::pair<uint32_t, uint32_t>> vendorUsages() const {
        std::vector<std::pair<uint32_t, uint32_t>> usages;
        for (auto& e : events) usages.emplace_back(e.vendorDefinedUsagePage(), e.vendorDefinedUsage());
        return usages;
    }

    vtest::TestRoot root;
    std::shared_ptr<pf::ManualClock> clock = pf::ManualClock::install();
    pf::Ref<pf::HIDEventSystem> system;
    pf::Ref<pf::FakeInfraredReceiver> fake;
    pf::Ref<pf::HIDEventSystemClient> client;
    pf::Ref<pf::HIDServiceClient> receiver;
    std::vector<pf::HIDEvent> events;
};

}  // namespace hidtest
