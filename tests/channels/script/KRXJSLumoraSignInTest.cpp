/*
 * Drives the script's sign-in object through headless screens against a local fake store and
 * checks which callbacks the script gets. The fixture registers a real store manager, builds a
 * script context for the store channel and leaves two script globals, `s` and `outcomes`, which
 * the tests read back as JSON. A show puts the store's sign-in on the UI stack; key presses, typed
 * text or a direct call on the manager then end it. Store and script answer in real time while the
 * UI clock moves by hand, so nearly every step goes through a wait helper that pumps both.
 */
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "channels/script/KRXInstallScriptStore.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSLumoraSignInControl.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/fakestore/FakeStore.h"
#include "ui/controllers/GXAuthenticationController.h"

#include <chrono>
#include <thread>

namespace {

// 2020: the network time counts as set, so the store's sign-in may run.
constexpr double kAfter2009 = 6.0e8;

// The store channel's script showing `lmrs.SignIn` on the headless screens, with the store's own
// sign-in against the stand-in store ("alice" / "secret").
class KRXJSLumoraSignInTest : public signintest::SignInScreenTest {
protected:
    // The installers run before the context is made, because the script evaluated at the end of
    // this method already needs `lmrs.SignIn`. The bag and the account store are shared by the
    // whole process, so they are reset here and no account from an earlier test can answer for the
    // user.
    void SetUp() override {
        useClockStart(kAfter2009);
        SignInScreenTest::SetUp();
        ASSERT_TRUE(store.isRunning());
        // The bag is given the address of a fixture member. TearDown sets it back to null before
        // the members are destroyed, or the bag would keep a dangling pointer.
        QVURLBag::setVerifier(&verifier);
        QVURLBag::resetAllForTesting();
        QVAccountStore::defaultStore()->resetForTesting();
        storeManager = pf::make<VQLumoraStoreAuthenticationManager>();
        GXAuthenticationManager::registerManager(storeManager);
        KRXInstallScriptNetworking();
        KRXInstallScriptStore();
        context = KRXJSContext::contextWithConfigurationMerchant(
            0, vtest::makeScriptMerchant("store", pf::Value::dictionary({{"lumora-client-enabled", true}})));
        ASSERT_TRUE(context);
        // One list takes all three callbacks, so a test sees the order and the number of calls as
        // well as their kind. The later snippets rely on the globals `s` and `outcomes` made here.
        ASSERT_TRUE(run("var outcomes = []; var s = new lmrs.SignIn();"
                        "s.onAuthenticationSucceeded = function() { outcomes.push('succeeded'); };"
                        "s.onAuthenticationFailed = function() { outcomes.push('failed'); };"
                        "s.onAuthenticationCancelled = function() { outcomes.push('cancelled'); };"));
    }
    void TearDown() override {
        bool destroyed = false;
        // Destruction reports back through a callback that writes to a local variable, so the wait
        // must come before this method returns. It also needs the UI harness and therefore
        // precedes the base TearDown.
        context->destroy([&] { destroyed = true; });
        EXPECT_TRUE(waitFor([&] { return destroyed; }));
        SignInScreenTest::TearDown();
        // The store's manager goes with the test, so a later store page asks for no sign-in.
        GXAuthenticationManager::unregisterManagerForTesting(storeManager->accountType().get());
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
    }

    // The stand-in's and the script's answers arrive in real time while the harness's clock stands.
    bool waitFor(const std::function<bool()>& done) {
        // Makes up to 5000 rounds of at least one millisecond, so a condition that stays false
        // costs five seconds or more. The condition is evaluated again after the loop, once the UI
        // is idle, so it must be repeatable and must still hold then.
        for (int i = 0; i < 5000 && !done(); ++i) {
            ui().runUntilIdle();
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ui().runUntilIdle();
        return done();
    }
    // True only if the script finished in time and without an error. The result is stored before
    // `done`, so a waiter that sees `done` also sees the right result, whichever thread runs the
    // handler.
    bool run(const std::string& script) {
        std::atomic<bool> done{false}, succeeded{false};
        context->evaluateScriptSourceURLCompletionHandler(script, "test.js", [&](bool ok) {
            succeeded = ok;
            done = true;
        });
        return waitFor([&] { return done.load(); }) && succeeded;
    }
    std::string json(const std::string& expression) { return vtest::scriptJSON(context, expression); }
    // Shows the sign-in and waits until the stack has settled on what it brought up.
    void show() {
        // A failed ASSERT here leaves only this helper, not the test, which is why callers check
        // for the authenticator straight afterwards.
        ASSERT_TRUE(run("s.show();"));
        ui().runUntilIdle();
        ui().advance(0.02);
    }
    // Null when the top screen is no authentication screen or carries another kind of
    // authenticator, so the tests also use it to ask whether the sign-in is up. The pointer is not
    // owned; ask again after a wait instead of keeping it.
    VQLumoraStoreAuthenticator* shownAuthenticator() {
        auto* screen = dynamic_cast<GXAuthenticationController*>(ui().stack().peekController());
        return screen ? dynamic_cast<VQLumoraStoreAuthenticator*>(screen->authenticator().get()) : nullptr;
    }
    bool stackHoldsTheStandIn() {
        for (const auto& info : ui().controllerStack())
            if (info.className.find("KRXJSLumoraSignInControl") != std::string::npos) return true;
        return false;
    }

    // Must stay declared before the verifier, which is built from this store's certificate path;
    // members are initialised in the order of declaration.
    vtest::FakeStore store;
    vtest::TestBagVerifier verifier{store.caPath()};
    pf::Ref<VQLumoraStoreAuthenticationManager> storeManager;
    pf::Ref<KRXJSContext> context;
};

}  // namespace

TEST_F(KRXJSLumoraSignInTest, TheScriptsScopeGoesToTheStoresSignInAndBadScopesThrow) {
    struct Case {
        const char* scope;  // what the script assigns; null for nothing
        uint32_t handedOver;  // 0: refused
        const char* message;
    };
    // Scope texts are script source, so `'basic'` with its quotes is a string while `3` stays a
    // number and meets the type check. No scope at all counts as basic, and the capital T in
    // `'Transaction'` is enough for a refusal.
    const Case cases[] = {
        {nullptr, kVQLumoraStoreScopeBasic, ""},
        {"'basic'", kVQLumoraStoreScopeBasic, ""},
        {"'transaction'", kVQLumoraStoreScopeTransaction, ""},
        {"'Transaction'", 0, "SignIn.show: scope should be one of \"basic\" or \"transaction\", got Transaction"},
        {"3", 0, "SignIn.show: scope should be a string, got a integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope ? c.scope : "none");
        ASSERT_TRUE(run(std::string("var t = new lmrs.SignIn();") + (c.scope ? std::string("t.scope = ") + c.scope + ";" : "") +
                        "var message = ''; try { t.show(); } catch (e) { message = e.message; }"));
        ui().runUntilIdle();
        ui().advance(0.02);
        // The comparison runs inside the script, with the expected text turned into a literal by
        // the value's description, so the quotation marks within a message need no escaping by
        // hand.
        EXPECT_EQ(json("message === " + pf::Value(std::string(c.message)).description()), "true") << json("message");
        if (c.handedOver) {
            VQLumoraStoreAuthenticator* authenticator = shownAuthenticator();
            ASSERT_TRUE(authenticator) << "no store sign-in came up";
            EXPECT_EQ(authenticator->scope(), c.handedOver);
            // Menu closes the sign-in before the next round; otherwise a later refused case would
            // still find this one on top.
            ui().press(kGXRemoteMenuButton);
            ASSERT_TRUE(waitFor([&] { return !shownAuthenticator(); }));
        } else {
            EXPECT_FALSE(shownAuthenticator()) << "a refused show brought up a sign-in";
        }
        EXPECT_FALSE(stackHoldsTheStandIn());
    }
    EXPECT_EQ(json("(function() { try { new lmrs.SignIn(1); } catch (e) { return e.message; } })()"),
              "\"SignIn constructor expected 0 arguments, got 1\"");
}

TEST_F(KRXJSLumoraSignInTest, CancellingTellsOnlyTheCancelCallback) {
    show();
    ASSERT_TRUE(shownAuthenticator());
    ui().press(kGXRemoteMenuButton);
    ASSERT_TRUE(waitFor([&] { return json("outcomes.length") == "1"; }));
    // Another script run gives a second callback time to arrive, so the exact comparison below can
    // catch it.
    ASSERT_TRUE(run("var marker = 1;"));
    EXPECT_EQ(json("outcomes"), "[\"cancelled\"]");
    EXPECT_FALSE(stackHoldsTheStandIn());
}

TEST_F(KRXJSLumoraSignInTest, TheManagersOutcomeDecidesBetweenSuccessAndFailure) {
    show();
    ASSERT_TRUE(shownAuthenticator());
    // Holding a reference keeps the authenticator alive while the manager is told directly that it
    // failed, without any typing or store traffic.
    pf::Ref<GXAuthenticator> held = storeManager->selectAuthenticator(nullptr);
    // A sign-in that ended without an authenticated store account is a failure.
    storeManager->_authenticationFailedForAuthenticator(held.get());
    ASSERT_TRUE(waitFor([&] { return json("outcomes.length") == "1"; }));
    EXPECT_EQ(json("outcomes"), "[\"failed\"]");
    // The reported failure leaves the sign-in on screen, so it is closed by hand. The list is
    // emptied afterwards so that the old entries do not mix with those of the second show.
    ui().press(kGXRemoteMenuButton);
    ASSERT_TRUE(waitFor([&] { return !shownAuthenticator(); }));
    ASSERT_TRUE(run("outcomes = [];"));

    // An account signed in earlier in this run: the sign-in goes through without a question, the
    // stand-in comes back in the sign-in's place and takes itself off.
    auto record = QVAccountStore::defaultStore()->accountWithName("alice");
    record->setUniqueIdentifier(1001);
    record->setPasswordSet(true);
    ASSERT_TRUE(record->setPassword(std::string("secret")));
    QVAccountStore::defaultStore()->setActiveAccount(record);
    record->setStrongTokenValid(true);
    const size_t before = ui().controllerStack().size();
    show();
    ASSERT_TRUE(waitFor([&] { return !shownAuthenticator() && json("outcomes.indexOf('succeeded') >= 0") == "true"; }))
        << json("outcomes");
    EXPECT_FALSE(stackHoldsTheStandIn());
    EXPECT_EQ(ui().controllerStack().size(), before);
}

TEST_F(KRXJSLumoraSignInTest, AWrongPasswordTypedOnTheStoresSignInIsTheScriptsFailure) {
    // "OK" on the refusal asks again; Menu then gives up.
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    show();
    ASSERT_TRUE(shownAuthenticator());
    enter("alice");
    enter("wrong");
    ASSERT_TRUE(waitFor([&] { return store.requestsTo("/authenticate").size() == 1u; }));
    ASSERT_TRUE(waitFor([&] { return json("outcomes.length") == "1"; }));
    ui().advance(0.02);
    EXPECT_EQ(json("outcomes"), "[\"failed\"]");
    ui().press(kGXRemoteMenuButton);
    // One show can report twice: the refused password gives `failed` while the sign-in stays up,
    // and leaving it with Menu then adds `cancelled`.
    ASSERT_TRUE(waitFor([&] { return !shownAuthenticator() && json("outcomes.length") == "2"; })) << json("outcomes");
    EXPECT_EQ(json("outcomes"), "[\"failed\",\"cancelled\"]");
    EXPECT_FALSE(stackHoldsTheStandIn());
}
