#pragma once

#include "platform/speech/SpeechEngine.h"

#include <functional>
#include <set>
#include <string>

namespace pf {

// Speech over libespeak-ng in its synchronous mode. espeak-ng keeps its state process-wide, so
// every call to it is made on the engine thread. Texts reach it as speech markup (SpeechText).
class EspeakSpeechEngine final : public SpeechEngine {
public:
    static Ref<EspeakSpeechEngine> sharedInstance();

    // The layer's scale: 1.0 is espeak-ng's own default for each.
    static int wordsPerMinuteForRate(float rate);  // 175 × rate, 80 to 450
    static int pitchParameterForPitch(float pitch); // 50 × pitch, 0 to 100
    static int volumeParameterForVolume(float volume); // 100 × volume, 0 to 200

    // The sample rate espeak_Initialize answered (0 before the engine started or when it failed).
    int sampleRate() const { return _sampleRate; }
    // Sees each markup text on the engine thread just before espeak-ng gets it.
    static void setSSMLHookForTesting(std::function<void(const std::string&)> hook);

private:
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    EspeakSpeechEngine() = default;
    ~EspeakSpeechEngine() override = default;

    bool load() override;
    bool acceptUtterance(SpeechUtterance& utterance, Ref<Error>* error) override;
    Outcome render(const SpeechUtterance& utterance, SpeechAudioSink& sink, const Request& request) override;
    static int synthCallback(short* samples, int count, void* events);
    [[nodiscard]] bool writeSilence(int milliseconds, SpeechAudioSink& sink, const Request& request, Ref<Error>* error);

    std::atomic<int> _sampleRate{0};
    // Lower-cased voice names espeak-ng finds by name: file names and voice names. Written once
    // by load(), before the engine counts as started.
    std::set<std::string> _voiceNames;

    // The utterance being synthesized, for the callback (engine thread only).
    struct Rendering {
        SpeechAudioSink* sink = nullptr;
        const Request* request = nullptr;
        Ref<Error> error;
        bool stopped = false;
    };
    Rendering* _rendering = nullptr;
    std::string _loadedVoice;  // engine thread only
};

}  // namespace pf
