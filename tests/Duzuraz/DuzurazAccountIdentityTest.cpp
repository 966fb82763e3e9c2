#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazServices.h"
#include "Duzuraz/HttpCookieManager.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "tests/Duzuraz/support/ScriptedAccountBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using pf::Value;
using Opt = std::optional<std::string>;

Value list(std::initializer_list<const char*> items) {
    Value array = Value::array();
    for (const char* item : items) array.append(Value(item));
    return array;
}

// The facade with no identity, an empty cookie store, a test server as API host, the scripted
// bridge with one account, and every log line kept.
class DuzurazAccountIdentityTest : public ::testing::Test {
protected:
    DuzurazAccountIdentityTest() {
        DuzurazAccountBridge::setShared(bridge);
        store->removeAllCookies();
        previousHost = facade->apiServerHostname();
        previousConfigServer = facade->configServerUrl();
        facade->setApiServerHostname(std::string("127.0.0.1:8443"));
        facade->purgeIdentity();
        facade->setTestEnv(false);
        previousLevel = KRXLogLevel();
        KRXLogSetLevel(6);
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard guard(logLock);
            logLines.push_back(line.message);
        });
    }
    ~DuzurazAccountIdentityTest() override {
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(previousLevel);
        facade->purgeIdentity();
        facade->setTestEnv(false);
        facade->setRuntimeState(0);
        store->removeAllCookies();
        facade->setApiServerHostname(previousHost);
        facade->setConfigServerUrl(previousConfigServer);
        DuzurazAccountBridge::setShared(nullptr);
    }

    void setCookie(const char* text) { manager->setCookie(manager->cookieWithString(text)); }
    size_t cookiesNamed(const std::string& name) {
        size_t count = 0;
        for (const pf::Ref<pf::HTTPCookie>& cookie : store->cookies()) count += cookie->name() == name;
        return count;
    }
    // No log line holds any of the texts.
    void expectLogHoldsNone(std::initializer_list<const char*> secrets) {
        std::lock_guard guard(logLock);
        ASSERT_FALSE(logLines.empty());
        for (const std::string& line : logLines)
            for (const char* secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    bool logHas(const std::string& start) {
        std::lock_guard guard(logLock);
        for (const std::string& line : logLines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }

    std::shared_ptr<duzuraztest::ScriptedAccountBridge> bridge =
        std::make_shared<duzuraztest::ScriptedAccountBridge>();
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    pf::Ref<HttpCookieManager> manager = HttpCookieManager::sharedInstance();
    pf::Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    Opt previousHost, previousConfigServer;
    int previousLevel = kKRXLogDefaultLevel;
    std::mutex logLock;
    std::vector<std::string> logLines;
};

TEST_F(DuzurazAccountIdentityTest, ProductionListBecomesTheIdentityEverywhere) {
    facade->setUiBootUrl(std::string("https://boot.test/ui"));
    ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(
        list({"DuzurazId=v%3D2=x; Path=/", "SecureDuzurazId= s1 ; Path=/; Secure"})));
    // Values keep an "=" of their own and lose the blanks around them, as the store's do.
    EXPECT_EQ(facade->duzurazIdValue(), Opt("v%3D2=x"));
    EXPECT_EQ(facade->secureDuzurazIdValue(), Opt("s1"));
    EXPECT_EQ(facade->duzurazIdKey(), Opt(kDuzurazIdKey));
    EXPECT_EQ(facade->secureDuzurazIdKey(), Opt(kSecureDuzurazIdKey));
    EXPECT_FALSE(facade->testEnv());
    EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), Opt("v%3D2=x"));
    EXPECT_EQ(manager->valueForKey(kSecureDuzurazIdKey), Opt("s1"));

    std::map<std::string, Value> items = bridge->itemsOf("DAK1");
    EXPECT_EQ(items[kDuzurazIdKeyKey].stringValue(), kDuzurazIdKey);
    EXPECT_EQ(items[kSecureDuzurazIdKeyKey].stringValue(), kSecureDuzurazIdKey);
    EXPECT_EQ(items[kUIBootUrlKey].stringValue(), "https://boot.test/ui");
    ASSERT_EQ(bridge->tokens().size(), 1u);
    EXPECT_EQ(bridge->tokens()[0][kDuzurazIdKey].stringValue(), "v%3D2=x");
    EXPECT_EQ(bridge->tokens()[0][kSecureDuzurazIdKey].stringValue(), "s1");
    EXPECT_TRUE(facade->vizoIdentityMatchesCookies());
    EXPECT_FALSE(logHas("MISMATCH"));
    expectLogHoldsNone({"v%3D2=x", "s1"});
}

TEST_F(DuzurazAccountIdentityTest, TestListSetsTheTestNamesAndTheTestHost) {
    facade->setApiServerHostname(std::string(kDefaultApiServerHostname));
    facade->setRuntimeState(2);
    ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(list({"DuzurazIdTest=a; Path=/", "SecureDuzurazIdTest=b; Path=/"})));
    EXPECT_EQ(facade->duzurazIdKey(), Opt(kDuzurazIdTestKey));
    EXPECT_EQ(facade->secureDuzurazIdKey(), Opt(kSecureDuzurazIdTestKey));
    EXPECT_TRUE(facade->testEnv());
    EXPECT_EQ(facade->apiServerHostname(), Opt(kDefaultTestApiServerHostname));
    EXPECT_EQ(manager->valueForKey(kDuzurazIdTestKey), Opt("a"));
    EXPECT_EQ(manager->valueForKey(kSecureDuzurazIdTestKey), Opt("b"));
    EXPECT_EQ(bridge->itemsOf("DAK1")[kDuzurazIdKeyKey].stringValue(), kDuzurazIdTestKey);
    // The activation tokens keep the production keys in either environment.
    EXPECT_EQ(bridge->tokens().at(0)[kDuzurazIdKey].stringValue(), "a");
    // The comparison reads the production names, so it logs the mismatch; the cookies of the
    // test names match the facade.
    EXPECT_TRUE(logHas("MISMATCH cookie"));
    EXPECT_TRUE(logHas("MISMATCH SECURE"));
    EXPECT_TRUE(facade->vizoIdentityMatchesCookies());
}

TEST_F(DuzurazAccountIdentityTest, ListsThatCannotBeKeptChangeNothingOrPurge) {
    ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(list({"DuzurazId=a; Path=/", "SecureDuzurazId=b; Path=/"})));
    facade->setUserId(std::string("ABC"));
    const Value bad[] = {list({"DuzurazId=z; Path=/"}), Value(), list({"DuzurazId=z", "abc"}),
                         list({"abc; Path=/", "SecureDuzurazId=z"})};
    for (const Value& cookies : bad) {
        EXPECT_FALSE(facade->setDuzurazTokensFromZadoCookies(cookies)) << cookies.description();
        EXPECT_EQ(facade->duzurazIdValue(), Opt("a"));
        EXPECT_EQ(facade->userId(), Opt("ABC"));
        EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), Opt("a"));
    }
    for (const Value& cookies : bad) {
        ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(list({"DuzurazId=a", "SecureDuzurazId=b"})));
        bridge->setItem("DAK1", kDuzurazUserIdKey, Value("ABC"));
        EXPECT_FALSE(facade->setDeviceTokensFromZadoCookies(cookies)) << cookies.description();
        EXPECT_EQ(facade->duzurazIdValue(), std::nullopt);
        EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), std::nullopt);
        EXPECT_TRUE(bridge->itemsOf("DAK1").empty());
    }
    // Without a current account a good list is not kept either.
    bridge->account.reset();
    EXPECT_FALSE(facade->setDeviceTokensFromZadoCookies(list({"DuzurazId=a", "SecureDuzurazId=b"})));
    EXPECT_EQ(facade->duzurazIdValue(), std::nullopt);
    EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), std::nullopt);
}

TEST_F(DuzurazAccountIdentityTest, DoubleBoundOnlyWhenTheFirstBtPairSaysDbl) {
    struct Case {
        const char* cookie;  // nullptr: no identity cookie
        bool doubleBound;
    };
    const Case cases[] = {
        {"DuzurazId=v%3D2%26bt%3Ddbl", true},      {"DuzurazId=bt%3Dx%26bt%3Ddbl", false},
        {"DuzurazId=v%3D2%26bt%3Dcust", false},    {"DuzurazId=bt%3Ddbl%3Dx%26bt%3Ddbl", true},
        {"DuzurazIdTest=bt%3Ddbl", true},          {"DuzurazId=%zz", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        store->removeAllCookies();
        if (c.cookie) setCookie(c.cookie);
        EXPECT_EQ(facade->hasDoubleBoundCookies(), c.doubleBound) << (c.cookie ? c.cookie : "none");
    }
}

TEST_F(DuzurazAccountIdentityTest, IdentityMatchesWhenBothSidesAgreeOrAreBothMissing) {
    struct Case {
        const char* facadeId;
        const char* facadeSecure;
        std::vector<const char*> cookies;
        bool matches;
    };
    const Case cases[] = {
        {nullptr, nullptr, {}, true},
        {"a", "b", {"DuzurazId=a", "SecureDuzurazId=b"}, true},
        {"a", "b", {}, false},
        {nullptr, nullptr, {"DuzurazId=a", "SecureDuzurazId=b"}, false},
        {"a", nullptr, {"DuzurazId=a", "SecureDuzurazId=b"}, false},
        {"a", "b", {"DuzurazId=a", "SecureDuzurazId=c"}, false},
        // Only test cookies: those are compared.
        {"t", "u", {"DuzurazIdTest=t", "SecureDuzurazIdTest=u"}, true},
        {"t", "u", {"DuzurazIdTest=t", "SecureDuzurazIdTest=x"}, false},
        // A production DuzurazId cookie makes the production pair the one compared.
        {"a", "u", {"DuzurazId=a", "SecureDuzurazIdTest=u"}, false},
    };
    for (const Case& c : cases) {
        store->removeAllCookies();
        for (const char* cookie : c.cookies) setCookie(cookie);
        facade->setDuzurazIdValue(c.facadeId ? Opt(c.facadeId) : std::nullopt);
        facade->setSecureDuzurazIdValue(c.facadeSecure ? Opt(c.facadeSecure) : std::nullopt);
        EXPECT_EQ(facade->vizoIdentityMatchesCookies(), c.matches)
            << (c.facadeId ? c.facadeId : "-") << "/" << (c.facadeSecure ? c.facadeSecure : "-");
    }
    expectLogHoldsNone({"=a", "=b", "=t", "=u"});
}

TEST_F(DuzurazAccountIdentityTest, PurgeForgetsEveryCopyOfTheIdentityInOneCall) {
    ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(list({"DuzurazId=a; Path=/", "SecureDuzurazId=b; Path=/"})));
    setCookie("DuzurazId=a2; Path=/a");
    setCookie("DuzurazIdTest=t; Path=/");
    setCookie("SecureDuzurazIdTest=u; Path=/");
    setCookie("other=keep; Path=/");
    // Another site's cookie of the same name is not the service's to delete.
    store->setCookie(pf::HTTPCookie::cookieWithSetCookieString("DuzurazId=elsewhere; Path=/",
                                                               pf::URL::URLWithString("https://other.test/")));
    const char* items[] = {kDuzurazUserIdKey, kDuzurazIdKeyKey, kSecureDuzurazIdKeyKey,
                           kUIBootUrlKey,     kGenericFeedUrlKey, kDuzurazUserPreferredLanguages};
    for (const char* item : items) bridge->setItem("DAK1", item, Value("x"));
    facade->setUserId(std::string("ABC"));
    facade->setUserAccountPreferredLanguages(std::vector<std::string>{"de"});
    facade->setUiBootUrl(std::string("https://boot.test/user"));
    facade->setTestEnv(true);

    facade->purgeIdentity();
    EXPECT_EQ(cookiesNamed(kDuzurazIdKey), 1u);
    EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), Opt("elsewhere"));
    for (const char* name : {kSecureDuzurazIdKey, kDuzurazIdTestKey, kSecureDuzurazIdTestKey})
        EXPECT_EQ(cookiesNamed(name), 0u) << name;
    EXPECT_EQ(manager->valueForKey("other"), Opt("keep"));
    EXPECT_TRUE(bridge->itemsOf("DAK1").empty());
    EXPECT_EQ(facade->userId(), std::nullopt);
    EXPECT_EQ(facade->duzurazIdKey(), std::nullopt);
    EXPECT_EQ(facade->duzurazIdValue(), std::nullopt);
    EXPECT_EQ(facade->secureDuzurazIdKey(), std::nullopt);
    EXPECT_EQ(facade->secureDuzurazIdValue(), std::nullopt);
    EXPECT_EQ(facade->userAccountPreferredLanguages(), std::nullopt);
    EXPECT_EQ(facade->uiBootUrl(), facade->defaultUiBootUrl());
    // The environment and the library's tokens stay.
    EXPECT_TRUE(facade->testEnv());
    EXPECT_EQ(bridge->tokens().size(), 1u);
}

TEST_F(DuzurazAccountIdentityTest, ActivationTokensFollowTheCookiesOfTheNamesInUse) {
    ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(list({"DuzurazId=a; Path=/", "SecureDuzurazId=b; Path=/"})));
    const size_t before = bridge->tokens().size();
    // Only the secure cookie reissued: still taken, so callers may count the tokens as fresh.
    setCookie("SecureDuzurazId=b2; Path=/");
    facade->setActivationTokensFromHttpCookies();
    ASSERT_EQ(bridge->tokens().size(), before + 1);
    EXPECT_EQ(bridge->tokens().back()[kDuzurazIdKey].stringValue(), "a");
    EXPECT_EQ(bridge->tokens().back()[kSecureDuzurazIdKey].stringValue(), "b2");
    EXPECT_EQ(facade->secureDuzurazIdValue(), Opt("b2"));

    // Through the facade's services, as the playback open calls it.
    setCookie("DuzurazId=a3; Path=/");
    DuzurazServices().setActivationTokensFromHttpCookies();
    EXPECT_EQ(facade->duzurazIdValue(), Opt("a3"));
    EXPECT_EQ(bridge->tokens().size(), before + 2);

    // The public request builder takes the changed cookies before it builds, once started.
    setCookie("SecureDuzurazId=b4; Path=/");
    ASSERT_TRUE(facade->cookiesDirty());
    EXPECT_FALSE(facade->urlRequestParamsWithHttpMethod(std::nullopt, Value(), std::nullopt));
    EXPECT_TRUE(facade->cookiesDirty());
    facade->setRuntimeState(2);
    EXPECT_FALSE(facade->urlRequestParamsWithHttpMethod(std::nullopt, Value(), std::nullopt));
    EXPECT_FALSE(facade->cookiesDirty());
    EXPECT_EQ(facade->secureDuzurazIdValue(), Opt("b4"));
    EXPECT_EQ(bridge->tokens().back()[kSecureDuzurazIdKey].stringValue(), "b4");
    facade->setRuntimeState(0);
    setCookie("SecureDuzurazId=b2; Path=/");
    const size_t taken = bridge->tokens().size();

    // A missing cookie, or no names in use: nothing.
    manager->deleteCookie(kSecureDuzurazIdKey);
    facade->setActivationTokensFromHttpCookies();
    EXPECT_EQ(bridge->tokens().size(), taken);
    EXPECT_EQ(facade->secureDuzurazIdValue(), Opt("b4"));
    facade->purgeIdentity();
    setCookie("DuzurazId=a; Path=/");
    setCookie("SecureDuzurazId=b; Path=/");
    facade->setActivationTokensFromHttpCookies();
    EXPECT_EQ(bridge->tokens().size(), taken);
    EXPECT_EQ(facade->duzurazIdValue(), std::nullopt);
    expectLogHoldsNone({"=a", "=b", "b2", "a3", "b4"});
}

TEST_F(DuzurazAccountIdentityTest, DeviceTokensAreFetchedOnceAtATime) {
    facade->retrieveDeviceTokens();
    facade->retrieveDeviceTokens();
    ASSERT_TRUE(bridge->waitForRequests(1));
    EXPECT_TRUE(facade->gettingDeviceTokens());
    EXPECT_EQ(bridge->listenerCount("bind"), 1u);

    bridge->deliver("bind", Value::dictionary({{"result", "COMPLETE"},
                                               {"cookies", list({"DuzurazId=d; Path=/", "SecureDuzurazId=e; Path=/"})}}));
    EXPECT_FALSE(facade->gettingDeviceTokens());
    EXPECT_EQ(bridge->listenerCount("bind"), 0u);
    EXPECT_EQ(bridge->requests(), 1);
    EXPECT_EQ(facade->duzurazIdValue(), Opt("d"));
    EXPECT_EQ(manager->valueForKey(kSecureDuzurazIdKey), Opt("e"));
    EXPECT_EQ(bridge->tokens().back()[kDuzurazIdKey].stringValue(), "d");

    // Done: the next one goes out.
    facade->retrieveDeviceTokens();
    ASSERT_TRUE(bridge->waitForRequests(2));
    bridge->deliver("bind", Value());
    EXPECT_FALSE(facade->gettingDeviceTokens());
    EXPECT_EQ(facade->duzurazIdValue(), Opt("d"));

    // Without an account one is made first; when that fails nothing is fetched or left locked.
    bridge->account.reset();
    bridge->script("create", Value::dictionary({{"result", "ERROR"}, {"code", 5}}));
    facade->retrieveDeviceTokens();
    EXPECT_FALSE(facade->gettingDeviceTokens());
    EXPECT_EQ(bridge->requests(), 2);
    bridge->script("create", Value::dictionary({{"result", "COMPLETE"}, {"key", "DAK2"}}));
    bridge->script("select", Value::dictionary({{"result", "COMPLETE"}}));
    facade->retrieveDeviceTokens();
    ASSERT_TRUE(bridge->waitForRequests(3));
    EXPECT_EQ(bridge->currentDeviceAccount(), Opt("DAK2"));
    bridge->deliver("bind", Value());
    expectLogHoldsNone({"=d", "=e"});
}

}  // namespace
