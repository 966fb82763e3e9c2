/*
 * Drives a KRXCarrowMerchant through start, stop, failure, notifications, account errors, request
 * decoration and exit, with a recording facade in place of the client library. The tests post the
 * client's notifications themselves, turn the main loop until the merchant has reacted, and then
 * compare the facade's recorded calls, the log, the controller stack or what a script heard.
 * Library start state, the shared facade, network availability and preferences outlive a single
 * merchant, so the fixture resets much of this around a test and some tests reset more between
 * their cases. Merchants go into a list that the fixture tears down and waits on, because one that
 * lived on would react to the next test's notifications.
 */
#include "Duzuraz/KRXCarrowMerchant.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazStartup.h"
#include "Duzuraz/KRXCarrowController.h"
#include "Duzuraz/KRXJSDuzuraz.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXAccount.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/GXUserPasswordAccount.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/script/KRXJSContext.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "tests/Duzuraz/support/CoordinatorCarrow.h"
#include "tests/Duzuraz/support/RecordingCarrowFacade.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "VimmeraBuildPaths.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/widgets/GXStoreMerchantInterface.h"
#include "ui/controllers/GXControllerStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace duzuraztest {
namespace {

// Preferences key whose dictionary holds EnableAddSite. While that is off, server addresses from
// the feed are left out of the start parameters, as the two "feed servers" cases below show.
constexpr const char* kAddSiteSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";

// What a start's completion block reported. The count separates a start that was refused (calls 1,
// three times false) from one that was dropped or still waits (calls 0), which the flags alone
// can't tell apart.
struct Outcome {
    int calls = 0;
    bool success = false, loaded = false, called = false;
};

class CarrowMerchantTest : public ::testing::Test {
protected:
    CarrowMerchantTest() {
        // The start state is static and not the merchant's own. If an earlier test had left it
        // requested or started, the next start would make no call to the facade.
        KRXCarrowMerchant::resetLibraryStateForTesting();
        KRXCarrowFacadeCalls::setShared(facade);
        // The channel's script sets its relay on krx.duzuraz, which the Duzuraz start-up installs.
        KRXJSInstallDuzurazObject();
        // Both flags have to be true for a start to go ahead; with the second one false, the
        // merchant refuses it.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        // The directory and the plist must exist before the device information is reloaded. The
        // version and build written here come back in the start parameters as "7.1_12B20".
        EXPECT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
        EXPECT_TRUE(pf::writePropertyListToFile(
            pf::Value::dictionary({{"SystemVersion", "7.1"}, {"SystemBuildVersion", "12B20"}, {"SerialNumber", "SN1"}}),
            root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
        KRXDevice::reloadForTesting();
        (void)stackScope.stack();
    }
    // The order matters: screens go first, then the applications are torn down, and the drain runs
    // what that queued while the merchants are still referenced. Only then are the references
    // dropped and the release awaited.
    ~CarrowMerchantTest() override {
        stackScope.stack()->_removeAllControllersForTesting();
        for (auto& m : merchants) m->_tearDownApp();
        drain();
        // A merchant that ran a script is let go by its script context some turns of the main
        // loop after the context stops; until then it still hears the application's
        // notifications, and the next test would count its calls with its own.
        std::vector<pf::Weak<KRXCarrowMerchant>> gone;
        // Weak references are taken before the list is cleared, so that the wait can see a
        // merchant go without keeping it alive.
        for (auto& m : merchants) gone.emplace_back(m.get());
        merchants.clear();
        // The script test takes its merchant from the coordinator, so the coordinator must go
        // before the wait below can expect that merchant to be released.
        KRXMerchantCoordinator::setSingleton(nullptr);
        for (auto& merchant : gone) EXPECT_TRUE(vtest::runMainUntil([&] { return !merchant.strongRef(); }));
        KRXCarrowFacadeCalls::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        KRXCarrowMerchant::resetLibraryStateForTesting();
    }

    // Builds a merchant from a vendor bag. The "merchant" entry is set whatever the caller passed,
    // while "menu-title" is filled in only when absent.
    pf::Ref<KRXCarrowMerchant> merchant(pf::Value bag = pf::Value::dictionary()) {
        bag.setObjectForKey("duzuraz", "merchant");
        if (!bag.containsKey("menu-title")) bag.setObjectForKey("Duzuraz", "menu-title");
        auto m = pf::make<KRXCarrowMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(std::move(bag), false)));
        // The list is a strong reference and puts the merchant under the fixture's teardown. A
        // test that wants a merchant gone earlier has to clear the list as well as its own
        // reference.
        merchants.push_back(m);
        return m;
    }
    // Starts the application and returns at once. The outcome is shared with the completion block,
    // because that block may run after the caller has moved on, or not at all when a later start
    // or a stop drops it.
    static std::shared_ptr<Outcome> start(const pf::Ref<KRXCarrowMerchant>& m) {
        auto outcome = std::make_shared<Outcome>();
        m->startApplicationWithPreflightScriptCompletion(std::nullopt, [outcome](bool s, bool l, bool c) {
            ++outcome->calls;
            outcome->success = s;
            outcome->loaded = l;
            outcome->called = c;
        });
        return outcome;
    }
    // Posts on the calling thread, which lets tests send a notification from a thread other than
    // the main one. Without a second argument the notification carries no user information.
    static void post(const std::string& name, pf::Value userInfo = pf::Value()) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(userInfo));
    }
    // Every block queued for the main loop so far has run.
    static void drain() {
        // A block queued by one of those earlier blocks lands behind this one and may still be
        // pending afterwards. Work that takes two turns therefore needs two drains.
        bool drained = false;
        pf::RunLoop::performOnMainThread([&] { drained = true; });
        EXPECT_TRUE(vtest::runMainUntil([&] { return drained; }));
    }
    static void setAddingSites(bool on) {
        sharedDorvanePreferences()->setObjectForKey(pf::Value::dictionary({{"EnableAddSite", on}}), kAddSiteSettingsKey);
    }
    // A catalogue screen that belongs to the given merchant. The credentials test uses it to have
    // either the channel's own screen or another channel's on top of the stack.
    static pf::Ref<GXController> catalogOf(const pf::Ref<KRXMerchant>& m) {
        auto catalog = pf::make<KRXCatalogApplianceController>();
        catalog->setMerchant(pf::Ref<GXMerchant>(m));
        return catalog;
    }
    std::string serve(const std::string& path, const std::string& text) {
        servers.serve(path, 200, text);
        return servers.https(path);
    }

    // Declared before the servers because they are built from it. Members are constructed before
    // the constructor's body runs, so the paths used there already have their root.
    vtest::TestRoot root;
    vtest::ScriptServers servers{root};
    LogCapture log{kKRXSystemLog, kKRXJSLogComponent};
    MainStackScope stackScope;
    std::shared_ptr<RecordingCarrowFacade> facade = std::make_shared<RecordingCarrowFacade>();
    std::vector<pf::Ref<KRXCarrowMerchant>> merchants;
};

// Runs the start once per row and reads back the facade's switches and the start parameters,
// including those that must be absent.
TEST_F(CarrowMerchantTest, StartParametersFollowTheBoxsSettings) {
    // One row of settings with the expected result. A null feedResources leaves the key out of the
    // bag, and an empty optional means the parameter must be missing, not merely empty.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, pf::Value>> preferences;
        bool addingSites;
        pf::Value feedResources;
        int64_t logLevel;
        std::vector<std::string> switches;
        std::optional<std::string> upgradedFrom;
        std::optional<std::string> zadoServer;
    };
    // With logging on, three switches are turned on besides trick play. With it off, only the
    // console switch is set to off and the two debug switches aren't touched at all.
    const std::vector<std::string> loud = {"setLogToConsole on", "debugHttp on", "debugDzhlsProtocol on", "mediaTrickplay on"};
    const std::vector<std::string> quiet = {"setLogToConsole off", "mediaTrickplay on"};
    const pf::Value servers = pf::Value::dictionary({{"ZadoServerUrl", "https://127.0.0.1:4443/zado"},
                                                     {"apiServerHostname", "10.0.0.1:443"}});
    // In the first row the level "x" is not a number, so 10000 is used, while the nested
    // carrow-logging still turns logging on, and an empty LastUpdatedFromKRX counts as no upgrade.
    // The second row passes level 3 through and stays quiet, so the level doesn't decide the
    // switches. In "console" the top-level carrow-logging works like the nested one.
    const Case cases[] = {
        {"overrides", {{"DuzurazLogging", pf::Value::dictionary({{"VazLogLevel", "x"}, {"carrow-logging", 1}})},
                       {"LastUpdatedFromKRX", ""}}, false, pf::Value(), 10000, loud, std::nullopt, std::nullopt},
        {"level", {{"DuzurazLogging", pf::Value::dictionary({{"VazLogLevel", 3}})}}, false, pf::Value(), 3, quiet,
         std::nullopt, std::nullopt},
        {"none", {}, false, pf::Value(), 10000, quiet, std::nullopt, std::nullopt},
        {"console", {{"carrow-logging", true}, {"LastUpdatedFromKRX", "6.2"}}, false, pf::Value(), 10000, loud, "6.2",
         std::nullopt},
        {"trick play off", {{"DZX_USE_IFRAME_TRICKPLAY", false}}, false, pf::Value(), 10000,
         {"setLogToConsole off", "mediaTrickplay off"}, std::nullopt, std::nullopt},
        {"feed servers, adding sites off", {}, false, servers, 10000, quiet, std::nullopt, std::nullopt},
        // Only a stand-in on this machine may take the box's identity: the API host is refused.
        {"feed servers, adding sites on", {}, true, servers, 10000, quiet, std::nullopt, "https://127.0.0.1:4443/zado"},
        {"feed server elsewhere", {}, true, pf::Value::dictionary({{"ZadoServerUrl", "https://example.org/zado"}}), 10000,
         quiet, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row left a start requested, since no started notification is posted here.
        // Without the reset this row's start would not reach the facade.
        KRXCarrowMerchant::resetLibraryStateForTesting();
        facade->clear();
        pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
        // Keys that the row doesn't mention are set to null first, so that a value from an earlier
        // row can't leak in.
        for (const char* key : {"DuzurazLogging", "LastUpdatedFromKRX", "carrow-logging", "DZX_USE_IFRAME_TRICKPLAY"})
            preferences->setObjectForKey(pf::Value(), key);
        for (const auto& [key, value] : c.preferences) preferences->setObjectForKey(value, key);
        setAddingSites(c.addingSites);
        pf::Value bag = pf::Value::dictionary();
        if (!c.feedResources.isNull()) bag.setObjectForKey(c.feedResources, "feed-resources");
        (void)start(merchant(bag));

        std::vector<std::string> expected = c.switches;
        expected.push_back("start");
        // The comparison is ordered: the switches must reach the facade before "start", and
        // nothing else may be called.
        EXPECT_EQ(facade->calls(), expected);
        const pf::Value params = facade->params();
        EXPECT_EQ(params[DuzurazStartParamVazLogLevel].intValue(), c.logLevel);
        EXPECT_TRUE(params[DuzurazStartParamSupportUnmuxedStreams].boolValue());
        EXPECT_EQ(params[DuzurazStartParamOSVersion].stringValue(), "7.1_12B20");
        EXPECT_TRUE(params[DuzurazStartParamUserAgent].isString());
        EXPECT_TRUE(params[DuzurazStartParamDeviceLanguage].isString());
        EXPECT_EQ(params.containsKey(DuzurazStartParamSWUpgraded), c.upgradedFrom.has_value());
        if (c.upgradedFrom) {
            EXPECT_EQ(params[DuzurazStartParamSWUpgraded].stringValue(), *c.upgradedFrom);
        }
        EXPECT_EQ(params.containsKey(DuzurazStartParamZadoServerUrl), c.zadoServer.has_value());
        if (c.zadoServer) {
            EXPECT_EQ(params[DuzurazStartParamZadoServerUrl].stringValue(), *c.zadoServer);
        }
        EXPECT_FALSE(params.containsKey(DuzurazStartParamAPIServerHostname));
        EXPECT_TRUE(facade->startStorage) << "the channel's own storage keeps the serial";
    }
}

TEST_F(CarrowMerchantTest, TheDeveloperKeysOverrideTheServersAndNameTheTrustFile) {
    const std::string caFile = root.pathFor("ca.pem");
    // The file holds just an opening line, which is enough because the test looks only for the one
    // trust call on the facade.
    ASSERT_TRUE(pf::writeFileAtomically(caFile, std::string_view("-----BEGIN CERTIFICATE-----\n")));
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    preferences->setObjectForKey("https://127.0.0.1:9/zado", kDuzurazDeveloperZadoServerUrlKey);
    preferences->setObjectForKey(caFile, kDuzurazDeveloperZadoCAFileKey);
    preferences->setObjectForKey("127.0.0.1:10", kDuzurazDeveloperApiServerHostnameKey);
    setAddingSites(true);
    (void)start(merchant(pf::Value::dictionary(
        {{"feed-resources", pf::Value::dictionary({{"ZadoServerUrl", "https://127.0.0.2:1/other"}})}})));
    EXPECT_EQ(facade->params()[DuzurazStartParamZadoServerUrl].stringValue(), "https://127.0.0.1:9/zado");
    EXPECT_EQ(facade->params()[DuzurazStartParamAPIServerHostname].stringValue(), "127.0.0.1:10");
    EXPECT_EQ(facade->count("trustCAFile api"), 1);
    // The preferences object is shared, so the developer keys are taken out again to keep them
    // from overriding the servers of a later start.
    for (const char* key : {kDuzurazDeveloperZadoServerUrlKey, kDuzurazDeveloperZadoCAFileKey, kDuzurazDeveloperApiServerHostnameKey})
        preferences->setObjectForKey(pf::Value(), key);
}

// A refused start answers before the start call returns, which is why the counts are checked
// without turning the main loop. It leaves the requested flag unset, so a later start isn't taken
// for a repeat.
TEST_F(CarrowMerchantTest, WithoutInternetOrASetClockNothingStarts) {
    auto m = merchant();
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    std::shared_ptr<Outcome> offline = start(m);
    EXPECT_EQ(offline->calls, 1);
    EXPECT_FALSE(offline->success || offline->loaded || offline->called);
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    {
        // The reference date counts as a clock that was not set. The scope ends with the block, so
        // the manual clock doesn't reach the checks after it.
        ManualClockScope clock;  // at the reference date
        std::shared_ptr<Outcome> unset = start(m);
        EXPECT_EQ(unset->calls, 1);
        EXPECT_FALSE(unset->success || unset->loaded || unset->called);
    }
    EXPECT_TRUE(facade->calls().empty());
    EXPECT_FALSE(KRXCarrowMerchant::libraryStartRequested());
}

// Two starts arrive while the client is still coming up. The second replaces the first, whose
// completion then never runs, and the facade is asked to start just once.
TEST_F(CarrowMerchantTest, TheApplicationWaitsForTheClientAndOnlyTheLatestRequestStarts) {
    auto m = merchant();
    std::shared_ptr<Outcome> first = start(m);
    std::shared_ptr<Outcome> second = start(m);
    EXPECT_EQ(facade->count("start"), 1);
    // Gives a premature start the chance to run, so that the zero below means it was held back and
    // not merely still queued.
    drain();
    EXPECT_EQ(first->calls + second->calls, 0) << "nothing starts before the client";

    post(DuzurazDidStartNotification);
    EXPECT_TRUE(vtest::runMainUntil([&] { return second->calls > 0; }));
    // A late answer to the first request, or a second answer to the latest one, would arrive in
    // this turn and show up in the counts.
    drain();
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(second->calls, 1);
    EXPECT_TRUE(KRXCarrowMerchant::libraryStarted());
    // Requested and started are separate states: the first covers the time until the client
    // reports back and is cleared when the second is set.
    EXPECT_FALSE(KRXCarrowMerchant::libraryStartRequested());
    EXPECT_EQ(facade->count("registerDzhlsProtocol off"), 1);

    // Started: the application starts at once, without a word to the facade.
    facade->clear();
    std::shared_ptr<Outcome> again = start(m);
    EXPECT_TRUE(vtest::runMainUntil([&] { return again->calls == 1; }));
    EXPECT_TRUE(facade->calls().empty());
}

// The stop drops the application's start but not the client's: when the notification comes, the
// library still counts as started although no completion runs.
TEST_F(CarrowMerchantTest, StoppingWhileTheClientStartsDropsTheWaitingStart) {
    auto m = merchant();
    std::shared_ptr<Outcome> waiting = start(m);
    m->stopApplication();
    post(DuzurazDidStartNotification);
    // Two drains, because the notification may queue a block that in turn queues the application's
    // start.
    drain();
    drain();
    EXPECT_EQ(waiting->calls, 0);
    EXPECT_TRUE(KRXCarrowMerchant::libraryStarted());
}

// A client that fails to start doesn't hold the application back: the waiting completion runs all
// the same. The library isn't marked as started, and the protocol registration that follows a good
// start is left out.
TEST_F(CarrowMerchantTest, AFailedStartIsLoggedTheApplicationStartsAndTheNextStartRetries) {
    auto m = merchant();
    std::shared_ptr<Outcome> first = start(m);
    post(DuzurazDidFailStartNotification,
         pf::Value::dictionary({{DuzurazNotificationUserInfoError, pf::Error::withDescription("DuzurazErrorDomain", 2, "no")}}));
    EXPECT_TRUE(vtest::runMainUntil([&] { return first->calls == 1; }));
    bool logged = false;
    // Matches the start of the line up to the bracket, so the details of the error that follow may
    // change without breaking the test.
    for (const std::string& line : log.linesOf(kKRXSystemLog)) logged = logged || line.rfind("Duzuraz start failed [", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(KRXCarrowMerchant::libraryStarted());
    EXPECT_EQ(facade->count("registerDzhlsProtocol off"), 0);

    (void)start(m);
    // One call from the first attempt and one from the retry. Had the failure left the start
    // marked as requested, the count would stay at 1.
    EXPECT_EQ(facade->count("start"), 2);
}

// Eight threads race for the start, and the check for a pending request and its marking must act
// as one step, or two threads could both reach the facade. Each thread's lambda holds its own
// reference to the merchant.
TEST_F(CarrowMerchantTest, ConcurrentStartsIssueOneFacadeStart) {
    auto m = merchant();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([m] { (void)start(m); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(facade->count("start"), 1);
}

TEST_F(CarrowMerchantTest, EveryFacadeNotificationReachesTheScriptOnTheMainThread) {
    // The script stores the arguments of each call as an array, so the test sees how many were
    // passed as well as their values.
    const std::string app = serve("/app.js",
                                  "var heard = []; var offMain = 0;"
                                  "krx.duzuraz.onSDKNotification = function() {"
                                  "  heard.push(Array.prototype.slice.call(arguments)); };");
    // The coordinator's own Duzuraz merchant: only its contexts have krx.duzuraz.
    pf::Ref<KRXCarrowMerchant> m =
        coordinatorsCarrowMerchant(pf::Value::dictionary({{"javascript-url", app}, {"menu-title", "Duzuraz"}}));
    ASSERT_TRUE(m);
    // This merchant didn't come from the fixture's helper, so it is added by hand to be torn down
    // and awaited like the others.
    merchants.push_back(m);
    std::shared_ptr<Outcome> started = start(m);
    post(DuzurazDidStartNotification);
    ASSERT_TRUE(vtest::runMainUntil([&] { return started->calls == 1 && m->javaScriptContext(); }));
    // A length of "0" shows that the script has run and defined its list, and that nothing was
    // heard yet. Posting before that could lose notifications.
    ASSERT_TRUE(vtest::runMainUntil([&] { return vtest::scriptJSON(m->javaScriptContext(), "heard.length") == "0"; }))
        << vtest::scriptJSON(m->javaScriptContext(), "heard");

    std::vector<std::string> relayed;
    // These two names are left out because the merchant handles them itself and doesn't pass them
    // to the script.
    for (const std::string& name : DuzurazNotificationArray())
        if (name != DuzurazInvalidCredentialsNotification && name != DuzurazUnsupportedSWVersionNotification)
            relayed.push_back(name);
    // Pins the number of relayed names. Adding a name to the notification array, or withholding
    // another from the script, means changing this number too.
    ASSERT_EQ(relayed.size(), 51u);
    for (size_t i = 0; i < relayed.size(); ++i) {
        // Half without user information, half with; the odd ones from another thread.
        pf::Value info = i % 2 ? pf::Value::dictionary({{"n", static_cast<int>(i)}}) : pf::Value();
        // Every third index goes through a second thread, which covers both kinds of user
        // information: 0 has none, while 3 carries n = 3.
        if (i % 3 == 0) {
            std::thread([&] { post(relayed[i], info); }).join();
            // A notification from another thread reaches the script through the main loop.
            // Draining here keeps the next one, posted directly, from overtaking it, which would
            // upset the comparison by index below.
            drain();
        } else {
            post(relayed[i], info);
        }
    }
    post(DuzurazInvalidCredentialsNotification);
    post(DuzurazUnsupportedSWVersionNotification);
    ASSERT_TRUE(vtest::runMainUntil(
        [&] { return vtest::scriptJSON(m->javaScriptContext(), "heard.length") == std::to_string(relayed.size()); }))
        << vtest::scriptJSON(m->javaScriptContext(), "heard");
    for (size_t i = 0; i < relayed.size(); ++i) {
        // For index 1 the script must have received the name and {"n":1}; for index 2 the name
        // alone, with no null or undefined in second place.
        const std::string expected = i % 2 ? "[\"" + relayed[i] + "\",{\"n\":" + std::to_string(i) + "}]"
                                           : "[\"" + relayed[i] + "\"]";
        EXPECT_EQ(vtest::scriptJSON(m->javaScriptContext(), "heard[" + std::to_string(i) + "]"), expected);
    }

    // No application, no context: nothing to call.
    m->stopApplication();
    // The context goes some turns after the stop, so the test waits for that before it posts. No
    // expectation follows the post: it has to pass without a context to call.
    ASSERT_TRUE(vtest::runMainUntil([&] { return !m->javaScriptContext(); }));
    post(DuzurazDidPingNotification);
    drain();
}

// Covers both notifications that end a sign-in: the account loses its name and password, and the
// channel's screen is popped if it is on top.
TEST_F(CarrowMerchantTest, RejectedCredentialsAreClearedAndTheChannelsScreenGoesBackToTheMenu) {
    GXAuthenticationManager::installStartupService();
    auto accounts = GXAccountManager::sharedInstance();
    ASSERT_TRUE(pf::createDirectory(accounts->dataPath(), true));
    pf::Ref<GXAccountType> type = GXAccountType::carrow();
    // The type gets its account class and its manager before an account is created. The manager's
    // factory returns no authenticator, as the test never signs in against a service.
    accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), type.get());
    GXAuthenticationManager::registerManager(pf::make<GXDefaultAuthenticationManager>(
        type, [](const pf::Ref<GXAccount>&) -> pf::Ref<GXAuthenticator> { return nullptr; }));
    // Run again for each case, because a clearing case leaves the previous account without name
    // and password. The account is made the preferred one, which is the one the merchant clears.
    auto signedIn = [&] {
        pf::Ref<GXAccount> account = accounts->accountWithNameOfTypeCreate("ann@example.org", type.get(), true);
        static_cast<GXUserPasswordAccount*>(account.get())->setPassword("secret");
        accounts->manageAccount(account.get());
        accounts->markAsPreferredAccount(account.get());
        return pf::Ref<GXUserPasswordAccount>(static_cast<GXUserPasswordAccount*>(account.get()));
    };
    // A plain controller plays the menu below the channel's screen. The stack therefore holds two
    // controllers, and one after the channel has been sent back.
    auto channelOnTop = [&](const pf::Ref<KRXCarrowMerchant>& m) {
        stackScope.stack()->_removeAllControllersForTesting();
        stackScope.stack()->pushController(pf::make<GXController>());
        stackScope.stack()->pushController(catalogOf(m));
        drain();
    };
    struct Case {
        const char* notification;
        bool ignoring;
        bool cleared;
        const char* logLine;
    };
    // The feed's ignore flag holds back only the invalid credentials notification. Outdated
    // software clears the account even with the flag set, as the third row expects.
    const Case cases[] = {
        {DuzurazInvalidCredentialsNotification, false, true, "DZX: Clearing credentials at vendor request"},
        {DuzurazInvalidCredentialsNotification, true, false, nullptr},
        {DuzurazUnsupportedSWVersionNotification, true, true, "DZX: Clearing credentials - software out of date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        // The previous case's merchant would hear this notification as well and act on its own
        // ignore flag, so it has to go first.
        merchants.clear();
        auto m = merchant(pf::Value::dictionary(
            {{"feed-resources", pf::Value::dictionary({{"duzurazIgnoreAuthNotifications", c.ignoring ? 1 : 0}})}}));
        pf::Ref<GXUserPasswordAccount> account = signedIn();
        channelOnTop(m);
        log.clear();
        // Posted from another thread, while the account and the stack are checked after the drain,
        // when the work passed to the main loop has run.
        std::thread([&] { post(c.notification); }).join();
        drain();
        EXPECT_EQ(account->accountName().empty(), c.cleared);
        EXPECT_EQ(!account->password().has_value(), c.cleared);
        EXPECT_EQ(stackScope.stack()->controllers().size(), c.cleared ? 1u : 2u);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(4, kKRXSystemLog, c.logLine));
        }
    }

    // Another channel's screen on top stays.
    merchants.clear();
    auto m = merchant();
    pf::Ref<GXUserPasswordAccount> account = signedIn();
    auto other = vtest::makeScriptMerchant("other");
    stackScope.stack()->_removeAllControllersForTesting();
    stackScope.stack()->pushController(pf::make<GXController>());
    stackScope.stack()->pushController(catalogOf(other));
    drain();
    post(DuzurazInvalidCredentialsNotification);
    drain();
    // The credentials go whichever screen is showing; only the return to the menu depends on whose
    // screen is on top.
    EXPECT_TRUE(account->accountName().empty());
    EXPECT_EQ(stackScope.stack()->controllers().size(), 2u);
    // The manager was registered for the type outside this fixture, so it would otherwise stay in
    // place for later tests.
    GXAuthenticationManager::unregisterManagerForTesting(type.get());
}

TEST_F(CarrowMerchantTest, StoreTextsAreTheChannelsAndAccountErrorsOpenTheChannelAfresh) {
    auto m = merchant(pf::Value::dictionary({{"feed-resources", pf::Value::dictionary({{"XLumoraMusicStoreThing", "own"}})}}));
    // Without the store's "Carrow…" text the base's text of the original key answers.
    const std::string base =
        static_cast<KRXFeedMerchant&>(*m).KRXFeedMerchant::localizedStringForKey("LumoraMusicStoreCannotProcessRequest");
    EXPECT_EQ(m->localizedStringForKey("LumoraMusicStoreCannotProcessRequest"), base);
    // Answers only the rewritten key: "LumoraMusicStoreCannotProcessRequest" is looked up as
    // "CarrowCannotProcessRequest". For other names it returns null, which sends the lookup on to
    // its next source.
    struct Store final : GXStoreMerchantInterface {
        pf::Value feedResourceNamed(const std::string& name) override {
            return name == "CarrowCannotProcessRequest" ? pf::Value("Duzuraz is resting") : pf::Value();
        }
    } store;
    GXStoreMerchantInterface::setShared(&store);
    EXPECT_EQ(m->localizedStringForKey("LumoraMusicStoreCannotProcessRequest"), "Duzuraz is resting");
    EXPECT_EQ(m->localizedStringForKey("XLumoraMusicStoreThing"), "own") << "only a leading prefix is rewritten";
    // The shared pointer refers to a local object, so it is taken back before that object goes out
    // of scope.
    GXStoreMerchantInterface::setShared(nullptr);
    // With the box's own English table, the reasons its alerts and its player show are texts,
    // never their keys.
    {
        ResourceBundleFixture bundle;
        std::ifstream shipped(std::string(VIMMERA_TEST_SOURCE_RESOURCES) + "/strings/en.lproj/Localizable.strings");
        std::stringstream table;
        table << shipped.rdbuf();
        bundle.write("en.lproj/Localizable.strings", table.str());
        // Drops the cached strings so that the table just written is read. The same call after the
        // block keeps this bundle's texts from being used once the bundle is gone.
        GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
        for (const char* key : {"CarrowUnknownErrorHasOccured", "GenericAccountError"}) {
            const std::string text = m->localizedStringForKey(key);
            EXPECT_FALSE(text.empty()) << key;
            // A missing text would come back as the key itself, so a text that isn't empty proves
            // nothing until it is compared with the key.
            EXPECT_NE(text, key);
        }
    }
    GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());

    struct Case {
        int64_t code;
        const char* domain;
        pf::Value reason;
        bool mapped;
    };
    // Only codes 400 and 401 are mapped, whatever the domain; 399 and 402 check the edges on both
    // sides.
    const Case cases[] = {
        {400, "SomeDomain", pf::Value(), true},
        {401, "CarrowErrorDomain", "Your password expired", true},
        {399, "SomeDomain", pf::Value(), false},
        {402, "SomeDomain", pf::Value(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pf::Value info = pf::Value::dictionary({{"extra", 1}});
        if (!c.reason.isNull()) info.setObjectForKey(c.reason, pf::PFLocalizedFailureReasonErrorKey);
        pf::Ref<pf::Error> mapped = m->merchantErrorForError(*pf::Error::errorWithDomainCodeUserInfo(c.domain, c.code, info));
        // An error that isn't the channel's to handle yields a null reference, not a copy of the
        // original.
        ASSERT_EQ(static_cast<bool>(mapped), c.mapped);
        if (!mapped) continue;
        EXPECT_EQ(mapped->domain(), "CarrowErrorDomain");
        EXPECT_EQ(mapped->code(), c.code);
        EXPECT_EQ(mapped->userInfo()["extra"].intValue(), 1);
        // A reason given by the caller is kept, and the generic account text fills in only when
        // there is none. The domain changes, but the code and the other user information carry
        // over.
        EXPECT_EQ(mapped->userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue(),
                  c.reason.isNull() ? GXLocalizedString("GenericAccountError") : c.reason.stringValue());
        EXPECT_TRUE(mapped->userInfo()[GXErrorContinuationKey].objectValueAs<GXErrorContinuation>());
    }

    // The continuation, one turn after the error screen goes, leaves the channel's root alone.
    pf::Ref<pf::Error> mapped = m->merchantErrorForError(*pf::Error::errorWithDomainCodeUserInfo("X", 401));
    stackScope.stack()->pushController(pf::make<GXController>());
    stackScope.stack()->pushController(pf::make<GXController>());
    drain();
    // Runs the continuation by hand, as happens when the error screen is dismissed.
    mapped->userInfo()[GXErrorContinuationKey].objectValueAs<GXErrorContinuation>()->block()(*mapped);
    EXPECT_EQ(stackScope.stack()->controllers().size(), 2u) << "not before the next turn";
    ASSERT_TRUE(vtest::runMainUntil([&] { return stackScope.stack()->controllers().size() == 1; }));
    // The one controller left is a new channel root, not one of the two plain controllers pushed
    // above.
    EXPECT_TRUE(dynamic_cast<KRXCarrowController*>(stackScope.stack()->controllers().front().get()));
}

TEST_F(CarrowMerchantTest, OnlyTheServicesRequestsCarryTheClientsQuery) {
    auto m = merchant();
    facade->apiHost = "127.0.0.1:4443";
    // Fills in a method, a header and a body first, so that the checks can show the decoration
    // leaves them alone.
    auto decorated = [&](const std::string& url) {
        pf::Ref<QVMutableURLRequestProperties> properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(url));
        properties->setHTTPMethod("POST");
        properties->setValueForHTTPHeaderField("yes", "X-Channel");
        properties->setHTTPBody(pf::Bytes{'b', 'o', 'd', 'y'});
        m->decorateRequestProperties(*properties);
        return properties;
    };

    // Before the start: as the base decorates, and no request is made.
    EXPECT_EQ(decorated("https://api.duzuraz.com/x")->url().absoluteString(), "https://api.duzuraz.com/x");
    EXPECT_TRUE(m->generateRequestForURLHeadersMethodBodyTimeout("https://api.duzuraz.com/x", pf::Value(), std::nullopt)
                    .url()
                    .isNull());

    std::shared_ptr<Outcome> started = start(m);
    post(DuzurazDidStartNotification);
    ASSERT_TRUE(vtest::runMainUntil([&] { return started->calls == 1; }));
    // The recording facade has a started flag of its own that the notification doesn't set, so the
    // test sets it by hand.
    facade->started = true;

    // A service address needs https and either duzuraz.com, a host below it, or the facade's API
    // host with its exact port. "evilduzuraz.com" ends in the same letters but has no dot before
    // them, and port 4444 differs from 4443.
    const std::pair<const char*, bool> urls[] = {
        {"https://api.duzuraz.com/x", true},     {"https://duzuraz.com/y?a=1", true}, {"https://127.0.0.1:4443/z", true},
        {"http://api.duzuraz.com/x", false},     {"https://example.org/x", false},    {"https://evilduzuraz.com/x", false},
        {"https://127.0.0.1:4444/z", false},
    };
    for (const auto& [url, service] : urls) {
        SCOPED_TRACE(url);
        pf::Ref<QVMutableURLRequestProperties> properties = decorated(url);
        // The query joins with "?" when the address has none yet and with "&" otherwise, so
        // "/y?a=1" becomes "/y?a=1&esn=TEST".
        const std::string expected = std::string(url) + (service ? (std::string(url).find('?') == std::string::npos ? "?esn=TEST" : "&esn=TEST") : "");
        EXPECT_EQ(properties->url().absoluteString(), expected);
        EXPECT_EQ(properties->httpMethod(), "POST");
        EXPECT_EQ(properties->httpHeaders().value("X-Channel"), std::optional<std::string>("yes"));
        EXPECT_EQ(properties->httpBody(), (pf::Bytes{'b', 'o', 'd', 'y'}));
        if (service) {
            EXPECT_EQ(properties->timeoutInterval(), 33.0);
            EXPECT_EQ(properties->cachePolicy(), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
        }
        pf::URLRequest generated = m->generateRequestForURLHeadersMethodBodyTimeout(
            url, pf::Value::dictionary({{"X-Channel", "yes"}}), std::nullopt);
        // Once the client runs, addresses outside the service get a request too, with the caller's
        // header but without the client's query.
        EXPECT_FALSE(generated.url().isNull());
        EXPECT_EQ(generated.allHTTPHeaderFields().value("X-Channel"), std::optional<std::string>("yes"));
        if (service) {
            EXPECT_EQ(generated.url().absoluteString(), expected);
            // No method was passed, so the request falls back to GET.
            EXPECT_EQ(generated.httpMethod(), "GET");
        }
    }
}

TEST_F(CarrowMerchantTest, TheMerchantIsTheChannelsWhileItLivesAndStopsTheClientAtExit) {
    {
        auto m = merchant();
        // The cast makes both sides the same base pointer, whose address may differ from that of
        // the merchant object.
        EXPECT_EQ(GXMerchantInterface::carrow(), static_cast<GXMerchantInterface*>(m.get()));
        EXPECT_EQ(m->accountType(), GXAccountType::carrow().get());
        EXPECT_TRUE(dynamic_cast<KRXCarrowController*>(m->rootController().get()));
        (void)start(m);
        // The application ends while the client's start is still pending. The client must be
        // stopped even so, and just once.
        post(pf::kApplicationWillTerminateNotification);
        EXPECT_EQ(facade->count("stopToTerminate off"), 1);
        post(DuzurazDidStartNotification);
        drain();
        m->stopApplication();
        merchants.clear();
        // Taken while m still holds the merchant. With the list cleared and m set to null, the
        // script's context is the last holder the wait allows for.
        pf::Weak<KRXCarrowMerchant> gone(m.get());
        m = nullptr;
        // The script's context lets the merchant go once its exit has run.
        EXPECT_TRUE(vtest::runMainUntil([&] { return !gone.strongRef(); }));
    }
    // The registration ends with the merchant, so a lookup after its release finds null and not a
    // dangling pointer.
    EXPECT_EQ(GXMerchantInterface::carrow(), nullptr);
}

}  // namespace
}  // namespace duzuraztest
