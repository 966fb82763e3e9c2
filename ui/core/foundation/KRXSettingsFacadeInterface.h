#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// Posted by the facade (sender: the facade) when a subtitle setting, or the preference for video
// descriptions, changed. Declared here, beside what the players read of the facade, because the
// players follow them and see only this header.
inline constexpr const char* KRXSettingsFacadeSubtitleSettingsChangedNotification =
    "KRXSettingsFacadeSubtitleSettingsChangedNotification";
inline constexpr const char* KRXSettingsFacadeVideoDescriptionsChangedNotification =
    "KRXSettingsFacadeVideoDescriptionsChangedNotification";

// What the UI framework asks of the settings facade. The facade implements it and installs
// itself with setShared() when it is created; the framework, which sits below the settings
// store, only sees this interface.
class KRXSettingsFacadeInterface {
public:
    virtual ~KRXSettingsFacadeInterface() = default;

    // "1080" or "720": the key under which resource dictionaries hold this display's entry.
    virtual std::string resourceDisplayHeight() = 0;
    // Writes "PlayDorvaneSounds" of "com.zelto.soundpref", then asks the sound handler to
    // read it again.
    virtual void setUISoundsEnabled(bool enabled) = 0;
    virtual bool runningAnInternalBuild() = 0;
    // Players read these; the facade answers the stored values.
    virtual float musicVolume() { return 1.0f; }
    virtual bool musicVolumeControlEnabled() { return true; }
    virtual void saveMusicVolume(float volume) { (void)volume; }
    virtual bool screenSaverAllowedOverMusic() { return false; }
    // 0 Dolby Digital off, 1 on, 2 automatic; the output quality code.
    virtual int64_t audioFormatSetting() { return 2; }
    virtual int64_t audioOutputQuality() { return 0; }
    // Music levelled to its tracks' normalised gain.
    virtual bool musicUseSoundCheck() { return false; }
    // The keyboard languages the user can switch between, and whether one is switched on;
    // none known means a single language.
    virtual std::optional<pf::Value> keyboardLanguageKeys() { return std::nullopt; }
    virtual bool keyboardLanguageEnabled(const std::string& languageKey) {
        (void)languageKey;
        return false;
    }
    // The setting key of the keyboard language used last; none when unset.
    virtual std::optional<std::string> lastUsedKeyboardLanguage() { return std::nullopt; }
    virtual void setLastUsedKeyboardLanguage(const std::optional<std::string>& languageKey) { (void)languageKey; }
    // Subtitles as the players' switch for closed captions and SDH sees them. Render modes: 0
    // forced only, 1 automatic, 2 always on. Without a facade: automatic, no SDH preference, and
    // changes go nowhere.
    virtual int64_t subtitleRenderMode() { return 1; }
    virtual void setSubtitleRenderMode(int64_t mode) { (void)mode; }
    virtual bool preferSDHOverRegularSubtitles() { return false; }
    virtual void setPreferSDHOverRegularSubtitles(bool prefer) { (void)prefer; }
    // The languages the user chose for subtitles and for audio (a language code); none when
    // unset, and without a facade. None clears it.
    virtual std::optional<std::string> defaultSubtitleLanguage() { return std::nullopt; }
    virtual void setDefaultSubtitleLanguage(const std::optional<std::string>& code) { (void)code; }
    virtual std::optional<std::string> defaultAudioLanguage() { return std::nullopt; }
    // Whether the user prefers described video; setting it posts
    // KRXSettingsFacadeVideoDescriptionsChangedNotification. Without a facade: no, and changes go
    // nowhere.
    virtual bool preferVideoDescriptions() { return false; }
    virtual void setPreferVideoDescriptions(bool prefer) { (void)prefer; }
    // The slideshow theme the user chose; empty when unset.
    virtual std::string ostrelSlideshowStyle() { return {}; }

    // The installed facade, or null before the settings store exists. Not owned: the facade is
    // a singleton that lives until exit.
    static KRXSettingsFacadeInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXSettingsFacadeInterface* facade) {
        sharedSlot().store(facade, std::memory_order_release);
    }

private:
    static std::atomic<KRXSettingsFacadeInterface*>& sharedSlot() {
        static std::atomic<KRXSettingsFacadeInterface*> slot{nullptr};
        return slot;
    }
};
