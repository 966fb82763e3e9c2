#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazServices.h"
#include "Duzuraz/HttpCookieManager.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"

#include <mutex>
#include <string>

namespace duzuraztest {
namespace {

// The real bridge and registration object against the ZADO stand-in, with the account and
// configuration services on a TLS loopback server as the API host.
class DuzurazAccountEndToEnd : public StubFacadeFixture {
protected:
    DuzurazAccountEndToEnd() {
        DuzurazAccountBridge::setShared(nullptr);
        store->removeAllCookies();
        DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
        facade->setServiceTrustAnchorFile(ca.rootFile());
        // A registration derives its keys from the service's answer in the service's group.
        stub.setGroup(duzuraz::util::AuthHelpers::kDiffieHellmanParams);
        // The service hands out the cookies as the strings the box stores.
        stub.script("deviceduzurazid", {vaztest::ZadoStub::deviceId("DuzurazId=dev-1; Path=/; Secure",
                                                                     "SecureDuzurazId=dev-2; Path=/; Secure")});
    }
    ~DuzurazAccountEndToEnd() override {
        if (facade->runtimeState() != 0) {
            facade->stop();
            EXPECT_TRUE(runUntil([&] { return facade->runtimeState() == 0; }));
        }
        facade->purgeIdentity();
        facade->setServiceTrustAnchorFile(std::nullopt);
        store->removeAllCookies();
    }
    pf::Value params() const {
        pf::Value result = startParams();
        result.setObjectForKey(api->url("").substr(std::string("https://").size()), DuzurazStartParamAPIServerHostname);
        return result;
    }

    pf::Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    std::unique_ptr<vtest::LoopbackHTTPServer> api = ca.server("twoips", [](const vtest::HTTPRequestRecord& request) {
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (path == "/apps/zeltotarnby/config") return vaztest::reply(200, "<config></config>");
        const std::string cookie = request.header("Cookie").value_or("");
        if (path == "/users/current" && cookie.find("DuzurazId=acct-1") != std::string::npos)
            return vaztest::reply(200, R"({"self": "https://h/users/U1"})");
        if (path == "/users/U1") return vaztest::reply(200, R"({"user": {"preferred_languages": ["en"]}})");
        return vaztest::reply(401, "");
    });
};

TEST_F(DuzurazAccountEndToEnd, StartAnswersRequiredSignInFailsOnceThenSucceedsAndSignOutTakesTheDeviceTokens) {
    facade->startNewUidParams("abc", "vendor", params());
    ASSERT_TRUE(runUntil([&] {
        return indexOf(DuzurazDidStartNotification) >= 0 || indexOf(DuzurazDidFailStartNotification) >= 0;
    }));
    ASSERT_GE(indexOf(DuzurazDidStartNotification), 0) << errorOf(first(DuzurazDidFailStartNotification))->description();
    ASSERT_GE(indexOf(DuzurazDidInitialLoginRequiredNotification), 0);
    EXPECT_EQ(first(DuzurazDidInitialLoginRequiredNotification).userInfo[DuzurazNotificationUserInfoRequired],
              pf::Value(true));
    EXPECT_EQ(HttpCookieManager::sharedInstance()->valueForKey(kDuzurazIdKey), std::optional<std::string>("dev-1"));

    // The service refuses the e-mail registration: one failure, nothing signed in.
    clearPosted();
    stub.script("register", {vaztest::ZadoStub::error(1)});
    facade->loginPassword("a@b.c", "pw");
    ASSERT_TRUE(runUntil([&] {
        return indexOf(DuzurazDidLoginNotification) >= 0 || indexOf(DuzurazDidFailLoginNotification) >= 0;
    }));
    drainMainLoop();
    EXPECT_EQ(indexOf(DuzurazDidLoginNotification), -1);
    EXPECT_EQ(facade->userId(), std::nullopt);
    EXPECT_FALSE(facade->loginProcessing());

    // The service takes the next e-mail registration and hands out the account's cookie pair:
    // the box asks the account service who that is and announces the sign-in once.
    clearPosted();
    stub.script("register", {vaztest::ZadoStub::registered("ct-1", 4102444800, "DuzurazId=acct-1; Path=/; Secure",
                                                             "SecureDuzurazId=acct-2; Path=/; Secure")});
    facade->loginPassword("a@b.c", "pw");
    ASSERT_TRUE(runUntil([&] {
        return indexOf(DuzurazDidLoginNotification) >= 0 || indexOf(DuzurazDidFailLoginNotification) >= 0;
    }));
    drainMainLoop();
    ASSERT_GE(indexOf(DuzurazDidLoginNotification), 0) << errorOf(first(DuzurazDidFailLoginNotification))->description();
    EXPECT_EQ(indexOf(DuzurazDidFailLoginNotification), -1);
    EXPECT_EQ(first(DuzurazDidLoginNotification).userInfo[DuzurazNotificationUserInfoDuzurazUserId], pf::Value("U1"));
    EXPECT_EQ(facade->userId(), std::optional<std::string>("U1"));
    EXPECT_EQ(HttpCookieManager::sharedInstance()->valueForKey(kDuzurazIdKey), std::optional<std::string>("acct-1"));
    EXPECT_FALSE(facade->loginProcessing());

    // A signed-in user signs out through the real registration object: every account
    // deactivated, a new one made and selected, and the device's own tokens taken again.
    clearPosted();
    facade->logout();
    ASSERT_TRUE(runUntil([&] {
        return indexOf(DuzurazDidLogoutNotification) >= 0 || indexOf(DuzurazDidFailLogoutNotification) >= 0;
    }));
    ASSERT_GE(indexOf(DuzurazDidLogoutNotification), 0) << errorOf(first(DuzurazDidFailLogoutNotification))->description();
    EXPECT_EQ(facade->userId(), std::nullopt);
    EXPECT_EQ(HttpCookieManager::sharedInstance()->valueForKey(kDuzurazIdKey), std::optional<std::string>("dev-1"));
    EXPECT_FALSE(facade->loginProcessing());
}

}  // namespace
}  // namespace duzuraztest
