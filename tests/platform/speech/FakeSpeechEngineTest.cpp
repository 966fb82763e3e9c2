#include "platform/foundation/Clock.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "tests/platform/speech/SpeechTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Backend = pf::SpeechEngine::Backend;

class FakeSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = pf::ManualClock::install();
        engine()->reset();
        synthesizer = pf::SpeechSynthesizer::create(nullptr);
        ASSERT_TRUE(synthesizer);
        synthesizer->setDelegate(pf::IWeak<pf::SpeechSynthesizerDelegate>(recorder));
    }
    void TearDown() override {
        if (synthesizer) (void)synthesizer->stopSpeaking(true, nullptr);
        synthesizer = nullptr;
        engine()->reset();
        pf::Clock::setCurrent(nullptr);
    }
    static pf::Ref<pf::FakeSpeechEngine> engine() { return pf::FakeSpeechEngine::sharedInstance(); }
    // Advances the clock in small steps until `count` finishes arrived or `seconds` passed.
    void advanceUntil(size_t count, double seconds) {
        for (double passed = 0; passed < seconds && recorder->count() < count; passed += 0.01) {
            clock->advance(0.01);
            // Each step gives the engine thread its turn before the next.
            std::this_thread::yield();
        }
    }

    vtest::ScopedSpeechBackend backend{Backend::Fake};
    std::shared_ptr<pf::ManualClock> clock;
    pf::Ref<vtest::SpeechFinishRecorder> recorder = pf::make<vtest::SpeechFinishRecorder>();
    pf::Ref<pf::SpeechSynthesizer> synthesizer;
};

TEST_F(FakeSpeechTest, AnUtterancePlaysForItsCharactersAndPausesOnTheClock) {
    EXPECT_TRUE(pf::SpeechSynthesizer::isAvailable());
    struct Case {
        std::string text;
        float rate;
        double seconds;
    } cases[] = {{"hello", 1.0f, 0.30}, {"hello" + vtest::pauseCommand(1500), 1.0f, 1.80}, {"hel lo", 2.0f, 0.15}};
    for (const Case& c : cases) {
        synthesizer->setRate(c.rate);
        double start = clock->uptime();
        size_t before = recorder->count();
        ASSERT_TRUE(synthesizer->startSpeakingString(c.text, std::nullopt, nullptr)) << c.text;
        EXPECT_TRUE(synthesizer->isSpeaking());
        clock->advance(c.seconds - 0.05);
        EXPECT_EQ(recorder->count(), before) << c.text;
        clock->advance(0.05);
        ASSERT_TRUE(recorder->waitFor(before + 1)) << c.text;
        auto finish = recorder->finishes().back();
        EXPECT_TRUE(finish.finished);
        EXPECT_EQ(finish.errorCode, 0);
        EXPECT_TRUE(finish.onEngineThread);
        EXPECT_NEAR(finish.uptime - start, c.seconds, 1e-6) << c.text;
        EXPECT_FALSE(synthesizer->isSpeaking());
    }
}

// A run on a manual clock steps the clock, then asks the engine to catch up before it goes on:
// an utterance whose time has come is then finished and reported, one still within its time is not
// waited for, and an idle engine answers at once.
TEST_F(FakeSpeechTest, CatchingUpWaitsForWhatIsDueOnTheClockAndNotForWhatIsLater) {
    EXPECT_TRUE(engine()->waitUntilCaughtUp(5));
    ASSERT_TRUE(synthesizer->startSpeakingString("hello", std::nullopt, nullptr));
    EXPECT_TRUE(engine()->waitUntilCaughtUp(5));
    EXPECT_EQ(recorder->count(), 0u);
    clock->advance(0.30);
    EXPECT_TRUE(engine()->waitUntilCaughtUp(5));
    EXPECT_EQ(recorder->count(), 1u);
    EXPECT_FALSE(synthesizer->isSpeaking());
}

TEST_F(FakeSpeechTest, RecordsWhatWasSpokenWithTheSettingsOfItsStart) {
    synthesizer->setRate(1.559f);
    synthesizer->setPitch(0.6f);
    synthesizer->setVolume(0.8f);
    ASSERT_TRUE(synthesizer->startSpeakingString("menu, " + vtest::pauseCommand(450) + "settings", "es-ES", nullptr));
    // Changed while it speaks: applied to the next start only.
    synthesizer->setPitch(1.5f);
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    ASSERT_TRUE(synthesizer->startSpeakingString("x", std::nullopt, nullptr));
    auto utterances = engine()->utterances();
    ASSERT_EQ(utterances.size(), 2u);
    EXPECT_EQ(utterances[0].text.spokenText(), "menu,   settings");
    EXPECT_EQ(utterances[0].text.pauses(), std::vector<int>{450});
    EXPECT_EQ(utterances[0].language, std::optional<std::string>("es-ES"));
    EXPECT_FLOAT_EQ(utterances[0].rate, 1.559f);
    EXPECT_FLOAT_EQ(utterances[0].pitch, 0.6f);
    EXPECT_FLOAT_EQ(utterances[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(utterances[1].pitch, 1.5f);
    EXPECT_EQ(utterances[1].language, std::nullopt);
}

TEST_F(FakeSpeechTest, RefusedStartsDeliverNoFinish) {
    auto startError = [&](const std::string& text, std::optional<std::string> language) -> int64_t {
        pf::Ref<pf::Error> error;
        bool started = synthesizer->startSpeakingString(text, std::move(language), &error);
        if (started) return 0;
        EXPECT_EQ(error ? error->domain() : "", pf::PFSpeechErrorDomain);
        return error ? error->code() : -1;
    };
    engine()->failNextStart(pf::kPFSpeechErrorOutputFailed);
    EXPECT_EQ(startError("hello", std::nullopt), pf::kPFSpeechErrorOutputFailed);
    EXPECT_EQ(startError("hello", "../en"), pf::kPFSpeechErrorLanguage);
    EXPECT_EQ(startError(std::string(pf::SpeechSynthesizer::kLongestText + 1, 'a'), std::nullopt),
              pf::kPFSpeechErrorTextTooLong);
    EXPECT_FALSE(synthesizer->isSpeaking());
    // A start while speaking is refused and leaves the first utterance alone.
    EXPECT_EQ(startError(std::string(pf::SpeechSynthesizer::kLongestText, 'a'), std::nullopt), 0);
    EXPECT_EQ(startError("again", std::nullopt), pf::kPFSpeechErrorBusy);
    EXPECT_TRUE(synthesizer->isSpeaking());
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    auto finishes = recorder->finishes();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_FALSE(finishes[0].finished);
}

TEST_F(FakeSpeechTest, StopsAndOutputFailuresFinishOnceWithoutYes) {
    // Stopped 0.1 s in: NO at once, without an error; a second stop delivers nothing more.
    ASSERT_TRUE(synthesizer->startSpeakingString("hello", std::nullopt, nullptr));
    clock->advance(0.1);
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    EXPECT_FALSE(synthesizer->isSpeaking());
    ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    ASSERT_TRUE(synthesizer->stopSpeaking(false, nullptr));
    clock->advance(1.0);
    // Stopped without waiting: the finish still comes, once.
    ASSERT_TRUE(synthesizer->startSpeakingString("hello", std::nullopt, nullptr));
    ASSERT_TRUE(synthesizer->stopSpeaking(false, nullptr));
    ASSERT_TRUE(recorder->waitFor(2));
    engine()->failNextOutput();
    ASSERT_TRUE(synthesizer->startSpeakingString("hello", std::nullopt, nullptr));
    ASSERT_TRUE(recorder->waitFor(3));
    clock->advance(1.0);
    auto finishes = recorder->finishes();
    ASSERT_EQ(finishes.size(), 3u);
    EXPECT_FALSE(finishes[0].finished);
    EXPECT_EQ(finishes[0].errorCode, 0);
    EXPECT_FALSE(finishes[1].finished);
    EXPECT_EQ(finishes[1].errorCode, 0);
    EXPECT_FALSE(finishes[2].finished);
    EXPECT_EQ(finishes[2].errorCode, pf::kPFSpeechErrorOutputFailed);
    EXPECT_FALSE(synthesizer->isSpeaking());
}

TEST_F(FakeSpeechTest, ANewerSynthesizerStopsTheOlderOnesUtterance) {
    auto newer = pf::SpeechSynthesizer::create(nullptr);
    auto newerRecorder = pf::make<vtest::SpeechFinishRecorder>();
    newer->setDelegate(pf::IWeak<pf::SpeechSynthesizerDelegate>(newerRecorder));
    ASSERT_TRUE(synthesizer->startSpeakingString("the old manager", std::nullopt, nullptr));
    ASSERT_TRUE(newer->startSpeakingString("hello", std::nullopt, nullptr));
    ASSERT_TRUE(recorder->waitFor(1));
    EXPECT_FALSE(recorder->finishes()[0].finished);
    clock->advance(0.30);
    ASSERT_TRUE(newerRecorder->waitFor(1));
    EXPECT_TRUE(newerRecorder->finishes()[0].finished);
    EXPECT_EQ(recorder->count(), 1u);
}

TEST_F(FakeSpeechTest, SettersAndFlagsAnswerWhatWasSet) {
    EXPECT_FLOAT_EQ(synthesizer->rate(), 1.0f);
    EXPECT_FLOAT_EQ(synthesizer->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(synthesizer->volume(), 1.0f);
    synthesizer->setUsesSharedAudioSession(true);
    synthesizer->setMaintainPersistentConnection(true);
    EXPECT_TRUE(synthesizer->usesSharedAudioSession());
    EXPECT_TRUE(synthesizer->maintainPersistentConnection());
    synthesizer->setMaintainPersistentConnection(false);
    EXPECT_FALSE(synthesizer->maintainPersistentConnection());
}

TEST_F(FakeSpeechTest, StartsAndStopsBesideAReaderGiveOneFinishEach) {
    std::atomic<bool> done{false};
    std::atomic<int> speakingSeen{0};
    std::thread reader([&] {
        while (!done) speakingSeen += synthesizer->isSpeaking() ? 1 : 0;
    });
    int started = 0;
    for (int i = 0; i < 100; ++i) {
        if (synthesizer->startSpeakingString("hello " + std::to_string(i), std::nullopt, nullptr)) ++started;
        if (i % 3 == 0) clock->advance(0.5);  // some play to their end
        ASSERT_TRUE(synthesizer->stopSpeaking(true, nullptr));
    }
    done = true;
    reader.join();
    EXPECT_EQ(started, 100);
    ASSERT_TRUE(recorder->waitFor(100));
    EXPECT_EQ(recorder->count(), 100u);
}

TEST(SpeechEngineChoice, OffMeansNoSynthesizer) {
    vtest::ScopedSpeechBackend off(Backend::Off);
    EXPECT_FALSE(pf::SpeechSynthesizer::isAvailable());
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(pf::SpeechSynthesizer::create(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kPFSpeechErrorEngineUnavailable);
}

}  // namespace
