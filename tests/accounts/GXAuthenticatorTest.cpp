#include "accounts/GXAuthenticator.h"

#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXRetailModeAuthenticationController.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "accounts/GXUserPasswordAuthenticator.h"
#include "accounts/GXUserPasswordCollectingAuthenticator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/accounts/AccountsTestSupport.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "tests/ui/doubles/RecordingController.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <atomic>
#include <filesystem>
#include <optional>

namespace {

enum class Script { SucceedAtOnce, SucceedOnQueue, FailRejected, FailNetwork, Never };

// Where SucceedOnQueue requests end: one serial queue, so a test can wait for it.
pf::Ref<pf::DispatchQueue> requestQueue() {
    static pf::Ref<pf::DispatchQueue> queue = pf::DispatchQueue::serial("test.sign-in-requests");
    return queue;
}

// A service authenticator whose request ends as its script says, and which notes what each
// request saw.
class ScriptedAuthenticator final : public GXUserPasswordAuthenticator {
public:
    ScriptedAuthenticator(pf::Ref<GXAccount> account, Script script)
        : GXUserPasswordAuthenticator(std::move(account)), script(script) {}

    Script script;
    bool withScreen = false;
    std::atomic<int> requests{0};
    std::atomic<int> cleanups{0};
    std::optional<std::string> passwordSent;

protected:
    void _sendAuthenticationRequest() override {
        ++requests;
        passwordSent = password();
        pf::Ref<ScriptedAuthenticator> self(this);
        switch (script) {
        case Script::SucceedAtOnce:
            _handleAuthenticationSucceeded();
            break;
        case Script::SucceedOnQueue:
            requestQueue()->async([self] { self->_handleAuthenticationSucceeded(); });
            break;
        case Script::FailRejected:
            _handleAuthenticationFailedWithError(pf::make<pf::Error>(
                "test.service", 401, pf::Value::dictionary({{GXAuthenticationCredentialsRejected, true}})));
            break;
        case Script::FailNetwork:
            _handleAuthenticationFailedWithError(pf::make<pf::Error>("test.service", -1001));
            break;
        case Script::Never:
            break;
        }
    }
    void _cleanupAuthentication() override { ++cleanups; }
    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override {
        if (!withScreen) return nullptr;
        return pf::make<GXAuthenticationController>(pf::IRef<GXAuthenticatorInterface>(pf::Ref<GXAuthenticator>(this)));
    }
};

class Resources final : public pf::Object, public GXAuthenticationResources {
public:
    std::optional<pf::Value> valueForKey(const std::string& key) const override {
        if (key == "errorResolutionTitle") return pf::Value("Sign in again");
        if (key == "none") return pf::Value();
        return std::nullopt;
    }
};

class Screen final : public GXAuthenticationController {
public:
    std::vector<std::string> heard;
    void authenticationSucceeded(bool set) override {
        heard.push_back(set ? "succeeded set" : "succeeded");
        GXAuthenticationController::authenticationSucceeded(set);
    }
    void authenticationFailed(const pf::Ref<pf::Error>& error) override {
        heard.push_back("failed");
        GXAuthenticationController::authenticationFailed(error);
    }
    void authenticationCancelled(const pf::Ref<pf::Error>& error) override {
        heard.push_back("cancelled");
        GXAuthenticationController::authenticationCancelled(error);
    }
};

class AuthenticatorTest : public vtest::AccountsTest {
protected:
    AuthenticatorTest() {
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                                 GXAccountAuthenticationCancelledNotification}) {
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) { outcomes.push_back(n->name()); }));
        }
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            kGXAuthenticationManagerAccountActivityNotification, nullptr, nullptr, [this](pf::Notification* n) {
                activities.push_back(n->userInfo()[kGXAuthenticationManagerAccountActivityKey].intValue());
            }));
        authManager = pf::make<GXDefaultAuthenticationManager>(
            channel, [this](const pf::Ref<GXAccount>& account) {
                made.push_back(pf::make<ScriptedAuthenticator>(account, script));
                return pf::Ref<GXAuthenticator>(made.back());
            },
            manager);
    }
    ~AuthenticatorTest() override {
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        // Some cases install start-up's lookup, registrar or presenter; none outlives its case.
        GXAuthenticationManager::uninstallStartupServiceForTesting();
    }

    // Runs the main loop until the queued deliveries (and work from the pool) have come back.
    void turn() {
        for (int i = 0; i < 5; ++i) {
            pf::RunLoop::current()->runOnce(0);
            requestQueue()->sync([] {});
        }
    }

    pf::Ref<ScriptedAuthenticator> authenticatorFor(GXAccount* account) {
        return pf::dynamicCast<ScriptedAuthenticator>(authManager->selectAuthenticator(account));
    }
    // anna, preferred, signed in before and so set up with a stored password.
    pf::Ref<GXUserPasswordAccount> setUpAnna() {
        pf::Ref<GXUserPasswordAccount> anna = managedAnna();
        anna->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
        anna->markAccountOptionsAsSet();
        manager->markAsPreferredAccount(anna.get());
        return anna;
    }

    Script script = Script::SucceedAtOnce;
    std::vector<pf::Ref<ScriptedAuthenticator>> made;
    std::vector<std::string> outcomes;
    std::vector<int64_t> activities;
    pf::Ref<GXDefaultAuthenticationManager> authManager;
};

TEST_F(AuthenticatorTest, WithoutPhysicalNetworkTheAttemptIsCancelledBeforeAnyRequest) {
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(anna.get());
    authenticator->authenticate();
    turn();
    EXPECT_EQ(authenticator->requests, 0);
    EXPECT_FALSE(anna->lockedForAuthenticator());
    EXPECT_FALSE(authenticator->isAuthenticating());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    EXPECT_EQ(activities, std::vector<int64_t>{2});
    auto error = anna->sessionValueForKey(GXAccountAuthenticationError).objectValueAs<pf::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "com.zelto.vimmera.authentication");
    EXPECT_EQ(error->code(), 0);
}

TEST_F(AuthenticatorTest, AnAttemptEndedAtOnceEndsAfterTheLoopTurnsAndASecondOneRuns) {
    for (Script each : {Script::SucceedAtOnce, Script::SucceedOnQueue}) {
        SCOPED_TRACE(int(each));
        script = each;
        pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
        pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(anna.get());
        authenticator->authenticate();
        authenticator->authenticate();  // queued behind the first, which is still under way then
        turn();
        EXPECT_FALSE(authenticator->isAuthenticating());
        EXPECT_FALSE(anna->lockedForAuthenticator());
        int afterFirst = authenticator->requests;
        EXPECT_GE(afterFirst, 1);
        authenticator->authenticate();
        turn();
        EXPECT_EQ(authenticator->requests, afterFirst + 1);
        manager->removeAccount(anna.get());
    }
}

TEST_F(AuthenticatorTest, WhileAnAttemptRunsAnotherAuthenticateDoesNothing) {
    script = Script::Never;
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(setUpAnna().get());
    authenticator->authenticate();
    turn();
    EXPECT_TRUE(authenticator->isAuthenticating());
    EXPECT_TRUE(authenticator->account()->lockedForAuthenticator());
    authenticator->authenticate();
    turn();
    EXPECT_EQ(authenticator->requests, 1);
}

TEST_F(AuthenticatorTest, ActivityFollowsFirstSecondSignInAndCancel) {
    pf::Ref<GXUserPasswordAccount> anna = managedAnna();
    manager->markAsPreferredAccount(anna.get());
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(anna.get());

    authenticator->authenticate();
    turn();
    EXPECT_TRUE(anna->accountOptionsSet());
    EXPECT_TRUE(anna->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue());
    EXPECT_FALSE(anna->sessionValueForKey(GXAccountAuthenticationAccountOptionsPreviouslySet).boolValue(true));

    authenticator = authenticatorFor(anna.get());  // the first was dropped at its end
    authenticator->authenticate();
    turn();
    EXPECT_TRUE(anna->sessionValueForKey(GXAccountAuthenticationAccountOptionsPreviouslySet).boolValue());

    authenticator = authenticatorFor(anna.get());
    authenticator->script = Script::Never;
    authenticator->authenticate();
    turn();
    authenticator->_handleAuthenticationCancelledWithError(nullptr);
    turn();

    EXPECT_EQ(activities, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(outcomes, (std::vector<std::string>{GXAccountAuthenticationSucceededNotification,
                                                  GXAccountAuthenticationSucceededNotification,
                                                  GXAccountAuthenticationCancelledNotification}));
}

TEST_F(AuthenticatorTest, RejectedCredentialsResetASetUpAccountAndAskForResolution) {
    std::vector<std::string> resolutions;
    GXAuthenticator::setErrorResolutionPresenter(
        [&](GXAccount& account, const std::string& title, const std::string& instructions) {
            resolutions.push_back(account.accountName() + "|" + title + "|" + instructions);
        });
    script = Script::FailRejected;
    pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(anna.get());
    authenticator->authenticate();
    turn();

    EXPECT_FALSE(anna->password());
    EXPECT_FALSE(anna->accountOptionsSet());
    EXPECT_TRUE(authenticator->failedOnce());
    EXPECT_TRUE(anna->metadataValueForKey(GXAccountHasResolutionError).boolValue());
    EXPECT_EQ(activities, std::vector<int64_t>{1});
    EXPECT_EQ(resolutions, std::vector<std::string>{
                               "anna|" + GXLocalizedString("AccountAuthentictionErrorResolutionTitle") + "|" +
                               GXLocalizedString("AccountAuthentictionErrorResolutionInstructions")});

    // The resources' own title wins over the framework text; a new authenticator starts failed.
    authenticator = authenticatorFor(nullptr);
    EXPECT_TRUE(authenticator->failedOnce());
    authenticator->setResources(pf::IRef<GXAuthenticationResources>(pf::make<Resources>()));
    anna->setPassword("pw");
    anna->markAccountOptionsAsSet();
    resolutions.clear();
    authenticator->authenticate();
    turn();
    ASSERT_EQ(resolutions.size(), 1u);
    EXPECT_EQ(resolutions[0].rfind("anna|" + GXLocalizedString("Sign in again") + "|", 0), 0u);
}

TEST_F(AuthenticatorTest, OtherFailuresLeaveTheAccountAsItWas) {
    bool resolutionShown = false;
    GXAuthenticator::setErrorResolutionPresenter(
        [&](GXAccount&, const std::string&, const std::string&) { resolutionShown = true; });
    script = Script::FailNetwork;
    pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(anna.get());
    authenticator->authenticate();
    turn();
    EXPECT_EQ(anna->password(), "pw");
    EXPECT_TRUE(anna->accountOptionsSet());
    EXPECT_FALSE(authenticator->failedOnce());
    EXPECT_TRUE(anna->metadataValueForKey(GXAccountHasResolutionError).isNull());
    EXPECT_TRUE(activities.empty());
    EXPECT_FALSE(resolutionShown);
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationFailedNotification});
}

TEST_F(AuthenticatorTest, RejectedCredentialsOfAnAccountNeverSetUpAreNotABadAccount) {
    script = Script::FailRejected;
    pf::Ref<GXUserPasswordAccount> anna = managedAnna();
    manager->markAsPreferredAccount(anna.get());
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(anna.get());
    authenticator->authenticate();
    turn();
    EXPECT_TRUE(authenticator->failedOnce());
    EXPECT_TRUE(anna->metadataValueForKey(GXAccountHasResolutionError).isNull());
    EXPECT_TRUE(activities.empty());
}

TEST_F(AuthenticatorTest, EachAttemptHasOneOutcome) {
    script = Script::Never;
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(setUpAnna().get());
    authenticator->authenticate();
    turn();
    authenticator->_handleAuthenticationCancelledWithError(nullptr);
    authenticator->_handleAuthenticationSucceeded();
    authenticator->_handleAuthenticationFailedWithError(pf::make<pf::Error>("test.service", 1));
    turn();
    authenticator->_handleAuthenticationSucceeded();  // long after the cancel
    turn();
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    EXPECT_EQ(activities, std::vector<int64_t>{2});
}

TEST_F(AuthenticatorTest, AScreenPoppedBeforeAResultTurnsTheAttemptIntoACancel) {
    script = Script::Never;
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(setUpAnna().get());
    auto screen = pf::make<Screen>();
    authenticator->setAuthenticationController(screen.get());
    authenticator->authenticate();
    turn();
    screen->wasPoppedBlock()(*screen);
    turn();
    EXPECT_EQ(screen->heard, std::vector<std::string>{});  // gone from the screen's point of view
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    EXPECT_EQ(activities, std::vector<int64_t>{2});
    EXPECT_FALSE(authManager->_authenticator());  // finalised and dropped
    authenticator->_handleAuthenticationSucceeded();
    turn();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(AuthenticatorTest, AScreenHearsTheOutcomeAndAPopAfterItFinalises) {
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(setUpAnna().get());
    auto screen = pf::make<Screen>();
    authenticator->setAuthenticationController(screen.get());
    authenticator->authenticate();
    turn();
    EXPECT_EQ(screen->heard, std::vector<std::string>{"succeeded set"});
    EXPECT_TRUE(authManager->_authenticator());
    screen->wasPoppedBlock()(*screen);
    EXPECT_FALSE(authManager->_authenticator());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});

    // A screen replaced by another no longer reports its pop.
    auto first = pf::make<Screen>();
    auto second = pf::make<Screen>();
    authenticator->setAuthenticationController(first.get());
    authenticator->setAuthenticationController(second.get());
    EXPECT_FALSE(first->wasPoppedBlock());
}

TEST_F(AuthenticatorTest, PasswordDecorationIsSentButNeverStored) {
    pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(anna.get());
    authenticator->setPasswordDecoration("123456");
    std::optional<std::string> stored;
    EXPECT_FALSE(authenticator->requiresPassword(&stored));
    EXPECT_EQ(stored, "pw123456");
    authenticator->authenticate();
    turn();
    EXPECT_EQ(authenticator->passwordSent, "pw123456");
    EXPECT_EQ(anna->password(), "pw");
    EXPECT_FALSE(authenticator->passwordDecoration());
    EXPECT_EQ(authenticator->password(), "pw");

    anna->resetAccountOptions();
    stored = "left over";
    EXPECT_TRUE(authenticator->requiresPassword(&stored));
    EXPECT_FALSE(stored);
}

TEST_F(AuthenticatorTest, RequiresUserByAccountState) {
    struct Case {
        const char* name;
        bool optionsSet;
        bool everAuthenticated;
        pf::Value nameEditable;
        bool userPassword;
        bool collecting;
    };
    const Case cases[] = {
        {"never signed in", false, false, pf::Value(), true, true},
        {"signed in, options reset", false, true, pf::Value(), false, true},
        {"set up", true, true, pf::Value(), false, false},
        {"name fixed", false, false, pf::Value(false), true, false},
        {"name editable", false, false, pf::Value(true), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto account = pf::make<GXUserPasswordAccount>("anna");
        if (c.optionsSet) account->markAccountOptionsAsSet();
        if (c.everAuthenticated) account->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
        account->setMetadataValueForKey(c.nameEditable, GXAccountAccountNameEditable);
        std::string user;
        EXPECT_EQ(pf::make<ScriptedAuthenticator>(account, script)->requiresUser(&user), c.userPassword);
        EXPECT_EQ(user, "anna");
        EXPECT_EQ(pf::make<GXUserPasswordCollectingAuthenticator>(account)->requiresUser(&user), c.collecting);
    }
}

TEST_F(AuthenticatorTest, CollectingAuthenticatorSignsInWithoutARequest) {
    auto account = pf::dynamicCast<GXUserPasswordAccount>(manager->accountWithNameOfTypeCreate("", channel.get(), true));
    auto collecting = pf::make<GXUserPasswordCollectingAuthenticator>(account);
    collecting->setUser("anna");
    collecting->setPassword("pw");
    collecting->authenticate();
    turn();
    EXPECT_EQ(account->accountName(), "anna");
    EXPECT_EQ(account->password(), "pw");
    EXPECT_TRUE(account->accountOptionsSet());
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
}

TEST_F(AuthenticatorTest, ResourcesAnswerTheirValueOrTheCallersDefault) {
    auto authenticator = pf::make<ScriptedAuthenticator>(nullptr, script);
    EXPECT_EQ(authenticator->resourceForKeyDefaultValue("errorResolutionTitle", "d").stringValue(), "d");
    authenticator->setResources(pf::IRef<GXAuthenticationResources>(pf::make<Resources>()));
    EXPECT_EQ(authenticator->resourceForKeyDefaultValue("errorResolutionTitle", "d").stringValue(), "Sign in again");
    EXPECT_EQ(authenticator->resourceForKeyDefaultValue("unknown", "d").stringValue(), "d");
    EXPECT_TRUE(authenticator->resourceForKeyDefaultValue("none", "d").isNull());
}

TEST_F(AuthenticatorTest, ManagerHoldsOneAuthenticatorPerAccount) {
    pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
    auto ben = manager->accountWithNameOfTypeCreate("ben", channel.get(), true);
    pf::Ref<GXAuthenticator> first = authManager->selectAuthenticator(nullptr);
    EXPECT_EQ(first->account().get(), anna.get());
    EXPECT_EQ(authManager->selectAuthenticator(anna.get()).get(), first.get());
    EXPECT_EQ(authManager->authenticatorWithAccount(anna.get()).get(),
              static_cast<GXAuthenticatorInterface*>(first.get()));
    pf::Ref<GXAuthenticator> second = authManager->selectAuthenticator(ben.get());
    EXPECT_NE(second.get(), first.get());
    EXPECT_FALSE(first->manager());
    EXPECT_EQ(second->manager().get(), authManager.get());
}

TEST_F(AuthenticatorTest, SigningInAnotherAccountReplacesTheCurrentOne) {
    pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
    auto ben = manager->accountWithNameOfTypeCreate("ben", channel.get(), true);
    pf::Ref<ScriptedAuthenticator> authenticator = authenticatorFor(ben.get());
    authenticator->authenticate();
    turn();
    EXPECT_EQ(authManager->currentAccount().get(), ben.get());
    EXPECT_FALSE(manager->isAccountManaged(anna.get()));
    EXPECT_EQ(activities, std::vector<int64_t>{0});
    ASSERT_EQ(made.size(), 2u);  // ben's, then one made for anna only to log her out
    EXPECT_EQ(made[1]->account().get(), anna.get());
    EXPECT_EQ(made[1]->cleanups, 1);
    EXPECT_FALSE(authManager->isChangingAccounts());

    // A result of an authenticator the manager no longer holds is not the manager's.
    activities.clear();
    authManager->_authenticationCancelledForAuthenticator(made[1].get());
    EXPECT_TRUE(activities.empty());
}

TEST_F(AuthenticatorTest, RemovingTheCurrentAccountClearsThePreferredOne) {
    pf::Ref<GXUserPasswordAccount> anna = setUpAnna();
    authManager->removeCurrentAccount();
    EXPECT_FALSE(authManager->currentAccount());
    EXPECT_FALSE(manager->isAccountManaged(anna.get()));
    EXPECT_EQ(activities, std::vector<int64_t>{0});
    authManager->removeCurrentAccount();
    EXPECT_EQ(activities.size(), 1u);
}

TEST_F(AuthenticatorTest, ANewAccountSignsInUnderTheEmptyName) {
    pf::Ref<GXAuthenticator> authenticator = authManager->authenticatorWithNewAccount();
    ASSERT_TRUE(authenticator->account());
    EXPECT_EQ(authenticator->account()->accountName(), "");
    EXPECT_EQ(authenticator->account()->type().get(), channel.get());
}

TEST_F(AuthenticatorTest, RegistryAnswersTheLatestManagerOfAType) {
    // The registry lasts for the process: a fresh type string for every run of the test.
    static int run = 0;
    auto type = GXAccountType::initWithString("com.example.registry" + std::to_string(++run));
    EXPECT_FALSE(GXAuthenticationManager::managerForAccountType(type.get()));
    auto creation = [](const pf::Ref<GXAccount>&) { return pf::Ref<GXAuthenticator>(); };
    auto first = pf::make<GXDefaultAuthenticationManager>(type, creation, manager);
    auto second = pf::make<GXDefaultAuthenticationManager>(type, creation, manager);
    GXAuthenticationManager::registerManager(first);
    GXAuthenticationManager::registerManager(second);
    EXPECT_EQ(GXAuthenticationManager::managerForAccountType(type.get()).get(), second.get());

    GXAuthenticationManager::installStartupService();
    EXPECT_EQ(GXAuthenticationManagerInterface::managerForAccountType(type.get()),
              static_cast<GXAuthenticationManagerInterface*>(second.get()));
    EXPECT_EQ(second->notificationObject(), second.get());
}

TEST_F(AuthenticatorTest, StartupRegistersManagersByClassName) {
    LogCapture systemLog{"system"};
    GXAuthenticationManager::installStartupService();
    GXAuthenticationManagerInterface* registrar = GXAuthenticationManagerInterface::shared();
    ASSERT_TRUE(registrar);
    // Names no class was registered under in this process (other tests install the real ones).
    const char* shellNames[] = {"AbsentLanshareManager", "AbsentStoreManager", "AbsentCloudManager",
                                "AbsentVideoServiceManager"};
    for (const char* name : shellNames) registrar->registerManager(name);
    for (const char* name : shellNames)
        EXPECT_TRUE(systemLog.contains(6, "system", std::string("authentication manager ") + name + ": no class"));
    EXPECT_EQ(systemLog.linesOf("system").size(), 4u);

    auto type = GXAccountType::initWithString("com.example.startup");
    pf::Ref<GXAccountManager> accounts = manager;
    GXAuthenticationManager::registerManagerClass("ExampleManager", [type, accounts] {
        return pf::Ref<GXAuthenticationManager>(pf::make<GXDefaultAuthenticationManager>(
            type, [](const pf::Ref<GXAccount>&) { return pf::Ref<GXAuthenticator>(); }, accounts));
    });
    registrar->registerManager("ExampleManager");
    pf::Ref<GXAuthenticationManager> registered = GXAuthenticationManager::managerForAccountType(type.get());
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->accountType().get(), type.get());
}

class SecureScreen final : public RecordingController, public GXSecureResource {
public:
    SecureScreen(pf::IRef<GXAuthenticatorInterface> authenticator, std::shared_ptr<std::vector<std::string>> log)
        : RecordingController("secure", std::move(log)), authenticator(std::move(authenticator)) {}
    pf::IRef<GXAuthenticatorInterface> authenticator;
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override { return authenticator; }
};

class SignInScreenTest : public AuthenticatorTest {
protected:
    SignInScreenTest() {
        fixture.stack->pushController(fixture.make("below"));
        authenticator = authenticatorFor(setUpAnna().get());
        authenticator->script = Script::Never;
        authenticator->withScreen = true;
        secure = pf::make<SecureScreen>(pf::IRef<GXAuthenticatorInterface>(pf::Ref<GXAuthenticator>(authenticator)),
                                        fixture.log);
        fixture.stack->pushController(secure);
        signIn = pf::dynamicCast<GXAuthenticationController>(pf::Ref<GXController>(fixture.stack->peekController()));
    }

    StackFixture fixture;
    pf::Ref<ScriptedAuthenticator> authenticator;
    pf::Ref<SecureScreen> secure;
    pf::Ref<GXAuthenticationController> signIn;
};

TEST_F(SignInScreenTest, ASuccessSwapsTheScreenForTheOneThatAsked) {
    ASSERT_TRUE(signIn);
    EXPECT_EQ(authenticator->authenticationController().get(), signIn.get());
    authenticator->authenticate();
    turn();
    authenticator->_handleAuthenticationSucceeded();
    turn();
    EXPECT_EQ(fixture.stack->peekController(), secure.get());
    EXPECT_EQ(fixture.stack->count(), 2u);
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    EXPECT_EQ(activities, std::vector<int64_t>{1});
    EXPECT_FALSE(authManager->_authenticator());  // finalised when the screen left
}

TEST_F(SignInScreenTest, AFailureRemovesTheScreenAndKeepsAnAlertOfTheError) {
    struct Case {
        const char* name;
        pf::Value info;
        std::string primary;
        std::string secondary;
    };
    const Case cases[] = {
        {"with reason",
         pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, "Wrong password"},
                                {PFLocalizedRecoverySuggestionErrorKey, "Try again"}}),
         "Wrong password", "Try again"},
        {"without reason", pf::Value(), GXLocalizedString("AccountAuthentictionFailureTitle"),
         GXLocalizedString("AccountAuthentictionFailureInstructions")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!signIn) {
            fixture.stack->pushController(secure);
            signIn = pf::dynamicCast<GXAuthenticationController>(pf::Ref<GXController>(fixture.stack->peekController()));
        }
        ASSERT_TRUE(signIn);
        pf::Ref<ScriptedAuthenticator> current = pf::dynamicCast<ScriptedAuthenticator>(
            pf::Ref<pf::Object>(signIn->authenticator().object()));
        current->authenticate();
        turn();
        current->_handleAuthenticationFailedWithError(pf::make<pf::Error>("test.service", 500, c.info));
        turn();
        EXPECT_EQ(fixture.stack->count(), 1u);
        auto alert = pf::dynamicCast<GXAlertController>(signIn->failureController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertType(), 3);
        EXPECT_EQ(alert->primaryText(), c.primary);
        EXPECT_EQ(alert->secondaryText(), c.secondary);
        signIn = nullptr;
    }
}

TEST_F(SignInScreenTest, RemovingTheScreenBeforeAResultCancelsTheAttempt) {
    ASSERT_TRUE(signIn);
    authenticator->authenticate();
    turn();
    fixture.stack->removeController(signIn);
    turn();
    EXPECT_EQ(fixture.stack->count(), 1u);
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    EXPECT_EQ(activities, std::vector<int64_t>{2});
    authenticator->_handleAuthenticationSucceeded();  // late
    turn();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(fixture.stack->count(), 1u);
}

TEST_F(SignInScreenTest, AScreenThatPopsWhenPushedRemovesItselfNotTheTop) {
    auto popping = pf::make<GXAuthenticationController>();
    popping->setShouldPopWhenPushed(true);
    fixture.stack->pushController(popping);
    auto above = fixture.make("above");
    fixture.stack->pushController(above);
    turn();
    EXPECT_EQ(fixture.stack->peekController(), above.get());
    EXPECT_EQ(fixture.stack->count(), 3u);  // below, the first sign-in screen, above
    EXPECT_FALSE(popping->stack());
}

TEST_F(SignInScreenTest, AStoreDemoBoxOnlySaysTheFeatureIsNotAvailable) {
    const std::string path = pf::boxPath(KRXDevice::kKRXDevicePath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{KRXDevice::kKRXDeviceStoreDemoModeKey, true}}),
                                            path, pf::PropertyListFormat::XML));
    // A set-up account signs in as anywhere else.
    EXPECT_FALSE(pf::dynamicCast<GXRetailModeAuthenticationController>(authenticator->makeAuthenticationController()));
    authenticator->account()->resetAccountOptions();
    pf::Ref<GXAuthenticationController> screen = authenticator->makeAuthenticationController();
    ASSERT_TRUE(pf::dynamicCast<GXRetailModeAuthenticationController>(screen));
    fixture.stack->pushController(screen);
    auto alert = pf::dynamicCast<GXAlertController>(pf::Ref<GXController>(fixture.stack->peekController()));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertType(), 3);
    EXPECT_EQ(alert->primaryText(), GXLocalizedString("FeatureNotAvailableInRetailMode"));
    EXPECT_FALSE(screen->stack());
}

}  // namespace
