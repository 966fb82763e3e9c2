// The shell's program entry. With no options it starts the shell as the box starts it; the options
// are for developers only (vimmera --help).

#include "app/startup/AccountServices.h"
#include "app/startup/MusicServices.h"
#include "app/startup/WatchListServices.h"
#include "app/startup/CloudPhotoServices.h"
#include "app/startup/InternetPhotoServices.h"
#include "app/startup/YouTubeServices.h"
#include "app/startup/ServiceStartup.h"
#include "app/vimmera/EventsRun.h"
#include "app/vimmera/PerformanceTestRun.h"
#include "app/vimmera/PhotoBatchViews.h"
#include "app/vimmera/ScriptPINEntryScreen.h"
#include "app/vimmera/ScriptSlideshowSettingsScreen.h"
#include "app/vimmera/ProgramOptions.h"
#include "app/vimmera/ServicePreferences.h"
#include "app/vimmera/Termination.h"
#include "app/vimmera/UserInterface.h"
#include "accounts/GXAuthenticationManager.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/markupapps/KRXAppJSLumoraStore.h"
#include "channels/markupapps/KRXAppMarkupControlFactory.h"
#include "shell/app/HNFileSystemUpgrade.h"
#include "shell/app/HNLumoraDownloadTestManager.h"
#include "system/diagnostics/HNDownloadTestConnection.h"
#include "system/setup/KRXYDDeviceSetupManager.h"
#include "shell/app/KRXApplianceGlue.h"
#include "shell/app/KRXAppLaunchController.h"
#include "shell/app/KRXChannelRuntime.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "platform/services/KRXStoreFront.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "channels/screens/KRXFeedActionCollectionController.h"
#include "channels/screens/KRXImageViewController.h"
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"
#include "media/engine/KRXMediaUtilities.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/model/GXStreamingPhotoCollectionInterface.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/player/GXAudioOutputStartUp.h"
#include "media/player/GXDownloadManager.h"
#include "media/player/HNAVPlayerRegistration.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "music/KRXPlayQueue.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoControlFactory.h"
#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JavaScriptCoreEntries.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WriteBehind.h"
#include "platform/graphics/Output.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/NetworkServices.h"
#include "platform/services/ObliterationService.h"
#include "platform/services/SystemApplicationService.h"
#include "radio/service/KRXRadioMonitor.h"
#include "Duzuraz/DuzurazStartup.h"
#include "Duzuraz/KRXCarrowMerchant.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/service/KRXRadioUtilites.h"
#include "Duzuraz/KRXCarrowMediaAsset.h"
#include "apps/settings/KRXHalvernSettingsController.h"
#include "apps/settings/SETTINGSAppliance.h"
#include "apps/settings/SettingsRestrictionsScreens.h"
#include "apps/settings/SettingsNetworkSetupScreens.h"
#include "apps/settings/SettingsSetupScreens.h"
#include "apps/settings/SettingsSystemScreens.h"
#include "system/softwareupdate/KRXSWURedownloadController.h"
#include "settings/setup/KRXTimeZoneUtility.h"
#include "settings/network/GXProfileManager.h"
#include "apps/settings/SettingsChooseScreenSaverPhotosController.h"
#include "apps/settings/SettingsChooseSinglePhotoController.h"
#include "apps/settings/SettingsCloudPhotoRootMaker.h"
#include "apps/settings/SettingsOlventCRDModeController.h"
#include "apps/settings/SettingsScreenSaverController.h"
#include "apps/settings/SettingsGeneralViewController.h"
#include "apps/settings/SettingsBluetoothController.h"
#include "apps/settings/SettingsRemoteControlController.h"
#include "apps/settings/SettingsAudioVideoController.h"
#include "apps/settings/SettingsMelviraController.h"
#include "apps/settings/SettingsAccessibilityCaptioningCustomStylesController.h"
#include "apps/settings/SettingsAccessibilityCaptioningEditStyleController.h"
#include "apps/settings/SettingsAccessibilityController.h"
#include "apps/settings/SettingsAdTrackingOptionsViewController.h"
#include "apps/settings/SettingsAnalyticsViewController.h"
#include "apps/settings/SettingsAppViewController.h"
#include "apps/settings/SettingsParvelOptionsViewController.h"
#include "apps/settings/SettingsStoreOptionsViewController.h"
#include "apps/settings/SettingsSubtitleLanguageController.h"
#include "apps/settings/SettingsTVAppViewController.h"
#include "apps/settings/PoppingController.h"
#include "apps/settings/KRXRebootWaitController.h"
#include "apps/settings/SettingsSWUController.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/setup/KRXBSRManager.h"
#include "photos/HNOstrelPhotoPlayerRegistration.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXJSFlickr.h"
#include "photos/KRXJSFullScreenMediaBrowserControl.h"
#include "channels/script/KRXJSDevice.h"
#include "radio/service/PFDeviceInterface.h"
#include "photos/KRXLikesBadgeView.h"
#include "photos/KRXParvelActivatePhotosController.h"
#include "receiver/HNOlventAgent.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "receiver/KRXOlventCRDModeShroudController.h"
#include "receiver/KRXMelviraManager.h"
#include "media/player/GXMediaPlayerManager.h"
#include "receiver/VQMelviraPlayer.h"
#include "shell/services/GXMediaPlayerRegistrationInterface.h"
#include "apps/computers/COMPUTERSAppliance.h"
#include "apps/computers/PhotoQueryController.h"
#include "apps/store/KRXMoviesAppliance.h"
#include "apps/store/KRXVideoStoreScreens.h"
#include "media/model/GXMediaTypeLookup.h"
#include "apps/store/KRXTVShowsAppliance.h"
#include "sharing/library/KRXLNSManager.h"
#include "sharing/library/VQCachedPhotoDataClient.h"
#include "sharing/library/VQInternetRadioDataClient.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraPhotoDataClient.h"
#include "sharing/remotes/KRXRCManager.h"
#include "sharing/remotes/KRXRCRawInfrared.h"
#include "sharing/server/KRXServerRequestHandler.h"
#include "sharing/server/KRXTapdeckManager.h"
#include "shell/services/HNTivorelServices.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "shell/services/KRXRetailDemoModeManagerInterface.h"
#include "shell/services/KRXServerRequestHandlerInterface.h"
#include "shell/services/PFDeviceKRXAdditions.h"
#include "shell/services/TVPeripheralManager.h"
#include "shell/services/KRXVideoCacheManagerService.h"
#include "shell/app/GXApplication.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/app/HNTimeKeeping.h"
#include "shell/app/HNPostBootScreens.h"
#include "shell/app/KRXPrivacyWelcomeServices.h"
#include "shell/services/HNMessagesControllerInterface.h"
#include "shell/services/HNUsageReporterMonitorInterface.h"
#include "shell/services/KRXPowerManagementObserverInterface.h"
#include "system/diagnostics/CopyNANDInfo.h"
#include "system/diagnostics/HNUsageReporterMonitor.h"
#include "system/diagnostics/KRXNANDInfoInterface.h"
#include "system/messages/HNMessagesController.h"
#include "system/messages/KRXNewFeaturesController.h"
#include "system/power/KRXPowerManagementObserver.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "merchants/KRXSubtitleStylesDocumentLoader.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXListWatchedMarks.h"
#include "store/catalog/KRXRedDotCachingTask.h"
#include "system/demo/KRXRetailDemoModeManager.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "system/screensaver/KRXScreenSaverCachedPhotos.h"
#include "system/screensaver/WQURetailScreenSaver.h"
#include "system/screensaver/WQUSlideshowScreenSaver.h"
#include "system/screensaver/WQUWendralScreenSaver.h"
#include "ui/reader/GXAccessibilityManager.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/core/display/GXSystemDisplayServices.h"
#include "ui/textentry/GXTextEntryButtonsDialog.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <cerrno>
#include <cstdio>
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/reader/GXSaylineReader.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Temporary files go to the box's own /var/tmp/, under the root like every other box path.
void setDefaultTemporaryFolder() {
    if (std::getenv("TMPDIR")) return;
    std::string folder = pf::boxPath("/var/tmp/");
    if (folder.empty()) return;
    pf::Ref<pf::Error> error;
    if (!pf::createDirectory(folder, true, &error))
        _KRXLog(1, kKRXSystemLog, "Cannot create %@: %@", folder, error);
    setenv("TMPDIR", folder.c_str(), 0);
    // The usual case on the box, so a notice rather than an error.
    _KRXLog(3, kKRXSystemLog, "TMPDIR was not set by OS, setting the env manually to /var/tmp/");
}

// The application object and its delegate, made in every mode once the UI framework is up, so
// that input travels the application's queue; they live until the program ends.
struct Shell {
    pf::Ref<GXApplication> application;
    pf::Ref<HNAppDelegate> delegate;
};

Shell& shell() {
    static auto* instance = new Shell;
    return *instance;
}

void launchShell(const std::string& extrasURL, const std::string& launchURL, const std::string& runTest = {}) {
    Shell& running = shell();
    running.application = pf::make<GXApplication>();
    running.delegate = pf::make<HNAppDelegate>(running.application.get());
    running.delegate->setMainMenuFactory([](HNAppDelegate& delegate) -> pf::Ref<GXController> {
        pf::Ref<KRXMainMenuController> menu = KRXMakeMainMenuController(*GXApplicationStackManager::sharedInstance()->stack());
        menu->setDelegate(&delegate);
        return menu;
    });
    KRXApplianceGlue::registerLaunchURLActions(*running.delegate);
    (void)running.delegate->applicationDidFinishLaunchingWithOptions(pf::Value::dictionary());
    // Once start-up is done, as if the shell had been opened by the URL.
    if (!launchURL.empty()) {
        KRXPerformBlockOnMainThread([launchURL] {
            (void)shell().delegate->applicationOpenURLSourceApplicationAnnotation(launchURL, "com.zelto.vimmera",
                                                                                 pf::Value());
        });
    }
    // Once the main menu is up: the same road as a script's launchExtras, bag check included.
    if (!extrasURL.empty()) {
        KRXPerformBlockOnMainThread([extrasURL] { (void)KRXAppJSLumoraConnect::launchExtras(extrasURL, pf::Value()); });
    }
    // The performance test named on the command line, once the main menu is up; its end ends the run.
    if (!runTest.empty()) {
        KRXPerformBlockOnMainThread([runTest] { vimmera::startPerformanceTest(*shell().application, runTest); });
    }
}

// A restart asked for by the box (after an update was applied) starts this program again in
// place, with its preferences written first; a shutdown only ends it. The host itself is never
// rebooted.
void installRestartHandler(char** argv) {
    pf::SystemApplicationService::setShutDownHandler([argv](bool reboot) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(pf::kApplicationWillTerminateNotification,
                                                                            nullptr);
        pf::Ref<pf::Error> error;
        if (!pf::PreferenceStore::sharedInstance()->synchronizeAll(&error))
            _KRXLog(1, kKRXSystemLog, "Cannot write the preferences: %@", error);
        pf::WriteBehind::waitForWrites();  // the cookies and usage counts changed last
        if (!reboot) {
            _KRXLog(3, kKRXSystemLog, "vimmera stopped for shutdown");
            std::exit(0);
        }
        _KRXLog(3, kKRXSystemLog, "vimmera restarting");
        ::execv("/proc/self/exe", argv);
        _KRXLog(1, kKRXSystemLog, "Cannot restart vimmera: %d", errno);
        std::exit(1);
    });
}

int refuse(const std::string& message) {
    std::fprintf(stderr, "vimmera: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Collections run on allocation only: no engine timer needs a loop of its own.
    JSDisableGCTimer();
    std::string message;
    auto options = vimmera::parseProgramOptions(argc, argv, &message);
    if (!options) return refuse(message);
    if (options->showHelp) {
        std::fputs(vimmera::programUsage().c_str(), stdout);
        return 0;
    }
    if (options->showVersion) {
        std::printf("vimmera %s\n", VIMMERA_VERSION);
        return 0;
    }
    if (!options->root.empty()) pf::setBoxRoot(options->root);
    // An erase the last run asked for happens before anything reads the box; it is logged once
    // the log is set up.
    std::string eraseReport;
    (void)pf::ObliterationService::performPendingErase(&eraseReport);
    // Nothing is written before the root and the outputs are known to be usable.
    if (!vimmera::prepareOutputs(*options, &message)) return refuse(message);
    std::optional<std::vector<vimmera::ScriptedEvent>> events;
    if (options->playsEvents()) {
        events = vimmera::loadEventsFile(options->eventsPath, &message);
        if (!events) return refuse(message);
    }
    std::string warning = vimmera::checkDisplayModesVariable();
    if (!warning.empty()) std::fprintf(stderr, "vimmera: %s\n", warning.c_str());

    auto termination = vimmera::installTerminationHandler();
    GXApplication::_setupLogging();
    installRestartHandler(argv);
    if (!eraseReport.empty()) _KRXForceLog(5, "GXLog", "RESTORE: %@", eraseReport);
    setDefaultTemporaryFolder();
    vimmera::applyServicePreferences();
    // The screen reader: the developer's switch is stored first, so that the reader made at
    // start-up finds it.
    if (options->screenReader) {
        auto dorvane = sharedDorvanePreferences();
        dorvane->setObjectForKey(pf::Value(*options->screenReader), "SaylineEnabled");
        if (!dorvane->synchronize()) _KRXLog(1, kKRXSystemLog, "Cannot store the screen reader's switch");
    }
    GXSaylineReader::installStartupService();
    // The infrared receiver (when $VIMMERA_HID names one) and the reactions to its remotes.
    KRXHIDSystemClient::installStartupService();
    // Other infrared remotes: the receiver's raw codes go to the learning manager, which turns
    // the learned remotes' buttons into the box's own.
    KRXRCManager::sharedManager()->setCustomPageWithUsage(kKRXRawInfraredPage, kKRXRawInfraredUsage);
    TVPeripheralManager::installStartupService();
    // Black-screen recovery: the remote's key combination resets or cycles the display's mode.
    KRXBSRManager::installStartupService();
    // The clock across restarts and the wait for the network time.
    HNTimeKeeping::installStartupService();
    // The privacy notice after start-up until it is acknowledged, and the privacy welcome in front
    // of channels that collect data.
    HNPostBootScreens::installStartupService();
    KRXPrivacyWelcomeServices::installStartupService();
    // First-run set-up, with set-up from a nearby device.
    KRXYDDeviceSetupManager::installStartupService();
    // The usage statistics of rental stalls and shared libraries, which the normal launch starts.
    static struct : HNUsageReporterMonitorInterface {
        void start() override { (void)HNUsageReporterMonitor::sharedInstance(); }
    } usageReporterMonitor;
    HNUsageReporterMonitorInterface::setShared(&usageReporterMonitor);
    // Sleep, wake and heat, which the normal launch starts after the screen saver.
    static struct : KRXPowerManagementObserverInterface {
        void start() override { (void)KRXPowerManagementObserver::sharedInstance(); }
    } powerManagementObserver;
    KRXPowerManagementObserverInterface::setShared(&powerManagementObserver);
    // The flash-storage statistics of the periodic report, from the storage driver when one answers.
    static struct : KRXNANDInfoInterface {
        pf::Value copyNANDInfo() override { return CopyNANDInfo(); }
    } nandInfoReader;
    KRXNANDInfoInterface::setShared(&nandInfoReader);
    // The store's announcements, paced by the controller while the main menu sits idle.
    static struct : HNMessagesControllerInterface {
        void start() override { (void)HNMessagesController::sharedInstance(); }
        pf::Ref<GXController> makeNewFeaturesController() override { return pf::make<KRXNewFeaturesController>(); }
    } messagesController;
    HNMessagesControllerInterface::setShared(&messagesController);
    // The box's name, model, configuration report and erase.
    PFDeviceKRXAdditions::installStartupService();
    HNFileSystemUpgrade::installStartupService();
    KRXAppLaunchController::registerRootController();
    // The network speed test, registered by the start-up's "download test" step.
    HNLumoraDownloadTestManager::installMaker();
    // Its downloads: over HTTP, and through the video cache for the movie test files.
    HNDownloadTestConnection::installMaker();
    // Launch prediction, usage reports, memory warnings and the diagnostic logs the remote asks for.
    HNTivorelServices::installStartupService();
    if (auto* client = KRXHIDSystemClientInterface::shared())
        client->setSILState_Starting();
    else
        _KRXLog(6, kKRXSystemLog, "status light starting: no service");
    GXInstallSystemDisplayServices();
    // Artwork of the media model goes through the general-purpose image cache from now on.
    GXImageManager::installSharedInstances();
    // The screen saver and the photo lists make their photo providers and collections here.
    GXPhotoProviderForCollection::setMaker(&GXPhotoProviderForCollectionImpl::make);
    GXStreamingPhotoCollectionInterface::setCollectionWithKRXMediaCollectionMaker(
        [](const pf::Ref<pf::Object>& collection) -> pf::Ref<pf::Object> {
            return GXStreamingPhotoCollection::collectionWithKRXMediaCollection(pf::dynamicCast<KRXDataCollection>(collection));
        });
    // Metadata blocks and channel rows show the photo feature's likes badge.
    KRXLikesBadgeView::installMaker();
    // The settings store and reopen the screen saver's photo source through the archiver.
    KRXScreenSaverArchiver::installShared();
    // A stored saver keeps its source while a channel, the store or the box itself still offers it.
    installScreenSaverDescriptions();
    // Store demo mode: the manager the start-up's "store demo mode" step makes on a shop's box,
    // and its movie saver, which the screen-saver manager idles such a box into.
    static struct : KRXRetailDemoModeManagerInterface {
        void checkAndStart() override { KRXRetailDemoModeManager::checkAndStart(); }
        std::string retailDemoCacheDir() override { return KRXRetailDemoModeManager::retailDemoCacheDir(); }
    } retailDemoMode;
    KRXRetailDemoModeManagerInterface::setShared(&retailDemoMode);
    WQURetailScreenSaver::registerPlugin();
    // The photo sources it reopens show the photo library's own controls.
    GXInstallStandardPhotoControlFactory();
    // Channels: the feed merchant and its menu entry, their script contexts and resource
    // archives, and the pictures a channel's pages need before they show.
    KRXInstallChannelRuntime();
    // Channel scripts' full-screen media browsers are the photo feature's browser.
    KRXJSFullScreenMediaBrowserControl::installMaker();
    // Their PIN entries are the settings application's PIN screen.
    installScriptPINEntryScreen();
    // A page's slideshow opens the photo feature's slideshow settings screen.
    installScriptSlideshowSettingsScreen();
    // The photo-sharing channel's scripts read its accounts and searches; every script reads the
    // box's name as the user set it.
    KRXJSInstallFlickrObject();
    KRXJSDeviceSetDisplayNameProvider([] { return PFDeviceInterface::currentHWDeviceName(); });
    // Channel pages: the channel catalog agent and the channels' sign-in texts.
    KRXCatalogApplianceController::installStartupService();
    // Store pages name their action-collection screen by class in the templates table.
    KRXFeedActionCollectionController::registerTemplateClass();
    KRXImageViewController::registerTemplateClass();
    // Channel pages show photo batches and comment badges with the photo feature's views.
    installPhotoBatchViews();
    // Markup applications' documents become controls and template screens.
    KRXInstallMarkupControlFactory();
    GXInstallPhotoBrowserBannerButtonMaker();
    // Scripts' store requests carry the store front's headers (to the store's own hosts only).
    KRXJSXMLHttpRequestSetStoreHeadersProvider([] { return storeHeadersDictionary(*KRXStoreFront::sharedInstance()); });
    KRXRequiredURLsOfPages::install();
    // Typed texts are remembered per client from the first text field on.
    (void)GXTextEntryHistory::sharedInstance();
    // What other parts ask to have typed (the media core's payment-card code among them) is
    // typed into the modal text-entry dialog.
    GXTextEntryDialog::install();
    // A typed answer that comes with another choice (the sign-in's "send a new code") has its
    // dialog with buttons.
    GXTextEntryButtonsDialog::install();
    // List screens queue the rows played on them through the play queue.
    KRXPlayQueue::install();
    // The accessibility manager sees every remote event first (Top Menu opens its menu of
    // switches once "AccessibilityMenuEnabled" is set); the captions entry flips the players'
    // subtitles.
    KRXMediaUtilities::installClosedCaptionsService();
    GXAccessibilityManager::installStartupService();
    // Every audio and video type plays through the system player.
    HNAVPlayerRegisterWithPlayerManager();
    KRXPlaybackProgressMonitor::installStartupService();
    // Every photo collection plays as a slideshow.
    HNOstrelPhotoPlayerRegisterWithPlayerManager();
    // The downloads registry answers the framework's questions (is anything downloading?) and
    // takes the store's download test at start-up.
    GXDownloadManager::installShared();
    // Its subtitle styles load as the shell's URL documents.
    KRXSubtitleStylesDocumentLoader::install();
    // The volume is the sound server's and what plays is published on the session bus.
    GXInstallAudioOutput();
    // Network, Bluetooth, VPN, zone and power layers: changes of the machine only when asked.
    pf::installNetworkServices(options->systemServices);
    // The box's zone as a chosen city, for the start-up's zone steps and the channels' local times.
    KRXTimeZoneUtility::installStartupService();
    // The last start-up phase watches the network through the IP configuration from then on.
    vimmera::installIPConfigurationService();
    // What plays through the player manager shows on the playback screen: its start sequence, then
    // the picture of a video or the music now-playing display of other items.
    GXMediaPlayerController::install();
    // The video cache prepares videos before they are played and keeps the repositories the system
    // player caches into; the media host's start-up makes their folders.
    KRXVideoCacheManagerService::installShared();
    // The store's favourites keep their new-episode counts fresh once the shell has started.
    KRXRedDotCachingTask::installStartupService();
    // Catalog screens load the media store's pages through the store's agent.
    KRXMusicStoreCatalogAgent::installStartupService();
    // Store list pages of bought TV episodes mark them watched through the store's show records.
    KRXListWatchedMarks::install();
    // Senders reach the shell through the receiver service from now on.
    (void)HNOlventAgent::sharedInstance();
    KRXOlventCRDModeShroud::setShared(KRXOlventCRDModeShroudController::sharedShroud());
    // The wireless speakers: the players and the start-up step find the manager from now on.
    (void)KRXMelviraManager::sharedInstance();
    // The start-up steps register the streamed-audio player by name and make its one instance;
    // the playback engine and the slideshow register themselves.
    static struct : GXMediaPlayerRegistrationInterface {
        void registerPlayerClass(const std::string& className) override {
            if (className == "VQMelviraPlayer") {
                GXMediaPlayerManager::sharedInstance()->registerPlayerClass<VQMelviraPlayer>();
            } else if (className != "HNAVPlayer" && className != "HNOstrelPhotoPlayer" && skipped.insert(className).second) {
                _KRXLog(3, kKRXSystemLog, "Player class %@ is not known; skipped", className);
            }
        }
        void makeMelviraAudioPlayer() override { (void)GXMediaPlayerManager::sharedInstance()->melviraAudioPlayer(); }
        std::set<std::string> skipped;
    } playerRegistration;
    GXMediaPlayerRegistrationInterface::setShared(&playerRegistration);
    // The media host's start-up makes the radio monitor (and with it the radio data client).
    KRXRadioMonitor::installStartupService();
    // It registers the cloud photo data client with the data server and connects it.
    KRXHalvernDataClient::installStartupService();
    KRXRadioUtilites::install();
    // Remote apps: the network remotes' manager, and the handlers that answer the sharing
    // server's DAAP and DACP requests (the server itself starts with the media-library step).
    KRXTapdeckManager::installStartupService();
    static struct : KRXServerRequestHandlerInterface {
        void start() override { (void)KRXServerRequestHandler::sharedInstance(); }
    } serverRequestHandlerService;
    KRXServerRequestHandlerInterface::setShared(&serverRequestHandlerService);
    // The radio root behind the connection screen and the radio's top shelf.
    KRXRadioScreensInstall();
    // The Duzuraz client's facade is the library's host and stops with the program; the channel's
    // merchant starts it at the channel's first opening (the developer keys point it at a stand-in).
    DuzurazInstallStartupService();
    KRXCarrowMerchant::registerMerchantClass();
    // Parental controls decide what the menus, the store and the players may show, and their
    // passcode screen guards what is behind an ask.
    GXParentalControlManager::installStartupService();
    // Sign-in: the authentication managers' registry, which start-up registers the managers with
    // and the secure screens and assets ask for their accounts' authenticators.
    GXAuthenticationManager::installStartupService();
    // The Duzuraz channel's "zide" videos play through its own asset, which opens them through the facade.
    KRXCarrowMediaAsset::installAssetMaker();
    // The account classes and the store's and Lanshare's managers, the account manager behind the
    // start-up's account steps, and the store service's questions shown as the shell's dialogs.
    vimmera::installAccountServices();
    // Lanshare: the one manager the sign-in, the players, the screen saver and the start-up reach.
    KRXLNSManager::install();
    // The internet-radio directory's and the cached screen-saver photos' data clients, made with
    // the media core's handle below; the cached photos take the saver's metadata through its seam.
    VQInternetRadioDataClient::installFactory();
    VQCachedPhotoDataClient::installFactory();
    KRXScreenSaverCachedPhotos::installShared();
    // The photo savers the screen-saver manager shows for the floating and slideshow themes.
    WQUWendralScreenSaver::registerPlugin();
    WQUSlideshowScreenSaver::registerPlugin();
    // The YouTube channel's account class and authentication manager.
    vimmera::installYouTubeServices();
    // The photo-sharing service's account class, settings and monitor.
    vimmera::installInternetPhotoServices();
    // The built-in photo sets and the cloud photo channel's root screen.
    vimmera::installCloudPhotoServices();
    // The watch-list client: play-activity reporting, its settings pull and the video player's stop.
    vimmera::installWatchListServices();
    // The other features' services, which the start-up phases start through their seams.
    vimmera::installStartedServices();
    // The Settings entry of the main menu, with its root list and the screens its features register.
    SETTINGSAppliance::registerApplianceClass();
    // The Computers entry of the main menu: the libraries the network's computers share.
    COMPUTERSAppliance::registerApplianceClass();
    // The appliances' media types as the store's menus name them, which the store categories of
    // an appliance are looked up by.
    GXMediaTypeLookup::install();
    // Movies and TV Shows: the trailers, the store's pages and their top shelves.
    KRXMoviesAppliance::registerApplianceClass();
    KRXTVShowsAppliance::registerApplianceClass();
    // The store pages their categories open in the catalog screen: the grid of a page's titles.
    KRXVideoStoreScreens::installStartupService();
    // Music: the library queries of the play queue and the remotes, the music lists' players, and
    // the music main screen a shared library's content menu opens.
    vimmera::installMusicServices();
    // The Music entry of the main menu, over the cloud library that the root's content fills.
    vimmera::registerMusicAppliance();
    (void)vimmera::loadMusicLibraryContent();
    // The General category's screen, which opens the device name and About screens itself.
    SettingsGeneralViewController::registerScreen();
    KRXHalvernSettingsController::registerScreen();
    // General's Accessibility screen, and the caption style editor that the custom caption styles open.
    SettingsAccessibilityController::registerScreen();
    SettingsAccessibilityCaptioningEditStyleController::installEditorMaker();
    SettingsRemoteControlController::registerScreen();
    SettingsBluetoothController::registerScreen();
    // The audio and video category, with its language, HDMI and resolution choosers.
    SettingsAudioVideoController::registerScreen();
    // The wireless display category: the receiver, its security and the speakers.
    SettingsMelviraController::registerScreen();
    SettingsStoreOptionsViewController::registerScreen();
    // The channels' own pages of the main-menu settings, and the TV channel's.
    SettingsAppViewController::registerScreen();
    SettingsTVAppViewController::registerScreen();
    // Small settings pages: subtitle language, custom caption styles, usage data, radio ads.
    SettingsSubtitleLanguageController::registerScreen();
    SettingsAccessibilityCaptioningCustomStylesController::registerScreen();
    SettingsAnalyticsViewController::registerScreen();
    SettingsAdTrackingOptionsViewController::registerScreen();
    // The cloud account's page of the Settings root list.
    SettingsParvelOptionsViewController::registerScreen();
    PoppingController::registerScreen();
    // General's updates row: checking, cancelling and automatic updates.
    SettingsSWUController::registerScreen();
    // The wait screen the update director shows while an update applies.
    KRXRebootWaitController::installScreenMaker();
    // The progress screen the update director shows while an update downloads again.
    KRXSWURedownloadController::installStartupService();
    // Restrictions and the main-menu screen, and the code-entry screen the pairing screens use.
    SettingsRestrictionsScreens::registerAll();
    // General's network row: the wireless network chooser.
    SettingsNetworkSetupScreens::registerAll();
    // General's language and country rows.
    SettingsSetupScreens::registerAll();
    // General's reset and time-zone rows.
    SettingsSystemScreens::registerAll();
    // The configuration profiles, which the start-up's profiles step starts watching.
    GXProfileManager::installStartupService();
    // The screen saver's settings: when it starts, its source and its themes.
    SettingsScreenSaverController::registerScreen();
    SettingsChooseScreenSaverPhotosController::registerScreen();
    SettingsChooseSinglePhotoController::registerScreen();
    SettingsOlventCRDModeController::registerScreen();
    PhotoQueryController::installSettingsMaker();
    SettingsCloudPhotoRootMaker::setShared([](int32_t mode, SettingsCloudPhotoRootMaker::PhotoBlock photoBlock) {
        return KRXParvelActivatePhotosController::appRootControllerWithModePhotoBlock(mode, std::move(photoBlock));
    });
    // A computer's shared photos: the Lanshare manager makes their client for the computers that
    // share them beside their library.
    VQLumoraPhotoDataClient::installFactory();
    if (!termination) _KRXLog(1, kKRXSystemLog, "Cannot watch for termination signals");

    _KRXLog(3, kKRXSystemLog, "vimmera %@ starting, root %@", VIMMERA_VERSION, pf::boxRoot());
    // The media core starts once the main loop runs; it is cleaned up on the will-terminate
    // notification posted below.
    KRXPerformBlockOnMainThread([] { (void)VQLumoraContext::lumoraContext(); });
    int status = 0;
    if (events) {
        // Scripted runs count idle time on the harness's clock, so the saver is enabled there.
        status = vimmera::runEvents(*options, *events,
                                    [extrasURL = options->extrasURL, launchURL = options->launchURL](vimmera::UIHarness&) {
                                        KRXScreenSaverManager::sharedInstance()->enable();
                                        launchShell(extrasURL, launchURL);
                                    });
    } else {
        auto output = vimmera::showUserInterface(options->output);
        KRXScreenSaverManager::sharedInstance()->enable();
        launchShell(options->extrasURL, options->launchURL, options->runTest);
        // The set-up turns the main loop to let the framework settle; a signal handled then has
        // already spent its stop, and the program must not start a run that nothing ends.
        if (!vimmera::terminationSignal()) pf::RunLoop::main()->runUntilDate(pf::Date::distantFuture());
        status = vimmera::performanceTestExitStatus().value_or(output->exitStatus());
    }

    // Caches that live for one run remove their folders now, before the preferences are written.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(pf::kApplicationWillTerminateNotification,
                                                                        nullptr);
    pf::Ref<pf::Error> error;
    if (!pf::PreferenceStore::sharedInstance()->synchronizeAll(&error))
        _KRXLog(1, kKRXSystemLog, "Cannot write the preferences: %@", error);
    pf::WriteBehind::waitForWrites();  // the cookies and usage counts changed last
    _KRXLog(3, kKRXSystemLog, "vimmera stopped");
    return status;
}
