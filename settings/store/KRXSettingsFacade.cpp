/*
 * Turns each setting into a read or write of one preference key, or a call to the platform service
 * that owns it, with the default supplied at the read. A setter stores first and then tells
 * whoever depends on the value: in-process observers through postNow, other processes through
 * postSystemWide, or a manager object directly. Settings that another service reads from a file go
 * through writeAndAnnounce, which keeps the order set, synchronise, notify. Getters mostly go back
 * to the preference domain on each call, so little is cached here. A few getters also write,
 * either to store a default or to clear a value of the wrong type.
 */
#include "settings/store/KRXSettingsFacade.h"

#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PFScreen.h"
#include "platform/graphics/PFScreenMode.h"
#include "platform/media/AudioSession.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXCloudMediaClientInterface.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "settings/parental/KRXParentalPasscodeStore.h"
#include "settings/store/KRXKeychainSecret.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"

#include <cmath>

namespace {

pf::Ref<KRXPreferences> mainDomain() { return sharedDorvanePreferences(); }
pf::Ref<KRXPreferences> domainNamed(const char* name) { return KRXPreferences::preferencesForDomain(name); }

// The system-wide names that announce a changed domain file. Listeners match the exact string, so
// the dot in one and the hyphen in the other have to stay.
constexpr const char* kOlventPrefsChanged = "com.zelto.olvent.prefsChanged";
constexpr const char* kMusicPrefsChanged = "com.zelto.mobiletrivo-prefsChanged";
constexpr const char* kAddSiteKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";
constexpr const char* kHostPlaylistNamesKey = "StreamedSlideshowPlaylistName";

// Built on the first call and then shared, so the getter and the setter of the receiver password
// work on the same domain and account name.
const KRXKeychainSecret& receiverPassword() {
    static const KRXKeychainSecret secret(kKRXOlventPreferencesDomain, "melvira-password");
    return secret;
}

// A failed write is only logged and nothing is returned, so callers carry on with their next step
// either way.
void synchronizeOrLog(KRXPreferences& domain) {
    pf::Ref<pf::Error> error;
    if (!domain.synchronize(&error))
        _KRXLog(3, kKRXSystemLog, "Failed to write %@: %@", domain.domain(), error ? error->description() : "");
}

// Sorts a height into one of the two known classes, with 0 meaning "neither, try another source".
// The fraction is cut off, not rounded: 1080.5 gives 1080, but 719.9 becomes 719 and gives 0.
int displayHeightClass(double height) {
    int truncated = int(height);
    return truncated == 720 || truncated == 1080 ? truncated : 0;
}

}  // namespace

// Delegates to the other constructor, so the shared instance and an independent one start alike,
// including the first-run subtitle check.
KRXSettingsFacade::KRXSettingsFacade(SingletonKey) : KRXSettingsFacade(IndependentInstance{}) {}

KRXSettingsFacade::KRXSettingsFacade(IndependentInstance) { scheduleFirstRunSubtitleMode(); }

KRXSettingsFacade::~KRXSettingsFacade() = default;

// The interface receives a bare pointer and no reference, so the shared instance has to outlive
// every use made of it through that interface.
void KRXSettingsFacade::initializePlatformFacade() {
    auto facade = sharedInstance();
    KRXSettingsFacadeInterface::setShared(facade.get());
}

// Gives the subtitle render mode its first value. The default of -1 stands for "never stored",
// since 0, 1 and 2 are all real modes; once a mode is stored this does nothing on later starts.
void KRXSettingsFacade::scheduleFirstRunSubtitleMode() {
    if (mainDomain()->integerForKeyDefaultValue("SubtitleRenderMode", -1) != -1) return;
    // Chosen now, not when the block runs: a known default subtitle language gives 2 (always on),
    // none gives 1 (automatic).
    int64_t mode = defaultSubtitleLanguage() ? 2 : 1;
    // The facade may be made before any screen exists; the write waits for the main loop.
    pf::Weak<KRXSettingsFacade> weak(this);
    // The block holds only a weak reference, so a facade that is gone before the main loop gets
    // here is neither kept alive nor called.
    pf::DispatchQueue::main()->async([weak, mode] {
        if (auto facade = weak.strongRef()) facade->setSubtitleRenderMode(mode);
    });
}

// MARK: Notifications

void KRXSettingsFacade::postSystemWide(const char* name) {
    pf::Ref<pf::Error> error;
    if (!pf::SystemNotifications::postNotificationName(name, &error))
        _KRXLog(3, kKRXSystemLog, "Failed to post %@: %@", std::string(name), error ? error->description() : "");
}

// Posts at once, with the facade as the sender unless withFacade is false. Observers that filter
// by sender therefore miss the notifications posted without it.
void KRXSettingsFacade::postNow(const char* name, bool withFacade, pf::Value userInfo) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, withFacade ? this : nullptr,
                                                                                std::move(userInfo));
}

// Hands the notification to the queue instead of posting it directly. The sender is always the
// facade here and there is no user info.
void KRXSettingsFacade::postCoalesced(const char* name) {
    pf::NotificationQueue::defaultQueue()->enqueueNotification(
        pf::Notification::notificationWithNameObjectUserInfo(name, pf::Ref<pf::Object>(this)));
}

// The common path for settings that a service outside this process reads. A value set without
// these two further steps would stay unknown to that service.
void KRXSettingsFacade::writeAndAnnounce(KRXPreferences& domain, const pf::Value& value, const char* key,
                                         const char* systemNotification) {
    domain.setObjectForKey(value, key);
    // The service re-reads the file when told, so the file must hold the value first.
    synchronizeOrLog(domain);
    postSystemWide(systemNotification);
}

// MARK: KRXSettingsFacadeInterface, saver, migration

bool KRXSettingsFacade::runningAnInternalBuild() { return KRXDevice::runningAnInternalBuild(); }

// Collects the files that hold the box's settings. A domain that is not in the list is not added
// here, so a setting moved to a new domain needs its name entered too.
void KRXSettingsFacade::addPathsToSaveTo(std::set<std::string>& paths) {
    auto store = pf::PreferenceStore::sharedInstance();
    const std::string files[] = {
        ".GlobalPreferences",
        "com.zelto.dorvane.Lumora",
        "com.zelto.dorvane",
        "com.zelto.preferences-sounds",
        kKRXAlternateAudioAndSubtitleDomain,
        "com.zelto.VimmeraIR",
        kKRXOlventPreferencesDomain,
        kKRXMusicPreferencesDomain,
        kKRXSoundPreferencesDomain,
    };
    for (const auto& name : files) {
        std::string path = store->domainPath(name, pf::kPFPreferencesCurrentUser, pf::kPFPreferencesAnyHost);
        // A domain without a path is skipped, and the set drops a path that is already there.
        if (!path.empty()) paths.insert(path);
    }
}

// Picks the resource set, "720" or "1080", from the first source that reports one of these heights
// exactly: the drawing bounds, then the screen mode, then the root layer. Only when all three give
// 0 is the height estimated from the screen bounds.
std::string KRXSettingsFacade::resourceDisplayHeight() {
    int height = displayHeightClass(GXScreen::drawingBounds().size.height);
    auto screen = PFScreen::mainScreen();
    if (!height && screen)
        if (auto mode = screen->currentMode()) height = displayHeightClass(mode->size().height);
    if (!height)
        if (PFLayer* layer = GXWindow::rootLayer()) height = displayHeightClass(layer->bounds().size.height);
    if (!height) {
        // A display that reports no size of its own still has the rectangle the window draws on.
        double bounds = screen ? screen->bounds().size.height : 0;
        if (bounds <= 0 && GXScreen::hasMainScreen()) bounds = GXScreen::drawingBounds().size.height;
        // Anything taller than 720 counts as 1080 if the device can output that. A 1440-line
        // screen gives "1080" on such a device and "720" on any other; a height of 0, with no
        // screen at all, gives "720".
        height = bounds > 720.0 && KRXDevice::supports1080pOutput() ? 1080 : 720;
    }
    return height == 1080 ? "1080" : "720";
}

// MARK: Sound and music

bool KRXSettingsFacade::UISoundsEnabled() {
    return domainNamed(kKRXSoundPreferencesDomain)->boolForKeyDefaultValue(GXSoundHandler::kPreferenceKey, true);
}

void KRXSettingsFacade::setUISoundsEnabled(bool enabled) {
    auto domain = domainNamed(kKRXSoundPreferencesDomain);
    domain->setBoolForKey(enabled, GXSoundHandler::kPreferenceKey);
    // The sound handler reads the file, not this process's cache.
    synchronizeOrLog(*domain);
    GXSoundHandler::reloadSoundPreference();
}

int64_t KRXSettingsFacade::musicRepeatMode() { return mainDomain()->integerForKey("MusicRepeatMode"); }

// Only 0 and 1 are stored as given; any other mode, such as 2, is stored as 0.
void KRXSettingsFacade::setMusicRepeatMode(int64_t mode) {
    mainDomain()->setIntegerForKey(mode == 0 || mode == 1 ? mode : 0, "MusicRepeatMode");
}

bool KRXSettingsFacade::musicVolumeControlEnabled() {
    return mainDomain()->boolForKeyDefaultValue("MusicVolumeControlEnable", true);
}

void KRXSettingsFacade::setMusicVolumeControlEnabled(bool enabled) {
    mainDomain()->setBoolForKey(enabled, "MusicVolumeControlEnable");
    // Without volume control the user could not raise a lowered volume again, so it goes back to
    // full. This comes before the notification, so observers that read the volume then already get
    // 1.0.
    if (!enabled) saveMusicVolume(1.0f);
    postNow(GXMPVolumeSupportChanged, false);
}

float KRXSettingsFacade::musicVolume() { return mainDomain()->floatForKeyDefaultValue("MusicVolume", 1.0f); }

void KRXSettingsFacade::saveMusicVolume(float volume) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected along
    // with values outside 0 to 1. The stored volume then stays as it was.
    if (!(volume >= 0.0f && volume <= 1.0f)) return;
    mainDomain()->setFloatForKey(volume, "MusicVolume");
}

bool KRXSettingsFacade::musicUseSoundCheck() {
    return domainNamed(kKRXMusicPreferencesDomain)->boolForKeyDefaultValue("MusicSoundCheckEnabledSetting", false);
}

void KRXSettingsFacade::setMusicUseSoundCheck(bool enabled) {
    // Compares with the effective value, default included: turning the setting off when it was
    // never stored writes, counts and announces nothing.
    if (musicUseSoundCheck() == enabled) return;
    GXUsageReporter::incrementScalarKey(enabled ? "com.zelto.vimmera.audio.soundcheck.on"
                                                : "com.zelto.vimmera.audio.soundcheck.off");
    writeAndAnnounce(*domainNamed(kKRXMusicPreferencesDomain), pf::Value(enabled), "MusicSoundCheckEnabledSetting",
                     kMusicPrefsChanged);
    // The announcement is for services that read the domain; the audio session of this process is
    // told directly.
    pf::AudioSession::sharedInstance()->setSoundCheckEnabled(enabled);
}

bool KRXSettingsFacade::playlistsEverywhereEnabled() {
    return mainDomain()->boolForKeyDefaultValue("EnablePlaylistsEverywhere", false);
}

void KRXSettingsFacade::setPlaylistsEverywhereEnabled(bool enabled) {
    mainDomain()->setBoolForKey(enabled, "EnablePlaylistsEverywhere");
}

// The first read stores the default. The exists flag is needed because a stored 0 could not be
// told from a missing key by the number alone.
int64_t KRXSettingsFacade::audioFormatSetting() {
    bool exists = false;
    int64_t format = mainDomain()->integerForKeyKeyExists("AudioFormat", &exists);
    if (exists) return format;
    // Through the setter, so that the audio device manager learns the default as well.
    setAudioFormatSetting(2);
    return mainDomain()->integerForKey("AudioFormat");
}

void KRXSettingsFacade::setAudioFormatSetting(int64_t format) {
    mainDomain()->setIntegerForKey(format, "AudioFormat");
    // The manager may not be installed yet. The format is then only stored, and nothing here
    // passes it on later.
    if (auto* manager = GXAudioDeviceManagerInterface::shared()) manager->setPreferredAudioFormat(format);
}

int64_t KRXSettingsFacade::audioOutputQuality() { return mainDomain()->integerForKey("AudioOutputQuality"); }

void KRXSettingsFacade::setAudioOutputQuality(int64_t quality) {
    mainDomain()->setIntegerForKey(quality, "AudioOutputQuality");
    if (auto* manager = GXAudioDeviceManagerInterface::shared()) manager->setAudioOutputQuality(quality);
}

// MARK: Video and display

bool KRXSettingsFacade::preferHDVideo() { return mainDomain()->boolForKeyDefaultValue("LumoraStorePreferHDVideo", true); }

// Needs both settings, so after setPreferHDPreviews(true) this still answers false while HD video
// is off.
bool KRXSettingsFacade::preferHDPreviews() {
    return mainDomain()->boolForKeyDefaultValue("LumoraStoreShouldPreviewsBeHD", true) && preferHDVideo();
}

void KRXSettingsFacade::setPreferHDPreviews(bool prefer) {
    mainDomain()->setBoolForKey(prefer, "LumoraStoreShouldPreviewsBeHD");
}

// Turns the stored string into a resolution number. A string it does not know gives automatic (0)
// on internal builds and standard definition (1) on others, so the result is always 0 to 3.
int64_t KRXSettingsFacade::_resolutionForPlaybackString(const std::string& string) {
    if (string == "720") return 2;
    if (string == "1080") return 3;
    if (string == "Auto") return 0;
    if (string == "480") return 1;
    return runningAnInternalBuild() ? 0 : 1;
}

// The way back for the numbers 0 to 3: 2 gives "720", which reads as 2 again. Standard definition
// has no case of its own and shares "480" with every unknown number.
std::string KRXSettingsFacade::_stringForPlaybackResolution(int64_t resolution) {
    switch (resolution) {
    case 0: return "Auto";
    case 2: return "720";
    case 3: return "1080";
    default: return "480";
    }
}

// A stored choice wins. Otherwise the default follows the HD preference and the device: "480"
// without HD, else "1080" or "720" by what the device can output.
int64_t KRXSettingsFacade::playbackResolution() {
    if (auto stored = mainDomain()->stringForKey("LumoraStorePlaybackResolution"))
        return _resolutionForPlaybackString(*stored);
    // The default is worked out once per instance; a later change of the HD preference does not
    // alter it. Nothing is stored in the preferences, so a new process works it out afresh.
    if (!_defaultPlaybackResolutionString)
        _defaultPlaybackResolutionString = !preferHDVideo()                   ? "480"
                                           : KRXDevice::supports1080pOutput() ? "1080"
                                                                              : "720";
    return _resolutionForPlaybackString(*_defaultPlaybackResolutionString);
}

int64_t KRXSettingsFacade::maximumPlaybackResolution() { return KRXDevice::supports1080pOutput() ? 3 : 2; }

void KRXSettingsFacade::setPlaybackResolution(int64_t resolution) {
    // Compared with the effective resolution before the limit is applied. Choosing what the
    // default already gives returns here and leaves the key unset.
    if (resolution == playbackResolution()) return;
    // Automatic is 0 and passes the limit unchanged. On a device without 1080 output, a request
    // for 3 becomes 2 and is stored as "720".
    resolution = std::min(resolution, maximumPlaybackResolution());
    auto domain = mainDomain();
    domain->setObjectForKey(pf::Value(_stringForPlaybackResolution(resolution)), "LumoraStorePlaybackResolution");
    // Keeps the HD preference in step with the resolution: only standard definition (1) turns it
    // off, so automatic counts as HD.
    domain->setBoolForKey(resolution != 1, "LumoraStorePreferHDVideo");
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.video.changequalitysetting");
    postNow(GXPlaybackResolutionPreferenceChangedKey, false);
    // Has to follow the write, because the update reads the setting again instead of taking the
    // value from here.
    updateCloudClientPlaybackResolution();
}

void KRXSettingsFacade::updateCloudClientPlaybackResolution() {
    // Indexed by this class's resolution number; the cloud client counts the fixed resolutions the
    // other way round. Automatic stays 0, standard definition 1 becomes 3, 2 stays 2, and 1080
    // goes from 3 to 1.
    static constexpr int64_t kCloudResolution[] = {0, 3, 2, 1};
    int64_t resolution = playbackResolution();
    int64_t cloud = resolution >= 0 && resolution <= 3 ? kCloudResolution[resolution] : 1;
    if (auto* client = KRXCloudMediaClientInterface::shared()) client->setPreferredPlaybackResolution(cloud);
}

// Undoes the inversion made by the setter: a stored 0 means override on and gives 1. A missing key
// gives 0, which is why the exists flag is checked as well.
int64_t KRXSettingsFacade::displayOverscanOverrideMode() {
    bool exists = false;
    int64_t stored = domainNamed(kKRXOlventPreferencesDomain)->integerForKeyKeyExists("overscanOverride", &exists);
    return exists && stored == 0 ? 1 : 0;
}

void KRXSettingsFacade::setDisplayOverscanOverrideMode(int64_t mode) {
    // Applied each time, also unchanged: the start-up applies the kept mode this way. The
    // override (1) shows the frame edge to edge; otherwise it is shrunk inside the overscan.
    PFDisplay::mainDisplay()->setOverscanInset(mode == 1 ? 0 : PFDisplay::kOverscanCompensationInset);
    // Stored inverted: the receiver reads 0 as "override on".
    int64_t stored = mode == 1 ? 0 : 1;
    auto domain = domainNamed(kKRXOlventPreferencesDomain);
    bool exists = false;
    // An unchanged value is neither written nor announced. The exists test matters for mode 1,
    // whose stored form 0 could look the same as a missing key; it is read after the call that
    // fills it in.
    if (domain->integerForKeyKeyExists("overscanOverride", &exists) == stored && exists) return;
    writeAndAnnounce(*domain, pf::Value(stored), "overscanOverride", kOlventPrefsChanged);
}

// MARK: Time-outs, store, parental controls, location, radio, software update, keyboards

int64_t KRXSettingsFacade::sleepTimeout() { return mainDomain()->integerForKeyDefaultValue("SleepTimeout", 60); }

void KRXSettingsFacade::setSleepTimeout(int64_t minutes) {
    mainDomain()->setIntegerForKey(minutes, "SleepTimeout");
    KRXPowerManager::setSleepTimeout(minutes);
    // Counts any duration that has no case below, so the usage report has one counter for every
    // call.
    const char* counter = "com.zelto.vimmera.settings.timeout.sleep.auto";
    switch (minutes) {
    case 15: counter = "com.zelto.vimmera.settings.timeout.sleep.15min"; break;
    case 30: counter = "com.zelto.vimmera.settings.timeout.sleep.30min"; break;
    case 60: counter = "com.zelto.vimmera.settings.timeout.sleep.1hour"; break;
    case 300: counter = "com.zelto.vimmera.settings.timeout.sleep.5hours"; break;
    case 600: counter = "com.zelto.vimmera.settings.timeout.sleep.10hours"; break;
    }
    GXUsageReporter::incrementScalarKey(counter);
    postNow(KRXSettingsFacadeSleepTimeoutChanged);
}

int64_t KRXSettingsFacade::favoritesSortMode() { return mainDomain()->integerForKey("LumoraStoreFavoritesSortMode"); }

void KRXSettingsFacade::setFavoritesSortMode(int64_t mode) {
    mainDomain()->setIntegerForKey(mode, "LumoraStoreFavoritesSortMode");
}

int64_t KRXSettingsFacade::parentalControlsYTMode() { return mainDomain()->integerForKey("ParentalControlsYTMode"); }

std::optional<std::string> KRXSettingsFacade::parentalControlsPasscode() { return KRXParentalPasscodeStore::passcode(); }

bool KRXSettingsFacade::automaticallyApplySoftwareUpdates() {
    return mainDomain()->boolForKeyDefaultValue("SWU.AutoApply", false);
}

void KRXSettingsFacade::setAutomaticallyApplySoftwareUpdates(bool apply) {
    mainDomain()->setBoolForKey(apply, "SWU.AutoApply");
    // The notification's name is the same string as the preference key, so renaming one does not
    // rename the other.
    postNow(KRXSettingsFacadeAutomaticallyApplySoftwareUpdatesChanged);
}

// Tells "never decided" from "refused", which allowLocationLookup cannot do since it answers false
// for both.
bool KRXSettingsFacade::hasSetLocationLookup() { return !mainDomain()->objectForKey("LocationLookupAllowed").isNull(); }

bool KRXSettingsFacade::allowLocationLookup() {
    return mainDomain()->boolForKeyDefaultValue("LocationLookupAllowed", false);
}

void KRXSettingsFacade::setAllowLocationLookup(bool allow) { mainDomain()->setBoolForKey(allow, "LocationLookupAllowed"); }

bool KRXSettingsFacade::isExplicitRadioContentAllowed() {
    return mainDomain()->boolForKeyDefaultValue("RadioExplicitContentAllowed", false);
}

void KRXSettingsFacade::setExplicitRadioContentAllowed(bool allowed) {
    mainDomain()->setBoolForKey(allowed, "RadioExplicitContentAllowed");
}

// Anything stored that is not an array counts as no list, so callers can rely on getting an array
// whenever there is a value.
std::optional<pf::Value> KRXSettingsFacade::keyboardLanguageKeys() {
    pf::Value keys = mainDomain()->objectForKey("WQULanguageKeyNames");
    if (!keys.isArray()) return std::nullopt;
    return keys;
}

void KRXSettingsFacade::setKeyboardLanguageKeys(const std::optional<pf::Value>& keys) {
    mainDomain()->setObjectForKey(keys ? *keys : pf::Value(), "WQULanguageKeyNames");
}

// The language key is itself the preference key in the main domain, so it shares one set of names
// with all the other settings there.
bool KRXSettingsFacade::keyboardLanguageEnabled(const std::string& languageKey) {
    return mainDomain()->boolForKeyDefaultValue(languageKey, false);
}

void KRXSettingsFacade::setKeyboardLanguageEnabledEnabled(const std::string& languageKey, bool enabled) {
    mainDomain()->setBoolForKey(enabled, languageKey);
}

std::optional<std::string> KRXSettingsFacade::lastUsedKeyboardLanguage() {
    return mainDomain()->stringForKey("WQULastUsedKeyboardLanguage");
}

void KRXSettingsFacade::setLastUsedKeyboardLanguage(const std::optional<std::string>& language) {
    mainDomain()->setObjectForKey(language ? pf::Value(*language) : pf::Value(), "WQULastUsedKeyboardLanguage");
}

// MARK: Kept by platform services

bool KRXSettingsFacade::crashReportingEnabled() {
    // In store demo mode the answer is yes without asking the profile service. Elsewhere a setting
    // without a value counts as off.
    if (KRXDevice::isStoreDemoMode()) return true;
    auto value = KRXConfigurationProfileService::effectiveBoolValueForSetting(
        KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission);
    return value.value_or(false);
}

void KRXSettingsFacade::setCrashReportingEnabled(bool enabled) {
    if (!KRXConfigurationProfileService::setBoolValueForSetting(
            enabled, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission))
        _KRXLog(3, kKRXSystemLog, "Failed to set the diagnostics submission setting");
}

bool KRXSettingsFacade::olventVerifyDevicesIsEnabled() {
    return KRXConfigurationProfileService::effectiveBoolValueForSetting(
               KRXConfigurationProfileService::kKRXSettingForceOlventPairingPassword)
        .value_or(false);
}

bool KRXSettingsFacade::olventVerifyDevicesIsForced() {
    return KRXConfigurationProfileService::isSettingLockedDownByRestrictions(
        KRXConfigurationProfileService::kKRXSettingForceOlventPairingPassword);
}

void KRXSettingsFacade::setOlventVerifyDevicesIsEnabled(bool enabled) {
    // A value locked by restrictions is left alone, with no log entry and no announcement. Callers
    // that need to show this ask olventVerifyDevicesIsForced.
    if (olventVerifyDevicesIsForced()) return;
    if (!KRXConfigurationProfileService::setBoolValueForSetting(
            enabled, KRXConfigurationProfileService::kKRXSettingForceOlventPairingPassword)) {
        _KRXLog(3, kKRXSystemLog, "Failed to set the pairing password setting");
        return;
    }
    // The profile service keeps this value, so there is no domain to write, but the receiver still
    // has to hear of the change. It is told only after the service accepted the value.
    postSystemWide(kOlventPrefsChanged);
}

// MARK: Wireless media receiver and wireless audio

bool KRXSettingsFacade::melviraIsEnabled() {
    return domainNamed(kKRXOlventPreferencesDomain)->boolForKeyDefaultValue("enabled", true);
}

// Announced twice: system-wide for the receiver, which needs the file written first, and then in
// this process for observers of EnableMelvira.
void KRXSettingsFacade::setMelviraIsEnabled(bool enabled) {
    writeAndAnnounce(*domainNamed(kKRXOlventPreferencesDomain), pf::Value(enabled), "enabled", kOlventPrefsChanged);
    postNow(EnableMelvira);
}

bool KRXSettingsFacade::olventPreferCloudPlayback() {
    return mainDomain()->boolForKeyDefaultValue("olventPreferCloud", true);
}

void KRXSettingsFacade::setOlventPreferCloudPlayback(bool prefer) {
    mainDomain()->setBoolForKey(prefer, "olventPreferCloud");
    postNow(GXOlventSettingsChanged);
}

// Passes the older key playPassword along as a legacy key of the receiver's domain. No secret
// reads as an empty string, which melviraPasswordIsEnabled takes to mean that no password is set.
std::string KRXSettingsFacade::melviraPassword() {
    auto olvent = domainNamed(kKRXOlventPreferencesDomain);
    return receiverPassword().secretMovingLegacyKeys(*olvent, {"playPassword"}).value_or("");
}

void KRXSettingsFacade::setMelviraPassword(const std::optional<std::string>& password) {
    // When the secret was not stored, neither the receiver nor the usage counter hears of it.
    if (!receiverPassword().setSecret(password)) return;
    postSystemWide(kOlventPrefsChanged);
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.melvira.passwordset");
}

bool KRXSettingsFacade::melviraPasswordIsEnabled() { return !melviraPassword().empty(); }

int64_t KRXSettingsFacade::olventCRDModeType() { return mainDomain()->integerForKey("CRDMode.Type"); }

// Keeps two values in step: the full type in the main domain and, for the receiver, a plain flag
// that is true for type 1 alone. Types 0 and 2 both reach the receiver as false.
void KRXSettingsFacade::setOlventCRDModeType(int64_t type) {
    mainDomain()->setIntegerForKey(type, "CRDMode.Type");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("CRDMode.Type", nullptr);
    writeAndAnnounce(*domainNamed(kKRXOlventPreferencesDomain), pf::Value(type == 1), "conferenceRoomMode",
                     kOlventPrefsChanged);
}

std::optional<std::string> KRXSettingsFacade::olventCRDModeCustomMessage() {
    return mainDomain()->stringForKey("CRDMode.Message");
}

void KRXSettingsFacade::setOlventCRDModeCustomMessage(const std::optional<std::string>& message) {
    setCRDModeString(message, "CRDMode.Message");
}

std::optional<std::string> KRXSettingsFacade::olventCRDModeBackgroundItem() {
    return mainDomain()->stringForKey("CRDMode.Background");
}

void KRXSettingsFacade::setOlventCRDModeBackgroundItem(const std::optional<std::string>& item) {
    setCRDModeString(item, "CRDMode.Background");
}

// Null and the empty string both mean removal, so an empty string is never stored by this method.
void KRXSettingsFacade::setCRDModeString(const std::optional<std::string>& value, const char* key) {
    const bool remove = !value || value->empty();
    const std::optional<std::string> before = mainDomain()->stringForKey(key);
    // Returns when nothing would change: for a removal when the key is already absent, else when
    // the stored string equals the new one. Observers thus get a notification only for a real
    // change.
    if (remove ? !before : before == value) return;
    mainDomain()->setObjectForKey(remove ? pf::Value() : pf::Value(*value), key);
    // The card and the conference-room settings follow the key by its own name.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(key, nullptr);
}

bool KRXSettingsFacade::melviraPinModeIsEnabled() {
    return domainNamed(kKRXOlventPreferencesDomain)->boolForKeyDefaultValue("pinMode", false);
}

// Told to the receiver only; unlike setMelviraIsEnabled, no notification is posted in this
// process.
void KRXSettingsFacade::setMelviraPinModeIsEnabled(bool enabled) {
    writeAndAnnounce(*domainNamed(kKRXOlventPreferencesDomain), pf::Value(enabled), "pinMode", kOlventPrefsChanged);
}

bool KRXSettingsFacade::melviraDenyInterruptionsIsEnabled() {
    return domainNamed(kKRXOlventPreferencesDomain)->boolForKeyDefaultValue("denyInterruptions", false);
}

void KRXSettingsFacade::setMelviraDenyInterruptionsIsEnabled(bool enabled) {
    writeAndAnnounce(*domainNamed(kKRXOlventPreferencesDomain), pf::Value(enabled), "denyInterruptions",
                     kOlventPrefsChanged);
}

// MARK: Identifiers, host playlists, add-site settings

std::string KRXSettingsFacade::logPushID() {
    std::string raw = KRXDevice::serialNumber();
    if (auto account = KRXStoreAccountManager::sharedInstance()->activeAccountName())
        raw = pf::format("%@-%@", raw, *account);
    static constexpr std::string_view kAllowed =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_.";
    std::string result;
    for (unsigned char c : raw) {
        // Bytes 0x80 to 0xBF continue a UTF-8 character whose first byte has already produced an
        // underscore. Without this line é, two bytes long, would give two underscores.
        if (c >= 0x80 && c < 0xC0) continue;  // the rest of a character already replaced
        result += kAllowed.find(char(c)) != std::string_view::npos ? char(c) : '_';
    }
    return result.empty() ? "UnknownID" : result;
}

// Moves the playlist name kept for a host to its new identifier, or drops it when there is none.
// With an entry for A, a change from A to B leaves it under B; a change from A to nothing removes
// it. An unknown or empty old identifier changes nothing.
void KRXSettingsFacade::updateHostIDTo(const std::string& oldHostID, const std::optional<std::string>& newHostID) {
    auto domain = mainDomain();
    pf::Value names = domain->objectForKey(kHostPlaylistNamesKey);
    if (oldHostID.empty() || !names.isDictionary() || !names.containsKey(oldHostID)) return;
    // Renaming a host to itself would copy the entry onto itself and then remove it.
    if (newHostID == oldHostID) return;
    if (newHostID) names.setObjectForKey(names[oldHostID], *newHostID);
    names.removeObjectForKey(oldHostID);
    // The edits above were made on the local dictionary, so they last only once it is stored
    // again.
    domain->setObjectForKey(names, kHostPlaylistNamesKey);
}

bool KRXSettingsFacade::addSiteIsEnabled() {
    auto domain = mainDomain();
    pf::Value settings = domain->objectForKey(kAddSiteKey);
    if (!settings.isDictionary()) {
        // A read that also writes: when the value is missing or not a dictionary, the key is set
        // to null, so a value of the wrong type does not stay behind.
        domain->setObjectForKey(pf::Value(), kAddSiteKey);
        return false;
    }
    // The type is checked first, so an entry that is missing or is, say, a string counts as off
    // instead of being converted.
    return settings["EnableAddSite"].isNumber() && settings["EnableAddSite"].boolValue();
}

std::optional<pf::Value> KRXSettingsFacade::addSiteDeviceAuthorizations() {
    auto domain = mainDomain();
    pf::Value settings = domain->objectForKey(kAddSiteKey);
    if (!settings.isDictionary()) {
        domain->setObjectForKey(pf::Value(), kAddSiteKey);
        return std::nullopt;
    }
    // A reference into the local settings value. The return builds a separate value from it, so
    // the caller's result does not depend on that local.
    const pf::Value& authorizations = settings["DeviceAuthorizations"];
    if (!authorizations.isArray()) return std::nullopt;
    return authorizations;
}

// MARK: Utilities

bool hardwareModelMatches(const std::string& prefix) {
    std::string model = KRXDevice::hardwareModel();
    if (!model.starts_with(prefix)) return false;
    if (prefix == kKRXSpecialBoardModel) return !model.starts_with(std::string(kKRXSpecialBoardModel) + "i");
    return true;
}
