/*
 * Exercises the speech manager on its own, without a reader. The tests dispatch actions from the
 * main thread; a speech thread rewrites their texts, queues them or cuts off the current one, and
 * starts the engine. Completions come back to the main thread, where they are recorded by text and
 * compared with the engine's utterances. Time passes only when a test steps the harness clock, so
 * an accepted utterance goes on speaking for as long as the clock stands.
 */
#include "ui/reader/GXSLSpeechAction.h"
#include "ui/reader/GXSaylineSpeechManager.h"

#include <unicode/regex.h>

#include "platform/foundation/Thread.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/speech/SpeechError.h"
#include "tests/platform/speech/SpeechTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Backend = pf::SpeechEngine::Backend;

// Each action's completions as the main thread saw them.
struct Completions {
    std::vector<std::pair<std::string, bool>> calls;  // the action's text, finished
    // Goes to false at the first completion on another thread and stays there.
    bool onMainThread = true;
    size_t countOf(const std::string& text) const {
        size_t n = 0;
        for (const auto& call : calls) n += call.first == text;
        return n;
    }
};

class GXSaylineSpeechManagerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        engine()->reset();
    }
    void TearDown() override {
        // There may be no manager if a test ended early. It is terminated while the harness and
        // the completions its callbacks write to still exist.
        if (manager) manager->terminate();
        manager = nullptr;
        engine()->reset();
        vtest::UIHarnessTest::TearDown();
    }
    static pf::Ref<pf::FakeSpeechEngine> engine() { return pf::FakeSpeechEngine::sharedInstance(); }

    void makeManager(std::optional<pf::Value> guide = std::nullopt) {
        manager = GXSaylineSpeechManager::create(std::move(guide));
    }
    pf::Ref<GXSLSpeechAction> action(const std::string& text, bool shouldQueue = false) {
        auto made = GXSLSpeechAction::actionWithString(text, shouldQueue);
        // The manager replaces the action's string with the spoken form, so completions are
        // recorded under the text the test knows.
        std::string original = text;
        made->setCompletionCallback([this, original](GXSLSpeechAction&, bool finished) {
            completions.onMainThread &= pf::Thread::isMainThread();
            completions.calls.emplace_back(original, finished);
        });
        return made;
    }
    // Runs the main loop until the condition holds; the wall-time limit guards against a hang.
    bool waitUntil(const std::function<bool()>& condition, double clockStep = 0) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            // Measured in wall time, since the harness clock may be standing. The false makes the
            // caller's assertion fail instead of letting the test hang.
            if (std::chrono::steady_clock::now() > limit) return false;
            if (clockStep > 0) ui().advance(clockStep);
            else ui().runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }
    // The clock stands while this waits, so the utterance found is still being spoken afterwards.
    bool waitForUtterances(size_t count) {
        return waitUntil([&] { return engine()->utterances().size() >= count; });
    }
    // Lets the clock run until the text's completions reach the count.
    bool speakUntilCompleted(const std::string& text, size_t count = 1) {
        return waitUntil([&] { return completions.countOf(text) >= count; }, 0.02);
    }

    // In force before any test creates a manager, and released after the manager is.
    vtest::ScopedSpeechBackend backend{Backend::Fake};
    pf::Ref<GXSaylineSpeechManager> manager;
    Completions completions;
};

TEST_F(GXSaylineSpeechManagerTest, RewritesTextsForSpeech) {
    pf::Value guide = pf::Value::dictionary();
    pf::Value english = pf::Value::dictionary();
    // The key is in small letters, while the case below writes "TV": the match ignores case.
    english.setObjectForKey(pf::Value("tee vee"), "tv");
    guide.setObjectForKey(english, "en");
    makeManager(guide);
    manager->setSystemLanguage(std::string("en-US"));
    // A comma gets a pause, clock times are split at the colon, and a lone punctuation mark is
    // spoken by its name. The neighbours show the limits: "123:45" is no clock time, ".." is not a
    // lone mark, and the double blank in "my TV  set" stays.
    struct Case {
        std::string text;
        std::string spoken;
        std::vector<int> pauses;
    } cases[] = {
        {"a,b", "a, " + GXSaylinePauseCommand(450) + " b", {450}},
        {"1:05 and 12:30", "1 , 05 and 12 , 30", {}},
        {"123:45", "123:45", {}},
        {".", "period", {}},
        {"..", "..", {}},
        {"|", "verticalBar", {}},
        {" ", "space", {}},
        {"x", "x", {}},
        {"my TV  set", "my tee vee  set", {}},
        {"Play\xEF\x9B\x80", "PlayPlayPause", {}},
    };
    for (const Case& c : cases) {
        auto spoken = action(c.text, true);
        manager->dispatchSpeechAction(spoken);
        ASSERT_TRUE(speakUntilCompleted(c.text)) << c.text;
        // Read only after the completion, when the rewriting on the speech thread is over.
        EXPECT_EQ(spoken->string(), c.spoken) << c.text;
        EXPECT_EQ(engine()->utterances().back().text.pauses(), c.pauses) << c.text;
    }
    // The table is chosen by the action's own language before the system's.
    auto french = action("my TV", true);
    // The guide has no table for French, so "TV" stays as it is although the system language is
    // still en-US.
    french->setLanguage(std::string("fr-FR"));
    manager->dispatchSpeechAction(french);
    ASSERT_TRUE(speakUntilCompleted("my TV"));
    EXPECT_EQ(french->string(), "my TV");
    EXPECT_TRUE(completions.onMainThread);
}

TEST_F(GXSaylineSpeechManagerTest, AppliesRatePitchAndVolumeBeforeEachStart) {
    makeManager(pf::Value::dictionary());
    // Set before the synthesizer exists: kept and applied once it does.
    manager->setSpeechRate(0.3f);
    // Without a pitch of its own an action gets 1.0, but only while pitch changes are on. With
    // them off, the 0.6 of the fourth case holds for the two that follow.
    struct Case {
        std::optional<std::string> pitch;
        bool pitchChanges;
        float expectedPitch;
    } cases[] = {
        {std::string("LowPitch"), true, 0.6f}, {std::string("HighPitch"), true, 1.5f}, {std::nullopt, true, 1.0f},
        // Off: the synthesizer keeps the pitch it had.
        {std::string("LowPitch"), true, 0.6f}, {std::string("HighPitch"), false, 0.6f}, {std::nullopt, false, 0.6f},
    };
    size_t index = 0;
    for (const Case& c : cases) {
        manager->setIsPitchChangeEnabled(c.pitchChanges);
        std::string text = "pitch " + std::to_string(index++);
        auto spoken = action(text, true);
        spoken->setPitch(c.pitch);
        manager->dispatchSpeechAction(spoken);
        ASSERT_TRUE(speakUntilCompleted(text));
        const pf::SpeechUtterance utterance = engine()->utterances().back();
        EXPECT_FLOAT_EQ(utterance.pitch, c.expectedPitch) << text;
        EXPECT_NEAR(utterance.rate, 1.559f, 1e-4) << text;
        EXPECT_FLOAT_EQ(utterance.volume, 0.8f);
    }
    manager->setSpeechRate(0.05f);
    manager->dispatchSpeechAction(action("slow"));
    ASSERT_TRUE(speakUntilCompleted("slow"));
    EXPECT_NEAR(engine()->utterances().back().rate, 0.9265f, 1e-4);
}

TEST_F(GXSaylineSpeechManagerTest, QueuesInterruptsOrWaitsBehindWhatCannotBeInterrupted) {
    makeManager(pf::Value::dictionary());
    // What cannot be interrupted keeps speaking; the new action waits behind it.
    auto on = action("switched on");
    // Set before the dispatch, since afterwards the speech thread may already be using the action.
    on->setCannotInterrupt(true);
    manager->dispatchSpeechAction(on);
    // Answered from what the speech thread last published.
    ASSERT_TRUE(waitUntil([&] { return manager->isSpeaking(); }));
    // Not marked for queueing, so it would normally cut off the current speech; here it has to
    // wait.
    manager->dispatchSpeechAction(action("first row"));
    // The clock runs only once the speech thread has taken the action up, so it meets
    // "switched on" still speaking.
    manager->synchronize();
    ASSERT_TRUE(speakUntilCompleted("first row"));
    EXPECT_EQ(completions.calls,
              (std::vector<std::pair<std::string, bool>>{{"switched on", true}, {"first row", true}}));

    // An ordinary action is cut off: the queue is emptied, and the new one starts once the
    // synthesizer has told of the stop.
    completions.calls.clear();
    engine()->reset();
    manager->dispatchSpeechAction(action("a long description"));
    // Makes sure that the description has started, so there is something to cut off.
    ASSERT_TRUE(waitForUtterances(1));
    // Thrown out with the queue: it gets no completion, not even an unfinished one, and never
    // reaches the engine, hence the two utterances below.
    manager->dispatchSpeechAction(action("queued", true));
    manager->dispatchSpeechAction(action("interrupting"));
    // Running the clock before the speech thread has taken "interrupting" up would let the
    // description reach its end first, and then it did finish.
    manager->synchronize();
    ASSERT_TRUE(speakUntilCompleted("interrupting"));
    EXPECT_EQ(completions.calls,
              (std::vector<std::pair<std::string, bool>>{{"a long description", false}, {"interrupting", true}}));
    ASSERT_EQ(engine()->utterances().size(), 2u);
    EXPECT_EQ(engine()->utterances()[1].text.spokenText(), "interrupting");

    // An empty text completes at once, finished, and the next queued action starts.
    completions.calls.clear();
    engine()->reset();
    manager->dispatchSpeechAction(action(""));
    manager->dispatchSpeechAction(action("after empty", true));
    ASSERT_TRUE(speakUntilCompleted("after empty"));
    EXPECT_EQ(completions.calls, (std::vector<std::pair<std::string, bool>>{{"", true}, {"after empty", true}}));
    // The empty text is not handed to the engine, so only "after empty" is there.
    EXPECT_EQ(engine()->utterances().size(), 1u);
    EXPECT_FALSE(manager->isSpeaking());

    // Speech switched off drops new actions and their completions.
    manager->setSpeechEnabled(false);
    manager->dispatchSpeechAction(action("dropped"));
    manager->setSpeechEnabled(true);
    // Its completion shows that the manager has worked past "dropped", so the count of zero is
    // final.
    manager->dispatchSpeechAction(action("kept", true));
    ASSERT_TRUE(speakUntilCompleted("kept"));
    EXPECT_EQ(completions.countOf("dropped"), 0u);
}

TEST_F(GXSaylineSpeechManagerTest, MexicanSpanishIsSpokenWithTheSpanishVoice) {
    makeManager(pf::Value::dictionary());
    // Only a system language of es-MX without a language on the action is replaced. An action's
    // own language wins, and in the other cases the utterance carries none.
    struct Case {
        std::optional<std::string> system;
        std::optional<std::string> own;
        std::optional<std::string> spoken;
    } cases[] = {
        {std::string("es-MX"), std::nullopt, std::string("es-ES")},
        {std::string("es-MX"), std::string("en-US"), std::string("en-US")},
        {std::string("es-ES"), std::nullopt, std::nullopt},
        {std::string("en-US"), std::nullopt, std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        manager->setSystemLanguage(c.system);
        std::string text = "hola " + std::to_string(index++);
        auto spoken = action(text, true);
        spoken->setLanguage(c.own);
        manager->dispatchSpeechAction(spoken);
        ASSERT_TRUE(speakUntilCompleted(text));
        EXPECT_EQ(engine()->utterances().back().language, c.spoken) << text;
    }
}

TEST_F(GXSaylineSpeechManagerTest, ARefusedStartCompletesUnfinishedAndTheQueueGoesOn) {
    ui().captureLog({"ACCESSIBILITY"}, 3);
    makeManager(pf::Value::dictionary());
    manager->dispatchSpeechAction(action("speaking"));
    // The first start must be over before the failure is armed, or it would hit "speaking" and not
    // the second action.
    ASSERT_TRUE(waitForUtterances(1));
    engine()->failNextStart(pf::kPFSpeechErrorBusy);
    manager->dispatchSpeechAction(action("secret text", true));
    manager->dispatchSpeechAction(action("next", true));
    ASSERT_TRUE(speakUntilCompleted("next"));
    EXPECT_EQ(completions.calls, (std::vector<std::pair<std::string, bool>>{
                                     {"speaking", true}, {"secret text", false}, {"next", true}}));
    bool logged = false;
    for (const auto& line : ui().logLines()) {
        if (line.message.rfind("Error speaking:", 0) != 0) continue;
        logged = true;
        // The log line must tell of the failure without repeating the text that was to be spoken.
        EXPECT_EQ(line.message.find("secret"), std::string::npos) << line.message;
        EXPECT_NE(line.message.find("11"), std::string::npos) << line.message;
    }
    // Without this the test would pass if no such line had been logged at all.
    EXPECT_TRUE(logged);
}

TEST_F(GXSaylineSpeechManagerTest, WithoutASynthesizerEveryActionCompletesUnspoken) {
    // Overrides the fixture's fake backend and stands before the manager is made, so no
    // synthesizer can be had from the start.
    vtest::ScopedSpeechBackend off{Backend::Off};
    ui().captureLog({"ACCESSIBILITY"}, 3);
    makeManager(pf::Value::dictionary());
    manager->dispatchSpeechAction(action("one"));
    manager->dispatchSpeechAction(action("two", true));
    ASSERT_TRUE(waitUntil([&] { return completions.calls.size() == 2; }));
    EXPECT_EQ(completions.calls, (std::vector<std::pair<std::string, bool>>{{"one", false}, {"two", false}}));
    EXPECT_FALSE(manager->isSpeaking());
    size_t lines = 0;
    for (const auto& line : ui().logLines()) lines += line.component == "ACCESSIBILITY";
    // Two actions failed, but the lack of a synthesizer is logged once.
    EXPECT_EQ(lines, 1u);
}

TEST(GXSaylineSpeechManager, MatchesClockTimesOnWordBoundaries) {
    auto expression = GXSaylineSpeechManager::createRegularExpressionFromString("\\b([0-9]{1,2}:[0-9]{2})\\b");
    ASSERT_TRUE(expression);
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    // Each pair is a start and a length: "9:15" begins at 3 and has 4 characters, "10:30" begins
    // at 11 and has 5.
    EXPECT_EQ(GXSaylineSpeechManager::matchedRangesForString("at 9:15 or 10:30", *expression), (Ranges{{3, 4}, {11, 5}}));
    // Positions count UTF-8 bytes: the accented letter takes two and the blank one, so the time
    // begins at 3 and not at 2.
    EXPECT_EQ(GXSaylineSpeechManager::matchedRangesForString("\xC3\xA9 1:05", *expression), (Ranges{{3, 4}}));
    // There is no word boundary between 1 and 2, so "23:45" cannot match inside the longer number.
    EXPECT_TRUE(GXSaylineSpeechManager::matchedRangesForString("123:45", *expression).empty());
    // A pattern that does not compile gives an empty result, which callers have to check before
    // matching.
    EXPECT_FALSE(GXSaylineSpeechManager::createRegularExpressionFromString("(unclosed"));
}

}  // namespace
