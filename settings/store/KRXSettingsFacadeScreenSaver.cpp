// The facade's screen-saver, slideshow and cloud-photo settings.
#include "settings/store/KRXSettingsFacade.h"

#include "media/model/GXStreamingPhotoCollection.h"
#include "music/KRXMusicCoversCollection.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/GXOstrelSlideshowMusicSetting.h"
#include "settings/store/VQLumoraServerIDConversion.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <algorithm>

namespace {

pf::Ref<KRXPreferences> mainDomain() { return sharedDorvanePreferences(); }

struct BuiltInTheme {
    const char* key;
    const char* localizableKey;
};

// In the order the list is built from; "Floating" comes last and is made apart.
constexpr BuiltInTheme kBuiltInThemes[] = {
    {"Random", "PhotoSettingRandomSlideshowTheme"},
    {"CoverCascade", "SlideshowSettingsCoverCascadeMenuTitle"},
    {"Flipup", "SlideshowSettingsFlipUpMenuTitle"},
    {"HolidayMobile", "SlideshowSettingsHolidayMobileMenuTitle"},
    {"Origami", "SlideshowSettingsOrigamiMenuTitle"},
    {"PhotoMobile", "SlideshowSettingsPhotoMobileMenuTitle"},
    {"PhotoWall", "SlideshowSettingsPhotoWallMenuTitle"},
    {"Reflections", "SlideshowSettingsReflectionsMenuTitle"},
    {"Scrapbook", "SlideshowSettingsScrapbookMenuTitle"},
    {"ShiftingTiles", "SlideshowSettingsShiftingTilesMenuTitle"},
    {"HyperGrid", "SlideshowSettingsShrinkingTilesMenuTitle"},
    {"SlidingPanels", "SlideshowSettingsSlidingPanelsMenuTitle"},
    {"Snapshots", "SlideshowSettingsSnapshotsTitle"},
    {"KenBurns", "SlideshowSettingsKenBurnsMenuTitle"},
    {"Classic", "SlideshowSettingsClassicMenuTitle"},
};
constexpr BuiltInTheme kFloatingTheme = {"Floating", "SlideshowSettingsFloatingMenuTitle"};
// None in this release.
constexpr BuiltInTheme* kPrivateThemes = nullptr;
constexpr size_t kPrivateThemeCount = 0;

constexpr const char* kPathKey = "ScreenSaverCompositionPath";
constexpr const char* kRelativePathKey = "ScreenSaverCompositionRelativePath";
constexpr const char* kFotorillTypeKey = "KRXScreensaverFotorillTypeKey";
// The cloud photo client's collection type of the personal stream.
constexpr const char* kLegacyFotorillType = kKRXDataPropertyFotorillLegacyCollectionType;

constexpr const char* kNoCollectionMessage = "Can't set screensaver type as the collection is nil!";

constexpr const char* kMusicServerIDKey = "OstrelSlideshowDefaultMusicServerID";
constexpr const char* kMusicClientTypeKey = "OstrelSlideshowDefaultMusicClientType";
constexpr const char* kMusicPlaylistIDKey = "OstrelSlideshowDefaultMusicPlaylistID";

std::string title(const KRXScreenSaverTheme& theme) {
    return GXLocalizedStringManager::gexloLocalizedStringForKeyInFile(theme.localizableKey(), std::nullopt);
}

}  // namespace

// MARK: Plain settings

int64_t KRXSettingsFacade::integerWrittenOnFirstRead(const char* key, int64_t defaultValue, bool zeroIsAbsent) {
    auto domain = mainDomain();
    bool exists = false;
    int64_t stored = domain->integerForKeyKeyExists(key, &exists);
    if (exists && !(zeroIsAbsent && stored == 0)) return stored;
    domain->setIntegerForKey(defaultValue, key);
    return defaultValue;
}

std::string KRXSettingsFacade::stringWrittenOnFirstRead(const char* key, const char* defaultValue) {
    auto domain = mainDomain();
    if (auto stored = domain->stringForKey(key)) return *stored;
    domain->setObjectForKey(pf::Value(defaultValue), key);
    return defaultValue;
}

int64_t KRXSettingsFacade::screenSaverTimeout() { return integerWrittenOnFirstRead("ScreenSaverTimeout", 5, true); }

void KRXSettingsFacade::setScreenSaverTimeout(int64_t minutes) {
    mainDomain()->setIntegerForKey(minutes, "ScreenSaverTimeout");
    const char* counter = "com.zelto.vimmera.settings.timeout.saver.never";
    switch (minutes) {
    case 2: counter = "com.zelto.vimmera.settings.timeout.saver.2mins"; break;
    case 5: counter = "com.zelto.vimmera.settings.timeout.saver.5mins"; break;
    case 10: counter = "com.zelto.vimmera.settings.timeout.saver.10mins"; break;
    case 15: counter = "com.zelto.vimmera.settings.timeout.saver.15mins"; break;
    case 30: counter = "com.zelto.vimmera.settings.timeout.saver.30mins"; break;
    }
    GXUsageReporter::incrementScalarKey(counter);
    // Under the key's name, as the screen-saver manager listens for it.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("ScreenSaverTimeout", nullptr);
}

int64_t KRXSettingsFacade::screenSaverSecondsPerSlide() {
    bool exists = false;
    int64_t stored = mainDomain()->integerForKeyKeyExists("ScreenSaverTimePerSlide", &exists);
    return exists ? stored : slideshowSecondsPerSlide();
}

void KRXSettingsFacade::setScreenSaverSecondsPerSlide(int64_t seconds) {
    mainDomain()->setIntegerForKey(seconds, "ScreenSaverTimePerSlide");
}

std::string KRXSettingsFacade::screenSaverTransition() { return stringWrittenOnFirstRead("ScreenSaverTransition", "Dissolve"); }

void KRXSettingsFacade::setScreenSaverTransition(const std::string& transition) {
    mainDomain()->setObjectForKey(pf::Value(transition), "ScreenSaverTransition");
}

bool KRXSettingsFacade::screenSaverAllowedOverMusic() {
    return mainDomain()->boolForKeyDefaultValue("AllowScreenSaverOverMusic", true);
}

void KRXSettingsFacade::setScreenSaverAllowedOverMusic(bool allowed) {
    mainDomain()->setBoolForKey(allowed, "AllowScreenSaverOverMusic");
}

bool KRXSettingsFacade::screenSaverPrefetchComplete() {
    return mainDomain()->boolForKeyDefaultValue("ScreenSaverPrefetchComplete", false);
}

void KRXSettingsFacade::setScreenSaverPrefetchComplete(bool complete) {
    mainDomain()->setBoolForKey(complete, "ScreenSaverPrefetchComplete");
}

pf::Value KRXSettingsFacade::screenSaverCollectionArchive() {
    pf::Value archive = mainDomain()->objectForKey("ScreenSaverPrefKey");
    return archive.isDictionary() ? archive : pf::Value();
}

int64_t KRXSettingsFacade::screenSaverPhotoSpinFrequency() {
    return std::max<int64_t>(mainDomain()->integerForKeyDefaultValue("WendralSpinFrequency", 60), 5);
}

int64_t KRXSettingsFacade::slideshowSecondsPerSlide() { return integerWrittenOnFirstRead("SlideshowSecondsPerSlide", 3, true); }

void KRXSettingsFacade::setSlideshowSecondsPerSlide(int64_t seconds) {
    mainDomain()->setIntegerForKey(seconds, "SlideshowSecondsPerSlide");
}

std::string KRXSettingsFacade::slideshowSelectedTransitionName() {
    return stringWrittenOnFirstRead("SlideshowTransitionName", "Dissolve");
}

void KRXSettingsFacade::setSlideshowSelectedTransitionName(const std::string& name) {
    mainDomain()->setObjectForKey(pf::Value(name), "SlideshowTransitionName");
}

bool KRXSettingsFacade::slideshowRepeat() {
    if (KRXDevice::isStoreDemoMode()) return false;
    return mainDomain()->boolForKeyDefaultValue("SlideshowRepeat", true);
}

void KRXSettingsFacade::setSlideshowRepeat(bool repeat) { mainDomain()->setBoolForKey(repeat, "SlideshowRepeat"); }

bool KRXSettingsFacade::slideshowShufflePhotos() {
    return mainDomain()->boolForKeyDefaultValue("SlideshowShufflePhotos", false);
}

void KRXSettingsFacade::setSlideshowShufflePhotos(bool shuffle) {
    mainDomain()->setBoolForKey(shuffle, "SlideshowShufflePhotos");
}

bool KRXSettingsFacade::slideshowShuffleMusic() { return mainDomain()->boolForKeyDefaultValue("SlideshowShuffleMusic", true); }

void KRXSettingsFacade::setSlideshowShuffleMusic(bool shuffle) {
    mainDomain()->setBoolForKey(shuffle, "SlideshowShuffleMusic");
}

bool KRXSettingsFacade::sharedFotorillEnabledStateCanBeToggled() {
    return mainDomain()->boolForKeyDefaultValue("SharedFotorillEnabledStateCanBeToggled", true);
}

void KRXSettingsFacade::setSharedFotorillEnabledStateCanBeToggled(bool canBeToggled) {
    mainDomain()->setBoolForKey(canBeToggled, "SharedFotorillEnabledStateCanBeToggled");
    postNow(KRXParvelPhotosSettingsLockDidChange, false);
}

// MARK: Themes

bool KRXSettingsFacade::displayNewSlideshowThemes() {
    auto* features = GXFeatureManagerInterface::shared();
    return features && features->isFeatureEnabled("com.zelto.dorvane.display_new_slideshow_themes");
}

void KRXSettingsFacade::setSaverThemes(std::optional<std::vector<pf::Ref<KRXScreenSaverTheme>>> themes) {
    _saverThemes = std::move(themes);
}

pf::Ref<KRXScreenSaverTheme> KRXSettingsFacade::_screensaverThemeForKeyAndLocalizableKeyIsPrivate(
    const std::string& key, const std::string& localizableKey, bool isPrivate) {
    KRXScreenSaverTheme::Fields fields;
    fields.screensaverIdentifier = kKRXScreenSaverSlideshowIdentifier;
    fields.slideShowKey = key;
    fields.localizableKey = localizableKey;
    fields.usableForPhotos = true;
    fields.usableForAlbumArtwork = screenSaverThemeAllowsAlbumArtwork(key);
    fields.isPrivate = isPrivate;
    fields.hasExtraSetupInfo = key == "KenBurns" || key == "Classic";
    return pf::make<KRXScreenSaverTheme>(std::move(fields));
}

std::vector<pf::Ref<KRXScreenSaverTheme>> KRXSettingsFacade::screensaverThemes() {
    bool newThemes = displayNewSlideshowThemes();
    if (_rememberedDisplayNewSlideshowThemes != newThemes) {
        _rememberedDisplayNewSlideshowThemes = newThemes;
        setSaverThemes(std::nullopt);
    }
    if (_saverThemes) return *_saverThemes;

    std::vector<pf::Ref<KRXScreenSaverTheme>> themes, heldBack;
    for (const auto& row : kBuiltInThemes) {
        auto theme = _screensaverThemeForKeyAndLocalizableKeyIsPrivate(row.key, row.localizableKey, false);
        (theme->hasExtraSetupInfo() ? heldBack : themes).push_back(theme);
    }
    auto floating = _screensaverThemeForKeyAndLocalizableKeyIsPrivate(kFloatingTheme.key, kFloatingTheme.localizableKey, false);
    auto fields = floating->fields();
    fields.screensaverIdentifier = kKRXScreenSaverPhotoIdentifier;
    themes.push_back(pf::make<KRXScreenSaverTheme>(std::move(fields)));
    for (size_t i = 0; i < kPrivateThemeCount; ++i)
        themes.push_back(_screensaverThemeForKeyAndLocalizableKeyIsPrivate(kPrivateThemes[i].key,
                                                                           kPrivateThemes[i].localizableKey, true));

    // Random leads; the rest by localised title, compared byte by byte; equal titles by key.
    auto isRandom = [](const KRXScreenSaverTheme& theme) {
        return theme.localizableKey() == "PhotoSettingRandomSlideshowTheme";
    };
    std::vector<std::pair<std::string, pf::Ref<KRXScreenSaverTheme>>> titled;
    for (auto& theme : themes) titled.emplace_back(title(*theme), theme);
    std::stable_sort(titled.begin(), titled.end(), [&](const auto& a, const auto& b) {
        bool aRandom = isRandom(*a.second), bRandom = isRandom(*b.second);
        if (aRandom != bRandom) return aRandom;
        if (a.first != b.first) return a.first < b.first;
        return a.second->slideShowKey() < b.second->slideShowKey();
    });
    themes.clear();
    for (auto& [text, theme] : titled) themes.push_back(theme);
    for (auto& theme : heldBack) themes.push_back(theme);

    _saverThemes = themes;
    return themes;
}

bool KRXSettingsFacade::screenSaverThemeAllowsAlbumArtwork(const std::string& themeKey) {
    return themeKey == "Floating" || themeKey == "CoverCascade";
}

bool KRXSettingsFacade::screenSaverCollectionTypeIsAlbumArtwork(const std::string& archiveType) {
    return archiveType == KRXScreenSaverArchiverTypeLumoraMatch || archiveType == KRXScreenSaverArchiverTypeAlbumArtLanshare;
}

pf::Ref<KRXScreenSaverTheme> KRXSettingsFacade::selectedScreenSaverTheme() {
    auto domain = mainDomain();
    std::string themeKey = domain->stringForKey("ScreenSaverSlideshowTheme").value_or("");
    if (themeKey.empty()) themeKey = "Floating";

    std::string identifier;
    if (auto stored = domain->stringForKey("ScreenSaverIdentifier")) {
        identifier = *stored;
    } else {
        auto path = domain->stringForKey(kPathKey);
        if (!path) path = domain->stringForKey(kRelativePathKey);
        if (path) {
            if (path->find("Floating") != std::string::npos)
                identifier = kKRXScreenSaverPhotoIdentifier;
            else if (path->find("Retail") != std::string::npos)
                identifier = kKRXScreenSaverRetailIdentifier;
            else if (path->find("Slideshow") != std::string::npos)
                identifier = kKRXScreenSaverSlideshowIdentifier;
            domain->setObjectForKey(pf::Value(), kPathKey);
            domain->setObjectForKey(pf::Value(), kRelativePathKey);
        }
        if (identifier.empty()) {
            if (KRXDevice::isStoreDemoMode())
                identifier = kKRXScreenSaverRetailIdentifier;
            else
                identifier = themeKey == "Floating" ? kKRXScreenSaverPhotoIdentifier : kKRXScreenSaverSlideshowIdentifier;
        }
    }
    for (auto& theme : screensaverThemes())
        if (theme->slideShowKey() == themeKey && theme->screensaverIdentifier() == identifier) return theme;
    return nullptr;
}

void KRXSettingsFacade::setSelectedScreenSaverTheme(const KRXScreenSaverTheme& theme) {
    setSelectedScreenSaverTheme(&theme);
}

void KRXSettingsFacade::setSelectedScreenSaverTheme(const KRXScreenSaverTheme* theme) {
    auto domain = mainDomain();
    domain->setObjectForKey(theme ? pf::Value(theme->slideShowKey()) : pf::Value(), "ScreenSaverSlideshowTheme");
    domain->setObjectForKey(theme ? pf::Value(theme->screensaverIdentifier()) : pf::Value(), "ScreenSaverIdentifier");
    domain->setObjectForKey(pf::Value(), kPathKey);
    domain->setObjectForKey(pf::Value(), kRelativePathKey);
}

bool KRXSettingsFacade::isThemeKeyAvailable(const std::string& key) {
    for (auto& theme : screensaverThemes())
        if (theme->slideShowKey() == key) return !theme->isPrivate() || displayNewSlideshowThemes();
    return false;
}

std::string KRXSettingsFacade::ostrelSlideshowStyle() {
    auto stored = mainDomain()->stringForKey("OstrelSlideshowStyle");
    if (stored && isThemeKeyAvailable(*stored)) return *stored;
    return "Reflections";
}

void KRXSettingsFacade::setOstrelSlideshowStyle(const std::string& themeKey) {
    mainDomain()->setObjectForKey(pf::Value(themeKey), "OstrelSlideshowStyle");
}

// MARK: Slideshow music

pf::Ref<GXOstrelSlideshowMusicSetting> KRXSettingsFacade::ostrelSlideshowMusicSetting() {
    auto domain = mainDomain();
    pf::Value serverID = domain->objectForKey(kMusicServerIDKey);
    pf::Value storedType = domain->objectForKey(kMusicClientTypeKey);
    uint32_t clientType = 0;
    if (storedType.isNumber())
        clientType = uint32_t(storedType.intValue());
    else if (!serverID.isNull())
        clientType = GXOstrelSlideshowMusicSetting::kLanshareClientType;
    const bool lanshare = clientType & GXOstrelSlideshowMusicSetting::kLanshareClientType;
    if (lanshare && !serverID.isNull())
        if (auto* utilities = VQLumoraServerIDConversion::shared())
            serverID = utilities->lanshareDataServerIDForArchivedServerID(serverID);

    pf::Value playlistID = domain->objectForKey(kMusicPlaylistIDKey);
    const pf::Value allSongs(ostrelSlideshowAllSongsPlaylistID());
    if (playlistID.isNull()) {
        if (!serverID.isNull()) playlistID = allSongs;
    } else if (!playlistID.isNumber()) {
        playlistID = allSongs;
    } else if (lanshare) {
        playlistID = pf::Value(uint64_t(playlistID.intValue()));
    }
    if (serverID.isNull() || playlistID.isNull() || clientType == 0) return nullptr;
    return pf::make<GXOstrelSlideshowMusicSetting>(serverID, clientType, playlistID);
}

void KRXSettingsFacade::setOstrelSlideshowMusicSetting(const GXOstrelSlideshowMusicSetting* setting) {
    auto domain = mainDomain();
    if (!setting) {
        for (const char* key : {kMusicServerIDKey, kMusicClientTypeKey, kMusicPlaylistIDKey})
            domain->setObjectForKey(pf::Value(), key);
        return;
    }
    domain->setIntegerForKey(setting->clientType(), kMusicClientTypeKey);
    pf::Value serverID = setting->serverID();
    if (setting->clientType() & GXOstrelSlideshowMusicSetting::kLanshareClientType)
        if (auto* utilities = VQLumoraServerIDConversion::shared())
            serverID = utilities->archivedServerIDForLanshareDataServerID(serverID);
    domain->setObjectForKey(serverID, kMusicServerIDKey);
    domain->setObjectForKey(setting->playlistID(), kMusicPlaylistIDKey);
}

// MARK: Cloud photo features

bool KRXSettingsFacade::isPreferenceSetForParvelPhotosFeature(int64_t feature) {
    auto domain = mainDomain();
    if (feature == 0) return !domain->objectForKey("MyCloudPhotosType").isNull();
    if (feature == 1) return !domain->objectForKey("SharedFotorillEnabled").isNull();
    return false;
}

bool KRXSettingsFacade::isParvelPhotosFeatureEnabled(int64_t feature) {
    if (!isPreferenceSetForParvelPhotosFeature(feature)) return false;
    auto domain = mainDomain();
    if (feature == 1) return domain->boolForKeyDefaultValue("SharedFotorillEnabled", false);
    if (feature == 0) return domain->stringForKey("MyCloudPhotosType") == std::optional<std::string>("Legacy");
    return false;
}

void KRXSettingsFacade::setParvelPhotosFeatureEnabled(int64_t feature, bool enabled) {
    if (isPreferenceSetForParvelPhotosFeature(feature) && isParvelPhotosFeatureEnabled(feature) == enabled) return;
    auto domain = mainDomain();
    if (feature == 1)
        domain->setBoolForKey(enabled, "SharedFotorillEnabled");
    else if (feature == 0)
        domain->setObjectForKey(pf::Value(enabled ? "Legacy" : "None"), "MyCloudPhotosType");
    postNow(KRXParvelPhotosSettingsDidChange, false);
    _validateParvelPhotoScreenSaver();
}

void KRXSettingsFacade::_validateParvelPhotoScreenSaver() {
    auto* archiver = KRXScreenSaverArchiverInterface::shared();
    pf::Value archive = screenSaverCollectionArchive();
    if (!archiver || archive.isNull()) return;
    if (archiver->screenSaverTypeFromArchive(archive) != KRXScreenSaverArchiverTypeHalvern) return;
    const pf::Value& fotorillType = archive[kFotorillTypeKey];
    bool personal = fotorillType.isNull() || fotorillType == pf::Value(kLegacyFotorillType);
    if (isParvelPhotosFeatureEnabled(personal ? 0 : 1)) return;
    setScreenSaverPhotoCollection(defaultPhotosCollection());
}

// MARK: Photo source

pf::Ref<pf::Object> KRXSettingsFacade::defaultPhotosCollection() {
    auto* defaults = KRXDefaultPhotos::shared();
    return defaults ? defaults->zeltoDefaultPhotosCollection(defaults->unsetDefaultPhotosType()) : nullptr;
}

pf::Value KRXSettingsFacade::archiveOrDefault(pf::Object* collection, const pf::Value& customKeys) {
    auto* archiver = KRXScreenSaverArchiverInterface::shared();
    if (!archiver) return {};
    pf::Value archive = collection ? archiver->archiveForCollectionCustomKeys(collection, customKeys) : pf::Value();
    if (archive.isDictionary()) return archive;
    auto defaults = defaultPhotosCollection();
    return defaults ? archiver->archiveForCollectionCustomKeys(defaults.get(), pf::Value::dictionary()) : pf::Value();
}

void KRXSettingsFacade::storeArchiveAndAnnounce(const pf::Ref<pf::Object>& collection, const pf::Value& customKeys) {
    auto domain = mainDomain();
    domain->setBoolForKey(false, "ScreenSaverPrefetchComplete");
    domain->setObjectForKey(archiveOrDefault(collection.get(), customKeys), "ScreenSaverPrefKey");
    pf::Value userInfo = pf::Value::dictionary(
        {{KRXSettingsFacadeScreenSaverCollectionKey, pf::Value(pf::Ref<pf::Object>(collection))}});
    postNow(KRXSettingsFacadeScreenSaverArchiveChangedNotification, false, userInfo);
}

void KRXSettingsFacade::setScreenSaverPhotoCollection(const pf::Ref<pf::Object>& collection) {
    if (!collection) {
        _KRXForceLog(5, "GXLog", kNoCollectionMessage);
        return;
    }
    auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(collection.get());
    pf::Ref<KRXDataClient> client = streaming ? streaming->dataClient() : nullptr;
    if (streaming && streaming->mediaAssets().empty() && KRXDataClientIsDPAPClient(client.get())) {
        // A computer's photos arrive later: the saver needs an archive now, the announcement
        // waits for the photos.
        if (auto* archiver = KRXScreenSaverArchiverInterface::shared()) {
            pf::Value identifier = streaming->krxCollection() ? streaming->krxCollection()->valueForProperty(kKRXDataPropertyID)
                                                              : pf::Value();
            if (auto query = archiver->newItemsQueryForCollection(identifier))
                submitScreenSaverQuery(client, query, collection, ScreenSaverQuery::PhotoItems);
        }
        mainDomain()->setObjectForKey(archiveOrDefault(collection.get(), pf::Value::dictionary()), "ScreenSaverPrefKey");
        return;
    }
    pf::Value customKeys = pf::Value::dictionary();
    if (client && client->clientType() == kKRXDataClientTypeCloudPhotos && streaming->krxCollection()) {
        pf::Value type = streaming->krxCollection()->valueForProperty(kKRXDataPropertyFotorillCollectionType);
        if (!type.isNull()) customKeys.setObjectForKey(type, kFotorillTypeKey);
    }
    storeArchiveAndAnnounce(collection, customKeys);
}

void KRXSettingsFacade::setScreenSaverMusicCoverCollection(const pf::Ref<pf::Object>& collection) {
    if (!collection) {
        _KRXForceLog(5, "GXLog", kNoCollectionMessage);
        return;
    }
    auto* covers = dynamic_cast<KRXMusicCoversCollection*>(collection.get());
    if (covers && !covers->hasMediaAssets()) {
        if (auto query = covers->newAlbumsQuery())
            submitScreenSaverQuery(covers->dataClient(), query, collection, ScreenSaverQuery::Albums);
        auto* archiver = KRXScreenSaverArchiverInterface::shared();
        pf::Value archive = archiver ? archiver->archiveForCollectionCustomKeys(collection.get(), pf::Value::dictionary())
                                     : pf::Value();
        if (archive.isDictionary()) {
            mainDomain()->setObjectForKey(archive, "ScreenSaverPrefKey");
            return;
        }
    }
    storeArchiveAndAnnounce(collection, pf::Value::dictionary());
}

namespace {
constexpr const char* kQueryCollectionKey = "GXCollection";
constexpr const char* kQueryFacadeKey = "KRXSettingsFacade";
constexpr const char* kQueryHandlerKey = "KRXSettingsFacadeHandler";
}  // namespace

void KRXSettingsFacade::submitScreenSaverQuery(const pf::Ref<KRXDataClient>& client, const pf::Ref<KRXDataQuery>& query,
                                               const pf::Ref<pf::Object>& collection, ScreenSaverQuery kind) {
    if (!client) return;
    query->setObjectForKey(pf::Value(collection), kQueryCollectionKey);
    // The query carries the facade (a singleton outside tests) and which step comes next; its
    // completion function runs on the main run loop.
    query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(this)), kQueryFacadeKey);
    query->setObjectForKey(pf::Value(int64_t(kind)), kQueryHandlerKey);
    query->setCompletionFnContext(
        [](KRXDataQuery* done, void*) {
            auto object = done->objectForKey(kQueryFacadeKey).objectValue();
            auto* facade = dynamic_cast<KRXSettingsFacade*>(object.get());
            if (!facade) return;
            pf::Ref<KRXSettingsFacade> protectedFacade(facade);
            // The query holds the facade; let go of it before the next step runs.
            done->setObjectForKey(pf::Value(), kQueryFacadeKey);
            auto collection = done->objectForKey(kQueryCollectionKey).objectValue();
            if (done->objectForKey(kQueryHandlerKey).intValue() == int64_t(ScreenSaverQuery::PhotoItems))
                facade->photoItemsArrived(collection, done->results());
            else
                facade->albumsArrived(collection, done->results());
        },
        nullptr);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
}

void KRXSettingsFacade::photoItemsArrived(const pf::Ref<pf::Object>& collection, const pf::Value& items) {
    auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(collection.get());
    if (!streaming || !items.isArray() || items.count() == 0 || !streaming->krxCollection()) {
        setScreenSaverPhotoCollection(defaultPhotosCollection());
        return;
    }
    streaming->krxCollection()->setValueForProperty(items, kKRXDataPropertyCollectionMediaItems);
    setScreenSaverPhotoCollection(collection);
}

void KRXSettingsFacade::albumsArrived(const pf::Ref<pf::Object>& collection, const pf::Value& albums) {
    auto* covers = dynamic_cast<KRXMusicCoversCollection*>(collection.get());
    if (!covers || !albums.isArray() || albums.count() == 0) {
        // Without albums there is nothing to show; the call only logs.
        setScreenSaverMusicCoverCollection(nullptr);
        return;
    }
    covers->setAlbums(albums);
    setScreenSaverMusicCoverCollection(collection);
}

const std::function<void(const pf::Ref<pf::Object>&)>& KRXSettingsFacade::screenSaverSetCollectionBlock() {
    if (!_screenSaverSetCollectionBlock) {
        pf::Weak<KRXSettingsFacade> weak(this);
        _screenSaverSetCollectionBlock = [weak](const pf::Ref<pf::Object>& collection) {
            if (auto facade = weak.strongRef()) facade->_setScreenSaverCollection(collection);
        };
    }
    return _screenSaverSetCollectionBlock;
}

void KRXSettingsFacade::_setScreenSaverCollection(const pf::Ref<pf::Object>& collection) {
    setScreenSaverPhotoCollection(collection);
    if (auto* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->popToControllerWithLabel("KRXScreenSaverControllerLabel");
}
