#include "vaz/vurozu-core/src/ZADO/ZadoRegister.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/RODO/SignerTestSupport.h"
#include "tests/vaz/support/HeldRun.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/VersionedSystemControl.h"
#include "tests/vaz/support/ZadoStub.h"
#include "tests/vaz/support/ZadoStubFixture.h"
#include "tests/support/JumpingClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace duzuraz;
using pf::Value;
using Log = DURAdiroz::Log::Message;

// Every callback, in order, as "setRegCode:CODE", "success", "failure:ACTION:TEXT",
// "networkError".
class RecordingRegHandler : public IRegister::Handler {
public:
    void setRegCode(const std::string& code) override { add("setRegCode:" + code); }
    void success() override { add("success"); }
    void failure(uint32_t actionId, const std::string& message, const std::string&) override {
        add("failure:" + std::to_string(actionId) + ":" + message);
    }
    void networkError() override { add("networkError"); }

    std::vector<std::string> calls() {
        std::lock_guard guard(mMutex);
        return mCalls;
    }
    size_t count() { return calls().size(); }

private:
    void add(const std::string& call) {
        std::lock_guard guard(mMutex);
        mCalls.push_back(call);
    }
    std::mutex mMutex;
    std::vector<std::string> mCalls;
};

// Moves the manual clock on until `condition` holds; the real-time limit only stops a broken test.
bool runUntil(vaztest::ManualTime& clock, const std::function<bool()>& condition, uint64_t stepMs = 10) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        clock.advance(stepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Value codeAnswer(const std::string& code, int totalTime, int retryInterval) {
    Value children = Value::array();
    children.append(Value::array({"regcode", code}));
    children.append(Value::array({"totaltime", std::to_string(totalTime)}));
    children.append(Value::array({"retryinterval", std::to_string(retryInterval)}));
    return Value::dictionary({{"resultChildren", children}});
}

Value failureWithText(int actionId, int code, const std::string& text) {
    return Value::dictionary({{"error", Value::dictionary({{"code", code},
                                                           {"description", "d"},
                                                           {"actionid", actionId},
                                                           {"usertext", Value::dictionary({{"bcp47", "en"}, {"text", text}})}})}});
}

class ZadoRegisterTest : public vaztest::ZadoStubFixture {
protected:
    std::shared_ptr<RecordingRegHandler> handler = std::make_shared<RecordingRegHandler>();
};

// How a register exchange that ends in the service's error is told: a "retry" that outlives the
// code's time is the code's expiry, as is a plain "drop the credentials"; anything else is
// passed on as the service named it.
struct RegisterEnding {
    int serviceAction;
    uint32_t reportedAction;
    Log::Type record;
};

class RegisterEndingTest : public ZadoRegisterTest, public ::testing::WithParamInterface<RegisterEnding> {};

TEST_P(RegisterEndingTest, IsReportedOnceAfterTheCodeWithTheRecordOfItsKind) {
    const RegisterEnding ending = GetParam();
    vaztest::ManualTime clock(pf::Date::now());
    vaztest::RecordingSink sink;
    stub.script("preregister", {codeAnswer("ABC123", 5, 1)});
    stub.script("register", {failureWithText(ending.serviceAction, 77, "try again")});
    const uint64_t xidBefore = systemData().xid();

    auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg->reg(handler);
    ASSERT_TRUE(runUntil(clock, [&] { return handler->count() >= 2; }));
    reg.reset();

    EXPECT_EQ(handler->calls(), (std::vector<std::string>{"setRegCode:ABC123",
                                                          "failure:" + std::to_string(ending.reportedAction) + ":try again"}));
    const std::vector<std::string> names = postedNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "preregister") << "a device of type 7 provisions nothing";
    const size_t registers = static_cast<size_t>(std::count(names.begin(), names.end(), "register"));
    if (ending.serviceAction == 2)
        EXPECT_GE(registers, 5u) << "repeated every second while the five seconds last";
    else
        EXPECT_EQ(registers, 1u);

    std::vector<Log> records;
    for (const Log& message : sink.messages()) {
        if (message.traceArea == &DURAdiroz::TRACE_ZADO_REG) records.push_back(message);
        EXPECT_EQ(message.text.find("ABC123"), std::string::npos) << message.text;
        for (const auto& [name, value] : message.tags) EXPECT_EQ(value.find("ABC123"), std::string::npos) << name;
    }
    ASSERT_EQ(records.size(), 2u);
    // Both records belong to the one user transaction the run keeps open, and it is closed after.
    ASSERT_TRUE(records[0].tags.count("xid"));
    EXPECT_EQ(records[1].tags["xid"], records[0].tags["xid"]);
    EXPECT_EQ(systemData().xid(), xidBefore);
    records[0].tags.erase("xid");
    records[1].tags.erase("xid");
    EXPECT_EQ(records[0].type, Log::ActCode);
    EXPECT_TRUE(records[0].tags.empty()) << "the code goes to the handler only";
    EXPECT_EQ(records[1].type, ending.record);
    if (ending.record == Log::ActFail) {
        EXPECT_EQ(records[1].tags, (std::map<std::string, std::string>{
                                       {"zadoactionid", std::to_string(ending.reportedAction)}, {"zadoerr", "77"}}));
    } else {
        EXPECT_TRUE(records[1].tags.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, RegisterEndingTest,
                         ::testing::Values(RegisterEnding{2, 4, Log::ActExpired}, RegisterEnding{4, 4, Log::ActExpired},
                                           RegisterEnding{9, 9, Log::ActFail}));

TEST_F(ZadoRegisterTest, TheFirstRegisterLeavesOneSecondAfterTheCode) {
    vaztest::ManualTime clock(pf::Date::now());
    stub.script("preregister", {codeAnswer("ABC123", 0, 0)});
    stub.script("register", {vaztest::ZadoStub::error(9)});

    auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg->reg(handler);
    ASSERT_TRUE(runUntil(clock, [&] { return handler->count() >= 1; }, 0));
    // The thread now sleeps its second on the manual clock: nothing is posted until it passed.
    ASSERT_TRUE(runUntil(clock, [&] { return clock.waiters() > 0; }, 0));
    clock.advance(999);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(postedNames(), std::vector<std::string>{"preregister"});
    ASSERT_TRUE(runUntil(clock, [&] { return handler->count() >= 2; }, 1));
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"preregister", "register"}));
}

TEST_F(ZadoRegisterTest, APreregisterFailureEndsBeforeAnyCode) {
    vaztest::RecordingSink sink;
    stub.script("preregister", {failureWithText(2, 5, "busy")});
    auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg->reg(handler);
    vaztest::ManualTime clock(pf::Date::now());
    ASSERT_TRUE(runUntil(clock, [&] { return handler->count() >= 1; }, 1000));
    reg.reset();
    EXPECT_EQ(handler->calls(), std::vector<std::string>{"failure:2:busy"}) << "action 2 of a preregister is not an expiry";
    for (const auto& name : postedNames()) EXPECT_EQ(name, "preregister");
}

TEST_F(ZadoRegisterTest, APreregisterSuccessWithoutItsRetryIntervalIsNoCode) {
    Value children = Value::array();
    children.append(Value::array({"regcode", "ABC123"}));
    children.append(Value::array({"totaltime", "5"}));
    stub.script("preregister", {Value::dictionary({{"resultChildren", children}})});
    auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg->reg(handler);
    vaztest::ManualTime clock(pf::Date::now());
    ASSERT_TRUE(runUntil(clock, [&] { return handler->count() >= 1; }, 1000));
    reg.reset();
    ASSERT_EQ(handler->count(), 1u);
    EXPECT_EQ(handler->calls()[0].rfind("failure:", 0), 0u) << handler->calls()[0];
}

TEST_F(ZadoRegisterTest, AbortBeforeRegEndsWithoutPostingOrCalling) {
    auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg->abort();
    reg->reg(handler);
    reg.reset();
    EXPECT_TRUE(stub.records().empty());
    EXPECT_EQ(handler->count(), 0u);

    // Destroyed without ever being given a handler: the destructor still returns.
    reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg.reset();
    EXPECT_TRUE(stub.records().empty());
}

// An abort that comes once the code is out and before the register exchange has begun ends that
// exchange before it posts: the service here never answers it, so a lost abort would hang it.
TEST_F(ZadoRegisterTest, AbortBeforeTheRegisterExchangeBeginsEndsIt) {
    vaztest::ManualTime clock(pf::Date::now());
    stub.script("preregister", {codeAnswer("ABC123", 3600, 60)});
    stub.script("register", {Value::dictionary({{"hang", true}})});
    vaztest::HeldRun held(2);  // the preregister's run passes
    auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg->reg(handler);
    // Past the one-second pause that follows the code.
    ASSERT_TRUE(runUntil(clock, [&] { return held.holding(); }, 100));
    reg->abort();
    held.release();
    reg.reset();
    EXPECT_EQ(postedNames(), std::vector<std::string>{"preregister"});
    EXPECT_EQ(handler->calls(), std::vector<std::string>{"setRegCode:ABC123"});
}

TEST_F(ZadoRegisterTest, DestroyingWhileWaitingForTheUserEndsAtOnceWithoutCallback) {
    vaztest::ManualTime clock(pf::Date::now());
    stub.script("preregister", {codeAnswer("ABC123", 3600, 60)});
    stub.script("register", {vaztest::ZadoStub::error(2)});
    auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
    reg->reg(handler);
    // Past the one-second pause and the first register: the thread now waits its minute.
    ASSERT_TRUE(runUntil(clock, [&] { return postedNames().size() >= 2; }, 100));

    // Other exchanges go on with the device's credentials meanwhile.
    std::atomic<bool> pinged{false};
    std::thread other([&] {
        zado::Zado transaction(nullptr, 0);
        pinged = zado::PingRequest::execute(transaction)->isSuccess();
    });
    other.join();
    EXPECT_TRUE(pinged);

    reg.reset();
    const size_t posts = stub.records().size();
    clock.advance(120000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stub.records().size(), posts);
    EXPECT_EQ(handler->calls(), std::vector<std::string>{"setRegCode:ABC123"});
}

// The code's life runs on the monotonic clock: a date set while the service still answers "not
// yet" neither ends the registration at once nor lets it retry past the code's five seconds.
TEST_F(ZadoRegisterTest, TheCodesLifeIsCountedOnTheMonotonicClock) {
    // Two hours ahead, so that an hour back stays after the test certificates' dates.
    auto clock = std::make_shared<JumpingClock>(pf::Date::now().dateByAddingTimeInterval(7200), 1000);
    pf::Clock::setCurrent(clock);
    SystemClockBack back;
    auto registers = [&] {
        const std::vector<std::string> names = postedNames();
        return static_cast<size_t>(std::count(names.begin(), names.end(), "register"));
    };
    struct Case {
        const char* name;
        double step;
    } cases[] = {{"no step", 0}, {"an hour forward", 3600}, {"an hour back", -3600}};
    std::optional<size_t> unstepped;
    for (const Case& c : cases) {
        auto handler = std::make_shared<RecordingRegHandler>();
        stub.script("preregister", {codeAnswer("ABC123", 5, 1)});
        stub.script("register", {vaztest::ZadoStub::error(2)});
        const size_t before = registers();
        auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
        reg->reg(handler);
        // Each wait of the run (the pause after the code, the second between tries) is let run
        // out on the clock as soon as the thread waits; the date steps during the first retry's.
        bool stepped = false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (handler->count() < 2 && registers() - before <= 20 && std::chrono::steady_clock::now() < limit) {
            const std::vector<uint64_t> deadlines = DURAdiroz::Clock::deadlines();
            const uint64_t now = DURAdiroz::Clock::monoMs();
            if (deadlines.empty() || deadlines.front() <= now) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (!stepped && registers() > before) {
                clock->jumpWallDate(c.step);
                stepped = true;
            }
            clock->advance(static_cast<double>(deadlines.front() - now) / 1000.0);
        }
        reg.reset();
        EXPECT_EQ(handler->calls(), (std::vector<std::string>{"setRegCode:ABC123", "failure:4:"})) << c.name;
        const size_t tries = registers() - before;
        if (!unstepped) {
            unstepped = tries;
            EXPECT_GE(tries, 5u) << "a try every second while the five seconds last";
        } else {
            EXPECT_EQ(tries, *unstepped) << c.name;
        }
    }
}

class RegisterSuccessTest : public ZadoRegisterTest {
protected:
    // Preregister, then two "not yet" answers, then `final`; runs until the handler heard the end.
    void registerWith(const Value& final) {
        clock.emplace(pf::Date::now());
        stub.script("preregister", {codeAnswer("ABC123", 5, 1)});
        stub.script("register", {vaztest::ZadoStub::error(2), vaztest::ZadoStub::error(2), final});
        auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
        reg->reg(handler);
        ASSERT_TRUE(runUntil(*clock, [&] { return handler->count() >= 2; }));
    }
    std::vector<Log> regRecords() {
        std::vector<Log> out;
        for (const Log& message : sink.messages())
            if (message.traceArea == &DURAdiroz::TRACE_ZADO_REG) out.push_back(message);
        return out;
    }

    std::optional<vaztest::ManualTime> clock;
    vaztest::RecordingSink sink;
};

TEST_F(RegisterSuccessTest, StoresTheTicketCookiesAndTheKeysBothSidesDerived) {
    const uint64_t expiration = static_cast<uint64_t>(pf::Date::now().timeIntervalSince1970()) + 12 * 3600;
    registerWith(vaztest::ZadoStub::registered("TICKET-1", expiration, "zid", "szid"));

    EXPECT_EQ(handler->calls(), (std::vector<std::string>{"setRegCode:ABC123", "success"}));
    const std::vector<Log> records = regRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, Log::ActCode);
    EXPECT_EQ(records[1].type, Log::ActSuccess);

    EXPECT_TRUE(systemData().isRegistered());
    EXPECT_EQ(systemData().cTicket(), (std::vector<uint8_t>{'T', 'I', 'C', 'K', 'E', 'T', '-', '1'}));
    EXPECT_EQ(systemData().cTicketExpiration(), expiration);
    EXPECT_EQ(systemData().duzurazIDCookie(), (config::SystemData::IdPair{"zid", "szid"}));

    // The service answered the last attempt with its public value; both sides hold the same keys.
    const auto serviceKeys = stub.keys();
    ASSERT_EQ(serviceKeys.size(), 1u);
    std::vector<uint8_t> encryption, hmac;
    crypto::RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_EQ(encryption, serviceKeys[0].first);
    EXPECT_EQ(hmac, serviceKeys[0].second);
    EXPECT_EQ(encryption.size(), 16u);
    EXPECT_EQ(hmac.size(), 32u);

    std::vector<std::string> bodies;
    for (const auto& record : stub.records())
        if (record.path.ends_with("/register")) bodies.push_back(record.payload);
    ASSERT_EQ(bodies.size(), 3u);
    for (const std::string& body : bodies) {
        EXPECT_NE(body.find("<zado:rendezvousreg><zado:regcode>ABC123</zado:regcode><zado:rc version=\"1\">"),
                  std::string::npos)
            << body;
    }
    EXPECT_EQ(bodies[0], bodies[2]) << "one key pair for the registration, its repeats included";
}

TEST_F(RegisterSuccessTest, ASuccessWithoutTheServicesValueStoresNothing) {
    const uint64_t expiration = static_cast<uint64_t>(pf::Date::now().timeIntervalSince1970()) + 12 * 3600;
    registerWith(vaztest::ZadoStub::registered("TICKET-1", expiration, "zid", "szid", {"rs"}));

    EXPECT_EQ(handler->calls(), (std::vector<std::string>{"setRegCode:ABC123", "failure:1:"}));
    const std::vector<Log> records = regRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].type, Log::ActFail);
    EXPECT_EQ(records[1].tags.at("zadoactionid"), "1");
    EXPECT_FALSE(systemData().isRegistered());
    EXPECT_TRUE(systemData().cTicket().empty());
    std::vector<uint8_t> encryption, hmac;
    crypto::RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_TRUE(encryption.empty());
}

}  // namespace
