/*
 * Sets up the audio session, stores the sound settings where other processes can read them, and
 * announces each change system-wide. It also publishes whether constant audio output is wanted: on
 * at start and on wake, off before sleep, and on again after a media server reset.
 * `GXInstallAudioOutput()` puts the shared objects in place, while `initializeAudio()` is a
 * separate call that applies the settings.
 */
#include "media/player/GXAudioDeviceManager.h"

#include "media/player/GXAudioOutputStartUp.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXCloudMusicIdleStopMonitor.h"
#include "platform/media/PulseAudioSystemController.h"

#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/media/AudioSession.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <mutex>

namespace {

// Delay between a media server reset and switching constant output back on.
constexpr double kServerRestartSettleSeconds = 4.0;
constexpr int64_t kAutomaticFormat = 2;

// Writes and synchronizes before returning, so callers can announce the change afterwards and
// listeners find the new value. A failure is only logged; the announcement still follows.
void writeSoundPreference(const char* key, int64_t value) {
    auto store = pf::PreferenceStore::sharedInstance();
    store->setAppValue(key, pf::Value(value), kGXSoundPreferencesDomain);
    pf::Ref<pf::Error> error;
    if (!store->appSynchronize(kGXSoundPreferencesDomain, &error))
        _KRXLog(3, kKRXSystemLog, "Could not write %@: %@", std::string(key), error ? error->description() : "");
}

void postSystemWide(const std::string& name) {
    pf::Ref<pf::Error> error;
    if (!pf::SystemNotifications::postNotificationName(name, &error))
        _KRXLog(3, kKRXSystemLog, "Failed to post %@: %@", name, error ? error->description() : "");
}

unsigned errorNumber(const pf::Ref<pf::Error>& error) { return error ? unsigned(error->code()) : 0u; }

}  // namespace

// The static is initialized once, even with concurrent first calls. The reference is allocated on
// the heap and never freed, so the raw pointer given to `setShared()` stays valid until the
// process ends.
pf::Ref<GXAudioDeviceManager> GXAudioDeviceManager::sharedInstance() {
    static pf::Ref<GXAudioDeviceManager>* instance = [] {
        auto* made = new pf::Ref<GXAudioDeviceManager>(pf::make<GXAudioDeviceManager>());
        GXAudioDeviceManagerInterface::setShared(made->get());
        return made;
    }();
    return *instance;
}

GXAudioDeviceManager::GXAudioDeviceManager() {
    auto center = pf::NotificationCenter::defaultCenter();
    using M = GXAudioDeviceManager;
    center->addObserverSelectorNameObject(this, &M::_serverDiedHandler, pf::kAudioSessionMediaServicesWereResetNotification,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &M::_deviceWillWake, kKRXPowerManagerDeviceWillWakeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &M::_deviceWillSleep, kKRXPowerManagerDeviceWillSleepNotification,
                                          nullptr);
}

GXAudioDeviceManager::~GXAudioDeviceManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Works without a settings facade too: the format is then automatic, the quality 0, which counts
// as high, and sound check is off.
void GXAudioDeviceManager::initializeAudio() {
    _initializeAudioSession();
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    setPreferredAudioFormat(settings ? settings->audioFormatSetting() : kAutomaticFormat);
    setAudioOutputQuality(settings ? settings->audioOutputQuality() : 0);
    pf::AudioSession::sharedInstance()->setSoundCheckEnabled(settings && settings->musicUseSoundCheck());
    setConstantAudioOutputEnabled(true);
}

// Stores 0, 1 or 2 and turns anything else into 2: both 3 and -1 become automatic, the latter
// because it is huge when unsigned. Both keys are written before either change is announced, so a
// listener to one never finds the other outdated.
void GXAudioDeviceManager::setPreferredAudioFormat(int64_t format) {
    // Compared unsigned, as the setting is stored: negative values count as large.
    if (uint64_t(format) > uint64_t(kAutomaticFormat)) format = kAutomaticFormat;
    writeSoundPreference("ac3-enabled", format);
    writeSoundPreference("surround_sound", format);
    postSystemWide(std::string(kGXSoundPreferencesDomain) + ".ac3-enabled.changed");
    postSystemWide(std::string(kGXSoundPreferencesDomain) + ".surround_sound.changed");
}

// Resolves the setting to 0 or 1 and never returns the automatic value. Alternate speakers force 0
// whatever the setting says. Otherwise 0 and 1 are returned as they are, and any other value asks
// the audio session.
int32_t GXAudioDeviceManager::preferredAudioFormat() {
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    if (speakers && speakers->areAlternateSpeakersSelected()) return 0;
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    const int64_t setting = settings ? settings->audioFormatSetting() : kAutomaticFormat;
    if (setting == 0 || setting == 1) return int32_t(setting);
    // Automatic: AC-3 when the output takes it undecoded.
    return pf::AudioSession::sharedInstance()->outputAcceptsAC3() ? 1 : 0;
}

// Only 1 turns high quality off, so 0, 2 or an unknown value turns it on. The choice is both
// stored for other processes and applied to this process's session.
void GXAudioDeviceManager::setAudioOutputQuality(int64_t quality) {
    const bool highQuality = quality != 1;  // 1 is the 16-bit choice
    writeSoundPreference("highQuality-enabled", highQuality ? 1 : 0);
    postSystemWide(std::string(kGXSoundPreferencesDomain) + ".highQuality-enabled.changed");
    pf::AudioSession::sharedInstance()->setHighQualityOutputEnabled(highQuality);
}

void GXAudioDeviceManager::setConstantAudioOutputEnabled(bool enabled) {
    // The state is kept with the name itself; setting it and posting are the two steps.
    pf::Ref<pf::Error> error;
    // If the state cannot be set, nothing is posted, since listeners would be woken only to read
    // the old state.
    if (!pf::SystemNotifications::setStateForName(kGXAudioStartNotification, enabled ? 1 : 0, &error)) {
        _KRXLog(3, kKRXSystemLog, "PM: Call to notify_set_state failed with error %u", errorNumber(error));
        return;
    }
    if (!pf::SystemNotifications::postNotificationName(kGXAudioStartNotification, &error))
        _KRXLog(3, kKRXSystemLog, "PM: Call to notify_post failed with error %u", errorNumber(error));
}

// Used at start and after a media server reset. Errors from either call are ignored, so the
// remaining setup always goes on.
void GXAudioDeviceManager::_initializeAudioSession() {
    auto session = pf::AudioSession::sharedInstance();
    (void)session->setActiveError(true);
    (void)session->setCategoryError(pf::kAudioSessionCategoryPlayback);
}

// The session is restored at once, but constant output waits for the delay. The device may go to
// sleep in that time, so the sleep check runs when the block fires; otherwise it would undo what
// `_deviceWillSleep()` had just switched off.
void GXAudioDeviceManager::_serverDiedHandler(pf::Notification*) {
    _KRXLog(3, kKRXSystemLog, "Media server died; setting up the audio session again");
    _initializeAudioSession();
    pf::Weak<GXAudioDeviceManager> weakThis(this);
    pf::DispatchQueue::main()->after(kServerRestartSettleSeconds, [weakThis] {
        auto manager = weakThis.strongRef();
        if (manager && !KRXPowerManager::isDeviceAsleep()) manager->setConstantAudioOutputEnabled(true);
    });
}

void GXAudioDeviceManager::_deviceWillWake(pf::Notification*) { setConstantAudioOutputEnabled(true); }

void GXAudioDeviceManager::_deviceWillSleep(pf::Notification*) { setConstantAudioOutputEnabled(false); }

// The system audio controller is installed first, so anything that looks up the shared one during
// the later steps gets this one. The device manager is fetched only for the effect of creating it,
// which registers its sleep, wake and reset observers.
void GXInstallAudioOutput() {
    pf::SystemAudioController::setShared(pf::make<pf::PulseAudioSystemController>());
    (void)GXAudioDeviceManager::sharedInstance();
    (void)KRXCloudMusicIdleStopMonitor::sharedInstance();
    GXMediaPlayerManager::sharedInstance()->startNowPlaying();
}

