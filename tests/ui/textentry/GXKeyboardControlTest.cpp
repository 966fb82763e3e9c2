/*
 * Checks the control that lays out a keyboard's main and action keys, tracks the focused key and
 * passes a pressed key's action on. Most tests go through showKeyboard(), which writes a small key
 * file, builds a keyboard from it and puts its control on a focused screen. Focus is then moved by
 * control, by grid point or by key name, and read back in the same ways. Two tests need no such
 * keyboard: one checks frames with plain controls, the other checks name lookup on an ordinary
 * parent.
 */
#include "ui/textentry/GXKeyboardControl.h"

#include "platform/foundation/PropertyList.h"
#include "ui/controls/GXDecorativeControls.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXGridView.h"
#include "ui/textentry/GXKeyboard.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXTextEntryControl.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using pf::Value;

// Makes a control with nothing but a size, to stand for a block of keys whose extent is known in
// advance.
pf::Ref<GXControl> sized(double width, double height) {
    auto control = GXControl::control();
    control->setBounds({0, 0, width, height});
    return control;
}

// Three rows of six, four keys in the last, and two action keys.
class ShortRowKeyboard final : public GXKeyboard {
public:
    // Must match the name of the plist that showKeyboard() writes, without its extension.
    std::string _keyboardDataFileName() const override { return "ShortRowKeyboard"; }
    int32_t _numberOfMainKeyRows() const override { return 3; }
    int32_t _numberOfMainKeyColumns() const override { return 6; }
    // The rows hold 6 + 6 + 4 = 16 keys, as many as the letters "a" to "p" in the first chunk of
    // the key file. The rows are therefore a to f, g to l and m to p.
    int32_t _numberOfMainKeysInLastRow() const override { return 4; }
    int32_t _numberOfActionKeyColumns() const override { return 2; }
};

// Records the action dictionaries the keyboard hands over.
class RecordingTextEntryControl final : public GXTextEntryControl {
public:
    // Only records the dictionary and does not call the base class, so a press edits no text and
    // the test can count the calls.
    void invokeInputActionWithDictionary(const Value& dictionary) override { actions.push_back(dictionary); }
    std::vector<Value> actions;
};

class GXKeyboardControlTest : public vtest::UIHarnessTest {
protected:
    // The keyboard on a screen of its own, focused.
    GXKeyboardControl& showKeyboard() {
        ui();
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        // The folder must exist before the plist can be written into it; create_directories also
        // makes any missing parents.
        std::filesystem::create_directories(bundle);
        // The order of the chunks matters: the first supplies the main keys, the second the action
        // keys "X" and "Y". Each character becomes the name of its key, which the tests use to
        // find it.
        Value chunks = Value::array(
            {Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter}, {kGXRawGlyphDataKey, "abcdefghijklmnop"},
                                {kGXGlyphAttributesKey, Value::dictionary({{"GXFontPoints", 28.0}})}}),
             Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter}, {kGXRawGlyphDataKey, "XY"},
                                {kGXGlyphAttributesKey, Value::dictionary({{"GXFontPoints", 28.0}})}})});
        EXPECT_TRUE(pf::writePropertyListToFile(Value::dictionary({{kGXKeyDataChunksKey, chunks}}),
                                                bundle + "/ShortRowKeyboard.plist", pf::PropertyListFormat::XML));
        keyboard = pf::make<ShortRowKeyboard>();
        GXKeyboardControl* control = keyboard->keyboardControl();
        // ASSERT_NE works only in functions that return void, so the helpers that return a
        // reference use EXPECT_NE.
        EXPECT_NE(control, nullptr);
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->setFrame({0, 0, 1280, 720});
        control->setFrame({400, 100, 480, 400});
        view->addSubview(pf::Ref<GXControl>(control));
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
        return *control;
    }

    // Kept in the fixture so that the keyboard outlives showKeyboard(), which returns only a
    // reference to its control, and so that tests can reach the action keys.
    pf::Ref<ShortRowKeyboard> keyboard;
};

TEST_F(GXKeyboardControlTest, TheActionRowSitsBelowTheSpacerAndTheKeys) {
    ui();
    auto control = GXKeyboardControl::keyboardControlWithMainKeysContainerActionKeysContainer(sized(300, 200), sized(250, 40));
    control->setFrame({0, 0, 400, 300});
    control->setVerticalSpacing(20);
    control->layoutSubcontrols();
    // The vertical axis grows upwards, so the action row at y 0 is the lowest part. Every part is
    // centred in the width of 400: (400 - 250) / 2 = 75 for the action row, (400 - 20) / 2 = 190
    // for the spacer and (400 - 300) / 2 = 50 for the main keys. The main keys start at 40 + 20 =
    // 60.
    EXPECT_EQ(control->actionKeysContainer()->frame(), (pf::Rect{75, 0, 250, 40}));
    EXPECT_EQ(static_cast<GXControl*>(control->verticalSpacer())->frame(), (pf::Rect{190, 40, 20, 20}));
    EXPECT_EQ(control->mainKeysContainer()->frame(), (pf::Rect{50, 60, 300, 200}));
    // The width is that of the wider container and the height is the sum 40 + 20 + 200. The frame
    // set above plays no part in it.
    EXPECT_EQ(control->sizeThatFits({0, 0}), (pf::Size{300, 260}));

    // Without an action row there is no spacer either.
    auto keysOnly = GXKeyboardControl::keyboardControlWithMainKeysContainerActionKeysContainer(sized(300, 200), nullptr);
    EXPECT_EQ(keysOnly->verticalSpacer(), nullptr);
    EXPECT_EQ(keysOnly->sizeThatFits({0, 0}), (pf::Size{300, 200}));
}

TEST_F(GXKeyboardControlTest, FocusedPointsComeBackExactlyAlsoPastAShortRow) {
    GXKeyboardControl& control = showKeyboard();
    GXControl* secondAction = keyboard->actionKeyControls()[1].get();
    control.setFocusedKeyControl(secondAction);
    ASSERT_EQ(control.focusedKeyControl(), secondAction);
    // A point is column, then row, both from zero. The action row follows the three main rows and
    // so has row index 3.
    EXPECT_EQ(control.focusedPoint(), (pf::Point{1, 3}));

    struct Case {
        pf::Point point;
        bool accepted;
        std::string focusedName;
    };
    // The cases run in order on one control, so the rejected last point must leave the focus on
    // "i" from the case before it. That key is at row 1, column 2, index 1 * 6 + 2 = 8 in the
    // letters.
    const Case cases[] = {
        {{1, 3}, true, "Y"},   // the second action key, by the action row's index
        {{4, 2}, true, "X"},   // past the end of the short row: the first action key
        {{2, 1}, true, "i"},   // a main key
        {{0, 5}, false, "i"},  // outside: nothing changes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(control.setFocusedPoint(c.point), c.accepted) << c.point.x << ", " << c.point.y;
        ui().runUntilIdle();
        ASSERT_NE(control.focusedKeyControl(), nullptr);
        EXPECT_EQ(control.focusedKeyControl()->name(), c.focusedName) << c.point.x << ", " << c.point.y;
    }
    EXPECT_EQ(control.focusedPoint(), (pf::Point{2, 1}));
}

TEST_F(GXKeyboardControlTest, EdgesAreReadFromTheFocusedKey) {
    GXKeyboardControl& control = showKeyboard();
    // "p" is the last key of the short row, at column 3 of 6. It counts as being at the right edge
    // (2) because no key follows it in its row, but not at the bottom edge (4), since the action
    // row lies below.
    ASSERT_TRUE(control.setFocusToGlyphNamed("p"));
    ui().runUntilIdle();
    EXPECT_FALSE(control.keyboardFocusIsAtEdge(0));
    EXPECT_FALSE(control.keyboardFocusIsAtEdge(4));
    EXPECT_TRUE(control.keyboardFocusIsAtEdge(2));
    EXPECT_TRUE(control.focusIsAtRightEdge());
    EXPECT_FALSE(control.keyboardFocusIsAtEdge(7));
    // The loop ends with the second action key focused, and the checks after it rely on that.
    for (const auto& action : keyboard->actionKeyControls()) {
        control.setFocusedKeyControl(action.get());
        EXPECT_TRUE(control.keyboardFocusIsAtEdge(4)) << action->name();
    }
    // A name no key has leaves the action row focused as it was.
    EXPECT_FALSE(control.setFocusToGlyphNamed("nothing"));
    EXPECT_EQ(control.focusedKeyControl(), keyboard->actionKeyControls()[1].get());
    // A control that is no key changes nothing.
    auto stranger = GXControl::control();
    control.setFocusedKeyControl(stranger.get());
    EXPECT_EQ(control.focusedKeyControl(), keyboard->actionKeyControls()[1].get());
}

TEST_F(GXKeyboardControlTest, SelectOnAKeyHandsItsActionOverOnce) {
    GXKeyboardControl& control = showKeyboard();
    auto entry = pf::make<RecordingTextEntryControl>();
    keyboard->setTextEntryControl(entry.get());
    // One main key and one action key, to show that both kinds send their action by the same
    // route.
    const std::pair<const char*, const char*> presses[] = {{"c", "c"}, {"Y", "Y"}};
    for (const auto& [key, typed] : presses) {
        entry->actions.clear();
        ASSERT_TRUE(control.setFocusToGlyphNamed(key));
        ui().runUntilIdle();
        // Confirms that the screen's focus has really reached the key; otherwise the press would
        // go to some other control.
        ASSERT_EQ(ui().focusedControl() ? ui().focusedControl()->name() : "", key);
        ui().press(kGXRemoteSelectButton);
        ui().runUntilIdle();
        // Exactly one action per press; the list is cleared at the start of each round so that
        // counts do not add up.
        ASSERT_EQ(entry->actions.size(), 1u) << key;
        EXPECT_EQ(entry->actions[0]["Append Text Parameter"], Value(typed));
    }
}

TEST_F(GXKeyboardControlTest, TheLastOfSameNamedChildrenKeepsTheFocus) {
    ui();
    auto parent = GXControl::control();
    parent->setAcceptsFocus(true);
    std::vector<pf::Ref<GXControl>> children;
    for (const char* name : {"a", "b", "a"}) {
        auto child = GXControl::control();
        child->setName(name);
        child->setAcceptsFocus(true);
        parent->addSubview(child);
        children.push_back(child);
    }
    EXPECT_TRUE(parent->setFocusToGlyphNamed("a"));
    // The parent is not on any screen, so the test reads the child it remembers for focus. Both
    // "a" children match and the later one, at index 2, wins.
    EXPECT_EQ(parent->_previousFocus(), children[2].get());
    EXPECT_FALSE(parent->setFocusToGlyphNamed("z"));
}

}  // namespace
