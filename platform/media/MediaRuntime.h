#pragma once

#include <functional>
#include <string>

typedef struct _GMainContext GMainContext;
typedef struct _GstElement GstElement;

namespace pf {

// What every GStreamer user of the box shares: one gst_init, one GLib thread whose main context
// runs every bus watch and pipeline callback (the "audio thread"), and the choice of sinks.
//
// The audio output is the machine's audio device; when there is none (no sound server's socket,
// no playback device: one line at level 5 says sound is off), or when VIMMERA_TEST is
// set (tests must make no noise and need no device), a null sink takes the samples.
// VIMMERA_AUDIO_SINK names a GStreamer sink element to use instead.
class MediaRuntime {
public:
    static MediaRuntime& shared();

    GMainContext* context() const { return _context; }
    // Runs `work` on the audio thread, at once when called from it.
    void invoke(std::function<void()> work);

    const std::string& audioSinkName() const { return _audioSinkName; }
    // A new audio sink element of the chosen kind; `realTime` keeps a null sink at playback
    // speed (a player's clock), otherwise it swallows samples as fast as they come.
    GstElement* makeAudioSink(bool realTime) const;
    // Whether the chosen audio output takes AC-3 without decoding it.
    bool audioSinkAcceptsAC3() const { return _acceptsAC3; }

private:
    MediaRuntime();
    static std::string chooseAudioSink();

    std::string _audioSinkName;
    bool _acceptsAC3 = false;
    GMainContext* _context = nullptr;
};

}  // namespace pf
