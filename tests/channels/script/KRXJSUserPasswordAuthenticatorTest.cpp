/*
 * Signs an account in through a channel's script and checks which authentication notification and
 * error come out. `channel` builds a merchant and starts its application when a script is given,
 * `begin` has an authentication manager create the authenticator and starts the sign-in, and
 * `finish` waits for the outcome. The constructor's observers append notification names to
 * `outcomes`, which `finish` and the timeout test read. `begin` empties that list, so one sign-in
 * has to be finished before the next begins.
 */
#include "channels/script/KRXJSUserPasswordAuthenticator.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXUserPasswordAccount.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/ManualClockScope.h"

using namespace vtest;

namespace {

// A channel whose script decides its sign-in, with its application running from a script served
// over https, and an account of its own type signed in through the authenticator.
class KRXJSUserPasswordAuthenticatorTest : public testing::Test {
protected:
    KRXJSUserPasswordAuthenticatorTest() {
        KRXLogEnableComponent(kKRXJSLogComponent);
        KRXInstallScriptNetworking();
        (void)stackScope.stack();
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), type.get());
        accounts->setupAccounts();
        // A null object means the observer hears these names from whichever object posts them, so
        // the test need not know the sender.
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                                 GXAccountAuthenticationCancelledNotification})
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) { outcomes.push_back(n->name()); }));
    }
    // The observer blocks capture `this`, so they are removed before the members they write to go
    // away. Each application is torn down while its merchant is still held by `merchants`.
    ~KRXJSUserPasswordAuthenticatorTest() override {
        for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        for (auto& m : merchants) m->_tearDownApp();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    }

    // The channel, started with the script when there is one.
    pf::Ref<KRXFeedMerchant> channel(const std::optional<std::string>& script) {
        pf::Value bag = pf::Value::dictionary({{"merchant", "js-demo"}, {"menu-title", "Demo"}, {"root-url", "https://channel.test/root.xml"},
                                               {"auth-type", "js"}});
        if (script) {
            // The file name uses the count before this merchant is added: the first channel gets
            // "/app0.js", the second "/app1.js". The URL put in the bag is built from the same
            // count, so the `push_back` has to stay below both. The empty `onAppEntry` comes
            // first, which lets a test's script replace it.
            servers.serve("/app" + std::to_string(merchants.size()) + ".js", 200, "krx.onAppEntry = function() {};" + *script);
            bag.setObjectForKey(servers.https("/app" + std::to_string(merchants.size()) + ".js"), "javascript-url");
        }
        auto m = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(std::move(bag), false)));
        merchants.push_back(m);
        if (script) {
            bool done = false, success = false;
            // The completion writes to locals by reference, so the function must not return before
            // it has run; the wait below sees to that.
            m->startApplicationWithPreflightScriptCompletion(std::nullopt, [&](bool s, bool, bool) {
                success = s;
                done = true;
            });
            EXPECT_TRUE(runMainUntil([&] { return done; }));
            EXPECT_TRUE(success);
        }
        return m;
    }
    // Signs "demo" in with the password through the channel's authenticator; the outcome and the
    // error the account was left with.
    struct Outcome {
        std::string notification;
        pf::Ref<pf::Error> error;
    };
    // The manager makes the authenticator through the block, which ties it to this merchant. User
    // and password have to be set before `authenticate`, because the script is handed them as
    // arguments. Returns null, after a recorded failure, when the manager yields another kind of
    // authenticator.
    pf::Ref<KRXJSUserPasswordAuthenticator> begin(const pf::Ref<KRXFeedMerchant>& m, const std::string& password) {
        auto manager = pf::make<GXDefaultAuthenticationManager>(
            type,
            [m](const pf::Ref<GXAccount>& account) -> pf::Ref<GXAuthenticator> {
                return KRXJSUserPasswordAuthenticator::initWithAccountMerchant(account, m);
            },
            accounts);
        // Holding the manager in the fixture keeps it alive after this function returns, while the
        // sign-in is still under way.
        managers.push_back(manager);
        auto authenticator = pf::dynamicCast<KRXJSUserPasswordAuthenticator>(manager->selectAuthenticator(nullptr));
        EXPECT_TRUE(authenticator);
        if (!authenticator) return nullptr;
        authenticator->setUser("demo");
        authenticator->setPassword(password);
        // Cleared right before the start, so that `finish` cannot take an earlier sign-in's
        // notification for this one.
        outcomes.clear();
        authenticator->authenticate();
        return authenticator;
    }
    // Reports the first notification since `begin`; later ones stay in `outcomes` for a test to
    // check. The error is read from the account's session value, and is null when there is none or
    // when the value is no `pf::Error`.
    Outcome finish(const pf::Ref<KRXJSUserPasswordAuthenticator>& authenticator) {
        EXPECT_TRUE(runMainUntil([&] { return !outcomes.empty(); }));
        Outcome outcome;
        if (!outcomes.empty()) outcome.notification = outcomes.front();
        outcome.error = pf::dynamicCast<pf::Error>(authenticator->account()->sessionValueForKey(GXAccountAuthenticationError).objectValue());
        return outcome;
    }

    TestRoot root;
    // Built from `root`, so it has to be declared after it.
    ScriptServers servers{root};
    LogCapture log{kKRXJSLogComponent};
    MainStackScope stackScope;
    pf::Ref<GXAccountType> type = GXAccountType::initWithString("com.example.js-channel");
    // An instance of its own, so the class registered for the test's type stays out of a shared
    // manager.
    pf::Ref<GXAccountManager> accounts = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
    std::vector<pf::Ref<GXDefaultAuthenticationManager>> managers;
    std::vector<pf::Ref<KRXFeedMerchant>> merchants;
    std::vector<pf::Ref<pf::Object>> tokens;
    std::vector<std::string> outcomes;
};

}  // namespace

TEST_F(KRXJSUserPasswordAuthenticatorTest, TheScriptsAnswerBecomesTheSignInsOutcome) {
    const std::string script =
        "krx.onAuthenticate = function(user, password, callback) {"
        "  if (password == 'demo') callback.success();"
        "  else if (password == 'quiet') callback.failure();"
        "  else if (password == 'throw') throw new Error('x');"
        "  else callback.failure('bad');"
        "};";
    // One running application serves all four sign-ins; the password alone picks the branch in the
    // script.
    auto m = channel(script);
    struct Case {
        const char* password;
        const char* notification;
        const char* description;  // of the error left on the account; null for none
    };
    const Case cases[] = {
        {"demo", GXAccountAuthenticationSucceededNotification, nullptr},
        {"wrong", GXAccountAuthenticationFailedNotification, "bad"},
        {"quiet", GXAccountAuthenticationFailedNotification, nullptr},
        {"throw", GXAccountAuthenticationFailedNotification, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        auto authenticator = begin(m, c.password);
        ASSERT_TRUE(authenticator);
        Outcome outcome = finish(authenticator);
        EXPECT_EQ(outcome.notification, c.notification);
        // Only `callback.failure('bad')` carries a text, and that text becomes the description of
        // an error in the script domain with code 0. A failure without a text and a thrown
        // exception may leave some other error, but not one from that domain.
        if (c.description) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), "com.zelto.vimmera.js.auth");
            EXPECT_EQ(outcome.error->code(), 0);
            EXPECT_EQ(outcome.error->localizedDescription(), c.description);
        } else if (outcome.error) {
            EXPECT_NE(outcome.error->domain(), "com.zelto.vimmera.js.auth");
        }
    }
}

TEST_F(KRXJSUserPasswordAuthenticatorTest, WithoutAScriptToAskTheSignInFailsWithoutAnError) {
    struct Case {
        const char* name;
        std::optional<std::string> script;  // none: the application never started
    };
    // The first channel has no application at all. The second runs one that defines no handler, so
    // the lookup of `krx.onAuthenticate` finds nothing. Both must end in the failed notification
    // and not leave the sign-in waiting.
    const Case cases[] = {
        {"no application", std::nullopt},
        {"no krx.onAuthenticate", std::string("var nothing = 0;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto authenticator = begin(channel(c.script), "demo");
        ASSERT_TRUE(authenticator);
        Outcome outcome = finish(authenticator);
        EXPECT_EQ(outcome.notification, GXAccountAuthenticationFailedNotification);
        if (outcome.error) {
            EXPECT_NE(outcome.error->domain(), "com.zelto.vimmera.js.auth");
        }
    }
    // Without an account and a merchant there is no authenticator to hand out.
    EXPECT_FALSE(KRXJSUserPasswordAuthenticator::initWithAccountMerchant(nullptr, nullptr));
}

TEST_F(KRXJSUserPasswordAuthenticatorTest, AScriptThatNeverAnswersFailsAfterAMinuteAndALateAnswerIsDropped) {
    // In place before the sign-in starts, so the test decides how much time passes and need not
    // wait a real minute.
    ManualClockScope clock;
    auto m = channel(std::string("var kept = null; krx.onAuthenticate = function(u, p, callback) { kept = callback; };"));
    auto authenticator = begin(m, "demo");
    ASSERT_TRUE(authenticator);
    // Waits until the script really holds the callback. Otherwise the failure could come from a
    // script that was never asked, and `kept.success()` further down would have nothing to call.
    ASSERT_TRUE(runMainUntil([&] { return scriptJSON(m->javaScriptContext(), "kept !== null") == "true"; }));
    // One second short of the limit: 59 must bring no outcome, and the one second added below
    // makes 60 and must bring the failure.
    clock.advance(59);
    // Nothing yet: a marker through the main queue lets anything due run first.
    bool marked = false;
    pf::DispatchQueue::main()->async([&] { marked = true; });
    ASSERT_TRUE(runMainUntil([&] { return marked; }));
    EXPECT_TRUE(outcomes.empty());
    clock.advance(1);
    Outcome outcome = finish(authenticator);
    EXPECT_EQ(outcome.notification, GXAccountAuthenticationFailedNotification);
    // The late success changes nothing, and the account may sign in again.
    ASSERT_TRUE(runMainUntil([&] { return scriptJSON(m->javaScriptContext(), "(function() { try { kept.success(); } catch (e) {} return true; })()") == "true"; }));
    // A second trip through the main queue gives an outcome set off by the late answer time to be
    // recorded before the list is compared.
    bool settled = false;
    pf::DispatchQueue::main()->async([&] { settled = true; });
    ASSERT_TRUE(runMainUntil([&] { return settled; }));
    // Comparing the whole list, and not just its first entry, is what shows that no success
    // followed the failure.
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationFailedNotification});
    EXPECT_FALSE(authenticator->isAuthenticating());
}
