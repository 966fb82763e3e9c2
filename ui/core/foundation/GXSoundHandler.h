#pragma once

#include "ui/core/foundation/GXSingleton.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

// Interface sounds by number: short feedback for choosing, leaving, moving the focus, reaching a
// limit, typing and the screen reader's wrap-around. Each number maps to a sound file of the
// application's resources ("Selection", "Exit", "SelectionChange", "Limit", …, type "aif"),
// made into a system sound on first use. Nothing plays while the user has switched interface
// sounds off ("PlayDorvaneSounds" of "com.zelto.soundpref") or a full-screen player suppresses
// them.
class GXSoundHandler final : public GXSingleton<GXSoundHandler> {
public:
    static constexpr int32_t kSoundCount = 25;
    static constexpr const char* kPreferenceDomain = "com.zelto.soundpref";
    static constexpr const char* kPreferenceKey = "PlayDorvaneSounds";

    explicit GXSoundHandler(SingletonKey);

    // 0 to 23 play their sound (0, 20 and 21 have none); 24 and anything outside are ignored.
    static void playSound(int32_t index);
    static void setSoundSuppressed(bool suppressed);
    static void reloadSoundPreference();

    // The file name of an index, "" for none.
    static const char* soundFileNameForIndex(int32_t index);

    // Test hook: told, on the playing thread, of every sound handed to the audio output, by
    // index. Null removes it.
    static void setPlayObserver(std::function<void(int32_t index)> observer);

    // Test hook: lets go of every sound made so far; the next use of an index looks for its file
    // again.
    void _disposeSounds();

    bool _allowedToPlaySound() const;
    // 0 when the sound cannot be made; a missing file is tried again next time.
    uint32_t _actionIDForAlertSound(int32_t index);
    void _playSound(int32_t index);
    void _setSoundSuppressed(bool suppressed);
    void _reloadSoundPreference();

private:
    ~GXSoundHandler() override;

    std::atomic<bool> _isSoundPrefEnabled{true};
    std::atomic<bool> _soundSuppressed{false};
    std::array<uint32_t, kSoundCount> _soundIDs{};
    // Guards the creation of each slot's sound, so that each is made once.
    std::mutex _lock;
};
