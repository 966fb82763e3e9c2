/*
 * Takes the delegate through whole launches (full, limited, first-run, and of a box being erased)
 * and checks the order of service calls, the screens left on the stack, the wait prompt's timing
 * and the play/pause registry. `launch` writes the set-up flag, empties the log, calls the
 * delegate and runs the queued work, so a test looks at `services->calls` and the stack right
 * afterwards. A full launch ends with the wait prompt above the main menu, and the prompt tests
 * measure from that moment on the harness's clock. Much of the state belongs to the process, so
 * SetUp and TearDown reset or restore it.
 */
#include "shell/app/HNAppDelegate.h"

#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/URLCache.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "shell/app/GXApplication.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "tests/shell/app/RecordingStartupServices.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the main menu factory makes here: a root screen the stack names.
class RecordingMainMenu final : public GXController {};

constexpr const char* kBooted = "com.zelto.vimmera.hw.booted";

class HNAppDelegateTest : public vtest::UIHarnessTest {
protected:
    // The shared managers are put into a known state first, then the recorder and observers are
    // set up, and the application and delegate come last, so what these two do is already
    // recorded. The URL cache is kept aside for TearDown to put back, which ends any replacement
    // together with the test.
    void SetUp() override {
        KRXPowerManager::resetForTesting();
        KRXProcessManager::sharedInstance().resetForTesting();
        KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>());
        _urlCache = pf::URLCache::sharedURLCache();
        ui();
        services = std::make_unique<RecordingStartupServices>();
        // Writes the notification into the same log as the service calls, so its place in the
        // start-up order can be compared like theirs.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXUserActionNotification, nullptr, nullptr,
            [this](pf::Notification*) { services->record("post GXUserActionNotification"); });
        // Counts the store front's answers from here on; `setEnabledMerchantCount` waits for the
        // first.
        _storeFrontToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXStoreFrontProcessingDidCompleteNotification, nullptr, nullptr,
            [this](pf::Notification*) { ++_storeFrontAnswers; });
        application = pf::make<GXApplication>();
        delegate = pf::make<HNAppDelegate>(application.get());
        // Must be set before the launch that builds the menu. The log entry shows when the menu is
        // made, and the returned class is the name looked for on the stack.
        delegate->setMainMenuFactory([this](HNAppDelegate&) -> pf::Ref<GXController> {
            services->record("main menu made");
            return pf::make<RecordingMainMenu>();
        });
        // Runs whatever making the two objects queued, so it does not spill into the launch.
        ui().runUntilIdle();
    }
    // The observers go first because their blocks use the fixture and `services`. The delegate
    // goes before the application whose pointer it was given, and both go before the recorder.
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        pf::NotificationCenter::defaultCenter()->removeObserver(_storeFrontToken.get());
        delegate = nullptr;
        application = nullptr;
        services.reset();
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXApplianceManager::setSingleton(nullptr);
        pf::URLCache::setSharedURLCache(_urlCache);
        KRXPowerManager::resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }
    static pf::Ref<KRXPreferences> preferences() { return KRXPreferences::preferencesForDomain("com.zelto.dorvane"); }
    // By default a full launch of a box that is set up; an empty dictionary carries no URL. The
    // queued work has run on return, but the wait prompt's ten-second dismissal is still to come.
    void launch(bool setUpDone = true, pf::Value options = pf::Value::dictionary()) {
        preferences()->setBoolForKey(setUpDone, "KRXSetupDone");
        services->calls.clear();  // what the application object did when it was made
        EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(options));
        ui().runUntilIdle();
    }
    // The calls after `first` up to and including `last`.
    std::vector<std::string> callsBetween(const std::string& first, const std::string& last) const {
        auto& calls = services->calls;
        auto begin = std::find(calls.begin(), calls.end(), first);
        auto end = std::find(begin, calls.end(), last);
        // `last` is searched for from `first` onwards, so it must not come earlier. If either is
        // missing the result is empty, which fails a comparison and keeps `begin + 1` and `end +
        // 1` within the log. With calls A, B, C, asking from A to C gives B, C.
        if (begin == calls.end() || end == calls.end()) return {};
        return {begin + 1, end + 1};
    }
    // After a full launch: the launch's store front request answers on a worker thread, and its
    // answer has the coordinator work its merchants out afresh from the bags, which would drop
    // these; so they are set once that has happened (a busy machine answers after the launch).
    void setEnabledMerchantCount(size_t count) {
        // The count is not set back, so just the first use in a test has to wait; later ones go
        // straight on.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return _storeFrontAnswers > 0; })) << "the store front never answered";
        ui().runUntilIdle();  // the coordinator's update, queued by the answer
        std::vector<pf::Ref<KRXMerchant>> merchants;
        // Blank merchants will do, since the wait prompt depends on how many are enabled.
        for (size_t i = 0; i < count; ++i) merchants.push_back(pf::make<KRXMerchant>());
        KRXMerchantCoordinator::sharedInstance()->setEnabledMerchants(merchants);
    }
    std::vector<std::string> stackClasses() {
        std::vector<std::string> names;
        for (const auto& info : ui().controllerStack()) names.push_back(info.className);
        return names;
    }

    std::unique_ptr<RecordingStartupServices> services;
    pf::Ref<GXApplication> application;
    pf::Ref<HNAppDelegate> delegate;

private:
    // Kept so that TearDown can remove both observers, whose blocks point at this fixture.
    pf::Ref<pf::Object> _token;
    pf::Ref<pf::Object> _storeFrontToken;
    int _storeFrontAnswers = 0;
    pf::Ref<pf::URLCache> _urlCache;
};

TEST_F(HNAppDelegateTest, MediaHostBootstrapStartsTheServicesInTheirOrder) {
    // Defaults already written, so the parental step shows as its database alone.
    preferences()->setBoolForKey(true, "ParentalControlsFactoryDefaultsV5_0Set");
    preferences()->setBoolForKey(true, "ParentalControlsFactoryDefaultsV4_3Set");
    launch();
    // The list is exact: a call added, dropped or moved between the two ends fails the test, so a
    // new start-up step needs its place here. Two entries, the posted notification and the menu,
    // are written by the fixture and not by a service.
    const std::vector<std::string> expected = {
        "VQLumoraUtilities installAsLumoraUtilitiesDelegate",
        "GXIPConfiguration startMonitoringNetworkChanges",
        "KRXTapdeckManager start",
        "GXMediaPlayerRegistration registerPlayerClass VQMelviraPlayer",
        "GXMediaPlayerRegistration makeMelviraAudioPlayer",
        "KRXBackgroundTasks enableBackgroundTasksOfType 0",
        "KRXBackgroundTasks enableBackgroundTasksOfType 1",
        "KRXRetailDemoModeManager checkAndStart",
        "GXDownloadManager registerLumoraDownloadTestManager",
        "HNUsageReporterMonitor start",
        "VQLumoraContext initializeServer",
        "KRXHalvernDataClient registerWithDefaultServerAndConnect",
        "KRXCloudClients updateCloudClientPlaybackResolution",  // no account: nothing connects
        "KRXRadioMonitor start",
        "KRXServerRequestHandler start",
        "GXParentalControlManager installRatingDatabase",
        "VQLumoraStreamingMediaAsset installAsImplementationClass",
        "KRXLNSManager cleanUpOrEnableLanshareState",
        "KRXKeyValueStoreUtilities startMonitoringDefaultStore",
        "KRXSyncingKeyValueStore makeStoreAndSetUpBookmarkService com.zelto.vimmera " + ourApplicationSupportPath() +
            "/kvstore-sync favorites,bookmark",
        "KRXFavoritesManager start",
        "KRXPodcastManager start",
        "KRXRedDotCachingTask startPeriodicUpdateTaskIfNeeded",
        "QMDPlaybackManager makePlaybackManager",
        "post GXUserActionNotification",
        "main menu made",
        "KRXHIDSystemClient wakeDisplay",
        "KRXVideoCacheManager setupCacheRepositories",
        "KRXSWUpdateDirector start",
        "GXSayline start",
        "PFDevice configurationInfo",
        "HNOlventAgent start",
        "KRXMelviraManager start",
        "HNMessagesController start",
        "HNTimeKeeping checkNetworkTime",
        "KRXAssetLibrary initializeWithCachePath " + cachePath() + "/KRXAssetLibrary",
        "KRXStoreBumper loadStoreBumperConfiguration",
    };
    EXPECT_EQ(callsBetween("KRXPFUserNotificationCenter startUserNotificationCenter",
                           "KRXStoreBumper loadStoreBumperConfiguration"),
              expected);
    EXPECT_TRUE(KRXPowerManager::isPowerManagementSetUp());
    // Activity that keeps the box awake: a user action, buffering progress and playback progress
    // each start the sleep timer anew.
    EXPECT_EQ(KRXPowerManager::sleepTimerInvalidatingNotifications(),
              (std::vector<std::string>{GXUserActionNotification, "GXMediaPlayerBufferingProgressChanged",
                                        "GXMPPlaybackProgressChanged"}));
}

TEST_F(HNAppDelegateTest, EarlierPhasesReachTheirServicesBeforeTheStore) {
    launch();
    const std::vector<std::string> expected = {
        "KRXHIDSystemClient wakeDisplay",
        "TVPeripheralManager startManagement",
        "HNTimeKeeping setTimeFromLastKnownTimestamp",
        "HNFileSystemUpgrade performRestoreAfterFileSystemUpgradeIfNeeded",
        "KRXTimeZoneUtility userAllowedAutomaticTimeZoneSelection",
        "KRXTimeZoneUtility setAutomaticTimeZoneSelectionEnabled NO",
        "VQLumoraContext lumoraContext",
        "KRXSettingsMigrator registerClient KRXSettingsFacade",
        "KRXSettingsMigrator registerClient KRXLNSManager",
        "KRXSettingsMigrator registerClient GXParentalControlManager",
        "KRXSettingsMigrator registerClient KRXKeyValueStoreMigrator",
        "KRXSettingsMigrator migrate",
    };
    ASSERT_GE(services->calls.size(), expected.size());
    // The slice starts at the second call, because the first is the node observer checked on its
    // own below. Nothing else may come between these steps.
    EXPECT_EQ(std::vector<std::string>(services->calls.begin() + 1, services->calls.begin() + 1 + long(expected.size())),
              expected)
        << "after the markup node observer";
    EXPECT_EQ(services->calls.front(), "LMMLDOMInitializer addNodeDeregistrationObserverNamed Vimmera");
    // Type `halvern` is served by `KRXParvelAccount`, the same class that takes the place of
    // archived `KRXHalvernAccount` objects.
    EXPECT_EQ(services->callsStartingWith("GXAccountManager registerClassForType"),
              (std::vector<std::string>{"GXAccountManager registerClassForType VQLumoraStoreAccount lumora",
                                        "GXAccountManager registerClassForType VQLumoraLanshareAccount lanshare",
                                        "GXAccountManager registerClassForType KRXFlickrManagedAccount flickr",
                                        "GXAccountManager registerClassForType VQMelviraAccount melvira",
                                        "GXAccountManager registerClassForType KRXParvelAccount halvern"}));
    EXPECT_EQ(services->callsStartingWith("HNTimeKeeping setUpTime"),
              (std::vector<std::string>{"HNTimeKeeping setUpTime 60.000000"}));
    // A full launch leaves one entry, the delegate's own, with NO.
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting(), (std::vector<std::string>{"HNAppDelegate=NO"}));
    EXPECT_EQ(application->firstGXResponder() != nullptr, true);
}

TEST_F(HNAppDelegateTest, FinishedSupervisedSetUpIsAnnouncedOnceAcrossTheBox) {
    auto observer = pf::SystemNotifications::create();
    ASSERT_TRUE(observer);
    int heard = 0;
    // Registered before the launch, since the announcement is made during it.
    observer->addObserverForName("com.zelto.vimmera.configurator.setup-succeeded",
                                 [&heard](const std::string&) { ++heard; });
    // This mark asks for the announcement. The launch removes it, as the null check at the end
    // shows, so a later start finds nothing to announce.
    preferences()->setBoolForKey(true, "SupervisedSetupComplete");
    launch();
    for (int pass = 0; pass < 50 && heard == 0; ++pass) ui().advance(0.01);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(preferences()->objectForKey("SupervisedSetupComplete").isNull());
}

TEST_F(HNAppDelegateTest, FullStartUpCountsTwoBoots) {
    auto& counters = pf::AggregateDictionary::shared();
    // Read after SetUp has made its own application, so that boot is already in the figure. The
    // second application adds one and the second delegate's launch another, hence `before + 2`.
    int64_t before = counters.scalarValueForKey(kBooted);
    auto second = pf::make<GXApplication>();  // the application object counts one
    auto secondDelegate = pf::make<HNAppDelegate>(second.get());
    preferences()->setBoolForKey(true, "KRXSetupDone");
    (void)secondDelegate->applicationDidFinishLaunchingWithOptions(pf::Value::dictionary());
    ui().runUntilIdle();
    EXPECT_EQ(counters.scalarValueForKey(kBooted), before + 2);
}

TEST_F(HNAppDelegateTest, ABoxNotSetUpReachesTheMenuWhileThereAreNoSetUpScreens) {
    // Capturing has to start before the launch, which writes the line looked for at the end.
    ui().captureLog({kKRXSystemLog});
    launch(false);
    // Goes past the prompt's ten-second limit, so the menu is left alone on the stack. Reaching it
    // this way does not mark the box as set up.
    ui().advance(10.5);
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"RecordingMainMenu"}));
    EXPECT_FALSE(preferences()->boolForKeyDefaultValue("KRXSetupDone", false));
    auto lines = ui().logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const auto& line) { return line.message == "first-run set-up: no service"; }));
}

TEST_F(HNAppDelegateTest, FirstRunSetUpReplacesTheStackAndWaitsForTheSetUpToFinish) {
    // With a welcome screen on offer, the launch shows it and holds the main menu back, so the
    // stack has this one screen.
    services->controllers["KRXYDDeviceSetupManager makeSetupWelcomeController"] = [] {
        return GXController::controllerWithContentControl(pf::make<GXControl>());
    };
    launch(false);
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"GXContentController"}));
    EXPECT_TRUE(preferences()->boolForKeyDefaultValue("SkipWhatsNew", false));
    EXPECT_EQ(services->callsStartingWith("KRXYDDeviceSetupManager start").size(), 1u);
    EXPECT_TRUE(services->callsStartingWith("KRXStoreBumper").empty()) << "phase 3 waits for the set-up";
    // Called here in place of the end of the set-up; it takes the launch up again where it had
    // stopped, and the store bumper is loaded once.
    delegate->completeNormalApplicationDidFinishLaunching();
    ui().runUntilIdle();
    EXPECT_EQ(services->callsStartingWith("KRXStoreBumper").size(), 1u);
}

TEST_F(HNAppDelegateTest, ABoxBeingErasedStopsBeforeAnythingElseIsSetUp) {
    // Makes the service answer that an erasure is under way. The launch still returns true, as
    // `launch` checks.
    services->yes.insert("HNFileSystemUpgrade performObliterationIfNeeded");
    launch();
    for (const char* prefix : {"KRXScreenSaverManager", "GXAccountManager", "KRXPowerManagementObserver",
                               "KRXPFUserNotificationCenter", "KRXStoreBumper"})
        EXPECT_TRUE(services->callsStartingWith(prefix).empty()) << prefix;
    // A full launch wakes the display twice, in its first phase and again after the main menu is
    // made, so a count of one shows that the second place was not reached.
    EXPECT_EQ(services->callsStartingWith("KRXHIDSystemClient wakeDisplay").size(), 1u) << "phase 1's alone";
    EXPECT_TRUE(ui().controllerStack().empty());
}

TEST_F(HNAppDelegateTest, LaunchURLPathDecidesBetweenFullAndLimitedLaunch) {
    struct Case {
        bool setUpDone;
        const char* url;
        bool limited;
    };
    // A launch is limited when the box is set up and the URL's path is not exactly `/full`; the
    // slash at the end is enough to make it differ. A box that is not set up gets the full launch
    // whatever the path.
    const Case cases[] = {{true, "vimmera://open/full", false},
                          {true, "vimmera://open/full/", true},
                          {true, "vimmera://open/photos", true},
                          {false, "vimmera://open/photos", false}};
    for (const auto& c : cases) {
        // A new delegate for each case, so the answer of one launch cannot carry over into the
        // next.
        auto fresh = pf::make<HNAppDelegate>(nullptr);
        preferences()->setBoolForKey(c.setUpDone, "KRXSetupDone");
        (void)fresh->applicationDidFinishLaunchingWithOptions(
            pf::Value::dictionary({{kHNLaunchOptionsURLKey, c.url}}));
        EXPECT_EQ(fresh->limitedLaunch(), c.limited) << c.url;
        ui().runUntilIdle();
    }
}

TEST_F(HNAppDelegateTest, LimitedLaunchLeavesTheStoreServerAndMenuOut) {
    launch(true, pf::Value::dictionary({{kHNLaunchOptionsURLKey, "vimmera://open/photos"}}));
    EXPECT_TRUE(delegate->limitedLaunch());
    // Services that a full launch reaches and a limited one must not. A prefix without a method
    // stands for any call to that service.
    for (const char* prefix : {"VQLumoraContext", "GXMediaPlayerRegistration", "GXAccountManager", "KRXStoreBumper",
                               "PFDevice setSILState_On"})
        EXPECT_TRUE(services->callsStartingWith(prefix).empty()) << prefix;
    EXPECT_TRUE(delegate->ignorePlayPauseRegistryForTesting().empty());
    EXPECT_TRUE(ui().controllerStack().empty());

    // Makes up later for what the limited launch left out: the store context, its server and the
    // last phase, each once. The delegate stays limited, so this adds no menu.
    delegate->_initializeStoreFacilities();
    ui().runUntilIdle();
    EXPECT_EQ(services->callsStartingWith("VQLumoraContext"),
              (std::vector<std::string>{"VQLumoraContext lumoraContext", "VQLumoraContext initializeServer"}));
    EXPECT_EQ(services->callsStartingWith("KRXStoreBumper").size(), 1u);
    EXPECT_TRUE(ui().controllerStack().empty()) << "still limited: no main menu";
}

TEST_F(HNAppDelegateTest, WaitPromptLeavesTwoSecondsAfterTheLastUpdateWithTwoMerchants) {
    launch();
    // The prompt is up by now, and the times below count from here.
    double installed = ui().now();
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"GXContentController", "RecordingMainMenu"}));
    // Two merchants are needed for an update to bring the dismissal forward; with one it has no
    // effect.
    setEnabledMerchantCount(2);
    // `advance` takes a span, so each step is worked out from the clock as it stands, and time
    // already used does not add up. The update at t+1 sets the dismissal for t+3, and the one at
    // t+2.5 moves it to t+4.5.
    ui().advance(installed + 1 - ui().now());
    delegate->didUpdateAvailableAppliancesForMainMenu(nullptr);
    ui().advance(installed + 2.5 - ui().now());
    delegate->didUpdateAvailableAppliancesForMainMenu(nullptr);  // moves the dismissal on
    ui().advance(installed + 4.4 - ui().now());
    EXPECT_NE(delegate->waitingForMainMenuController(), nullptr) << "shown at t+4.4";
    // The extra microsecond keeps rounding in the subtraction from stopping just short of the
    // dismissal. `settle` then lets the prompt's removal finish before the stack is read.
    ui().advance(installed + 4.5 - ui().now() + 1e-6);
    ui().settle();
    EXPECT_EQ(delegate->waitingForMainMenuController(), nullptr);
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"RecordingMainMenu"}));
}

TEST_F(HNAppDelegateTest, AnUpdateAfterThePromptHasGoneLeavesTheMenuAlone) {
    // Updates at t+1 and t+5: the first one's dismissal comes at t+3, before the second; there is
    // no least showing time, and the later updates and the ten-second dismissal find nothing.
    launch();
    double installed = ui().now();
    setEnabledMerchantCount(2);
    ui().advance(installed + 1 - ui().now());
    delegate->didUpdateAvailableAppliancesForMainMenu(nullptr);
    ui().advance(installed + 2.9 - ui().now());
    EXPECT_NE(delegate->waitingForMainMenuController(), nullptr) << "shown at t+2.9";
    ui().advance(installed + 3.0 - ui().now() + 1e-6);
    ui().settle();
    EXPECT_EQ(delegate->waitingForMainMenuController(), nullptr) << "gone at t+3.0";
    // From here on no prompt is left: an update with two merchants at t+5, one with a single
    // merchant at t+9 and the ten-second mark must each leave the menu in place.
    ui().advance(installed + 5 - ui().now());
    delegate->didUpdateAvailableAppliancesForMainMenu(nullptr);
    setEnabledMerchantCount(1);
    ui().advance(installed + 9 - ui().now());
    delegate->didUpdateAvailableAppliancesForMainMenu(nullptr);
    ui().advance(installed + 10.5 - ui().now());
    ui().settle();
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"RecordingMainMenu"}));
}

TEST_F(HNAppDelegateTest, WaitPromptLeavesAfterTenSecondsAtTheLatest) {
    launch();
    double installed = ui().now();
    setEnabledMerchantCount(1);
    delegate->didUpdateAvailableAppliancesForMainMenu(nullptr);  // one merchant moves nothing
    // Two seconds after the update at t+9 would be t+11, but an update cannot push the dismissal
    // past the limit, so the prompt still goes at t+10.
    setEnabledMerchantCount(2);
    ui().advance(installed + 9 - ui().now());
    delegate->didUpdateAvailableAppliancesForMainMenu(nullptr);
    ui().advance(installed + 9.99 - ui().now());
    EXPECT_NE(delegate->waitingForMainMenuController(), nullptr);
    ui().advance(installed + 10.0 - ui().now() + 1e-6);
    ui().settle();
    EXPECT_EQ(delegate->waitingForMainMenuController(), nullptr);
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"RecordingMainMenu"}));
}

TEST_F(HNAppDelegateTest, WaitPromptThatWasPoppedIsNotRemovedAgain) {
    launch();
    auto detail = GXController::controllerWithContentControl(pf::make<GXControl>());
    // The prompt is popped from the stack directly, not through the delegate, which must notice
    // and forget it.
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(delegate->waitingForMainMenuController(), nullptr);
    // Puts another screen where the prompt was. A dismissal that simply popped the top would take
    // this one, leaving one controller instead of two.
    ui().pushController(detail);
    ui().advance(10.5);
    EXPECT_EQ(ui().stack().controllers().size(), 2u) << "the later dismissal leaves the new screen alone";
}

TEST_F(HNAppDelegateTest, IgnorePlayPauseRegistryKeepsTheNewestWishPerClient) {
    launch();
    EXPECT_FALSE(delegate->ignorePlayPauseEvents()) << "only the delegate's own entry";
    // Registering a known client again drops its old entry and adds the new one at the end, so
    // MainMenu moves behind TextEntry and its YES becomes NO.
    delegate->registerIgnorePlayPauseForClient(true, "MainMenu");
    delegate->registerIgnorePlayPauseForClient(true, "TextEntry");
    delegate->registerIgnorePlayPauseForClient(false, "MainMenu");
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting(),
              (std::vector<std::string>{"HNAppDelegate=NO", "TextEntry=YES", "MainMenu=NO"}));
    // A name that matches no entry changes nothing.
    delegate->unregisterIgnorePlayPauseForClient("Nobody");
    delegate->unregisterIgnorePlayPauseForClient("MainMenu");
    // TextEntry's YES is left beside the delegate's own NO, and the answer is true.
    EXPECT_TRUE(delegate->ignorePlayPauseEvents());
}

TEST_F(HNAppDelegateTest, AClientNameIsAPatternOfWildcards) {
    launch();
    delegate->registerIgnorePlayPauseForClient(true, "ab");
    delegate->registerIgnorePlayPauseForClient(true, "abc");
    delegate->registerIgnorePlayPauseForClient(true, "xaby");
    // `?` stands for one character and the pattern must cover the whole name: `ab` goes, while
    // `abc` is too long and `xaby` starts with another letter.
    delegate->unregisterIgnorePlayPauseForClient("a?");
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting(),
              (std::vector<std::string>{"HNAppDelegate=NO", "abc=YES", "xaby=YES"}));
    // `*` also matches at both ends, so `abc` and `xaby` go together, while the delegate's own
    // name does not contain `ab`.
    delegate->unregisterIgnorePlayPauseForClient("*ab*");
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting(), (std::vector<std::string>{"HNAppDelegate=NO"}));
    // Registering goes through the same removal: "a*" takes the place of every "a" client.
    delegate->registerIgnorePlayPauseForClient(true, "ab");
    // The pattern itself is then stored as an ordinary client name, `a*`, with the new wish.
    delegate->registerIgnorePlayPauseForClient(false, "a*");
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting(), (std::vector<std::string>{"HNAppDelegate=NO", "a*=NO"}));
}

TEST_F(HNAppDelegateTest, CompletingALimitedLaunchStartsTheRegistryAfresh) {
    launch(true, pf::Value::dictionary({{kHNLaunchOptionsURLKey, "vimmera://open/photos"}}));
    // A limited launch leaves the registry empty, so this is its sole entry until the store
    // facilities are started.
    delegate->registerIgnorePlayPauseForClient(true, "MainMenu");
    // Starting them replaces the registry with the delegate's own entry, so a client that
    // registered earlier has to register again to be heard.
    delegate->_initializeStoreFacilities();
    ui().runUntilIdle();
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting(), (std::vector<std::string>{"HNAppDelegate=NO"}));
    EXPECT_FALSE(delegate->ignorePlayPauseEvents());
    delegate->registerIgnorePlayPauseForClient(true, "MainMenu");
    // A second call clears the registry again, and does so before returning: the check follows
    // without running the queue.
    delegate->_initializeStoreFacilities();
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting(), (std::vector<std::string>{"HNAppDelegate=NO"}));
}

}  // namespace
