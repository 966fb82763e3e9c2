#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazServices.h"
#include "Duzuraz/HttpCookieManager.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXLog.h"
#include "tests/Duzuraz/support/AccountServiceFixture.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraztest {
namespace {

using DuzurazAccountRequests = AccountServiceFixture;

TEST_F(DuzurazAccountRequests, UserIdCarriesTheIdentityAndIsReadFromTheUsersPath) {
    struct Case {
        const char* body;
        Opt userId;
    };
    const Case cases[] = {
        {R"({"self": "https://h/users/ABC"})", Opt("ABC")},
        {R"({"n": 3, "link": "https://h/users/ABC/users/DEF"})", Opt("ABC")},
        {R"({"self": "https://h/accounts/ABC"})", std::nullopt},
        {R"(["https://h/users/ABC"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case& c : cases) {
        answerWith(vaztest::reply(200, c.body));
        const size_t tokensBefore = bridge->tokens().size();
        pf::Ref<pf::Error> error;
        EXPECT_EQ(facade->fetchUserIdError(false, &error), c.userId) << c.body;
        if (c.userId) {
            EXPECT_FALSE(error) << c.body;
            EXPECT_GT(bridge->tokens().size(), tokensBefore) << "the activation tokens follow the cookies";
        } else {
            expectInternal(error, 12, c.body);
        }
    }
    const std::vector<vtest::HTTPRequestRecord> sent = requests();
    ASSERT_EQ(sent.size(), std::size(cases));
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target.rfind("/users/current?v=2.0&output=json&", 0), 0u) << sent[0].target;
    EXPECT_NE(sent[0].target.find("&uuid="), std::string::npos) << "the facade's own parameters follow";
    EXPECT_EQ(sent[0].header("Cookie"), Opt(std::string("DuzurazId=") + kIdValue + "; SecureDuzurazId=" + kSecureValue));

    // The facade's services ask the same way; a user id counts as fresh credentials.
    answerWith(vaztest::reply(200, R"({"self": "https://h/users/ABC"})"));
    DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
    EXPECT_TRUE(facade->updateStaleCredentials());
    expectLogHoldsNoIdentity();
}

TEST_F(DuzurazAccountRequests, OnlyTheServicesRefusalSignsTheUserOut) {
    facade->setConfigurationTimeoutScaleForTesting(0.01);
    vtest::HTTPReply hang;
    hang.hang = true;
    struct Case {
        const char* what;
        vtest::HTTPReply reply;
        bool useInternal;
        bool signsOut;
    };
    const Case cases[] = {
        {"500", vaztest::reply(500, "oops"), false, false},
        {"closed", vaztest::rawReply(""), false, false},
        {"time-out", hang, false, false},
        {"401, internal", vaztest::reply(401, ""), true, false},
        {"401", vaztest::reply(401, ""), false, true},
    };
    for (const Case& c : cases) {
        answerWith(c.reply);
        pf::Ref<pf::Error> error;
        EXPECT_EQ(facade->fetchUserIdError(c.useInternal, &error), std::nullopt) << c.what;
        expectInternal(error, 12, c.what);
        drainMainLoop();
        EXPECT_EQ(!signedIn(), c.signsOut) << c.what;
        EXPECT_EQ(indexOf(DuzurazInvalidCredentialsNotification) >= 0, c.signsOut) << c.what;
        EXPECT_EQ(facade->userForciblyLoggedOut(), c.signsOut) << c.what;
        const pf::Ref<pf::Error> cause = underlying(error);
        if (c.reply.status == 401) {
            ASSERT_TRUE(cause) << c.what;
            EXPECT_EQ(cause->domain(), pf::PFURLErrorDomain);
            EXPECT_EQ(cause->code(), pf::PFURLErrorUserCancelledAuthentication);
        }
    }
    // Signed out now: nothing is asked of the service any more.
    const size_t sent = server->requestCount();
    pf::Ref<pf::Error> error;
    EXPECT_EQ(facade->fetchUserIdError(false, &error), std::nullopt);
    expectInternal(error, 12, "no identity");
    EXPECT_EQ(server->requestCount(), sent);
}

TEST_F(DuzurazAccountRequests, TheStartsCheckAsksBeforeTheStartHasCompleted) {
    answerWith(vaztest::reply(200, R"({"self": "https://h/users/ABC"})"));
    facade->setRuntimeState(1);
    EXPECT_EQ(facade->fetchUserIdError(false, nullptr), Opt("ABC"));
    // Stopped: the public builder gives no request, and the forced sign-out does nothing.
    facade->setRuntimeState(0);
    pf::Ref<pf::Error> error;
    EXPECT_EQ(facade->fetchUserIdError(false, &error), std::nullopt);
    expectInternal(error, 12, "stopped");
    EXPECT_EQ(server->requestCount(), 1u);
    facade->setRuntimeState(1);
    facade->forceLogoutUser(true);
    drainMainLoop();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(indexOf(DuzurazInvalidCredentialsNotification), -1);
}

TEST_F(DuzurazAccountRequests, PreferredLanguagesOfTheCurrentUser) {
    answerWith(vaztest::reply(200, R"({"user": {"preferred_languages": ["en", "de", 5]}})"));
    pf::Ref<pf::Error> error;
    EXPECT_EQ(facade->fetchPreferredLanguagesError(false, &error), std::optional(std::vector<std::string>{"en", "de"}));
    EXPECT_FALSE(error);
    EXPECT_TRUE(facade->preferredLanguagesSuccess());
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].target.rfind("/users/ABC?v=2.0&output=json&", 0), 0u) << requests()[0].target;
    EXPECT_EQ(requests()[0].header("Cookie"),
              Opt(std::string("DuzurazId=") + kIdValue + "; SecureDuzurazId=" + kSecureValue));

    // No "user": no languages and no error, the activation tokens refreshed all the same.
    answerWith(vaztest::reply(200, R"({"account": {}})"));
    const size_t tokensBefore = bridge->tokens().size();
    EXPECT_EQ(facade->fetchPreferredLanguagesError(false, &error), std::nullopt);
    EXPECT_FALSE(error);
    EXPECT_EQ(bridge->tokens().size(), tokensBefore + 1);

    // A refusal fails without signing out.
    answerWith(vaztest::reply(401, ""));
    EXPECT_EQ(facade->fetchPreferredLanguagesError(false, &error), std::nullopt);
    expectInternal(error, 13, "401");
    ASSERT_TRUE(underlying(error));
    EXPECT_EQ(underlying(error)->code(), pf::PFURLErrorUserCancelledAuthentication);
    drainMainLoop();
    EXPECT_TRUE(signedIn());

    // A user id that is not a plain token, or none: nothing is sent.
    const size_t sent = server->requestCount();
    for (const Opt& user : {Opt("A/B"), Opt("A?x=1"), Opt("")}) {
        facade->setUserId(user);
        EXPECT_EQ(facade->fetchPreferredLanguagesError(false, &error), std::nullopt) << *user;
        expectInternal(error, 13, *user);
    }
    facade->setUserId(std::nullopt);
    EXPECT_EQ(facade->fetchPreferredLanguagesError(true, &error), std::nullopt);
    expectInternal(error, 13, "no user");
    EXPECT_EQ(server->requestCount(), sent);
    expectLogHoldsNoIdentity();
}

TEST_F(DuzurazAccountRequests, RefreshLetsTheServiceReissueTheStoresCookies) {
    // The reply's cookie lands in the shared store and marks the facade's cookies as changed.
    answerWith(vaztest::reply(200, "{}", {{"Set-Cookie", "DuzurazId=reissued; Path=/; Secure"}}));
    facade->setCookiesDirty(false);
    facade->refreshCookiesFromAPI();
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].target.rfind("/users/current?v=2.0&output=json&", 0), 0u);
    EXPECT_EQ(requests()[0].header("Cookie"),
              Opt(std::string("DuzurazId=") + kIdValue + "; SecureDuzurazId=" + kSecureValue));
    EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), Opt("reissued"));
    EXPECT_TRUE(runUntil([&] { return facade->cookiesDirty(); }));

    manager->deleteCookie(kDuzurazIdKey);
    ASSERT_EQ(manager->valueForKey(kDuzurazIdKey), std::nullopt);
    facade->refreshCookiesFromAPI();
    EXPECT_EQ(server->requestCount(), 1u) << "no DuzurazId cookie: nothing sent";
}

using DuzurazCompletedActivation = DuzurazAccountRequests;

TEST_F(DuzurazCompletedActivation, MakesTheSignedInIdentityWithTheCustomersConfiguration) {
    facade->setConfigurationTimeoutScaleForTesting(0.01);
    facade->setConfigServerUrl(server->url("/config"));
    facade->purgeIdentity();
    bool configurationAnswers = true;
    route([&](const std::string& path) {
        if (path == "/users/current") return vaztest::reply(200, R"({"self": "https://h/users/ABC"})");
        if (path == "/users/ABC") return vaztest::reply(200, R"({"user": {"preferred_languages": ["de"]}})");
        if (path == "/config" && configurationAnswers)
            return vaztest::reply(200, "<config><connection_timeout>4321</connection_timeout></config>");
        return vaztest::reply(500, "no");
    });
    const pf::Value cookies =
        accountCookies(std::string("DuzurazId=") + kIdValue, std::string("SecureDuzurazId=") + kSecureValue);

    pf::Ref<pf::Error> error;
    const pf::Value identity = facade->handleCompletedActivationUseInternalError(cookies, false, &error);
    ASSERT_FALSE(error);
    EXPECT_EQ(identity[kDuzurazIdKey].stringValue(), kIdValue);
    EXPECT_EQ(identity[kSecureDuzurazIdKey].stringValue(), kSecureValue);
    EXPECT_EQ(identity[kDuzurazUserIdKey].stringValue(), "ABC");
    EXPECT_EQ(identity[kUIBootUrlKey].isString(), facade->uiBootUrl().has_value());
    EXPECT_EQ(facade->userId(), Opt("ABC"));
    EXPECT_EQ(facade->connectTimeoutMS(), std::optional<int64_t>(4321)) << "the customer's configuration applied";
    EXPECT_EQ(facade->userAccountPreferredLanguages(), std::optional(std::vector<std::string>{"de"}));
    std::map<std::string, pf::Value> items = bridge->itemsOf("DAK1");
    EXPECT_EQ(items[kDuzurazUserIdKey].stringValue(), "ABC");
    EXPECT_EQ(items[kDuzurazIdKeyKey].stringValue(), kDuzurazIdKey);
    EXPECT_EQ(items[kSecureDuzurazIdKeyKey].stringValue(), kSecureDuzurazIdKey);
    EXPECT_EQ(items[kDuzurazUserPreferredLanguages].count(), 1u);
    EXPECT_EQ(bridge->tokens().back()[kDuzurazIdKey].stringValue(), kIdValue);
    bool askedForTheCustomer = false;
    for (const vtest::HTTPRequestRecord& request : requests())
        askedForTheCustomer |= request.target.rfind("/config?", 0) == 0 && request.target.find("&user=ABC") != std::string::npos;
    EXPECT_TRUE(askedForTheCustomer);

    // The configuration failing: the identity values come back with the failure.
    configurationAnswers = false;
    const pf::Value partial = facade->handleCompletedActivationUseInternalError(cookies, false, &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 131);
    EXPECT_FALSE(underlying(error));
    EXPECT_EQ(partial[kDuzurazIdKey].stringValue(), kIdValue);
    EXPECT_FALSE(partial.containsKey(kDuzurazUserIdKey));

    // One cookie, or a service that names no user: 131, nothing returned.
    EXPECT_TRUE(facade->handleCompletedActivationUseInternalError(pf::Value::array({"DuzurazId=x"}), false, &error)
                    .isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 131);
    route([](const std::string&) { return vaztest::reply(500, "no"); });
    EXPECT_TRUE(facade->handleCompletedActivationUseInternalError(cookies, true, &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 131);
    ASSERT_TRUE(underlying(error));
    EXPECT_EQ(underlying(error)->code(), 12) << "over the user id request's failure";
    expectLogHoldsNoIdentity();
}

using DuzurazHandleError = DuzurazAccountRequests;

TEST_F(DuzurazHandleError, TurnsRegistrationCallbacksIntoTheFlowsErrors) {
    using pf::Value;
    struct Case {
        const char* what;
        Value callback;
        int64_t code;
        Opt description;   // none: the code's own text
        int64_t coreCode;  // 0: no client-core error under it
        bool signsOut;
    };
    const Case cases[] = {
        {"none", Value(), 131, std::nullopt, 0, false},
        {"network", Value::dictionary({{"result", "NETWORK_ERROR"}}), 108, std::nullopt, 0, false},
        {"message", Value::dictionary({{"result", "ACTION_ID"}, {"actionID", 3}, {"message", "Service says no"}}), 2000,
         Opt("Service says no"), 0, false},
        {"empty message", Value::dictionary({{"result", "ACTION_ID"}, {"actionID", 9}, {"message", ""}}), 131,
         std::nullopt, 0, false},
        {"action 4", Value::dictionary({{"result", "ACTION_ID"}, {"actionID", 4}}), 117, std::nullopt, 0, true},
        {"action 8", Value::dictionary({{"result", "ACTION_ID"}, {"actionID", 8}, {"code", 7}}), 117, std::nullopt, 7,
         true},
        {"action 2", Value::dictionary({{"result", "ACTION_ID"}, {"actionID", 2}}), 108, std::nullopt, 0, false},
        {"error", Value::dictionary({{"result", "ERROR"}, {"code", int64_t(0xF0000005)}}), 131, std::nullopt,
         int64_t(0xF0000005), false},
    };
    for (const Case& c : cases) {
        if (!signedIn()) {
            ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(
                accountCookies(std::string("DuzurazId=") + kIdValue, std::string("SecureDuzurazId=") + kSecureValue)));
        }
        const pf::Ref<pf::Error> error = facade->handleErrorDefaultErrorCode(c.callback, 131);
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), DuzurazErrorDomain) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
        if (c.description) {
            EXPECT_EQ(error->localizedDescription(), *c.description) << c.what;
        }
        const pf::Ref<pf::Error> core = underlying(error);
        if (c.coreCode) {
            ASSERT_TRUE(core) << c.what;
            EXPECT_EQ(core->domain(), VIZOErrorDomain) << c.what;
            EXPECT_EQ(core->code(), c.coreCode) << c.what;
        } else {
            EXPECT_FALSE(core) << c.what;
        }
        EXPECT_EQ(!signedIn(), c.signsOut) << c.what;
    }
    drainMainLoop();
    EXPECT_EQ(indexOf(DuzurazInvalidCredentialsNotification), -1) << "the flow reports, not the sign-out";
}

}  // namespace
}  // namespace duzuraztest
