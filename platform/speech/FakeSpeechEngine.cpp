/*
 * Pretends to speak by waiting on pf::Clock, without writing a sample to the sink. On the caller's
 * thread acceptUtterance() records the utterance and stamps its acceptance time; on the engine
 * thread render() waits until that time plus the computed length, or until a stop. _recordMutex
 * guards the records, the scripted failures and the published deadline, while the wait itself uses
 * the mutex of _playing.
 */
#include "platform/speech/FakeSpeechEngine.h"

#include "platform/speech/SpeechError.h"

#include <algorithm>
#include <atomic>

namespace pf {

namespace {

constexpr double kSecondsPerCharacter = 0.06;

bool isBlank(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0; }

// Characters counted as code points.
size_t nonBlankCharacters(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        uint32_t lead = byte;
        // U+00A0 is the byte pair C2 A0; other multi-byte characters count by their lead byte
        // alone. The bytes 61 C2 A0 C3 A9 therefore give 2.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) lead = 0xA0;
        if (!isBlank(lead)) ++count;
    }
    return count;
}

}  // namespace

namespace {
std::atomic<FakeSpeechEngine*> gExisting{nullptr};
}  // namespace

Ref<FakeSpeechEngine> FakeSpeechEngine::sharedInstance() {
    static FakeSpeechEngine* instance = [] {
        Ref<FakeSpeechEngine> engine = make<FakeSpeechEngine>();
        // Started after make() has returned, since run() calls the virtual load() from the new
        // thread and needs the finished object.
        engine->startThread();
        FakeSpeechEngine* made = engine.leakRef();
        gExisting.store(made);
        return made;
    }();
    return Ref<FakeSpeechEngine>(instance);
}

FakeSpeechEngine* FakeSpeechEngine::existingInstance() { return gExisting.load(); }

double FakeSpeechEngine::secondsOfUtterance(const SpeechUtterance& utterance) {
    // The floor keeps a zero or negative rate out of the division. Ten counted characters at rate
    // 2 with 500 ms of pauses last 10 × 0.06 / 2 + 0.5 = 0.8 s; the rate does not shorten pauses.
    double rate = std::max(0.01, static_cast<double>(utterance.rate));
    return static_cast<double>(nonBlankCharacters(utterance.text.spokenText())) * kSecondsPerCharacter / rate +
           utterance.text.totalPauseMilliseconds() / 1000.0;
}

std::vector<SpeechUtterance> FakeSpeechEngine::utterances() const {
    std::lock_guard lock(_recordMutex);
    return _utterances;
}

void FakeSpeechEngine::failNextStart(int64_t code) {
    std::lock_guard lock(_recordMutex);
    _failNextStart = code;
}

void FakeSpeechEngine::failNextOutput() {
    std::lock_guard lock(_recordMutex);
    _failNextOutput = true;
}

void FakeSpeechEngine::reset() {
    std::lock_guard lock(_recordMutex);
    _utterances.clear();
    _failNextStart.reset();
    _failNextOutput = false;
}

bool FakeSpeechEngine::acceptUtterance(SpeechUtterance& utterance, Ref<Error>* error) {
    std::lock_guard lock(_recordMutex);
    if (_failNextStart) {
        setError(error, speechError(*_failNextStart, "The start failed as scripted."));
        _failNextStart.reset();
        return false;
    }
    utterance.voice = utterance.language.value_or("default");
    utterance.acceptedUptime = Clock::currentUptime();
    _utterances.push_back(utterance);
    return true;
}

SpeechEngine::Outcome FakeSpeechEngine::render(const SpeechUtterance& utterance, SpeechAudioSink&,
                                               const Request& request) {
    {
        std::lock_guard lock(_recordMutex);
        if (_failNextOutput) {
            _failNextOutput = false;
            return {false, speechError(kPFSpeechErrorOutputFailed,
                                                  "The output failed as scripted.")};
        }
    }
    // Counted from the start, however late this thread took the utterance up; a hair early, so
    // that a clock advanced by exactly the utterance's length in several steps reaches it.
    double deadline = utterance.acceptedUptime + secondsOfUtterance(utterance) - 1e-9;
    {
        std::lock_guard lock(_recordMutex);
        _renderDeadline = deadline;
    }
    // Called with _recordMutex released: waitUntilCaughtUp() holds the engine's lock while
    // renderWaitsForLaterTime() takes _recordMutex, so the opposite order here could deadlock. The
    // deadline is set first so that the woken caller finds it.
    renderBeganToWait();
    bool stopped;
    {
        std::unique_lock lock(_playing.mutex());
        stopped = _playing.waitUntil(lock, deadline, [&] { return request.stopRequested(); });
    }
    std::lock_guard lock(_recordMutex);
    _renderDeadline.reset();
    return {!stopped, nullptr};
}

bool FakeSpeechEngine::renderWaitsForLaterTime() const {
    std::lock_guard lock(_recordMutex);
    return _renderDeadline && *_renderDeadline > Clock::currentUptime();
}

void FakeSpeechEngine::interruptRendering() {
    // With the wait's mutex held, the signal cannot fall between render()'s check of the stop flag
    // and its sleep, where it would be lost.
    std::lock_guard lock(_playing.mutex());
    _playing.notifyAll();
}

}  // namespace pf
