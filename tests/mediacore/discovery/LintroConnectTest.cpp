/*
 * Drives LintroConnect against a fake DNS-SD world and records what comes back. The fixture
 * browses for kType, addRemote plants one service and returns the id its discovery reported, and
 * LintroConnect then calls Attempts::attempt on worker threads, once for each address it tries.
 * The attempt's answer, 1 for success in these tests and 0 for failure, travels back as events
 * that reach Client while the main run loop is pumped, so a test pumps until a finish is recorded
 * before it checks the counts. TearDown waits in the same way, because the workers use the
 * fixture's Attempts.
 */
#include "mediacore/discovery/LintroManager.h"

#include "mediacore/runtime/LMDeferredCall.h"
#include "tests/mediacore/discovery/DiscoveryTestSupport.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "platform/foundation/RunLoop.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/support/dnssd/FakeDNSSD.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kType = "_tapdeck._tcp.";
using Clock = std::chrono::steady_clock;

// What the attempts saw, and how each answers; shared with the worker threads.
struct Attempts {
    struct Seen {
        std::string host;
        uint16_t port;
        Clock::time_point at;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
    // By the order of the call: its answer and value; a hook may hold the call.
    std::function<int32_t(size_t index, uint32_t* value)> answer = [](size_t, uint32_t*) { return 0; };

    static int32_t attempt(uint32_t, uint32_t, const LintroAddress*, const char*, const char* host, uint16_t port,
                           LMCallbackProc*, void* context, uint32_t* value) {
        auto* self = static_cast<Attempts*>(context);
        size_t index;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            // Number and record are taken under one lock, so that two attempts on different
            // threads get different indexes in the order of the calls.
            index = self->seen.size();
            self->seen.push_back({host, port, Clock::now()});
            self->changed.notify_all();
        }
        // Called with the lock released: an answer that blocks must not keep the next attempt from
        // being recorded.
        return self->answer(index, value);
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
};

struct Client : LintroDiscoverDelegate, LintroConnectDelegate {
    std::vector<uint32_t> found;
    std::vector<uint32_t> connected;
    std::vector<std::pair<int32_t, uint32_t>> finished;
    void serviceFound(uint32_t id, const pf::Value&) override { found.push_back(id); }
    void serviceRemoved(uint32_t) override {}
    void serviceConnected(uint32_t, void*, uint32_t value) override { connected.push_back(value); }
    void connectFinished(uint32_t, void*, int32_t status, uint32_t value) override {
        finished.push_back({status, value});
    }
    LintroConnectProc connectFunction() override { return Attempts::attempt; }
};

class LintroConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        discoverytest::startRuntime();
        if (HasFatalFailure()) return;
        ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &client), 0);
    }
    void TearDown() override {
        // Every attempt reports before the test ends.
        pumpUntil([&] { return client.finished.size() >= expectedFinishes; });
        LintroBrowseStop(kType);
        // A connection's last events may still be queued, keeping the manager and its shared
        // connection, which this test's fake engine made: both end with the test.
        LintroShutdown();
        discoverytest::stopRuntime();
    }
    void pumpUntil(const std::function<bool()>& done, int limitMilliseconds = 10000) {
        auto deadline = Clock::now() + std::chrono::milliseconds(limitMilliseconds);
        while (!done() && Clock::now() < deadline) pf::RunLoop::main()->runOnce(0.002);
    }
    // Waits for any entry in client.found, so a caller that adds a second service must clear that
    // list first or it gets the earlier id back. Returns 0 when nothing was found in time.
    uint32_t addRemote(std::vector<uint8_t> ipv4, std::vector<uint8_t> ipv6, uint32_t interfaceIndex = 1) {
        vtest::FakeDNSSD::Instance instance;
        instance.name = "Den Phone";
        instance.type = "_tapdeck._tcp";
        instance.sightings = {{interfaceIndex, vtest::FakeDNSSD::Family::IPv4}};
        instance.host = "phone.local.";
        instance.port = 5000;
        instance.txt = {3, 'a', '=', '1'};
        instance.ipv4 = std::move(ipv4);
        instance.ipv6 = std::move(ipv6);
        fake.addRemote(instance);
        pumpUntil([&] { return !client.found.empty(); });
        EXPECT_EQ(client.found.size(), 1u);
        return client.found.empty() ? 0 : client.found[0];
    }
    // Builds 16 address bytes: the head, zeros, then the tail. With the head 20 01 0d b8 and the
    // tail {1}, the head is padded to 15 bytes and the 1 becomes the sixteenth, which is
    // 2001:db8::1. Head and tail together must not exceed 16 bytes.
    static std::vector<uint8_t> v6(std::initializer_list<uint8_t> head, std::initializer_list<uint8_t> tail) {
        std::vector<uint8_t> bytes(head);
        bytes.resize(16 - tail.size(), 0);
        bytes.insert(bytes.end(), tail);
        return bytes;
    }

    vtest::FakeDNSSD fake;
    Client client;
    Attempts attempts;
    // How many finish reports TearDown waits for. A test that leaves a second connection running
    // raises it; one whose calls are refused sets it to 0, or the wait would run to its limit of
    // 10 seconds.
    size_t expectedFinishes = 1;
};

TEST_F(LintroConnectTest, TheSecondAddressIsTriedNoEarlierThan300msAfterTheFirst) {
    uint32_t id = addRemote({10, 77, 0, 2}, v6({0x20, 0x01, 0x0d, 0xb8}, {1}));
    // The first attempt starts after this, and the second not before 300 ms after the first.
    Clock::time_point connectCalled = Clock::now();
    ASSERT_EQ(LintroConnect(id, &client, &attempts, 0), 0);
    EXPECT_EQ(LintroConnect(id, &client, &attempts, 0), -50);
    pumpUntil([&] { return !client.finished.empty(); });
    ASSERT_EQ(attempts.count(), 2u);
    // Measured from before the call and not from the first attempt's record: that record may be
    // written late by its thread, which would make the gap look shorter than 300 ms.
    EXPECT_GE(attempts.seen[1].at - connectCalled, std::chrono::milliseconds(300));
    EXPECT_EQ(attempts.seen[0].port, 5000);
    ASSERT_EQ(client.finished.size(), 1u);
    // Both attempts answered 0, so the connection ends with status -1 and value 0, and
    // serviceConnected is not called.
    EXPECT_EQ(client.finished[0], (std::pair<int32_t, uint32_t>{-1, 0}));
    EXPECT_TRUE(client.connected.empty());
}

TEST_F(LintroConnectTest, AFirstSuccessSparesTheOtherAddress) {
    uint32_t id = addRemote({10, 77, 0, 2}, v6({0x20, 0x01, 0x0d, 0xb8}, {1}));
    attempts.answer = [](size_t, uint32_t* value) {
        *value = 7;
        return 1;
    };
    uint32_t failuresBefore = LintroConnectEventsHandled(LMFourCC("ConF"));
    ASSERT_EQ(LintroConnect(id, &client, &attempts, 0), 0);
    pumpUntil([&] { return !client.finished.empty(); });
    pumpUntil([&] { return LintroConnectEventsHandled(LMFourCC("ConF")) > failuresBefore; }, 2000);
    EXPECT_EQ(attempts.count(), 1u);
    EXPECT_EQ(LintroConnectEventsHandled(LMFourCC("ConF")), failuresBefore + 1);  // posted unrun
    EXPECT_EQ(client.connected, std::vector<uint32_t>{7});
    ASSERT_EQ(client.finished.size(), 1u);
    EXPECT_EQ(client.finished[0], (std::pair<int32_t, uint32_t>{0, 7}));
    // A new connection may start once the first has finished.
    EXPECT_EQ(LintroConnect(id, &client, &attempts, 0), 0);
    expectedFinishes = 2;
}

TEST_F(LintroConnectTest, TwoSuccessesAreConnectedOnceWithTheFirstValue) {
    uint32_t id = addRemote({10, 77, 0, 2}, v6({0x20, 0x01, 0x0d, 0xb8}, {1}));
    // The first answer waits until the second attempt has answered.
    std::mutex gate;
    std::condition_variable opened;
    bool secondAnswered = false;
    // Gives the first attempt the value 1 and the second 2. Waiting on the condition releases the
    // gate, which lets the second attempt in to set the flag.
    attempts.answer = [&](size_t index, uint32_t* value) {
        *value = uint32_t(index + 1);
        std::unique_lock<std::mutex> lock(gate);
        if (index == 0) {
            opened.wait(lock, [&] { return secondAnswered; });
        } else {
            secondAnswered = true;
            opened.notify_all();
        }
        return 1;
    };
    ASSERT_EQ(LintroConnect(id, &client, &attempts, 0), 0);
    pumpUntil([&] { return !client.finished.empty(); });
    ASSERT_EQ(client.connected.size(), 1u);
    ASSERT_EQ(client.finished.size(), 1u);
    EXPECT_EQ(client.finished[0].first, 0);
    // Either answer may arrive first once the gate is open, so the test compares the two reports
    // with each other and not with a fixed number.
    EXPECT_EQ(client.finished[0].second, client.connected[0]);
}

TEST_F(LintroConnectTest, HostTextsOfEachKindOfAddress) {
    struct Case {
        std::vector<uint8_t> ipv4, ipv6;
        uint32_t interfaceIndex;
        std::string host;
    };
    // A link-local address carries its interface as a scope, with the percent sign written as %25:
    // interface 4 gives %25 and 4, so %254. The 2001:db8::1 case on the same interface has no
    // scope, and the mapped address ends in dotted form.
    const Case cases[] = {
        {{10, 77, 0, 1}, {}, 1, "10.77.0.1"},
        {{}, v6({0xfe, 0x80}, {1}), 4, "[fe80::1%254]"},
        {{}, v6({0x20, 0x01, 0x0d, 0xb8}, {1}), 4, "[2001:db8::1]"},
        {{}, v6({}, {0xff, 0xff, 10, 77, 0, 1}), 1, "[::ffff:10.77.0.1]"},
    };
    for (const Case& c : cases) {
        client.found.clear();
        client.finished.clear();
        attempts.seen.clear();
        uint32_t id = addRemote(c.ipv4, c.ipv6, c.interfaceIndex);
        ASSERT_EQ(LintroConnect(id, &client, &attempts, 0), 0);
        pumpUntil([&] { return !client.finished.empty(); });
        ASSERT_EQ(attempts.count(), 1u) << c.host;
        EXPECT_EQ(attempts.seen[0].host, c.host);
        fake.removeRemote("Den Phone", "_tapdeck._tcp");
        // Each case uses the same instance name, so the old service has to be gone before the next
        // one is added.
        pumpUntil([&] { return !LintroServiceExists(id); });
    }
}

TEST_F(LintroConnectTest, AddressQueriesThatNeverAnswerEndTheConnectionOnce) {
    mctest::ManualUpTimeClock clock;
    // With no address of either family the queries stay unanswered, and it takes the clock to end
    // them.
    uint32_t id = addRemote({}, {});
    uint32_t timeoutsBefore = LintroConnectEventsHandled(LMFourCC("HBNT"));
    ASSERT_EQ(LintroConnect(id, &client, &attempts, 0), 0);
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(client.finished.empty());
    clock.advanceSeconds(30.5);
    pumpUntil([&] { return LintroConnectEventsHandled(LMFourCC("HBNT")) >= timeoutsBefore + 2; });
    // Further passes would show a third timeout event or a second finish before the exact counts
    // are checked.
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(LintroConnectEventsHandled(LMFourCC("HBNT")), timeoutsBefore + 2);
    EXPECT_EQ(attempts.count(), 0u);
    ASSERT_EQ(client.finished.size(), 1u);
    EXPECT_EQ(client.finished[0].first, -1);
}

TEST_F(LintroConnectTest, AnUnknownServiceOrNoDelegateIsRefused) {
    expectedFinishes = 0;
    EXPECT_EQ(LintroConnect(99999, &client, &attempts, 0), -50);
    uint32_t id = addRemote({10, 77, 0, 2}, {});
    EXPECT_EQ(LintroConnect(id, nullptr, &attempts, 0), -50);
}

}  // namespace
