/*
 * Chooses the process's speech engine and runs its queue. startUtterance() checks an utterance on
 * the caller's thread, stops the older ones and queues it; run(), on the engine thread, takes
 * requests in order, calls render() and then the completion. _mutex guards the queue, _current and
 * the started state, while a request's stop flag is atomic so that render() can read it without
 * the lock. _changed serves several kinds of waiter, hence notify_all().
 */
#include "platform/speech/SpeechEngine.h"

#include "platform/foundation/Thread.h"
#include "platform/services/KRXLog.h"
#include "platform/speech/EspeakSpeechEngine.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/speech/SpeechAudioSink.h"
#include "platform/speech/SpeechError.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace pf {

namespace {

std::mutex gChoiceMutex;
std::optional<SpeechEngine::Backend> gTestingBackend;

SpeechEngine::Backend backendOfEnvironment() {
    const char* named = std::getenv("VIMMERA_SPEECH");
    // Unset or empty means espeak; a name not listed here is logged and turns speech off instead
    // of falling back.
    if (!named || !*named || std::strcmp(named, "espeak") == 0) return SpeechEngine::Backend::Espeak;
    if (std::strcmp(named, "fake") == 0) return SpeechEngine::Backend::Fake;
    if (std::strcmp(named, "off") != 0) _KRXLog(2, kPFSpeechLog, "Unknown speech engine in VIMMERA_SPEECH; speech is off");
    return SpeechEngine::Backend::Off;
}

thread_local const void* tEngineOfThread = nullptr;

}  // namespace

Ref<SpeechEngine> SpeechEngine::shared() {
    static const Backend fromEnvironment = backendOfEnvironment();
    Backend backend;
    {
        std::lock_guard lock(gChoiceMutex);
        // The environment is read once, but the test choice is looked up at each call, so a change
        // takes effect with the next shared().
        backend = gTestingBackend.value_or(fromEnvironment);
    }
    switch (backend) {
    case Backend::Espeak: return EspeakSpeechEngine::sharedInstance();
    case Backend::Fake: return FakeSpeechEngine::sharedInstance();
    case Backend::Off: return nullptr;
    }
    return nullptr;
}

void SpeechEngine::setBackendForTesting(std::optional<Backend> backend) {
    std::lock_guard lock(gChoiceMutex);
    gTestingBackend = backend;
}

SpeechEngine::SpeechEngine() = default;

// Engines are never destroyed (their thread runs until exit); this only satisfies the base.
SpeechEngine::~SpeechEngine() = default;

void SpeechEngine::startThread() {
    // The body holds the engine: it lives as long as the process.
    Ref<SpeechEngine> engine(this);
    Thread::detachNewThreadWithNameBlock("PFSpeechEngine", [engine] { engine->run(); });
}

bool SpeechEngine::waitUntilStarted(double seconds) {
    std::unique_lock lock(_mutex);
    // Ends as soon as load() has returned, also when it failed; running out of time gives false as
    // well.
    _changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _started; });
    return _started && _available;
}

bool SpeechEngine::isAvailable() { return waitUntilStarted(5.0); }

bool SpeechEngine::isEngineThread() const { return tEngineOfThread == this; }

void SpeechEngine::renderBeganToWait() {
    // No state changes here, yet the lock matters: without it the signal could fall between
    // waitUntilCaughtUp()'s check and its sleep.
    std::lock_guard lock(_mutex);
    _changed.notify_all();
}

bool SpeechEngine::waitUntilCaughtUp(double realSeconds) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] {
        // _inFlight without _current means that a completion is still running, which counts as not
        // caught up.
        return _queue.empty() && (!_inFlight || (_current && renderWaitsForLaterTime()));
    });
}

std::shared_ptr<SpeechEngine::Request> SpeechEngine::startUtterance(SpeechUtterance utterance,
                                                                    Ref<SpeechAudioSink> sink,
                                                                    Completion completion, Ref<Error>* error) {
    if (!isAvailable()) {
        setError(error, speechError(kPFSpeechErrorEngineUnavailable,
                                               "The speech engine is not available."));
        return nullptr;
    }
    if (!acceptUtterance(utterance, error)) return nullptr;
    auto request = std::make_shared<Request>();
    request->_utterance = std::move(utterance);
    request->_sink = std::move(sink);
    request->_completion = std::move(completion);
    std::lock_guard lock(_mutex);
    // One voice speaks at a time: a newer utterance ends whatever an older speaker still says.
    if (_current) stopLocked(*_current);
    // Stopped requests stay in the queue so that run() still reports their end. With A being
    // spoken, B queued and C new, A is interrupted, B is skipped, and the completions run as A, B,
    // C.
    for (auto& queued : _queue) stopLocked(*queued);
    _queue.push_back(request);
    _changed.notify_all();
    return request;
}

void SpeechEngine::stopRequest(const std::shared_ptr<Request>& request) {
    if (!request) return;
    std::lock_guard lock(_mutex);
    stopLocked(*request);
}

void SpeechEngine::stopLocked(Request& request) {
    // The flag is set before the wake-ups, so that a woken render finds it; a repeated stop ends
    // here. A queued request needs just the flag, because its sink may be in use by the current
    // one.
    if (request._stop.exchange(true)) return;
    if (_current.get() != &request) return;
    request._sink->interrupt();
    interruptRendering();
}

void SpeechEngine::run() {
    tEngineOfThread = this;
    bool available = load();
    {
        std::lock_guard lock(_mutex);
        _started = true;
        _available = available;
        _changed.notify_all();
    }
    if (!available) {
        _KRXLog(2, kPFSpeechLog, "Speech engine could not be loaded (error %d)", kPFSpeechErrorEngineUnavailable);
        return;
    }
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [&] { return !_queue.empty(); });
            request = std::move(_queue.front());
            _queue.pop_front();
            _current = request;
            _inFlight = true;
        }
        // Stays not finished and without an error for a request stopped before its turn.
        Outcome outcome;
        // An utterance stopped while it waited is not spoken at all.
        if (!request->stopRequested()) outcome = render(request->_utterance, *request->_sink, *request);
        {
            std::lock_guard lock(_mutex);
            _current = nullptr;
        }
        if (outcome.error)
            _KRXLog(3, kPFSpeechLog, "Utterance of %d bytes ended with error %d", int(request->_utterance.text.spokenText().size()),
                    int(outcome.error->code()));
        // Called without the lock, so that a completion can itself start or stop utterances.
        // Moving it out frees what it captured even if the speaker keeps the request.
        Completion completion = std::move(request->_completion);
        if (completion) completion(outcome.finished, outcome.error);
        {
            std::lock_guard lock(_mutex);
            // Cleared last: an utterance queued by the completion is already in _queue, so
            // waitUntilCaughtUp() cannot return between the two.
            _inFlight = false;
            _changed.notify_all();
        }
    }
}

}  // namespace pf
