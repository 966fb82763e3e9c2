/*
 * Feeds synthetic key presses to the typeahead accumulator and checks the phrase it builds, when
 * it asks the application for a lookup, and what its change handler hears. Time comes from a
 * manual clock: a test moves it on and then turns the run loop once, so that due timers fire
 * without real waiting. Lookups and the wish for space characters are read back from a recording
 * application, and reported phrases from a recording handler.
 */
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"

#include "platform/base/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps each reported phrase in order. An absent phrase is stored as "(none)", which keeps a reset
// apart from an empty string; the value of consumes is what notifyChangeHandler() hands back to
// its caller.
class RecordingHandler final : public pf::Object, public GXTypeaheadPhraseAccumulatorChangeHandler {
public:
    bool typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator&,
                                                 const std::optional<std::string>& phrase) override {
        phrases.push_back(phrase.value_or("(none)"));
        return consumes;
    }
    std::vector<std::string> phrases;
    bool consumes = false;
};

pf::Ref<GXEvent> typed(const std::string& characters) {
    return GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        kGXKeyEvent, kGXEventValueButtonDown, GXCurrentTimeInSeconds(), kGXEventOriginatorKeyboard,
        pf::Value::dictionary({{kGXKeyEventCharactersKey, characters}}));
}

class GXTypeaheadPhraseAccumulatorTest : public testing::Test {
protected:
    // What the application does with a key-down nobody took.
    bool type(const std::string& characters) {
        // The phrase has to be decoded first, because the typeahead step works on the phrase
        // collected so far. Its result says whether the key press counts as handled.
        EXPECT_TRUE(accumulator->decodeEvent(*typed(characters)));
        return accumulator->processAsAccessibilityTypeahead();
    }
    void wait(double seconds) {
        // The clock moves before the run loop turns, so that the turn finds the timers that have
        // come due in between.
        clock.advance(seconds);
        pf::RunLoop::current()->runOnce(0);
    }

    // Members are destroyed in reverse order, so the clock and the application outlive the
    // accumulator that uses them.
    ManualClockScope clock;
    RecordingApplication application;
    pf::Ref<GXTypeaheadPhraseAccumulator> accumulator = pf::make<GXTypeaheadPhraseAccumulator>();
};

TEST_F(GXTypeaheadPhraseAccumulatorTest, OneLetterIsLookedUpAfterHalfASecondTwoAtOnce) {
    EXPECT_TRUE(type("m"));
    // This stops 0.01 seconds short of the delay and finds no lookup; the next 0.02 seconds pass
    // it by 0.01 and "m" is looked up.
    wait(GXTypeaheadPhraseAccumulator::kSingleCharacterDelay - 0.01);
    EXPECT_TRUE(application.lookups.empty());
    wait(0.02);
    EXPECT_EQ(application.lookups, (std::vector<std::string>{"m"}));

    // The long pause ends the phrase "m". Without it the next letters would continue that phrase.
    wait(1.5);
    EXPECT_TRUE(type("s"));
    // 0.2 seconds is within the half-second delay, so the lookup of "s" is still pending when "e"
    // arrives. The two letters go out at once as "se", and "s" alone never reaches the list.
    wait(0.2);
    application.controlFound = true;
    EXPECT_TRUE(type("e"));
    application.controlFound = false;
    EXPECT_FALSE(type("t"));  // names no control: the event stays unhandled
    // A further second adds no lookup, which shows that no timer was left behind by "s".
    wait(1);
    EXPECT_EQ(application.lookups, (std::vector<std::string>{"m", "se", "set"}));
    EXPECT_EQ(accumulator->typeaheadTimer(), nullptr);
}

TEST_F(GXTypeaheadPhraseAccumulatorTest, APauseStartsANewPhraseAndSpacesJoinALongerOne) {
    EXPECT_TRUE(accumulator->decodeEvent(*typed("T")));
    EXPECT_FALSE(application.wantsSpaces);
    // One event may carry several characters, and letters outside ASCII are lowered too: "T" and
    // then "Ée" make "tée". Being longer than one character, the phrase now wants spaces.
    EXPECT_TRUE(accumulator->decodeEvent(*typed("Ée")));
    EXPECT_EQ(accumulator->currentPhrase(), std::optional<std::string>("tée"));
    EXPECT_TRUE(application.wantsSpaces);
    // Just inside the timeout the space still joins, giving "tée ". The 1.5 seconds after it are
    // too long, so "V" starts over as "v" and spaces are no longer wanted.
    wait(GXTypeaheadPhraseAccumulator::kPhraseTimeout - 0.1);
    EXPECT_TRUE(accumulator->decodeEvent(*typed(" ")));
    EXPECT_EQ(accumulator->currentPhrase(), std::optional<std::string>("tée "));
    wait(1.5);
    EXPECT_TRUE(accumulator->decodeEvent(*typed("V")));
    EXPECT_EQ(accumulator->currentPhrase(), std::optional<std::string>("v"));
    EXPECT_FALSE(application.wantsSpaces);
    // A press without typed characters adds nothing.
    EXPECT_FALSE(accumulator->decodeEvent(*GXEvent::eventWithActionValue(kGXKeyEvent, kGXEventValueButtonDown)));
    EXPECT_EQ(accumulator->currentPhrase(), std::optional<std::string>("v"));
    EXPECT_EQ(accumulator->description(),
              pf::format("<GXTypeaheadPhraseAccumulator: %p -- phrase: 'v'>", static_cast<const void*>(accumulator.get())));
}

TEST_F(GXTypeaheadPhraseAccumulatorTest, TheHandlerHearsThePhraseAndItsReset) {
    EXPECT_FALSE(accumulator->notifyChangeHandler());
    auto handler = pf::make<RecordingHandler>();
    accumulator->setPhraseChangeHandler(handler);
    accumulator->decodeEvent(*typed("ab"));
    EXPECT_FALSE(accumulator->notifyChangeHandler());
    handler->consumes = true;
    EXPECT_TRUE(accumulator->notifyChangeHandler());

    // A quiet reset drops the phrase but leaves the application wanting spaces. The reset with
    // true, further down, both reports "(none)" and ends that wish.
    accumulator->resetAndOptionallyNotifyHandler(false);
    EXPECT_EQ(accumulator->currentPhrase(), std::nullopt);
    EXPECT_TRUE(application.wantsSpaces);
    accumulator->decodeEvent(*typed("cd"));
    accumulator->resetAndOptionallyNotifyHandler(true);
    EXPECT_FALSE(application.wantsSpaces);
    // Decoding alone reports nothing: "ab" is here twice for the two notifyChangeHandler() calls,
    // and "cd" is missing because it was reset before such a call.
    EXPECT_EQ(handler->phrases, (std::vector<std::string>{"ab", "ab", "(none)"}));

    // An empty phrase names nothing, and a pending single letter is dropped.
    EXPECT_TRUE(type("x"));
    accumulator->setCurrentPhrase(std::nullopt);
    EXPECT_FALSE(accumulator->processAsAccessibilityTypeahead());
    // One second is well past the single-letter delay, so a timer still running would have
    // recorded "x" by now.
    wait(1);
    EXPECT_TRUE(application.lookups.empty());
}

TEST(GXTypeaheadPhraseAccumulator, OneSharedInstance) {
    EXPECT_EQ(GXTypeaheadPhraseAccumulator::sharedInstance().get(), GXTypeaheadPhraseAccumulator::sharedInstance().get());
}

}  // namespace
