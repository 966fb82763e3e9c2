#include "accounts/VQLumoraStoreAccount.h"
#include "accounts/VQLumoraStoreAuthenticationController.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVURLBag.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <chrono>
#include <thread>

namespace signintest {
namespace {

// 2020: the network time counts as set.
constexpr double kAfter2009 = 6.0e8;

// The store's sign-in on the harness against the stand-in store ("alice" / "secret" by default).
class VQLumoraStoreAuthenticatorTest : public SignInScreenTest {
protected:
    virtual double clockStart() const { return kAfter2009; }

    void SetUp() override {
        useClockStart(clockStart());
        SignInScreenTest::SetUp();
        logCapture.emplace(std::initializer_list<const char*>{"GXLog"});
        ASSERT_TRUE(store.isRunning());
        QVURLBag::setVerifier(&verifier);
        // A bag an earlier test could not verify is looked up afresh.
        QVURLBag::resetAllForTesting();
        QVAccountStore::defaultStore()->resetForTesting();
        storeManager = pf::make<VQLumoraStoreAuthenticationManager>();
        GXAuthenticationManager::registerManager(storeManager);
        tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXStateMachineStateChanged, nullptr, nullptr, [this](pf::Notification* n) {
                auto* machine = dynamic_cast<GXStateMachine*>(n->object());
                if (machine && machine->name() == "VQLumoraStoreAuthenticator")
                    states.push_back(n->userInfo()[GXStateMachineNewState].stringValue());
            }));
    }
    void TearDown() override {
        for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        SignInScreenTest::TearDown();
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
    }

    // The stand-in's answers arrive in real time while the harness's clock stands.
    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            ui().runUntilIdle();
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ui().runUntilIdle();
        return done();
    }
    bool waitForOutcome() {
        return waitFor([this] { return !outcomes.empty(); });
    }

    pf::Ref<VQLumoraStoreAuthenticator> storeAuthenticator() {
        return pf::dynamicCast<VQLumoraStoreAuthenticator>(storeManager->selectAuthenticator(nullptr));
    }
    // A screen that needs the store account for `scope`, which brings up the store's sign-in.
    void pushStoreScreen(uint32_t scope) {
        auto screen = pf::make<SecureScreen>([this, scope]() -> pf::IRef<GXAuthenticatorInterface> {
            if (signedIn) return {};
            auto made = storeAuthenticator();
            made->setScope(scope);
            shown = made;
            return pf::IRef<GXAuthenticatorInterface>(made);
        });
        ui().pushController(screen);
        ui().runUntilIdle();
        // The screen asks its first question 0.01 s after it is pushed.
        ui().advance(0.02);
    }

    std::vector<pf::Value> authenticateBodies() {
        std::vector<pf::Value> bodies;
        for (const auto& request : store.requestsTo("/authenticate"))
            bodies.push_back(pf::propertyListWithData(pf::Bytes(request.body.begin(), request.body.end())));
        return bodies;
    }
    // A record that signed in earlier: identified, its password kept, active.
    pf::Ref<QVAccount> earlierRecord(bool oneClick, bool tokenValid) {
        auto record = QVAccountStore::defaultStore()->accountWithName("alice");
        record->setUniqueIdentifier(1001);
        record->setPasswordSet(true);
        EXPECT_TRUE(record->setPassword(std::string("secret")));
        record->setOneClickEnabled(oneClick);
        QVAccountStore::defaultStore()->setActiveAccount(record);
        record->setStrongTokenValid(tokenValid);
        return record;
    }
    void expectNoSecretInTheLog() {
        for (const auto& line : logs().linesOf("GXLog"))
            for (const char* secret : {"secret", "123456", "alice"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier{store.caPath()};
    std::optional<LogCapture> logCapture;
    // Made once the harness is up, which sets the log up afresh.
    LogCapture& logs() { return *logCapture; }
    pf::Ref<VQLumoraStoreAuthenticationManager> storeManager;
    pf::Ref<VQLumoraStoreAuthenticator> shown;
    std::vector<std::string> states;
    std::vector<pf::Ref<pf::Object>> tokens;
};

TEST_F(VQLumoraStoreAuthenticatorTest, AFirstSignInOffersToRememberThePasswordAndYesMakesTheRecordOneClick) {
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    pushStoreScreen(kVQLumoraStoreScopeBasic);
    enter("alice");
    enter("secret");
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "LumoraRememberPasswordTitle");
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"Yes", "No"}));
    pf::Ref<QVAccount> active = QVAccountStore::defaultStore()->activeAccount();
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->isOneClickEnabled());
    EXPECT_EQ(active->password(), "secret");
    EXPECT_EQ(shown->stateMachine().currentState(), "complete");
    // The manager's current account is the one that signed in.
    EXPECT_EQ(storeManager->currentAccount().get(), shown->account().get());
    EXPECT_TRUE(logs().contains(3, "GXLog", "Store account authenticated"));
    expectNoSecretInTheLog();
}

TEST_F(VQLumoraStoreAuthenticatorTest, ATwoStepCodeTravelsAfterThePasswordOnceAndIsNotKept) {
    store.setScript(pf::Value::dictionary(
        {{"accounts", pf::Value::dictionary({{"alice", pf::Value::dictionary({{"password", "secret"}, {"dsid", 1001},
                                                                               {"code", "123456"}})}})}}));
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    pushStoreScreen(kVQLumoraStoreScopeBasic);
    enter("alice");
    enter("secret");
    ASSERT_TRUE(waitFor([this] { return states.size() >= 2; }));
    enter("123456");
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    EXPECT_EQ(states, (std::vector<std::string>{"auth_QV", "waiting", "auth_QV", "complete"}));
    std::vector<pf::Value> bodies = authenticateBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["password"].stringValue(), "secret");
    EXPECT_EQ(bodies[1]["password"].stringValue(), "secret123456");
    EXPECT_EQ(QVAccountStore::defaultStore()->activeAccount()->password(), "secret");
    EXPECT_TRUE(logs().contains(3, "GXLog", "Need ZVA2 PIN"));
    expectNoSecretInTheLog();
}

TEST_F(VQLumoraStoreAuthenticatorTest, TheThirdWrongPasswordEndsTheSignInWithoutAnotherPrompt) {
    for (int i = 0; i < 3; ++i) answerDialogWith(kGXRemotePlayPauseSelectButton);
    pushStoreScreen(kVQLumoraStoreScopeBasic);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // The name typed first is offered again.
        enter(attempt == 0 ? "alice" : "");
        enter("wrong");
        ASSERT_TRUE(waitFor([&] { return store.requestsTo("/authenticate").size() == size_t(attempt + 1); }));
        ASSERT_TRUE(waitFor([&] { return outcomes.size() == size_t(attempt + 1); }));
        ui().advance(0.02);
    }
    // Each refused attempt is told; after the third the screen is gone.
    EXPECT_EQ(outcomes, std::vector<std::string>(3, GXAccountAuthenticationFailedNotification));
    EXPECT_EQ(signInScreen(), nullptr);
    EXPECT_EQ(store.requestsTo("/authenticate").size(), 3u);
    EXPECT_FALSE(QVAccountStore::defaultStore()->activeAccount());
    auto error = pf::dynamicCast<pf::Error>(shown->account()->sessionValueForKey(GXAccountAuthenticationError).objectValue());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QVServerErrorCodeInvalidCredentials);
    EXPECT_TRUE(GXAuthenticator::errorRejectsCredentials(error.get()));
}

TEST_F(VQLumoraStoreAuthenticatorTest, DecliningTheSpeedTestDisclosureClosesTheScreenWithoutARequest) {
    // "Cancel" is the focused choice.
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    pushStoreScreen(kVQLumoraStoreScopeSpeedTest);
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "LumoraSpeedTestLegalDisclosureTitle");
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    EXPECT_EQ(signInScreen(), nullptr);
    EXPECT_TRUE(store.requestsTo("/authenticate").empty());
}

TEST_F(VQLumoraStoreAuthenticatorTest, AfterASuccessStartDeliversSuccessWithoutARequest) {
    auto authenticator = storeAuthenticator();
    authenticator->setUser("alice");
    authenticator->setPassword(std::string("secret"));
    authenticator->setScope(kVQLumoraStoreScopeBasic);
    authenticator->authenticate();
    // A second start while the first is under way is only logged.
    ASSERT_TRUE(waitFor([&] { return authenticator->stateMachine().currentState() == "auth_QV"; }));
    authenticator->stateMachine().postEvent("start");
    EXPECT_TRUE(logs().contains(3, "GXLog", "ERROR: Cannot start authentication when authentication is already in progress"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(authenticator->stateMachine().currentState(), "complete");
    outcomes.clear();
    authenticator->authenticate();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    EXPECT_EQ(store.requestsTo("/authenticate").size(), 1u);
    // Posted by anyone else, it is only logged.
    authenticator->stateMachine().postEvent("start");
    ui().runUntilIdle();
    EXPECT_TRUE(logs().contains(3, "GXLog", "Aleady authenticated"));
    EXPECT_EQ(authenticator->stateMachine().currentState(), "complete");
    // Once the token is gone the same authenticator signs in again.
    outcomes.clear();
    QVAccountStore::defaultStore()->activeAccount()->setStrongTokenValid(false);
    authenticator->authenticate();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    EXPECT_EQ(store.requestsTo("/authenticate").size(), 2u);
    EXPECT_EQ(authenticator->stateMachine().currentState(), "complete");
}

TEST_F(VQLumoraStoreAuthenticatorTest, ThePasswordResetAnswerForgetsTheKeptPasswordOnlyOfAOneClickRecord) {
    store.setScript(pf::Value::dictionary(
        {{"accounts", pf::Value::dictionary({{"alice", pf::Value::dictionary(
                                                           {{"password", "secret"}, {"dsid", 1001}, {"reset", true}})}})}}));
    for (bool oneClick : {true, false}) {
        SCOPED_TRACE(oneClick);
        outcomes.clear();
        QVAccountStore::defaultStore()->resetForTesting();
        pf::Ref<QVAccount> record = earlierRecord(oneClick, false);
        auto authenticator = storeAuthenticator();
        authenticator->setScope(kVQLumoraStoreScopeBasic);
        authenticator->setPassword(std::string("secret"));
        authenticator->authenticate();
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationFailedNotification});
        EXPECT_EQ(record->password().has_value(), !oneClick);
    }
}

TEST_F(VQLumoraStoreAuthenticatorTest, WhatTheAccountNeedsFollowsTheScopeTheTokenAndOneClick) {
    struct Case {
        bool oneClick;
        bool tokenValid;
        uint32_t scope;
        bool requiresAuthentication;
        bool authorizing;
    };
    const Case cases[] = {
        {false, true, kVQLumoraStoreScopeTransaction, true, true},
        {false, true, kVQLumoraStoreScopeBasic, false, false},
        {false, false, kVQLumoraStoreScopeBasic, true, false},
        {true, true, kVQLumoraStoreScopeTransaction, false, false},
        {true, false, kVQLumoraStoreScopeTransaction, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oneClick << c.tokenValid << c.scope);
        QVAccountStore::defaultStore()->resetForTesting();
        earlierRecord(c.oneClick, c.tokenValid);
        auto authenticator = storeAuthenticator();
        authenticator->setScope(c.scope);
        EXPECT_EQ(authenticator->requiresAuthentication(), c.requiresAuthentication);
        EXPECT_EQ(authenticator->_isAuthorizing(), c.authorizing);
        std::optional<std::string> stored;
        EXPECT_EQ(authenticator->requiresPassword(&stored), c.authorizing);
        EXPECT_EQ(stored.has_value(), !c.authorizing);
        EXPECT_FALSE(authenticator->requiresUser(nullptr));
        EXPECT_FALSE(authenticator->shouldOfferOneClickAuthorization());
    }
    // An unidentified record asks for the password even with one stored for its name.
    pf::Ref<QVAccount> record = earlierRecord(true, true);
    record->setUniqueIdentifier(0);
    std::optional<std::string> stored;
    EXPECT_TRUE(storeAuthenticator()->requiresPassword(&stored));
    EXPECT_FALSE(stored);
    // An identified record that keeps no password asks for one too: the store account manager
    // refuses a sign-in without a password and never asks the user itself.
    record->setUniqueIdentifier(1001);
    ASSERT_TRUE(record->setPassword(std::nullopt));
    EXPECT_TRUE(storeAuthenticator()->requiresPassword(&stored));
    EXPECT_FALSE(stored);
}

TEST_F(VQLumoraStoreAuthenticatorTest, TheCurrentAccountFollowsThePlatformsActiveRecordAndRemovingItSignsOut) {
    EXPECT_FALSE(storeManager->currentAccount());
    pf::Ref<QVAccount> record = earlierRecord(false, true);
    pf::Ref<GXAccount> first = storeManager->currentAccount();
    ASSERT_TRUE(first);
    EXPECT_EQ(storeManager->currentAccount().get(), first.get());
    auto other = QVAccountStore::defaultStore()->accountWithName("bob");
    other->setUniqueIdentifier(1002);
    QVAccountStore::defaultStore()->setActiveAccount(other);
    pf::Ref<GXAccount> second = storeManager->currentAccount();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(pf::dynamicCast<VQLumoraStoreAccount>(second)->platformStoreAccount().get(), other.get());
    storeManager->removeCurrentAccount();
    EXPECT_FALSE(QVAccountStore::defaultStore()->activeAccount());
    EXPECT_FALSE(storeManager->currentAccount());
    EXPECT_FALSE(other->isStrongTokenValid());
}

// A box whose clock was never set.
class VQLumoraStoreAuthenticatorWithoutNetworkTimeTest : public VQLumoraStoreAuthenticatorTest {
protected:
    double clockStart() const override { return 0; }
};

TEST_F(VQLumoraStoreAuthenticatorWithoutNetworkTimeTest, TheSignInIsCancelledBeforeAnyRequest) {
    auto authenticator = storeAuthenticator();
    authenticator->setUser("alice");
    authenticator->setPassword(std::string("secret"));
    authenticator->authenticate();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    auto error = pf::dynamicCast<pf::Error>(authenticator->account()->sessionValueForKey(GXAccountAuthenticationError).objectValue());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), KRXLumoraStoreAuthenticationErrorDomain);
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), "LumoraAuthenticationErrorNetworkTimeNotSetup");
    EXPECT_TRUE(store.requestsTo("/authenticate").empty());
}

}  // namespace
}  // namespace signintest
