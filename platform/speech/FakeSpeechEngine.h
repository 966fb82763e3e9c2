#pragma once

#include "platform/foundation/Clock.h"
#include "platform/speech/SpeechEngine.h"

#include <optional>
#include <vector>

namespace pf {

// An engine without audio for tests of the layer's users: an utterance "plays" for 0.06 s per
// character other than blanks, divided by its rate, plus its pauses, on pf::Clock (a manual
// clock drives it). It records what it was asked to speak and fails when told to.
class FakeSpeechEngine final : public SpeechEngine {
public:
    static Ref<FakeSpeechEngine> sharedInstance();
    // The engine once something has made it, else null (asking makes nothing).
    static FakeSpeechEngine* existingInstance();

    static double secondsOfUtterance(const SpeechUtterance& utterance);

    // Each accepted utterance, oldest first.
    std::vector<SpeechUtterance> utterances() const;
    // The next start is refused with this code of the speech error domain.
    void failNextStart(int64_t code);
    // The next accepted utterance ends at once, not finished, with an output error.
    void failNextOutput();
    // Forgets the records and the scripted failures.
    void reset();

private:
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    FakeSpeechEngine() = default;
    ~FakeSpeechEngine() override = default;

    bool load() override { return true; }
    bool acceptUtterance(SpeechUtterance& utterance, Ref<Error>* error) override;
    Outcome render(const SpeechUtterance& utterance, SpeechAudioSink& sink, const Request& request) override;
    void interruptRendering() override;
    bool renderWaitsForLaterTime() const override;

    mutable std::mutex _recordMutex;
    std::vector<SpeechUtterance> _utterances;
    std::optional<int64_t> _failNextStart;
    bool _failNextOutput = false;
    std::optional<double> _renderDeadline;

    ClockCondition _playing;
};

}  // namespace pf
