#pragma once

#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/HttpCookieManager.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXLog.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "tests/Duzuraz/support/ScriptedAccountBridge.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraztest {

using Opt = std::optional<std::string>;
inline constexpr const char* kInternalDomain = "com.duzuraz.DuzurazInternal.ErrorDomain";
inline constexpr const char* kIdValue = "idv-7f3a";
inline constexpr const char* kSecureValue = "sec-91c2";

// A started facade on the box signed in as "ABC" (identity cookies "DuzurazId" and
// "SecureDuzurazId"), the scripted bridge, and the account service on a TLS loopback server
// answering with `answer` and recording each request.
class AccountServiceFixture : public FacadeFixture {
protected:
    AccountServiceFixture() {
        DuzurazAccountBridge::setShared(bridge);
        store->removeAllCookies();
        facade->reset();
        facade->setVimmera(true);
        facade->setServiceTrustAnchorFile(ca.rootFile());
        // As the developer start names it, so an applied configuration keeps it.
        facade->updateParams(pf::Value::dictionary(
            {{DuzurazStartParamAPIServerHostname, server->url("").substr(std::string("https://").size())}}));
        facade->setRuntimeState(2);
        EXPECT_TRUE(facade->setDeviceTokensFromZadoCookies(
            accountCookies(std::string("DuzurazId=") + kIdValue, std::string("SecureDuzurazId=") + kSecureValue)));
        facade->setUserId(std::string("ABC"));
        KRXLogSetLevel(7);
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard guard(mLogLock);
            mLog.push_back(line.message);
        });
    }
    ~AccountServiceFixture() override {
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(kKRXLogDefaultLevel);
        facade->setRuntimeState(0);
        facade->purgeIdentity();
        facade->setConfigurationTimeoutScaleForTesting(1);
        facade->setServiceTrustAnchorFile(std::nullopt);
        facade->shutdown();
        store->removeAllCookies();
        DuzurazAccountBridge::setShared(nullptr);
    }
    static pf::Value accountCookies(const std::string& id, const std::string& secure) {
        return pf::Value::array({id + "; Path=/", secure + "; Path=/"});
    }
    void answerWith(vtest::HTTPReply reply) {
        std::lock_guard guard(mAnswerLock);
        mAnswer = std::move(reply);
    }
    std::vector<vtest::HTTPRequestRecord> requests() const { return server->requests(); }
    bool signedIn() { return facade->duzurazIdValue().has_value() && manager->valueForKey(kDuzurazIdKey); }
    static void expectInternal(const pf::Ref<pf::Error>& error, int64_t code, const std::string& what) {
        ASSERT_TRUE(error) << what;
        EXPECT_EQ(error->domain(), kInternalDomain) << what;
        EXPECT_EQ(error->code(), code) << what;
    }
    static pf::Ref<pf::Error> underlying(const pf::Ref<pf::Error>& error) {
        return error ? error->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>() : nullptr;
    }
    void expectLogHoldsNoIdentity() {
        std::lock_guard guard(mLogLock);
        for (const std::string& line : mLog) {
            EXPECT_EQ(line.find(kIdValue), std::string::npos) << line;
            EXPECT_EQ(line.find(kSecureValue), std::string::npos) << line;
        }
    }

    std::shared_ptr<ScriptedAccountBridge> bridge = std::make_shared<ScriptedAccountBridge>();
    pf::Ref<HttpCookieManager> manager = HttpCookieManager::sharedInstance();
    pf::Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();
    // Answers by path when set, else with the one answer.
    void route(std::function<vtest::HTTPReply(const std::string& path)> byPath) {
        std::lock_guard guard(mAnswerLock);
        mRoute = std::move(byPath);
    }
    std::unique_ptr<vtest::LoopbackHTTPServer> server =
        ca.server("twoips", [this](const vtest::HTTPRequestRecord& request) {
            std::lock_guard guard(mAnswerLock);
            return mRoute ? mRoute(request.target.substr(0, request.target.find('?'))) : mAnswer;
        });

private:
    std::mutex mAnswerLock, mLogLock;
    vtest::HTTPReply mAnswer = vaztest::reply(200, "{}");
    std::function<vtest::HTTPReply(const std::string&)> mRoute;
    std::vector<std::string> mLog;
};

}  // namespace duzuraztest
