/*
 * Feeds key events straight to a text field on a pushed screen and checks the text it holds, the
 * text it shows, its cursor and what it reports. A test calls showField first, then type, which
 * lets the UI run idle so that drawing and notifications have happened before anything is
 * compared. Time moves through advance, which drives the hiding of secret characters and the
 * blinking of the cursor. The stored value and the displayed string are read separately, because a
 * secret field makes them differ.
 */
#include "ui/textentry/GXTextFieldControl.h"

#include "platform/graphics/AttributedString.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/textentry/GXTextFieldNotifications.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pf::Value;

constexpr const char* kBullet = "\xE2\x80\xA2";
constexpr uint32_t kOnScreen = 5;
// Goes into an event as its originator. A secret typed from here is masked at once, while one from
// the on-screen keyboard, the default in type, is shown for a moment.
constexpr uint32_t kHardwareKeyboard = 2;

class RecordingDelegate final : public pf::Object, public GXTextFieldDelegate {
public:
    void textDidChange(GXTextFieldControl&) override { ++changes; }
    void textDidEndEditing(GXTextFieldControl&) override { ++ends; }
    int changes = 0;
    int ends = 0;
};

class RecordingSayline final : public GXSayline {
public:
    void textChanged(GXControl* control) override { changed.push_back(control); }
    // Bare pointers, kept to compare which control was reported and how often.
    std::vector<GXControl*> changed;
};

class GXTextFieldTest : public vtest::UIHarnessTest {
protected:
    // A field of the given size on a screen of its own.
    GXTextFieldControl& showField(double width = 600, double height = 40) {
        ui();
        field = pf::make<GXTextFieldControl>();
        field->setFrame({100, 300, width, height});
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->setFrame({0, 0, 1280, 720});
        view->addSubview(field);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
        // Comes last, so that sounds and notifications caused by pushing the screen don't enter
        // the counts of a test.
        ui().clearRecords();
        return *field;
    }
    // Sends the whole string as one event, directly to the field and regardless of focus. The
    // result tells whether the field took the event, which is not the same as having changed its
    // text.
    bool type(const std::string& characters, uint32_t originator = kOnScreen, int32_t action = kGXKeyEvent) {
        auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            action, 1, 0, originator, Value::dictionary({{kGXKeyEventCharactersKey, characters}}));
        const bool handled = field->gxKeyEvent(*event);
        ui().runUntilIdle();
        return handled;
    }
    // The text as drawn, bullets included; a field without an attributed string counts as empty.
    std::string shown() const {
        const pf::AttributedString* text = field->displayString()->attributedString();
        return text ? text->string() : std::string();
    }
    // Measured with a width of a million, so that the text is neither wrapped nor cut and the
    // result is its natural width.
    double textWidth() const {
        return pf::make<GXTypesetter>(*field->displayString()->attributedString(), pf::Size{1e6, field->bounds().size.height})
            ->typographicBounds()
            .width;
    }

    pf::Ref<GXTextFieldControl> field;
};

TEST_F(GXTextFieldTest, SecretsShowTheLastWholeCharacterBriefly) {
    showField();
    field->setUseSecureText(true);
    // A letter followed by a combining mark, two code points that form one visible character. It
    // has to become a single bullet once "b" is typed.
    ASSERT_TRUE(type("e\xCC\x81"));
    ASSERT_TRUE(type("b"));
    EXPECT_EQ(shown(), std::string(kBullet) + "b");
    // The two steps bracket the moment of hiding: still in clear after 2.9, masked by 3.1.
    ui().advance(2.9);
    EXPECT_EQ(shown(), std::string(kBullet) + "b");
    ui().advance(0.2);
    EXPECT_EQ(shown(), std::string(kBullet) + kBullet);
    // The literal is split because a hex escape takes all the hex digits that follow, and "b" is
    // one: unsplit, it would be read as part of the escape.
    EXPECT_EQ(field->stringValue(), "e\xCC\x81" "b");

    // From a hardware keyboard, or asked to, a secret is never shown in clear.
    ASSERT_TRUE(type("c", kHardwareKeyboard));
    EXPECT_EQ(shown(), std::string(kBullet) + kBullet + kBullet);
    // Built by hand, since type has no way to set the flag that asks for masking at once.
    auto obscured = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        kGXKeyEvent, 1, 0, kOnScreen,
        Value::dictionary({{kGXKeyEventCharactersKey, "d"}, {kGXKeyEventImmediatelyObscureCharactersKey, true}}));
    ASSERT_TRUE(field->gxKeyEvent(*obscured));
    ui().runUntilIdle();
    EXPECT_EQ(shown(), std::string(kBullet) + kBullet + kBullet + kBullet);
    // The description may end up in logs, so it must not contain the secret either.
    EXPECT_EQ(field->description().find("e\xCC\x81"), std::string::npos);
}

TEST_F(GXTextFieldTest, TheLimitCountsDecomposedCharacters) {
    showField();
    // The "a" uses one and the accented letter two, so the limit of 3 is reached and "b" is
    // refused with a sound. The stored text keeps the letter in the form it was typed.
    field->setTextLengthLimit(3);
    ASSERT_TRUE(type("a"));
    ASSERT_TRUE(type("\xC3\xA9"));  // a precomposed letter counts two
    ASSERT_TRUE(type("b"));
    EXPECT_EQ(field->stringValue(), "a\xC3\xA9");
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{17}));
    // The refused character is still reported as a change.
    EXPECT_EQ(ui().notificationCount(kGXTextFieldControlTextDidChangeNotification), 3u);
}

TEST_F(GXTextFieldTest, KeyEventsEditTheText) {
    showField();
    auto delegate = pf::make<RecordingDelegate>();
    // The field holds its delegate weakly, so the local Ref has to last for the whole test.
    field->setDelegate(pf::IWeak<GXTextFieldDelegate>(delegate.get()));
    ASSERT_TRUE(type("xe\xCC\x81"));
    ASSERT_TRUE(type("\xEF\x9C\xBE"));  // delete: the letter and its mark together
    EXPECT_EQ(field->stringValue(), "x");
    ASSERT_TRUE(type("\xEF\x9C\xBA"));  // clear
    EXPECT_EQ(field->stringValue(), "");
    ASSERT_TRUE(type("\xEF\x9C\xBE"));  // delete on nothing: still told
    // Typing, deleting, clearing and deleting on nothing make four. The end of entry below is told
    // through its own call and leaves this count alone.
    EXPECT_EQ(delegate->changes, 4);
    ASSERT_TRUE(type("\xEF\x9D\x82"));  // end of entry
    EXPECT_EQ(delegate->ends, 1);
    EXPECT_EQ(ui().notificationCount(kGXTextfieldControlTextDidEndEditingNotification), 1u);

    struct Ignored {
        std::string characters;
        int32_t action;
        bool handled;
    };
    const Ignored ignored[] = {
        {"\xEF\xBF\xBF", kGXKeyEvent, false},  // U+FFFF
        {"\xEF\x9C\x84", kGXKeyEvent, false},  // F1
        {"a", kGXKeyEventFlagsChanged, true},
        {"", kGXKeyEvent, false},
    };
    for (const auto& c : ignored) EXPECT_EQ(type(c.characters, kOnScreen, c.action), c.handled) << c.characters;
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(delegate->changes, 4);
}

TEST_F(GXTextFieldTest, TheCursorFollowsTheTextAndBlinks) {
    showField(600);
    field->setShowCursor(true);
    ASSERT_TRUE(type("Hello"));
    EXPECT_EQ(shown(), "Hello");
    // The cursor is 2 wide, as high as the field and 3 past the end of the text, rounded to a
    // whole position: a text 50.4 wide puts it at 53.
    EXPECT_EQ(field->cursorFrame(), (pf::Rect{std::round(textWidth() + 3), 0, 2, 40}));
    EXPECT_EQ(field->accessibilityTraitsList(), (std::vector<std::string>{"TextField", "HasTextCursorTrait"}));

    // Typing holds the cursor for a whole blink; then it shows and hides on alternate ticks.
    ui().advance(0.8);
    // The two moments are compared with each other, as which of them shows the cursor isn't part
    // of the rule.
    const bool first = field->lastDrawnCursorOpaque();
    ui().advance(0.75);
    const bool second = field->lastDrawnCursorOpaque();
    EXPECT_NE(first, second);

    // A text wider than the field keeps the cursor at the field's right end.
    showField(150);
    field->setString(std::string(40, 'W'));
    ui().runUntilIdle();
    // The field is 150 wide and the cursor 2, so 148 is the last position where the whole cursor
    // is visible.
    EXPECT_EQ(field->cursorFrame().origin.x, 148);
}

TEST_F(GXTextFieldTest, EachShownTextReachesTheReaderAtTheNextDraw) {
    showField();
    auto sayline = pf::make<RecordingSayline>();
    GXSayline::setShared(sayline);
    field->setString("one");
    // Setting the text reports nothing by itself. The report waits for the draw, so the reader
    // isn't told of a text that isn't on the screen yet.
    EXPECT_TRUE(sayline->changed.empty());
    ui().runUntilIdle();
    EXPECT_EQ(sayline->changed, (std::vector<GXControl*>{field.get()}));
    EXPECT_EQ(field->accessibilityValue(), field->displayString()->accessibilityLabel());
    // The shared reader is global, so it is cleared to keep this recorder out of later tests.
    GXSayline::setShared(nullptr);
}

TEST_F(GXTextFieldTest, TheCursorBlinksAgainWhenTheFieldIsShownAgain) {
    showField();
    field->setShowCursor(true);
    ui().runUntilIdle();
    ui().advance(0.8);
    field->controlWasDeactivated();
    const bool stopped = field->lastDrawnCursorOpaque();
    // Longer than the 0.75 between ticks, so a blink still running would have had time to change
    // the cursor.
    ui().advance(0.8);
    EXPECT_EQ(field->lastDrawnCursorOpaque(), stopped);
    field->controlWasActivated();
    ui().advance(0.8);
    const bool first = field->lastDrawnCursorOpaque();
    ui().advance(0.75);
    EXPECT_NE(field->lastDrawnCursorOpaque(), first);
}

TEST_F(GXTextFieldTest, AnEmptyFieldIsOneLineAndTheCursorRoom) {
    showField();
    const pf::Size size = field->sizeThatFits({0, 0});
    // With no text, the width is the gap of 3 before the cursor and the cursor's own 2. The height
    // depends on the font, so it is only held within bounds.
    EXPECT_DOUBLE_EQ(size.width, 5);
    EXPECT_GT(size.height, 20);
    EXPECT_LT(size.height, 60);
}

}  // namespace
