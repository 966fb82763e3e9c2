// A channel's token for the cloud account: the user's consent on the harness, the token from the
// stand-in cloud service, the answers kept across a restart.
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationManager.h"
#include "accounts/KRXParvelAuthenticator.h"
#include "accounts/KRXParvelChannelTokenIssuer.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "tests/ui/doubles/LogCapture.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Token = std::optional<KRXChannelTokenIssuerInterface::ChannelToken>;

// Runs the issuer against a real account object and a fake cloud that lives as long as the
// fixture. The cloud member is constructed before SetUp, so its address already exists when the
// system account store is pointed at it.
class KRXParvelChannelTokenIssuerTest : public signintest::SignInScreenTest {
protected:
    void SetUp() override {
        signintest::SignInScreenTest::SetUp();
        // The system account store is one shared instance for the whole process, so accounts left
        // by an earlier test would still be in it here.
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL(cloud.url(""));
        accounts->registerClassForType(GXAccountClass::of<KRXParvelAccount>(), GXAccountType::halvern().get());
        cloudManager = pf::make<KRXParvelAuthenticationManager>(accounts);
    }
    void TearDown() override {
        // The base class goes first, then the shared store is emptied and its service URL cleared.
        // The fake cloud is a member and is destroyed after this returns, so the store does not
        // keep the address of a server that is gone.
        signintest::SignInScreenTest::TearDown();
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL("");
    }

    // The cloud account signed in by its own authenticator against the stand-in.
    pf::Ref<KRXParvelAccount> signedIn() {
        // This method returns a value, so gtest's fatal ASSERT macros cannot be used in it. It
        // records the failure with EXPECT and returns null, and the tests assert on the result
        // before they dereference it.
        auto authenticator = pf::dynamicCast<KRXParvelAuthenticator>(cloudManager->authenticatorWithNewAccount());
        EXPECT_TRUE(authenticator);
        if (!authenticator) return nullptr;
        authenticator->setUser("ada@example.com");
        authenticator->setPassword("pw");
        authenticator->authenticate();
        auto account = pf::dynamicCast<KRXParvelAccount>(authenticator->account());
        // The lambda tests the pointer first because the cast above gives null for an account of
        // another class. In that case the wait fails and null goes back to the caller.
        EXPECT_TRUE(waitFor([&] { return account && account->isAuthenticated(); })) << "the cloud sign-in";
        return account;
    }

    // One request to its answer, however long the user takes.
    Token request(KRXParvelChannelTokenIssuer& issuer, GXAccount& account, const std::string& channel,
                  const std::string& name) {
        // Two optionals are nested: the outer one says whether an answer came, the inner one
        // whether it held a token. A refusal is therefore an engaged outer value around an empty
        // Token. Both objects are shared with the callback, so an answer that comes after the wait
        // gave up writes to memory that still exists and not to this finished stack frame.
        auto answer = std::make_shared<std::optional<Token>>();
        auto lock = std::make_shared<std::mutex>();
        issuer.requestTokenForAccountMerchant(account, channel, name, [answer, lock](Token token) {
            std::lock_guard guard(*lock);
            *answer = std::move(token);
        });
        // The poll takes the same lock as the callback, so the code holds whichever thread the
        // answer arrives on.
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard guard(*lock);
            return answer->has_value();
        })) << "no answer for " << channel;
        // After a wait without an answer this yields an empty Token, just as a refusal does. The
        // EXPECT above is what keeps such a run from passing as a refusal.
        std::lock_guard guard(*lock);
        return answer->value_or(std::nullopt);
    }

    size_t tokenRequests() const { return cloud.requestsEndingWith("/account/channel-token").size(); }

    // "Allow" stands above "DontAllow" and the dialog starts on the lower one, so Up comes before
    // Select, while dontAllow() needs Select alone. Call either before request(), which does not
    // return until the answer is in or the wait gives up.
    void allow() {
        answerDialog([this] {
            ui().press(kGXRemoteUpButton);
            ui().press(kGXRemotePlayPauseSelectButton);
        });
    }
    void dontAllow() { answerDialogWith(kGXRemotePlayPauseSelectButton); }

    // The one user the fake cloud knows. "P1" is the person the issued token names and the key
    // under which a consent is looked up.
    vtest::FakeCloud cloud{pf::Value::dictionary(
        {{"account", pf::Value::dictionary({{"username", "ada@example.com"}, {"password", "pw"}, {"personID", "P1"}})}})};
    pf::Ref<KRXParvelAuthenticationManager> cloudManager;
    // As a member, the capture is in place before SetUp and covers the sign-in as well as the
    // token requests.
    LogCapture logs{"GXLog"};
};

// Follows one consent through a first request, a repeat, a new issuer and a second channel. The
// dialog count is cumulative over the whole test: it stays at 1 until the other channel raises it
// to 2.
TEST_F(KRXParvelChannelTokenIssuerTest, AChannelIsAskedOnceAndGetsATokenOfItsOwnAcrossARestart) {
    auto account = signedIn();
    ASSERT_TRUE(account);
    const std::optional<std::string> ownToken = account->zeltoAccount()->authenticationToken();
    auto issuer = pf::make<KRXParvelChannelTokenIssuer>();

    allow();
    Token first = request(*issuer, *account, "com.example.demo", "Demo Channel");
    // Fatal, because dialogs[0] is read next and indexing an empty vector is undefined.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Demo Channel");
    EXPECT_EQ(dialogs[0].primary, "ChannelAsksToUseParvelAccount");
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"Allow", "DontAllow"}));
    ASSERT_TRUE(first);
    EXPECT_NE(first->token, ownToken.value_or("")) << "never the account's own";
    // The fake cloud is asked which channel it issued this token for, so the check does not rest
    // on what the issuer says about it.
    EXPECT_EQ(cloud.channelOfIssuedToken(first->token), "com.example.demo");
    EXPECT_EQ(first->personId, std::optional<std::string>("P1"));

    // No dialog answer is set up for this request. Whether the token is the earlier one or a newly
    // fetched one is left open: it just has to belong to the channel.
    Token again = request(*issuer, *account, "com.example.demo", "Demo Channel");
    EXPECT_EQ(dialogs.size(), 1u) << "asked once per channel";
    ASSERT_TRUE(again);
    EXPECT_EQ(cloud.channelOfIssuedToken(again->token), "com.example.demo");

    // A restart: a new issuer over a new preference store reading the same files.
    issuer = nullptr;
    // The first issuer has been released, so the consent has to come from what it wrote out and
    // not from its memory.
    auto restarted = pf::make<KRXParvelChannelTokenIssuer>(pf::make<pf::PreferenceStore>());
    Token afterRestart = request(*restarted, *account, "com.example.demo", "Demo Channel");
    EXPECT_EQ(dialogs.size(), 1u) << "the answer was kept";
    EXPECT_TRUE(afterRestart);

    // Another channel is a question of its own.
    dontAllow();
    EXPECT_FALSE(request(*restarted, *account, "com.example.other", "Other Channel"));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].title, "Other Channel");

    // The token never reaches the log.
    for (const std::string& line : logs.linesOf("GXLog"))
        EXPECT_EQ(line.find(first->token), std::string::npos) << line;
}

// Separates three states of a consent: no answer, refused and kept, and refused as read by another
// issuer. Menu leaves the first state, so the next request asks again.
TEST_F(KRXParvelChannelTokenIssuerTest, ARefusalIsKeptAndMenuAsksAgainNextTime) {
    auto account = signedIn();
    ASSERT_TRUE(account);
    auto issuer = pf::make<KRXParvelChannelTokenIssuer>();

    answerDialogWith(kGXRemoteMenuButton);
    EXPECT_FALSE(request(*issuer, *account, "com.example.demo", "Demo Channel"));
    EXPECT_EQ(dialogs.size(), 1u);
    // An empty optional means that nothing is stored, which differs from a stored refusal.
    EXPECT_EQ(issuer->consentForPersonChannel("P1", "com.example.demo"), std::nullopt) << "Menu is no answer";

    dontAllow();
    EXPECT_FALSE(request(*issuer, *account, "com.example.demo", "Demo Channel"));
    EXPECT_EQ(dialogs.size(), 2u) << "asked again after Menu";

    // The first issuer is still alive here, so the refusal must already be in the files when the
    // second one reads them, without waiting for a release.
    auto restarted = pf::make<KRXParvelChannelTokenIssuer>(pf::make<pf::PreferenceStore>());
    EXPECT_FALSE(request(*restarted, *account, "com.example.demo", "Demo Channel"));
    EXPECT_EQ(dialogs.size(), 2u) << "the refusal was kept";
    // The zero covers all three requests above: the one left with Menu, the refused one and the
    // one after the restart.
    EXPECT_EQ(tokenRequests(), 0u) << "a refused channel asks the service nothing";
}

TEST_F(KRXParvelChannelTokenIssuerTest, NoTokenWithoutASignedInCloudAccountOrAGoodAnswer) {
    auto issuer = pf::make<KRXParvelChannelTokenIssuer>();
    // Accounts that are not a signed-in cloud account are never asked about.
    auto neverSignedIn = pf::make<KRXParvelAccount>("ben@example.com", "P2");
    // The two accounts fail for different reasons: the one above is of the cloud class but has not
    // signed in, this one is a plain account.
    auto other = pf::make<GXAccount>("someone");
    EXPECT_FALSE(request(*issuer, *neverSignedIn, "com.example.demo", "Demo Channel"));
    EXPECT_FALSE(request(*issuer, *other, "com.example.demo", "Demo Channel"));
    EXPECT_TRUE(dialogs.empty());

    auto account = signedIn();
    ASSERT_TRUE(account);
    // Consent is given once up front, so the cases below get past the question and reach the
    // service's answer.
    allow();
    ASSERT_TRUE(request(*issuer, *account, "com.example.demo", "Demo Channel"));

    struct Case {
        const char* label;
        pf::Value answer;
    };
    // The four token answers each break one rule and are otherwise in order. The long-lived one,
    // for instance, names the right channel but lasts 86400 where its neighbours have 300. A
    // change that drops a single check in the issuer then fails under that case's label.
    const Case cases[] = {
        {"a refusal", pf::Value::dictionary({{"status", 500}})},
        {"another channel's token",
         pf::Value::dictionary({{"body", pf::Value::dictionary({{"token", "CT-x"}, {"channel", "com.example.other"},
                                                                {"expiresIn", 300}})}})},
        {"a long-lived token",
         pf::Value::dictionary({{"body", pf::Value::dictionary({{"token", "CT-x"}, {"channel", "com.example.demo"},
                                                                {"expiresIn", 86400}})}})},
        {"a token without a lifetime",
         pf::Value::dictionary({{"body", pf::Value::dictionary({{"token", "CT-x"}, {"channel", "com.example.demo"}})}})},
        {"the account's own token",
         pf::Value::dictionary({{"body", pf::Value::dictionary({{"token", "T-P1"}, {"channel", "com.example.demo"},
                                                                {"expiresIn", 300}})}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Account, channel and stored consent stay the same from case to case, so the scripted
        // answer is the one thing that changes.
        cloud.setScript(pf::Value::dictionary({{"account", pf::Value::dictionary({{"channelToken", c.answer}})}}));
        EXPECT_FALSE(request(*issuer, *account, "com.example.demo", "Demo Channel"));
    }
    // Still the single dialog from allow(): a bad answer from the service neither withdraws the
    // consent nor leads to a new question.
    EXPECT_EQ(dialogs.size(), 1u);
}

}  // namespace
