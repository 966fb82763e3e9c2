#include "platform/speech/SpeechSynthesizer.h"

#include "platform/services/KRXLog.h"
#include "platform/speech/SharedSpeechAudioSink.h"
#include "platform/speech/SpeechAudioSink.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechLanguage.h"
#include "platform/speech/SpeechSynthesizerDelegate.h"

#include <chrono>

namespace pf {

namespace {

// How long creation waits for the engine thread, and a waiting stop for its finish.
constexpr double kEngineStartSeconds = 5.0;
constexpr double kStopWaitSeconds = 5.0;

}  // namespace

bool SpeechSynthesizer::isAvailable() {
    Ref<SpeechEngine> engine = SpeechEngine::shared();
    return engine && engine->waitUntilStarted(kEngineStartSeconds);
}

Ref<SpeechSynthesizer> SpeechSynthesizer::create(Ref<Error>* error) {
    Ref<SpeechEngine> engine = SpeechEngine::shared();
    if (!engine || !engine->waitUntilStarted(kEngineStartSeconds)) {
        _KRXLog(2, kPFSpeechLog, "No speech synthesizer (error %d)", int(kPFSpeechErrorEngineUnavailable));
        setError(error, speechError(kPFSpeechErrorEngineUnavailable, "The speech engine is not available."));
        return nullptr;
    }
    return make<SpeechSynthesizer>(std::move(engine));
}

SpeechSynthesizer::SpeechSynthesizer(Ref<SpeechEngine> engine) : _engine(std::move(engine)) {}

SpeechSynthesizer::~SpeechSynthesizer() {
    // Nobody is left to tell; the utterance must not go on speaking for nobody.
    _engine->stopRequest(_request);
}

void SpeechSynthesizer::setDelegate(IWeak<SpeechSynthesizerDelegate> delegate) {
    std::lock_guard lock(_mutex);
    _delegate = std::move(delegate);
}

bool SpeechSynthesizer::startSpeakingString(const std::string& text, std::optional<std::string> languageCode,
                                            Ref<Error>* error) {
    if (text.size() > kLongestText) {
        _KRXLog(3, kPFSpeechLog, "Text of %d bytes refused (error %d)", int(text.size()), int(kPFSpeechErrorTextTooLong));
        setError(error, speechError(kPFSpeechErrorTextTooLong, "The text is too long to be spoken."));
        return false;
    }
    if (languageCode && !isWellFormedSpeechLanguageCode(*languageCode)) {
        _KRXLog(3, kPFSpeechLog, "Malformed language code of %d bytes (error %d)", int(languageCode->size()),
                int(kPFSpeechErrorLanguage));
        setError(error, speechError(kPFSpeechErrorLanguage, "The language code is not valid."));
        return false;
    }
    std::unique_lock lock(_mutex);
    if (_speaking) {
        setError(error, speechError(kPFSpeechErrorBusy, "The synthesizer is already speaking."));
        return false;
    }
    SpeechUtterance utterance;
    utterance.text = SpeechText::fromCommandText(text);
    utterance.language = std::move(languageCode);
    utterance.rate = _rate;
    utterance.pitch = _pitch;
    utterance.volume = _volume;
    Ref<SpeechAudioSink> sink = _sink ? _sink : Ref<SpeechAudioSink>(SharedSpeechAudioSink::sharedInstance());
    uint64_t serial = _serial + 1;
    // The engine keeps the synthesizer only weakly: a synthesizer that goes stops its utterance.
    Weak<SpeechSynthesizer> weakThis(this);
    auto request = _engine->startUtterance(
        std::move(utterance), std::move(sink),
        [weakThis, serial](bool finished, const Ref<Error>& outcome) {
            if (Ref<SpeechSynthesizer> self = weakThis.strongRef()) self->utteranceDidEnd(serial, finished, outcome);
        },
        error);
    if (!request) return false;
    _serial = serial;
    _request = std::move(request);
    _speaking = true;
    return true;
}

void SpeechSynthesizer::utteranceDidEnd(uint64_t serial, bool finished, const Ref<Error>& error) {
    IRef<SpeechSynthesizerDelegate> delegate;
    {
        std::lock_guard lock(_mutex);
        if (serial == _serial) {
            _speaking = false;
            _request = nullptr;
        }
        delegate = _delegate.strongRef();
    }
    if (delegate) delegate->speechSynthesizerDidFinishSpeaking(*this, finished, error);
    std::lock_guard lock(_mutex);
    _deliveredSerial = std::max(_deliveredSerial, serial);
    _delivered.notify_all();
}

bool SpeechSynthesizer::stopSpeaking(bool waitUntilStopped, Ref<Error>* error) {
    std::unique_lock lock(_mutex);
    uint64_t serial = _serial;
    if (_deliveredSerial >= serial) return true;
    _engine->stopRequest(_request);
    // The delegate may stop from its own finish; the engine thread cannot wait for itself.
    if (!waitUntilStopped || _engine->isEngineThread()) return true;
    bool delivered = _delivered.wait_for(lock, std::chrono::duration<double>(kStopWaitSeconds),
                                         [&] { return _deliveredSerial >= serial; });
    if (!delivered) {
        _KRXLog(2, kPFSpeechLog, "Stop not confirmed within %d s (error %d)", int(kStopWaitSeconds),
                int(kPFSpeechErrorOutputFailed));
        setError(error, speechError(kPFSpeechErrorOutputFailed, "The speech did not stop."));
    }
    return delivered;
}

bool SpeechSynthesizer::isSpeaking() const {
    std::lock_guard lock(_mutex);
    return _speaking;
}

float SpeechSynthesizer::rate() const {
    std::lock_guard lock(_mutex);
    return _rate;
}

void SpeechSynthesizer::setRate(float rate) {
    std::lock_guard lock(_mutex);
    _rate = rate;
}

float SpeechSynthesizer::pitch() const {
    std::lock_guard lock(_mutex);
    return _pitch;
}

void SpeechSynthesizer::setPitch(float pitch) {
    std::lock_guard lock(_mutex);
    _pitch = pitch;
}

float SpeechSynthesizer::volume() const {
    std::lock_guard lock(_mutex);
    return _volume;
}

void SpeechSynthesizer::setVolume(float volume) {
    std::lock_guard lock(_mutex);
    _volume = volume;
}

bool SpeechSynthesizer::usesSharedAudioSession() const {
    std::lock_guard lock(_mutex);
    return _usesSharedAudioSession;
}

void SpeechSynthesizer::setUsesSharedAudioSession(bool uses) {
    std::lock_guard lock(_mutex);
    _usesSharedAudioSession = uses;
}

bool SpeechSynthesizer::maintainPersistentConnection() const {
    std::lock_guard lock(_mutex);
    return _maintainPersistentConnection;
}

void SpeechSynthesizer::setMaintainPersistentConnection(bool maintain) {
    std::lock_guard lock(_mutex);
    _maintainPersistentConnection = maintain;
}

void SpeechSynthesizer::setAudioSink(Ref<SpeechAudioSink> sink) {
    std::lock_guard lock(_mutex);
    _sink = std::move(sink);
}

}  // namespace pf
