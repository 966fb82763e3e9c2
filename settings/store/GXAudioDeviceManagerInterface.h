#pragma once

#include <atomic>
#include <cstdint>

// The audio device manager as the shell's start-up, the settings and the player see it: the
// audio set-up at start, the preferred audio format and the output quality the user chose.
// GXAudioDeviceManager implements it and installs itself with setShared(); until then the
// start-up step that needs it is logged and skipped and the values are only stored.
class GXAudioDeviceManagerInterface {
public:
    virtual ~GXAudioDeviceManagerInterface() = default;

    virtual void initializeAudio() = 0;
    virtual void setPreferredAudioFormat(int64_t format) = 0;
    virtual void setAudioOutputQuality(int64_t quality) = 0;
    // Keeps the audio output running between items, so speakers do not drop the stream.
    virtual void setConstantAudioOutputEnabled(bool enabled) {}
    // The format the player should ask of the output: 0 decoded, 1 AC-3 passed through.
    virtual int32_t preferredAudioFormat() { return 0; }

    // Not owned.
    static GXAudioDeviceManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXAudioDeviceManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

private:
    static std::atomic<GXAudioDeviceManagerInterface*>& sharedSlot() {
        static std::atomic<GXAudioDeviceManagerInterface*> slot{nullptr};
        return slot;
    }
};
