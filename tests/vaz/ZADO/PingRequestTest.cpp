#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/RODO/SignerTestSupport.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/VersionedSystemControl.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ZadoStub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

namespace {

using namespace duzuraz;
using pf::Value;
using zado::EmptyResponse;
using zado::PingRequest;
using zado::Zado;

// The exchanges of a transaction object against the service's stand-in on 127.0.0.1/.2.
class PingRequestTest : public vaztest::CryptoFixture {
protected:
    PingRequestTest() : stub(ca.path("twoips.chain"), ca.path("twoips.key")) {
        systemcontrol::SystemControlRegistry::setSystemControl(std::make_shared<vaztest::VersionedSystemControl>());
        rodo::RODOLib::init();
        EXPECT_EQ(http::HttpLib::init(ca.rootFile()), DZErr_OK);
        EXPECT_TRUE(stub.running());
        systemData().setZadoUrl(stub.url("/zado/controller"));
    }
    ~PingRequestTest() override {
        Zado::setServiceHostsForTesting({});
        zado::ZadoErrorActions::set({});
        zado::ZadoTracker::shutdown();
        rodo::RODOLib::cleanup();
    }

    static bool logged(vaztest::RecordingSink& sink, const std::string& start) {
        for (const auto& message : sink.messages())
            if (message.text.rfind(start, 0) == 0) return true;
        return false;
    }

    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();
    vaztest::ZadoStub stub;
    std::shared_ptr<vaztest::RecordingZadoHandler> handler = std::make_shared<vaztest::RecordingZadoHandler>();
};

TEST_F(PingRequestTest, IsPostedAsASignedCompressedWellFormedDocument) {
    Zado zado(handler, 0);
    std::shared_ptr<zado::ZadoResponse> response = PingRequest::execute(zado);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->sendError(), DZErr_OK);
    EXPECT_TRUE(response->isParseSuccess());
    EXPECT_TRUE(response->isSuccess());
    EXPECT_EQ(response->getServerTime(), 1388534400u);
    EXPECT_GE(systemData().predictedServerTime(), 1388534400u) << "the service's clock is followed";
    EXPECT_LT(systemData().predictedServerTime(), 1388534400u + 600);

    const std::vector<vaztest::ZadoStub::Record> posts = stub.records();
    ASSERT_EQ(posts.size(), 1u);
    const vaztest::ZadoStub::Record& post = posts[0];
    EXPECT_EQ(post.path, "/zado/controller/2.11/ping");
    EXPECT_EQ(post.header("UserAgent").value_or(""), "Duzuraz/3.1sm ZADO/2.11 (DEVTYPE=7.1; CERTVER=3)");
    EXPECT_EQ(post.header("X-AllowCompression").value_or(""), "true");
    EXPECT_EQ(post.header("Content-Encoding").value_or(""), "gzip");
    EXPECT_TRUE(post.hmacOk) << "the signature covers the uncompressed document";

    const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zado:request xmlns:zado=\"" +
                              zado::ZadoRequest::namespaceUri() + "2.11\"><zado:header><zado:softwareversion>7.1<";
    EXPECT_EQ(post.body.substr(0, start.size()), start) << post.body;
    EXPECT_NE(post.body.find("</zado:header><zado:ping/></zado:request>"), std::string::npos) << post.body;
    const std::string file = root.path() + "/ping.xml";
    std::ofstream(file, std::ios::binary) << post.body;
    EXPECT_EQ(std::system(("xmllint --noout " + file).c_str()), 0) << post.body;

    ASSERT_EQ(handler->starts.size(), 1u);
    EXPECT_EQ(handler->stops, (std::vector<vaztest::RecordingZadoHandler::Stop>{{0, 0, "", ""}}));
}

// What one answer leaves in the response, the system data and the log.
TEST_F(PingRequestTest, OutcomesOfOneAnswer) {
    const std::string port = std::to_string(stub.port());
    const Value installs = Value::dictionary({{"retrycontrol", 4}});
    struct Case {
        const char* name;
        Value answer;
        DZErrors sendError;
        uint32_t code;
        bool success;
        int returned;  // the response's postProcess, 0 for an answer that failed the clock check
        std::string log;
    } cases[] = {
        {"206 with the client time + 1", Value::dictionary({{"status", 206}, {"parameters", installs}}), DZErr_OK,
         1, true, 1, ""},
        {"client time + 2", Value::dictionary({{"clientTimeDelta", 2}, {"parameters", installs}}), DZErr_OK, 1,
         false, 0, "Server misreported client time"},
        {"no loglevel",
         Value::dictionary({{"parameters", Value::dictionary({{"retrycontrol", 4}, {"loglevel", Value()}})}}),
         DZErr_OK, 1, false, 1, "Failed to parse response: "},
        {"unreadable, with a large payload",
         Value::dictionary({{"body", "<zado:response><zado:responseheader><zado:payload>" + std::string(200000, 'A') +
                                         "</zado:payload></zado:responseheader></zado:response>"}}),
         DZErr_OK, 1, false, 1,
         "Failed to parse response: <zado:response><zado:responseheader><zado:payload>[200000 bytes]</zado:payload>"},
        {"404", Value::dictionary({{"status", 404}}), DZErr_HTTPErrorCode, 0xF000002E, false, 1,
         "HTTP request failed with status code 404"},
        {"tampered X-HMAC", Value::dictionary({{"tamperHmac", true}}), DZErr_ZADOResponseCryptoFailure, 0xF0000024,
         false, 1, ""},
        {"302 to http",
         Value::dictionary({{"status", 302}, {"location", "http://127.0.0.1:" + port + "/elsewhere?id=1"}}),
         DZErr_ZADOInvalidRedirect, 0xF0030004, false, 1,
         "Invalid ZADO redirect https://127.0.0.1/zado/controller/2.11/ping => http://127.0.0.1/elsewhere"},
    };
    for (const Case& c : cases) {
        vaztest::RecordingSink sink;
        systemData().setRetryControl(10);
        systemData().setServerTime(1000);
        stub.script("ping", {c.answer});
        Zado zado(handler, 0);
        PingRequest ping;
        EmptyResponse response;
        const int returned = zado.executeRequest(ping, response, -1);
        EXPECT_EQ(response.sendError(), c.sendError) << c.name;
        if (c.sendError != DZErr_OK) {
            EXPECT_EQ(static_cast<uint32_t>(response.sendError()), c.code) << c.name;
        }
        EXPECT_EQ(response.isSuccess(), c.success) << c.name;
        EXPECT_EQ(response.isParseSuccess(), c.success) << c.name;
        EXPECT_EQ(returned, c.returned) << c.name;
        EXPECT_EQ(systemData().retryControl(), c.success ? 4u : 10u) << c.name << ": parameters of a rejected answer";
        EXPECT_EQ(systemData().predictedServerTime() >= 1388534400u, c.success) << c.name << ": the service's clock";
        if (c.log.rfind("Server misreported", 0) == 0) {
            // The request's client time comes back as the expected value, the answer's one above it.
            bool found = false;
            std::smatch m;
            for (const std::string& text : sink.texts()) {
                if (!std::regex_match(text, m, std::regex("Server misreported client time: (\\d+) vs (\\d+)\n")))
                    continue;
                found = true;
                EXPECT_EQ(std::stoll(m[1].str()), std::stoll(m[2].str()) + 1) << text;
            }
            EXPECT_TRUE(found) << c.name;
        } else if (!c.log.empty()) {
            EXPECT_TRUE(logged(sink, c.log)) << c.name << ": " << c.log;
        }
    }
}

// The service may move its controller to another address of its own; the configured path stays.
TEST_F(PingRequestTest, RedirectToTheServicesOtherAddressIsAdopted) {
    Zado::setServiceHostsForTesting({"127.0.0.2"});
    vaztest::RecordingSink sink;
    stub.script("ping", {Value::dictionary({{"status", 307}, {"location", stub.url("/other", "127.0.0.2")}}),
                         Value::dictionary()});
    Zado zado(handler, 0);
    EXPECT_TRUE(PingRequest::execute(zado)->isSuccess());
    const std::string moved = "https://127.0.0.2:" + std::to_string(stub.port()) + "/zado/controller";
    EXPECT_EQ(systemData().zadoUrl(), moved);
    bool noted = false;
    for (const auto& message : sink.messages()) {
        if (message.type != DURAdiroz::Log::Message::ZadoRedirect) continue;
        noted = true;
        // Logged URLs name no port or query.
        EXPECT_EQ(message.tags.at("zadoredirectfrom"), "https://127.0.0.1/zado/controller");
        EXPECT_EQ(message.tags.at("zadoredirectto"), "https://127.0.0.2/zado/controller");
    }
    EXPECT_TRUE(noted);

    EXPECT_TRUE(PingRequest::execute(zado)->isSuccess());
    const std::vector<vaztest::ZadoStub::Record> posts = stub.records();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[1].host + posts[1].path, "127.0.0.2/other");
    EXPECT_EQ(posts[2].host + posts[2].path, "127.0.0.2/zado/controller/2.11/ping");
    EXPECT_EQ(posts[2].port, stub.port());
}

// Records every wait the back-off asks for, and waits it on the (manual) clock.
class WaitRecordingZado : public Zado {
public:
    using Zado::Zado;
    bool wait(unsigned seconds) override {
        {
            std::lock_guard guard(mutex);
            asked.push_back(seconds);
        }
        return Zado::wait(seconds);
    }
    std::mutex mutex;
    std::vector<unsigned> asked;
};

// Runs a ping on another thread while the manual clock moves on by whole seconds whenever a
// thread waits on it; answers the seconds that passed.
uint64_t pingWhileTicking(Zado& zado, vaztest::ManualTime& clock) {
    std::atomic<bool> done{false};
    const uint64_t start = clock.monoMs();
    std::thread runner([&] {
        (void)PingRequest::execute(zado);
        done = true;
    });
    while (!done) {
        if (clock.waiters() > 0) clock.advance(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    runner.join();
    return (clock.monoMs() - start) / 1000;
}

TEST_F(PingRequestTest, BackOffWaitsGrowWithTheRetryCountUpToTheRetryControl) {
    vaztest::ManualTime clock(pf::Date::now());
    handler->answer = 1;
    constexpr int kRetries = 24;
    std::vector<Value> answers(kRetries, vaztest::ZadoStub::error(2));
    for (Value& answer : answers) answer.setObjectForKey(Value::dictionary({{"retrycontrol", 4}}), "parameters");
    answers.push_back(Value::dictionary());
    stub.script("ping", answers);

    WaitRecordingZado zado(handler, 0);
    const uint64_t elapsed = pingWhileTicking(zado, clock);
    ASSERT_EQ(zado.asked.size(), size_t(kRetries));
    EXPECT_EQ(stub.count(), size_t(kRetries + 1));
    EXPECT_EQ(zado.asked[0], 1u) << "retry count 1";
    EXPECT_GE(zado.asked[1], 1u);
    EXPECT_LE(zado.asked[1], 3u);
    EXPECT_GE(zado.asked[2], 1u);
    EXPECT_LE(zado.asked[2], 7u);
    unsigned longest = 0;
    for (size_t i = 3; i < zado.asked.size(); ++i) {
        EXPECT_GE(zado.asked[i], 1u) << i;
        EXPECT_LE(zado.asked[i], 15u) << "capped by the retry control of 4 at retry count " << i + 1;
        longest = std::max(longest, zado.asked[i]);
    }
    // 21 draws from 1 to 15 all at 7 or below would mean the exponent stopped at 3.
    EXPECT_GT(longest, 7u);
    uint64_t asked = 0;
    for (unsigned seconds : zado.asked) asked += seconds;
    EXPECT_GE(elapsed, asked) << "every wait took its time on the clock";
    EXPECT_EQ(handler->stops, (std::vector<vaztest::RecordingZadoHandler::Stop>{{0, 0, "", ""}}));

    std::vector<Value> flat(5, vaztest::ZadoStub::error(2));
    for (Value& answer : flat) answer.setObjectForKey(Value::dictionary({{"retrycontrol", 0}}), "parameters");
    flat.push_back(Value::dictionary());
    stub.script("ping", flat);
    WaitRecordingZado again(handler, 0);
    (void)pingWhileTicking(again, clock);
    EXPECT_EQ(again.asked, std::vector<unsigned>(5, 1u)) << "retry control 0 always waits 1 s";
}

// The stored authentication is dropped, and the user logged out, only for the current account.
TEST_F(PingRequestTest, DroppedAuthenticationConcernsOnlyTheCurrentAccount) {
    struct OtherAccountPing : PingRequest {
        std::string accountKey() const override { return "other"; }
    };
    vaztest::ScopedTestHost host;
    std::vector<bool> clears;
    zado::ZadoErrorActions actions;
    actions.clearAuth = [&](bool notify) { clears.push_back(notify); };
    zado::ZadoErrorActions::set(actions);
    handler->answer = 1;
    stub.script("ping", {vaztest::ZadoStub::error(4)});

    Zado zado(handler, 0);
    OtherAccountPing other;
    EmptyResponse otherResponse;
    (void)zado.executeRequest(other, otherResponse, -1);
    EXPECT_TRUE(host.host->logouts.empty());
    EXPECT_TRUE(clears.empty());

    PingRequest current;
    EmptyResponse currentResponse;
    (void)zado.executeRequest(current, currentResponse, -1);
    EXPECT_EQ(host.host->logouts, std::vector<bool>{true});
    EXPECT_EQ(clears, std::vector<bool>{false});
    EXPECT_EQ(stub.count(), 2u) << "action 4 is not retried";
}

}  // namespace
