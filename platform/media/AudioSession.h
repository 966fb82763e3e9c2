#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {

inline constexpr const char* kAudioSessionCategoryPlayback = "PFAudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionCategoryAmbient = "PFAudioSessionCategoryAmbient";
// Posted on the main thread when the audio output had to be set up anew; the session is then
// inactive and its users set it up again.
inline constexpr const char* kAudioSessionMediaServicesWereResetNotification = "PFAudioSessionMediaServicesWereResetNotification";
// Posted on the main thread when the output's sample depth or its loudness levelling changed;
// what is playing follows at once.
inline constexpr const char* kAudioSessionOutputSettingsChangedNotification =
    "PFAudioSessionOutputSettingsChangedNotification";
inline constexpr const char* kAudioSessionErrorDomain = "PFAudioSessionErrorDomain";
inline constexpr int64_t kAudioSessionErrorUnknownCategory = 1;
inline constexpr int64_t kAudioSessionErrorSoundCheckUnavailable = 2;

// The box's one audio output as the players see it: its category and activation, the formats
// it takes as four-character codes ("lpcm"; "cac3" for AC-3 pass-through, offered only when
// the output takes AC-3 and it is enabled), loudness levelling, silencing and latency.
// Observable key: "audioFormats". Main-thread object.
class AudioSession final : public Object, public KeyValueObserving {
public:
    static Ref<AudioSession> sharedInstance();
    AudioSession();

    const std::string& category() const { return _category; }
    [[nodiscard]] bool setCategoryError(const std::string& category, Ref<Error>* error = nullptr);
    bool isActive() const { return _active; }
    [[nodiscard]] bool setActiveError(bool active, Ref<Error>* error = nullptr);

    Value audioFormats() const;
    // Whether the output takes AC-3 undecoded, enabled or not.
    bool outputAcceptsAC3() const;
    bool isAC3Enabled() const { return _ac3Enabled; }
    void setAC3Enabled(bool enabled);
    // Levelling works on decoded samples: refused while AC-3 passes through undecoded.
    [[nodiscard]] bool setForceSoundCheckError(bool force, Ref<Error>* error = nullptr);
    bool forcesSoundCheck() const { return _forceSoundCheck; }
    // The user's music levelling: music then plays at its track's normalised gain.
    bool isSoundCheckEnabled() const { return _soundCheckEnabled; }
    void setSoundCheckEnabled(bool enabled);
    // Whether an item of the loudness media kind `kind` is levelled now: music when the user
    // asked for it, everything while levelling is forced.
    bool levelsMediaKind(const std::string& kind) const;
    // Off, the output is given 16-bit samples; on, the best the output takes.
    bool isHighQualityOutputEnabled() const { return _highQualityOutput; }
    void setHighQualityOutputEnabled(bool enabled);
    bool isSilenced() const { return _silenced; }
    void setSilenced(bool silenced) { _silenced = silenced; }
    // Seconds between a sample entering the output and being heard.
    double outputLatency() const;

    // For the runtime: the output was lost and set up again.
    void mediaServicesWereReset();
    // For tests: whether the output takes AC-3 undecoded; nullopt returns to the sink's answer.
    void setOutputAcceptsAC3ForTesting(std::optional<bool> accepts);
    // For tests: the latency to answer in place of the sink's; negative returns to the sink's.
    void setOutputLatencyForTesting(double seconds) { _latencyForTesting = seconds; }

    Value valueForKey(const std::string& key) const override;

private:
    ~AudioSession() override;
    bool offersAC3() const;
    void changeOutput(const std::function<void()>& change);
    void outputSettingsChanged();

    std::string _category = kAudioSessionCategoryAmbient;
    bool _active = false;
    bool _ac3Enabled = false;
    int _outputAcceptsAC3 = -1;  // -1: as the sink says
    bool _forceSoundCheck = false;
    bool _soundCheckEnabled = false;
    bool _highQualityOutput = true;
    bool _silenced = false;
    double _latencyForTesting = -1;
};

}  // namespace pf
