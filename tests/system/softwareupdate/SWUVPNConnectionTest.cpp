/*
 * Checks the VPN connection's state machine, and the connecting screen built on it, against a VPN
 * service kept in memory. The first fixture makes that service the shared one, issues requests
 * whose completions append text to results, and runs the main loop with turn() so that status
 * reports arrive. The second shows the screen in the UI harness, where the delay before a result
 * passes through ui().advance(). Connection and service are process-wide, so both fixtures reset
 * them before and after a test.
 */
#include "system/softwareupdate/KRXVPNConnection.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/InMemoryVPNService.h"
#include "platform/services/KRXLog.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXVPNConnectionController.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pf::VPNStatus;

constexpr const char* kStrongSwan = "org.freedesktop.NetworkManager.strongswan";

// Flattens a completion into one string that can be compared: no error gives "connect ok", an
// error of domain KRXVPNError with code 13 gives "connect KRXVPNError 13".
std::string outcome(const char* request, const pf::Ref<pf::Error>& error) {
    return std::string(request) + (error ? " " + error->domain() + " " + std::to_string(error->code()) : " ok");
}

// The connection over VPN sessions kept in memory, with one IPSec configuration "U-1".
class KRXVPNConnectionTest : public testing::Test {
public:  // the table's steps drive the fixture
    void SetUp() override { freshService(); }
    // A new service (and connection), its session disconnected.
    void freshService(bool neverActivates = false) {
        // The connection goes first, while the service it was made with still exists; the
        // assignment below destroys that service.
        KRXVPNConnection::resetForTesting();
        _service = std::make_unique<pf::InMemoryVPNService>();
        _service->addConfiguration({"U-1", "Lab", kStrongSwan});
        if (neverActivates) _service->setNeverActivates("U-1");
        pf::VPNService::setShared(_service.get());
    }
    void TearDown() override {
        KRXVPNConnection::resetForTesting();
        pf::VPNService::setShared(nullptr);
    }

    // The main loop's ready work: status replies and session reports.
    static void turn() {
        // Several passes leave room for work that queues further work, such as a status reply that
        // leads to a waiting connect.
        for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0);
    }
    // Results are added when a completion runs, so their order is that of the completions and not
    // of the requests.
    void connect() {
        KRXVPNConnection::connectWithCompletion([this](pf::Ref<pf::Error> e) { results.push_back(outcome("connect", e)); });
    }
    void disconnect() {
        KRXVPNConnection::disconnectWithCompletion(
            [this](pf::Ref<pf::Error> e) { results.push_back(outcome("disconnect", e)); });
    }
    void status(VPNStatus status) { _service->setStatus("U-1", status); }
    pf::InMemoryVPNService& service() { return *_service; }
    static std::string state() { return KRXVPNConnection::sharedInstance()->currentState().value_or("(none)"); }
    bool logged(const std::string& line) const {
        auto lines = log.linesOf(kKRXSystemLog);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    LogCapture log{kKRXSystemLog};
    std::vector<std::string> results;

private:
    std::unique_ptr<pf::InMemoryVPNService> _service;
};

TEST_F(KRXVPNConnectionTest, SessionStatusesPostTheirEvents) {
    struct Case {
        VPNStatus status;
        std::optional<std::string> event;
    };
    // Invalid has no event, and neither has a value outside the named ones, such as 42.
    const Case cases[] = {
        {VPNStatus::Disconnected, "disconnect"},       {VPNStatus::Connecting, "startConnecting"},
        {VPNStatus::Connected, "connect"},             {VPNStatus::Reasserting, "reassert"},
        {VPNStatus::Disconnecting, "startDisconnecting"}, {VPNStatus::Invalid, std::nullopt},
        {VPNStatus(42), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KRXVPNConnection::eventForStatus(c.status), c.event) << int(c.status);
}

TEST_F(KRXVPNConnectionTest, TheMachineFollowsTheSessionAndCompletesEachRequestOnce) {
    // The steps run on a fresh service, and the three fields after them must hold once they
    // return. With neverActivates a started session does not reach Connected by itself, which lets
    // a case stay in "connecting".
    struct Case {
        const char* name;
        bool neverActivates;
        std::function<void(KRXVPNConnectionTest&)> steps;
        const char* state;
        bool connected;
        std::vector<std::string> results;
    };
    const Case cases[] = {
        {"a connect before the first status waits for it", false,
         [](auto& t) {
             // Nothing has turned the loop yet, so the first status is still to come. The connect
             // is only remembered, as wantsToConnect() shows, and is carried out during the turn.
             ASSERT_EQ(t.state(), "init");
             t.connect();
             EXPECT_TRUE(KRXVPNConnection::sharedInstance()->wantsToConnect());
             t.turn();
         },
         "connected", true, {"connect ok"}},
        {"the session drops while connecting", true,
         [](auto& t) {
             t.turn();
             t.connect();
             t.turn();
             EXPECT_EQ(t.state(), "connecting");
             EXPECT_FALSE(KRXVPNConnection::isConnected());
             // The drop is what completes the waiting connect, with code 13.
             t.status(VPNStatus::Disconnected);
             t.turn();
         },
         "disconnected", false, {"connect KRXVPNError 13"}},
        {"a second connect completes the first", true,
         [](auto& t) {
             t.turn();
             t.connect();
             // The newer connect takes the place of the waiting one, which is completed with "ok"
             // although the state is still "connecting". The newer one gets no result, as this
             // session never activates.
             t.connect();
             t.turn();
         },
         "connecting", false, {"connect ok"}},
        {"a disconnect while connecting stops the session", true,
         [](auto& t) {
             t.turn();
             t.connect();
             t.turn();
             // This ends both requests, in order: the waiting connect fails with code 13, then the
             // disconnect itself succeeds.
             t.disconnect();
             t.turn();
         },
         "disconnected", false, {"connect KRXVPNError 13", "disconnect ok"}},
        {"a disconnect supersedes a pending one", false,
         [](auto& t) {
             t.turn();
             t.connect();
             t.turn();
             t.disconnect();
             // A replaced disconnect fails with code 12, unlike a replaced connect, which is told
             // "ok". Only the second disconnect reports success.
             t.disconnect();
             t.turn();
         },
         "disconnected", false, {"connect ok", "disconnect KRXVPNError 12", "disconnect ok"}},
        {"reasserting while connected changes nothing", false,
         [](auto& t) {
             t.turn();
             t.connect();
             t.turn();
             t.status(VPNStatus::Reasserting);
             t.turn();
         },
         "connected", true, {"connect ok"}},
        {"reasserting while disconnected, then connected", false,
         [](auto& t) {
             t.turn();
             // From "disconnected" the same status does lead to a state of its own, and that state
             // does not count as connected.
             t.status(VPNStatus::Reasserting);
             t.turn();
             EXPECT_EQ(t.state(), "reasserting");
             EXPECT_FALSE(KRXVPNConnection::isConnected());
             // Asked for while the session is coming back by itself, so the Connected status below
             // completes it.
             t.connect();
             t.status(VPNStatus::Connected);
             t.turn();
         },
         "connected", true, {"connect ok"}},
        {"reasserting, then the session drops", false,
         [](auto& t) {
             t.turn();
             t.status(VPNStatus::Reasserting);
             t.turn();
             t.connect();
             // A drop from "reasserting" fails the waiting connect with the same code 13 as a drop
             // from "connecting".
             t.status(VPNStatus::Disconnected);
             t.turn();
         },
         "disconnected", false, {"connect KRXVPNError 13"}},
        {"a connect while connected waits for the next connection", false,
         [](auto& t) {
             t.turn();
             t.connect();
             t.turn();
             // No new Connected status follows, so this request stays open and the single "connect
             // ok" belongs to the first one.
             t.connect();
             t.turn();
         },
         "connected", true, {"connect ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshService(c.neverActivates);
        // Cleared after the reset, so that neither the last case's results nor anything reported
        // while resetting is counted.
        results.clear();
        ASSERT_TRUE(KRXVPNConnection::isValid());
        c.steps(*this);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(KRXVPNConnection::isConnected(), c.connected);
        EXPECT_EQ(results, c.results);
        // The machine is also found by name; this checks that the name leads to the current
        // instance's machine and not to one left from an earlier case.
        EXPECT_EQ(GXStateMachine::stateMachineWithName("KRXVPN"), KRXVPNConnection::sharedInstance()->stateMachine());
    }
}

TEST_F(KRXVPNConnectionTest, AConfigurationChangeFindsTheConfigurationAgain) {
    connect();
    turn();
    ASSERT_EQ(state(), "connected");
    EXPECT_EQ(KRXVPNConnection::sharedInstance()->uuid(), "U-1");
    // Drops the transitions of the first connect, so the lines checked below come from the
    // configuration changes.
    log.clear();
    // Of several IPSec connections the last one listed is used; others are not IPSec.
    service().addConfiguration({"O-1", "Tunnel", "org.freedesktop.NetworkManager.openvpn"});
    turn();
    service().addConfiguration({"U-2", "Lab 2", kStrongSwan});
    turn();
    EXPECT_TRUE(logged("KRXVPN: connected -> [reset] -> uninited"));
    EXPECT_TRUE(logged("KRXVPN: uninited -> [init] -> init"));
    EXPECT_TRUE(logged("KRXVPN IPSec interface Lab 2 (org.freedesktop.NetworkManager.strongswan)"));
    EXPECT_FALSE(logged("KRXVPN IPSec interface Tunnel (org.freedesktop.NetworkManager.openvpn)"));
    EXPECT_EQ(KRXVPNConnection::sharedInstance()->uuid(), "U-2");
    // The reset does not carry the connected state over: the machine starts again on U-2, whose
    // session is disconnected.
    EXPECT_EQ(state(), "disconnected");
    EXPECT_TRUE(KRXVPNConnection::isValid());
}

TEST_F(KRXVPNConnectionTest, WithoutAnIPSecConfigurationThereIsNoSessionUntilOneIsConfigured) {
    pf::InMemoryVPNService other;
    other.addConfiguration({"O-1", "Tunnel", "org.freedesktop.NetworkManager.openvpn"});
    pf::VPNService::setShared(&other);
    // The reset comes after the swap, so the next connection looks for its configuration in this
    // service, which lists only the openvpn one.
    KRXVPNConnection::resetForTesting();
    EXPECT_FALSE(KRXVPNConnection::isValid());
    EXPECT_TRUE(logged("KRXVPN: Failed to create session."));
    connect();
    turn();
    EXPECT_FALSE(KRXVPNConnection::isConnected());
    // Without a session the connect must not reach the service, so no start is recorded.
    EXPECT_TRUE(other.calls().empty());
    // One configured later is found then.
    other.addConfiguration({"U-9", "Lab", kStrongSwan});
    turn();
    EXPECT_TRUE(KRXVPNConnection::isValid());
    EXPECT_EQ(KRXVPNConnection::sharedInstance()->uuid(), "U-9");
    // The other service is a local of this test. The shared pointer has to lead back to the
    // fixture's own service before the local is destroyed.
    freshService();
}

// The connecting screen over the same sessions, on the harness's clock.
class KRXVPNConnectionControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        service.addConfiguration({"U-1", "Lab", kStrongSwan});
        pf::VPNService::setShared(&service);
        KRXVPNConnection::resetForTesting();
        ui().captureLog({kKRXSystemLog}, 6);
        // A plain controller goes underneath, so that the screen under test is not the bottom of
        // the stack when it leaves.
        ui().pushController(pf::make<GXController>());
        ui().runUntilIdle();
    }
    void TearDown() override {
        KRXVPNConnection::resetForTesting();
        pf::VPNService::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    pf::Ref<KRXVPNConnectionController> push() {
        auto screen = KRXVPNConnectionController::controlWithResultBlock([this](pf::Ref<pf::Error> error) {
            results.push_back(outcome("result", error));
            // Notes whether the screen was still on a stack when its result came, which tells
            // leaving first from reporting first. The plain pointer stays valid because the tests
            // hold on to the reference push() returns.
            resultWhileShown.push_back(_screen && _screen->stack() != nullptr);
        });
        // Set before the push, so that a result arriving while the harness runs already finds it.
        _screen = screen.get();
        ui().pushController(screen);
        ui().runUntilIdle();
        return screen;
    }
    int logCount(const std::string& text) {
        auto lines = ui().logLines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.message == text; }));
    }

    pf::InMemoryVPNService service;
    std::vector<std::string> results;
    std::vector<bool> resultWhileShown;

private:
    KRXVPNConnectionController* _screen = nullptr;
};

TEST_F(KRXVPNConnectionControllerTest, ConnectedItLeavesFiveSecondsLaterAndThenReportsSuccess) {
    auto screen = push();
    EXPECT_NE(ui().dump().find("Connecting to VPN\u2026"), std::string::npos) << ui().dump();
    ASSERT_NE(screen->spinner(), nullptr);
    EXPECT_TRUE(KRXVPNConnection::isConnected());
    // Stops 0.1 s short of the delay, where nothing may have happened yet; the next step ends 0.1
    // s past it.
    ui().advance(KRXVPNConnectionController::kResultDelay - 0.1);
    EXPECT_TRUE(results.empty());
    EXPECT_NE(screen->stack(), nullptr);
    ui().advance(0.2);
    EXPECT_EQ(results, std::vector<std::string>{"result ok"});
    // False means that the screen had already left the stack when the callback ran.
    EXPECT_EQ(resultWhileShown, std::vector<bool>{false});
    EXPECT_EQ(screen->stack(), nullptr);
}

TEST_F(KRXVPNConnectionControllerTest, MenuReportsTheLeavingAtOnceAndTheLaterResultIsIgnored) {
    // Keeps the connection pending, so that Menu is pressed while the screen is still waiting.
    service.setNeverActivates("U-1");
    auto screen = push();
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_EQ(results, std::vector<std::string>{"result KRXVPNError 12"});
    EXPECT_TRUE(screen->abortedConnection());
    // Pressing Menu reports code 12 but does not log this line; it appears once the connection's
    // own result reaches the aborted screen.
    EXPECT_EQ(logCount("VPN connection canceled by user."), 0);
    // The connection itself goes on: its result comes to a screen already left.
    service.setStatus("U-1", VPNStatus::Connected);
    ui().runUntilIdle();
    // Goes well past the delay, to show that the late success adds no second result.
    ui().advance(KRXVPNConnectionController::kResultDelay + 1);
    EXPECT_EQ(logCount("VPN connection canceled by user."), 1);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(KRXVPNConnectionControllerTest, TheDirectorsSlotMakesTheScreenAndDisconnects) {
    KRXVPNConnection::installShared();
    auto* slot = KRXSWUVPNConnection::shared();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isValid());
    EXPECT_FALSE(slot->isConnected());
    auto screen = slot->makeConnectionScreen([this](pf::Ref<pf::Error> error) { results.push_back(outcome("result", error)); });
    // The slot hands out a general screen type, so the cast checks which screen is really behind
    // it.
    ASSERT_NE(dynamic_cast<KRXVPNConnectionController*>(screen.get()), nullptr);
    ui().pushController(screen);
    ui().runUntilIdle();
    ui().advance(KRXVPNConnectionController::kResultDelay + 0.1);
    EXPECT_EQ(results, std::vector<std::string>{"result ok"});
    EXPECT_TRUE(slot->isConnected());
    slot->disconnect();
    ui().runUntilIdle();
    EXPECT_FALSE(slot->isConnected());
    // Showing the screen started the session exactly once, and the slot's disconnect stopped it
    // once.
    EXPECT_EQ(service.calls(), (std::vector<std::string>{"start U-1", "stop U-1"}));
    // The slot is shared by the whole process, so it is emptied for the tests that follow.
    KRXSWUVPNConnection::setShared(nullptr);
}

}  // namespace
