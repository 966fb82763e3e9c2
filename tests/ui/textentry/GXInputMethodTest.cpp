/*
 * Checks which keyboards an input method offers for a text entry style, how the history keyboard
 * enters and leaves that list, how typed text is deleted and which keyboard uses the candidate
 * display. Methods are made by class name and then given a style, which fills the list that
 * keyboards() returns. The tests that build keyboards call ui() first, while the buffer test needs
 * no style and works on inputText() and deleteText() alone.
 */
#include "ui/textentry/GXInputMethod.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/textentry/GXKeyboard.h"
#include "ui/textentry/GXKeyboardHistory.h"

#include <gtest/gtest.h>

namespace {

// The history keyboard is recognised by its type and reported as "history", so the expected lists
// do not depend on its own name. Order is kept, because the tests compare positions too.
std::vector<std::string> classesOf(const std::vector<pf::Ref<GXKeyboard>>& keyboards) {
    std::vector<std::string> names;
    for (const auto& keyboard : keyboards)
        names.push_back(dynamic_cast<GXKeyboardHistory*>(keyboard.get()) ? "history" : keyboard->name());
    return names;
}

using GXInputMethodTest = vtest::UIHarnessTest;

TEST_F(GXInputMethodTest, KeyboardsPerStyle) {
    ui();
    const std::vector<std::string> logIn = {"Roman Log In Lower Case", "Roman Log In Upper Case", "Roman Log In Symbols"};
    // The field answers is the expected return value of the style call. Where it is false the list
    // must stay empty: Roman style 1 asks for history and still gets no keyboard, not even the
    // history one.
    struct Case {
        const char* method;
        int32_t style;
        bool history;
        bool answers;
        std::vector<std::string> keyboards;
    };
    const std::vector<Case> cases = {
        {"GXRomanInputMethod", 2, false, true, logIn},
        {"GXRomanInputMethod", 5, true, true, {logIn[0], logIn[1], logIn[2], "history"}},
        {"GXRomanInputMethod", 6, false, true, {"Roman Search LC", "Roman Search UC", "Roman Search Sym"}},
        {"GXRomanInputMethod", 1, true, false, {}},
        {"GXJapaneseInputMethod", 4, false, true, {"Japanese square Hiragana keyboard", "Japanese Roman Square", "Japanese Roman Symbols"}},
        {"GXJapaneseInputMethod", 2, false, false, {}},
        {"GXHexInputMethod", 1, false, true, {"Hex"}},
        {"GXHexInputMethod", 3, false, false, {}},
    };
    for (const auto& c : cases) {
        // A fresh method for each case keeps the style of one row from affecting the next, which
        // matters because repeating a style returns false.
        auto method = GXInputMethod::inputMethodWithClassName(c.method);
        ASSERT_NE(method, nullptr) << c.method;
        EXPECT_EQ(method->setTextEntryStyleDisplayTextEntryHistory(c.style, c.history), c.answers) << c.method << " " << c.style;
        EXPECT_EQ(classesOf(method->keyboards()), c.keyboards) << c.method << " " << c.style;
    }
    // The name GXInputMethod itself gives null, unlike the three class names in the table.
    EXPECT_EQ(GXInputMethod::inputMethodWithClassName("GXInputMethod"), nullptr);
    EXPECT_EQ(GXInputMethod::inputMethodWithClassName("GXHexInputMethod")->name(), "Hexacecimal");
    // These are three-letter ISO 639 codes, not the two-letter form.
    EXPECT_EQ(GXInputMethod::inputMethodWithClassName("GXJapaneseInputMethod")->isoLanguageCode(), "jpn");
    EXPECT_EQ(GXInputMethod::inputMethodWithClassName("GXRomanInputMethod")->isoLanguageCode(), "eng");
}

TEST_F(GXInputMethodTest, TheHistoryKeyboardJoinsAndLeaves) {
    ui();
    auto roman = GXInputMethod::inputMethodWithClassName("GXRomanInputMethod");
    ASSERT_TRUE(roman->setTextEntryStyleDisplayTextEntryHistory(2, true));
    EXPECT_EQ(classesOf(roman->keyboards()),
              (std::vector<std::string>{"Roman Log In Lower Case", "Roman Log In Upper Case", "Roman Log In Symbols", "history"}));
    // The same style again changes nothing.
    const auto before = roman->keyboards();
    // False here means that nothing changed; for the unsupported styles in the table above it came
    // with an empty list.
    EXPECT_FALSE(roman->setTextEntryStyleDisplayTextEntryHistory(2, true));
    EXPECT_EQ(roman->keyboards(), before);

    // A new style replaces the log-in keyboards as a whole, and history is again placed last.
    ASSERT_TRUE(roman->setTextEntryStyleDisplayTextEntryHistory(3, true));
    EXPECT_EQ(classesOf(roman->keyboards()), (std::vector<std::string>{"Numbers", "history"}));
    // This removes the history keyboard without another style call and leaves the rest of the list
    // alone.
    roman->setIncludeHistoryKeyboard(false);
    EXPECT_EQ(classesOf(roman->keyboards()), (std::vector<std::string>{"Numbers"}));

    // Methods whose own lists never hold it still take it on request.
    auto hex = GXInputMethod::inputMethodWithClassName("GXHexInputMethod");
    // Asking for history together with the style succeeds but still leaves only "Hex". The
    // keyboard joins the list after the flag has been switched off and on again.
    ASSERT_TRUE(hex->setTextEntryStyleDisplayTextEntryHistory(1, true));
    EXPECT_EQ(classesOf(hex->keyboards()), (std::vector<std::string>{"Hex"}));
    hex->setIncludeHistoryKeyboard(false);
    hex->setIncludeHistoryKeyboard(true);
    EXPECT_EQ(classesOf(hex->keyboards()), (std::vector<std::string>{"Hex", "history"}));
}

TEST_F(GXInputMethodTest, TheBufferDeletesWholeCharacters) {
    auto roman = GXInputMethod::inputMethodWithClassName("GXRomanInputMethod");
    // The text is passed by pointer, and null is refused with false.
    EXPECT_FALSE(roman->inputText(nullptr));
    const std::string ab = "ab";
    ASSERT_TRUE(roman->inputText(&ab));
    EXPECT_EQ(roman->mostRecentCharacter(), "b");
    EXPECT_TRUE(roman->deleteText());
    EXPECT_EQ(roman->candidatesBuffer(), "a");
    EXPECT_EQ(roman->mostRecentCharacter(), "a");
    EXPECT_TRUE(roman->deleteText());
    EXPECT_EQ(roman->candidatesBuffer(), "");
    EXPECT_EQ(roman->mostRecentCharacter(), std::nullopt);
    // With the buffer empty there is nothing to delete, so the call returns false, and
    // mostRecentCharacter() has no value instead of an empty string.
    EXPECT_FALSE(roman->deleteText());

    // Four bytes but two visible characters: "x", then "e" followed by a combining accent that
    // takes two bytes in UTF-8. One delete must remove the last three bytes together; removing a
    // single byte would leave broken UTF-8. The buffer was emptied above, so "x" is all that
    // remains.
    const std::string accented = "xe\xCC\x81";
    ASSERT_TRUE(roman->inputText(&accented));
    EXPECT_EQ(roman->mostRecentCharacter(), "e\xCC\x81");
    EXPECT_TRUE(roman->deleteText());
    EXPECT_EQ(roman->candidatesBuffer(), "x");

    auto japanese = GXInputMethod::inputMethodWithClassName("GXJapaneseInputMethod");
    // The Japanese method refuses the same text the Roman one accepted, so it has nothing to
    // delete and no candidates.
    EXPECT_FALSE(japanese->inputText(&ab));
    EXPECT_FALSE(japanese->deleteText());
    EXPECT_EQ(japanese->candidates(), std::nullopt);
}

TEST_F(GXInputMethodTest, OnlyTheKanaKeyboardUsesTheCandidateDisplay) {
    ui();
    auto japanese = GXInputMethod::inputMethodWithClassName("GXJapaneseInputMethod");
    ASSERT_TRUE(japanese->setTextEntryStyleDisplayTextEntryHistory(4, false));
    std::vector<bool> uses;
    // One answer per keyboard in list order; for style 4 the Hiragana keyboard comes first,
    // followed by the two Roman ones.
    for (const auto& keyboard : japanese->keyboards()) uses.push_back(japanese->usesCandidateDisplayForKeyboard(*keyboard));
    EXPECT_EQ(uses, (std::vector<bool>{true, false, false}));
    auto roman = GXInputMethod::inputMethodWithClassName("GXRomanInputMethod");
    // The Roman method says no even for the Hiragana keyboard, so the answer depends on the method
    // asked as well as on the keyboard.
    EXPECT_FALSE(roman->usesCandidateDisplayForKeyboard(*japanese->keyboards()[0]));
}

}  // namespace
