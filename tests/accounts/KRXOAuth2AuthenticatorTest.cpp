// The device sign-in's requests and the reading of the token endpoint's answers; the token
// exchange against the stand-in service, with where each token ends up.
#include "accounts/KRXOAuth2TokenResponse.h"
#include "tests/accounts/KRXOAuth2TestSupport.h"

#include <gtest/gtest.h>

using oauthtest::TableResources;

namespace {

// Turns the body bytes into a string so that a form can be compared as text, field order included.
std::string bodyOf(const pf::URLRequest& request) {
    return std::string(request.httpBody().begin(), request.httpBody().end());
}

// Makes an authenticator with a blank account and the given table as its resources. Endpoints,
// client identifier and secret are read from that table, so a test changes the configuration by
// changing the table.
pf::Ref<KRXOAuth2DPAuthenticator> authenticatorWith(pf::Value table) {
    auto authenticator = pf::make<KRXOAuth2DPAuthenticator>(pf::make<KRXOAuth2Account>(""));
    authenticator->setResources(pf::IRef<GXAuthenticationResources>(pf::make<TableResources>(std::move(table))));
    return authenticator;
}

// The client identifier has a space and the scope a slash on purpose: they must appear as
// dev%20client and a%2Fb in the form bodies, which shows that values are percent-encoded and a
// space does not become a plus sign.
pf::Value devClient(const std::string& token, const std::string& device) {
    return pf::Value::dictionary({{"clientIDOAuth2", "dev client"},
                                  {"scopeOAuth2DP", "a/b"},
                                  {"tokenEndpointOAuth2", token},
                                  {"deviceEndpointOAuth2DP", device}});
}

}  // namespace

TEST(KRXOAuth2Requests, FormBodiesHeadersAndTimeOut) {
    auto authenticator = authenticatorWith(devClient("https://auth.example.test/token", "https://auth.example.test/device"));
    auto secret = authenticatorWith(devClient("https://auth.example.test/token", "https://auth.example.test/device"));
    pf::Value table = devClient("https://auth.example.test/token", "https://auth.example.test/device");
    // The secret is optional. With this key in the table the token requests carry client_secret
    // between client_id and grant_type; without it the field is left out and not sent empty.
    table.setObjectForKey("s", "clientSecretOAuth2");
    secret = authenticatorWith(table);

    struct Case {
        const char* name;
        std::optional<pf::URLRequest> request;
        std::string url;
        std::string body;
    } cases[] = {
        {"code", authenticator->_makeCodeRequest(), "https://auth.example.test/device", "client_id=dev%20client&scope=a%2Fb"},
        {"device token", authenticator->_makeTokenRequestFromCode("DC1"), "https://auth.example.test/token",
         "code=DC1&client_id=dev%20client&grant_type=http%3A%2F%2Foauth.net%2Fgrant_type%2Fdevice%2F1.0"},
        {"device token with secret", secret->_makeTokenRequestFromCode("DC1"), "https://auth.example.test/token",
         "code=DC1&client_id=dev%20client&client_secret=s&grant_type=http%3A%2F%2Foauth.net%2Fgrant_type%2Fdevice%2F1.0"},
        {"refresh", authenticator->_makeTokenRequestFromRefreshToken(std::string("RT1")), "https://auth.example.test/token",
         "refresh_token=RT1&client_id=dev%20client&grant_type=refresh_token"},
        {"refresh with secret", secret->_makeTokenRequestFromRefreshToken(std::string("R T/1")),
         "https://auth.example.test/token", "refresh_token=R%20T%2F1&client_id=dev%20client&client_secret=s&grant_type=refresh_token"},
    };
    // The five requests differ only in address and body, so method, content type, time-out and
    // cache policy are checked the same way for each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test before the optional is dereferenced below, as a request that could not be
        // made is an empty optional.
        ASSERT_TRUE(c.request.has_value());
        EXPECT_EQ(c.request->url().absoluteString(), c.url);
        EXPECT_EQ(c.request->httpMethod(), "POST");
        EXPECT_EQ(c.request->valueForHTTPHeaderField("Content-Type").value_or(""), "application/x-www-form-urlencoded");
        EXPECT_EQ(c.request->timeoutInterval(), 60);
        // An answer with tokens or a code must come from the service each time and not from a
        // local cache.
        EXPECT_EQ(c.request->cachePolicy(), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
        EXPECT_EQ(bodyOf(*c.request), c.body);
    }
    // Nothing to exchange: no request.
    EXPECT_FALSE(authenticator->_makeTokenRequestFromCode(""));
    // The empty device code and the missing refresh token are refused before a form is built, so a
    // caller has to be ready for an empty result.
    EXPECT_FALSE(authenticator->_makeTokenRequestFromRefreshToken(std::nullopt));
}

TEST(KRXOAuth2Requests, EndpointsThatMayCarrySecrets) {
    struct Case {
        const char* endpoint;
        bool used;
    } cases[] = {
        {"https://auth.example.test/token", true},  {"http://127.0.0.1:8080/token", true},
        {"http://example.test/token", false},       {"ftp://auth.example.test/token", false},
        {"http://localhost:8080/token", false},     {"http://127.0.0.1.example.test/token", false},
        {"not a URL", false},                       {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        // The same address serves as token and device endpoint, so one row checks the rule for all
        // three kinds of request.
        auto authenticator = authenticatorWith(devClient(c.endpoint, c.endpoint));
        EXPECT_EQ(authenticator->_makeCodeRequest().has_value(), c.used);
        EXPECT_EQ(authenticator->_makeTokenRequestFromCode("DC1").has_value(), c.used);
        EXPECT_EQ(authenticator->_makeTokenRequestFromRefreshToken(std::string("RT1")).has_value(), c.used);
    }
    // No resources at all: no endpoint.
    auto bare = pf::make<KRXOAuth2DPAuthenticator>(pf::make<KRXOAuth2Account>(""));
    EXPECT_FALSE(bare->_makeCodeRequest());
    EXPECT_FALSE(bare->_makeTokenRequestFromCode("DC1"));
}

TEST(KRXOAuth2TokenResponse, Answers) {
    // The rows fall into four groups: an error named by the service, a body that cannot be read,
    // an answer without error that still grants nothing, and a grant.
    struct Case {
        const char* name;
        int32_t status;
        std::string body;
        // access_denied gives 1 and slow_down gives 2. The other error names in the table give 0,
        // so authorization_pending and expired_token cannot be told apart by the code.
        std::optional<int64_t> errorCode;  // of the OAuth domain
        bool readerError;
        bool grants;
    } cases[] = {
        {"refused", 400, R"({"error": "access_denied"})", 1, false, false},
        {"slow down", 400, R"({"error": "slow_down"})", 2, false, false},
        {"pending", 400, R"({"error": "authorization_pending"})", 0, false, false},
        {"expired", 400, R"({"error": "expired_token"})", 0, false, false},
        {"error with 200", 200, R"({"error": "access_denied", "access_token": "AT1"})", 1, false, false},
        {"not JSON", 200, "<html>", std::nullopt, true, false},
        {"no access token", 200, R"({"refresh_token": "RT1"})", std::nullopt, false, false},
        {"empty access token", 200, R"({"access_token": ""})", std::nullopt, false, false},
        {"a lone value", 200, R"("AT1")", std::nullopt, false, false},
        {"tokens with 500", 500, R"({"access_token": "AT1"})", std::nullopt, false, false},
        {"tokens", 200, R"({"access_token": "AT1", "refresh_token": "RT1", "expires_in": 3600})", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = KRXOAuth2TokenResponse::tokenResponseFromResponseData(c.status, pf::Bytes(c.body.begin(), c.body.end()));
        // The service's own error is looked for whatever the status: the row with status 200,
        // access_denied and an access token has error 1 and grants nothing.
        if (c.errorCode) {
            ASSERT_TRUE(answer->error());
            EXPECT_EQ(answer->error()->domain(), kKRXOAuth2ErrorDomain);
            EXPECT_EQ(answer->error()->code(), *c.errorCode);
        } else if (c.readerError) {
            ASSERT_TRUE(answer->error());
            // Unreadable JSON is reported as an error from another domain, so code that handles
            // refusals or slow_down must compare the domain as well as the number.
            EXPECT_NE(answer->error()->domain(), kKRXOAuth2ErrorDomain);
        } else {
            // No error does not mean success. A missing or empty access token, a lone string and a
            // status of 500 all end here without an error.
            EXPECT_FALSE(answer->error());
        }
        // Only status 200 with a non-empty access token and no error passes in this table, so
        // grantsAccess() is the question to ask before using the tokens.
        EXPECT_EQ(answer->grantsAccess(), c.grants);
    }
    // An answer may grant access without a refresh token. The getter then gives an empty optional,
    // which lets the caller keep the token it already has.
    auto granted = KRXOAuth2TokenResponse::tokenResponseFromResponseData(
        200, pf::Bytes{'{', '"', 'a', 'c', 'c', 'e', 's', 's', '_', 't', 'o', 'k', 'e', 'n', '"', ':', '"', 'A', 'T', '1', '"', ',',
                       '"', 'e', 'x', 'p', 'i', 'r', 'e', 's', '_', 'i', 'n', '"', ':', '6', '0', '}'});
    EXPECT_EQ(granted->accessToken().value_or(""), "AT1");
    EXPECT_FALSE(granted->refreshToken());
    EXPECT_EQ(granted->expiresIn(), 60);
}

TEST(KRXOAuth2Account, CodeLifetimeAndRequiresCode) {
    auto account = pf::make<KRXOAuth2Account>("");
    auto authenticator = pf::make<KRXOAuth2DPAuthenticator>(account);
    EXPECT_TRUE(authenticator->requiresCode());
    // The second value overwrites the first on the same authenticator: 600 is kept as given, while
    // 0 means that no lifetime is known and becomes 1800 seconds.
    for (double given : {600.0, 0.0}) {
        authenticator->setCodeWithExpiryTime("DC1", given);
        EXPECT_EQ(authenticator->codeExpiresIn(), given == 0 ? 1800 : given);
        // Once a code is held no further one is required, even though the account itself is not
        // set up yet.
        EXPECT_FALSE(authenticator->requiresCode());
    }
    authenticator->_resetCode();
    EXPECT_FALSE(authenticator->code());
    // After a reset the lifetime is really 0; the default of 1800 applies only when a code is set.
    EXPECT_EQ(authenticator->codeExpiresIn(), 0);
    // A set-up account signs in with its refresh token instead.
    account->markAccountOptionsAsSet();
    EXPECT_FALSE(authenticator->requiresCode());
    // Being set up and being authenticated are separate states: the first lets the account skip
    // the code, the second needs an access token in the session.
    EXPECT_FALSE(account->isAuthenticated());
    account->setAccessToken(std::string("AT1"));
    EXPECT_TRUE(account->isAuthenticated());
    account->resetSession();
    // Resetting the session drops the access token, so the account has to sign in again.
    EXPECT_FALSE(account->isAuthenticated());
}

// MARK: Against the stand-in

using KRXOAuth2TokenExchange = oauthtest::OAuthScreenTest;

// Follows one exchange of a device code and then looks in every place a token could end up:
// session, keychain, account file and log.
TEST_F(KRXOAuth2TokenExchange, TokensGoToMemoryAndTheKeychainNeverToTheFile) {
    service.setScript(pf::Value::dictionary(
        {{"token", pf::Value::dictionary({{"status", 200},
                                          {"json", pf::Value::dictionary({{"access_token", "AT1"},
                                                                          {"refresh_token", "RT1"},
                                                                          {"expires_in", 3600}})}})}}));
    auto authenticator = pf::dynamicCast<KRXOAuth2DPAuthenticator>(oauthManager->selectAuthenticator(nullptr));
    oauthAuthenticators.push_back(authenticator);
    // The code is set by hand, so the exchange starts at the token endpoint and no device request
    // is needed first.
    authenticator->setCodeWithExpiryTime("DC1", 600);
    authenticator->authenticate();
    // The exchange finishes asynchronously. Waiting for the sign-in, with an assertion, keeps the
    // checks below from reading a half-finished account.
    ASSERT_TRUE(spinUntil([&] { return signedIn; }));

    auto account = pf::Ref<KRXOAuth2Account>(authenticator->oauthAccount());
    EXPECT_EQ(account->sessionValueForKey(kKRXOAuth2AccessTokenKey).stringValue(), "AT1");
    EXPECT_EQ(account->refreshToken().value_or(""), "RT1");
    EXPECT_TRUE(account->isAuthenticated());
    // The state is 1 after a sign-in with a device code; a refresh of a stored account gives 2 in
    // the next test.
    EXPECT_EQ(authenticator->accountChangedState(), 1);
    // The code has been used up and is cleared, so it cannot be sent a second time.
    EXPECT_FALSE(authenticator->code());
    EXPECT_EQ(keychainValue(*account)[kKRXOAuth2RefreshTokenKey].stringValue(), "RT1");
    const std::string file = accountFile(*account);
    // The searches below would succeed on an empty text too, so the file must be shown to have
    // content first.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.find("RT1"), std::string::npos);
    EXPECT_EQ(file.find("AT1"), std::string::npos);
    EXPECT_EQ(allLogText().find("AT1"), std::string::npos);
    EXPECT_EQ(allLogText().find("RT1"), std::string::npos);
    // Exactly one request must have arrived, which also makes the index 0 below valid.
    ASSERT_EQ(service.requestsTo("/token").size(), 1u);
    EXPECT_EQ(service.requestsTo("/token")[0].body,
              "code=DC1&client_id=dev%20client&grant_type=http%3A%2F%2Foauth.net%2Fgrant_type%2Fdevice%2F1.0");
    EXPECT_EQ(service.requestsTo("/token")[0].contentType, "application/x-www-form-urlencoded");
}

TEST_F(KRXOAuth2TokenExchange, RefreshKeepsOrReplacesTheRefreshTokenAndSurvivesARestart) {
    // The account is stored with a refresh token beforehand, so authenticate() takes the refresh
    // path without asking for a code.
    auto account = storedOAuthAccount("RT1");
    auto authenticator = pf::dynamicCast<KRXOAuth2DPAuthenticator>(oauthManager->selectAuthenticator(nullptr));
    authenticator->authenticate();
    ASSERT_TRUE(spinUntil([&] { return signedIn; }));
    EXPECT_EQ(authenticator->accountChangedState(), 2);
    ASSERT_EQ(tokenRequests(), 1u);
    EXPECT_EQ(service.requestsTo("/token")[0].body, "refresh_token=RT1&client_id=dev%20client&grant_type=refresh_token");
    // The answer had no refresh token: the old one stays.
    EXPECT_EQ(account->refreshToken().value_or(""), "RT1");
    EXPECT_TRUE(account->isAuthenticated());

    // After a restart the access token is gone until the next refresh, which brings a new
    // refresh token that the keychain keeps.
    auto restarted = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
    // The class is registered for the type before the accounts are set up, so that the stored
    // account can be made as a KRXOAuth2Account.
    restarted->registerClassForType(GXAccountClass::of<KRXOAuth2Account>(), oauthType.get());
    restarted->setupAccounts();
    auto reloaded = pf::dynamicCast<KRXOAuth2Account>(restarted->preferredAccountForType(oauthType.get()));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->refreshToken().value_or(""), "RT1");
    // The access token lived only in the session of the old account object, so the reloaded
    // account has RT1 but is not authenticated.
    EXPECT_FALSE(reloaded->isAuthenticated());
    // The rule merges a refresh token into the service's usual refresh answer, which has none, so
    // this time RT1 has to be replaced by RT9.
    service.setScript(pf::Value::dictionary(
        {{"refresh", pf::Value::dictionary({{"merge", pf::Value::dictionary({{"refresh_token", "RT9"}})}})}}));
    auto secondManager = makeManager(restarted);
    // The flag is still true from the first refresh. Without this the wait below would end before
    // the second one has finished.
    signedIn = false;
    auto second = pf::dynamicCast<KRXOAuth2DPAuthenticator>(secondManager->selectAuthenticator(nullptr));
    second->authenticate();
    ASSERT_TRUE(spinUntil([&] { return signedIn; }));
    EXPECT_TRUE(reloaded->isAuthenticated());
    EXPECT_EQ(reloaded->refreshToken().value_or(""), "RT9");
    // The replacement must reach the keychain as well as the account object, or the next restart
    // would come back with the outdated RT1.
    EXPECT_EQ(keychainValue(*reloaded)[kKRXOAuth2RefreshTokenKey].stringValue(), "RT9");
    EXPECT_EQ(accountFile(*reloaded).find("RT9"), std::string::npos);
}

TEST_F(KRXOAuth2TokenExchange, AnAnswerOverTheCapFails) {
    // The body is one byte longer than the permitted maximum, the shortest answer that must be
    // refused.
    service.setScript(pf::Value::dictionary(
        {{"refresh", pf::Value::dictionary({{"body", std::string(kKRXOAuth2MaximumAnswerLength + 1, 'x')}})}}));
    storedOAuthAccount("RT1");
    auto authenticator = pf::dynamicCast<KRXOAuth2DPAuthenticator>(oauthManager->selectAuthenticator(nullptr));
    authenticator->authenticate();
    ASSERT_TRUE(spinUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationFailedNotification});
    // The reason for a failure is left in the account's session as an object, so it has to be cast
    // back to an error before its domain and code can be read.
    auto error = pf::dynamicCast<pf::Error>(authenticator->account()->sessionValueForKey(GXAccountAuthenticationError).objectValue());
    ASSERT_TRUE(error);
    // The body is not JSON either, so the failure notification alone could not tell the length
    // limit from a reading error. The domain and code do.
    EXPECT_EQ(error->domain(), pf::PFURLErrorDomain);
    EXPECT_EQ(error->code(), -1103);
}

TEST_F(KRXOAuth2TokenExchange, ARedirectIsNotFollowed) {
    // The refresh token would go along to wherever the redirect points.
    service.setScript(pf::Value::dictionary(
        {{"refresh", pf::Value::dictionary({{"status", 307}, {"location", service.url("/elsewhere")}})}}));
    storedOAuthAccount("RT1");
    auto authenticator = pf::dynamicCast<KRXOAuth2DPAuthenticator>(oauthManager->selectAuthenticator(nullptr));
    authenticator->authenticate();
    // Waits for the end of the attempt as well as for the outcome, so that the request counts
    // below are final.
    ASSERT_TRUE(spinUntil([&] { return !outcomes.empty() && !authenticator->isAuthenticating(); }));
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationFailedNotification});
    EXPECT_TRUE(service.requestsTo("/elsewhere").empty());
    EXPECT_EQ(tokenRequests(), 1u);
}

// Runs without the fixture of the other exchange tests, so it prepares the account, the network
// state and the waiting itself.
TEST(KRXOAuth2TLS, SignsInOverHTTPSTrustingTheServicesCA) {
    vtest::TestRoot root;
    vtest::FakeOAuth secure(true);
    ASSERT_TRUE(secure.isRunning());
    auto account = pf::make<KRXOAuth2Account>("");
    // A refresh token together with options marked as set is what makes the authenticator refresh
    // at once, without a device code.
    account->setRefreshToken(std::string("RT1"));
    account->markAccountOptionsAsSet();
    auto authenticator = authenticatorWith(devClient(secure.url("/token"), secure.url("/device/code")));
    // Replaces the blank account that authenticatorWith() put in, so the result lands in the
    // account prepared above.
    authenticator->setAccount(account);
    // Network availability is forced on, so the outcome does not depend on the state of the
    // machine that runs the test.
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    authenticator->authenticate();
    // Real time is used here, with a limit of 20 seconds. If it runs out the loop simply ends and
    // the expectation on the account reports the failure.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Until the result has been delivered, so nothing of it reaches a later test.
    while ((!account->isAuthenticated() || authenticator->isAuthenticating()) && std::chrono::steady_clock::now() < limit)
        pf::RunLoop::main()->runOnce(0.01);
    // Takes the override back, since the setting is static and would otherwise carry over into
    // later tests.
    pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    EXPECT_TRUE(account->isAuthenticated());
    EXPECT_EQ(secure.requestsTo("/token").size(), 1u);
}
