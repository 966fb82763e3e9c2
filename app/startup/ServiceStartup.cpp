#include "app/startup/ServiceStartup.h"

#include "accounts/KRXParvelPhotosFeaturesInterface.h"
#include "app/startup/SettingsMigration.h"
#include "media/player/GXMediaPlayerManager.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXLog.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcasts/kvstore/KRXDiagnosticLogStore.h"
#include "platform/services/KRXBookmarkService.h"
#include "podcasts/kvstore/KRXKeyValueBookmarkStore.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "podcastscreens/KRXPodcastScreensInstall.h"
#include "channels/screens/KRXFavoriteButtonMakerInterface.h"
#include "channels/screens/KRXStoreFeedControlsInterface.h"
#include "radio/service/KRXRadioDataClient.h"
#include "photos/KRXDefaultPhotosCollection.h"
#include "receiver/HNOlventAgent.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraStreamingMediaAsset.h"
#include "sharing/library/VQLumoraUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "settings/store/VQLumoraServerIDConversion.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/PFColor.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "store/catalog/KRXMusicStoreOfferControl.h"
#include "store/catalog/KRXMusicStoreRottenTomatoesRatingControl.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "store/catalog/KRXStoreOfferPlayback.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/GXIPConfigurationInterface.h"
#include "shell/services/GXVolumeControlInterface.h"
#include "shell/services/HNOlventAgentInterface.h"
#include "shell/services/KRXBackgroundTasksInterface.h"
#include "shell/services/KRXCloudClientsInterface.h"
#include "shell/services/KRXFavoritesManagerInterface.h"
#include "shell/services/KRXPodcastManagerInterface.h"
#include "photos/KRXHalvernDataClientInterface.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/display/GXDiagnosticsConsentInterface.h"
#include "shell/services/KRXKeyValueStoreUtilitiesInterface.h"
#include "shell/services/KRXSyncingKeyValueStoreInterface.h"
#include "shell/services/KRXPushNotificationServerInterface.h"
#include "shell/services/KRXScreenSaverManagerInterface.h"
#include "shell/services/KRXScreenSaverPhotosInterface.h"
#include "shell/services/KRXStoreBumperInterface.h"
#include "shell/services/VQLumoraContextInterface.h"
#include "shell/services/VQLumoraStreamingMediaAssetInterface.h"
#include "shell/services/VQLumoraUtilitiesInterface.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "system/softwareupdate/KRXSWUChecker.h"
#include "system/softwareupdate/KRXSWUDiagnosticMonitor.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXVPNConnection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace vimmera {
namespace {

// Lines of this file go to the system log at the level the box logs by default.
constexpr int kServiceLogLevel = 3;

// MARK: Data clients

// Connects a data client and writes one line when the connection has ended either way.
void connectAndReport(const pf::Ref<KRXDataClient>& client, const std::string& name) {
    if (!client) return;
    if (client->status() == 2) {
        _KRXLog(kServiceLogLevel, kKRXSystemLog, "%@: connected", name);
        return;
    }
    auto center = pf::NotificationCenter::defaultCenter();
    auto token = std::make_shared<pf::Ref<pf::Object>>();
    *token = center->addObserverForNameObjectQueueUsingBlock(
        kKRXDataClientStatusDidChangeNotification, client.get(), nullptr, [token, name](pf::Notification* notification) {
            const int64_t status = notification->userInfo()[kKRXDataClientStatusChangeToInfo].intValue();
            if (status != 2 && status != 3) return;
            _KRXLog(kServiceLogLevel, kKRXSystemLog, status == 2 ? "%@: connected" : "%@: cannot connect", name);
            if (*token) pf::NotificationCenter::defaultCenter()->removeObserver(token->get());
            token->reset();
        });
    client->connect();
}

// The start-up hands on the playback resolution on every start, and connects the clients only with
// the internet up and a store account signed in.
class CloudClients final : public KRXCloudClientsInterface {
public:
    // The stored choice goes to the cloud media client once one has installed itself.
    void updateCloudClientPlaybackResolution() override {
        KRXSettingsFacade::sharedInstance()->updateCloudClientPlaybackResolution();
    }
    void connectCloudDataClient() override { connectAndReport(KRXCloudDataClient::cloudDataClient(), "cloud library"); }
    void connectRadioDataClient() override { connectAndReport(KRXRadioDataClient::radioDataClient(), "radio"); }
};

// The last start-up step has the cloud client load the store's bumper configuration, so that the
// first store playback finds it at hand; nothing waits for the load.
class StoreBumper final : public KRXStoreBumperInterface {
public:
    void loadStoreBumperConfiguration() override {
        KRXCloudDataClient::cloudDataClient()->loadStoreBumperConfigWithCompletionHandler({});
    }
};

// MARK: Push notifications

class PushServer final : public KRXPushNotificationServerInterface {
public:
    void startWithQAEnvironment(bool qaEnvironment) override {
        auto server = KRXPushNotificationServer::sharedInstance();
        if (server->isRunning()) return;
        server->start(qaEnvironment);
        _KRXLog(kServiceLogLevel, kKRXSystemLog, "push notifications: server started%@",
                std::string(qaEnvironment ? " (QA environment)" : ""));
    }
    void stop() override { KRXPushNotificationServer::sharedInstance()->stop(); }
};

// MARK: Key-value stores

class KeyValueStores final : public KRXKeyValueStoreUtilitiesInterface {
public:
    void startMonitoringDefaultStore() override {
        if (_monitoring.exchange(true)) return;
        pf::Ref<KRXKeyValueStore> store = KRXKeyValueStore::defaultStore();
        if (!store) {
            _KRXLog(kServiceLogLevel, kKRXSystemLog, "key-value store: cannot open the default store");
            return;
        }
        KRXKeyValueStoreUtilities::sharedInstance()->startMonitoringStore(store);
        _KRXLog(kServiceLogLevel, kKRXSystemLog, "key-value store: monitoring %@", store->domain());
    }
    void reset() { _monitoring = false; }

private:
    std::atomic<bool> _monitoring{false};
};

// The second store of the box's domain, in a folder of its own: the bookmarks and the store
// shows' watched marks, which follow the user to other devices; favourites, the wish list and the
// podcasts stay in the default store, so the two never share a key.
class SyncingKeyValueStore final : public KRXSyncingKeyValueStoreInterface {
public:
    void makeStoreAndSetUpBookmarkService(const std::string& domain, const std::string& cacheDirectory,
                                          const std::vector<std::string>&) override {
        // Of the keys the caller names, only the bookmark prefix lives here (favourites are the
        // default store's), and a bookmark record always keeps the box's value.
        std::lock_guard guard(_lock);
        if (_store) return;
        _store = KRXKeyValueStore::initWithDomainAtDirectoryPath(domain, cacheDirectory);
        if (!_store) {
            _KRXLog(kServiceLogLevel, kKRXSystemLog, "syncing key-value store: cannot open %@; bookmarks last for this run",
                    domain);
            return;
        }
        KRXBookmarkService::sharedInstance()->setStore(pf::make<KRXKeyValueBookmarkStore>(_store));
        KRXMusicStoreShowInfo::setKeyValueStore(_store);
        // Its records belong to the store account they were read under, as the default store's do:
        // another account empties it, and the bookmarks read so far go with them.
        _signedOut = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKeyValueStoreAccountDidSignOutNotification, _store.get(), nullptr,
            [](pf::Notification*) { KRXBookmarkService::sharedInstance()->forgetReadBookmarks(); });
        KRXKeyValueStoreUtilities::sharedInstance()->startMonitoringStore(_store);
        _KRXLog(kServiceLogLevel, kKRXSystemLog, "syncing key-value store: bookmarks in %@", domain);
    }
    void reset() {
        std::lock_guard guard(_lock);
        if (!_store) return;
        KRXBookmarkService::sharedInstance()->setStore(nullptr);
        KRXMusicStoreShowInfo::setKeyValueStore(nullptr);
        if (_signedOut) pf::NotificationCenter::defaultCenter()->removeObserver(_signedOut.get());
        _signedOut = nullptr;
        _store = nullptr;
    }

private:
    std::mutex _lock;
    pf::Ref<KRXKeyValueStore> _store;
    pf::Ref<pf::Object> _signedOut;
};

// MARK: The media library and its published services

class MediaLibrary final : public VQLumoraContextInterface {
public:
    void lumoraContext() override { (void)VQLumoraContext::lumoraContext(); }
    void initializeServer() override {
        if (LMContextServerStarted()) return;
        VQLumoraContext::sharedInstance()->initializeServer();
        // The sharing server registers its services with DNS-SD as it starts.
        if (LMContextServerStarted())
            _KRXLog(kServiceLogLevel, kKRXSystemLog, "library sharing: server started, services published");
        else
            _KRXLog(kServiceLogLevel, kKRXSystemLog, "library sharing: no sharing server to start");
    }
};

// The library's collation, sort strings and random draws for the screens and players, and the
// archived form of Lanshare server identifiers for the settings.
class LibraryUtilities final : public VQLumoraUtilitiesInterface {
public:
    void installAsLumoraUtilitiesDelegate() override { VQLumoraUtilities::install(); }
};

// Streaming assets made from library items read their ratings and merchant from the item.
class StreamingAssets final : public VQLumoraStreamingMediaAssetInterface {
public:
    void installAsImplementationClass() override { VQLumoraStreamingMediaAsset::install(); }
};

// Volume presses no screen took step or mute the box's sound, shown on the volume pop-up.
class VolumeKeys final : public GXVolumeControlInterface {
public:
    bool handleVolumeRemoteAction(int32_t action) override {
        return GXMediaPlayerManager::sharedInstance()->handleVolumeRemoteAction(action);
    }
};

// The box's periodic background tasks run from the start, each kind until the background work
// manager holds it off.
class BackgroundTasks final : public KRXBackgroundTasksInterface {
public:
    void enableBackgroundTasksOfType(int type) override { pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(type, true); }
};

// The wireless media receiver answers senders once its agent is made; the program may have made it
// earlier, for the first-run set-up.
class ReceiverAgent final : public HNOlventAgentInterface {
public:
    void start() override { (void)HNOlventAgent::sharedInstance(); }
};

// MARK: The screen saver

// The idle timer is armed once; the program's own set-up may have armed it already.
class ScreenSaver final : public KRXScreenSaverManagerInterface {
public:
    void enable() override { KRXScreenSaverManager::sharedInstance()->enable(); }
};

// The screen saver's stored photo source, for the one-time move from the retired built-in sets to
// the Nature photos. The archiver reads those sets' archives as store photos, so on this box the
// move finds nothing to do.
class ScreenSaverPhotos final : public KRXScreenSaverPhotosInterface {
public:
    std::string screenSaverTypeOfStoredCollection() override {
        return KRXScreenSaverArchiver::screenSaverTypeFromArchive(
            KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive());
    }
    void useDefaultPhotosCollection() override {
        KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(
            KRXDefaultPhotosCollection::zeltoDefaultPhotosCollection(KRXDefaultPhotosCollection::unsetDefaultPhotosType()));
    }
};

// The favourites list, read from the default key-value store once the store is monitored.
class Favorites final : public KRXFavoritesManagerInterface {
public:
    void start() override {
        KRXStoreFavoritesCatalog::install();
        KRXFavoritesManager::start();
    }
};

// The podcast subscriptions: the manager makes and monitors its own store and loads the list when
// a store account is signed in.
class Podcasts final : public KRXPodcastManagerInterface {
public:
    void start() override { (void)KRXPodcastManager::sharedInstance(); }
};

// What channel pages show of the store catalog: an item's cover art, its media-badge strip and
// its critics' rating.
class StoreFeedControls final : public KRXStoreFeedControlsInterface {
public:
    std::vector<pf::IRef<GXImageProxy>> coverArtForItem(const pf::Value& item) override {
        std::vector<pf::IRef<GXImageProxy>> proxies;
        for (auto& proxy : KRXMusicStoreCatalogAgent::coverArtForItem(item)) proxies.emplace_back(proxy);
        return proxies;
    }
    pf::Ref<GXControl> mediaBadgesControl(const KRXStoreMediaBadges& badges) override {
        auto strip = KRXMusicStoreOfferControl::control();
        strip->setColor(badges.color);
        if (const auto& format = badges.videoFormat)
            strip->setWidescreenAndHDAndSuperHDAnd1080p((*format)[0], (*format)[1], (*format)[2], (*format)[3]);
        if (badges.dolbyDigital) strip->setDolbyDigital(true);
        strip->setClosedCaption(badges.closedCaption);
        if (badges.additionalBadges) strip->setAdditionalBadges(*badges.additionalBadges);
        strip->setDisplaysBottomLineText(badges.displaysBottomLineText);
        return strip;
    }
    pf::Size renderedSizeOfMediaBadges(GXControl& badges, pf::Size maximum) override {
        if (auto* strip = dynamic_cast<KRXMusicStoreOfferControl*>(&badges)) return strip->renderedSizeThatFits(maximum);
        return badges.sizeThatFits(maximum);
    }
    pf::Ref<GXControl> criticsRatingForElement(KRXFeedElement& element) override {
        return pf::make<KRXMusicStoreRottenTomatoesRatingControl>(element);
    }
    pf::Ref<GXControl> criticsRatingForDictionary(const pf::Value& dictionary) override {
        return pf::make<KRXMusicStoreRottenTomatoesRatingControl>(dictionary);
    }
};

class NetworkChanges final : public GXIPConfigurationInterface {
public:
    void startMonitoringNetworkChanges() override {
        GXIPConfiguration::startMonitoringNetworkChanges();
        _KRXLog(kServiceLogLevel, kKRXSystemLog, "network changes: watched");
    }
};

// The cloud account's view of the photo features' settings.
class PhotoFeatures final : public KRXParvelPhotosFeaturesInterface {
public:
    bool isPreferenceSetForParvelPhotosFeature(int64_t feature) override {
        return KRXSettingsFacade::sharedInstance()->isPreferenceSetForParvelPhotosFeature(feature);
    }
    void setParvelPhotosFeatureEnabled(int64_t feature, bool enabled) override {
        KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(feature, enabled);
    }
};

// The user's diagnostics choice, for what the display layer records of the television.
class DiagnosticsConsent final : public GXDiagnosticsConsentInterface {
public:
    bool diagnosticsSubmissionAllowed() override { return KRXSettingsFacade::sharedInstance()->crashReportingEnabled(); }
};

struct Services {
    CloudClients cloudClients;
    StoreBumper storeBumper;
    StoreFeedControls storeFeedControls;
    PushServer pushServer;
    KeyValueStores keyValueStores;
    SyncingKeyValueStore syncingKeyValueStore;
    Favorites favorites;
    Podcasts podcasts;
    MediaLibrary mediaLibrary;
    LibraryUtilities libraryUtilities;
    StreamingAssets streamingAssets;
    BackgroundTasks backgroundTasks;
    ReceiverAgent receiverAgent;
    VolumeKeys volumeKeys;
    ScreenSaverPhotos screenSaverPhotos;
    SettingsMigration settingsMigration;
    ScreenSaver screenSaver;
    PhotoFeatures photoFeatures;
    DiagnosticsConsent diagnosticsConsent;
};

Services& services() {
    static auto* made = new Services;  // lives until exit: the interfaces do not own what they reach
    return *made;
}

}  // namespace

void installStartedServices() {
    Services& s = services();
    KRXCloudClientsInterface::setShared(&s.cloudClients);
    KRXStoreBumperInterface::setShared(&s.storeBumper);
    KRXStoreFeedControlsInterface::setShared(&s.storeFeedControls);
    KRXPushNotificationServerInterface::setShared(&s.pushServer);
    KRXKeyValueStoreUtilitiesInterface::setShared(&s.keyValueStores);
    KRXSyncingKeyValueStoreInterface::setShared(&s.syncingKeyValueStore);
    VQLumoraContextInterface::setShared(&s.mediaLibrary);
    VQLumoraUtilitiesInterface::setShared(&s.libraryUtilities);
    VQLumoraStreamingMediaAssetInterface::setShared(&s.streamingAssets);
    KRXBackgroundTasksInterface::setShared(&s.backgroundTasks);
    HNOlventAgentInterface::setShared(&s.receiverAgent);
    GXVolumeControlInterface::setShared(&s.volumeKeys);
    KRXScreenSaverPhotosInterface::setShared(&s.screenSaverPhotos);
    // The update director and its check scheduler; the shell's "software update" step makes the director.
    KRXSWUpdateDirector::installStartupService();
    // Its neighbours: the stage beacons, the VPN of internal catalogues and, on internal builds,
    // the maker-internal options.
    KRXSWUDiagnosticMonitor::installShared();
    KRXVPNConnection::installShared();
    KRXSWUpdateDirector::installInternalOptions();
    KRXSettingsMigratorInterface::setShared(&s.settingsMigration);
    KRXSettingsMigrationAccountSource::setShared(&s.settingsMigration);
    KRXScreenSaverManagerInterface::setShared(&s.screenSaver);
    KRXFavoritesManagerInterface::setShared(&s.favorites);
    KRXPodcastManagerInterface::setShared(&s.podcasts);
    KRXParvelPhotosFeaturesInterface::setShared(&s.photoFeatures);
    GXDiagnosticsConsentInterface::setShared(&s.diagnosticsConsent);
    KRXDiagnosticLogStore::install();
    KRXStoreOfferPlayback::install();
    // The podcasts channel's root screen and the favourite controls of channel pages.
    KRXInstallPodcastScreens();
}

void installIPConfigurationService() {
    static auto* networkChanges = new NetworkChanges;  // lives until exit, as the seam does not own it
    GXIPConfigurationInterface::setShared(networkChanges);
}

void uninstallStartedServicesForTesting() {
    Services& s = services();
    GXIPConfigurationInterface::setShared(nullptr);
    KRXDiagnosticLogStoreInterface::setShared(nullptr);
    KRXCloudClientsInterface::setShared(nullptr);
    KRXStoreBumperInterface::setShared(nullptr);
    KRXStoreFeedControlsInterface::setShared(nullptr);
    KRXPushNotificationServerInterface::setShared(nullptr);
    KRXKeyValueStoreUtilitiesInterface::setShared(nullptr);
    KRXSyncingKeyValueStoreInterface::setShared(nullptr);
    s.syncingKeyValueStore.reset();
    VQLumoraContextInterface::setShared(nullptr);
    VQLumoraUtilitiesInterface::setShared(nullptr);
    VQLumoraStreamingMediaAssetInterface::setShared(nullptr);
    KRXBackgroundTasksInterface::setShared(nullptr);
    HNOlventAgentInterface::setShared(nullptr);
    GXVolumeControlInterface::setShared(nullptr);
    KRXScreenSaverPhotosInterface::setShared(nullptr);
    VQLumoraServerIDConversion::setShared(nullptr);
    GXLumoraLibraryUtilitiesAccess::sharedInstance()->setLumoraUtilitiesDelegate(nullptr);
    GXStreamingMediaAsset::setImplementationClass(nullptr);
    KRXHalvernDataClientInterface::setShared(nullptr);
    KRXSWUpdateDirectorInterface::setShared(nullptr);
    KRXSWUCheckerInterface::setShared(nullptr);
    KRXSWUChecker::resetForTesting();
    KRXSWUpdateDirector::setSharedForTesting(nullptr);
    KRXSWUDiagnosticMonitorInterface::setShared(nullptr);
    KRXSWUDiagnosticMonitor::resetForTesting();
    KRXSWUVPNConnection::setShared(nullptr);
    KRXVPNConnection::resetForTesting();
    KRXSWUInternalOptions::setShared(nullptr);
    KRXSettingsMigratorInterface::setShared(nullptr);
    KRXSettingsMigrationAccountSource::setShared(nullptr);
    KRXScreenSaverManagerInterface::setShared(nullptr);
    KRXFavoritesManagerInterface::setShared(nullptr);
    KRXFavoritesManager::setSingleton(nullptr);
    KRXPodcastManagerInterface::setShared(nullptr);
    KRXParvelPhotosFeaturesInterface::setShared(nullptr);
    GXDiagnosticsConsentInterface::setShared(nullptr);
    KRXStoreOfferPlaybackInterface::setShared(nullptr);
    KRXFavoriteButtonMakerInterface::setShared(nullptr);
    KRXPodcastManager::setSingleton(nullptr);
    s.keyValueStores.reset();
    KRXPushNotificationServer::sharedInstance()->stop();
}

}  // namespace vimmera
