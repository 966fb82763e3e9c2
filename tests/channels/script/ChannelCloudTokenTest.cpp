// A channel's script asks for the cloud account (krx.parvelAuthToken) on the harness: the cloud
// account's own sign-in screen, the box's own issuer and its question, the stand-in cloud service.
#include "accounts/GXAuthenticationManager.h"
#include "accounts/KRXChannelTokenIssuerInterface.h"
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationManager.h"
#include "accounts/KRXParvelAuthenticator.h"
#include "accounts/KRXParvelChannelTokenIssuer.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/foundation/JSON.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/cloudphotos/FakeCloud.h"


namespace {

class ChannelCloudTokenTest : public signintest::SignInScreenTest {
protected:
    void SetUp() override {
        signintest::SignInScreenTest::SetUp();
        KRXInstallScriptNetworking();
        KRXInstallScriptDOM();
        GXAuthenticationManager::installStartupService();
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL(cloud.url(""));
        accounts->registerClassForType(GXAccountClass::of<KRXParvelAccount>(), GXAccountType::halvern().get());
        cloudManager = pf::make<KRXParvelAuthenticationManager>(accounts);
        GXAuthenticationManager::registerManager(cloudManager);
        KRXChannelTokenIssuerInterface::setShared(issuer.get());
    }
    void TearDown() override {
        if (context) {
            bool destroyed = false;
            context->destroy([&] { destroyed = true; });
            EXPECT_TRUE(waitFor([&] { return destroyed; }));
        }
        KRXChannelTokenIssuerInterface::setShared(nullptr);
        GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::halvern().get());
        signintest::SignInScreenTest::TearDown();
        GXAuthenticationManager::uninstallStartupServiceForTesting();
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL("");
    }

    // Signed in earlier in this run, by the account's own authenticator.
    void signInEarlier() {
        auto first = pf::dynamicCast<KRXParvelAuthenticator>(cloudManager->authenticatorWithNewAccount());
        ASSERT_TRUE(first);
        first->setUser("ada@example.com");
        first->setPassword(std::string("pw"));
        int activities = 0;
        pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kGXAuthenticationManagerAccountActivityNotification, cloudManager.get(), nullptr,
            [&](pf::Notification*) { ++activities; });
        first->authenticate();
        // Its activity too, which a request made before it arrives would take for its own.
        const bool ended = waitFor([&] { return !outcomes.empty() && activities > 0; });
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        ASSERT_TRUE(ended);
        ASSERT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
        outcomes.clear();
        ASSERT_TRUE(pf::dynamicCast<KRXParvelAccount>(cloudManager->currentAccount()));
    }

    // The channel's script asks; its answers gather in `answers`.
    void ask() {
        context = KRXJSContext::contextWithConfigurationMerchant(
            0, vtest::makeScriptMerchant("com.example.cloud", pf::Value::dictionary({{"parvel-auth-enabled", true},
                                                                                     {"menu-title", "Cloud Demo"}})));
        ASSERT_TRUE(context);
        bool done = false;
        context->evaluateScriptSourceURLCompletionQueueCompletionHandler(
            "var answers = []; krx.parvelAuthToken(function(reply) { answers.push(reply); });", "",
            pf::DispatchQueue::main(), [&](bool) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        // The sign-in screen is pushed after the evaluation; its questions start on its next turn.
        ASSERT_TRUE(waitFor([this] { return signInScreen() != nullptr; })) << "the cloud sign-in";
        ui().advance(0.02);
    }
    std::string json(const std::string& expression) { return vtest::scriptJSON(context, expression); }
    std::string answerCount() { return json("answers.length"); }

    vtest::FakeCloud cloud{pf::Value::dictionary(
        {{"account", pf::Value::dictionary({{"username", "ada@example.com"}, {"password", "pw"}, {"personID", "P1"}})}})};
    pf::Ref<KRXParvelAuthenticationManager> cloudManager;
    pf::Ref<KRXParvelChannelTokenIssuer> issuer = pf::make<KRXParvelChannelTokenIssuer>();
    pf::Ref<KRXJSContext> context;
};

TEST_F(ChannelCloudTokenTest, TheScriptGetsATokenBoundToItsChannelOnceTheUserAllows) {
    signInEarlier();
    // The request signs the account in again (with the token it keeps), then asks the question
    // under the channel's name, whose "Allow" stands above the default "DontAllow".
    answerDialog([this] {
        ui().press(kGXRemoteUpButton);
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    ask();
    ASSERT_TRUE(waitFor([this] { return answerCount() == "1"; }));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Cloud Demo");
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"Allow", "DontAllow"}));

    const std::string token = json("answers[0].authToken");
    ASSERT_GT(token.size(), 2u) << json("answers");
    const std::string bare = token.substr(1, token.size() - 2);
    EXPECT_EQ(cloud.channelOfIssuedToken(bare), "com.example.cloud") << "a token bound to the channel";
    EXPECT_NE(bare, "T-P1") << "never the account's own";
    EXPECT_EQ(json("answers[0].personId"), "\"P1\"");
}

TEST_F(ChannelCloudTokenTest, ARefusalAnswersNoAuthTokenAndAsksTheServiceNothing) {
    signInEarlier();
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    ask();
    ASSERT_TRUE(waitFor([this] { return answerCount() == "1"; }));
    EXPECT_EQ(json("answers"), R"([{"error":"No auth token"}])");
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(cloud.requestsEndingWith("/account/channel-token").empty());
}

}  // namespace
