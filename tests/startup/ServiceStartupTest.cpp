// The program's start-up with the services it installs: the application delegate's phases start
// each through its seam, against the stand-ins of tests/support and the platform's in-process ones.
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "podcasts/kvstore/KRXKeyValueBookmarkStore.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "app/startup/ServiceStartup.h"

#include "channels/pages/KRXStoreOfferPlaybackInterface.h"
#include "channels/screens/KRXStoreFeedControlsInterface.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/PFColor.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/foundation/URLCache.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXCloudMediaClientInterface.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraStreamingMediaAsset.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "platform/media/SystemAudioController.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXDataItem.h"
#include "settings/store/VQLumoraServerIDConversion.h"
#include "shell/app/GXApplication.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/GXBaseAppliance.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/HalvernTestSupport.h"
#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "store/catalog/KRXMusicStoreOfferControl.h"
#include "store/catalog/KRXMusicStoreRottenTomatoesRatingControl.h"
#include "tests/support/TestEDID.h"
#include "tests/support/TestImages.h"
#include "tests/support/assets/UpdateServer.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/support/ui/ShippedResources.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXSystemDisplayServices.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXVersionInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using V = pf::Value;

// The root screen the main menu factory makes here.
class StartedMenu final : public GXController {};

// Does nothing when told of a sign-out. It derives from pf::Object so that the maker set in
// SetUp() can hand it out as a counted reference.
class RadioMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportSignedOut() override {}
};

// Parental controls that are off and answer mode 0 whatever they are asked, so that no test
// depends on stored restrictions.
class Parental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return false; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForMerchantIdentifier(const std::string&) override { return 0; }
    int32_t explicitAccessModeForMediaType(const std::string&) override { return 0; }
    int32_t accessModeForApplianceCategoryIdentifier(const std::string&, const std::string&) override { return 0; }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string&, const std::string&) override {
        return 0;
    }
};

// The start-up steps whose services this program installs, as the application delegate names
// them when a service is missing.
const std::vector<std::string>& wiredSteps() {
    static const std::vector<std::string> steps = {
        "push-notification server", "cloud and radio clients", "key-value store monitoring",
        "media-library server",     "cloud photo data client", "software update", "settings migration", "screen saver",
        "media-library utilities",  "streaming assets",        "background tasks",
        "wireless media receiver",  "screen-saver photos",     "store bumper configuration",
        "syncing key-value store"};
    return steps;
}

// Brings up the services and an application delegate for each test but does not launch: a test
// first arranges network, accounts and preferences, then calls launch(). Much of what start-up
// touches lives as long as the process, so SetUp() resets it and TearDown() hands it back. What a
// test changes beyond that it must undo itself.
class ServiceStartup : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        KRXPowerManager::resetForTesting();
        KRXProcessManager::sharedInstance().resetForTesting();
        // A fresh coordinator for each test, so that merchants gathered by an earlier launch are
        // not carried over.
        KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>());
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<RadioMetrics>()); });
        GXParentalControlManagerInterface::setShared(&parental);
        // Remembered here and put back in TearDown(), so that a cache shared during the test does
        // not stay on for others.
        _urlCache = pf::URLCache::sharedURLCache();
        // The program's version, which the media core is made with.
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        ASSERT_TRUE(pf::createDirectory(bundle, true));
        ASSERT_TRUE(pf::writePropertyListToFile(V::dictionary({{"PFBundleVersion", VIMMERA_VERSION}}),
                                                bundle + "/Info.plist", pf::PropertyListFormat::XML));
        // Capturing begins before the services are installed, so that lines() also sees what they
        // say while they are being installed.
        ui().captureLog({kKRXSystemLog}, 6);
        // The media core's sharing server listens on loopback and a port of the system's choosing.
        ShCoreSharingServices::shared().settings().port = 0;
        ShCoreSharingServices::shared().settings().loopbackOnly = true;
        // The version file and the sharing settings above must be written by now, because the
        // services made from here on work with them.
        vimmera::installStartedServices();
        // As the program does.
        KRXHalvernDataClient::installStartupService();
        application = pf::make<GXApplication>();
        delegate = pf::make<HNAppDelegate>(application.get());
        // The main menu is replaced by a bare controller whose class name menuIsUp() knows. A test
        // that wants the real menu sets another factory before it calls launch().
        delegate->setMainMenuFactory([](HNAppDelegate&) -> pf::Ref<GXController> { return pf::make<StartedMenu>(); });
        ui().runUntilIdle();
    }
    void TearDown() override {
        // The delegate goes first: it was made with a plain pointer to the application, and its
        // end stops services such as the push server, which must still be installed then. A test
        // may already have dropped it, in which case this does nothing.
        delegate = nullptr;
        application = nullptr;
        vimmera::uninstallStartedServicesForTesting();
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXApplianceManager::setSingleton(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXRadioMetricsController::setMaker(nullptr);
        // Takes back the forced network answers. Without this a test that set none would run with
        // those of the one before.
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        // The radio client lives as long as the process: a test that started with the internet up
        // leaves it connected or failed, and the next test would find it so.
        KRXRadioDataClient::radioDataClient()->disconnect();
        pf::URLCache::setSharedURLCache(_urlCache);
        KRXPowerManager::resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }

    // Starts the program's shell as main() does and runs until its main menu is up.
    void launch() {
        // Marks the first-time set-up as done, so that the launch leads to the main menu that is
        // waited for below.
        KRXPreferences::preferencesForDomain("com.zelto.dorvane")->setBoolForKey(true, "KRXSetupDone");
        ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(V::dictionary()));
        ASSERT_TRUE(spin([&] { return menuIsUp(); }));
    }
    // Looks through the whole stack and not just at its top. The two names are the fixture's bare
    // menu and the real one, which a test can install in its place.
    bool menuIsUp() {
        auto stack = ui().controllerStack();
        return std::any_of(stack.begin(), stack.end(), [](const auto& c) {
            return c.className == "StartedMenu" || c.className == "KRXMainMenuController";
        });
    }
    // Runs the main loop (and lets workers answer) until `done` holds; a minute at most.
    bool spin(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            ui().runUntilIdle();
            // A short sleep only when the condition is still open, so that worker threads get time
            // to finish and post their answers to the main loop.
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Only lines that begin with the prefix count. "key-value store: " thus does not pick up
    // "syncing key-value store: bookmarks in com.zelto.vimmera", although the text occurs inside
    // it.
    std::vector<std::string> lines(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& line : ui().logLines())
            if (line.message.rfind(prefix, 0) == 0) found.push_back(line.message);
        return found;
    }
    // Waits up to a minute for the line, so it suits lines that are expected. For a line that must
    // not be there, ask lines() and test for empty.
    bool logged(const std::string& prefix) { return spin([&] { return !lines(prefix).empty(); }); }

    // The fixture owns this object and shares its address in SetUp(), so TearDown() must clear the
    // shared pointer before the fixture ends.
    Parental parental;
    pf::Ref<GXApplication> application;
    // Declared after the application it points to. Members are destroyed in reverse order, so the
    // delegate would go first even if TearDown() had not let go of it.
    pf::Ref<HNAppDelegate> delegate;

private:
    pf::Ref<pf::URLCache> _urlCache;
};

TEST_F(ServiceStartup, WithNothingReachableTheMenuComesUpAndEachServiceSaysOneLineAtMost) {
    // Forced before the launch, so that the services see a box without a network from their first
    // look.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    launch();
    for (const auto& step : wiredSteps()) EXPECT_TRUE(lines(step + ": no service").empty()) << step;
    for (const char* prefix : {"push notifications: ", "key-value store: ", "syncing key-value store: ", "library sharing: ", "photos: ",
                               "software update: ", "radio: ", "cloud library: "})
        EXPECT_LE(lines(prefix).size(), 1u) << prefix;
    // The cloud photo data client is registered; without a cloud account it cannot connect.
    pf::Ref<KRXDataClient> photos = KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeCloudPhotos);
    // Stops the test here if no client is registered, since the next line reads its status.
    ASSERT_TRUE(photos);
    EXPECT_TRUE(vtest::spinUntil([&] { return photos->status() == kKRXDataClientStatusFailed; }));
    // Without the internet nothing connects.
    EXPECT_TRUE(lines("radio: ").empty());
    // Status 0 against the 2 of a connected client in a later test. The check can rely on 0
    // because TearDown() disconnects this process-wide client after each test.
    EXPECT_EQ(KRXRadioDataClient::radioDataClient()->status(), 0);
}

TEST_F(ServiceStartup, TheStoredPlaybackResolutionReachesTheCloudMediaClient) {
    // The platform's cloud media client, which the box does not have.
    struct Client final : KRXCloudMediaClientInterface {
        void setPreferredPlaybackResolution(int64_t resolution) override { told.push_back(resolution); }
        std::vector<int64_t> told;
    } client;
    // Stored before the launch, because the test is about start-up passing on a choice that is
    // already there.
    KRXSettingsFacade::sharedInstance()->setPlaybackResolution(1);  // standard definition
    KRXCloudMediaClientInterface::setShared(&client);
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    launch();
    // Taken back before the assertions. A failed ASSERT returns at once and would leave the shared
    // pointer aimed at a local object that is gone.
    KRXCloudMediaClientInterface::setShared(nullptr);
    ASSERT_FALSE(client.told.empty());
    // The stored 1 arrives as 3. Only the last value told is compared, so start-up may tell the
    // client more than once.
    EXPECT_EQ(client.told.back(), 3);  // the client's own scale
}

TEST_F(ServiceStartup, ThePushServerRunsFromTheSecondPhaseUntilTheDelegateGoes) {
    launch();
    EXPECT_TRUE(KRXPushNotificationServer::sharedInstance()->isRunning());
    EXPECT_EQ(lines("push notifications: "), (std::vector<std::string>{"push notifications: server started"}));
    // This drops the fixture's reference, and the delegate's end is what stops the server; nothing
    // else in the test asks it to stop.
    delegate = nullptr;
    EXPECT_FALSE(KRXPushNotificationServer::sharedInstance()->isRunning());
}

TEST_F(ServiceStartup, TheDefaultKeyValueStoreIsMonitoredAndFollowsTheActiveStoreAccount) {
    launch();
    EXPECT_EQ(lines("key-value store: "), (std::vector<std::string>{"key-value store: monitoring com.zelto.vimmera"}));
    auto utilities = KRXKeyValueStoreUtilities::sharedInstance();
    // Nobody is signed in yet, so the store has to become unavailable first. Only then does its
    // return after the sign-in show that it follows the account. Both changes are waited for, as
    // they need not happen within the call.
    EXPECT_TRUE(spin([&] { return !utilities->isKeyValueStoreAvailable(); }));
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 4242));
    EXPECT_TRUE(spin([&] { return utilities->isKeyValueStoreAvailable(); }));
    QVAccountStore::defaultStore()->resetForTesting();
}

TEST_F(ServiceStartup, TheFavouritesListIsReadFromTheDefaultStore) {
    launch();
    EXPECT_TRUE(lines("favourites: no service").empty());
    auto manager = KRXFavoritesManager::sharedInstance();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->favorites().empty());
    // An empty list alone could also mean that stored data was there but could not be read. This
    // check rules that out.
    EXPECT_FALSE(manager->isHoldingUnreadableList());
}

TEST_F(ServiceStartup, ABookmarkIsKeptInTheSyncingStoreForTheNextStart) {
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    launch();
    EXPECT_EQ(lines("syncing key-value store: "),
              (std::vector<std::string>{"syncing key-value store: bookmarks in com.zelto.vimmera"}));
    // A markup application's video stopped part-way, as its player leaves the position.
    auto key = pf::make<KRXBookmarkKey>("lecture-7", kKRXDataTypeVideoExtras);
    // The shared service is the one that start-up connected to the syncing store, so the position
    // travels the same way as a player's would.
    auto service = KRXBookmarkService::sharedInstance();
    auto bookmark = service->bookmarkForKey(key);
    bookmark->setBookmarkTime(321);
    service->updateBookmark(bookmark);
    bool synchronized = false;
    service->synchronizeWithCompletion([&] { synchronized = true; });
    // The second store below reads the same folder, so the test has to wait until the write is
    // reported complete.
    ASSERT_TRUE(spin([&] { return synchronized; }));

    // The next start's service, over the same folder, with nothing of this run in memory.
    auto store = KRXKeyValueStore::initWithDomainAtDirectoryPath("com.zelto.vimmera",
                                                                 ourApplicationSupportPath() + "/kvstore-sync");
    ASSERT_TRUE(store);
    // A service of its own and not the shared one, which still holds the bookmark in memory. The
    // 321 seconds can then come only from the folder.
    auto next = pf::make<KRXBookmarkService>(pf::make<KRXKeyValueBookmarkStore>(store));
    EXPECT_DOUBLE_EQ(next->bookmarkForKey(key)->bookmarkTime(), 321);

    // A position kept while nobody was signed in goes to whoever signs in; another account
    // after that finds none of it.
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 4242));
    auto utilities = KRXKeyValueStoreUtilities::sharedInstance();
    ASSERT_TRUE(spin([&] { return utilities->isKeyValueStoreAvailable(); }));
    EXPECT_DOUBLE_EQ(service->bookmarkForKey(key)->bookmarkTime(), 321);
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("bob", 4343));
    // A key without a stored position gives a bookmark at time 0, so 0 here means that nothing was
    // found for bob. The change of account takes effect only after a while, hence the wait.
    EXPECT_TRUE(spin([&] { return service->bookmarkForKey(key)->bookmarkTime() == 0; }));
    QVAccountStore::defaultStore()->resetForTesting();
}

// A receiver paired with the maker's remote: the remote's preferences are where its service reads
// them, so the migration does not wait for the preferences tool.
struct PairedReceiver final : KRXHIDSystemClientInterface {
    std::string mcuVersion() override { return "01.00"; }
    bool isPairedWithZeltoRemote() override { return true; }
};

TEST_F(ServiceStartup, AnOlderReleasesSettingsAreMigratedOnceWithTheKeyValueStoresCacheFile) {
    PairedReceiver receiver;
    KRXHIDSystemClientInterface::setShared(&receiver);
    // Clears the shared pointer on every way out, also when an ASSERT returns early. It is
    // declared after the receiver and so is destroyed before it, while the pointer is still valid.
    struct Uninstall {
        ~Uninstall() { KRXHIDSystemClientInterface::setShared(nullptr); }
    } uninstall;
    auto preferences = KRXPreferences::preferencesForDomain("com.zelto.dorvane");
    // This stored version is what makes the launch an upgrade, so it must be written first. At
    // 4.4.0 it is also below 6.1, which the parental step at the end of the test depends on.
    preferences->setObjectForKey(V("4.4.0"), "LastUpdatedFromKRX");
    const std::string legacy = ourApplicationSupportPath() + "/LMRSKeyStoreCache.db";
    ASSERT_TRUE(pf::createDirectory(ourApplicationSupportPath(), true));
    ASSERT_TRUE(pf::writeFileAtomically(legacy, "an older layout"));

    launch();
    EXPECT_FALSE(pf::fileExists(legacy));
    EXPECT_TRUE(pf::fileExists(ourApplicationSupportPath() + "/kvstore/LMRSKeyStoreCache.db.old"));
    // The version now running is recorded as the last one migrated to, so that a later start can
    // tell the work is done.
    EXPECT_EQ(preferences->stringForKey("KRXLastMigratedVersion"), KRXVersionInfo::versionSoftware());
    EXPECT_EQ(lines("Migration complete.").size(), 1u);
    // Every client the application delegate names has its owner.
    EXPECT_TRUE(lines("settings migration: no client ").empty());
    // Parental controls moved theirs: a release before 6.1 shows the radio channel.
    pf::Value categories = preferences->objectForKey("ParentalControlCategoryAccessModes");
    bool radioShown = false;
    // The entry may stand anywhere in the list, so one match is enough. An entry without an access
    // mode reads as -1 and is not mistaken for 0, the mode that shows the channel.
    for (size_t i = 0; i < categories.count(); ++i)
        radioShown |= categories[i]["GXParentalControlCategory"].stringValue() == "com.zelto.dorvane.appliance.internet.quenby" &&
                      categories[i]["GXParentalControlAccessMode"].intValue(-1) == 0;
    EXPECT_TRUE(radioShown);
    EXPECT_TRUE(lines("settings migration: no service").empty());
}

TEST_F(ServiceStartup, TheMediaLibraryIsMadeAndItsSharingServerStartsOnce) {
    launch();
    EXPECT_TRUE(VQLumoraContext::lumoraContext());
    // The server lives with the process's media core: a launch after an earlier test's finds it
    // started and says nothing.
    EXPECT_LE(lines("library sharing: ").size(), 1u);
    // No line at all is accepted, but a line that is there must report success and nothing else.
    for (const std::string& line : lines("library sharing: "))
        EXPECT_EQ(line, "library sharing: server started, services published");
    EXPECT_TRUE(LMContextServerStarted());
    ShServer* server = ShServerGetContextServer(VQLumoraContext::lumoraContext());
    ASSERT_NE(server, nullptr);
    // SetUp() asked for port 0, which leaves the choice to the system. A value other than 0 shows
    // that the server is really bound.
    EXPECT_NE(server->port(), 0);
    // Discovery is not built yet: nothing is advertised.
    EXPECT_FALSE(ShServerIsServiceAdvertised(VQLumoraContext::lumoraContext(), kShServiceRemoteControl));
}

// What the screens and players ask of the media library answers from the library once the box
// is up: a slideshow's random theme and a shuffled playlist draw, titles sort without their
// leading marks, and a library item plays as the library's own asset.
TEST_F(ServiceStartup, TheMediaLibrarysRulesAndAssetsServeTheRunningBox) {
    auto access = GXLumoraLibraryUtilitiesAccess::sharedInstance();
    EXPECT_EQ(access->randomPlaylistIndex(1000), 0u);  // nothing installed before the launch
    launch();
    // 64 draws out of 1000 are gathered in a set. A source that kept giving the same index would
    // leave one entry. For an even draw the chance of that is one in 1000 to the power of 63, so
    // the check will not fail by luck.
    std::set<uint32_t> drawn;
    for (int draw = 0; draw < 64; ++draw) {
        uint32_t index = access->randomPlaylistIndex(1000);
        EXPECT_LT(index, 1000u);
        drawn.insert(index);
    }
    EXPECT_GT(drawn.size(), 1u);
    EXPECT_EQ(access->sortStringForString("...Hello"), std::optional<std::string>("Hello"));
    EXPECT_TRUE(VQLumoraServerIDConversion::shared());

    // The item is made over a client of type 2 and passed to the general asset factory. The cast
    // shows that the factory now picks the library's own class for it.
    auto item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("library", 2));
    EXPECT_TRUE(dynamic_cast<VQLumoraStreamingMediaAsset*>(
        GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item).get()));
}

// A volume press that no screen takes steps the box's sound down and a mute press silences it.
TEST_F(ServiceStartup, VolumePressesOnTheMenuChangeTheBoxsSound) {
    launch();
    auto audio = pf::SystemAudioController::shared();
    ASSERT_TRUE(audio->currentRouteHasVolumeControl());
    // Starts from a known state, because the sound settings outlive a test. The mute press is a
    // toggle: on a box already muted it would switch the sound on and the last check would fail.
    audio->setActiveCategoryMuted(false);
    audio->setVolumeForCategory(0.5f, "MediaPlayback");
    ui().press(kGXRemoteVolumeDown);
    // The press is handled by the main loop, so the volume is read only after the screens have
    // settled.
    ui().settle();
    EXPECT_LT(audio->volumeForCategory("MediaPlayback"), 0.5f);
    ui().press(kGXRemoteVolumeMuteToggle);
    ui().settle();
    EXPECT_TRUE(audio->isActiveCategoryMuted());
    audio->setActiveCategoryMuted(false);
}

// The display layer keeps a television's identification only while the user's diagnostics
// choice in the settings allows it.
TEST_F(ServiceStartup, TheDisplayServicesKeepATelevisionsEDIDOnlyWithTheUsersConsent) {
    auto display = pf::make<PFDisplay>(PFDisplay::parseModes("1920x1080"), std::vector<pf::Ref<PFDisplayMode>>{});
    ASSERT_TRUE(display->setEDID(vtest::makeTestEDID()));
    GXSystemDisplayServices services(display);
    GXDisplayServices* previous = GXDisplayServices::shared();
    // `services` is a local object, so the previous pointer is kept and put back before the test
    // ends.
    GXDisplayServices::setShared(&services);
    auto manager = GXDisplayManager::sharedInstance();
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
            allowed, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission));
        EXPECT_EQ(services.diagnosticLogSubmissionEnabled(), allowed);
        // The list is emptied in each pass, so the count of 0 or 1 afterwards comes from the one
        // recording below. The recording is called directly, without waiting for a display to be
        // plugged in.
        manager->resetEDIDList();
        manager->_recordEDID();
        EXPECT_EQ(manager->EDIDsToSubmit().count(), allowed ? 1u : 0u);
    }
    manager->resetEDIDList();
    GXDisplayServices::setShared(previous);
}

// The start-up frees both kinds of the box's periodic background tasks, whatever held them off
// before.
TEST_F(ServiceStartup, BothKindsOfBackgroundTasksAreFreeOnceTheBoxIsUp) {
    auto& scheduler = pf::BackgroundTaskScheduler::shared();
    // Both kinds are switched off first. If they were left as found, a true after the launch could
    // simply be the scheduler's default.
    for (int kind : {pf::BackgroundTaskScheduler::kOrdinaryTasks, pf::BackgroundTaskScheduler::kHeavyTasks})
        scheduler.setTasksOfKindEnabled(kind, false);
    launch();
    EXPECT_TRUE(scheduler.tasksOfKindEnabled(pf::BackgroundTaskScheduler::kOrdinaryTasks));
    EXPECT_TRUE(scheduler.tasksOfKindEnabled(pf::BackgroundTaskScheduler::kHeavyTasks));
}

TEST_F(ServiceStartup, WithTheInternetAndAnOptedInAccountTheRadioAndTheCloudLibraryConnect) {
    vtest::FakeStore store;
    ASSERT_TRUE(store.isRunning());
    vtest::TestBagVerifier verifier(store.caPath());
    // Only the pointer is shared and the verifier is local, so it is withdrawn again at the end of
    // the test.
    QVURLBag::setVerifier(&verifier);
    store.setScript(V::dictionary({{"bag", V::dictionary({{"radio", V::dictionary({{"base-url", "https://r.test/"}})}})}}));
    // A bag kept from an earlier test would not know the scripted radio address. It is thrown away
    // and loaded anew before the launch, so that start-up finds the right one at once.
    QVURLBag::URLBagForContext()->invalidate();
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    pf::RadioServiceStandIn::shared().reset();
    ASSERT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(VIMMERA_RADIO_FIXTURES "/radio.json"));
    auto account = pf::make<QVAccount>("alice", 424242);
    // The radio needs this on top of a signed-in account. Account, opt-in and network are all in
    // place before launch() so that start-up itself makes the connections.
    account->setHasOptedInToLumoraRadio(true);
    QVAccountStore::defaultStore()->setActiveAccount(account);
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);

    launch();
    EXPECT_TRUE(logged("radio: connected"));
    EXPECT_EQ(KRXRadioDataClient::radioDataClient()->status(), 2);
    EXPECT_TRUE(logged("cloud library: connected"));
    // Asked only after both connections are reported. The radio must have said that one line and
    // no other.
    EXPECT_EQ(lines("radio: ").size(), 1u);

    // Both clients outlive the test, while the store they talk to is a local object, so they are
    // disconnected before it goes.
    KRXRadioDataClient::radioDataClient()->disconnect();
    KRXCloudDataClient::cloudDataClient()->disconnect();
    pf::RadioServiceStandIn::shared().reset();
    // The key-value store follows the active account and outlives the test: it sees the account
    // go here, or the next test starts with alice still bound.
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    EXPECT_TRUE(spin([] { return !KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
    QVAccountStore::defaultStore()->resetForTesting();
    QVURLBag::setVerifier(nullptr);
}

TEST_F(ServiceStartup, TheUpdateDirectorStartsAndTheSchedulersFirstCheckReadsTheCatalogue) {
    vtest::UpdateServer server;
    // Drops what is remembered of the device, so that the file written next is the one read. The
    // same call at the end lets go of this test's device again.
    KRXDevice::reloadForTesting();
    ASSERT_TRUE(pf::createDirectory(root().pathFor("etc/vimmera"), true));
    ASSERT_TRUE(pf::writePropertyListToFile(V::dictionary({{"SystemVersion", "7.0"}, {"SystemBuildVersion", "12A100"},
                                                           {"ProductType", "Box4,1"}, {"SystemReleaseType", "Customer"}}),
                                            root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    // The catalogue is signed and served with the test server's own key and certificate. Both are
    // accepted only for this test and withdrawn at its end.
    as::setSigningKeyForTesting(server.publicKeyPEM());
    as::setExtraTrustAnchorFileForTesting(server.caFile());
    ASSetAssetServerURLForAssetType(server.url("catalogue.xml"), kASAssetTypeSoftwareUpdate);
    server.publishCatalogue("catalogue.xml", V::array());
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);

    std::vector<pf::Value> finished;
    // The observer is added before the launch, so that an early check would also be counted. Its
    // block writes to the local `finished`, which is why it is removed before the test returns.
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXSWUCheckFinished, nullptr, nullptr, [&](pf::Notification* n) { finished.push_back(n->userInfo()); });
    launch();
    EXPECT_EQ(lines("software update: "), (std::vector<std::string>{"software update: engine started"}));
    // The scheduler's first check comes 5 minutes after the clock is known to be right.
    ASSERT_TRUE(KRXSWUCheckerInterface::shared());
    KRXSWUCheckerInterface::shared()->scheduleInitialCheck();
    // Five minutes are 300 seconds, so 301 takes the harness's clock just past the moment the
    // check is due. The check then still has to fetch from the server, hence the wait below.
    ui().advance(301);
    EXPECT_TRUE(spin([&] { return !finished.empty(); }));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0][KRXSWUAvailableKey].boolValue());
    // No update and no error together mean that the empty catalogue was read and found to offer
    // nothing. A check that failed would also have no update, but would carry an error.
    EXPECT_TRUE(finished[0][KRXSWUFailedErrorKey].isNull());
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());

    as::setSigningKeyForTesting(std::nullopt);
    as::setExtraTrustAnchorFileForTesting("");
    KRXDevice::reloadForTesting();
}

TEST_F(ServiceStartup, TheCloudPhotoClientConnectsASignedInAccountAndOpensWhatTheSwitchesTurnOn) {
    vtest::FakeCloud cloud;
    ASSERT_TRUE(cloud.isRunning());
    // The file is named after the asset's id in the collection below and has the same 64 by 48
    // size, so the listed asset and the served picture agree.
    cloud.writeFile("0a1b2c3d4e5f6a7b.jpg", vtest::markedJPEG(64, 48));
    cloud.setFixture(V::dictionary({{"collections", V::array({vtest::fixtureCollection(
                                        "c1", vtest::fixtureAsset("0a1b2c3d4e5f6a7b", 64, 48, 1000,
                                                                  "2013-05-05T08:00:00Z"))})}}));
    vtest::writeDeviceFile(true);
    vtest::CloudAccountManager accounts;
    vtest::signInCloudAccount(accounts, "123", cloud.url(""))->markAccountOptionsAsSet();
    // The two switches stand for the two synchronizers checked further down. They are turned on
    // before the launch because the client opens only what is switched on when it connects.
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, true);
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, true);

    launch();
    auto photos = pf::dynamicCast<KRXHalvernDataClient>(
        KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeCloudPhotos));
    ASSERT_TRUE(photos);
    ASSERT_TRUE(vtest::spinUntil([&] { return photos->status() == kKRXDataClientStatusConnected; }));
    EXPECT_TRUE(photos->myZFAOSynchronizer());
    EXPECT_TRUE(photos->sharedZFAOSynchronizer());
    // The personal stream is polled and the albums' changes are asked for.
    EXPECT_TRUE(vtest::spinUntil([&] {
        // The server keeps the requests it has had, so both can be asked for in one condition and
        // may arrive in either order.
        return !cloud.requestsEndingWith("/poll").empty() && !cloud.requestsEndingWith("/sharedstreams/changes").empty();
    }));
    // The client outlives the test, but the cloud and the accounts are local, so the connection is
    // ended while both still exist.
    photos->disconnect();
    accounts.setCurrentAccount(nullptr);
}

// A small screen of one built-in appliance, as the issue that builds its screens registers it.
class MoviesScreen final : public GXController {
public:
    // The title is the only thing the test knows this screen by when it looks at the controller
    // stack.
    MoviesScreen() { setTitle("movies screen"); }
};
class SmallMoviesAppliance final : public GXBaseAppliance {
public:
    using GXBaseAppliance::GXBaseAppliance;
    // Makes a new screen on each call, as the menu asks for one when the appliance is opened.
    pf::Ref<GXController> applianceController() override { return pf::make<MoviesScreen>(); }
};

TEST_F(ServiceStartup, TheProgramsMenuListsTheBuiltInAppliancesWhoseClassesAreRegisteredAndOpensThem) {
    namespace fs = std::filesystem;
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    // SetUp() has already written an Info.plist into this folder. Without overwrite_existing a
    // file present on both sides would make the copy fail with an exception.
    fs::copy(VIMMERA_PROGRAM_BUNDLE, bundle, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Texts and theme may have been read while the folder was almost empty. Both are told to start
    // over, so that names such as "Movies" come from the copied files.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    GXThemeInfo::sharedTheme()->purgeCache();
    // Of the built-in appliances only this one gets a class, so it is the only one the menu can
    // show. It must be registered before the launch, when the appliances are loaded.
    GXApplianceManager::registerApplianceClass("KRXMoviesAppliance", [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<SmallMoviesAppliance>(std::move(info)));
    });
    // Replaces the bare menu of SetUp() with the real one. menuIsUp() knows both, so launch()
    // works unchanged.
    delegate->setMainMenuFactory([](HNAppDelegate& owner) -> pf::Ref<GXController> {
        pf::Ref<KRXMainMenuController> menu = KRXMakeMainMenuController(*GXApplicationStackManager::sharedInstance()->stack());
        menu->setDelegate(&owner);
        return menu;
    });

    launch();
    pf::Ref<KRXMainMenuController> menu = KRXMainMenuController::mainMenu();
    ASSERT_TRUE(menu);
    // The menu can be up before its appliances are loaded, so the shelf is waited for on its own
    // before it is counted.
    ASSERT_TRUE(spin([&] { return !menu->topShelfAppliances().empty(); }));
    ASSERT_EQ(menu->topShelfAppliances().size(), 1u);
    EXPECT_EQ(menu->topShelfAppliances().front()->applianceInfo()->key(), "com.zelto.dorvane.appliance.movies");
    EXPECT_EQ(menu->topShelfAppliances().front()->applianceInfo()->name(), "Movies");
    EXPECT_TRUE(menu->otherAppliances().empty());
    {
        // Each load that refuses one says so; four appliances are refused.
        std::vector<std::string> refused = lines("Failed to allow loading of appliance ");
        // The appliances may be loaded more than once, which repeats the lines. std::unique only
        // drops equal neighbours, so the list is sorted first, and what remains is one line for
        // each refused appliance.
        std::sort(refused.begin(), refused.end());
        refused.erase(std::unique(refused.begin(), refused.end()), refused.end());
        EXPECT_EQ(refused.size(), 4u);
    }

    ui().advance(11);  // past the wait prompt
    ui().settle();
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    ASSERT_FALSE(ui().controllerStack().empty());
    // The front entry is the screen that the select press has just opened from the shelf.
    EXPECT_EQ(ui().controllerStack().front().title, "movies screen");
    // The registered class refers to types of this test and is kept for the whole process, so it
    // is removed here.
    GXApplianceManager::unregisterAllApplianceClassesForTesting();
}

}  // namespace

// Channel buttons reach the store catalog's previews through what start-up installs.
TEST_F(ServiceStartup, ChannelButtonsFindTheStoreCatalogsPreviews) {
    // There is no launch() in this test: the interface has to be there from the install in SetUp()
    // alone.
    auto* store = KRXStoreOfferPlaybackInterface::shared();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->mediaAssetForStoreOffer(V::dictionary({{"type", V("dorvane-item-store-offer")},
                                                              {"mediaType", V("movie")},
                                                              {"preview-url", V("http://127.0.0.1:9/preview.m4v")}})));
    // This offer is of the same type but for a book and without a preview address, and it must
    // give null.
    EXPECT_FALSE(store->mediaAssetForStoreOffer(V::dictionary({{"type", V("dorvane-item-store-offer")},
                                                               {"mediaType", V("ebook")}})));
}

// A channel page that shows a store item shows the catalog's cover art of it: the item's own
// artwork, else its collection's; its badge strip and critics' rating are the store's.
TEST_F(ServiceStartup, ChannelPagesShowTheStoreCatalogsCoverArt) {
    launch();
    auto* store = KRXStoreFeedControlsInterface::shared();
    ASSERT_TRUE(store);
    auto artwork = [](const char* url) { return V::array({V::dictionary({{"url", V(url)}})}); };
    // Turns the cover art into a list of addresses that can be compared. An image of another kind
    // adds a text of its own, so a wrong type shows up in the failure message and is not dropped.
    auto urls = [&](const V& item) {
        std::vector<std::string> found;
        for (const auto& proxy : store->coverArtForItem(item)) {
            auto* image = dynamic_cast<GXURLImageProxy*>(proxy.get());
            found.push_back(image ? image->url().absoluteString() : "(not a URL image)");
        }
        return found;
    };
    const V collection = V::dictionary({{"artwork-urls", artwork("https://art.test/show.jpg")}});
    EXPECT_EQ(urls(V::dictionary({{"artwork-urls", artwork("https://art.test/episode.jpg")}})),
              (std::vector<std::string>{"https://art.test/episode.jpg"}));
    // This item has no artwork itself, so the address must come from the collection stored inside
    // it.
    EXPECT_EQ(urls(V::dictionary({{"KRXMusicStoreParentCollection", collection}})), (std::vector<std::string>{"https://art.test/show.jpg"}));
    EXPECT_TRUE(urls(V::dictionary({{"title", V("no artwork")}})).empty());
    // Empty badges and an empty dictionary are enough, since only the kind of control that comes
    // back is checked. Their content is looked at in the test with a whole page.
    EXPECT_TRUE(pf::dynamicCast<KRXMusicStoreOfferControl>(store->mediaBadgesControl(KRXStoreMediaBadges{})));
    EXPECT_TRUE(pf::dynamicCast<KRXMusicStoreRottenTomatoesRatingControl>(store->criticsRatingForDictionary(V::dictionary())));
}

// A page's banner with media badges and its critics' rating show the store's badge strip and
// rating, in the box's own English texts and pictures.
TEST_F(ServiceStartup, AChannelPageShowsItsMediaBadgesAndCriticsRating) {
    // Puts the shipped texts and pictures into the program's folder and is kept as a local until
    // the end, because the labels and badge sizes below are read from them.
    const vtest::ShippedPicturesAndStrings shipped(root().path() + "/Applications/Vimmera.app");

    auto document = KRXXMLDocument::initWithDataError(
        "<scroller id=\"show\"><items><bannerHeader><title>Harbour Lights</title>"
        "<mediaBadges><videoFormat>HD</videoFormat><audioFormat>dolbyDigital</audioFormat><closedCaption/></mediaBadges>"
        "</bannerHeader><rottenTomatoesRating><freshness>certifiedFresh</freshness>"
        "<percentage>87</percentage></rottenTomatoesRating></items></scroller>",
        nullptr);
    ASSERT_TRUE(document);
    auto page = KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(),
                                                                           pf::make<KRXFeedMerchant>(), nullptr);
    ASSERT_TRUE(page);
    pf::Ref<GXControl> screen = KRXFeedControlFactory::controlForFeedElement(*page);
    // The factory's return type is a plain control. Only a controller can be a screen of its own
    // on the stack, so this is made sure of before it is pushed.
    ASSERT_TRUE(pf::dynamicCast<GXController>(screen));
    ui().pushController(screen);
    ui().settle();

    std::vector<KRXMusicStoreOfferControl*> strips;
    std::vector<KRXMusicStoreRottenTomatoesRatingControl*> ratings;
    // Walks the tree of controls from the top down. It is a std::function because a lambda has no
    // name by which to call itself. The collected pointers do not own anything and are good only
    // while `screen` keeps the tree alive.
    std::function<void(GXControl&)> find = [&](GXControl& control) {
        if (auto* strip = dynamic_cast<KRXMusicStoreOfferControl*>(&control)) strips.push_back(strip);
        if (auto* rating = dynamic_cast<KRXMusicStoreRottenTomatoesRatingControl*>(&control)) ratings.push_back(rating);
        for (const auto& child : control.subviews()) find(*child);
    };
    find(*screen);
    ASSERT_EQ(strips.size(), 1u) << ui().dump();
    // The three elements of the page come out in their order: HD as "High definition",
    // dolbyDigital as "Dolby Digital" and closedCaption as "Closed captions", joined by commas.
    EXPECT_EQ(strips[0]->accessibilityLabel(), "High definition, Dolby Digital, Closed captions");
    ASSERT_EQ(strips[0]->badges().size(), 3u);
    EXPECT_GT(strips[0]->frame().size.width, 0) << "the banner gives the strip its room";
    // A badge whose picture could not be found would have no width, so this shows that the
    // pictures were really loaded.
    for (const auto& badge : strips[0]->badges()) EXPECT_GT(badge->pixelBounds().size.width, 0);
    ASSERT_EQ(ratings.size(), 1u) << ui().dump();
    EXPECT_EQ(ratings[0]->accessibilityLabel(), "87%, Certified fresh");
    // The label above is what is read aloud; this looks for the number in the screen's own
    // contents as well.
    EXPECT_NE(ui().dump().find("87%"), std::string::npos) << ui().dump();
}
