/*
 * Tests the Duzuraz channel's account, sign-in, sign-in resources, root screen and coordinator
 * wiring against a recording facade that stands in for the service. An authenticator's requests
 * land in the recorder as strings; the test then plays the service by posting the matching
 * notification, and the fixture collects the succeeded or failed notification that follows. Work
 * passes through the main run loop, so a test pumps it until the expected call or outcome shows up
 * before it takes the next step. The shared facade, network availability, bundle path and
 * coordinator singleton belong to the whole process, so they are put back at the end of a test or
 * in the fixture's destructor.
 */
#include "Duzuraz/KRXCarrowAccount.h"
#include "Duzuraz/KRXCarrowAuthenticationResources.h"
#include "Duzuraz/KRXCarrowAuthenticator.h"
#include "Duzuraz/KRXCarrowController.h"
#include "Duzuraz/KRXCarrowMerchant.h"

#include "Duzuraz/DuzurazNotifications.h"
#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXImage.h"
#include "platform/services/NetworkUtilities.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "tests/Duzuraz/support/RecordingCarrowFacade.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/TestImages.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/textentry/SharedTypingHistory.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <gtest/gtest.h>

#include <thread>

namespace duzuraztest {
namespace {

// Derived tests share one recorder, one list of outcomes and at most one held channel. A test that
// runs several sign-ins has to clear the first two itself between them.
class CarrowAccountTest : public ::testing::Test {
protected:
    CarrowAccountTest() {
        KRXCarrowFacadeCalls::setShared(facade);
        // Forced, so that a sign-in does not depend on the network of the machine running the
        // tests.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        EXPECT_TRUE(pf::createDirectory(GXAccountManager::sharedInstance()->dataPath(), true));
        // Observed with no sender given, so the outcome of any account is recorded. The blocks
        // capture this fixture, which is why the destructor has to remove them.
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification})
            observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* notification) { outcomes.push_back(notification->name()); }));
    }
    // The order matters. The observers go first because their blocks write into outcomes; the
    // channel is torn down next; the drain then runs what is still queued on the main thread while
    // the recorder is still the shared facade. Only after that are the facade and the network
    // answers given back.
    ~CarrowAccountTest() override {
        for (const auto& observer : observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        if (channel) channel->_tearDownApp();
        drain();
        KRXCarrowFacadeCalls::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    }
    // Queues a marker on the main thread and pumps the loop until it has run, so work queued
    // earlier gets its turn first. Used where nothing is expected to happen and there is no
    // condition to wait for.
    static void drain() {
        bool drained = false;
        pf::RunLoop::performOnMainThread([&] { drained = true; });
        EXPECT_TRUE(vtest::runMainUntil([&] { return drained; }));
    }
    // Plays the service announcing a result. The other thread is joined, so the notification has
    // been posted by the time this returns, but its handling may still be queued on the main
    // thread; callers pump the loop before they look at the effect.
    static void post(const std::string& name, pf::Value userInfo, bool fromAnotherThread) {
        auto send = [&] { pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, userInfo); };
        if (fromAnotherThread) {
            std::thread(send).join();
        } else {
            send();
        }
    }
    // The user info of a failed request. The code and the description are what the sign-in test
    // later expects to find again in the account's error.
    static pf::Value failure(int64_t code) {
        return pf::Value::dictionary(
            {{DuzurazNotificationUserInfoError, pf::Error::withDescription("DuzurazErrorDomain", code, "The service says no")}});
    }
    // Builds a channel from a minimal vendor bag, with the given texts as its feed resources;
    // without an argument the channel has no texts of its own. The fixture holds the channel made
    // last, and that is the one its destructor tears down.
    pf::Ref<KRXCarrowMerchant> makeChannel(pf::Value resources = pf::Value::dictionary()) {
        channel = pf::make<KRXCarrowMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(
            pf::Value::dictionary({{"merchant", "duzuraz"}, {"feed-resources", resources}}), false)));
        return channel;
    }

    // Declared first, so it is built before the other members and destroyed after them: whatever
    // they still read or write while going away finds the test's root in place.
    vtest::TestRoot root;
    MainStackScope stackScope;
    std::shared_ptr<RecordingCarrowFacade> facade = std::make_shared<RecordingCarrowFacade>();
    std::vector<pf::Ref<pf::Object>> observers;
    std::vector<std::string> outcomes;
    pf::Ref<KRXCarrowMerchant> channel;
};

// Sign-in has two steps: ask whether a login is required, then log in unless the answer is no. The
// cases cover both answers, a reply without an answer, and a failure of each step.
TEST_F(CarrowAccountTest, SignInAsksWhetherItIsNeededThenSignsInWithTheTypedCredentials) {
    struct Case {
        const char* name;
        pf::Value required;  // the login-required result; null: its failure
        // Three states: nullopt means no sign-in request may be made, a null value means it is
        // made and fails, and a dictionary means it is made and succeeds.
        std::optional<pf::Value> login;  // the sign-in result, when one is made; null: its failure
        bool succeeds;
        int64_t code;
    };
    // An empty reply counts as required, so "no answer" still logs in. The failing steps use
    // different codes, 130 for the check and 140 for the login, so the error on the account tells
    // which step it came from.
    const Case cases[] = {
        {"not required", pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, 0}}), std::nullopt, true, 0},
        {"required", pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, 1}}), pf::Value::dictionary(), true, 0},
        {"no answer", pf::Value::dictionary(), pf::Value::dictionary(), true, 0},
        {"check failed", pf::Value(), std::nullopt, false, 130},
        {"sign-in failed", pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, true}}), pf::Value(), false, 140},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // n runs from 0 to 4, so "required" (1) and "check failed" (3) get their results from
        // another thread and the other three from the test's own.
        const bool elsewhere = n++ % 2 == 1;  // every other result from a thread of the service's
        // Recorder and outcomes are shared by all cases; without clearing, the counts of 1 awaited
        // below would include the calls of the case before.
        facade->clear();
        outcomes.clear();
        auto account = pf::make<KRXCarrowAccount>("ann@example.org");
        account->setPassword("pa55");
        auto authenticator = pf::make<KRXCarrowAuthenticator>(pf::Ref<GXAccount>(account));
        authenticator->authenticate();
        // The result is posted only once the question has been recorded, as the service can answer
        // only what it was asked.
        ASSERT_TRUE(vtest::runMainUntil([&] { return facade->count("loginRequired") == 1; }));
        if (c.required.isNull()) {
            post(DuzurazDidFailLoginRequiredNotification, failure(c.code), elsewhere);
        } else {
            post(DuzurazDidLoginRequiredNotification, c.required, elsewhere);
        }
        if (c.login) {
            // The recorded string holds name and password, so this also shows that both reach the
            // service as typed.
            ASSERT_TRUE(vtest::runMainUntil([&] { return facade->count("login ann@example.org pa55") == 1; }));
            if (c.login->isNull()) {
                post(DuzurazDidFailLoginNotification, failure(c.code), elsewhere);
            } else {
                post(DuzurazDidLoginNotification, *c.login, elsewhere);
            }
        }
        ASSERT_TRUE(vtest::runMainUntil([&] { return !outcomes.empty(); }));
        EXPECT_EQ(outcomes.front(), c.succeeds ? GXAccountAuthenticationSucceededNotification
                                               : GXAccountAuthenticationFailedNotification);
        // Checked after the outcome has arrived, when the sign-in is over and a needless login
        // would already have been recorded.
        if (!c.login) {
            EXPECT_EQ(facade->count("login ann@example.org pa55"), 0);
        }
        if (!c.succeeds) {
            // The service's error reaches the account under the channel's own domain: posted as
            // DuzurazErrorDomain, it is read back as CarrowErrorDomain, with code and description
            // unchanged.
            pf::Ref<pf::Error> error = account->sessionValueForKey(GXAccountAuthenticationError).objectValueAs<pf::Error>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), "CarrowErrorDomain");
            EXPECT_EQ(error->code(), c.code);
            EXPECT_EQ(error->localizedDescription(), "The service says no");
        }
        // This holds for the succeeding cases too: the announced success alone does not make the
        // account authenticated.
        EXPECT_FALSE(account->isAuthenticated());
        // A later result of the facade is no longer heard.
        post(DuzurazDidLoginNotification, pf::Value(), false);
        // Gives a handler that is still listening the time to add a second outcome, which would
        // make the size 2.
        drain();
        EXPECT_EQ(outcomes.size(), 1u);
    }
}

// The channel's account as the sign-in screen stores it, then the box restarts: the program names
// the channel's class before the store loads, so the account is read with the others (not left
// waiting, nothing logged as unreadable), is still the preferred one, and signs the channel in.
TEST_F(CarrowAccountTest, AStoredAccountIsReadAtTheNextStartAndSignsIn) {
    KRXCarrowMerchant::registerMerchantClass();
    pf::Ref<GXAccountType> carrow = GXAccountType::carrow();
    std::string guid;
    {
        auto before = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
        // This manager is given the account class directly. The one made after the restart gets no
        // such call.
        before->registerClassNamedForType(KRXCarrowAccount::kArchiveClassName, carrow->typeString());
        auto stored = pf::dynamicCast<KRXCarrowAccount>(before->accountWithNameOfTypeCreate("ann@example.org", carrow.get(), true));
        ASSERT_TRUE(stored);
        stored->setPassword("pa55");
        before->markAsPreferredAccount(stored.get());
        // Kept to prove that the account read back is the stored one and not a new one of the same
        // name.
        guid = stored->_assignedGUID();
    }
    // The first manager's reference ended with the block above, so this one has to get the account
    // from what was stored.
    auto after = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
    after->setupAccounts();
    EXPECT_EQ(after->pendingAccountCount(), 0u);
    auto account = pf::dynamicCast<KRXCarrowAccount>(after->preferredAccountForType(carrow.get()));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->_assignedGUID(), guid);
    EXPECT_EQ(account->accountName(), "ann@example.org");

    auto authenticator = pf::make<KRXCarrowAuthenticator>(pf::Ref<GXAccount>(account));
    authenticator->authenticate();
    ASSERT_TRUE(vtest::runMainUntil([&] { return facade->count("loginRequired") == 1; }));
    post(DuzurazDidLoginRequiredNotification, pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, true}}), false);
    // No password is set after the restart, so finding it in this call shows that it was stored
    // and read back with the account.
    ASSERT_TRUE(vtest::runMainUntil([&] { return facade->count("login ann@example.org pa55") == 1; }));
    post(DuzurazDidLoginNotification, pf::Value::dictionary(), false);
    ASSERT_TRUE(vtest::runMainUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes.front(), GXAccountAuthenticationSucceededNotification);
}

TEST_F(CarrowAccountTest, ResettingTheAccountOrSigningOutSignsTheBoxOutOfTheService) {
    auto account = pf::make<KRXCarrowAccount>("ann@example.org");
    EXPECT_EQ(account->type().get(), GXAccountType::carrow().get());
    EXPECT_EQ(account->type()->typeString(), "Carrow");
    account->resetAccountOptions();
    // Compares the whole list, so resetting may make no other call to the service than the logout.
    EXPECT_EQ(facade->calls(), (std::vector<std::string>{"logout"}));

    auto authenticator = pf::make<KRXCarrowAuthenticator>(pf::Ref<GXAccount>(account));
    facade->clear();
    authenticator->logout();
    EXPECT_TRUE(facade->calls().empty()) << "an account that never signed in has nothing to sign out";
    authenticator->authenticate();
    ASSERT_TRUE(vtest::runMainUntil([&] { return facade->count("loginRequired") == 1; }));
    // An answer of 0 ends the sign-in without a login call, yet it sets the account's options. The
    // logout below therefore reaches the service, while the one before the sign-in did not.
    post(DuzurazDidLoginRequiredNotification, pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, 0}}), false);
    ASSERT_TRUE(vtest::runMainUntil([&] { return !outcomes.empty(); }));
    ASSERT_TRUE(account->accountOptionsSet());
    authenticator->logout();
    EXPECT_EQ(facade->count("logout"), 1);
}

TEST_F(CarrowAccountTest, TheSignInScreensTextsImageAndHistoryAreTheChannels) {
    // The channel's texts, from its resources; the banner from the program's bundle.
    makeChannel(pf::Value::dictionary({{"CarrowConnecting", "Opening Duzuraz"},
                                       {"CarrowAccountNameInstructions", "Your e-mail"},
                                       {"CarrowAccountNameLabel", "E-mail"},
                                       {"CarrowStoreDialog", "Duzuraz sign-in"}}));
    ASSERT_TRUE(pf::createDirectory(root.pathFor("bundle/NewUI"), true));
    ASSERT_TRUE(pf::writeFileAtomically(root.pathFor("bundle/NewUI/N_AuthBanner.png"), vtest::markedPNG(40, 8)));
    pf::Bundle::setMainBundlePath(root.pathFor("bundle"));

    // Fetched once and used across three channels below, so it has to answer for the channel of
    // the moment.
    pf::Ref<KRXCarrowAuthenticationResources> resources = KRXCarrowAuthenticationResources::resources();
    // A null value here means the key is known and answered with nothing, which differs from
    // nullopt, a key without an answer. The loop therefore asserts that there is an answer before
    // comparing it.
    const std::pair<const char*, pf::Value> rows[] = {
        {"connectionString", "Opening Duzuraz"},
        {"accountNameInstructions", "Your e-mail"},
        {"accountNameLabel", "E-mail"},
        {"accountNameTitle", pf::Value()},
        {"accountPasswordTitle", pf::Value()},
        {"defaultPasswordKey", "carrow.account.password"},
        {"defaultUserNameKey", "carrow.account.username"},
        {"clientIdentifierForTextHistoryStorage", "com.duzuraz.duzurazonvimmera"},
        {"behaviorIdentifierForTextHistoryStorage", "logInUserName"},
        {"clientsForTextHistoryDisplay", pf::Value::array({"allTextEntryClients"})},
        {"behaviorsForTextHistoryDisplay", pf::Value::array({"logInUserName"})},
    };
    for (const auto& [key, value] : rows) {
        std::optional<pf::Value> answer = resources->valueForKey(key);
        ASSERT_TRUE(answer) << key;
        EXPECT_EQ(*answer, value) << key;
    }
    // A text the channel lacks is the framework's.
    channel->_tearDownApp();
    makeChannel();
    EXPECT_EQ(resources->valueForKey("accountNameLabel"), std::optional<pf::Value>(GXLocalizedString("AccountNameLabel")));
    // The banner takes its accessibility label from this text, so the channel needs it again after
    // the one without texts.
    makeChannel(pf::Value::dictionary({{"CarrowStoreDialog", "Duzuraz sign-in"}}));
    std::optional<pf::Value> banner = resources->valueForKey("titleImage");
    // Reset only after the banner has been asked for, since its image lies in that bundle, but
    // before the assertions, because a failing ASSERT leaves the test at once and would keep the
    // path set for later tests.
    pf::Bundle::setMainBundlePath("");
    ASSERT_TRUE(banner);
    pf::Ref<KRXImage> image = banner->objectValueAs<KRXImage>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->accessibilityLabel(), "Duzuraz sign-in");

    // The channel's class keeps 20 searches and the history's 5 typed names. It registers them
    // once per process, in the shared history's store of then: when an earlier test made the
    // first channel, that store was under the earlier test's root, and the shared history now
    // follows this test's root to a store without them. So the registration is read back from a
    // store of the test's own.
    pf::Ref<GXTextEntryHistory> history = GXTextEntryHistory::makeUnshared();
    KRXCarrowMerchant::registerTextEntryHistory(*history);
    const std::vector<std::string> client = {"com.duzuraz.duzurazonvimmera"};
    // 25 entries exceed both limits, so 20 searches and 5 names must remain. Both kinds are stored
    // under the same client, which shows that the limits are kept per behavior.
    for (int i = 0; i < 25; ++i) {
        history->setHistoryItem("search " + std::to_string(i), client, {"search"});
        history->setHistoryItem("user" + std::to_string(i) + "@example.org", client, {"logInUserName"});
    }
    GXTextEntryHistory::Answer searches = history->historyForClients(client, {"search"});
    // Stored under the channel's client but asked for through allTextEntryClients, the client the
    // sign-in resources name for display.
    GXTextEntryHistory::Answer names = history->historyForClients({"allTextEntryClients"}, {"logInUserName"});
    ASSERT_TRUE(searches && names);
    EXPECT_EQ(searches->size(), 20u);
    EXPECT_EQ(names->size(), 5u);
}

TEST_F(CarrowAccountTest, TheRootScreenIsTheChannelsOnlyAndCountsVisits) {
    auto other = vtest::makeScriptMerchant("other");
    // A merchant of another class gets no screen, even when it is handed over directly.
    EXPECT_FALSE(KRXCarrowController::controllerWithMerchant(pf::Ref<GXMerchant>(other)));
    EXPECT_FALSE(KRXCarrowController::controller()) << "no channel yet";
    pf::Ref<KRXCarrowMerchant> duzuraz = makeChannel();
    pf::Ref<KRXCarrowController> screen = KRXCarrowController::controller();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->merchant().get(), duzuraz.get());
    EXPECT_TRUE(dynamic_cast<KRXCarrowController*>(duzuraz->rootController().get()));

    // A push counts the visit, and the first opening starts the client.
    const int64_t before = pf::AggregateDictionary::shared().scalarValueForKey(KRXCarrowController::kVisitCounterKey);
    // The client starts once per library state. Clearing it makes this push the first opening even
    // if an earlier test has opened the channel; clearing it again at the end does the same for
    // later tests.
    KRXCarrowMerchant::resetLibraryStateForTesting();
    stackScope.stack()->pushController(screen);
    drain();
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(KRXCarrowController::kVisitCounterKey), before + 1);
    EXPECT_EQ(facade->count("start"), 1);
    // Takes the screen off the stack while its channel still exists.
    stackScope.stack()->_removeAllControllersForTesting();
    drain();
    KRXCarrowMerchant::resetLibraryStateForTesting();
}

TEST_F(CarrowAccountTest, TheCoordinatorMakesTheChannelWithItsAccountClassAndSignIn) {
    // The program's bundle names the version the channel's bag is checked against.
    ASSERT_TRUE(pf::createDirectory(root.pathFor("bundle"), true));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}),
                                            root.pathFor("bundle/Info.plist"), pf::PropertyListFormat::XML));
    pf::Bundle::setMainBundlePath(root.pathFor("bundle"));
    GXAuthenticationManager::installStartupService();
    KRXCarrowMerchant::registerMerchantClass();
    auto coordinator = pf::make<KRXMerchantCoordinator>();
    KRXMerchantCoordinator::setSingleton(coordinator);
    // A single entry; its merchant value is the identifier by which the coordinator is asked for
    // the channel below.
    const pf::Value bag = pf::Value::array(
        {pf::Value::dictionary({{"merchant", "duzuraz"}, {"auth-type", "duzuraz"}, {"menu-title", "Duzuraz"}})});
    coordinator->_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(
        bag,
        false);
    pf::Ref<KRXMerchant> made = coordinator->merchantWithIdentifier("duzuraz");
    EXPECT_TRUE(dynamic_cast<KRXCarrowMerchant*>(made.get()));
    EXPECT_EQ(GXMerchant::carrow().get(), static_cast<GXMerchant*>(made.get()));
    EXPECT_EQ(coordinator->merchantClassNameForIdentifier("duzuraz"), "KRXCarrowMerchant");

    pf::Ref<GXAccountType> type = GXAccountType::carrow();
    auto accounts = GXAccountManager::sharedInstance();
    pf::Ref<GXAccount> account = accounts->accountWithNameOfTypeCreate("ann@example.org", type.get(), true);
    // The account is created by type alone, so its class shows that the channel's account class is
    // registered with the shared manager.
    EXPECT_TRUE(pf::dynamicCast<KRXCarrowAccount>(account));
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(type.get());
    ASSERT_TRUE(manager);
    auto authenticator = pf::dynamicCast<KRXCarrowAuthenticator>(manager->selectAuthenticator(account.get()));
    ASSERT_TRUE(authenticator);
    // The default is empty, so a resource that is not found cannot pass for the expected key.
    EXPECT_EQ(authenticator->resourceForKeyDefaultValue("defaultUserNameKey", "").stringValue(), "carrow.account.username");

    // A reload keeps the manager, and with it a sign-in under way.
    coordinator->_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(
        bag,
        false);
    // Compares the objects themselves: an equal but newly made manager would have lost a sign-in
    // in progress.
    EXPECT_EQ(GXAuthenticationManager::managerForAccountType(type.get()).get(), manager.get());

    // The process-wide registrations are undone first, then the local references are dropped. The
    // weak reference shows when the merchant is really gone; the loop is pumped because queued
    // work may hold it a little longer. The bundle path is cleared only after that.
    GXAuthenticationManager::unregisterManagerForTesting(type.get());
    KRXMerchantCoordinator::setSingleton(nullptr);
    KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting();
    pf::Weak<KRXMerchant> gone(made.get());
    made = nullptr;
    coordinator = nullptr;
    EXPECT_TRUE(vtest::runMainUntil([&] { return !gone.strongRef(); }));
    pf::Bundle::setMainBundlePath("");
}

}  // namespace
}  // namespace duzuraztest
