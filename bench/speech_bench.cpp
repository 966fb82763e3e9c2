// The speech layer: from a start to the first sample at the sink for a 60-character text, against
// calling espeak-ng directly on the same markup with a callback that drops the samples.
#include "bench/Compare.h"
#include "platform/speech/EspeakSpeechEngine.h"
#include "platform/speech/SpeechAudioSink.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/SpeechText.h"

#include <espeak-ng/speak_lib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

// Notes when the first sample of an utterance arrived, and takes the rest without keeping it.
class FirstSampleSink final : public pf::SpeechAudioSink {
public:
    using Moment = std::chrono::steady_clock::time_point;
    void arm() {
        std::lock_guard lock(_mutex);
        _arrived.reset();
    }
    Moment waitForFirstSample() {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _arrived.has_value(); });
        return *_arrived;
    }

private:
    bool doBegin(int, pf::Ref<pf::Error>*) override { return true; }
    bool doWrite(const int16_t*, size_t count, pf::Ref<pf::Error>*) override {
        if (count == 0) return true;
        auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(_mutex);
        if (!_arrived) _arrived = now;
        _changed.notify_all();
        return true;
    }
    bool doFinish(pf::Ref<pf::Error>*) override { return true; }
    void doCancel() override {}

    std::mutex _mutex;
    std::condition_variable _changed;
    std::optional<Moment> _arrived;
};

std::optional<std::chrono::steady_clock::time_point> gReferenceFirstSample;

// Notes the first block of samples and aborts, as a caller timing the first sample would.
int dropSamples(short*, int count, espeak_EVENT*) {
    if (count <= 0) return 0;
    if (!gReferenceFirstSample) gReferenceFirstSample = std::chrono::steady_clock::now();
    return 1;
}

const std::string kText = "Settings, General, Accessibility, reader on, speaking rate 3";  // 60 characters

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Only start to first sample is timed: the stop that ends each of our rounds is not part of it.
void BM_StartToFirstSampleAgainstEspeakSynth(benchmark::State& state) {
    pf::SpeechEngine::setBackendForTesting(pf::SpeechEngine::Backend::Espeak);
    pf::Ref<pf::Error> error;
    auto synthesizer = pf::SpeechSynthesizer::create(&error);
    if (!synthesizer) {
        state.SkipWithError("espeak-ng cannot start");
        return;
    }
    auto sink = pf::make<FirstSampleSink>();
    synthesizer->setAudioSink(sink);
    const std::string markup = pf::SpeechText::fromCommandText(kText).markup();
    auto ours = [&]() -> double {
        sink->arm();
        auto start = std::chrono::steady_clock::now();
        if (!synthesizer->startSpeakingString(kText, std::nullopt, nullptr)) return 0;
        auto first = sink->waitForFirstSample();
        (void)synthesizer->stopSpeaking(true, nullptr);
        return secondsBetween(start, first);
    };
    auto reference = [&]() -> double {
        // The engine thread is idle between our rounds, so espeak-ng is free to call here.
        gReferenceFirstSample.reset();
        espeak_SetSynthCallback(dropSamples);
        auto start = std::chrono::steady_clock::now();
        espeak_Synth(markup.c_str(), markup.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakSSML,
                     nullptr, nullptr);
        return gReferenceFirstSample ? secondsBetween(start, *gReferenceFirstSample) : 0;
    };
    vbench::compareMeasuredRounds(state, ours, reference, 1.5);
}
BENCHMARK(BM_StartToFirstSampleAgainstEspeakSynth)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
