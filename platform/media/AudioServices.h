#pragma once

#include "platform/base/Error.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace pf {

// System sounds: short interface sounds loaded once and played on demand, overlapping freely.
// A sound is named by a non-zero identifier. Files are AIFF (8- or 16-bit PCM), read and checked
// in full when the sound is created, then played through GStreamer on the audio thread.
//
// The output is the box's shared sink choice (MediaRuntime); a null sink takes the samples at
// once rather than at playback speed.
class AudioServices {
public:
    // 0 when the file cannot be read or is not a sound this layer plays (with the reason).
    static uint32_t createSystemSoundID(const std::string& path, Ref<Error>* error = nullptr);
    // Asynchronous: returns at once. Unknown identifiers are ignored.
    static void playSystemSound(uint32_t soundID);
    static void disposeSystemSoundID(uint32_t soundID);

    // Test hook: called on the audio thread when a play request has finished (played through
    // or failed), with the identifier and whether it reached its end.
    using PlaybackObserver = std::function<void(uint32_t soundID, bool finished)>;
    static void setPlaybackObserver(PlaybackObserver observer);
    // Test hook: waits until every play request made so far has finished, at most `timeout`;
    // whether none is left. A test waits so for the sounds an earlier one started, and a test
    // program for its last ones before it ends: a sound type's first play loads its GStreamer
    // plugins on the audio thread, and a library loaded while the process's exit code runs
    // starts GLib's type system over and aborts the process.
    static bool waitUntilNoPlaysForTesting(std::chrono::milliseconds timeout);
};

}  // namespace pf
