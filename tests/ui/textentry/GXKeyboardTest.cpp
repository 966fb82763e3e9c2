#include "ui/textentry/GXKeyboard.h"

#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXGridView.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXKeyboardRomanLogIn.h"
#include "ui/textentry/GXKeyboardRomanSquare.h"
#include "ui/textentry/GXTextEntryControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using pf::Value;

Value characterChunk(const std::string& text, double points = 28) {
    return Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter},
                              {kGXRawGlyphDataKey, text},
                              {kGXGlyphAttributesKey, Value::dictionary({{"GXFontPoints", points}})}});
}

Value stringChunk(std::vector<std::string> names) {
    Value::Array entries;
    for (const auto& name : names)
        entries.push_back(Value::dictionary({{"RawGlyphDataName", name},
                                             {"RawGlyphDataLocalizationLabel", "NoLocalizationLabel"},
                                             {"RawGlyphDataString", name}}));
    return Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeString},
                              {kGXRawGlyphDataKey, Value(entries)},
                              {kGXGlyphAttributesKey, Value::dictionary({{"GXFontPoints", 20.0}})}});
}

// A layout whose shape the test picks, reading "TestKeyboard.plist".
class TestKeyboard final : public GXKeyboard {
public:
    TestKeyboard(int32_t rows, int32_t columns, int32_t lastRow, int32_t actionColumns)
        : _rows(rows), _columns(columns), _lastRow(lastRow), _actionColumns(actionColumns) {}
    std::string _keyboardDataFileName() const override { return "TestKeyboard"; }
    int32_t _numberOfMainKeyRows() const override { return _rows; }
    int32_t _numberOfMainKeyColumns() const override { return _columns; }
    int32_t _numberOfMainKeysInLastRow() const override { return _lastRow; }
    int32_t _numberOfActionKeyColumns() const override { return _actionColumns; }

private:
    int32_t _rows, _columns, _lastRow, _actionColumns;
};

// Records the action dictionaries the keyboard hands over.
class RecordingTextEntryControl final : public GXTextEntryControl {
public:
    void invokeInputActionWithDictionary(const Value& dictionary) override { actions.push_back(dictionary); }
    std::vector<Value> actions;
};

class GXKeyboardTest : public vtest::UIHarnessTest {
protected:
    std::string bundle() {
        ui();
        return root().path() + "/Applications/Vimmera.app";
    }
    void writeLayout(const std::string& name, const Value& chunks) {
        std::filesystem::create_directories(bundle());
        ASSERT_TRUE(pf::writePropertyListToFile(Value::dictionary({{kGXKeyDataChunksKey, chunks}}),
                                                bundle() + "/" + name + ".plist", pf::PropertyListFormat::XML));
    }
    void writeStrings(const std::string& table, const std::string& text) {
        std::filesystem::create_directories(bundle() + "/en.lproj");
        std::ofstream(bundle() + "/en.lproj/" + table + ".strings") << text;
    }
    static std::vector<std::string> edgesOf(GXControl& key) {
        std::vector<std::string> edges;
        for (const char* marker : {kGXTopEdgeKey, kGXLeftEdgeKey, kGXRightEdgeKey, kGXBottomEdgeKey}) {
            const std::string value = key.valueForKey(marker).stringValue();
            if (!value.empty()) edges.push_back(value);
        }
        return edges;
    }
};

TEST_F(GXKeyboardTest, EdgeMarkersFollowTheGridAndTheActionRow) {
    writeLayout("TestKeyboard", Value::array({characterChunk("abcdefghijklmnopqrstuvwxyz"), stringChunk({"Space", "Back"})}));
    auto keyboard = pf::make<TestKeyboard>(3, 6, 4, 2);
    ASSERT_NE(keyboard->keyboardControl(), nullptr);
    // The extra letters past the sixteen main and two action keys are ignored.
    ASSERT_EQ(keyboard->mainKeyControls().size(), 16u);
    ASSERT_EQ(keyboard->actionKeyControls().size(), 2u);
    const std::vector<std::string> top = {"Top Edge"}, left = {"Left Edge"}, right = {"Right Edge"}, none;
    const std::vector<std::pair<size_t, std::vector<std::string>>> expected = {
        {0, {"Top Edge", "Left Edge"}}, {3, top}, {5, {"Top Edge", "Right Edge"}}, {6, left}, {7, none},
        {11, right}, {12, left}, {14, none}, {15, right}};
    for (const auto& [index, edges] : expected)
        EXPECT_EQ(edgesOf(*keyboard->mainKeyControls()[index]), edges) << "key " << index;
    EXPECT_EQ(edgesOf(*keyboard->actionKeyControls()[0]), (std::vector<std::string>{"Left Edge", "Bottom Edge"}));
    EXPECT_EQ(edgesOf(*keyboard->actionKeyControls()[1]), (std::vector<std::string>{"Right Edge", "Bottom Edge"}));

    auto single = pf::make<TestKeyboard>(3, 6, 4, 1);
    ASSERT_NE(single->keyboardControl(), nullptr);
    EXPECT_EQ(edgesOf(*single->actionKeyControls()[0]), (std::vector<std::string>{"Left Edge", "Bottom Edge"}));
}

TEST_F(GXKeyboardTest, AShortOrMissingFileBuildsNoKeys) {
    ui();
    LogCapture log({kKRXSystemLog});
    // Fifteen glyphs for sixteen main keys and two action keys: nothing moves up into the grid.
    writeLayout("TestKeyboard", Value::array({characterChunk("abcdefghijklmno")}));
    auto shortFile = pf::make<TestKeyboard>(3, 6, 4, 2);
    EXPECT_EQ(shortFile->keyboardControl(), nullptr);
    auto keyboardLines = [&] {
        std::vector<std::string> lines;
        for (const auto& line : log.linesOf(kKRXSystemLog))
            if (line.rfind("GXKeyboard:", 0) == 0) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(keyboardLines().size(), 1u);
    // Only the option characters are left to type.
    EXPECT_EQ(shortFile->keyboardCharacterSet().size(), 4u);

    std::ofstream(bundle() + "/TestKeyboard.plist") << "not a property list";
    auto unreadable = pf::make<TestKeyboard>(3, 6, 4, 2);
    EXPECT_EQ(unreadable->keyboardControl(), nullptr);
    bool logged = false;
    for (const auto& line : keyboardLines())
        logged |= line == "GXKeyboard: TEXT ENTRY CONTROL: Unable to read TestKeyboard keyboard data file.";
    EXPECT_TRUE(logged);
    // No rows: no keys, whatever the file holds.
    EXPECT_EQ(pf::make<TestKeyboard>(0, 6, 6, 3)->keyboardControl(), nullptr);
}

TEST_F(GXKeyboardTest, ACombiningMarkStaysWithItsLetterAndBlankCellsTakeNoFocus) {
    writeLayout("TestKeyboard", Value::array({characterChunk("e\xCC\x81" "b\xE3\x80\x80"), stringChunk({"Space"})}));
    auto keyboard = pf::make<TestKeyboard>(1, 3, 3, 1);
    ASSERT_NE(keyboard->keyboardControl(), nullptr);
    const auto& keys = keyboard->mainKeyControls();
    EXPECT_EQ(keys[0]->name(), "e\xCC\x81");
    EXPECT_TRUE(keys[0]->acceptsFocus());
    EXPECT_FALSE(keys[2]->acceptsFocus());
    const std::set<std::string> characters = keyboard->keyboardCharacterSet();
    EXPECT_TRUE(characters.count("e\xCC\x81"));
    EXPECT_TRUE(characters.count(" "));
}

TEST_F(GXKeyboardTest, KeysHandTheirActionsToTheTextEntryControl) {
    writeLayout("TestKeyboard", Value::array({characterChunk("ab"), stringChunk({"Space", ".org", "Back", "More"})}));
    auto keyboard = pf::make<TestKeyboard>(1, 2, 2, 4);
    auto control = pf::make<RecordingTextEntryControl>();
    keyboard->setTextEntryControl(control.get());
    ASSERT_NE(keyboard->keyboardControl(), nullptr);
    const auto& actions = keyboard->actionKeyControls();
    EXPECT_EQ(keyboard->actionDictionaryForKeyControl(*actions[0]),
              Value::dictionary({{"Action", "_inputActionAppendText:"}, {"Append Text Parameter", " "}}));
    // Every lookup answers its key in the harness.
    EXPECT_EQ(keyboard->actionDictionaryForKeyControl(*actions[1]),
              Value::dictionary({{"Action", "_inputActionAppendText:"}, {"Append Text Parameter", "TextInputORGLabel"}, {"Flush", true}}));
    EXPECT_EQ(keyboard->actionDictionaryForKeyControl(*actions[2]), Value::dictionary({{"Action", "_inputActionDeleteText:"}}));
    EXPECT_EQ(keyboard->actionDictionaryForKeyControl(*actions[3]), Value::dictionary());

    EXPECT_TRUE(keyboard->gridDidSelectItemAtIndex(*keyboard->mainKeysGrid(), 1));
    EXPECT_FALSE(keyboard->gridDidSelectItemAtIndex(*keyboard->mainKeysGrid(), 2));
    ASSERT_EQ(control->actions.size(), 1u);
    EXPECT_EQ(control->actions[0]["Append Text Parameter"], Value("b"));
}

TEST_F(GXKeyboardTest, TheLanguageSwitchKeyStaysOnlyWithTwoLanguages) {
    ui();
    FakeSettingsFacade settings;
    settings.keyboardLanguages = Value::array({"eng", "jpn"});
    Value chunks = Value::array({characterChunk(std::string(36, 'a')), stringChunk({"Space", "Back"}),
                                 Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeString}, {kGXGlyphNameKey, "SwitchInput"},
                                                    {kGXRawGlyphDataKey, Value::array({Value::dictionary({
                                                        {"RawGlyphDataName", "SwitchInput"},
                                                        {"RawGlyphDataLocalizationLabel", "NoLocalizationLabel"},
                                                        {"RawGlyphDataString", "EN"}})})}}),
                                 stringChunk({"Clear"})});
    writeLayout("GXKeyboardRomanSquare", chunks);
    const std::vector<std::pair<std::set<std::string>, std::string>> cases = {
        {{"eng"}, "Clear"}, {{"eng", "jpn"}, "SwitchInput"}};
    for (const auto& [enabled, lastAction] : cases) {
        settings.enabledKeyboardLanguages = enabled;
        auto square = pf::make<GXKeyboardRomanSquare>();
        ASSERT_NE(square->keyboardControl(), nullptr);
        EXPECT_EQ(square->actionKeyControls().back()->name(), lastAction) << enabled.size() << " languages";
    }
    // A layout that cannot show the key keeps it whenever its file has one.
    writeLayout("TestKeyboard", chunks);
    auto plain = pf::make<TestKeyboard>(6, 6, 6, 3);
    settings.enabledKeyboardLanguages = {"eng"};
    ASSERT_NE(plain->keyboardControl(), nullptr);
    EXPECT_EQ(plain->actionKeyControls().back()->name(), "SwitchInput");
}

TEST_F(GXKeyboardTest, APopupFileWithoutCharacterChunksGivesNoCharacters) {
    class PopupKeyboard final : public GXKeyboard {
    public:
        std::string _popupKeyboardDataFileName() const override { return "TestPopup"; }
    };
    auto keyboard = pf::make<PopupKeyboard>();
    EXPECT_EQ(keyboard->allPopupkeyboardsCharacterSet(), std::set<std::string>());
    writeLayout("TestPopup", Value::array({stringChunk({"Space"})}));
    EXPECT_EQ(keyboard->allPopupkeyboardsCharacterSet(), std::set<std::string>());
    writeLayout("TestPopup", Value::array({characterChunk("\xC3\xA0\xC3\xA1"), stringChunk({"Space"})}));
    EXPECT_EQ(keyboard->allPopupkeyboardsCharacterSet(), (std::set<std::string>{"\xC3\xA0", "\xC3\xA1"}));
}

class GXKeyboardSizes : public GXKeyboardTest, public testing::WithParamInterface<int> {};

TEST_P(GXKeyboardSizes, KeysMeasureInScreenPixels) {
    const int lines = GetParam();
    if (lines == 1080) useSize(1920, 1080);
    const double k = lines / 720.0;
    writeLayout("GXKeyboardRomanLogIn", Value::array({characterChunk("abcdefghijklmnopqrstuvwxyz0123456789.@-_+!"),
                                                      stringChunk({"Space", "Back", "Clear"})}));
    auto keyboard = pf::make<GXKeyboardRomanLogIn>();
    ASSERT_NE(keyboard->keyboardControl(), nullptr);
    GXKeyboardActionControl& letter = *keyboard->mainKeyControls()[0];
    EXPECT_NEAR(letter.sizeThatFits({0, 0}).width, 42 * k, 1e-6);
    EXPECT_NEAR(letter.sizeThatFits({0, 0}).height, 42 * k, 1e-6);
    GXKeyboardActionControl& space = *keyboard->actionKeyControls()[0];
    const double label = space.wrappedControl()->sizeThatFits({0, 0}).width;
    EXPECT_NEAR(space.sizeThatFits({0, 0}).width, label + (lines == 1080 ? 10 : 7), 1e-6);
    EXPECT_FLOAT_EQ(keyboard->_preferredColumnWidthForMainKeysGrid(), 48);

    // Without a preferred size a key measures as its label plus 7 design pixels.
    auto bare = pf::make<GXKeyboardActionControl>();
    auto text = GXTextControl::textControl();
    text->setText("Wide");
    bare->addSubview(text);
    EXPECT_DOUBLE_EQ(bare->sizeThatFits({0, 0}).width, text->sizeThatFits({0, 0}).width + GXScaleWidthToScreen(7));
}

TEST_P(GXKeyboardSizes, TheCursorOfAKeyIsItsNaturalWidthAndLower) {
    if (GetParam() == 1080) useSize(1920, 1080);
    ui();
    auto key = pf::make<GXKeyboardActionControl>();
    key->setCharacterControlSize(KRXNormFromSize({42, 42}, kKRXReferenceResolution720));
    key->setFrame({100, 200, 60, 42});
    const double w = GXScaleWidthToScreen(42);
    EXPECT_EQ(key->focusCursorFrame(), pf::Rect(100 + std::floor((60 - w) / 2), 200 - GXScaleHeightToScreen(2), w, 42));
}

INSTANTIATE_TEST_SUITE_P(Heights, GXKeyboardSizes, testing::Values(720, 1080));

TEST_F(GXKeyboardTest, CharacterLabelsStayCentredAndOverhangWhenWide) {
    ui();
    auto key = pf::make<GXKeyboardActionControl>();
    auto text = GXTextControl::textControl();
    text->setText("W");
    text->setValueForKey(Value(kGXGlyphTypeCharacter), kGXGlyphTypeKey);
    key->addSubview(text);
    const pf::Size natural = text->sizeThatFits({0, 0});
    for (double width : {natural.width + 40, natural.width - 6}) {
        key->setFrame({0, 0, width, 42});
        key->layoutSubcontrols();
        const pf::Rect frame = text->frame();
        EXPECT_DOUBLE_EQ(frame.size.width, std::max(natural.width, width));
        EXPECT_DOUBLE_EQ(frame.origin.x, std::floor((width - frame.size.width) / 2));
    }
}

TEST_F(GXKeyboardTest, KeysReadAsKeyboardKeys) {
    writeStrings("GXAccessibility", "\"keyboardMoreFormatter\" = \"More %@\";\n\"keyboardSymbols\" = \"symbols\";\n"
                                    "\"backButtonKeyboard\" = \"Delete\";\n");
    auto keyFor = [](const std::string& label) {
        auto key = pf::make<GXKeyboardActionControl>();
        auto text = GXTextControl::textControl();
        text->setText(label);
        key->addSubview(text);
        return key;
    };
    auto more = keyFor("TextInputMoreSymbolsLabel");
    EXPECT_EQ(more->accessibilityLabel(), "More symbols");
    EXPECT_EQ(more->accessibilityTraitsList(), (std::vector<std::string>{"KeyboardKey"}));
    auto back = keyFor("Back");
    EXPECT_EQ(back->accessibilityLabel(), "Delete");
    EXPECT_EQ(back->accessibilityTraitsList(), (std::vector<std::string>{"KeyboardKey", "KeyboardDeleteKey"}));
    EXPECT_EQ(keyFor("q")->accessibilityLabel(), "q");
    EXPECT_TRUE(back->isAccessibilityElement());
}

}  // namespace
