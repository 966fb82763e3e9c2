/*
 * Drives gesture recognizers with hand-timed events and checks the exact sequence of actions they
 * fire. Recognizers made by add() append their state to a shared log, and press(), release() and
 * tick() pass events to a single recognizer set. Time, in seconds, comes from the numbers handed
 * in, so hold delays, repeats and tap pauses need no real waiting. Pans enter the same set as
 * touch events, while a key router turns key commands into button presses on it.
 */
#include "platform/graphics/GestureRecognizer.h"
#include "platform/graphics/KeyCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pf::GestureState;
using pf::PressEvent;
using pf::Ref;

namespace {

// Feeds presses at chosen times and records every action as "name:state".
class GestureTest : public testing::Test {
protected:
    // A new set for each test, so no recognizer or half-finished press carries over.
    void SetUp() override { set = pf::make<pf::GestureRecognizerSet>(); }

    template <typename T> Ref<T> add(const std::string& name, int32_t button) {
        auto r = pf::make<T>();
        r->setButtonType(button);
        // The name is captured by value because the action runs long after the reference passed to
        // add() may have gone.
        r->setAction([this, name](pf::GestureRecognizer& g) {
            // Indexed by the numeric value of GestureState, so the order here must match that
            // enum.
            static const char* const states[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            log.push_back(name + ":" + states[int(g.state())]);
        });
        set->addGestureRecognizer(r);
        return r;
    }
    void press(int32_t button, double at) { set->pressEvent({PressEvent::Phase::Began, button, at}); }
    void release(int32_t button, double at) { set->pressEvent({PressEvent::Phase::Ended, button, at}); }
    void tick(double at) { set->tick(at); }

    Ref<pf::GestureRecognizerSet> set;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(GestureTest, RepeatingPressBeginsRepeatsWhileHeldAndEnds) {
    auto r = add<pf::RepeatingPressGestureRecognizer>("right", 8);
    add<pf::RepeatingPressGestureRecognizer>("left", 7);
    press(8, 10);
    tick(10.4);
    tick(10.5);
    tick(10.72);  // two more repeats due by now
    release(8, 10.75);
    // Three "changed" entries, two of them from the single tick at 10.72: overdue repeats are
    // reported one by one, not merged. The "left" recognizer listens to another button and adds
    // nothing.
    EXPECT_EQ(log, (Log{"right:began", "right:changed", "right:changed", "right:changed", "right:ended"}));
    // After ending, the recognizer is back in its starting state, ready for another press.
    EXPECT_EQ(r->state(), GestureState::Possible);
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto single = add<pf::TapGestureRecognizer>("tap", 1);
    auto twice = add<pf::TapGestureRecognizer>("double", 1);
    twice->setNumberOfTapsRequired(2);
    // Makes the single tap hold back its action until the double tap has failed. Without this link
    // it would fire on release, as the lone tap in the long press test does.
    single->requireGestureRecognizerToFail(twice.get());

    press(1, 0);
    release(1, 0.1);
    EXPECT_TRUE(log.empty());  // still might become a double tap
    // 0.2 seconds after the release a second tap is still possible; at 0.5, after a pause of 0.4,
    // it no longer is.
    tick(0.3);
    EXPECT_TRUE(log.empty());
    tick(0.5);  // the pause is too long for a second tap
    EXPECT_EQ(log, Log{"tap:ended"});

    log.clear();
    press(1, 1.0);
    release(1, 1.1);
    press(1, 1.2);
    release(1, 1.3);
    // Ticking well past the pause shows that the single tap was dropped for good, not merely
    // delayed.
    tick(2);
    EXPECT_EQ(log, Log{"double:ended"});

    log.clear();
    press(1, 3.0);
    tick(3.6);  // held too long for a tap
    release(1, 3.7);
    tick(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, LongPressNeedsItsMinimumDurationAndTapsStillWork) {
    auto hold = add<pf::LongPressGestureRecognizer>("hold", 1);
    hold->setMinimumPressDuration(0.5);
    add<pf::TapGestureRecognizer>("tap", 1);
    press(1, 0);
    tick(0.2);
    // Released after 0.25 of the required 0.5 seconds, so the long press fails silently and the
    // tap fires at once.
    release(1, 0.25);
    EXPECT_EQ(log, Log{"tap:ended"});

    log.clear();
    press(1, 1);
    tick(1.49);
    EXPECT_TRUE(log.empty());
    // Held for exactly 0.5 seconds: the minimum itself is enough, while 0.49 was not. The later
    // release ends the hold and does not count as a tap.
    tick(1.5);
    release(1, 2);
    EXPECT_EQ(log, (Log{"hold:began", "hold:ended"}));
}

TEST_F(GestureTest, APressClaimedByOneRecognizerOfItsButtonIsNoGestureForTheOthers) {
    // Fast forward: a repeating press and a tap on one button. A short press is told once.
    add<pf::RepeatingPressGestureRecognizer>("scan", 13);
    // Alone, this would fire for the 0.1 second press below. The repeating press begins on the way
    // down and so claims the button before a tap can complete.
    add<pf::TapGestureRecognizer>("skip", 13);
    add<pf::TapGestureRecognizer>("other button", 12);
    press(13, 0);
    release(13, 0.1);
    tick(1);
    EXPECT_EQ(log, (Log{"scan:began", "scan:ended"}));

    // The next press of the button starts afresh.
    log.clear();
    press(13, 2);
    release(13, 2.1);
    EXPECT_EQ(log, (Log{"scan:began", "scan:ended"}));

    // A press of another button is not touched by the claim.
    log.clear();
    press(12, 3);
    release(12, 3.1);
    EXPECT_EQ(log, Log{"other button:ended"});
}

TEST_F(GestureTest, PanReportsTranslationAndVelocityAfterTheThreshold) {
    auto pan = add<pf::PanGestureRecognizer>("pan", -1);
    std::vector<pf::Point> velocities;
    // Replaces the action set by add(), so the log holds bare state numbers: 1 began, 2 changed, 3
    // ended.
    pan->setAction([&](pf::GestureRecognizer& g) {
        velocities.push_back(static_cast<pf::PanGestureRecognizer&>(g).velocity());
        log.push_back(std::to_string(int(g.state())));
    });
    using T = pf::TouchEvent;
    set->touchEvent({T::Phase::Began, {100, 100}, 1, 0});
    set->touchEvent({T::Phase::Moved, {104, 100}, 1, 0.01});  // under the threshold
    EXPECT_TRUE(log.empty());
    set->touchEvent({T::Phase::Moved, {130, 90}, 1, 0.11});
    set->touchEvent({T::Phase::Moved, {160, 90}, 1, 0.21});
    // Measured from where the touch began, (100, 100), so the small move made before the threshold
    // is included.
    EXPECT_EQ(pan->translation(), (pf::Point{60, -10}));
    set->touchEvent({T::Phase::Ended, {160, 90}, 1, 0.22});
    EXPECT_EQ(log, (Log{"1", "2", "3"}));
    ASSERT_EQ(velocities.size(), 3u);
    // Velocity comes from the last two samples, and the move under the threshold counts as one:
    // from (104, 100) to (130, 90) in 0.1 seconds is 260 across and -100 down the axis. The next
    // step, 30 in 0.1 seconds, gives 300.
    EXPECT_NEAR(velocities[0].x, 260, 1e-6);
    EXPECT_NEAR(velocities[0].y, -100, 1e-6);
    EXPECT_NEAR(velocities[1].x, 300, 1e-6);
}

TEST_F(GestureTest, KeyCommandsPressSyntheticButtonsWithExactModifiers) {
    // The button number is the sole link between a key command and its recognizer, so both must be
    // given the same value.
    constexpr int32_t kShiftTab = 0x2B | 0x20000 | 0x1C00000;
    constexpr int32_t kReturn = 0x28 | 0x1C00000;
    add<pf::TapGestureRecognizer>("shift-tab", kShiftTab);
    add<pf::TapGestureRecognizer>("return", kReturn);
    auto router = pf::make<pf::KeyCommandRouter>();
    std::vector<std::string> actions, texts;
    // Several key codes may share one button, as in the second command; the third names an action
    // and presses no button.
    router->setKeyCommands({
        pf::KeyCommand::keyCommandWithKeyCodesModifierFlagsButtonType({pf::kKeyUsageTab}, pf::kKeyModifierShift, kShiftTab),
        pf::KeyCommand::keyCommandWithKeyCodesModifierFlagsButtonType({pf::kKeyUsageReturn, 0x9E}, 0, kReturn),
        pf::KeyCommand::keyCommandWithKeyCodesModifierFlagsAction({0x3A}, pf::kKeyModifierControl | pf::kKeyModifierOption, "_dumpControlGeometry:"),
    });
    router->setActionHandler([&](const pf::KeyCommand& c) { actions.push_back(c.action()); });
    router->setTextHandler([&](const std::string& t, bool repeated) { texts.push_back(t + (repeated ? "+" : "")); });
    using K = pf::KeyEvent;
    // Returns whether the router took the event, which is what the expectations below check.
    auto key = [&](K::Type type, uint16_t usage, uint32_t mods, double at, bool repeat = false) {
        K e;
        e.type = type, e.usage = usage, e.modifierFlags = mods, e.timestamp = at, e.isRepeat = repeat;
        return router->handleKeyEvent(e, *set);
    };
    EXPECT_TRUE(key(K::Type::KeyDown, pf::kKeyUsageTab, pf::kKeyModifierShift, 0));
    // The release must match the key that is down and not its modifiers, or the synthetic button
    // would stay pressed and "shift-tab:ended" would never be logged.
    EXPECT_TRUE(key(K::Type::KeyUp, pf::kKeyUsageTab, 0, 0.1));  // Shift let go first: still released
    EXPECT_FALSE(key(K::Type::KeyDown, pf::kKeyUsageTab, pf::kKeyModifierControl, 1));  // not bound
    EXPECT_TRUE(key(K::Type::KeyDown, 0x9E, 0, 2));
    // Reported as handled but not passed on as another press: the log shows a single
    // "return:ended".
    EXPECT_TRUE(key(K::Type::KeyDown, 0x9E, 0, 2.05, true));  // the keyboard's repeat is swallowed
    EXPECT_TRUE(key(K::Type::KeyUp, 0x9E, 0, 2.1));
    EXPECT_TRUE(key(K::Type::KeyDown, 0x3A, pf::kKeyModifierControl | pf::kKeyModifierOption, 3));
    K text;
    text.type = K::Type::Text;
    text.text = "a";
    router->handleKeyEvent(text, *set);
    // The same text event is sent before and after this. Only the repeated key down in between
    // makes the second one arrive as repeated, "a+".
    key(K::Type::KeyDown, pf::kKeyUsageA, 0, 4, true);
    router->handleKeyEvent(text, *set);
    EXPECT_EQ(log, (Log{"shift-tab:ended", "return:ended"}));
    EXPECT_EQ(actions, std::vector<std::string>{"_dumpControlGeometry:"});
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "a+"}));
}
