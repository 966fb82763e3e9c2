#include "ui/core/foundation/GXSoundHandler.h"

#include "platform/foundation/Bundle.h"
#include "platform/media/AudioServices.h"
#include "platform/prefs/PreferenceStore.h"
#include "ui/core/foundation/BundleGXAdditions.h"

namespace {

constexpr const char* kSoundFiles[GXSoundHandler::kSoundCount] = {
    "",                        // 0
    "Selection",               // 1: an item is chosen
    "Exit",                    // 2: a screen is left
    "Selection",               // 3
    "Selection",               // 4
    "Selection",               // 5
    "Selection",               // 6
    "Selection",               // 7
    "Selection",               // 8
    "Selection",               // 9: an appliance cannot be opened
    "Selection",               // 10
    "Selection",               // 11
    "SelectionChange",         // 12: the text cursor moves
    "Selection",               // 13
    "Selection",               // 14
    "SelectionChange",         // 15: the focus moves
    "Limit",                   // 16: an action is refused
    "Limit",                   // 17: the focus cannot move further
    "Limit",                   // 18: nothing handles a press
    "Selection",               // 19
    "",                        // 20
    "",                        // 21
    "SaylineWrappedForward",   // 22
    "SaylineWrappedBackward",  // 23
    "",                        // 24: never played
};

}  // namespace

GXSoundHandler::GXSoundHandler(SingletonKey) { _reloadSoundPreference(); }

GXSoundHandler::~GXSoundHandler() { _disposeSounds(); }

void GXSoundHandler::_disposeSounds() {
    std::lock_guard lock(_lock);
    for (uint32_t& id : _soundIDs) {
        pf::AudioServices::disposeSystemSoundID(id);
        id = 0;
    }
}

const char* GXSoundHandler::soundFileNameForIndex(int32_t index) {
    if (index < 0 || index >= kSoundCount) return "";
    return kSoundFiles[index];
}

void GXSoundHandler::playSound(int32_t index) {
    if (index < 0 || index >= kSoundCount - 1) return;
    sharedInstance()->_playSound(index);
}

void GXSoundHandler::setSoundSuppressed(bool suppressed) { sharedInstance()->_setSoundSuppressed(suppressed); }

void GXSoundHandler::reloadSoundPreference() { sharedInstance()->_reloadSoundPreference(); }

bool GXSoundHandler::_allowedToPlaySound() const { return _isSoundPrefEnabled && !_soundSuppressed; }

uint32_t GXSoundHandler::_actionIDForAlertSound(int32_t index) {
    if (index < 0 || index >= kSoundCount) return 0;
    std::lock_guard lock(_lock);
    if (_soundIDs[size_t(index)] != 0) return _soundIDs[size_t(index)];
    std::string name = kSoundFiles[index];
    if (name.empty()) return 0;
    std::string path = primaryResourceBundle()->pathForResourceOfType(name, "aif");
    if (path.empty()) return 0;
    uint32_t id = pf::AudioServices::createSystemSoundID(path);
    _soundIDs[size_t(index)] = id;
    return id;
}

namespace {

std::mutex& playObserverLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::function<void(int32_t)>& playObserver() {
    static auto* observer = new std::function<void(int32_t)>;
    return *observer;
}

}  // namespace

void GXSoundHandler::setPlayObserver(std::function<void(int32_t index)> observer) {
    std::lock_guard lock(playObserverLock());
    playObserver() = std::move(observer);
}

void GXSoundHandler::_playSound(int32_t index) {
    if (!_allowedToPlaySound()) return;
    uint32_t id = _actionIDForAlertSound(index);
    if (id == 0) return;
    std::function<void(int32_t)> observer;
    {
        std::lock_guard lock(playObserverLock());
        observer = playObserver();
    }
    if (observer) observer(index);
    pf::AudioServices::playSystemSound(id);
}

void GXSoundHandler::_setSoundSuppressed(bool suppressed) { _soundSuppressed = suppressed; }

void GXSoundHandler::_reloadSoundPreference() {
    auto store = pf::PreferenceStore::sharedInstance();
    // Re-read what the settings wrote; on failure the values already in memory still answer.
    (void)store->appSynchronize(kPreferenceDomain);
    pf::Value enabled = store->copyAppValue(kPreferenceKey, kPreferenceDomain);
    _isSoundPrefEnabled = enabled.isNumber() ? enabled.boolValue() : true;
}
