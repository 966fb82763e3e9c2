#include "app/startup/MusicServices.h"

#include "accounts/GXAccountType.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMusicPlayersService.h"
#include "media/player/GXNowPlayingProvider.h"
#include "music/KRXMusicAlbumCoversCollection.h"
#include "music/KRXMusicAppliance.h"
#include "music/KRXMusicLibraryContent.h"
#include "music/MusicApplianceShellInterface.h"
#include "music/MusicCloudServicesInterface.h"
#include "music/MusicController.h"
#include "music/MusicItemsController.h"
#include "music/MusicMainController.h"
#include "music/MUSICTopShelfController.h"
#include "music/MusicTopShelfServicesInterface.h"
#include "music/PlayHandler.h"
#include "musicmenus/MusicMenusInstall.h"
#include "photos/MusicPlaylistQueriesInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "apps/computers/ComputersBrowsers.h"
#include "apps/store/KRXVideoStoreAppliance.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/GXBaseAppliance.h"
#include "shell/mainmenu/KRXApplianceController.h"
#include "shell/mainmenu/KRXMainMenuServices.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStorePresentsProvider.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/lists/GXMediaMenuView.h"

namespace vimmera {

namespace {

// The Computers screens' browsers: the music main screen of a shared library over what the
// Computers library makes itself (the photo list) and one album's songs; the other browsers
// answer none until their features come.
struct SharedLibraryBrowsers final : ComputersBrowsers {
    pf::Ref<GXController> musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                            uint32_t dataClientType,
                                                            const std::string& textEntryClient,
                                                            const std::string& title) override {
        auto screen = pf::make<MusicMainController>(client, dataClientType);
        screen->setTextEntryClient(textEntryClient);
        screen->mediaMenuView()->setTitle(title);
        return screen;
    }
    pf::Ref<GXController> songsControllerForAlbumWithID(const pf::Value& albumID, const pf::Ref<KRXDataClient>& client,
                                                         uint32_t dataClientType) override {
        return MusicItemsController::songsControllerForAlbumWithID(albumID, client, dataClientType);
    }
    // A shelf item's Play: a newer one takes the place of one whose songs are still being asked for.
    void playObject(const pf::Value& object) override {
        if (_pendingPlay) _pendingPlay->cancelPlayIfNotStarted();
        _pendingPlay = PlayHandler::initWithObject(object);
        if (!_pendingPlay || !_pendingPlay->play()) _KRXLog(4, "Music", "nothing to play for %@", object);
    }

    pf::Ref<PlayHandler> _pendingPlay;
};

// The Music appliance's descriptor categories as every descriptor-built appliance has them, and
// its screen of categories.
struct MusicApplianceShell final : MusicApplianceShellInterface {
    std::vector<pf::Ref<GXApplianceCategory>> descriptorCategoriesForAppliance(
        const pf::Ref<GXApplianceInfo>& info) override {
        return pf::make<GXBaseAppliance>(info)->loadCategories();
    }
    pf::Ref<GXController> applianceControllerForAppliance(const pf::IRef<GXAppliance>& appliance) override {
        return pf::make<KRXApplianceController>(appliance);
    }
    pf::Ref<GXController> storeCategoryControllerForAppliance(const pf::Ref<GXApplianceInfo>& info,
                                                             const std::string& identifier,
                                                             const pf::Value& args) override {
        // Only the categories the Music entry shows open; each opens its store page, as the Movies
        // entry's do.
        (void)args;
        auto appliance = pf::make<GXBaseAppliance>(info);
        if (!appliance->categoryWithIdentifier(identifier)) return nullptr;
        return KRXVideoStoreAppliance::storePageControllerForCategory(*appliance, identifier);
    }
};

// The Music top shelf's players, store and privacy welcome.
struct MusicTopShelfServices final : MusicTopShelfServicesInterface {
    pf::IRef<GXProvider> nowPlayingProviderForTypes(const std::vector<pf::Ref<GXMediaType>>& types) override {
        return pf::IRef<GXProvider>(GXNowPlayingProvider::providerForTypes(types));
    }
    pf::IRef<GXTitleProvider> newTopMusicProvider() override {
        return pf::IRef<GXTitleProvider>(KRXMusicStorePresentsProvider::initWithMediaTypeURLKeyForIDFallBack(
            GXMediaType::song(), KRXMusicStorePresentsProvider::storeMainMenuPresentsURLKey(),
            MUSICTopShelfController::kTopMusicIdentifier, true));
    }
    void reloadTopMusic(GXTitleProvider& provider) override {
        if (auto* presents = dynamic_cast<KRXMusicStorePresentsProvider*>(&provider)) presents->reloadStoreData();
    }
    bool selectStoreControl(GXControl& control) override {
        return KRXMusicStoreCatalogAgent::catalogHandler()->handleSelectionForControl(control);
    }
    bool playStoreControl(GXControl& control) override {
        return KRXMusicStoreCatalogAgent::catalogHandler()->handlePlayForControl(control);
    }
    void presentActiveAudioPlayer(bool nonWindowedForRadio) override {
        auto manager = GXMediaPlayerManager::sharedInstance();
        if (nonWindowedForRadio) {
            (void)manager->presentActiveAudioPlayer();
            return;
        }
        if (pf::Ref<GXMediaPlayer> player = manager->activeAudioPlayer()) manager->presentPlayer(player);
    }
    pf::Ref<GXController> privacyWelcomeControllerForAppliance(GXAppliance& appliance,
                                                              std::function<void(bool)> dismissal) override {
        auto* services = KRXMainMenuServices::shared();
        return services ? services->privacyWelcomeControllerForAppliance(appliance, std::move(dismissal)) : nullptr;
    }
};

// The cloud library's store sign-in and the store's cover art of album pages.
struct MusicCloudServices final : MusicCloudServicesInterface {
    pf::IRef<GXAuthenticatorInterface> storeAccountAuthenticator() override {
        pf::Ref<GXAccountType> store = GXAccountType::lumora();
        auto* manager = GXAuthenticationManagerInterface::managerForAccountType(store.get());
        return manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
    }
    std::vector<pf::IRef<GXImageProxy>> coverArtForCatalogItem(const pf::Value& item) override {
        std::vector<pf::IRef<GXImageProxy>> proxies;
        for (auto& proxy : KRXMusicStoreCatalogAgent::coverArtForItem(item)) proxies.emplace_back(proxy);
        return proxies;
    }
};

// A slideshow's music: a playlist's songs asked for as the music library lists them.
struct SlideshowPlaylistQueries final : MusicPlaylistQueriesInterface {
    pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const pf::Ref<KRXDataCollection>& playlist) override {
        return playlist ? MusicController::newItemsQueryForPlaylist(*playlist) : nullptr;
    }
};

}  // namespace

void installMusicServices() {
    MusicController::installLibraryQueries();
    GXMusicPlayersServiceInstall();
    MusicMenusInstall();
    static auto* browsers = new SharedLibraryBrowsers;
    ComputersBrowsersInterface::setShared(browsers);
    static auto* shell = new MusicApplianceShell;
    MusicApplianceShellInterface::setShared(shell);
    static auto* topShelf = new MusicTopShelfServices;
    MusicTopShelfServicesInterface::setShared(topShelf);
    static auto* cloudServices = new MusicCloudServices;
    MusicCloudServicesInterface::setShared(cloudServices);
    static auto* playlistQueries = new SlideshowPlaylistQueries;
    MusicPlaylistQueriesInterface::setShared(playlistQueries);
    KRXMusicCoversCollection::setMaker([](const pf::Ref<KRXDataClient>& client) -> pf::Ref<pf::Object> {
        return KRXMusicAlbumCoversCollection::initWithDataClient(client);
    });
}

void registerMusicAppliance() {
    GXApplianceManager::registerApplianceClass(KRXMusicAppliance::kClassName, [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<KRXMusicAppliance>(std::move(info)));
    });
}

bool loadMusicLibraryContent() {
    pf::Value named = pf::PreferenceStore::sharedInstance()->copyAppValue(pf::services::kMusicLibraryFile,
                                                                          pf::services::kDomain);
    if (!named.isString() || named.stringValue().empty()) return false;
    const std::string path = pf::boxPath(named.stringValue());
    if (path.empty()) {
        _KRXLog(3, kKRXSystemLog, "music library: %@ is not a file of the root; the cloud library stays empty",
                named.stringValue());
        return false;
    }
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    KRXMusicLibraryContent::Outcome outcome = KRXMusicLibraryContent::addFileToLibrary(path, *cloud->library());
    if (!outcome.loaded) {
        _KRXLog(3, kKRXSystemLog, "music library: cannot load %@ (%@); the cloud library stays empty", path, outcome.fault);
        return false;
    }
    // The local library plays the part of a matched cloud library: bought music offered, the
    // matching service bought, and Merrow mixes made from its genres.
    const size_t mixes = KRXMusicLibraryContent::addMerrowMixes(*cloud->library());
    cloud->setStoreFrontOffers(true, true);
    cloud->setFennickPurchased(true);
    cloud->setFennickMerrowEnabled(mixes > 0);
    // Switched on unless the user switched it off in this run or an earlier one.
    cloud->setFennickEnabledUnlessChosen(true);
    // The library is on the box already: it needs no store account to be browsed, so it connects
    // now rather than with the signed-in account's cloud services.
    cloud->connect();
    _KRXLog(3, kKRXSystemLog, "music library: %@ tracks, %@ playlists and %@ mixes from %@", int64_t(outcome.tracks),
            int64_t(outcome.playlists), int64_t(mixes), path);
    return true;
}

}  // namespace vimmera
