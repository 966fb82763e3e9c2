/*
 * Feeds keys, presses, touches and pans to a key command control or to the shared gesture manager,
 * and checks which remote actions reach the application. The fixture puts a manual clock in place,
 * makes the root view and then has the manager install its recognizers on it; input comes only
 * after that. Gestures that depend on time move on through wait(), and the outcome is read from
 * the recording application, either as action and value pairs from sent() or as whole events with
 * their dictionaries.
 */
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventTypes.h"
#include "platform/graphics/GestureRecognizer.h"
#include "platform/graphics/KeyEvent.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/events/GXRemoteEventRecognizers.h"

#include <gtest/gtest.h>

namespace {

// The part of an event that the tests compare as a sequence, so that one missing, extra or
// misplaced event fails the whole comparison.
struct Sent {
    int32_t action, value;
    bool operator==(const Sent&) const = default;
};
// Has to stay in the namespace of Sent: GoogleTest finds it by argument-dependent lookup and would
// otherwise print a failed comparison as raw bytes.
std::ostream& operator<<(std::ostream& o, const Sent& s) {
    return o << "(" << s.action << ", " << s.value << ")";
}

// USB HID usage codes, which name keys and not characters; the text a key types is passed to key()
// separately.
constexpr uint16_t kTab = 0x2B, kBackspace = 0x2A, kRightArrow = 0x4F, kReturn = 0x28;

class GXGestureTest : public testing::Test {
protected:
    void SetUp() override {
        // The clock comes before the view and its recognizers, so that whatever they time is
        // counted on it from the start.
        clock = pf::ManualClock::install();
        root = pf::make<GXKeyCommandControl>();
        installOn(*root);
    }
    // The current clock is global to the process, so it is reset here to keep later tests from
    // running on this one.
    void TearDown() override { pf::Clock::setCurrent(nullptr); }

    void installOn(GXKeyCommandControl& view) {
        GXGlobalGestureRecognizerManager::sharedInstance()->installGlobalGestureRecognizers(view);
    }
    // Lets the time pass and runs what became due.
    void wait(double seconds) {
        clock->advance(seconds);
        // Each pass takes what is ready without blocking; the extra passes let work that was
        // queued by an earlier one run within the same wait.
        for (int i = 0; i < 3; ++i) pf::RunLoop::current()->runOnce(0);
    }
    // A key as the window reports it: down or up, then the text it typed, if any.
    void key(uint16_t usage, uint32_t modifiers, bool down, std::string text = {},
             bool repeat = false, GXKeyCommandControl* view = nullptr) {
        using Type = pf::KeyEvent::Type;
        GXKeyCommandControl& target = view ? *view : *root;
        target.handleKeyEvent({down ? Type::KeyDown : Type::KeyUp, usage, modifiers, repeat, {}, 0});
        // The text event carries no key code, modifiers or repeat flag, so whether typed text is a
        // repeat can only be known from the key down sent just before it.
        if (down && !text.empty()) target.handleKeyEvent({Type::Text, 0, 0, false, text, 0});
    }
    std::vector<Sent> sent() const {
        std::vector<Sent> out;
        for (auto& e : app.events) out.push_back({e->remoteAction(), e->value()});
        return out;
    }

    std::shared_ptr<pf::ManualClock> clock;
    // The settings and the application are built with the fixture, before SetUp makes the root
    // view. The view's reference is declared last and so is released first, while both doubles
    // still exist.
    FakeSettingsFacade settings;
    RecordingApplication app;
    pf::Ref<GXKeyCommandControl> root;
};

}  // namespace

TEST_F(GXGestureTest, ShiftTabIsThePreviousGroupKeyWithItsKeyCodeAnnouncedFirst) {
    key(kTab, pf::kKeyModifierShift, true);
    key(kTab, pf::kKeyModifierShift, false);
    ASSERT_FALSE(app.events.empty());
    const GXEvent& first = *app.events[0];
    EXPECT_EQ(first.remoteAction(), kGXPreviousGroupKey);
    EXPECT_EQ(first.originator(), kGXEventOriginatorKeyboard);
    EXPECT_EQ(first.eventDictionary()[kGXHIDKeyCodeKey].intValue(), 0x2B);
    EXPECT_EQ(first.eventDictionary()[kGXHIDKeyModifiersKey].intValue(), 0x20000);
    EXPECT_EQ(sent(), (std::vector<Sent>{{57, 1}, {57, 0}}));
    EXPECT_EQ(app.log[0], "announce 57");
    EXPECT_EQ(app.log[1], "post 57");
}

TEST_F(GXGestureTest, BackspaceAndTypedTextBecomeKeyEvents) {
    key(kBackspace, 0, true);
    key(kBackspace, 0, false);
    // With Command held, the same key sends another character, U+F73A in place of U+F73E. No key
    // up follows, so this press adds one event where the plain one added two.
    key(kBackspace, pf::kKeyModifierCommand, true);
    key(0x04, 0, true, "a");
    key(kReturn, 0, true, "\n");  // a key row, not typed text
    key(kReturn, 0, false);
    root->insertText("\r\n");   // only newlines: nothing
    ASSERT_GE(app.events.size(), 5u);
    EXPECT_EQ(app.events[0]->remoteAction(), kGXKeyEvent);
    EXPECT_EQ(app.events[0]->eventDictionary()[kGXKeyEventCharactersKey].stringValue(),
              "\xEF\x9C\xBE");  // U+F73E
    EXPECT_EQ(app.events[2]->eventDictionary()[kGXKeyEventCharactersKey].stringValue(),
              "\xEF\x9C\xBA");  // U+F73A
    // In order: Backspace down and up, Command-Backspace down, the typed "a", and Return as action
    // 5. The newline that Return types, its key up and the inserted "\r\n" add nothing, or the
    // list would be longer.
    EXPECT_EQ(sent(), (std::vector<Sent>{{49, 1}, {49, 0}, {49, 1}, {49, 1}, {5, 1}}));
    EXPECT_EQ(app.events[3]->eventDictionary()[kGXKeyEventCharactersKey].stringValue(), "a");
    EXPECT_EQ(app.events[3]->originator(), kGXEventOriginatorKeyboard);

    app.events.clear();
    key(0x04, 0, true, "a");
    // The repeat flag decides the value: the first "a" sends 1 although the "a" typed earlier was
    // never released, and the flagged one sends 4.
    key(0x04, 0, true, "a", true);  // held: the keyboard types it again
    EXPECT_EQ(sent(), (std::vector<Sent>{{49, 1}, {49, 4}}));
}

TEST_F(GXGestureTest, SelectTapSendsOnlyThePressAndAHoldSendsPressAndRelease) {
    root->pressBegan(1);
    wait(0.2);
    root->pressEnded(1);
    // Leaves time for a late event to show up, so that the single pair below proves that no
    // release follows a tap.
    wait(1);
    EXPECT_EQ(sent(), (std::vector<Sent>{{5, 1}}));
    EXPECT_TRUE(app.events[0]->eventDictionary().isNull());

    app.events.clear();
    root->pressBegan(1);
    // After half a second the press counts as a hold and is sent as action 22, with no action 5
    // beside it.
    wait(0.5);
    root->pressEnded(1);
    EXPECT_EQ(sent(), (std::vector<Sent>{{22, 1}, {22, 0}}));
    for (auto& e : app.events) EXPECT_TRUE(e->eventDictionary()[kGXEventPressAndHoldKey].boolValue());
}

TEST_F(GXGestureTest, HoldingRightRepeatsWithGrowingCounts) {
    root->pressBegan(8);
    wait(0.5);
    wait(0.1);
    wait(0.1);
    wait(0.05);  // the next repeat is 0.05 s away
    root->pressEnded(8);
    // The press sends 1, each repeat 2 and the release 0. Repeats have come by 0.5, 0.6 and 0.7 s;
    // the release at 0.75 s stops the one due at 0.8 s. The value stays 2 while the count in the
    // dictionary grows from 1 to 3.
    EXPECT_EQ(sent(), (std::vector<Sent>{{7, 1}, {7, 2}, {7, 2}, {7, 2}, {7, 0}}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(app.events[size_t(i)]->eventDictionary()[kGXEventValueRepeatCountKey].intValue(), i);
    EXPECT_EQ(app.events[0]->originator(), kGXEventOriginatorRemote);
}

TEST_F(GXGestureTest, ControlArrowsAndDebugKeysAreBoundOnlyOnInternalBuilds) {
    key(kRightArrow, pf::kKeyModifierControl, true);
    key(0x3A, pf::kKeyModifierControl | pf::kKeyModifierOption, true);
    EXPECT_TRUE(app.events.empty());

    // The root view was set up with the flag at its default, so a second view is made and given
    // its recognizers with the flag on. Its Control-Right sends the same action 7 as the remote's
    // right press, while the debug key reaches debugActions and sends no event.
    settings.internalBuild = true;
    auto internal = pf::make<GXKeyCommandControl>();
    installOn(*internal);
    key(kRightArrow, pf::kKeyModifierControl, true, {}, false, internal.get());
    key(0x1E, pf::kKeyModifierControl | pf::kKeyModifierOption, true, {}, false, internal.get());
    EXPECT_EQ(sent(), (std::vector<Sent>{{7, 1}}));
    EXPECT_EQ(app.debugActions, (std::vector<std::string>{"_dumpControlGeometry:"}));
}

TEST_F(GXGestureTest, PanMovementsFollowTheirDominantAxis) {
    struct Case { double vx, vy; int32_t action; };
    // Action 0 stands for no event. 300 against 200 is too close to call and sends nothing, while
    // 300 against 100 counts as horizontal; the sign of the larger velocity then picks the
    // direction, as with -300 for action 6 and 300 for action 7.
    const Case cases[] = {{300, 200, 0}, {300, 100, 7}, {50, 400, 4}, {-300, 0, 6}, {20, -400, 3},
                          {50, 50, 0}};
    auto manager = GXGlobalGestureRecognizerManager::sharedInstance();
    for (const auto& c : cases) {
        app.events.clear();
        wait(0.3);  // past the 0.25 s between accepted movements
        // A new recognizer for each case carries no state over, but the manager is shared and
        // remembers its last accepted movement, hence the wait above.
        auto pan = pf::make<_GXRemoteEventUIPanGestureRecognizer>();
        pan->setState(pf::GestureState::Changed);
        pan->setVelocity({c.vx, c.vy});
        manager->handlePanGesture(*pan);
        if (c.action == 0) {
            EXPECT_TRUE(app.events.empty()) << c.vx << "," << c.vy;
        } else {
            EXPECT_EQ(sent(), (std::vector<Sent>{{c.action, 2}})) << c.vx << "," << c.vy;
        }
    }
}

TEST_F(GXGestureTest, TouchSurfaceTapsSelectGoBackAndPlay) {
    using Phase = pf::TouchEvent::Phase;
    auto touch = [&](Phase phase, int fingers) { root->handleTouchEvent({phase, {100, 100}, fingers, 0}); };
    touch(Phase::Began, 1);
    touch(Phase::Ended, 1);
    EXPECT_TRUE(app.events.empty());  // a second tap may still come
    wait(0.4);
    EXPECT_EQ(sent(), (std::vector<Sent>{{5, 1}}));

    app.events.clear();
    touch(Phase::Began, 1);
    touch(Phase::Ended, 1);
    wait(0.1);
    touch(Phase::Began, 1);
    touch(Phase::Ended, 1);
    // Long enough for a leftover single tap to be sent as well; the one pair below shows that the
    // second tap replaced action 5 with action 10.
    wait(0.6);
    EXPECT_EQ(sent(), (std::vector<Sent>{{10, 1}}));

    app.events.clear();
    touch(Phase::Began, 2);
    touch(Phase::Ended, 2);
    wait(0.6);
    EXPECT_EQ(sent(), (std::vector<Sent>{{1, 1}}));
}
