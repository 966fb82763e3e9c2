#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPayload.h"
#include "vaz/vurozu-core/src/RODO/Digest.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/RODO/SignerTestSupport.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/VersionedSystemControl.h"
#include "tests/vaz/support/ZadoHandlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <regex>

namespace {

using namespace duzuraz;
using zado::EmptyResponse;
using zado::Zado;
using zado::ZadoRequest;

class Ping : public ZadoRequest {
public:
    Ping() : ZadoRequest("ping") {}
    void writeValue(archiving::OutputArchive& archive) const override {
        ZadoRequest::writeValue(archive);
        archive << archiving::PrimitiveEntity<std::string>("ping");
    }
};

// How the service answers one post.
struct Answer {
    int status = 200;
    int clientTimeDelta = 1;
    int actionId = 0;  // 0: success
    std::string location;
    bool forged = false;  // signed with another key
};

class ZadoExchangeTest : public vaztest::CryptoFixture {
protected:
    ZadoExchangeTest() {
        systemcontrol::SystemControlRegistry::setSystemControl(std::make_shared<vaztest::VersionedSystemControl>());
        rodo::RODOLib::init();
        EXPECT_EQ(http::HttpLib::init(vaztest::HttpTestCA::shared().rootFile()), DZErr_OK);
        server = vaztest::HttpTestCA::shared().server("good", [this](const vtest::HTTPRequestRecord& r) {
            return serve(r);
        });
        systemData().setZadoUrl(server->url("/zado/controller"));
    }
    ~ZadoExchangeTest() override {
        zado::ZadoTracker::shutdown();
        rodo::RODOLib::cleanup();
    }

    static std::string inner(const std::string& document, const std::string& element) {
        std::smatch m;
        if (!std::regex_search(document, m, std::regex("<zado:" + element + "[^>]*>([^<]*)</zado:" + element + ">")))
            return std::string();
        return m[1].str();
    }

    vtest::HTTPReply serve(const vtest::HTTPRequestRecord& request) {
        Answer answer;
        {
            std::lock_guard guard(mutex);
            if (!answers.empty()) {
                answer = answers.front();
                if (answers.size() > 1) answers.erase(answers.begin());
            }
        }
        if (!answer.location.empty()) return vaztest::reply(302, "", {{"Location", answer.location}});
        if (answer.status != 200 && answer.status != 206) return vaztest::reply(answer.status, "nope");
        std::string body;
        (void)util::StringCompressor::inflateGzip(body, request.body);
        std::string times;
        times = DURAdiroz::Base64::decode(inner(body, "payload"));
        const uint32_t clientTime = static_cast<uint32_t>(std::stoul(inner(times, "clienttime")));
        const std::string echoed = "<zado:clientservertimes><zado:clienttime>" +
                                   std::to_string(clientTime + answer.clientTimeDelta) +
                                   "</zado:clienttime><zado:servertime>1388534400</zado:servertime>"
                                   "</zado:clientservertimes>";
        const std::string status =
            answer.actionId == 0
                ? "<zado:success>true</zado:success>"
                : "<zado:success>false</zado:success><zado:error><zado:code>1</zado:code><zado:description>d"
                  "</zado:description><zado:actionid>" +
                      std::to_string(answer.actionId) + "</zado:actionid></zado:error>";
        const std::string document =
            "<zado:response><zado:result><zado:status>" + status +
                "</zado:status></zado:result><zado:responseheader><zado:payload encrypted=\"false\">" +
                DURAdiroz::Base64::encode(echoed) +
                "</zado:payload></zado:responseheader><zado:parameters><zado:retrycontrol>4</zado:retrycontrol>"
                "<zado:mintimeout>30</zado:mintimeout><zado:loginterval>60</zado:loginterval><zado:maxlogsize>1"
                "</zado:maxlogsize><zado:loglevel>warn</zado:loglevel><zado:playbackparameters><zado:sendheartbeats>"
                "false</zado:sendheartbeats><zado:heartbeatinterval>0</zado:heartbeatinterval>"
                "</zado:playbackparameters><zado:certstatusparams><zado:enforce>false</zado:enforce>"
                "<zado:permissivewindow>0</zado:permissivewindow><zado:vccflushcache>0</zado:vccflushcache>"
                "</zado:certstatusparams></zado:parameters></zado:response>";
        const rodo::Bytes mac =
            rodo::HMAC(answer.forged ? rodotest::bytesOf("another key") : rodo::Bytes()).hmac(rodotest::bytesOf(document));
        return vaztest::reply(answer.status, document, {{"X-HMAC", std::string(mac.begin(), mac.end())}});
    }

    // A server at the configured controller that redirects every post to `target`.
    std::unique_ptr<vtest::LoopbackHTTPServer> controllerMovedTo(const std::string& target) {
        auto mover = std::make_unique<vtest::LoopbackHTTPServer>(
            [target](const vtest::HTTPRequestRecord&) { return vaztest::reply(307, "", {{"Location", target}}); },
            vaztest::HttpTestCA::shared().path("good.chain"), vaztest::HttpTestCA::shared().path("good.key"));
        systemData().setZadoUrl(mover->url("/zado/controller"));
        return mover;
    }

    void script(std::vector<Answer> list) {
        std::lock_guard guard(mutex);
        answers = std::move(list);
    }

    std::mutex mutex;
    std::vector<Answer> answers;
    std::unique_ptr<vtest::LoopbackHTTPServer> server;
    std::shared_ptr<vaztest::RecordingZadoHandler> handler = std::make_shared<vaztest::RecordingZadoHandler>();
};

TEST_F(ZadoExchangeTest, PingIsPostedSignedAndCompressedAndItsAnswerTaken) {
    vaztest::RecordingSink sink;
    systemData().setRetryControl(10);
    Zado zado(handler, 0);
    Ping ping;
    EmptyResponse response;
    EXPECT_EQ(zado.executeRequest(ping, response, -1), 1);
    EXPECT_EQ(response.sendError(), DZErr_OK);
    EXPECT_TRUE(response.isParseSuccess());
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(response.getServerTime(), 1388534400u);
    EXPECT_EQ(systemData().retryControl(), 4u);

    ASSERT_EQ(server->requests().size(), 1u);
    const vtest::HTTPRequestRecord post = server->requests()[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/zado/controller/2.11/ping");
    EXPECT_TRUE(std::regex_match(post.header("UserAgent").value_or(""),
                                 std::regex(R"(Duzuraz/3\.1sm ZADO/2\.11 \(DEVTYPE=.*; CERTVER=\d+\))")))
        << post.header("UserAgent").value_or("");
    EXPECT_EQ(post.header("X-AllowCompression").value_or(""), "true");
    EXPECT_EQ(post.header("Content-Encoding").value_or(""), "gzip");
    std::string body;
    ASSERT_EQ(util::StringCompressor::inflateGzip(body, post.body), DZErr_OK);
    EXPECT_NE(body.find("<zado:ping/>"), std::string::npos);

    // The logged document shows the payload's size, never its text.
    const std::string payload = inner(body, "payload");
    ASSERT_FALSE(payload.empty());
    bool logged = false;
    for (const auto& message : sink.messages()) {
        if (message.text.rfind("ZADO Request: (" + std::to_string(body.size()) + " bytes)", 0) != 0) continue;
        logged = true;
        EXPECT_EQ(message.level, DURAdiroz::Log::Trace);
        EXPECT_EQ(message.text.find(payload), std::string::npos);
        EXPECT_NE(message.text.find("[" + std::to_string(payload.size()) + " bytes]"), std::string::npos)
            << message.text;
    }
    EXPECT_TRUE(logged);

    ASSERT_EQ(handler->starts.size(), 1u);
    ASSERT_EQ(handler->stops.size(), 1u);
    EXPECT_EQ(handler->stops[0], vaztest::RecordingZadoHandler::Stop(0, 0, "", ""));
}

TEST_F(ZadoExchangeTest, OutcomesOfOneAttempt) {
    vaztest::RecordingSink sink;
    struct Case {
        const char* name;
        Answer answer;
        DZErrors sendError;
        bool parsed;
        const char* logged;
    } cases[] = {
        {"206 accepted", {206, 1, 0, ""}, DZErr_OK, true, ""},
        {"clock off by one", {200, 2, 0, ""}, DZErr_OK, false, "Server misreported client time"},
        {"404", {404, 1, 0, ""}, DZErr_HTTPErrorCode, false, "HTTP request failed with status code 404"},
    };
    for (const Case& c : cases) {
        systemData().setRetryControl(10);
        script({c.answer});
        Zado zado(handler, 0);
        Ping ping;
        EmptyResponse response;
        const int result = zado.executeRequest(ping, response, -1);
        EXPECT_EQ(response.sendError(), c.sendError) << c.name;
        EXPECT_EQ(response.isParseSuccess(), c.parsed) << c.name;
        EXPECT_EQ(response.isSuccess(), c.parsed) << c.name;
        EXPECT_EQ(systemData().retryControl(), c.parsed ? 4u : 10u) << c.name;
        if (c.answer.clientTimeDelta != 1) {
            EXPECT_EQ(result, 0) << c.name;
        }
        bool found = std::string(c.logged).empty();
        for (const auto& message : sink.messages()) found |= message.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(ZadoExchangeTest, RetryActionPostsAgainWhileTheHandlerAgrees) {
    for (int answer : {1, 0}) {
        auto local = std::make_shared<vaztest::RecordingZadoHandler>();
        local->answer = answer;
        const size_t before = server->requestCount();
        script({{200, 1, 2, ""}, {200, 1, 2, ""}, {200, 1, 2, ""}, {200, 1, 0, ""}});
        Zado zado(local, 0);
        Ping ping;
        EmptyResponse response;
        (void)zado.executeRequest(ping, response, 0);
        EXPECT_EQ(server->requestCount() - before, answer == 1 ? 4u : 1u) << answer;
        EXPECT_EQ(response.isSuccess(), answer == 1);
        ASSERT_EQ(local->stops.size(), 1u);
        EXPECT_EQ(std::get<0>(local->stops[0]), answer == 1 ? 0u : 2u);
        if (answer == 1) {
            EXPECT_EQ(local->retryCounts, (std::vector<uint32_t>{0, 1, 2}));
        }
    }
}

TEST_F(ZadoExchangeTest, AnAbortBetweenTransactionsHasNoEffect) {
    Zado zado(handler, 0);
    zado.abortTransaction();
    Ping ping;
    EmptyResponse response;
    (void)zado.executeRequest(ping, response, -1);
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(zado.abortCount(), 1);
}

// Once the owner clears the abort itself, an abort that comes before a run ends that run unposted.
// A nested run keeps an abort that came while the run around it carried out its action.
TEST_F(ZadoExchangeTest, AnAbortThatARunMustNotDropEndsItBeforeItsPost) {
    {
        SCOPED_TRACE("the owner clears");
        const size_t before = server->requestCount();
        Zado zado(handler, 0);
        zado.clearAbort();
        zado.abortTransaction();
        Ping ping;
        EmptyResponse aborted;
        (void)zado.executeRequest(ping, aborted, -1);
        EXPECT_EQ(aborted.sendError(), DZErr_Aborted);
        EXPECT_EQ(server->requestCount(), before);
        zado.clearAbort();
        EmptyResponse posted;
        (void)zado.executeRequest(ping, posted, -1);
        EXPECT_TRUE(posted.isSuccess());
        EXPECT_EQ(server->requestCount(), before + 1);
    }
    {
        SCOPED_TRACE("nested");
        const size_t before = server->requestCount();
        script({{200, 1, 5, ""}, {200, 1, 0, ""}});
        handler->answer = 1;
        DZErrors renewal = DZErr_OK;
        zado::ZadoErrorActions actions;
        actions.renewAuthentication = [&](zado::IZadoInternal& zado, const std::string&) {
            zado.abortTransaction();  // as from another thread, while the action runs
            Ping renew;
            auto response = std::make_shared<EmptyResponse>();
            (void)zado.executeRequest(renew, *response, -1);
            renewal = response->sendError();
            return std::static_pointer_cast<zado::ZadoResponse>(response);
        };
        zado::ZadoErrorActions::set(actions);
        Zado zado(handler, 0);
        Ping ping;
        EmptyResponse response;
        (void)zado.executeRequest(ping, response, -1);
        zado::ZadoErrorActions::set({});
        EXPECT_EQ(renewal, DZErr_Aborted);
        EXPECT_EQ(server->requestCount(), before + 1) << "neither the renewal nor a retry was posted";
        EXPECT_FALSE(response.isSuccess());
    }
}

TEST_F(ZadoExchangeTest, ForcedLogoutAndUnsupportedVersionReachTheFacade) {
    vaztest::ScopedTestHost host;
    for (int action : {4, 9}) {
        script({{200, 1, action, ""}});
        Zado zado(handler, 0);
        Ping ping;
        EmptyResponse response;
        (void)zado.executeRequest(ping, response, -1);
    }
    EXPECT_EQ(host.host->logouts, std::vector<bool>{true});
    ASSERT_EQ(host.host->unsupported.size(), 1u);
    EXPECT_FALSE(host.host->unsupported[0].has_value());
}

// Without keys a plain payload is allowed only towards a pinned service: plain HTTP is not.
TEST_F(ZadoExchangeTest, UnpinnedServiceIsNotPosted) {
    vtest::LoopbackHTTPServer plain([](const vtest::HTTPRequestRecord&) { return vaztest::reply(200, ""); });
    systemData().setZadoUrl(plain.url("/zado/controller"));
    Zado zado(handler, 0);
    Ping ping;
    EmptyResponse response;
    (void)zado.executeRequest(ping, response, -1);
    EXPECT_EQ(response.sendError(), DZErr_Internal);
    EXPECT_EQ(static_cast<uint32_t>(response.sendError()), 0xF0000032u);
    EXPECT_EQ(plain.requestCount(), 0u);
    EXPECT_FALSE(response.isSuccess());
}

}  // namespace

namespace {

// A transaction that stays in its post until it is aborted.
TEST_F(ZadoExchangeTest, AccountChangeAbortsTransactionsOnEveryThread) {
    vtest::LoopbackHTTPServer slow(
        [&](const vtest::HTTPRequestRecord&) { return vaztest::rawReply("", true); },
        vaztest::HttpTestCA::shared().path("good.chain"), vaztest::HttpTestCA::shared().path("good.key"));
    systemData().setZadoUrl(slow.url("/zado/controller"));
    std::vector<DZErrors> results(2, DZErr_OK);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            Zado zado(std::make_shared<vaztest::RecordingZadoHandler>(), 0);
            Ping ping;
            EmptyResponse response;
            (void)zado.executeRequest(ping, response, -1);
            results[i] = response.sendError();
        });
    }
    for (int spin = 0; spin < 2000 && zado::ZadoTracker::instance()->transactions().size() < 2; ++spin)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    while (slow.requestCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    systemData().setCurrentDeviceAccount("other");
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(results, (std::vector<DZErrors>{DZErr_Aborted, DZErr_Aborted}));
    EXPECT_TRUE(zado::ZadoTracker::instance()->transactions().empty());
}

TEST_F(ZadoExchangeTest, TrackerListsRunsEntryByEntryAndWarnsWhenShutWithRuns) {
    vaztest::RecordingSink sink;
    auto tracker = zado::ZadoTracker::instance();
    Zado a(handler, 0);
    Zado b(handler, 0);
    tracker->addZado(&a);
    tracker->addZado(&b);
    tracker->addZado(&a);
    tracker->removeZado(&a);
    EXPECT_EQ(tracker->transactions(), (std::vector<zado::IZado*>{&b, &a}));
    tracker->removeZado(&a);
    tracker.reset();
    zado::ZadoTracker::shutdown();
    bool logged = false;
    for (const auto& message : sink.messages()) logged |= message.text == "Tracker deleting with executing instances";
    EXPECT_TRUE(logged);
}

}  // namespace

namespace {

TEST_F(ZadoExchangeTest, AnAbortEndsTheBackOffWithoutAnotherPost) {
    script({{200, 1, 2, ""}});
    handler->answer = 1;
    Zado zado(handler, 0);
    std::thread aborter([&] {
        // Once the handler was asked, the transaction is in (or about to enter) its wait.
        for (;;) {
            {
                std::lock_guard guard(handler->mutex);
                if (!handler->actions.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        zado.abortTransaction();
    });
    Ping ping;
    EmptyResponse response;
    (void)zado.executeRequest(ping, response, 1000);
    aborter.join();
    EXPECT_EQ(server->requestCount(), 1u);
    ASSERT_EQ(handler->stops.size(), 1u);
    EXPECT_EQ(std::get<0>(handler->stops[0]), 2u);
}

TEST_F(ZadoExchangeTest, Http500RetriesOnlyWhenTheFacadeAsks) {
    vaztest::ScopedTestHost host;
    for (bool retries : {false, true}) {
        host.host->retries500 = retries;
        script({{500, 1, 0, ""}});
        auto local = std::make_shared<vaztest::RecordingZadoHandler>();
        Zado zado(local, 0);
        Ping ping;
        EmptyResponse response;
        (void)zado.executeRequest(ping, response, 0);
        EXPECT_EQ(response.sendError(), DZErr_HTTPErrorCode);
        std::vector<vaztest::RecordingZadoHandler::Stop> expected;
        if (retries) expected.emplace_back(2, 0, "", "");
        expected.emplace_back(1, 0, "", "");
        EXPECT_EQ(local->stops, expected) << retries;
    }
}

// A renewal that is itself told to renew runs once, nested, and the transaction stops.
TEST_F(ZadoExchangeTest, RenewalRunsNestedOnceAndKeepsTheRetryCount) {
    // Sees how often the tracker lists the transaction while the service names its action.
    struct TrackerWatchingHandler : vaztest::RecordingZadoHandler {
        int handleActionId(zado::IZado* zado, uint32_t actionId, uint32_t reasonCode, const std::string& text,
                           const std::string& language, uint32_t retryControl, uint32_t retryCount) override {
            const std::vector<zado::IZado*> listed = zado::ZadoTracker::instance()->transactions();
            listings.push_back(static_cast<size_t>(std::count(listed.begin(), listed.end(), zado)));
            return RecordingZadoHandler::handleActionId(zado, actionId, reasonCode, text, language, retryControl,
                                                        retryCount);
        }
        std::vector<size_t> listings;
    };
    auto handler = std::make_shared<TrackerWatchingHandler>();
    script({{200, 1, 5, ""}});
    handler->answer = 1;
    int renewals = 0;
    std::vector<size_t> depthSeen;
    zado::ZadoErrorActions actions;
    actions.renewAuthentication = [&](zado::IZadoInternal& zado, const std::string&) {
        ++renewals;
        Ping renewal;
        auto response = std::make_shared<EmptyResponse>();
        (void)zado.executeRequest(renewal, *response, -1);
        depthSeen.push_back(zado::ZadoTracker::instance()->transactions().size());
        return std::static_pointer_cast<zado::ZadoResponse>(response);
    };
    zado::ZadoErrorActions::set(actions);
    Zado zado(handler, 0);
    Ping ping;
    EmptyResponse response;
    (void)zado.executeRequest(ping, response, -1);
    zado::ZadoErrorActions::set({});
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(server->requestCount(), 2u);
    EXPECT_EQ(handler->starts.size(), 1u);
    EXPECT_EQ(handler->stops.size(), 1u);
    EXPECT_EQ(handler->retryCounts, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(handler->listings, (std::vector<size_t>{1, 2})) << "the nested run is listed a second time";
    EXPECT_EQ(depthSeen, std::vector<size_t>{1}) << "and its entry goes when it ends";
    EXPECT_TRUE(zado::ZadoTracker::instance()->transactions().empty());
}

}  // namespace

namespace {

// The service may move the controller to another of its hosts; the configured path stays.
TEST_F(ZadoExchangeTest, HttpsRedirectIsAdoptedWithTheOriginalPath) {
    auto mover = controllerMovedTo(server->url("/other"));
    Zado zado(handler, 0);
    Ping first;
    EmptyResponse firstResponse;
    (void)zado.executeRequest(first, firstResponse, -1);
    EXPECT_EQ(firstResponse.sendError(), DZErr_OK);
    EXPECT_TRUE(firstResponse.isSuccess());
    EXPECT_EQ(systemData().zadoUrl(), "https://127.0.0.1:" + std::to_string(server->port()) + "/zado/controller");

    Ping second;
    EmptyResponse secondResponse;
    (void)zado.executeRequest(second, secondResponse, -1);
    EXPECT_EQ(mover->requestCount(), 1u);
    ASSERT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(server->requests()[1].target, "/zado/controller/2.11/ping");
}

// Whoever sent a redirected answer that fails verification may not move the controller.
TEST_F(ZadoExchangeTest, ARedirectWhoseAnswerFailsVerificationIsNotAdopted) {
    vaztest::RecordingSink sink;
    script({Answer{200, 1, 0, "", true}});
    auto mover = controllerMovedTo(server->url("/other"));
    const std::string configured = systemData().zadoUrl();
    Zado zado(handler, 0);
    Ping ping;
    EmptyResponse response;
    (void)zado.executeRequest(ping, response, -1);
    ASSERT_EQ(server->requests().size(), 1u) << "the redirect was followed";
    EXPECT_EQ(response.sendError(), DZErr_ZADOResponseCryptoFailure);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(systemData().zadoUrl(), configured);
    for (const auto& message : sink.messages()) EXPECT_NE(message.type, DURAdiroz::Log::Message::ZadoRedirect);
}

}  // namespace

namespace {

// Another host outside the service's list would take over the session: the answer is dropped.
TEST_F(ZadoExchangeTest, RedirectToAForeignHostIsRefused) {
    vaztest::RecordingSink sink;
    auto foreign = vaztest::HttpTestCA::shared().server("localhost", [this](const vtest::HTTPRequestRecord& r) {
        return serve(r);
    });
    auto mover = controllerMovedTo(foreign->url("/other", "localhost"));
    const std::string configured = systemData().zadoUrl();
    Zado zado(handler, 0);
    Ping ping;
    EmptyResponse response;
    (void)zado.executeRequest(ping, response, -1);
    EXPECT_EQ(response.sendError(), DZErr_ZADOInvalidRedirect);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(systemData().zadoUrl(), configured);
    EXPECT_EQ(foreign->requestCount(), 0u) << "the signed post reached the other host";
    bool logged = false;
    for (const auto& message : sink.messages()) logged |= message.text.rfind("Invalid ZADO redirect ", 0) == 0;
    EXPECT_TRUE(logged);
}

}  // namespace
