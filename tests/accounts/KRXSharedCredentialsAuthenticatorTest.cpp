/*
 * Borrows one account's name and password for the sign-in of another service, then offers the new
 * credentials back the other way. The store-style account and its authenticator have to be set up
 * first, because the other service's manager hands that authenticator to each SharingAuthenticator
 * it makes. A secure screen then asks the manager for an authenticator, the dialogs and text
 * entries are answered by key presses, and the result is read from what was sent. The
 * authenticators finish without a network, and the dialog texts are their own keys, so the
 * assertions name keys.
 */
#include "accounts/KRXSharedCredentialsAuthenticator.h"

#include "accounts/KRXSharedCredentialsAuthenticationController.h"
#include "tests/accounts/SignInScreenSupport.h"

#include <gmock/gmock.h>

using signintest::Ending;
using testing::ElementsAre;

namespace {

// A Lanshare-style service: it can borrow the store-style account's credentials.
class SharingAuthenticator final : public KRXSharedCredentialsAuthenticator {
public:
    using KRXSharedCredentialsAuthenticator::KRXSharedCredentialsAuthenticator;
    // One pair for each request, in order. The password is optional, so a request without one can
    // be told from one with an empty password.
    std::vector<std::pair<std::string, std::optional<std::string>>> sent;

protected:
    // Records the credentials before it reports success, because the success handling may change
    // the authenticator's state. No service is contacted.
    void _sendAuthenticationRequest() override {
        sent.emplace_back(user(), password());
        _handleAuthenticationSucceeded();
    }
};

// The texts the shared-credentials dialogs read, with their keys as the texts.
class SharingResources final : public pf::Object, public GXAuthenticationResources {
public:
    // Keys outside the shared-credentials texts get no value from here. The others come back
    // unchanged, so a title reads "useSharedCredentialsTitle".
    std::optional<pf::Value> valueForKey(const std::string& key) const override {
        if (key.find("SharedCredentials") == std::string::npos) return std::nullopt;
        return pf::Value(key);
    }
};

class KRXSharedCredentialsAuthenticatorTest : public signintest::SignInScreenTest {
protected:
    void SetUp() override {
        signintest::SignInScreenTest::SetUp();
        accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), lanshareType.get());
        lanshareManager = pf::make<GXDefaultAuthenticationManager>(
            lanshareType,
            [this](const pf::Ref<GXAccount>& account) {
                // storeSide is read when an authenticator is made, not when the manager is, so
                // storeAccount() has to run before selectAuthenticator(). Otherwise the
                // authenticator has no other account to borrow from.
                auto made = pf::make<SharingAuthenticator>(account, pf::dynamicCast<GXUserPasswordAuthenticator>(storeSide));
                made->setResources(pf::IRef<GXAuthenticationResources>(pf::make<SharingResources>()));
                made->setSetSharedCredentialsIsEnabled(true);
                // Keeps hold of the authenticator made last, so a test can look at what it sent
                // after the screen is gone.
                sharing = made;
                return pf::Ref<GXAuthenticator>(made);
            },
            accounts);
    }

    // The store-style account, set up or not, and its authenticator.
    void storeAccount(bool setUp, int64_t scope) {
        // An account that is not set up also loses its password here, so it has nothing to lend
        // and can be offered credentials.
        auto store = storedAccount("anna", setUp);
        if (!setUp) store->setPassword(std::nullopt);
        // The scope decides how much is lent. In the cases below 3 covers name and password, while
        // 1 covers the name and leaves the password to be asked.
        store->setMetadataValueForKey(scope, "ScopeKey");
        accounts->markAsPreferredAccount(store.get());
        // Set before the authenticator is selected on the next line, which is when the scripted
        // one is made.
        nextScript = {Ending::AtOnce};
        storeSide = authManager->selectAuthenticator(store.get());
    }

    // The sign-in screen it brought up.
    pf::Ref<GXController> pushLanshareSignIn() {
        auto screen = pf::make<signintest::SecureScreen>([this]() -> pf::IRef<GXAuthenticatorInterface> {
            if (signedIn) return {};
            return pf::IRef<GXAuthenticatorInterface>(lanshareManager->selectAuthenticator(nullptr));
        });
        ui().pushController(screen);
        ui().runUntilIdle();
        // Taken before the clock moves on, since the dialog that comes next may end the sign-in
        // and remove this controller. The Ref keeps it alive, so the Menu case can still ask which
        // stack it is on.
        pf::Ref<GXController> asking(signInScreen());
        ui().advance(0.02);
        return asking;
    }

    pf::Ref<GXAccountType> lanshareType = GXAccountType::initWithString("com.example.lanshare");
    pf::Ref<GXDefaultAuthenticationManager> lanshareManager;
    pf::Ref<GXAuthenticator> storeSide;
    pf::Ref<SharingAuthenticator> sharing;
};

// Each case answers the offer differently and checks which questions are left: none, the password,
// or the name first. Menu ends the sign-in with no question and nothing sent.
TEST_F(KRXSharedCredentialsAuthenticatorTest, TheOtherAccountsCredentialsAreOfferedBeforeTheQuestions) {
    struct Case {
        const char* name;
        int64_t scope;
        int downs;           // 0 allow, 1 deny, -1 Menu
        bool asksName;
        bool asksPassword;
    };
    const Case cases[] = {
        {"allowed, scope 3", 3, 0, false, false},
        {"allowed, scope 1", 1, 0, false, true},
        {"denied", 3, 1, true, false},
        {"left with Menu", 3, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh box for each case.
        for (const auto& account : accounts->allAccounts()) accounts->removeAccount(account.get());
        // The cases share one fixture, so the flag and both lists are reset. A signedIn left over
        // from the case before would make the screen get no authenticator.
        signedIn = false;
        dialogs.clear();
        outcomes.clear();
        storeAccount(true, c.scope);
        // `downs` is captured by value, as the handler runs later, when the dialog is up. With 1
        // it presses Down and Select and so lands on the second option, deny; with 0 Select takes
        // the first, allow.
        answerDialog([this, downs = c.downs] {
            if (downs < 0) {
                ui().press(kGXRemoteMenuButton);
                return;
            }
            for (int i = 0; i < downs; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemotePlayPauseSelectButton);
        });
        pf::Ref<GXController> asking = pushLanshareSignIn();
        ASSERT_TRUE(asking);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, "useSharedCredentialsTitle");
        EXPECT_THAT(dialogs[0].options, ElementsAre("useSharedCredentialsAllow", "useSharedCredentialsDeny"));
        if (c.downs < 0) {
            EXPECT_TRUE(sharing->sent.empty());
            // A null stack shows that the sign-in controller was taken off the screen, not just
            // covered.
            EXPECT_EQ(asking->stack(), nullptr);
            EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
            continue;
        }
        KRXTextEntryView* step = entry();
        if (c.asksName) {
            ASSERT_NE(step, nullptr);
            EXPECT_FALSE(step->isSecureTextEntry());
            // The denied case stops at the name question with nothing typed, so its screen is
            // removed by hand before the next case pushes another.
            ui().stack().removeController(pf::Ref<GXController>(signInScreen()));
            ui().runUntilIdle();
            continue;
        }
        if (c.asksPassword) {
            ASSERT_NE(step, nullptr);
            // A secure entry is the password question. Its coming first shows that the name was
            // taken from the other account.
            EXPECT_TRUE(step->isSecureTextEntry());
            enter("pw");
        } else {
            EXPECT_EQ(step, nullptr);
        }
        ui().runUntilIdle();
        ASSERT_EQ(sharing->sent.size(), 1u);
        EXPECT_EQ(sharing->sent[0].first, "anna");
        // "pw" is expected on both ways here: with scope 3 it is the store account's own password,
        // with scope 1 it is what the test typed.
        EXPECT_EQ(sharing->sent[0].second, "pw");
        EXPECT_FALSE(sharing->usingSharedCredentials()) << "the next attempt asks again";
    }
}

// The offer in the other direction: after a sign-in typed by hand, a store account without a
// password is offered the same name and password. An account marked as verifying by code gets no
// offer.
TEST_F(KRXSharedCredentialsAuthenticatorTest, AfterASignInTheOtherAccountIsOfferedTheSameCredentials) {
    struct Case {
        const char* name;
        bool verifiesByCode;
        bool offered;
    };
    const Case cases[] = {{"plain", false, true}, {"verifies by code", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& account : accounts->allAccounts()) accounts->removeAccount(account.get());
        signedIn = false;
        dialogs.clear();
        storeAccount(false, 0);
        // Borrowed from storeSide, which keeps the authenticator alive for the rest of the case.
        auto* store = dynamic_cast<signintest::ScriptedAuthenticator*>(storeSide.get());
        store->passwordsSent.clear();
        // Set up just for the case that expects the offer; in the other one a dialog would show as
        // a non-empty list below.
        if (c.offered) answerDialogWith(kGXRemotePlayPauseSelectButton);
        auto secure = pf::make<signintest::SecureScreen>([this, &c]() -> pf::IRef<GXAuthenticatorInterface> {
            if (signedIn) return {};
            auto made = lanshareManager->selectAuthenticator(nullptr);
            // The mark has to be on the account before the screen receives the authenticator, so
            // that it is there when the sign-in ends.
            made->account()->setMetadataValueForKey(c.verifiesByCode, "GXAccountIsZVA2");
            return pf::IRef<GXAuthenticatorInterface>(made);
        });
        ui().pushController(secure);
        ui().advance(0.02);
        enter("ben");
        enter("secret");
        ui().runUntilIdle();
        EXPECT_EQ(ui().stack().peekController(), secure.get());
        if (!c.offered) {
            EXPECT_TRUE(dialogs.empty());
            EXPECT_TRUE(store->passwordsSent.empty());
        } else {
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].title, "setSharedCredentialsTitle");
            EXPECT_THAT(store->passwordsSent, ElementsAre(std::optional<std::string>("secret")));
            // The store side was set up as "anna", so "ben" shows that the name was handed over
            // along with the password.
            EXPECT_EQ(store->user(), "ben");
        }
        ui().stack().removeController(secure);
        ui().runUntilIdle();
    }
}

// Reads the time-out from a controller that is made but not shown, so no dialog or question is
// involved.
TEST_F(KRXSharedCredentialsAuthenticatorTest, TheScreenKeepsItsOwnLongerTimeOut) {
    storeAccount(true, 3);
    auto made = lanshareManager->selectAuthenticator(nullptr);
    auto screen = pf::dynamicCast<KRXSharedCredentialsAuthenticationController>(made->makeAuthenticationController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->authenticationTimeout(), 600.0);
}

}  // namespace
