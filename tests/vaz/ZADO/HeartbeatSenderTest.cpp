#include "vaz/vurozu-core/src/ZADO/ZadoHeartbeatManager.h"

#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/Gate.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingPersistor.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace {

using namespace duzuraz;
using zado::ZadoHeartbeatManager;

using vaztest::eventually;

class HeartbeatSender : public vaztest::ZadoStubFixture {
protected:
    HeartbeatSender() {
        newAccount(true);
        registerCurrent("ONE", 2000000000, {"zid1", "szid1"}, freshKey(16, 1), freshKey(32, 2));
        systemData().setSendHeartbeats(true);
        zado::ZadoRegistry::setPlaydataPersistor(persistor);
        persistor->start(42, Ticks(true, 0, Ticks::kUnitMilliseconds));
        manager = std::make_unique<ZadoHeartbeatManager>(nullptr);
    }
    ~HeartbeatSender() override {
        manager.reset();
        zado::ZadoRegistry::setPlaydataPersistor(nullptr);
    }
    // The interval, here and in every answer: the service's parameters of each answer are installed.
    void useInterval(uint32_t seconds) {
        systemData().setHeartbeatInterval(seconds);
        stub.script("heartbeat", {pf::Value::dictionary({{"parameters", pf::Value::dictionary(
                                                                             {{"sendheartbeats", "true"},
                                                                              {"heartbeatinterval", std::to_string(seconds)}})}})});
    }
    // The heartbeat types posted so far, in order.
    std::vector<std::string> types() {
        std::vector<std::string> out;
        for (const auto& post : posted("heartbeat")) {
            const size_t start = post.payload.find("<zado:heartbeattype>");
            const size_t end = post.payload.find("</zado:heartbeattype>");
            out.push_back(start == std::string::npos || end == std::string::npos
                              ? "?"
                              : post.payload.substr(start + 20, end - start - 20));
        }
        return out;
    }
    bool beats(size_t count) {
        return eventually([&] { return posted("heartbeat").size() >= count; });
    }
    bool waiting() {
        return eventually([&] { return clock.waiters() > 0; });
    }
    vaztest::ManualTime clock{pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(std::time(nullptr)))};
    std::shared_ptr<zado::ZadoPlaydataPersistor> persistor = std::make_shared<zado::ZadoPlaydataPersistor>(nullptr);
    std::unique_ptr<ZadoHeartbeatManager> manager;
};

TEST_F(HeartbeatSender, IntervalHeartbeatsFollowTheTenSecondPauseAndTheRestOfTheInterval) {
    const struct {
        uint32_t interval;
        uint64_t apartMs;  // between the interval heartbeats after the first
    } cases[] = {{12, 12000}, {5, 11000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        useInterval(c.interval);
        const size_t before = posted("heartbeat").size();
        manager = std::make_unique<ZadoHeartbeatManager>(nullptr);
        manager->start(false);
        // The first waits the whole interval, every later one the pause and then the rest.
        uint64_t next = clock.monoMs() + c.interval * 1000;
        for (size_t beat = 1; beat <= 3; ++beat) {
            ASSERT_TRUE(eventually([&] { return clock.waitingUntil(next); })) << "heartbeat " << beat;
            clock.advance(next - clock.monoMs());
            ASSERT_TRUE(beats(before + beat));
            const uint64_t sentAt = clock.monoMs();
            ASSERT_TRUE(eventually([&] { return clock.waitingUntil(sentAt + 10000); })) << "the pause";
            clock.advance(10000);
            next = sentAt + c.apartMs;
        }
        ASSERT_TRUE(eventually([&] { return clock.waitingUntil(next); }));
        EXPECT_EQ(posted("heartbeat").size(), before + 3);
        const std::vector<std::string> sent = types();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
                  std::vector<std::string>(3, "interval"));
        manager.reset();
    }
}

TEST_F(HeartbeatSender, SuspendGoesAtOnceOrWhenThePauseEndsAndResumeReplacesIt) {
    useInterval(60);
    manager->start(false);
    ASSERT_TRUE(waiting());
    manager->notifySuspend();
    ASSERT_TRUE(beats(1));
    EXPECT_EQ(types().back(), "suspend") << "during the interval wait it goes at once";

    ASSERT_TRUE(waiting());
    manager->notifySuspend();
    manager->notifyResume(1500);
    clock.advance(9999);
    ASSERT_TRUE(waiting());
    EXPECT_EQ(posted("heartbeat").size(), 1u) << "nothing during the pause";
    clock.advance(1);
    ASSERT_TRUE(beats(2));
    EXPECT_EQ(types(), (std::vector<std::string>{"suspend", "resume"})) << "the resume replaced the suspend";
    EXPECT_NE(posted("heartbeat")[1].payload.find("<zado:playbackcurrent><zado:position>2</zado:position>"),
              std::string::npos);
}

TEST_F(HeartbeatSender, IntervalZeroSendsOnlySuspendAndResume) {
    useInterval(0);
    manager->start(false);
    clock.advance(3600000);
    manager->notifySuspend();
    ASSERT_TRUE(beats(1));
    ASSERT_TRUE(waiting());
    clock.advance(10000);
    manager->notifyResume(1499);
    ASSERT_TRUE(beats(2));
    EXPECT_EQ(types(), (std::vector<std::string>{"suspend", "resume"}));
    EXPECT_NE(posted("heartbeat")[1].payload.find("<zado:playbackcurrent><zado:position>1</zado:position>"),
              std::string::npos);
}

TEST_F(HeartbeatSender, FirstResumeAfterAKeptSkipSendsNothing) {
    useInterval(0);
    manager->start(true);
    manager->notifyResume(1000);
    manager->notifySuspend();
    ASSERT_TRUE(beats(1));
    ASSERT_TRUE(waiting());
    clock.advance(10000);
    manager->notifyResume(1000);
    ASSERT_TRUE(beats(2));
    EXPECT_EQ(types(), (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(HeartbeatSender, StopAbortsTheSendInProgressAndNothingFollows) {
    useInterval(0);
    stub.script("heartbeat", {pf::Value::dictionary({{"hang", true}})});
    manager->start(false);
    manager->notifySuspend();
    ASSERT_TRUE(beats(1));
    manager->stop();
    manager.reset();  // returns only once the thread has ended
    EXPECT_EQ(posted("heartbeat").size(), 1u);
}

TEST_F(HeartbeatSender, SuspendsAndStopsFromTwoThreadsEndWithTheThread) {
    useInterval(0);
    stub.script("heartbeat", {pf::Value::dictionary({{"hang", true}})});
    manager->start(false);
    std::thread suspender([&] {
        for (int i = 0; i < 50; ++i) manager->notifySuspend();
    });
    std::thread stopper([&] {
        for (int i = 0; i < 50; ++i) {
            manager->stop();
            manager->start(false);
        }
        manager->stop();
    });
    suspender.join();
    stopper.join();
    manager.reset();  // returns only once the thread has ended
    const std::vector<std::string> sent = types();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "suspend"), static_cast<std::ptrdiff_t>(sent.size()));
}

// A stop that comes after the thread took its transaction and before the send began ends that send
// before it posts anything: the service here never answers, so a lost stop would hang the send.
TEST_F(HeartbeatSender, StopBeforeTheSendBeginsEndsTheSend) {
    // The running report's heartbeats; the thread's first ask for one waits at the gate, after it
    // took its transaction.
    struct GatedPersistor : vaztest::RecordingPersistor {
        explicit GatedPersistor(std::shared_ptr<zado::ZadoPlaydataPersistor> report) : report(std::move(report)) {}
        std::shared_ptr<zado::HeartbeatRequest> createHeartbeatRequest() override {
            if (++heartbeatsAsked == 1) gate.enterAndWait();
            return report->createHeartbeatRequest();
        }
        std::shared_ptr<zado::ZadoPlaydataPersistor> report;
        vaztest::Gate gate;
    };
    auto gated = std::make_shared<GatedPersistor>(persistor);
    zado::ZadoRegistry::setPlaydataPersistor(gated);
    useInterval(1);
    stub.script("heartbeat", {pf::Value::dictionary({{"hang", true}})});
    const uint64_t due = clock.monoMs() + 1000;
    manager->start(false);
    ASSERT_TRUE(eventually([&] { return clock.waitingUntil(due); }));
    clock.advance(1000);
    ASSERT_TRUE(gated->gate.waitUntilEntered());
    manager->stop();
    gated->gate.open();
    manager.reset();  // returns only once the thread has ended
    EXPECT_EQ(gated->heartbeatsAsked, 1);
    EXPECT_TRUE(posted("heartbeat").empty()) << "the send ended before its post";
}

// A start while the thread sends gives later sends a new transaction; a stop then still ends the
// send in progress over the one replaced, by its abort and not by the HTTP time-out.
TEST_F(HeartbeatSender, StopAfterAStartDuringASendEndsThatSend) {
    auto handler = std::make_shared<vaztest::RecordingZadoHandler>();
    manager = std::make_unique<ZadoHeartbeatManager>(handler);
    useInterval(0);
    stub.script("heartbeat", {pf::Value::dictionary({{"hang", true}})});
    manager->start(false);
    manager->notifySuspend();
    ASSERT_TRUE(beats(1));
    manager->start(false);
    manager->stop();
    manager.reset();  // returns only once the thread has ended
    std::lock_guard guard(handler->mutex);
    EXPECT_EQ(handler->stops.size(), 1u);
    EXPECT_EQ(handler->networkErrors, 0) << "ended by the abort, not by the time-out";
}

TEST_F(HeartbeatSender, WithoutARunningReportNothingIsSent) {
    persistor->end(Ticks(true, 0, Ticks::kUnitMilliseconds));
    useInterval(1);
    manager->start(false);
    manager->notifySuspend();
    ASSERT_TRUE(waiting());
    clock.advance(1000);
    ASSERT_TRUE(eventually([&] { return clock.waiters() == 0; })) << "the thread ended";
    EXPECT_TRUE(posted("heartbeat").empty());
}

// A heartbeat's answer turns the heartbeats off, which the manager hears on its sender's own
// thread, while the manager is destroyed: the manager still ends and joins the sender itself, so
// the thread never ends it from inside (where it could not wait for itself) and never goes on
// with freed memory.
TEST_F(HeartbeatSender, AManagerGoingWhileItsThreadHearsTheHeartbeatsTurnedOffJoinsIt) {
    useInterval(0);
    stub.script("heartbeat", {pf::Value::dictionary(
                                 {{"parameters", pf::Value::dictionary({{"sendheartbeats", "false"}})}})});
    for (size_t round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        systemData().setSendHeartbeats(true);
        manager = std::make_unique<ZadoHeartbeatManager>(nullptr);
        manager->start(false);
        manager->notifySuspend();
        ASSERT_TRUE(beats(round));
        manager.reset();
        EXPECT_EQ(clock.waiters(), 0) << "the thread ended with its manager";
    }
}

TEST_F(HeartbeatSender, TurnedOffAndOnAgainTheHeartbeatsGoOn) {
    useInterval(60);
    manager->start(false);
    ASSERT_TRUE(waiting());
    systemData().setSendHeartbeats(false);
    systemData().setSendHeartbeats(true);
    manager->notifySuspend();
    ASSERT_TRUE(beats(1)) << "a sender still runs once the heartbeats are back on";
    EXPECT_EQ(types(), std::vector<std::string>{"suspend"});
}

}  // namespace
