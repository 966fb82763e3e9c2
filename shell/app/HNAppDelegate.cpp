/*
 * Takes the program from launch to the main menu in four phases, and keeps the registry that
 * decides whether Play/Pause is ignored. A launch can stop early: at a pending obliteration, at
 * the first-run set-up screens, or after phase 3 when it is limited. Services are reached by
 * interface type through callService and askService, and blocks that need this object later hold
 * it weakly. The application keeps plain pointers to this object and to its first responder, so
 * the destructor takes both back.
 */
#include "shell/app/HNAppDelegate.h"

#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLCache.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVAccount.h"
#include "settings/GXProfileManagerInterface.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "shell/app/GXApplication.h"
#include "shell/app/HNController.h"
#include "shell/app/HNMainMenuServices.h"
#include "shell/app/HNServiceCalls.h"
#include "shell/app/KRXControlViewController.h"
#include "shell/app/NoImageURLCache.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "ui/core/foundation/GXDownloadManagerInterface.h"
#include "shell/services/GXIPConfigurationInterface.h"
#include "ui/core/accessibility/GXSaylineInterface.h"
#include "shell/services/HNFileSystemUpgradeInterface.h"
#include "shell/services/HNMessagesControllerInterface.h"
#include "shell/services/HNOlventAgentInterface.h"
#include "shell/services/HNTimeKeepingInterface.h"
#include "shell/services/HNTivorelServicesInterface.h"
#include "shell/services/HNUsageReporterMonitorInterface.h"
#include "shell/services/KRXAssetLibraryInterface.h"
#include "settings/setup/KRXBSRManagerInterface.h"
#include "shell/services/KRXBackgroundTasksInterface.h"
#include "shell/services/KRXCloudClientsInterface.h"
#include "shell/services/KRXFavoritesManagerInterface.h"
#include "photos/KRXHalvernDataClientInterface.h"
#include "shell/services/KRXKeyValueStoreUtilitiesInterface.h"
#include "shell/services/KRXMelviraManagerInterface.h"
#include "shell/services/KRXPFUserNotificationCenterInterface.h"
#include "shell/services/KRXPodcastManagerInterface.h"
#include "shell/services/KRXPowerManagementObserverInterface.h"
#include "shell/services/KRXPushNotificationServerInterface.h"
#include "radio/service/KRXRadioMonitorInterface.h"
#include "store/catalog/KRXRedDotCachingTaskInterface.h"
#include "shell/services/KRXRetailDemoModeManagerInterface.h"
#include "shell/services/KRXScreenSaverManagerInterface.h"
#include "shell/services/KRXServerRequestHandlerInterface.h"
#include "shell/services/KRXSettingsMigratorInterface.h"
#include "shell/services/KRXStoreBumperInterface.h"
#include "shell/services/KRXSyncingKeyValueStoreInterface.h"
#include "shell/services/KRXVideoCacheManagerInterface.h"
#include "shell/services/KRXYDDeviceSetupManagerInterface.h"
#include "shell/services/LMMLDOMInitializerInterface.h"
#include "radio/service/PFDeviceInterface.h"
#include "shell/services/QMDPlaybackManagerInterface.h"
#include "shell/services/TVPeripheralManagerInterface.h"
#include "shell/services/VQLumoraContextInterface.h"
#include "shell/services/VQLumoraStreamingMediaAssetInterface.h"
#include "shell/services/VQLumoraUtilitiesInterface.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"
#include "ui/core/window/GXWindow.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <algorithm>

namespace {

constexpr const char* kDorvaneDomain = "com.zelto.dorvane";
constexpr const char* kHNAppDelegateClient = "HNAppDelegate";
// Upper bound for the wait prompt, counted from the moment it is pushed, so it goes even if no
// merchant ever turns up.
constexpr double kWaitPromptLongestShown = 10.0;
// Counted from the latest menu update that found enough merchants, not from the push.
constexpr double kWaitPromptAfterMerchants = 2.0;
constexpr size_t kMerchantsToDismissWaitPrompt = 2;

pf::Ref<KRXPreferences> dorvanePreferences() { return KRXPreferences::preferencesForDomain(kDorvaneDomain); }

// A key that was never written reads as false, so a new box counts as not set up.
bool dorvaneBool(const char* key) { return dorvanePreferences()->boolForKeyDefaultValue(key, false); }

GXControllerStack* mainStack() { return GXApplicationStackManager::sharedInstance()->stack(); }

void postUserAction() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
}

}  // namespace

// The application stores this pointer without owning it. A null application is allowed; the steps
// that need one are then skipped.
HNAppDelegate::HNAppDelegate(GXApplication* application) : _application(application) {
    if (application) application->setDelegate(this);
}

HNAppDelegate::~HNAppDelegate() {
    auto center = pf::NotificationCenter::defaultCenter();
    // The process-exit observer is kept apart from the list that observe() fills, so it needs its
    // own removal below.
    for (const auto& token : _observerTokens) center->removeObserver(token.get());
    if (_appExitObserver) center->removeObserver(_appExitObserver.get());
    if (_waitPromptLatestDismissal) _waitPromptLatestDismissal->invalidate();
    if (_waitPromptEarlyDismissal) _waitPromptEarlyDismissal->invalidate();
    if (auto application = _application.strongRef()) {
        // Only this object's own registration is withdrawn; a delegate set since then stays. The
        // same holds for the first responder, which must be cleared before _controller is
        // released, because the application would otherwise keep a dangling pointer.
        if (application->delegate() == this) application->setDelegate(nullptr);
        if (_controller && application->firstGXResponder() == _controller.get())
            application->setFirstGXResponder(nullptr);
    }
    callService<KRXPushNotificationServerInterface>("push-notification server stop",
                                                    [](auto& server) { server.stop(); });
}

void HNAppDelegate::observe(const std::string& name, void (HNAppDelegate::*handler)(pf::Notification*)) {
    // The block holds the delegate weakly: a strong reference would form a cycle through the
    // notification centre, and the destructor, which removes the observers, would never run.
    pf::Weak<HNAppDelegate> weakSelf(this);
    _observerTokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, nullptr, nullptr, [weakSelf, handler](pf::Notification* notification) {
            if (auto self = weakSelf.strongRef()) (self.get()->*handler)(notification);
        }));
}

// Phase 1: the window, its root view and the display.

bool HNAppDelegate::applicationDidFinishLaunchingWithOptions(const pf::Value& launchOptions) {
    const pf::Value& url = launchOptions[kHNLaunchOptionsURLKey];
    // Only a box already set up can get a limited launch here, and only when it was launched with
    // a URL. The path "/full" asks for the full launch; any other path, or a string that does not
    // parse, makes it limited. Without a URL the flag keeps its value.
    if (dorvaneBool("KRXSetupDone") && url.isString()) {
        pf::URL parsed = pf::URL::URLWithString(url.stringValue());
        _limitedLaunch = !parsed || parsed.percentEncodedPath() != "/full";
    }

    callService<LMMLDOMInitializerInterface>("markup node deregistration", [](auto& dom) {
        dom.addNodeDeregistrationObserverNamed("Vimmera");
    });

    // The framework's window already covers the main screen; the root view controller adopts its
    // root view.
    _rootViewController = pf::make<KRXControlViewController>();
    _rootViewController->loadView();

    if (auto application = _application.strongRef()) application->setupDisplayManagement();
    callService<KRXHIDSystemClientInterface>("wake display", [](auto& client) { client.wakeDisplay(); });

    pf::Weak<HNAppDelegate> weakSelf(this);
    // The screens after start-up wait for a clock that is right.
    callService<HNTimeKeepingInterface>("screens after the network time", [weakSelf](auto& time) {
        // The action may run long after this method has returned, hence the weak reference; if the
        // delegate is gone by then, nothing happens.
        time.setPostBootAction([weakSelf] {
            if (auto self = weakSelf.strongRef()) self->_startAnyPostBootActions();
        });
    });
    // Phase 2 is handed over as a main-thread block, and the return value says nothing about how
    // it or the later phases go.
    KRXPerformBlockOnMainThread([weakSelf] {
        if (auto self = weakSelf.strongRef()) self->_startNormalApplicationDidFinishLaunching();
    });
    return true;
}

// Phase 2: peripherals, time, settings, players and the first responder.

void HNAppDelegate::_startNormalApplicationDidFinishLaunching() {
    // Keeps the delegate alive to the end of the phase, even if one of the many services called
    // here makes its owner let go of it.
    pf::Ref<HNAppDelegate> protectedThis(this);
    callService<TVPeripheralManagerInterface>("peripheral management",
                                              [](auto& peripherals) { peripherals.startManagement(); });
    callService<HNTimeKeepingInterface>("last known time", [](auto& time) { time.setTimeFromLastKnownTimestamp(); });
    // A limited launch leaves out the registry reset, the status light, the media-library context,
    // the player classes and the account types. Without the reset the Play/Pause registry is
    // created by its first registration instead.
    if (!_limitedLaunch) {
        resetIgnorePlayPauseRegistry();
        setStatusLightOnLater();
    }
    // Remembered for later in this phase: a launch that has just restored after an upgrade does
    // not check for another one.
    bool restored = askService<HNFileSystemUpgradeInterface>(
        "restore after upgrade", false,
        [](auto& upgrade) { return upgrade.performRestoreAfterFileSystemUpgradeIfNeeded(); });
    // Brings the automatic selection into line with what the user has allowed, on or off.
    callService<KRXTimeZoneUtilityInterface>("automatic time zone", [](auto& zones) {
        zones.setAutomaticTimeZoneSelectionEnabled(zones.userAllowedAutomaticTimeZoneSelection());
    });
    auto facade = KRXSettingsFacade::sharedInstance();
    // The mode is read and set to itself, so the value does not change; the line is there for what
    // the setter does besides storing it.
    facade->setDisplayOverscanOverrideMode(facade->displayOverscanOverrideMode());
    if (!_limitedLaunch)
        callService<VQLumoraContextInterface>("media-library context", [](auto& lumora) { lumora.lumoraContext(); });

    callService<KRXSettingsMigratorInterface>("settings migration", [](auto& migrator) {
        // The clients are registered before migrate() is called, so a new one belongs in this list
        // and not after the call.
        for (const char* client : {"KRXSettingsFacade", "KRXLNSManager", "GXParentalControlManager",
                                   "KRXKeyValueStoreMigrator"})
            migrator.registerClient(client);
        migrator.migrate();
    });
    (void)GXWindow::rootView();  // the window's class set-up runs now, not on the first event

    callService<KRXBSRManagerInterface>("black-screen recovery", [](auto& recovery) { recovery.start(); });
    callService<GXAudioDeviceManagerInterface>("audio devices", [](auto& audio) { audio.initializeAudio(); });
    callService<HNTivorelServicesInterface>("home-screen services", [](auto& services) { services.setup(); });
    if (!restored)
        callService<HNFileSystemUpgradeInterface>("file-system upgrade check",
                                                  [](auto& upgrade) { upgrade.checkForFileSystemUpgrade(); });
    bool qa = dorvaneBool("PushQAEnvironment");
    callService<KRXPushNotificationServerInterface>("push-notification server",
                                                    [qa](auto& server) { server.startWithQAEnvironment(qa); });
    postUserAction();

    if (!_limitedLaunch) registerPlayerClasses();
    // Comes before the obliteration check, so remote input has a first responder even when the
    // start-up stops there.
    makeFirstResponderIfNeeded();

    if (askService<HNFileSystemUpgradeInterface>("obliteration", false,
                                                 [](auto& upgrade) { return upgrade.performObliterationIfNeeded(); })) {
        // Nothing after this point runs in such a launch: no screen saver, no process-exit
        // observer, no set-up screens and no main menu.
        _KRXForceLog(5, "GXLog", "RESTORE: Skipping rest of startup, waiting for obliteration.");
        return;
    }

    _adjustScreenSaverPreferences();
    callService<KRXScreenSaverManagerInterface>("screen saver", [](auto& saver) { saver.enable(); });
    _eatLeftoverCookies();
    if (!_limitedLaunch) _registerAccountTypes();
    callService<KRXPowerManagementObserverInterface>("power-management observer",
                                                     [](auto& observer) { observer.start(); });
    callService<GXProfileManagerInterface>("configuration profiles",
                                           [](auto& profiles) { profiles.startWatchingForConfigurationChanges(); });

    pf::Weak<HNAppDelegate> weakSelf(this);
    // Hands on the name of the process that ended, taken from the notice's user info. The token
    // has its own member because this observer is not a plain member-function handler such as
    // observe() takes.
    _appExitObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXProcessManagerProcessDidExitNotification, nullptr, nullptr, [weakSelf](pf::Notification* notification) {
            if (auto self = weakSelf.strongRef())
                self->_handleProcessDidExit(notification->userInfo()[kKRXProcessManagerProcessKey].stringValue());
        });

    // With the set-up done, phase 3 follows directly. Otherwise the set-up screens come first, and
    // the launch is completed later through completeNormalApplicationDidFinishLaunching().
    if (dorvaneBool("KRXSetupDone")) {
        completeNormalApplicationDidFinishLaunching();
        return;
    }
    runFirstRunSetUp();
}

void HNAppDelegate::runFirstRunSetUp() {
    // Without the set-up screens the box is taken as set up for this run: it goes on to the
    // menu, and "KRXSetupDone" stays as it was, so the set-up is offered once it exists.
    auto* setup = KRXYDDeviceSetupManagerInterface::shared();
    // The screen is asked for before the service is started, so a service that cannot supply one
    // is never left running behind the main menu.
    pf::Ref<GXController> welcome = setup ? setup->makeSetupWelcomeController() : nullptr;
    if (!setup || !welcome) {
        _KRXLog(6, kKRXSystemLog, "first-run set-up: no service");
        completeNormalApplicationDidFinishLaunching();
        return;
    }
    setup->start();
    (void)KRXStoreAccountManager::sharedInstance();
    // Written before the launch is completed, because phase 3 then decides whether the what's-new
    // screen is shown.
    dorvanePreferences()->setBoolForKey(true, "SkipWhatsNew");
    // The welcome screen becomes the root of the main stack; phase 4 later replaces it with the
    // main menu in the same way.
    mainStack()->replaceAllControllersWithController(welcome);
    GXApplicationStackManager::sharedInstance()->show();
    // Needed here because phase 4, which also does this, is not reached while the set-up screens
    // are up.
    _setupPowerManagement();
}

void HNAppDelegate::makeFirstResponderIfNeeded() {
    // Phases 2 and 3 both call this. The first call makes the controller and later ones change
    // nothing, so the application's pointer stays valid.
    if (_controller) return;
    _controller = pf::make<HNController>();
    if (auto application = _application.strongRef()) application->setFirstGXResponder(_controller.get());
}

// Phase 3: time, caches, observers, the store and the merchants.

void HNAppDelegate::completeNormalApplicationDidFinishLaunching() {
    pf::Ref<HNAppDelegate> protectedThis(this);
    // The observer is added before the system notification is translated, so the first failure
    // that comes through already has a listener.
    observe(GXTimeZoneAutoUpdateFailedNotification, &HNAppDelegate::_timeZoneNotification);
    (void)GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
        "AutomaticTimeZoneUpdateFailed", GXTimeZoneAutoUpdateFailedNotification);

    callService<HNTimeKeepingInterface>("time set-up", [](auto& time) { time.setUpTime(60.0); });
    callService<KRXTimeZoneUtilityInterface>("time-zone set-up", [](auto& zones) {
        // Where the user has not allowed the automatic choice, the time zone is left alone.
        if (!zones.userAllowedAutomaticTimeZoneSelection()) return;
        callService<HNTimeKeepingInterface>("time-zone set-up", [](auto& time) { time.setUpTimeZone(); });
    });

    // Replaces the cache for the whole process, so it has to happen before the store and the
    // merchants below start to make requests.
    pf::URLCache::setSharedURLCache(pf::make<NoImageURLCache>(65536, 0));
    observe(GXMemoryPressureNotification, &HNAppDelegate::_lowMemoryNotification);
    _determineIfWhatsNewShouldBeShown();

    (void)GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
        "com.zelto.vimmera.configurator.start-setup", GXSupervisedSetupRequested);
    observe(GXSupervisedSetupRequested, &HNAppDelegate::_startSupervisedSetup);

    auto preferences = dorvanePreferences();
    // The flag is left by a supervised set-up that has ended. Its success is announced once: the
    // flag is then overwritten and the preferences are written out at once, so that the next
    // launch does not announce it again. A failed announcement is only logged, and the flag is
    // cleared all the same.
    if (preferences->boolForKeyDefaultValue("SupervisedSetupComplete", false)) {
        pf::Ref<pf::Error> error;
        if (!pf::SystemNotifications::postNotificationName("com.zelto.vimmera.configurator.setup-succeeded", &error))
            _KRXLog(3, kKRXSystemLog, "Cannot announce the supervised set-up: %@", error);
        preferences->setObjectForKey(pf::Value(), "SupervisedSetupComplete");
        if (!preferences->synchronize(&error)) _KRXLog(3, kKRXSystemLog, "Cannot write the preferences: %@", error);
    }

    makeFirstResponderIfNeeded();
    if (!_limitedLaunch) {
        (void)KRXMerchantCoordinator::sharedInstance();
        (void)KRXStoreAccountManager::sharedInstance();
        // The store front is restored before the connection is made, so that connect() does not
        // start from an outdated one.
        VQLumoraContext::restoreStoreFront();
        KRXStoreFront::sharedInstance()->connect();
    }
    callService<KRXPFUserNotificationCenterInterface>("user notification centre",
                                                      [](auto& center) { center.startUserNotificationCenter(); });
    // A limited launch ends with the merchants bound to the appliance manager. It gets neither the
    // main menu nor the other services of phase 4.
    if (_limitedLaunch)
        _setupApplianceManager();
    else
        _postMediaHostBootstrap();
    // Added last, so a wake during start-up does not run the handler on services that are still
    // being set up.
    observe(kHNDeviceWillWakeFromSleepNotification, &HNAppDelegate::_deviceWillWakeFromSleep);
}

void HNAppDelegate::_timeZoneNotification(pf::Notification* notification) {
    (void)notification;
    callService<HNTimeKeepingInterface>("time-zone update failure",
                                        [](auto& time) { time.timeZoneAutoUpdateFailed(); });
}

void HNAppDelegate::_setupApplianceManager() {
    // Reached on both kinds of launch: directly from phase 3 when limited, else as the first step
    // of phase 4, before the main menu is installed.
    GXApplianceManager::sharedInstance()->bindMerchantsToCoordinator(KRXMerchantCoordinator::sharedInstance());
}

// Phase 4: the services of the other features, in the order they rely on each other, and the
// main menu.

void HNAppDelegate::_postMediaHostBootstrap() {
    // Phase 4 also calls out to many services, so the delegate holds itself until the end, as in
    // the phases before.
    pf::Ref<HNAppDelegate> protectedThis(this);
    _setupApplianceManager();
    callService<VQLumoraUtilitiesInterface>("media-library utilities",
                                            [](auto& utilities) { utilities.installAsLumoraUtilitiesDelegate(); });
    // Network changes are announced from now on; Wi-Fi follows the wired link.
    callService<GXIPConfigurationInterface>("network changes",
                                            [](auto& configuration) { configuration.startMonitoringNetworkChanges(); });
    callService<KRXTapdeckManagerInterface>("network remotes", [](auto& remotes) { remotes.start(); });
    _registerMelviraPlayer();
    callService<KRXBackgroundTasksInterface>("background tasks", [](auto& tasks) {
        tasks.enableBackgroundTasksOfType(0);
        tasks.enableBackgroundTasksOfType(1);
    });
    callService<KRXRetailDemoModeManagerInterface>("store demo mode", [](auto& demo) { demo.checkAndStart(); });
    callService<GXDownloadManagerInterface>("download test",
                                            [](auto& downloads) { downloads.registerLumoraDownloadTestManager(); });
    callService<HNUsageReporterMonitorInterface>("usage-report monitor", [](auto& monitor) { monitor.start(); });
    callService<VQLumoraContextInterface>("media-library server", [](auto& lumora) { lumora.initializeServer(); });
    callService<KRXHalvernDataClientInterface>("cloud photo data client",
                                               [](auto& client) { client.registerWithDefaultServerAndConnect(); });

    // Read once, before the clients are called. The playback resolution is updated in any case,
    // but the cloud and radio clients connect only with both an internet connection and an active
    // account.
    bool hasAccount = KRXStoreAccountManager::sharedInstance()->activeAccount() != nullptr;
    callService<KRXCloudClientsInterface>("cloud and radio clients", [hasAccount](auto& clients) {
        clients.updateCloudClientPlaybackResolution();
        if (!pf::NetworkUtilities::isInternetAvailable() || !hasAccount) return;
        clients.connectCloudDataClient();
        clients.connectRadioDataClient();
    });
    callService<KRXRadioMonitorInterface>("radio monitor", [](auto& monitor) { monitor.start(); });
    callService<KRXServerRequestHandlerInterface>("library request handler", [](auto& handler) { handler.start(); });
    _registerParentalControls();
    callService<VQLumoraStreamingMediaAssetInterface>("streaming assets",
                                                      [](auto& assets) { assets.installAsImplementationClass(); });
    callService<KRXLNSManagerInterface>("Lanshare state",
                                        [](auto& lanshare) { lanshare.cleanUpOrEnableLanshareState(); });
    callService<KRXKeyValueStoreUtilitiesInterface>("key-value store monitoring",
                                                    [](auto& utilities) { utilities.startMonitoringDefaultStore(); });
    std::string syncFolder = ourApplicationSupportPath() + "/kvstore-sync";
    callService<KRXSyncingKeyValueStoreInterface>("syncing key-value store", [&syncFolder](auto& store) {
        store.makeStoreAndSetUpBookmarkService("com.zelto.vimmera", syncFolder, {"favorites", "bookmark"});
    });
    callService<KRXFavoritesManagerInterface>("favourites", [](auto& favorites) { favorites.start(); });
    callService<KRXPodcastManagerInterface>("podcasts", [](auto& podcasts) { podcasts.start(); });
    callService<KRXRedDotCachingTaskInterface>("unwatched markers",
                                               [](auto& task) { task.startPeriodicUpdateTaskIfNeeded(); });
    // The result is kept in a member, so the playback manager lives as long as the delegate. The
    // empty reference passed in is the fallback answer.
    _universalSearchPlaybackManager = askService<QMDPlaybackManagerInterface>(
        "watch-list playback", pf::Ref<pf::Object>(), [](auto& playback) { return playback.makePlaybackManager(); });
    postUserAction();
    if (!_limitedLaunch) _installMainMenu();
    // Follows the menu, so the main menu is already the root of the stack when power management is
    // set up.
    _setupPowerManagement();
    callService<KRXVideoCacheManagerInterface>("video cache", [](auto& cache) { cache.setupCacheRepositories(); });
    callService<KRXSWUpdateDirectorInterface>("software update", [](auto& update) { update.start(); });
    callService<GXSaylineInterface>("screen reader", [](auto& sayline) { sayline.start(); });
    // The report is the box's configuration only; identifiers stay out of the log.
    std::string configuration = askService<PFDeviceInterface>(
        "configuration report", std::string(), [](auto& device) { return device.configurationInfo(); });
    // An empty report is not logged.
    if (!configuration.empty()) _KRXForceLog(5, "GXLog", "%@", configuration);
    callService<HNOlventAgentInterface>("wireless media receiver", [](auto& agent) { agent.start(); });
    callService<KRXMelviraManagerInterface>("wireless speakers", [](auto& speakers) { speakers.start(); });
    callService<HNMessagesControllerInterface>("messages", [](auto& messages) { messages.start(); });
    callService<HNTimeKeepingInterface>("network time", [](auto& time) { time.checkNetworkTime(); });
    // Lies under the cache path, unlike the synced key-value store above, which is kept with the
    // application's support files.
    std::string assetLibrary = cachePath() + "/KRXAssetLibrary";
    callService<KRXAssetLibraryInterface>("asset library",
                                          [&assetLibrary](auto& library) {
                                              library.initializeWithCachePath(assetLibrary);
                                          });
    callService<KRXStoreBumperInterface>("store bumper configuration",
                                         [](auto& bumper) { bumper.loadStoreBumperConfiguration(); });
}

// The main menu and its wait prompt.

void HNAppDelegate::_installMainMenu() {
    // The services object is made once and kept, while install() runs on each call. It comes
    // before the factory, so the menu is built with its services in place.
    if (!_mainMenuServices) _mainMenuServices = std::make_unique<HNMainMenuServices>(*this);
    _mainMenuServices->install();
    // A missing factory and a factory that returns null end the same way: an empty screen becomes
    // the root, so the stack is never left without one and the prompt has something to sit on.
    pf::Ref<GXController> mainMenu = _mainMenuFactory ? _mainMenuFactory(*this) : nullptr;
    if (!mainMenu) {
        _KRXLog(6, kKRXSystemLog, "main menu: no service");
        mainMenu = GXController::controllerWithContentControl(pf::make<GXControl>());
    }
    mainStack()->replaceAllControllersWithController(mainMenu);

    auto prompt = GXController::controllerWithContentControl(pf::make<GXWaitPromptControl>());
    pf::Weak<HNAppDelegate> weakSelf(this);
    // The prompt may leave the stack by other ways than the timers, and this block then drops the
    // delegate's reference. Comparing the pointers keeps an old prompt from clearing a newer one.
    // The delegate owns the prompt and the prompt owns this block, so a strong reference here
    // would be a cycle.
    prompt->setWasPoppedBlock([weakSelf](GXController& popped) {
        auto self = weakSelf.strongRef();
        if (self && self->_waitingForMainMenuController.get() == &popped) self->_waitingForMainMenuController = nullptr;
    });
    _waitingForMainMenuController = prompt;
    // Pushed above the main menu, so the menu can fill up underneath and is uncovered when the
    // prompt is removed.
    mainStack()->pushController(prompt);
    scheduleWaitPromptDismissal(kWaitPromptLongestShown, &_waitPromptLatestDismissal);
    GXApplicationStackManager::sharedInstance()->show();
}

void HNAppDelegate::scheduleWaitPromptDismissal(double seconds, pf::Ref<pf::Timer>* slot) {
    // Each slot holds at most one pending timer, so a new call restarts that slot's wait and
    // leaves the other slot alone. The timer is monotonic because start-up also sets the clock,
    // and a jump in wall time must not shorten or stretch the wait.
    if (*slot) (*slot)->invalidate();
    pf::Weak<HNAppDelegate> weakSelf(this);
    *slot = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakSelf](pf::Timer*) {
        if (auto self = weakSelf.strongRef()) self->_dismissWaitingForMainMenuController();
    });
}

void HNAppDelegate::_dismissWaitingForMainMenuController() {
    // The member is emptied before the screen is removed. Removal can run the was-popped block,
    // which then finds nothing to clear, and whichever timer fires second finds no prompt and
    // returns.
    pf::Ref<GXController> prompt = std::move(_waitingForMainMenuController);
    _waitingForMainMenuController = nullptr;
    if (!prompt) return;
    // The prompt leaves through its own stack, wherever screens have been pushed above it.
    if (GXControllerStack* stack = prompt->stack()) stack->removeController(prompt);
}

void HNAppDelegate::didUpdateAvailableAppliancesForMainMenu(KRXMainMenuController& mainMenu) {
    didUpdateAvailableAppliancesForMainMenu(static_cast<GXController*>(&mainMenu));
}

void HNAppDelegate::didUpdateAvailableAppliancesForMainMenu(GXController* mainMenu) {
    (void)mainMenu;
    // With fewer than two enabled merchants the prompt waits for the 10 s limit. If two are there
    // 3 s after the push, it goes at 5 s; another update at 4 s moves that to 6 s. An update at 9
    // s would mean 11 s, but the limit comes first.
    if (KRXMerchantCoordinator::sharedInstance()->enabledMerchants().size() < kMerchantsToDismissWaitPrompt) return;
    scheduleWaitPromptDismissal(kWaitPromptAfterMerchants, &_waitPromptEarlyDismissal);
}

// The ignore-play-pause registry: the newest registration decides.

void HNAppDelegate::resetIgnorePlayPauseRegistry() {
    // Starts from an empty registry and puts in a "do not ignore" entry under this class's name.
    // It is the oldest entry, so it decides only when no other client has registered.
    _ignorePlayPauseEventsQueue.emplace();
    registerIgnorePlayPauseForClient(false, kHNAppDelegateClient);
}

bool HNAppDelegate::ignorePlayPauseEvents() {
    // With no registry or no entries, Play/Pause is not ignored. With HNAppDelegate=NO followed by
    // Player=YES the answer is true; once Player unregisters, it is false again.
    if (!_ignorePlayPauseEventsQueue || _ignorePlayPauseEventsQueue->empty()) return false;
    return _ignorePlayPauseEventsQueue->back().ignore;
}

void HNAppDelegate::registerIgnorePlayPauseForClient(bool ignore, const std::string& client) {
    // The client's old entry goes first, so registering again moves it to the end, where it
    // decides, and a client never has two entries. The name is taken as a pattern here too:
    // registering under a name with "*" removes the entries it matches.
    unregisterIgnorePlayPauseForClient(client);
    if (!_ignorePlayPauseEventsQueue) _ignorePlayPauseEventsQueue.emplace();
    _ignorePlayPauseEventsQueue->push_back({ignore, client});
}

namespace {

// The client name is a pattern: "*" stands for any run of characters, "?" for any one.
bool clientNameMatches(std::string_view name, std::string_view pattern) {
    // Only the latest "*" is remembered: on a mismatch it takes one more character and matching
    // resumes behind it. For "abcbc" against "a*bc", the star first takes nothing and "bc" matches
    // too early, leaving "bc" over; it then takes "b", then "bc", and the rest fits. No recursion
    // is needed.
    size_t n = 0, p = 0, starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        // A pattern used up while characters of the name remain fails this test, and so falls back
        // to the star or to false.
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n, ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts by standing for nothing; resumeAt records where in the name its run
            // would begin to grow.
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            // Without an earlier star there is nothing to stretch, so the first mismatch is final.
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Stars left over at the end match an empty run and were skipped above; anything else left
    // means no match. An empty pattern therefore matches only an empty name.
    return p == pattern.size();
}

}  // namespace

void HNAppDelegate::unregisterIgnorePlayPauseForClient(const std::string& client) {
    // Unregistering before the registry exists, or under a name that matches nothing, changes
    // nothing.
    if (!_ignorePlayPauseEventsQueue) return;
    std::erase_if(*_ignorePlayPauseEventsQueue, [&client](const IgnoreEntry& entry) {
        // One call can remove several entries: "Player*" takes out both "PlayerA" and "PlayerB".
        // An entry without a client name matches no pattern and stays.
        return entry.clientID && clientNameMatches(*entry.clientID, client);
    });
}

std::vector<std::string> HNAppDelegate::ignorePlayPauseRegistryForTesting() const {
    // Oldest entry first, so the last line is the one that decides, for example "HNAppDelegate=NO"
    // right after a reset. An entry without a client name shows as "-".
    std::vector<std::string> lines;
    if (!_ignorePlayPauseEventsQueue) return lines;
    for (const auto& entry : *_ignorePlayPauseEventsQueue)
        lines.push_back(entry.clientID.value_or("-") + "=" + (entry.ignore ? "YES" : "NO"));
    return lines;
}
