// The start-up's registrations with the services of other features: accounts, the wireless-audio
// player, the factory defaults of parental controls, power management, and the completion of a
// limited launch.

#include "shell/app/HNAppDelegate.h"

#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/app/HNServiceCalls.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "shell/services/GXAccountManagerInterface.h"
#include "shell/services/GXMediaPlayerRegistrationInterface.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"
#include "radio/service/PFDeviceInterface.h"
#include "shell/services/VQLumoraContextInterface.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kDorvaneDomain = "com.zelto.dorvane";
constexpr int kAccessModeAskForPasscode = 2;
constexpr int kTVRatingThresholdRank = 200;
constexpr const char* kInternetAppliance = "com.zelto.dorvane.appliance.internet";

struct AccountClass {
    const char* type;
    const char* className;
};
constexpr AccountClass kAccountClasses[] = {
    {"lumora", "VQLumoraStoreAccount"},     {"lanshare", "VQLumoraLanshareAccount"},
    {"flickr", "KRXFlickrManagedAccount"},  {"melvira", "VQMelviraAccount"},
    {"halvern", "KRXParvelAccount"},
};
constexpr const char* kAuthenticationManagers[] = {
    "VQLumoraLanshareAuthenticationManager", "VQLumoraStoreAuthenticationManager",
    "KRXParvelAuthenticationManager", "WQUYTAuthenticationManager"};

constexpr const char* kInternetCategoriesBehindPasscode[] = {
    "skyfold", "flickr", "fotorill", "internet-duzuraz", "internet-youtube", "internet-podcasts"};
constexpr const char* kRatedVideoTypes[] = {"movie", "storeRentalMovie", "TVShow", "storeRentalTVShow"};
constexpr const char* kExplicitAudioTypes[] = {"song", "musicVideo", "podcast", "streamingPodcast",
                                               "podcastSubscription"};

void writeParentalFactoryDefaults(GXParentalControlManagerInterface& parental) {
    for (const char* category : kInternetCategoriesBehindPasscode)
        parental.setAccessModeForApplianceCategoryIdentifier(kAccessModeAskForPasscode, kInternetAppliance, category);
    parental.setAccessModeForPurchase(kAccessModeAskForPasscode);
    parental.setAccessModeForApplianceCategoryIdentifier(kAccessModeAskForPasscode,
                                                         "com.zelto.dorvane.appliance.movies", "movie-trailers");
    parental.setDefaultRatingSystemID(1);
    std::vector<int64_t> ratingSystems = parental.ratingSystemIDs();
    for (const char* type : kRatedVideoTypes)
        parental.setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(
            kAccessModeAskForPasscode, type, ratingSystems, kTVRatingThresholdRank);
    for (const char* type : kExplicitAudioTypes)
        parental.setExplicitAccessModeForMediaType(kAccessModeAskForPasscode, type);
}

// The Duzuraz channel's category was renamed; what the user chose moves with it.
void moveDuzurazCategory(GXParentalControlManagerInterface& parental) {
    int32_t mode = parental.accessModeForApplianceCategoryIdentifier(kInternetAppliance, "internet-duzuraz");
    parental.setAccessModeForApplianceCategoryIdentifier(mode, kInternetAppliance, "duzuraz");
    parental.clearAccessModeforApplianceCategoryIdentifier(kInternetAppliance, "internet-duzuraz");
}

}  // namespace

void HNAppDelegate::setStatusLightOnLater() {
    KRXPerformBlockOnMainThread([] {
        callService<PFDeviceInterface>("status light on", [](auto& device) { device.setSILState_On(); });
    });
}

void HNAppDelegate::registerPlayerClasses() {
    callService<GXMediaPlayerRegistrationInterface>("player classes", [](auto& players) {
        players.registerPlayerClass("HNAVPlayer");
        players.registerPlayerClass("HNOstrelPhotoPlayer");
    });
}

void HNAppDelegate::_registerAccountTypes() {
    callService<GXAccountManagerInterface>("account types", [](auto& accounts) {
        // Cloud accounts stored by earlier versions still load.
        accounts.substituteArchivedClassName("KRXHalvernAccount", "KRXParvelAccount");
        for (const auto& entry : kAccountClasses) accounts.registerClassForType(entry.className, entry.type);
        accounts.setupAccounts();
    });
    callService<GXAuthenticationManagerInterface>("authentication managers", [](auto& authentication) {
        for (const char* manager : kAuthenticationManagers) authentication.registerManager(manager);
    });
    callService<GXAccountManagerInterface>("account store", [](auto& accounts) {
        accounts.openPlatformAccountStore();
        accounts.substituteArchivedClassName("WQUYTAccount", "WQUYTUserPasswordAccount");
    });
}

void HNAppDelegate::_registerMelviraPlayer() {
    callService<GXMediaPlayerRegistrationInterface>("wireless-audio player", [](auto& players) {
        players.registerPlayerClass("VQMelviraPlayer");
        players.makeMelviraAudioPlayer();
    });
}

void HNAppDelegate::_registerParentalControls() {
    callService<GXParentalControlManagerInterface>("parental controls", [](auto& parental) {
        parental.installRatingDatabase();
        auto preferences = KRXPreferences::preferencesForDomain(kDorvaneDomain);
        if (!preferences->boolForKeyDefaultValue("ParentalControlsFactoryDefaultsV5_0Set", false)) {
            writeParentalFactoryDefaults(parental);
            preferences->setBoolForKey(true, "ParentalControlsFactoryDefaultsV5_0Set");
        }
        if (!preferences->boolForKeyDefaultValue("ParentalControlsFactoryDefaultsV4_3Set", false)) {
            moveDuzurazCategory(parental);
            preferences->setBoolForKey(true, "ParentalControlsFactoryDefaultsV4_3Set");
        }
    });
}

void HNAppDelegate::_setupPowerManagement() {
    KRXPowerManager::setupPowerManagement();
    callService<KRXHIDSystemClientInterface>("wake display", [](auto& client) { client.wakeDisplay(); });
    // With the application object's count, a full start-up counts two boots.
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.hw.booted");
    KRXPerformBlockOnMainThread([] {
        callService<KRXHIDSystemClientInterface>("status light on", [](auto& client) { client.setSILState_On(); });
    });
    // User activity and playback keep the box awake.
    for (const char* name : {GXUserActionNotification, "GXMediaPlayerBufferingProgressChanged",
                             "GXMPPlaybackProgressChanged"})
        KRXPowerManager::registerNotificationInvalidatingSleepTimer(name);
    KRXPowerManager::setSleepTimeout(KRXSettingsFacade::sharedInstance()->sleepTimeout());
}

void HNAppDelegate::_initializeStoreFacilities() {
    // The full launch's registry starts afresh with the delegate's own entry.
    _ignorePlayPauseEventsQueue.emplace();
    registerIgnorePlayPauseForClient(false, "HNAppDelegate");

    setStatusLightOnLater();
    callService<VQLumoraContextInterface>("media-library context", [](auto& lumora) { lumora.lumoraContext(); });
    registerPlayerClasses();
    _registerAccountTypes();
    (void)KRXMerchantCoordinator::sharedInstance();
    _postMediaHostBootstrap();
}
