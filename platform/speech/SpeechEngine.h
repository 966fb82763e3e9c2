#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/speech/SpeechUtterance.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pf {

class SpeechAudioSink;

// What turns utterances into samples. Each engine owns one thread, "PFSpeechEngine", that
// renders one utterance at a time and reports each accepted utterance's end exactly once.
// Engines live until the process ends; the one in use is chosen once per process by
// $VIMMERA_SPEECH ("espeak", the default; "fake"; "off") unless a test chose one.
class SpeechEngine : public Object {
public:
    enum class Backend { Espeak, Fake, Off };

    // The chosen engine, or null when speech is off.
    static Ref<SpeechEngine> shared();
    // Replaces the choice for the rest of the process (std::nullopt: the variable's choice).
    static void setBackendForTesting(std::optional<Backend> backend);

    // (finished, error), on the engine thread.
    using Completion = std::function<void(bool finished, const Ref<Error>& error)>;

    // One accepted utterance, as its speaker holds it.
    class Request {
    public:
        bool stopRequested() const { return _stop.load(); }

    private:
        friend class SpeechEngine;
        SpeechUtterance _utterance;
        Ref<SpeechAudioSink> _sink;
        Completion _completion;
        std::atomic<bool> _stop{false};
    };

    // Waits (at most `seconds`) for the engine thread to have started; whether it can speak.
    bool waitUntilStarted(double seconds);
    bool isAvailable();

    // Checks and queues an utterance; every utterance queued or being spoken is stopped first.
    // Null with an error when nothing will be spoken (then no completion follows).
    std::shared_ptr<Request> startUtterance(SpeechUtterance utterance, Ref<SpeechAudioSink> sink,
                                            Completion completion, Ref<Error>* error);
    void stopRequest(const std::shared_ptr<Request>& request);
    // Whether the caller runs on this engine's thread.
    bool isEngineThread() const;
    // Waits (at most `realSeconds` of real time) until the engine has done all it can do at the
    // clock's present time: nothing queued, and nothing being spoken unless it waits for a later
    // time; a spoken utterance's completion has then run. A run on a manual clock calls this after
    // each step, so that what an utterance's end sets off is not left behind the clock.
    bool waitUntilCaughtUp(double realSeconds);

protected:
    SpeechEngine();
    ~SpeechEngine() override;
    // Starts the engine thread; called once by the concrete engine's constructor.
    void startThread();

    struct Outcome {
        bool finished = false;
        Ref<Error> error;
    };
    // On the engine thread, before anything else: whether the engine can speak.
    virtual bool load() = 0;
    // On the caller's thread: refuses an utterance (with an error) or fills its voice.
    [[nodiscard]] virtual bool acceptUtterance(SpeechUtterance& utterance, Ref<Error>* error) = 0;
    // On the engine thread: speaks one utterance to its end, its failure or its stop.
    virtual Outcome render(const SpeechUtterance& utterance, SpeechAudioSink& sink, const Request& request) = 0;
    // Any thread, with the engine's lock held: a stop was asked of the utterance being rendered.
    virtual void interruptRendering() {}
    // With the engine's lock held: whether the utterance being rendered waits for a later time.
    virtual bool renderWaitsForLaterTime() const { return false; }
    // On the engine thread, from a render that has begun to wait for a later time: wakes a caller
    // of waitUntilCaughtUp to look again.
    void renderBeganToWait();

private:
    void run();
    void stopLocked(Request& request);

    std::mutex _mutex;
    std::condition_variable _changed;
    bool _started = false;
    bool _available = false;
    std::deque<std::shared_ptr<Request>> _queue;
    std::shared_ptr<Request> _current;
    // From taking a request up until its completion has returned.
    bool _inFlight = false;
    std::atomic<const void*> _threadIdentity{nullptr};
};

}  // namespace pf
