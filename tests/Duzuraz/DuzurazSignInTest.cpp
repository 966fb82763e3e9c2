#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazServices.h"
#include "platform/foundation/Clock.h"
#include "tests/Duzuraz/support/AccountServiceFixture.h"

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace duzuraztest {
namespace {

using pf::Value;

Value activated(const std::string& id, const std::string& secure) {
    return Value::dictionary(
        {{"result", "COMPLETE"}, {"cookies", Value::array({"DuzurazId=" + id + "; Path=/", "SecureDuzurazId=" + secure + "; Path=/"})}});
}

// The account flows against the scripted bridge, with the account service and the configuration
// service on the TLS loopback server: "/users/current" names "ABC", "/config" answers unless
// told to fail.
class AccountFlowFixture : public AccountServiceFixture {
protected:
    AccountFlowFixture() {
        facade->setConfigurationTimeoutScaleForTesting(0.01);
        facade->setConfigServerUrl(server->url("/config"));
        // As a start sets them: a purge falls back to these.
        facade->setDefaultUiBootUrl(std::string("https://boot.example/default"));
        facade->setDefaultGenericFeedUrl(std::string("https://feed.example/generic"));
        facade->resetFeedUrls();
        route([this](const std::string& path) {
            if (path == "/users/current") {
                std::lock_guard guard(mServiceLock);
                return mUserReply;
            }
            if (path == "/users/ABC") return vaztest::reply(200, R"({"user": {"preferred_languages": ["de"]}})");
            if (path == "/config" && configurationAnswers)
                return vaztest::reply(200, "<config><connection_timeout>4321</connection_timeout></config>");
            return vaztest::reply(500, "no");
        });
    }
    ~AccountFlowFixture() override { pf::Clock::setCurrent(nullptr); }

    void userReply(vtest::HTTPReply reply) {
        std::lock_guard guard(mServiceLock);
        mUserReply = std::move(reply);
    }
    // An applied configuration moves the configuration URL to the API host's own path.
    void useTheConfigurationServer() { facade->setConfigServerUrl(server->url("/config")); }
    void freshBridge() {
        bridge = std::make_shared<ScriptedAccountBridge>();
        DuzurazAccountBridge::setShared(bridge);
    }
    // The flow's one outcome: waits for a notification of the pair and checks no other came.
    Posted outcome(const std::string& success, const std::string& failure) {
        EXPECT_TRUE(runUntil([&] { return indexOf(success) >= 0 || indexOf(failure) >= 0; }));
        drainMainLoop();
        int count = 0;
        for (const Posted& entry : posted()) count += entry.name == success || entry.name == failure;
        EXPECT_EQ(count, 1) << "one outcome per flow";
        return first(indexOf(success) >= 0 ? success : failure);
    }
    static int64_t codeOf(const Posted& entry) {
        const pf::Ref<pf::Error> error = errorOf(entry);
        return error ? error->code() : 0;
    }

    std::atomic<bool> configurationAnswers{true};

private:
    std::mutex mServiceLock;
    vtest::HTTPReply mUserReply = vaztest::reply(200, R"({"self": "https://h/users/ABC"})");
};

using DuzurazSignIn = AccountFlowFixture;

TEST_F(DuzurazSignIn, EmailSignInAsTheServiceAndTheBridgeAnswer) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string email, password;
        const char* notification;
        int64_t code;  // 0: success
        bool identityAfter;
        std::function<void(const Posted&)> check;
    };
    const auto signedOut = [&] { facade->purgeIdentity(); };
    const Case cases[] = {
        {"signed in", [] {}, "a@b.c", "pw", DuzurazDidFailLoginNotification, 141, true, nullptr},
        {"not started", [&] { signedOut(); facade->setRuntimeState(1); }, "a@b.c", "pw",
         DuzurazDidFailLoginNotification, 142, false, nullptr},
        {"bridge not ready", [&] { signedOut(); bridge->ready = false; }, "a@b.c", "pw",
         DuzurazDidFailLoginNotification, 131, false,
         [&](const Posted& entry) {
             const pf::Ref<pf::Error> cause = underlying(errorOf(entry));
             ASSERT_TRUE(cause);
             EXPECT_EQ(cause->domain(), kInternalDomain);
             EXPECT_EQ(cause->code(), 2);
         }},
        {"blank e-mail", signedOut, " \n\t", "pw", DuzurazDidFailLoginNotification, 117, false,
         [&](const Posted&) {
             EXPECT_EQ(bridge->callCount("emailActivate"), 0);
             EXPECT_EQ(bridge->listenerCount("activate"), 0u);
         }},
        {"empty password", signedOut, "a@b.c", "", DuzurazDidFailLoginNotification, 117, false, nullptr},
        {"refused", [&] { signedOut(); bridge->script("emailActivate", Value::dictionary({{"result", "ACTION_ID"}, {"actionID", 3}, {"message", "No such user"}})); },
         "a@b.c", "pw", DuzurazDidFailLoginNotification, 2000, false,
         [](const Posted& entry) { EXPECT_EQ(errorOf(entry)->localizedDescription(), "No such user"); }},
        {"activated", [&] { signedOut(); bridge->script("emailActivate", activated("n1", "n2")); }, "a@b.c", " pw ",
         DuzurazDidLoginNotification, 0, true,
         [&](const Posted& entry) {
             EXPECT_EQ(bridge->credentials, std::make_pair(std::string("a@b.c"), std::string(" pw "))) << "sent as typed";
             EXPECT_EQ(entry.userInfo[kDuzurazIdKey].stringValue(), "n1");
             EXPECT_EQ(entry.userInfo[kSecureDuzurazIdKey].stringValue(), "n2");
             EXPECT_EQ(entry.userInfo[DuzurazNotificationUserInfoDuzurazUserId].stringValue(), "ABC");
             EXPECT_EQ(bridge->itemsOf("DAK1")[kDuzurazUserIdKey].stringValue(), "ABC");
             EXPECT_EQ(bridge->itemsOf("DAK1")[kDuzurazIdKeyKey].stringValue(), kDuzurazIdKey);
             EXPECT_EQ(bridge->listenerCount("activate"), 0u);
         }},
        {"configuration fails", [&] { signedOut(); configurationAnswers = false; bridge->script("emailActivate", activated("n1", "n2")); },
         "a@b.c", "pw", DuzurazDidFailLoginNotification, 131, false, nullptr},
        {"accounts, none current", [&] {
             signedOut();
             bridge->account.reset();
             bridge->setAccounts(Value::array({Value::dictionary({{"accountKey", "DAK7"}}), Value::dictionary({{"accountKey", "DAK8"}})}));
             bridge->script("select", Value::dictionary({{"result", "COMPLETE"}}));
             bridge->script("emailActivate", activated("n1", "n2"));
         },
         "a@b.c", "pw", DuzurazDidLoginNotification, 0, true,
         [&](const Posted&) {
             EXPECT_EQ(bridge->currentDeviceAccount(), Opt("DAK7"));
             EXPECT_EQ(bridge->callCount("create"), 0);
         }},
        {"no account", [&] {
             signedOut();
             bridge->account.reset();
             bridge->script("create", Value::dictionary({{"result", "COMPLETE"}, {"key", "DAK9"}}));
             bridge->script("select", Value::dictionary({{"result", "COMPLETE"}}));
             bridge->script("emailActivate", activated("n1", "n2"));
         },
         "a@b.c", "pw", DuzurazDidLoginNotification, 0, true,
         [&](const Posted&) { EXPECT_EQ(bridge->currentDeviceAccount(), Opt("DAK9")); }},
        {"account not made", [&] {
             signedOut();
             bridge->account.reset();
             bridge->script("create", Value::dictionary({{"result", "NETWORK_ERROR"}}));
         },
         "a@b.c", "pw", DuzurazDidFailLoginNotification, 131, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshBridge();
        ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(
            accountCookies(std::string("DuzurazId=") + kIdValue, std::string("SecureDuzurazId=") + kSecureValue)));
        facade->setUserId(std::string("ABC"));
        facade->setRuntimeState(2);
        configurationAnswers = true;
        useTheConfigurationServer();
        clearPosted();
        c.setUp();
        facade->loginPassword(c.email, c.password);
        const Posted entry = outcome(DuzurazDidLoginNotification, DuzurazDidFailLoginNotification);
        EXPECT_EQ(entry.name, c.notification);
        EXPECT_EQ(codeOf(entry), c.code);
        EXPECT_FALSE(facade->loginProcessing());
        EXPECT_EQ(signedIn(), c.identityAfter);
        if (c.check) c.check(entry);
    }
    expectLogHoldsNoIdentity();
}

TEST_F(DuzurazSignIn, OneFlowAtATimeAndALostCallbackEndsIt) {
    facade->purgeIdentity();
    auto clock = pf::ManualClock::install();
    facade->loginPassword("a@b.c", "pw");
    ASSERT_TRUE(bridge->waiting("emailActivate"));
    facade->loginPassword("x@y.z", "pw");
    facade->logout();
    ASSERT_TRUE(waitFor(DuzurazDidFailLoginNotification));
    ASSERT_TRUE(waitFor(DuzurazDidFailLogoutNotification));
    EXPECT_EQ(codeOf(first(DuzurazDidFailLoginNotification)), 140);
    EXPECT_EQ(errorOf(first(DuzurazDidFailLoginNotification))->localizedDescription(), "Login in progress. (140)");
    EXPECT_EQ(codeOf(first(DuzurazDidFailLogoutNotification)), 140);
    EXPECT_TRUE(facade->loginProcessing()) << "the running flow keeps its flag";
    EXPECT_EQ(bridge->callCount("emailActivate"), 1);

    // The activation never comes: the flow fails once its time is up, and a late event is dropped.
    drainMainLoop();
    clearPosted();
    clock->advance(kDuzurazAccountFlowTimeout - 1);
    drainMainLoop();
    EXPECT_TRUE(facade->loginProcessing());
    clock->advance(1);
    const Posted timedOut = outcome(DuzurazDidLoginNotification, DuzurazDidFailLoginNotification);
    EXPECT_EQ(timedOut.name, DuzurazDidFailLoginNotification);
    EXPECT_EQ(codeOf(timedOut), 131);
    EXPECT_FALSE(facade->loginProcessing());
    EXPECT_EQ(bridge->listenerCount("activate"), 0u);
    bridge->deliver("activate", activated("late1", "late2"));
    EXPECT_FALSE(signedIn());
    pf::Clock::setCurrent(nullptr);

    // The next sign-in is admitted.
    clearPosted();
    bridge->script("emailActivate", activated("n1", "n2"));
    facade->loginPassword("a@b.c", "pw");
    EXPECT_EQ(outcome(DuzurazDidLoginNotification, DuzurazDidFailLoginNotification).name, DuzurazDidLoginNotification);
}

TEST_F(DuzurazSignIn, ASignInRacingCookieChangesEndsOnce) {
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            manager->setCookie(manager->cookieWithString("Other=" + std::to_string(i) + "; Path=/"));
            facade->setActivationTokensFromHttpCookies();
        }
    });
    for (int round = 0; round < 5; ++round) {
        facade->purgeIdentity();
        useTheConfigurationServer();
        clearPosted();
        bridge->script("emailActivate", activated("r" + std::to_string(round), "s"));
        facade->loginPassword("a@b.c", "pw");
        EXPECT_EQ(outcome(DuzurazDidLoginNotification, DuzurazDidFailLoginNotification).name,
                  DuzurazDidLoginNotification);
        EXPECT_EQ(facade->duzurazIdValue(), Opt("r" + std::to_string(round)));
    }
    done = true;
    writer.join();
}

TEST_F(DuzurazSignIn, TokenSignInAndTheUserUpgradeKeepTheActivationDespiteTheConfiguration) {
    facade->purgeIdentity();
    configurationAnswers = false;
    bridge->script("tokenActivate", activated("t1", "t2"));
    const Value tokens = Value::dictionary({{kDuzurazIdKey, "given1"}, {kSecureDuzurazIdKey, "given2"}});
    facade->loginWithTokens(tokens);
    const Posted entry = outcome(DuzurazDidLoginWithTokensNotification, DuzurazDidFailLoginWithTokensNotification);
    EXPECT_EQ(entry.name, DuzurazDidLoginWithTokensNotification);
    EXPECT_EQ(entry.userInfo[kDuzurazIdKey].stringValue(), "t1");
    ASSERT_EQ(bridge->activatedWith.size(), 1u);
    EXPECT_EQ(bridge->activatedWith[0][kDuzurazIdKey].stringValue(), "given1") << "handed on unchanged";
    EXPECT_FALSE(facade->loginProcessing());

    // Signed in now: refused, identity kept.
    clearPosted();
    facade->loginWithTokens(tokens);
    EXPECT_EQ(codeOf(outcome(DuzurazDidLoginWithTokensNotification, DuzurazDidFailLoginWithTokensNotification)), 141);
    EXPECT_TRUE(signedIn());

    // A failed token activation fails with the flow's code and leaves no identity.
    facade->setUserId(std::nullopt);
    clearPosted();
    bridge->script("tokenActivate", Value::dictionary({{"result", "ERROR"}, {"code", 9}}));
    facade->loginWithTokens(tokens);
    EXPECT_EQ(codeOf(outcome(DuzurazDidLoginWithTokensNotification, DuzurazDidFailLoginWithTokensNotification)), 131);
    EXPECT_FALSE(signedIn());

    // The upgrade needs the store's identity cookies; with them it activates with their values.
    clearPosted();
    facade->upgradeCustomerBoundCookiesToDoubleBound();
    ASSERT_TRUE(waitFor(DuzurazDidFailUserUpgradeNotification));
    EXPECT_TRUE(first(DuzurazDidFailUserUpgradeNotification).userInfo.isNull() ||
                first(DuzurazDidFailUserUpgradeNotification).userInfo.count() == 0);
    const size_t sent = server->requestCount();
    ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(accountCookies("DuzurazId=u1", "SecureDuzurazId=u2")));
    configurationAnswers = true;
    useTheConfigurationServer();
    bridge->script("tokenActivate", activated("u3", "u4"));
    clearPosted();
    facade->upgradeCustomerBoundCookiesToDoubleBound();
    ASSERT_TRUE(waitFor(DuzurazDidUserUpgradeNotification));
    EXPECT_EQ(first(DuzurazDidUserUpgradeNotification).userInfo[DuzurazNotificationUserInfoDuzurazUserId].stringValue(),
              "ABC");
    EXPECT_EQ(bridge->activatedWith.back()[kDuzurazIdKey].stringValue(), "u1");
    EXPECT_GT(server->requestCount(), sent) << "the service was asked to reissue the cookies";
    EXPECT_FALSE(facade->loginProcessing()) << "outside the gate";
}

using DuzurazSignOut = AccountFlowFixture;

TEST_F(DuzurazSignOut, ForgetsTheUserFirstAndEndsWithTheDevicesOwnIdentity) {
    // Nobody signed in: 113, the cookies stay.
    facade->setUserId(std::nullopt);
    facade->logout();
    EXPECT_EQ(codeOf(outcome(DuzurazDidLogoutNotification, DuzurazDidFailLogoutNotification)), 113);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(bridge->callCount("deactivateAll"), 0);

    // Signed in: purged before the bridge is asked; its failure leaves the user signed out.
    facade->setUserId(std::string("ABC"));
    clearPosted();
    facade->logout();
    ASSERT_TRUE(bridge->waiting("deactivateAll"));
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(facade->userId(), std::nullopt);
    bridge->answer("deactivateAll", Value::dictionary({{"result", "ERROR"}}));
    EXPECT_EQ(codeOf(outcome(DuzurazDidLogoutNotification, DuzurazDidFailLogoutNotification)), 132);
    EXPECT_FALSE(signedIn());

    // The whole way: deactivated, validated, the device's tokens.
    ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(
        accountCookies(std::string("DuzurazId=") + kIdValue, std::string("SecureDuzurazId=") + kSecureValue)));
    facade->setUserId(std::string("ABC"));
    bridge->script("deactivateAll", Value::dictionary({{"result", "COMPLETE"}}));
    bridge->script("getDeviceTokens", activated("dev1", "dev2"));
    clearPosted();
    facade->logout();
    const Posted entry = outcome(DuzurazDidLogoutNotification, DuzurazDidFailLogoutNotification);
    ASSERT_EQ(entry.name, DuzurazDidLogoutNotification);
    EXPECT_EQ(entry.userInfo[DuzurazNotificationUserInfoGenericFeedUrl].stringValue(), "https://feed.example/generic");
    EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), Opt("dev1"));
    EXPECT_EQ(facade->userId(), std::nullopt);
    EXPECT_FALSE(facade->gettingDeviceTokens());
    EXPECT_EQ(bridge->listenerCount("bind"), 0u);
    EXPECT_FALSE(facade->userForciblyLoggedOut());
    EXPECT_FALSE(facade->loginProcessing());
    expectLogHoldsNoIdentity();
}

using DuzurazLoginRequired = AccountFlowFixture;

TEST_F(DuzurazLoginRequired, ReconcilesTheIdentityThenAnswers) {
    DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
    struct Case {
        const char* what;
        std::function<void()> setUp;
        int64_t code;   // 0: success
        bool required;  // on success
        bool resets;
        std::function<void(const Posted&)> check;
    };
    const auto storeUser = [&] {
        bridge->setItem("DAK1", kDuzurazUserIdKey, Value("ABC"));
        bridge->setItem("DAK1", kUIBootUrlKey, Value("https://boot.example/ui"));
    };
    const Case cases[] = {
        {"starting, not allowed", [&] { facade->setRuntimeState(1); }, 142, false, false, nullptr},
        {"bridge not ready", [&] { bridge->ready = false; }, 130, false, false, nullptr},
        {"matching identity", storeUser, 0, false, false,
         [&](const Posted& entry) {
             EXPECT_EQ(entry.userInfo[DuzurazNotificationUserInfoDuzurazUserId].stringValue(), "ABC");
             // The customer's configuration names the start page now (here: the default).
             EXPECT_EQ(entry.userInfo[DuzurazNotificationUserInfoUiBootUrl].stringValue(), *facade->uiBootUrl());
             EXPECT_TRUE(entry.userInfo[DuzurazNotificationUserInfoGenericFeedUrl].isString());
             EXPECT_TRUE(facade->scheduledPreferredLanguages());
             bool askedForTheCustomer = false;
             for (const vtest::HTTPRequestRecord& request : requests())
                 askedForTheCustomer |= request.target.rfind("/config?", 0) == 0 &&
                                        request.target.find("&user=ABC") != std::string::npos;
             EXPECT_TRUE(askedForTheCustomer);
         }},
        {"no stored start page", [&] {
             bridge->setItem("DAK1", kDuzurazUserIdKey, Value("ABC"));
             bridge->removeItem("DAK1", kUIBootUrlKey);
         },
         0, true, true, nullptr},
        {"double-bound, the service names the stored user", [&] {
             storeUser();
             manager->setCookie(manager->cookieWithString("DuzurazId=v%3D2%26bt%3Ddbl; Path=/"));
         },
         0, false, false,
         [&](const Posted&) { EXPECT_EQ(bridge->tokens().back()[kDuzurazIdKey].stringValue(), "v%3D2%26bt%3Ddbl"); }},
        {"double-bound, the service refuses", [&] {
             storeUser();
             manager->setCookie(manager->cookieWithString("DuzurazId=v%3D2%26bt%3Ddbl; Path=/"));
             userReply(vaztest::reply(401, ""));
         },
         0, true, true, [&](const Posted&) { EXPECT_GE(indexOf(DuzurazInvalidCredentialsNotification), 0); }},
        {"double-bound, no reply", [&] {
             storeUser();
             manager->setCookie(manager->cookieWithString("DuzurazId=v%3D2%26bt%3Ddbl; Path=/"));
             userReply(vaztest::reply(503, ""));
         },
         130, false, false,
         [&](const Posted& entry) {
             const pf::Ref<pf::Error> cause = underlying(errorOf(entry));
             ASSERT_TRUE(cause);
             EXPECT_EQ(cause->code(), 12);
         }},
        {"cookies differ, not double-bound", [&] {
             storeUser();
             manager->setCookie(manager->cookieWithString("DuzurazId=other; Path=/"));
         },
         0, true, true, nullptr},
        {"first validation fails", [&] {
             bridge->account.reset();
             bridge->script("create", Value::dictionary({{"result", "ERROR"}}));
         },
         130, false, false, [&](const Posted&) { EXPECT_EQ(bridge->callCount("deactivateAll"), 0); }},
        {"never signed in", [&] {
             facade->purgeIdentity();
             bridge->isRegistered = false;
             bridge->setCurrentTokens(std::nullopt);
             bridge->setItem("DAK1", kDuzurazUserIdKey, Value("OLD"));
             bridge->unscript("getDeviceTokens");
         },
         0, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshBridge();
        store->removeAllCookies();
        ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(
            accountCookies(std::string("DuzurazId=") + kIdValue, std::string("SecureDuzurazId=") + kSecureValue)));
        facade->setUserId(std::string("ABC"));
        facade->setRuntimeState(2);
        facade->setScheduledPreferredLanguages(false);
        useTheConfigurationServer();
        userReply(vaztest::reply(200, R"({"self": "https://h/users/ABC"})"));
        bridge->script("deactivateAll", Value::dictionary({{"result", "COMPLETE"}}));
        bridge->script("getDeviceTokens", activated("dev1", "dev2"));
        clearPosted();
        c.setUp();
        facade->loginRequired();
        if (std::string(c.what) == "never signed in") {
            // Until the device's own tokens come back the store holds no identity cookie.
            ASSERT_TRUE(bridge->waitForRequests(1));
            EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), std::nullopt);
            EXPECT_EQ(bridge->itemsOf("DAK1").count(kDuzurazUserIdKey), 0u);
            ASSERT_TRUE(runUntil([&] { return bridge->waiting("getDeviceTokens"); }));
            bridge->answer("getDeviceTokens", activated("dev1", "dev2"));
        }
        const Posted entry = outcome(DuzurazDidLoginRequiredNotification, DuzurazDidFailLoginRequiredNotification);
        EXPECT_EQ(codeOf(entry), c.code);
        if (!c.code) {
            EXPECT_EQ(entry.userInfo[DuzurazNotificationUserInfoRequired].boolValue(), c.required);
        }
        EXPECT_EQ(bridge->callCount("deactivateAll"), c.resets ? 1 : 0);
        if (c.resets) {
            EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), Opt("dev1")) << "the device's own identity";
            EXPECT_EQ(bridge->itemsOf("DAK1").count(kDuzurazUserIdKey), 0u);
        }
        EXPECT_FALSE(facade->loginProcessing());
        if (c.check) c.check(entry);
    }
    expectLogHoldsNoIdentity();
}

TEST_F(DuzurazLoginRequired, TheTimeOutCountsEachWaitForTheBridgeAlone) {
    DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
    useTheConfigurationServer();
    auto clock = pf::ManualClock::install();
    // Registered without a stored user: a reset, whose two bridge requests each take most of the
    // time-out.
    facade->loginRequired();
    ASSERT_TRUE(runUntil([&] { return bridge->waiting("deactivateAll"); }));
    drainMainLoop();
    clock->advance(kDuzurazAccountFlowTimeout - 1);
    drainMainLoop();
    ASSERT_TRUE(bridge->answer("deactivateAll", Value::dictionary({{"result", "COMPLETE"}})));
    ASSERT_TRUE(bridge->waiting("getDeviceTokens"));
    drainMainLoop();
    clock->advance(kDuzurazAccountFlowTimeout - 1);
    drainMainLoop();
    EXPECT_TRUE(facade->loginProcessing()) << "each wait is counted alone";
    ASSERT_TRUE(bridge->answer("getDeviceTokens", activated("dev1", "dev2")));
    const Posted entry = outcome(DuzurazDidLoginRequiredNotification, DuzurazDidFailLoginRequiredNotification);
    EXPECT_EQ(entry.name, DuzurazDidLoginRequiredNotification);

    // The next wait that runs out fails the check: a device whose cookies left the store asks for
    // its tokens again.
    clearPosted();
    manager->setCookie(manager->cookieWithString("DuzurazId=other; Path=/"));
    facade->loginRequired();
    ASSERT_TRUE(runUntil([&] { return bridge->waiting("getDeviceTokens"); }));
    drainMainLoop();
    clock->advance(kDuzurazAccountFlowTimeout);
    EXPECT_EQ(codeOf(outcome(DuzurazDidLoginRequiredNotification, DuzurazDidFailLoginRequiredNotification)), 130);
    EXPECT_FALSE(facade->gettingDeviceTokens());
    EXPECT_EQ(bridge->listenerCount("bind"), 0u);
}

}  // namespace
}  // namespace duzuraztest
