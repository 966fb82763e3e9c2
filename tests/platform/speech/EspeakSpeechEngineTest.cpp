#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/speech/EspeakSpeechEngine.h"
#include "platform/speech/NullSpeechSink.h"
#include "platform/speech/SharedSpeechAudioSink.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/WAVSpeechSink.h"
#include "tests/platform/speech/SpeechTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/PrivateSessionDaemons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using Backend = pf::SpeechEngine::Backend;

// The fields of a WAV file's canonical header.
struct WAVInfo {
    int format = 0, channels = 0, sampleRate = 0, bits = 0;
    uint32_t dataBytes = 0;
    double seconds() const { return sampleRate && channels && bits ? double(dataBytes) / (sampleRate * channels * bits / 8) : 0; }
};

WAVInfo readWAV(const std::string& path) {
    WAVInfo info;
    std::ifstream file(path, std::ios::binary);
    unsigned char header[44] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return info;
    auto little = [&](int at, int bytes) {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | header[at + i];
        return value;
    };
    if (std::string(reinterpret_cast<char*>(header), 4) != "RIFF" || std::string(reinterpret_cast<char*>(header + 8), 4) != "WAVE")
        return info;
    info.format = int(little(20, 2));
    info.channels = int(little(22, 2));
    info.sampleRate = int(little(24, 4));
    info.bits = int(little(34, 2));
    info.dataBytes = little(40, 4);
    return info;
}

// Writes into a WAV file, tells when the first samples have arrived and holds the engine at them
// until a stop interrupts it, so that what reaches the file after a stop depends on the engine
// alone, not on how soon the stopping thread was scheduled: the engine renders many times faster
// than speech plays.
class WatchedWAVSink final : public pf::SpeechAudioSink {
public:
    explicit WatchedWAVSink(std::string path) : _wav(pf::make<pf::WAVSpeechSink>(std::move(path))) {}
    bool waitForSamples(double seconds = 120) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _written > 0; });
    }
    void interrupt() override {
        std::lock_guard lock(_mutex);
        _interrupted = true;
        _changed.notify_all();
    }

private:
    bool doBegin(int rate, pf::Ref<pf::Error>* error) override { return _wav->beginUtterance(rate, error); }
    bool doWrite(const int16_t* samples, size_t count, pf::Ref<pf::Error>* error) override {
        if (!_wav->writeSamples(samples, count, error)) return false;
        std::unique_lock lock(_mutex);
        _written += count;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _interrupted; });
        return true;
    }
    bool doFinish(pf::Ref<pf::Error>* error) override { return _wav->finishUtterance(error); }
    void doCancel() override { _wav->cancelUtterance(); }

    pf::Ref<pf::WAVSpeechSink> _wav;
    std::mutex _mutex;
    std::condition_variable _changed;
    size_t _written = 0;
    bool _interrupted = false;
};

std::string manyWords() {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "word ";
    return text;
}

class EspeakSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pf::SpeechSynthesizer::isAvailable())
            GTEST_SKIP() << "espeak-ng cannot start (is espeak-ng-data installed?)";
        synthesizer = pf::SpeechSynthesizer::create(nullptr);
        ASSERT_TRUE(synthesizer);
        synthesizer->setDelegate(pf::IWeak<pf::SpeechSynthesizerDelegate>(recorder));
    }
    void TearDown() override {
        if (synthesizer) (void)synthesizer->stopSpeaking(true, nullptr);
        pf::EspeakSpeechEngine::setSSMLHookForTesting(nullptr);
    }
    // Speaks into a new WAV file of the root and answers its header once spoken through.
    WAVInfo speakToWAV(const std::string& name, const std::string& text, std::optional<std::string> language = {}) {
        std::string path = root.pathFor(name + ".wav");
        synthesizer->setAudioSink(pf::make<pf::WAVSpeechSink>(path));
        size_t before = recorder->count();
        pf::Ref<pf::Error> error;
        EXPECT_TRUE(synthesizer->startSpeakingString(text, language, &error)) << name << " " << (error ? error->description() : "");
        EXPECT_TRUE(recorder->waitFor(before + 1)) << name;
        auto finishes = recorder->finishes();
        EXPECT_TRUE(finishes.size() > before && finishes.back().finished) << name;
        return readWAV(path);
    }

    vtest::ScopedSpeechBackend backend{Backend::Espeak};
    vtest::TestRoot root;
    pf::Ref<vtest::SpeechFinishRecorder> recorder = pf::make<vtest::SpeechFinishRecorder>();
    pf::Ref<pf::SpeechSynthesizer> synthesizer;
};

TEST_F(EspeakSpeechTest, TheEngineGetsMarkupWithBreaksForPauses) {
    std::vector<std::string> seen;
    std::mutex mutex;
    pf::EspeakSpeechEngine::setSSMLHookForTesting([&](const std::string& markup) {
        std::lock_guard lock(mutex);
        seen.push_back(markup);
    });
    synthesizer->setAudioSink(pf::make<pf::NullSpeechSink>());
    ASSERT_TRUE(synthesizer->startSpeakingString("a, \x1B\\pause=450\\ b <i>", std::nullopt, nullptr));
    ASSERT_TRUE(recorder->waitFor(1));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, std::vector<std::string>{"<speak>a, <break time=\"450ms\"/> b &lt;i&gt;</speak>"});
}

TEST_F(EspeakSpeechTest, WAVFilesAreMonoSixteenBitAtTheEnginesRateAndFollowPausesAndRates) {
    int engineRate = pf::EspeakSpeechEngine::sharedInstance()->sampleRate();
    ASSERT_GT(engineRate, 0);
    WAVInfo plain = speakToWAV("plain", "one two");
    WAVInfo paused = speakToWAV("paused", "one" + vtest::pauseCommand(2000) + "two");
    EXPECT_GE(paused.seconds() - plain.seconds(), 1.8) << plain.seconds() << " " << paused.seconds();
    const std::string sentence = "the quick brown fox jumps over the lazy dog";
    synthesizer->setRate(0.9265f);
    WAVInfo slow = speakToWAV("slow", sentence);
    synthesizer->setRate(2.6975f);
    WAVInfo fast = speakToWAV("fast", sentence);
    EXPECT_GE(slow.seconds(), 1.5 * fast.seconds()) << slow.seconds() << " " << fast.seconds();
    for (const WAVInfo& info : {plain, paused, slow, fast}) {
        EXPECT_EQ(info.format, 1);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.bits, 16);
        EXPECT_EQ(info.sampleRate, engineRate);
        EXPECT_GT(info.dataBytes, 0u);
    }
}

TEST_F(EspeakSpeechTest, KnownLanguagesSpeakAndOthersAreRefusedWithoutAFinish) {
    for (std::optional<std::string> language : {std::optional<std::string>("en-US"), std::optional<std::string>("es-ES"),
                                                std::optional<std::string>("fr-FR"), std::optional<std::string>()}) {
        WAVInfo info = speakToWAV("lang-" + language.value_or("none"), "hello", language);
        EXPECT_GT(info.seconds(), 0.1) << language.value_or("none");
    }
    size_t finishes = recorder->count();
    for (const char* language : {"xx-XX", "../en", "en/../../x"}) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(synthesizer->startSpeakingString("hello", std::string(language), &error)) << language;
        ASSERT_TRUE(error) << language;
        EXPECT_EQ(error->domain(), pf::PFSpeechErrorDomain);
        EXPECT_EQ(error->code(), pf::kPFSpeechErrorLanguage) << language;
        EXPECT_FALSE(synthesizer->isSpeaking());
    }
    // A later start still works, so nothing was left pending.
    speakToWAV("after", "hello");
    EXPECT_EQ(recorder->count(), finishes + 1);
}

TEST_F(EspeakSpeechTest, AFailedOutputFinishesWithoutYesAndWithAnError) {
    synthesizer->setAudioSink(pf::make<pf::WAVSpeechSink>(root.pathFor("no/such/folder/out.wav")));
    ASSERT_TRUE(synthesizer->startSpeakingString("hello", std::nullopt, nullptr));
    ASSERT_TRUE(recorder->waitFor(1));
    EXPECT_FALSE(recorder->finishes()[0].finished);
    EXPECT_EQ(recorder->finishes()[0].errorCode, pf::kPFSpeechErrorOutputFailed);
    EXPECT_FALSE(synthesizer->isSpeaking());
    // The engine goes on with the next utterance.
    speakToWAV("next", "hello");
}

TEST_F(EspeakSpeechTest, AWaitingStopEndsALongTextEarlyWithOneFinish) {
    const std::string text = manyWords();
    WAVInfo whole;
    {
        // How long the whole text is, for comparison: the engine renders faster than it plays.
        synthesizer->setRate(2.6975f);
        whole = speakToWAV("whole", text);
    }
    auto sink = pf::make<WatchedWAVSink>(root.pathFor("stopped.wav"));
    synthesizer->setAudioSink(sink);
    size_t before = recorder->count();
    ASSERT_TRUE(synthesizer->startSpeakingString(text, std::nullopt, nullptr));
    ASSERT_TRUE(sink->waitForSamples());
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    EXPECT_FALSE(synthesizer->isSpeaking());
    ASSERT_EQ(recorder->count(), before + 1);
    EXPECT_FALSE(recorder->finishes().back().finished);
    EXPECT_EQ(recorder->finishes().back().errorCode, 0);
    WAVInfo stopped = readWAV(root.pathFor("stopped.wav"));
    EXPECT_LT(stopped.seconds(), whole.seconds() / 2) << stopped.seconds() << " of " << whole.seconds();
    // A second stop and a stop without anything spoken deliver nothing.
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    EXPECT_EQ(recorder->count(), before + 1);
}

TEST_F(EspeakSpeechTest, AStopWithoutWaitingFinishesSoonAndAStartWhileSpeakingIsBusy) {
    auto sink = pf::make<WatchedWAVSink>(root.pathFor("long.wav"));
    synthesizer->setAudioSink(sink);
    ASSERT_TRUE(synthesizer->startSpeakingString(manyWords(), std::nullopt, nullptr));
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(synthesizer->startSpeakingString("hello", std::nullopt, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kPFSpeechErrorBusy);
    ASSERT_TRUE(sink->waitForSamples());
    ASSERT_TRUE(synthesizer->stopSpeaking(false, nullptr));
    ASSERT_TRUE(synthesizer->stopSpeaking(false, nullptr));
    ASSERT_TRUE(recorder->waitFor(1));
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    EXPECT_EQ(recorder->count(), 1u);
    EXPECT_FALSE(recorder->finishes()[0].finished);
    // "Soon" is measured in speech rendered, not in time taken, so a busy machine cannot fail it:
    // 3,000 words are a quarter of an hour of speech, and the engine, held at its first block
    // until the stop, renders no more than a block or two after it.
    WAVInfo stopped = readWAV(root.pathFor("long.wav"));
    EXPECT_LT(stopped.seconds(), 60.0) << stopped.seconds();
}

TEST_F(EspeakSpeechTest, TheSharedSinkFinishesOnceItsSinkTookTheLastSample) {
    // Under VIMMERA_TEST the box's sink is a null sink that takes samples at once.
    ASSERT_TRUE(synthesizer->startSpeakingString("hello there", std::nullopt, nullptr));
    ASSERT_TRUE(recorder->waitFor(1));
    EXPECT_TRUE(recorder->finishes()[0].finished);
    EXPECT_GT(pf::SharedSpeechAudioSink::sharedInstance()->secondsOfLastUtterance(), 0.3);
}

TEST_F(EspeakSpeechTest, SpeechReachesTheSoundServerAsAStream) {
    vtest::PrivatePulseAudio daemon;
    VTEST_START_PULSEAUDIO(daemon, root.pathFor("sound"));
    const char* previous = std::getenv("PULSE_SERVER");
    std::string saved = previous ? previous : "";
    setenv("PULSE_SERVER", daemon.server().c_str(), 1);
    synthesizer->setAudioSink(pf::make<pf::SharedSpeechAudioSink>("pulsesink"));
    ASSERT_TRUE(synthesizer->startSpeakingString(manyWords(), std::nullopt, nullptr));
    // The stream shows once the sink has connected; a guard, not a measure.
    std::string inputs;
    for (int i = 0; i < 100 && inputs.find("Sink Input #") == std::string::npos; ++i) {
        inputs = daemon.pactl({"list", "sink-inputs"});
        if (inputs.find("Sink Input #") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(inputs.find("Sink Input #"), std::string::npos) << inputs;
    EXPECT_TRUE(synthesizer->isSpeaking());
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    ASSERT_EQ(recorder->count(), 1u);
    EXPECT_FALSE(recorder->finishes()[0].finished);
    EXPECT_EQ(recorder->finishes()[0].errorCode, 0);
    if (previous) setenv("PULSE_SERVER", saved.c_str(), 1);
    else unsetenv("PULSE_SERVER");
    daemon.stop();
}

}  // namespace
