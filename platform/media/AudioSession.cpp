/*
 * Holds the app-wide audio settings and tells interested code when they change. Questions about
 * the output are answered from a test value first, then the sound server, then the local GStreamer
 * sink. AC-3 changes go through changeOutput(), which reports them as a change of the
 * "audioFormats" key, while levelling and quality switches post one shared settings notification.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/LoudnessMediaKind.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/SystemAudioController.h"

#include <gst/gst.h>

namespace pf {

Ref<AudioSession> AudioSession::sharedInstance() {
    static AudioSession* session = make<AudioSession>().leakRef();  // lives until exit
    return Ref<AudioSession>(session);
}

AudioSession::AudioSession() = default;
AudioSession::~AudioSession() = default;

bool AudioSession::setCategoryError(const std::string& category, Ref<Error>* error) {
    // An unknown name leaves the previous category in force.
    if (category != kAudioSessionCategoryPlayback && category != kAudioSessionCategoryAmbient) {
        setError(error, Error::withDescription(kAudioSessionErrorDomain, kAudioSessionErrorUnknownCategory,
                                               "There is no audio category \"" + category + "\"."));
        return false;
    }
    _category = category;
    return true;
}

bool AudioSession::setActiveError(bool active, Ref<Error>*) {
    _active = active;
    return true;
}

bool AudioSession::outputAcceptsAC3() const {
    // -1 means no test value is set; 0 and 1 force a no or a yes. The sound server's answer comes
    // next, a no included, and the GStreamer sink is asked only when the server gives none.
    if (_outputAcceptsAC3 >= 0) return _outputAcceptsAC3 == 1;
    if (auto sound = SystemAudioController::shared()->outputAcceptsAC3()) return *sound;
    return MediaRuntime::shared().audioSinkAcceptsAC3();
}

bool AudioSession::offersAC3() const {
    return outputAcceptsAC3() && _ac3Enabled;
}

Value AudioSession::audioFormats() const {
    Value formats = Value::array({"lpcm"});
    if (offersAC3()) formats.append("cac3");
    return formats;
}

void AudioSession::setAC3Enabled(bool enabled) {
    changeOutput([&] { _ac3Enabled = enabled; });
}

void AudioSession::setOutputAcceptsAC3ForTesting(std::optional<bool> accepts) {
    changeOutput([&] { _outputAcceptsAC3 = accepts ? int(*accepts) : -1; });
}

void AudioSession::changeOutput(const std::function<void()>& change) {
    // Observers hear only of changes of the offered formats: try the change, undo, redo observed.
    bool before = offersAC3();
    // The change can run twice, so it must assign fixed values, never toggle. With an accepting
    // output, enabling AC-3 turns lpcm into lpcm plus cac3: the trial run shows the difference,
    // both fields go back, and the change is handed to changeValueForKey. If the formats stay the
    // same, the first run simply stands.
    bool ac3 = _ac3Enabled;
    int accepts = _outputAcceptsAC3;
    change();
    bool after = offersAC3();
    if (after == before) return;
    _ac3Enabled = ac3;
    _outputAcceptsAC3 = accepts;
    changeValueForKey("audioFormats", change);
}

bool AudioSession::setForceSoundCheckError(bool force, Ref<Error>* error) {
    // Tested before the no-change check, so repeating a force already set still fails while AC-3
    // is offered. Switching the force off is never refused.
    if (force && offersAC3()) {
        setError(error, Error::withDescription(kAudioSessionErrorDomain, kAudioSessionErrorSoundCheckUnavailable,
                                               "Sound check cannot level audio that passes through undecoded."));
        return false;
    }
    if (_forceSoundCheck == force) return true;
    _forceSoundCheck = force;
    outputSettingsChanged();
    return true;
}

void AudioSession::setSoundCheckEnabled(bool enabled) {
    if (_soundCheckEnabled == enabled) return;
    _soundCheckEnabled = enabled;
    outputSettingsChanged();
}

bool AudioSession::levelsMediaKind(const std::string& kind) const {
    // Force levels every kind of media; the ordinary switch levels music only.
    return _forceSoundCheck || (_soundCheckEnabled && kind == kMediaKind_MusicValue);
}

void AudioSession::setHighQualityOutputEnabled(bool enabled) {
    if (_highQualityOutput == enabled) return;
    _highQualityOutput = enabled;
    outputSettingsChanged();
}

void AudioSession::outputSettingsChanged() {
    NotificationCenter::defaultCenter()->postNotificationNameObject(kAudioSessionOutputSettingsChangedNotification, this);
}

double AudioSession::outputLatency() const {
    if (_latencyForTesting >= 0) return _latencyForTesting;
    if (auto sound = SystemAudioController::shared()->outputLatency()) return *sound;
    const std::string& sink = MediaRuntime::shared().audioSinkName();
    if (sink == "fakesink") return 0;
    // This element is made only to read its buffer setting and is never started.
    GstElement* probe = gst_element_factory_make(sink.c_str(), nullptr);
    if (!probe) return 0;
    gint64 bufferTime = 0;
    // A sink without this property counts as zero latency. The value is in microseconds, so 200000
    // gives 0.2 seconds.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(probe), "buffer-time"))
        g_object_get(probe, "buffer-time", &bufferTime, nullptr);
    gst_object_unref(probe);
    return double(bufferTime) / 1e6;
}

void AudioSession::mediaServicesWereReset() {
    // Cleared before the post, so an observer that asks during it finds the session inactive.
    _active = false;
    NotificationCenter::defaultCenter()->postNotificationNameObject(kAudioSessionMediaServicesWereResetNotification, this);
}

Value AudioSession::valueForKey(const std::string& key) const {
    // The format list is computed on demand rather than stored, so key lookups for it are answered
    // here.
    if (key == "audioFormats") return audioFormats();
    return KeyValueObserving::valueForKey(key);
}

}  // namespace pf
