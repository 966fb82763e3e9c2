#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/speech/SpeechEngine.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pf {

class SpeechAudioSink;
class SpeechSynthesizerDelegate;

// The box's speech synthesizer. Usable from any one thread at a time; nothing here waits for
// speech but a stop that is asked to. Each successful start is followed by exactly one finish,
// told to the delegate on the engine's thread. Settings apply from the next start.
class SpeechSynthesizer final : public Object {
public:
    static constexpr size_t kLongestText = 64 * 1024;

    // Whether the engine can be loaded; tried once per process.
    static bool isAvailable();
    // Null with an error when the engine is unavailable or did not start within 5 s.
    static Ref<SpeechSynthesizer> create(Ref<Error>* error);

    void setDelegate(IWeak<SpeechSynthesizerDelegate> delegate);

    // Returns at once. False with an error when nothing will be spoken (no finish follows): the
    // text is too long, the language code is malformed or has no voice, this synthesizer is
    // already speaking, or the engine refused. A start stops what another synthesizer says.
    [[nodiscard]] bool startSpeakingString(const std::string& text, std::optional<std::string> languageCode,
                                           Ref<Error>* error);
    // Stops at once; a stop with nothing spoken succeeds and delivers nothing. With the wait it
    // returns after the finish has been delivered and the queued audio dropped.
    [[nodiscard]] bool stopSpeaking(bool waitUntilStopped, Ref<Error>* error);
    // From a successful start until its finish is being delivered.
    bool isSpeaking() const;

    float rate() const;
    void setRate(float rate);
    float pitch() const;
    void setPitch(float pitch);
    float volume() const;
    void setVolume(float volume);
    // Recorded only: output always goes to the box's shared sink, and the engine stays loaded
    // while any synthesizer exists.
    bool usesSharedAudioSession() const;
    void setUsesSharedAudioSession(bool uses);
    bool maintainPersistentConnection() const;
    void setMaintainPersistentConnection(bool maintain);

    // Where the samples go; null (the default) is the box's shared sink.
    void setAudioSink(Ref<SpeechAudioSink> sink);

private:
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    explicit SpeechSynthesizer(Ref<SpeechEngine> engine);
    ~SpeechSynthesizer() override;

    void utteranceDidEnd(uint64_t serial, bool finished, const Ref<Error>& error);

    const Ref<SpeechEngine> _engine;
    mutable std::mutex _mutex;
    std::condition_variable _delivered;
    IWeak<SpeechSynthesizerDelegate> _delegate;
    Ref<SpeechAudioSink> _sink;
    float _rate = 1.0f;
    float _pitch = 1.0f;
    float _volume = 1.0f;
    bool _usesSharedAudioSession = false;
    bool _maintainPersistentConnection = false;

    // The utterance started last, while its finish is outstanding.
    std::shared_ptr<SpeechEngine::Request> _request;
    uint64_t _serial = 0;
    bool _speaking = false;
    // Serial of the last utterance whose finish has been handed over and returned.
    uint64_t _deliveredSerial = 0;
};

}  // namespace pf
