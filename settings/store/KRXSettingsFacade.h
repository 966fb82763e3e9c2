#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "settings/store/KRXSettingsMigration.h"
#include "ui/core/foundation/GXSingleton.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include "platform/network/NetworkConfigurationStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXIPConfiguration;
class GXApplianceInfo;
class GXMediaAsset;
class KRXDataClient;
class KRXDataQuery;
class GXOstrelSlideshowMusicSetting;
class KRXPreferences;
class KRXScreenSaverTheme;

namespace pf {
class Error;
}

// Notifications of the facade, by name.
inline constexpr const char* GXMPVolumeSupportChanged = "GXMPVolumeSupportChanged";
inline constexpr const char* KRXSettingsFacadeSleepTimeoutChanged = "KRXSettingsFacadeSleepTimeoutChanged";
inline constexpr const char* EnableMelvira = "EnableMelvira";
inline constexpr const char* GXOlventSettingsChanged = "GXOlventSettingsChanged";
inline constexpr const char* GXPlaybackResolutionPreferenceChangedKey = "GXPlaybackResolutionPreferenceChangedKey";
inline constexpr const char* KRXSettingsFacadeAutomaticallyApplySoftwareUpdatesChanged = "SWU.AutoApply";
// KRXSettingsFacadeSubtitleSettingsChangedNotification and
// KRXSettingsFacadeVideoDescriptionsChangedNotification come with KRXSettingsFacadeInterface.h.
inline constexpr const char* KRXParvelPhotosSettingsLockDidChange = "KRXParvelPhotosSettingsLockDidChange";
inline constexpr const char* KRXParvelPhotosSettingsDidChange = "KRXParvelPhotosSettingsDidChange";
inline constexpr const char* KRXSettingsFacadeScreenSaverArchiveChangedNotification =
    "KRXSettingsFacadeScreenSaverArchiveChangedNotification";
inline constexpr const char* KRXSettingsFacadeScreenSaverCollectionKey = "KRXSettingsFacadeScreenSaverCollectionKey";

// Domains the facade keeps settings in.
inline constexpr const char* kKRXSoundPreferencesDomain = "com.zelto.soundpref";
inline constexpr const char* kKRXMusicPreferencesDomain = "com.zelto.mobiletrivo";
inline constexpr const char* kKRXOlventPreferencesDomain = "com.zelto.olvent";
inline constexpr const char* kKRXAlternateAudioAndSubtitleDomain = "com.zelto.dorvane.AlternateAudioAndSubtitlePreferences_v2";

// Screen-saver kinds.
inline constexpr const char* kKRXScreenSaverPhotoIdentifier = "com.zelto.dorvane.screensavers.photo";
inline constexpr const char* kKRXScreenSaverSlideshowIdentifier = "com.zelto.dorvane.screensavers.slideshow";
inline constexpr const char* kKRXScreenSaverRetailIdentifier = "com.zelto.dorvane.screensavers.retail";

// The process-wide object through which the shell reads and changes the box's settings. Each
// setting is a getter (and mostly a setter) over one key of one preference domain, or over the
// platform service that owns it; the getter supplies the default, the setter announces the change.
// Main thread, no locks.
class KRXSettingsFacade final : public GXSingleton<KRXSettingsFacade>,
                                public KRXSettingsFacadeInterface,
                                public KRXSettingsSaver,
                                public KRXSettingsMigration {
public:
    explicit KRXSettingsFacade(SingletonKey);
    // Tests only: an instance of its own, not installed anywhere.
    struct IndependentInstance {};
    explicit KRXSettingsFacade(IndependentInstance);

    // Makes the shared instance and installs it as the UI framework's settings.
    static void initializePlatformFacade();

    // KRXSettingsFacadeInterface
    std::string resourceDisplayHeight() override;
    void setUISoundsEnabled(bool enabled) override;
    bool runningAnInternalBuild() override;

    // KRXSettingsSaver, KRXSettingsMigration
    void addPathsToSaveTo(std::set<std::string>& paths) override;
    void migrateFromTo(const std::string& fromVersion, const std::string& toVersion) override;
    // The steps of migrateFromTo, one per release that changed how the settings are kept; each
    // runs when the settings come from a release older than its own.
    void _migrateToMorwenFrom(const std::string& fromVersion);
    void _migrateToDunmarraFrom(const std::string& fromVersion);
    void _migrateToTyrrellFrom(const std::string& fromVersion);

    // Sound and music.
    bool UISoundsEnabled();
    int64_t musicRepeatMode();
    void setMusicRepeatMode(int64_t mode);
    bool musicVolumeControlEnabled() override;
    void setMusicVolumeControlEnabled(bool enabled);
    float musicVolume() override;
    void saveMusicVolume(float volume) override;
    bool musicUseSoundCheck() override;
    void setMusicUseSoundCheck(bool enabled);
    bool playlistsEverywhereEnabled();
    void setPlaylistsEverywhereEnabled(bool enabled);
    int64_t audioFormatSetting() override;
    void setAudioFormatSetting(int64_t format);
    int64_t audioOutputQuality() override;
    void setAudioOutputQuality(int64_t quality);

    // Video and display. Resolutions: 0 automatic, 1 standard definition, 2 720 lines, 3 1080.
    bool preferHDVideo();
    bool preferHDPreviews();
    void setPreferHDPreviews(bool prefer);
    int64_t playbackResolution();
    void setPlaybackResolution(int64_t resolution);
    int64_t maximumPlaybackResolution();
    void updateCloudClientPlaybackResolution();
    int64_t _resolutionForPlaybackString(const std::string& string);
    static std::string _stringForPlaybackResolution(int64_t resolution);
    int64_t displayOverscanOverrideMode();
    void setDisplayOverscanOverrideMode(int64_t mode);

    // Time-outs, store, parental controls, location, radio, software update, keyboards.
    int64_t sleepTimeout();
    void setSleepTimeout(int64_t minutes);
    int64_t favoritesSortMode();
    void setFavoritesSortMode(int64_t mode);
    int64_t parentalControlsYTMode();
    std::optional<std::string> parentalControlsPasscode();
    bool automaticallyApplySoftwareUpdates();
    void setAutomaticallyApplySoftwareUpdates(bool apply);
    bool hasSetLocationLookup();
    bool allowLocationLookup();
    void setAllowLocationLookup(bool allow);
    bool isExplicitRadioContentAllowed();
    void setExplicitRadioContentAllowed(bool allowed);
    std::optional<pf::Value> keyboardLanguageKeys() override;
    void setKeyboardLanguageKeys(const std::optional<pf::Value>& keys);
    bool keyboardLanguageEnabled(const std::string& languageKey) override;
    void setKeyboardLanguageEnabledEnabled(const std::string& languageKey, bool enabled);
    std::optional<std::string> lastUsedKeyboardLanguage() override;
    void setLastUsedKeyboardLanguage(const std::optional<std::string>& language) override;

    // Kept by platform services.
    bool crashReportingEnabled();
    void setCrashReportingEnabled(bool enabled);
    bool olventVerifyDevicesIsEnabled();
    bool olventVerifyDevicesIsForced();
    void setOlventVerifyDevicesIsEnabled(bool enabled);

    // Wireless media receiver and wireless audio.
    bool melviraIsEnabled();
    void setMelviraIsEnabled(bool enabled);
    bool olventPreferCloudPlayback();
    void setOlventPreferCloudPlayback(bool prefer);
    std::string melviraPassword();
    void setMelviraPassword(const std::optional<std::string>& password);
    bool melviraPasswordIsEnabled();
    int64_t olventCRDModeType();
    void setOlventCRDModeType(int64_t type);
    std::optional<std::string> olventCRDModeCustomMessage();
    void setOlventCRDModeCustomMessage(const std::optional<std::string>& message);
    std::optional<std::string> olventCRDModeBackgroundItem();
    void setOlventCRDModeBackgroundItem(const std::optional<std::string>& item);
    bool melviraPinModeIsEnabled();
    void setMelviraPinModeIsEnabled(bool enabled);
    bool melviraDenyInterruptionsIsEnabled();
    void setMelviraDenyInterruptionsIsEnabled(bool enabled);

    // Remembered for the life of the process only.
    bool showedNetworkTimeDialog() const { return _showedNetworkTimeDialog; }
    void setShowedNetworkTimeDialog(bool showed) { _showedNetworkTimeDialog = showed; }
    bool receivedNTPClockSetNotification() const { return _receivedNTPClockSetNotification; }
    void setReceivedNTPClockSetNotification(bool received) { _receivedNTPClockSetNotification = received; }
    bool userDismissedNetworkTimeDialog() const { return _userDismissedNetworkTimeDialog; }
    void setUserDismissedNetworkTimeDialog(bool dismissed) { _userDismissedNetworkTimeDialog = dismissed; }

    std::string logPushID();
    void updateHostIDTo(const std::string& oldHostID, const std::optional<std::string>& newHostID);

    // Sign-on credentials of maker-internal builds.
    void zeltoConnectIDPassword(std::string* accountName, std::string* password);
    [[nodiscard]] bool setZeltoConnectIDPassword(const std::optional<std::string>& accountName,
                                                 const std::optional<std::string>& password);
    bool zeltoConnectCredentialsValid(pf::Ref<pf::Error>* error = nullptr);

    bool addSiteIsEnabled();
    std::optional<pf::Value> addSiteDeviceAuthorizations();

    // Subtitle and audio languages. Render modes: 0 forced only, 1 automatic, 2 always on.
    int64_t subtitleRenderMode() override;
    void setSubtitleRenderMode(int64_t mode) override;
    bool preferSDHOverRegularSubtitles() override;
    void setPreferSDHOverRegularSubtitles(bool prefer) override;
    bool preferVideoDescriptions() override;
    void setPreferVideoDescriptions(bool prefer) override;
    pf::Value availableDefaultSubtitleLanguages();
    pf::Value availableDefaultAudioLanguages();
    std::optional<std::string> defaultSubtitleLanguage() override;
    void setDefaultSubtitleLanguage(const std::optional<std::string>& code) override;
    std::optional<std::string> defaultAudioLanguage() override;
    void setDefaultAudioLanguage(const std::optional<std::string>& code);
    // The saved option of an item: the dictionary; a null value (the null marker) when the user
    // chose none; nullopt when nothing was saved.
    std::optional<pf::Value> avSubtitleSelectionPlistForMedia(const GXMediaAsset* media);
    std::optional<pf::Value> avAudioSelectionPlistForMedia(const GXMediaAsset* media);
    void saveAVSubtitleSelectionPlistForMedia(const std::optional<pf::Value>& plist, const GXMediaAsset* media);
    void saveAVAudioSelectionPlistForMedia(const std::optional<pf::Value>& plist, const GXMediaAsset* media);
    static pf::Value _availableDefaultAVLanguages();
    bool subtitleSettingsNeedUpdate() const { return _subtitleSettingsNeedUpdate; }

    // Screen saver and slideshows.
    int64_t screenSaverTimeout();
    void setScreenSaverTimeout(int64_t minutes);
    int64_t screenSaverSecondsPerSlide();
    void setScreenSaverSecondsPerSlide(int64_t seconds);
    std::string screenSaverTransition();
    void setScreenSaverTransition(const std::string& transition);
    bool screenSaverAllowedOverMusic() override;
    void setScreenSaverAllowedOverMusic(bool allowed);
    bool screenSaverPrefetchComplete();
    void setScreenSaverPrefetchComplete(bool complete);
    pf::Value screenSaverCollectionArchive();
    int64_t screenSaverPhotoSpinFrequency();
    int64_t slideshowSecondsPerSlide();
    void setSlideshowSecondsPerSlide(int64_t seconds);
    std::string slideshowSelectedTransitionName();
    void setSlideshowSelectedTransitionName(const std::string& name);
    bool slideshowRepeat();
    void setSlideshowRepeat(bool repeat);
    bool slideshowShufflePhotos();
    void setSlideshowShufflePhotos(bool shuffle);
    bool slideshowShuffleMusic();
    void setSlideshowShuffleMusic(bool shuffle);
    bool sharedFotorillEnabledStateCanBeToggled();
    void setSharedFotorillEnabledStateCanBeToggled(bool canBeToggled);

    bool displayNewSlideshowThemes();
    std::vector<pf::Ref<KRXScreenSaverTheme>> screensaverThemes();
    pf::Ref<KRXScreenSaverTheme> selectedScreenSaverTheme();
    void setSelectedScreenSaverTheme(const KRXScreenSaverTheme& theme);
    // None forgets the choice: the getter then answers from its defaults (in store demo mode,
    // the store demo saver, which no listed theme stands for).
    void setSelectedScreenSaverTheme(const KRXScreenSaverTheme* theme);
    static bool screenSaverThemeAllowsAlbumArtwork(const std::string& themeKey);
    static bool screenSaverCollectionTypeIsAlbumArtwork(const std::string& archiveType);
    const std::optional<std::vector<pf::Ref<KRXScreenSaverTheme>>>& saverThemes() const { return _saverThemes; }
    void setSaverThemes(std::optional<std::vector<pf::Ref<KRXScreenSaverTheme>>> themes);

    std::string ostrelSlideshowStyle() override;
    void setOstrelSlideshowStyle(const std::string& themeKey);
    pf::Ref<GXOstrelSlideshowMusicSetting> ostrelSlideshowMusicSetting();
    void setOstrelSlideshowMusicSetting(const GXOstrelSlideshowMusicSetting* setting);
    static uint64_t ostrelSlideshowAllSongsPlaylistID() { return 1; }

    // Cloud photo features: 0 the personal stream, 1 shared streams.
    bool isPreferenceSetForParvelPhotosFeature(int64_t feature);
    bool isParvelPhotosFeatureEnabled(int64_t feature);
    void setParvelPhotosFeatureEnabled(int64_t feature, bool enabled);

    // Channel order per store front.
    std::string _currentStoreFrontAppOrderingPrefsKey();
    std::string _legacyCurrentStoreFrontAppOrderingPrefsKey();
    bool hasCustomOrderedAppIdentifiers();
    std::vector<std::string> orderedAppIdentifiers();
    void setOrderedAppIdentifiers(const std::vector<std::string>& identifiers);
    void _nukeLegacyStoreFrontAppOrdering();
    std::vector<pf::Ref<GXApplianceInfo>> sortedApplianceArray(const std::vector<pf::Ref<GXApplianceInfo>>& appliances);

    // The screen saver's photo source. A collection that cannot be archived is replaced by the
    // default photos, so the setting always holds an archive after a set.
    void setScreenSaverPhotoCollection(const pf::Ref<pf::Object>& collection);
    void setScreenSaverMusicCoverCollection(const pf::Ref<pf::Object>& collection);
    // Sets the collection and goes back to the screen-saver settings screen.
    const std::function<void(const pf::Ref<pf::Object>&)>& screenSaverSetCollectionBlock();
    void _setScreenSaverCollection(const pf::Ref<pf::Object>& collection);
    void _validateParvelPhotoScreenSaver();

    // Saves the interfaces the desired configuration fills in (DHCP, an address, or manual
    // DNS); the other is neither written nor announced. True only when an interface was written,
    // committed and applied.
    bool saveConfiguration(const GXIPConfiguration& desired);
    std::optional<pf::NetworkServiceRecord> _copyNetworkServiceForInterfaceWithPrefs(int64_t interface);
    // Adds the interface's values to `pending` (interface and values) and announces them.
    bool _saveConfigurationForInterfaceWithPrefs(const GXIPConfiguration& desired, int64_t interface,
                                                 std::vector<std::pair<int, pf::NetworkSetup>>& pending);
    // The whole list, or the servers DHCP gives for none.
    bool _setDNSWithAddressesForService(const std::optional<std::vector<std::string>>& addresses, pf::NetworkSetup& service);

private:
    // A conference-room string key: an empty value removes it; a change is posted under the key.
    void setCRDModeString(const std::optional<std::string>& value, const char* key);
    ~KRXSettingsFacade() override;
    void scheduleFirstRunSubtitleMode();

    // Writes, synchronises the domain, then tells the platform services that read it.
    void writeAndAnnounce(KRXPreferences& domain, const pf::Value& value, const char* key,
                          const char* systemNotification);
    static void postSystemWide(const char* name);
    void postNow(const char* name, bool withFacade = true, pf::Value userInfo = {});
    void postCoalesced(const char* name);

    void _setSubtitleSettingsNeedUpdate(bool needed);
    void _updateSubtitleSettings();
    std::optional<pf::Value> _avSelectionPlistForMediaForType(const GXMediaAsset* media, const char* type);
    void _saveAVSelectionDictionaryForMediaForType(const std::optional<pf::Value>& dictionary,
                                                   const GXMediaAsset* media, const char* type);
    void _removeSavedPreferredOptionsForType(const char* type);
    void _addToDefaultSubtitleLanguages(const std::optional<std::string>& code);
    void _addToDefaultAudioLanguages(const std::optional<std::string>& code);
    static pf::Value availableLanguages(const pf::Value& previouslySelected);
    std::optional<std::string> defaultLanguage(const char* key, const pf::Value& available);
    void addToDefaultLanguages(const std::optional<std::string>& code, const char* listKey,
                               const pf::Value& available);

    int64_t integerWrittenOnFirstRead(const char* key, int64_t defaultValue, bool zeroIsAbsent);
    std::string stringWrittenOnFirstRead(const char* key, const char* defaultValue);
    pf::Ref<KRXScreenSaverTheme> _screensaverThemeForKeyAndLocalizableKeyIsPrivate(
        const std::string& key, const std::string& localizableKey, bool isPrivate);
    bool isThemeKeyAvailable(const std::string& key);
    static pf::Ref<pf::Object> defaultPhotosCollection();
    enum class ScreenSaverQuery : int64_t { PhotoItems = 0, Albums = 1 };
    // Submits a photo or album query of a screen-saver collection with priority 1; its results
    // reach photoItemsArrived or albumsArrived on the main thread.
    void submitScreenSaverQuery(const pf::Ref<KRXDataClient>& client, const pf::Ref<KRXDataQuery>& query,
                                const pf::Ref<pf::Object>& collection, ScreenSaverQuery kind);
    void photoItemsArrived(const pf::Ref<pf::Object>& collection, const pf::Value& items);
    void albumsArrived(const pf::Ref<pf::Object>& collection, const pf::Value& albums);
    // The collection's archive with the extra entries, else the default photos' archive.
    pf::Value archiveOrDefault(pf::Object* collection, const pf::Value& customKeys);
    void storeArchiveAndAnnounce(const pf::Ref<pf::Object>& collection, const pf::Value& customKeys);

    std::optional<std::vector<pf::Ref<KRXScreenSaverTheme>>> _saverThemes;
    std::function<void(const pf::Ref<pf::Object>&)> _screenSaverSetCollectionBlock;
    std::optional<bool> _rememberedDisplayNewSlideshowThemes;
    std::optional<std::string> _defaultPlaybackResolutionString;
    bool _subtitleSettingsNeedUpdate = false;
    bool _showedNetworkTimeDialog = false;
    bool _receivedNTPClockSetNotification = false;
    bool _userDismissedNetworkTimeDialog = false;
};

// Whether the device's hardware model begins with the prefix. The board code kKRXSpecialBoardModel
// also has a variant whose model continues with "i", which callers ask for by its own prefix.
inline constexpr const char* kKRXSpecialBoardModel = "K66";
bool hardwareModelMatches(const std::string& prefix);
