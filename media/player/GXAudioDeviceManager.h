#pragma once

#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "platform/base/Object.h"

#include <cstdint>

namespace pf {
class Notification;
}

inline constexpr const char* kGXSoundPreferencesDomain = "com.zelto.preferences-sounds";
inline constexpr const char* kGXAudioStartNotification = "com.zelto.vimmera.audiostart";

// The box's audio output set-up: the shared audio session, the user's format and quality
// choices written to the system's sound preferences, the published "audio output stays on"
// state, and the recovery when the sound server restarts. One shared instance, made when first
// asked for (it then observes the session and the power manager). Main thread.
class GXAudioDeviceManager final : public pf::Object, public GXAudioDeviceManagerInterface {
public:
    static pf::Ref<GXAudioDeviceManager> sharedInstance();
    GXAudioDeviceManager();

    // At start-up: the session, the stored format and quality, the output kept on.
    void initializeAudio() override;

    // 0 off, 1 AC-3, 2 automatic; other values become 2.
    void setPreferredAudioFormat(int64_t format) override;
    // The format the player should use now.
    int32_t preferredAudioFormat() override;
    void setAudioOutputQuality(int64_t quality) override;
    void setConstantAudioOutputEnabled(bool enabled) override;

    void _initializeAudioSession();
    void _serverDiedHandler(pf::Notification* notification);
    void _deviceWillWake(pf::Notification* notification);
    void _deviceWillSleep(pf::Notification* notification);

private:
    ~GXAudioDeviceManager() override;
};
