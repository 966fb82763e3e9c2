/*
 * Runs the password and device-flow sign-ins against a fake service and checks what an attempt
 * leaves behind: the account's options and flags, the shared token, the failure notifications and
 * the requests sent. One fixture builds the authenticator by hand and waits for its outcome; a
 * second derives from it and goes through a registered manager and the account manager instead.
 * The shared authenticator, the network override and the deployment settings are process-wide, so
 * a test starts by setting the first two to a known state and has to undo what it changes. Two
 * plain tests need no service and check error objects and the texts read by the sign-in screens.
 */
#include "accounts/GXAuthenticator.h"
#include "tests/ui/doubles/LogCapture.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/videoservice/YTAuthenticator.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "youtube/ErrorYTAdditions.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/WQUYTAuthenticationManager.h"
#include "youtube/WQUYTAuthenticator.h"
#include "youtube/YTAccountManager.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "accounts/GXAccountClass.h"
#include "tests/support/FakeOAuth.h"

namespace {

// Counts failed sign-ins through the notification, because a refused attempt leaves nothing on the
// account that a test could wait for.
class WQUYTAuthenticatorTest : public yttest::YouTubeTest {
protected:
    void SetUp() override {
        yttest::YouTubeTest::SetUp();
        // Both availability flags are forced, so the outcome does not hang on the machine's real
        // network. TearDown hands back nullopt to withdraw the override.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        // The service sign-in's own token goes with the requests.
        YTServiceConfiguration::setAccessTokenSource(nullptr);
        // The shared authenticator outlives a test. A token left over from an earlier one would
        // make cachedCredentialsValid() true before any sign-in had happened.
        YTAuthenticator::sharedAuthenticator()->clearAccountInfo();
        // The block captures this, so the returned observer is kept in order to be removed before
        // the fixture is destroyed.
        failures = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXAccountAuthenticationFailedNotification, nullptr, nullptr, [this](pf::Notification*) { ++failed; });
    }
    void TearDown() override {
        // The observer goes first: a failure posted later in the teardown, or by the next test,
        // must not reach a counter that is about to disappear.
        pf::NotificationCenter::defaultCenter()->removeObserver(failures.get());
        YTAuthenticator::sharedAuthenticator()->clearAccountInfo();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        yttest::YouTubeTest::TearDown();
    }

    // Signs the named account in with the password; true when the attempt ended either way.
    pf::Ref<WQUYTUserPasswordAccount> attempt(const std::string& name, const std::string& password) {
        // Callers read the outcome from the returned account's accountOptionsSet() and from the
        // failed counter.
        auto account = pf::dynamicCast<WQUYTUserPasswordAccount>(
            accounts()->accountWithNameOfTypeCreate(name, GXAccountType::youTube().get(), true));
        // Held in a member because the sign-in goes on after authenticate() returns; a second
        // attempt replaces the first one's authenticator.
        authenticator = pf::make<WQUYTAuthenticator>(account, YTAuthenticator::sharedAuthenticator());
        authenticator->setUser(name);
        authenticator->setPassword(password);
        // The counter adds up over a whole test. If one attempt has already failed, before is 1
        // and this attempt counts as failed at 2.
        int before = failed;
        authenticator->authenticate();
        // Success sets the account's options and failure raises the counter, so the wait ends on
        // whichever comes. An account whose options are already set meets the condition at once,
        // so use this helper for accounts that are not signed in yet.
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return account->accountOptionsSet() || failed > before; }));
        // The outcome can show before the authenticator is idle. Waiting for it here keeps a
        // second attempt from replacing one that is still running.
        vtest::runMainLoopUntil([&] { return !authenticator->isAuthenticating(); });
        return account;
    }

    pf::Ref<WQUYTAuthenticator> authenticator;
    pf::Ref<pf::Object> failures;
    int failed = 0;
};

TEST_F(WQUYTAuthenticatorTest, SigningInReadsTheProfileAndAnAdultMaySeeRestrictedVideos) {
    struct Case {
        const char* user;
        const char* password;
        bool allows;
    };
    // Both users sign in successfully; they differ in the profile the service returns, which
    // decides ytAllowsInappropriate().
    for (const Case& c : {Case{"alice", "secret", true}, Case{"bob", "builder", false}}) {
        auto account = attempt(c.user, c.password);
        EXPECT_TRUE(account->accountOptionsSet()) << c.user;
        EXPECT_EQ(account->ytAllowsInappropriate(), c.allows) << c.user;
        EXPECT_TRUE(YTAuthenticator::sharedAuthenticator()->cachedCredentialsValid());
        auto sent = service.requests();
        // Guards the index below: with fewer than two requests, size() - 2 would wrap around to a
        // huge unsigned number.
        ASSERT_GE(sent.size(), 2u);
        // Reading from the end keeps the second round independent of the first, whose requests may
        // still be in the list. The order matters too: the profile is asked for with the token
        // that the sign-in returned.
        EXPECT_EQ(sent[sent.size() - 2].path, "/v1/signin");
        EXPECT_EQ(sent.back().path, "/v1/me/profile");
        // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
        // with" check.
        EXPECT_EQ(sent.back().authorization.rfind("Bearer ", 0), 0u);
    }
    // The token outlives the process: a fresh read finds it.
    auto shared = YTAuthenticator::sharedAuthenticator();
    // The token is copied before the reload for comparison. The second half then clears and
    // reloads: had clearAccountInfo() emptied just the memory, the stored token would come back
    // and the last check would fail.
    std::string token = shared->accessToken();
    shared->loadStoredCredentials();
    EXPECT_EQ(shared->accessToken(), token);
    shared->clearAccountInfo();
    shared->loadStoredCredentials();
    EXPECT_FALSE(shared->cachedCredentialsValid());
}

TEST_F(WQUYTAuthenticatorTest, ARefusedPasswordOrAProfileFailureFailsTheSignIn) {
    LogCapture log{"YOUTUBE"};
    auto refused = attempt("alice", "wrong-horse");
    EXPECT_FALSE(refused->accountOptionsSet());
    EXPECT_EQ(failed, 1);
    auto lines = log.linesOf("YOUTUBE");
    // Other lines may be logged on the channel as well, so one with this prefix is enough, while
    // the password is searched for in all of them.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("YT Account Authenticator error: ", 0) == 0;
    }));
    for (const auto& line : lines) EXPECT_EQ(line.find("wrong-horse"), std::string::npos) << "no password in a log";
    EXPECT_FALSE(YTAuthenticator::sharedAuthenticator()->cachedCredentialsValid());
    // A refused password ends the attempt at the first request; without a token there is no
    // profile to ask for.
    EXPECT_TRUE(service.requestsTo("/v1/me/profile").empty());

    // The password is accepted this time and the profile request fails, so the attempt breaks off
    // when a token has already been issued. That token must not survive, or a half-finished
    // sign-in would look valid.
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/me/profile", pf::Value::dictionary({{"status", 500}})}})));
    auto invalid = attempt("alice", "secret");
    EXPECT_FALSE(invalid->accountOptionsSet());
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(YTAuthenticator::sharedAuthenticator()->cachedCredentialsValid()) << "the token is dropped";
    // The refused attempt sent no profile request, so a total of 1 means that the second attempt
    // asked once and did not retry after the 500.
    EXPECT_EQ(service.requestsTo("/v1/me/profile").size(), 1u);
}

TEST(WQUYTErrors, TheChannelsErrorsCarryTheirCodeAndText) {
    auto refused = ytErrorWithCodeLocalizedDescription(kYTErrorCodeRefused, std::nullopt);
    EXPECT_EQ(refused->domain(), "com.zelto.vimmera.yt");
    EXPECT_EQ(refused->code(), 0);
    // Without a text, userInfo is null and not a dictionary with an empty entry, so code that
    // reads the description has to allow for that.
    EXPECT_TRUE(refused->userInfo().isNull());
    auto invalid = ytErrorWithCodeLocalizedDescription(kYTErrorCodeAccountNotValid, GXLocalizedString("YTAccountNotValid"));
    EXPECT_EQ(invalid->code(), 2);
    EXPECT_EQ(invalid->userInfo()[pf::PFLocalizedDescriptionKey].stringValue(), "This account cannot be used with YouTube.");
}

TEST(WQUYTAuthenticationResources, TheSignInScreensReadTheChannelsTexts) {
    auto resources = WQUYTAuthenticationResources::resources();
    EXPECT_EQ(resources->valueForKey("connectionString")->stringValue(), GXLocalizedString("YTLoggingIn"));
    EXPECT_EQ(resources->valueForKey("accountNameTitle")->stringValue(), "YouTube User Name");
    EXPECT_EQ(resources->valueForKey("accountPasswordTitle")->stringValue(), GXLocalizedString("YTPassword"));
    EXPECT_EQ(resources->valueForKey("defaultUserNameKey")->stringValue(), "youtube.account.username");
    // value_or makes a missing value and a null one look alike; either means that the channel
    // names no key for a stored password.
    EXPECT_TRUE(resources->valueForKey("defaultPasswordKey").value_or(pf::Value()).isNull());
    EXPECT_EQ(resources->valueForKey("clientIdentifierForTextHistoryStorage")->stringValue(), YTTextHistoryClient);
    EXPECT_EQ(resources->valueForKey("behaviorsForTextHistoryDisplay").value_or(pf::Value()),
              pf::Value::array({"logInUserName"}));
    // The resources object was made before this deployment is installed, yet the checks below find
    // the new values. They are therefore looked up when asked for, not captured at creation.
    YTServiceConfiguration::installDeployment(pf::Value::dictionary(
        {{"clientID", "123-abc"}, {"tokenEndpoint", "https://127.0.0.1:1/o/oauth2/token"}}));
    EXPECT_EQ(resources->valueForKey("clientIDOAuth2")->stringValue(), "123-abc");
    EXPECT_EQ(resources->valueForKey("tokenEndpointOAuth2")->stringValue(), "https://127.0.0.1:1/o/oauth2/token");
    EXPECT_EQ(resources->valueForKey("clientSecretOAuth2")->stringValue(), "");
    // The deployment is process-wide and this test has no fixture to restore it, so it is emptied
    // by hand for the tests that follow.
    YTServiceConfiguration::installDeployment(pf::Value::dictionary());
}

}  // namespace

namespace {

// Adds a registered manager, for tests that let the channel choose the authenticator from the
// account.
class WQUYTAuthenticationManagerTest : public WQUYTAuthenticatorTest {
protected:
    void SetUp() override {
        WQUYTAuthenticatorTest::SetUp();
        channel = pf::make<WQUYTAuthenticationManager>();
        GXAuthenticationManager::registerManager(channel);
    }
    pf::Ref<WQUYTAuthenticationManager> channel;
};

TEST_F(WQUYTAuthenticationManagerTest, ANewAccountSignsInAsTheCurrentOne) {
    // No account is passed, so the manager has to supply one itself; the check below expects the
    // password kind.
    auto authenticator = pf::dynamicCast<WQUYTAuthenticator>(channel->selectAuthenticator(nullptr));
    ASSERT_TRUE(authenticator);
    EXPECT_TRUE(dynamic_cast<WQUYTUserPasswordAccount*>(authenticator->account().get()));
    authenticator->setUser("alice");
    authenticator->setPassword("secret");
    authenticator->authenticate();
    // loggedIn() asks about the current account, so its turning true shows both that the sign-in
    // worked and that the new account was made current.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return YTAccountManager::loggedIn(); }));
    EXPECT_TRUE(YTAccountManager::currentAccountAllowsInappropriate());
    EXPECT_EQ(YTAccountManager::currentAccountName(), "alice");
}

TEST_F(WQUYTAuthenticationManagerTest, ASignedInAccountWithoutAServiceTokenIsSignedOutAndFlagged) {
    auto account = signIn("bob");
    // Takes away the service token alone and leaves the account's own sign-in marks, which is the
    // mismatch this test is about.
    YTAuthenticator::sharedAuthenticator()->clearAccountInfo();
    EXPECT_FALSE(YTAccountManager::loggedIn());
    EXPECT_TRUE(account->metadataValueForKey(GXAccountHasResolutionError).boolValue());

    auto upgraded = signIn("carol");
    upgraded->setMetadataValueForKey(true, WQUYTAccountUpgradedToYTFramework);
    EXPECT_TRUE(YTAccountManager::loggedIn()) << "an upgraded account keeps its sign-in";
}

TEST_F(WQUYTAuthenticationManagerTest, SigningOutKeepsAnAccountThatEverSignedInAndDropsOneThatNeverDid) {
    auto first = signIn("alice");
    first->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
    YTAccountManager::logOut();
    EXPECT_FALSE(YTAccountManager::loggedIn());
    // The mark set above makes alice's account survive the sign-out: it loses its options but
    // stays in the list.
    EXPECT_EQ(YTAccountManager::allAccounts().size(), 1u);
    EXPECT_FALSE(first->accountOptionsSet());

    auto fresh = signIn("bob");
    YTAccountManager::logOut();
    // The list would hold 2 if bob had been kept. He lacks the mark, so the count is back to
    // alice's 1.
    EXPECT_EQ(YTAccountManager::allAccounts().size(), 1u) << "one that never signed in goes";
}

}  // namespace

namespace {

TEST_F(WQUYTAuthenticationManagerTest, AStoredDeviceFlowAccountGetsTheDeviceFlowAndSignsRequestsWithItsToken) {
    // Accounts of this type are password accounts in the tests above; this maps the type to the
    // device-flow class instead.
    accounts()->registerClassForType(GXAccountClass::of<WQUYTOAuth2Account>(), GXAccountType::youTube().get());
    auto account = pf::make<WQUYTOAuth2Account>("dora");
    EXPECT_EQ(account->version(), 2);
    accounts()->manageAccount(account.get());
    // The access token is put straight into the account's session values, so no authenticator has
    // to run.
    account->setSessionValueForKey("t-alice", kKRXOAuth2AccessTokenKey);
    account->markAccountOptionsAsSet();
    accounts()->markAsPreferredAccount(account.get());
    EXPECT_TRUE(YTAccountManager::loggedIn()) << "no service sign-in token is needed";
    // The same manager offered a password authenticator for no account, so the choice follows the
    // account it is given.
    EXPECT_TRUE(pf::dynamicCast<WQUYTOAuth2DPAuthenticator>(channel->selectAuthenticator(account.get())));

    auto favorites = WQUYTVideosDocumentSpec::videosDocumentSpecForType(WQUYTFeedTypeFavorites)->videosDocument();
    favorites->setCount(20);
    ASSERT_TRUE(load(favorites));
    EXPECT_FALSE(favorites->error());
    // SetUp cleared the service sign-in's token, so the token in this header can have come from
    // the account alone.
    EXPECT_EQ(service.requests().back().authorization, "Bearer t-alice");
}

TEST_F(WQUYTAuthenticationManagerTest, AStoredDeviceFlowAccountRenewsWithTheDeploymentsClientAndEndpoint) {
    vtest::FakeOAuth oauth(true);
    ASSERT_TRUE(oauth.isRunning());
    // serviceURL still leads to the fake service, which the feed at the end needs, while the two
    // OAuth endpoints lead to the fake OAuth server. The space in the client ID is there to show
    // the encoding: it arrives as %20 in the form body checked below.
    YTServiceConfiguration::installDeployment(pf::Value::dictionary({{"serviceURL", service.url()},
                                                                     {"clientID", "box client"},
                                                                     {"scope", "videos"},
                                                                     {"deviceEndpoint", oauth.url("/device/code")},
                                                                     {"tokenEndpoint", oauth.url("/token")}}));
    // The service knows the renewed token as alice's.
    oauth.setScript(pf::Value::dictionary(
        {{"refresh", pf::Value::dictionary({{"merge", pf::Value::dictionary({{"access_token", "t-alice"}})}})}}));
    accounts()->registerClassForType(GXAccountClass::of<WQUYTOAuth2Account>(), GXAccountType::youTube().get());
    auto account = pf::make<WQUYTOAuth2Account>("dora");
    accounts()->manageAccount(account.get());
    // There is a refresh token but no access token, so the account has its options set and still
    // does not count as authenticated.
    account->setRefreshToken(std::string("RT1"));
    account->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
    account->markAccountOptionsAsSet();
    accounts()->markAsPreferredAccount(account.get());
    // The second manager reads the stored accounts straight afterwards, so this comes after the
    // last change to the account.
    account->markAsDirty();
    // A restart reads it back as the channel's device-flow account, its refresh token from the
    // keychain, signed out until it renews.
    auto restarted = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
    // The new manager needs the class before setupAccounts(), which rebuilds the stored account as
    // an object of the type's registered class.
    restarted->registerClassForType(GXAccountClass::of<WQUYTOAuth2Account>(), GXAccountType::youTube().get());
    restarted->setupAccounts();
    auto stored = pf::dynamicCast<WQUYTOAuth2Account>(restarted->preferredAccountForType(GXAccountType::youTube().get()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->refreshToken().value_or(""), "RT1");
    EXPECT_FALSE(stored->isAuthenticated());
    EXPECT_FALSE(account->isAuthenticated());

    // The renewal runs on the first manager's account. The restarted manager's copy is a separate
    // object and served just to check what was stored.
    auto renewal = pf::dynamicCast<WQUYTOAuth2DPAuthenticator>(channel->selectAuthenticator(account.get()));
    ASSERT_TRUE(renewal);
    renewal->authenticate();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return account->isAuthenticated(); }));
    ASSERT_EQ(oauth.requestsTo("/token").size(), 1u);
    // The exact body shows that the stored refresh token is what gets exchanged, together with the
    // deployment's client ID.
    EXPECT_EQ(oauth.requestsTo("/token")[0].body, "refresh_token=RT1&client_id=box%20client&grant_type=refresh_token");
    EXPECT_TRUE(oauth.requestsTo("/device/code").empty()) << "a stored account needs no new code";
    // The refresh token must outlast its use, or the next restart would have nothing to renew
    // with.
    EXPECT_EQ(account->refreshToken().value_or(""), "RT1");

    auto favorites = WQUYTVideosDocumentSpec::videosDocumentSpecForType(WQUYTFeedTypeFavorites)->videosDocument();
    favorites->setCount(20);
    ASSERT_TRUE(load(favorites));
    EXPECT_FALSE(favorites->error());
    EXPECT_EQ(service.requests().back().authorization, "Bearer t-alice");
}

}  // namespace
