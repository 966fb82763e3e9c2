/*
 * Checks the on-screen keyboards: how many keys each builds from its shipped layout, its name and
 * wrapping, the action behind a key, and the frames of keyboard, tabs, text field and spinner.
 * Tests that need real keys call shipLayouts() first; those about names or text field frames get
 * by with the bare harness. For frames that depend on the surroundings, a keyboard is tied to a
 * text entry control whose named children have known sizes. The last test pushes a whole screen,
 * because the number pad's action row lines up with cells that exist only once the grid has
 * loaded.
 */
#include "platform/foundation/PropertyList.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXGridView.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardHex.h"
#include "ui/textentry/GXKeyboardJapaneseRomanSymbols.h"
#include "ui/textentry/GXKeyboardJapaneseSquareHiragana.h"
#include "ui/textentry/GXKeyboardNumbers.h"
#include "ui/textentry/GXKeyboardRomanLogInSymbols.h"
#include "ui/textentry/GXKeyboardRomanLogInUpperCase.h"
#include "ui/textentry/GXKeyboardRomanSearchSymbols.h"
#include "ui/textentry/GXKeyboardRomanSearchUpperCase.h"
#include "ui/textentry/GXNumbersKeyboardActionKeysContainer.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using pf::Value;

// The shipped layout files in the harness's bundle, beside a text-entry control with the named
// pieces the frames are measured from.
class KeyboardsTest : public vtest::UIHarnessTest {
protected:
    // Nothing is started here, so that KeyboardFrames can choose the screen size before its first
    // ui() call. Each test calls ui() or shipLayouts() for itself.
    void SetUp() override {}
    void shipLayouts() {
        ui();
        const std::filesystem::path bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        for (const auto& entry : std::filesystem::directory_iterator(VIMMERA_SOURCE_RESOURCES))
            if (entry.path().filename().string().rfind("GXKeyboard", 0) == 0)
                std::filesystem::copy_file(entry.path(), bundle / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        // The delete key is a picture: the build's placeholder stands in for it.
        std::filesystem::create_directories(bundle / "NewUI");
        // The copy without a suffix is written in both rounds, so the @1080 picture is the one
        // that stays under that name.
        for (const char* suffix : {"@720.png", "@1080.png"}) {
            const std::filesystem::path picture = std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI/KeyboardBackspace" + suffix;
            std::filesystem::copy_file(picture, bundle / "NewUI" / picture.filename(), std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(picture, bundle / "KeyboardBackspace.png", std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Gives a text entry control whose background and field are plain controls of fixed size. The
    // keyboards find these parts by name, so the control's own ones are removed first; otherwise
    // the lookup could return those instead. The field gets bounds but no position, since its
    // place is what the keyboards compute.
    pf::Ref<GXTextEntryControl> entryControl(double fieldHeight = 34) {
        auto control = pf::make<GXTextEntryControl>();
        // Parts of known sizes in place of the control's own field and background.
        for (const char* name : {"text field background", "text entry field"})
            if (GXControl* own = control->firstControlNamed(name)) own->removeFromSuperview();
        auto background = GXControl::control();
        background->setName("text field background");
        background->setFrame({13, 514, 400, 43});
        auto field = GXControl::control();
        field->setName("text entry field");
        field->setBounds({0, 0, 300, fieldHeight});
        control->addSubview(background);
        control->addSubview(field);
        return control;
    }
};

TEST_F(KeyboardsTest, EachLayoutBuildsItsKeysFromItsFile) {
    shipLayouts();
    struct Case {
        pf::Ref<GXKeyboard> keyboard;
        // Expected numbers of main keys and action keys.
        size_t main, action;
    };
    const Case cases[] = {
        {pf::make<GXKeyboardRomanLogIn>(), 42, 3}, {pf::make<GXKeyboardRomanLogInUpperCase>(), 42, 3},
        {pf::make<GXKeyboardRomanLogInSymbols>(), 42, 3}, {pf::make<GXKeyboardRomanSearch>(), 36, 3},
        {pf::make<GXKeyboardRomanSearchUpperCase>(), 36, 3}, {pf::make<GXKeyboardRomanSearchSymbols>(), 36, 3},
        {pf::make<GXKeyboardNumbers>(), 9, 3}, {pf::make<GXKeyboardHex>(), 16, 2},
        {pf::make<GXKeyboardRomanSquare>(), 36, 3}, {pf::make<GXKeyboardJapaneseRomanSquare>(), 36, 3},
        {pf::make<GXKeyboardJapaneseRomanSymbols>(), 36, 3}, {pf::make<GXKeyboardJapaneseSquareHiragana>(), 55, 3},
    };
    for (const auto& c : cases) {
        // A layout that fails to load ends the test here, as key counts taken from it would say
        // nothing. The file name in the message tells which layout it was.
        ASSERT_NE(c.keyboard->keyboardControl(), nullptr) << c.keyboard->_keyboardDataFileName();
        EXPECT_EQ(c.keyboard->mainKeyControls().size(), c.main) << c.keyboard->_keyboardDataFileName();
        EXPECT_EQ(c.keyboard->actionKeyControls().size(), c.action) << c.keyboard->_keyboardDataFileName();
    }
    // The hexadecimal keyboard's last key closes its short row, and Right there leaves the grid.
    auto hex = pf::make<GXKeyboardHex>();
    ASSERT_NE(hex->keyboardControl(), nullptr);
    // Index 15 is the last of the 16 main keys counted for this keyboard above.
    EXPECT_EQ(hex->mainKeyControls()[15]->valueForKey(kGXRightEdgeKey), Value("Right Edge"));
    EXPECT_EQ(hex->mainKeysGrid()->navigationBehavior(), 2);
}

TEST_F(KeyboardsTest, NamesAndWrapping) {
    // No layouts are copied in this test: the names and the wrapping are expected from the
    // keyboard objects without their files.
    ui();
    struct Case {
        pf::Ref<GXKeyboard> keyboard;
        // The name matters beyond display: the switch actions tested further down pass such a name
        // as their target, for example "Japanese square Hiragana keyboard".
        std::string name;
        bool wrapsHorizontally, wrapsVertically;
    };
    const Case cases[] = {
        {pf::make<GXKeyboardRomanLogIn>(), "Roman Log In Lower Case", true, false},
        {pf::make<GXKeyboardRomanLogInUpperCase>(), "Roman Log In Upper Case", true, false},
        {pf::make<GXKeyboardRomanSearchSymbols>(), "Roman Search Sym", true, false},
        {pf::make<GXKeyboardNumbers>(), "Numbers", true, true},
        {pf::make<GXKeyboardHex>(), "Hex", true, true},
        {pf::make<GXKeyboardRomanSquare>(), "", false, false},
        {pf::make<GXKeyboardJapaneseSquareHiragana>(), "Japanese square Hiragana keyboard", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.keyboard->name(), c.name);
        EXPECT_EQ(c.keyboard->canWrapHorizontally(), c.wrapsHorizontally) << c.name;
        EXPECT_EQ(c.keyboard->canWrapVertically(), c.wrapsVertically) << c.name;
    }
    EXPECT_EQ(pf::make<GXKeyboardRomanLogInUpperCase>()->switchToThisKeyboardIdentifier(), "TextInputMoreCharactersUppercaseLabel");
    // The data file name carries the "GXKeyboard" prefix by which shipLayouts() picks the files to
    // copy, so a layout named differently would not reach the bundle.
    EXPECT_EQ(pf::make<GXKeyboardRomanLogIn>()->_keyboardDataFileName(), "GXKeyboardRomanLogIn");
    EXPECT_TRUE(pf::make<GXKeyboardNumbers>()->_optionCharactersForKeyboardInput().empty());
    EXPECT_EQ(pf::make<GXKeyboardRomanLogIn>()->_optionCharactersForKeyboardInput().size(), 4u);
}

TEST_F(KeyboardsTest, SquareKeysSwitchKeyboardsAndKanaType) {
    shipLayouts();
    // Main keys are searched before action keys, so a name found in both gives the main key. The
    // result is a plain pointer that is good for as long as the keyboard keeps the key; an unknown
    // name gives null.
    auto keyNamed = [](GXKeyboard& keyboard, const std::string& name) -> GXControl* {
        for (const auto& key : keyboard.mainKeyControls())
            if (key->name() == name) return key.get();
        for (const auto& key : keyboard.actionKeyControls())
            if (key->name() == name) return key.get();
        return nullptr;
    };
    // Builds the complete action expected of a switching key. The comparison covers the whole
    // dictionary, so an additional or absent entry fails the test as well as a wrong target.
    auto switchTo = [](const char* target) {
        return Value::dictionary({{"Action", "_inputActionSwitchKeyboard:"}, {"Switch Keyboard Parameter", target},
                                  {"Focus Keyboard Parameter", true}});
    };
    auto symbols = pf::make<GXKeyboardJapaneseRomanSymbols>();
    auto kana = pf::make<GXKeyboardJapaneseSquareHiragana>();
    ASSERT_NE(symbols->keyboardControl(), nullptr);
    ASSERT_NE(kana->keyboardControl(), nullptr);
    // Inherited from the Roman square keyboard.
    EXPECT_EQ(symbols->actionDictionaryForKeyControl(*keyNamed(*symbols, "JapaneseMoreKana")),
              switchTo("Japanese square Hiragana keyboard"));
    EXPECT_EQ(symbols->actionDictionaryForKeyControl(*keyNamed(*symbols, "JapaneseMoreRomanText")), switchTo("Japanese Roman Square"));
    EXPECT_EQ(kana->actionDictionaryForKeyControl(*keyNamed(*kana, "JapaneseMoreRomanSymbols")), switchTo("Japanese Roman Symbols"));
    // For a kana key the name is also the text to append. The delete key below carries no
    // parameters at all.
    EXPECT_EQ(kana->actionDictionaryForKeyControl(*keyNamed(*kana, "\xE3\x81\x8B")),
              Value::dictionary({{"Action", "_inputActionAppendText:"}, {"Append Text Parameter", "\xE3\x81\x8B"}, {"Flush", true}}));
    EXPECT_EQ(kana->actionDictionaryForKeyControl(*keyNamed(*kana, "Back")), Value::dictionary({{"Action", "_inputActionDeleteText:"}}));
    // A bare control named "More" is enough here, because the keyboard chooses the action by the
    // key's name. The expected dictionary has no target keyboard, unlike the ones from switchTo.
    auto more = GXControl::control();
    more->setName("More");
    EXPECT_EQ(pf::make<GXKeyboardRomanSquare>()->actionDictionaryForKeyControl(*more),
              Value::dictionary({{"Action", "_inputActionSwitchKeyboard:"}, {"Focus Keyboard Parameter", true}}));
}

TEST_F(KeyboardsTest, SearchAndSquareFieldsLeaveRoomForTheSpinner) {
    ui();
    auto control = entryControl();
    auto search = pf::make<GXKeyboardRomanSearch>();
    // The keyboard is given a plain pointer. The control is declared before both keyboards, so its
    // reference is released after theirs.
    search->setTextEntryControl(control.get());
    // The numbers agree with a 32-point square centred in the background and rounded down: 514 +
    // (43 - 32) / 2 = 519.5 gives y 519. Its right edge, 402, is 11 short of the background's at
    // 413.
    EXPECT_EQ(search->spinnerFrame(), (pf::Rect{370, 519, 32, 32}));
    // The field is 34 high, so 514 + (43 - 34) / 2 = 518.5 gives y 518. It runs from 23 to 362 and
    // so ends 8 before the spinner at 370.
    EXPECT_EQ(search->textFieldFrame(), (pf::Rect{23, 518, 339, 34}));

    auto square = pf::make<GXKeyboardRomanSquare>();
    square->setTextEntryControl(control.get());
    EXPECT_EQ(square->textFieldFrame(), (pf::Rect{21, 518, 325, 34}));
    // A shown spinner of its own width takes the place of the computed one.
    auto spinner = GXControl::control();
    spinner->setName("spinner");
    spinner->setFrame({0, 0, 40, 40});
    control->addSubview(spinner);
    // The shown spinner is 40 wide where the computed one was 32, and the field loses exactly
    // those 8: 325 becomes 317. Its left edge does not move.
    EXPECT_EQ(square->textFieldFrame(), (pf::Rect{21, 518, 317, 34}));

    auto keys = GXControl::control();
    keys->setName("main keys container");
    keys->setFrame({0, 100, 400, 300});
    control->addSubview(keys);
    // The tabs are expected 20 past the far edge of the main keys, 100 + 300 + 20 = 420. For this
    // the keys container must bear the name set above.
    EXPECT_EQ(square->tabControlFrame().origin.y, 420);
    EXPECT_EQ(square->tabControlFrame().size.width, 420);

    // The spinner starts hidden, runs while asked and is made anew after it was taken away.
    auto controls = search->customizedTextEntryFieldControls();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->name(), "spinner");
    EXPECT_TRUE(controls[0]->isHidden());
    search->startSpinning();
    EXPECT_FALSE(controls[0]->isHidden());
    search->stopSpinning();
    EXPECT_TRUE(controls[0]->isHidden());
    // Asking again returns the same spinner, so starting and stopping keep acting on the one on
    // screen. Only the notice that the controls were removed makes the next request build a new
    // one.
    EXPECT_EQ(search->customizedTextEntryFieldControls()[0], controls[0]);
    search->customizedTextFieldControlsWereRemoved();
    EXPECT_NE(search->customizedTextEntryFieldControls()[0], controls[0]);
}

// A fixture of its own for the tests that run at both screen sizes; the tests on KeyboardsTest
// take no parameter and run once.
class KeyboardFrames : public KeyboardsTest, public testing::WithParamInterface<int> {};

TEST_P(KeyboardFrames, FramesScaleWithTheScreen) {
    const int lines = GetParam();
    // The size has to be set before shipLayouts(), whose first step is the ui() call.
    if (lines == 1080) useSize(1920, 1080);
    shipLayouts();
    auto logIn = pf::make<GXKeyboardRomanLogIn>();
    auto numbers = pf::make<GXKeyboardNumbers>();
    if (lines == 720) {
        EXPECT_EQ(logIn->keyboardControlFrame(), (pf::Rect{0, 54, 400, 447}));
        EXPECT_EQ(logIn->tabControlFrame(), (pf::Rect{0, 516, 400, 25}));
    } else {
        // These are the 720-line values times 1.5, with halves rounded up: 447 becomes 670.5 and
        // then 671, and 25 becomes 37.5 and then 38.
        EXPECT_EQ(logIn->keyboardControlFrame(), (pf::Rect{0, 81, 600, 671}));
        EXPECT_EQ(logIn->tabControlFrame(), (pf::Rect{0, 774, 600, 38}));
    }
    ASSERT_NE(numbers->keyboardControl(), nullptr);
    // The cast also checks that the number pad uses its special action row; any other container
    // would give null and stop the test.
    auto* row = dynamic_cast<GXNumbersKeyboardActionKeysContainer*>(numbers->actionKeysContainer());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subviews().size(), 3u);
    EXPECT_EQ(row->layoutReferenceContainer(), numbers->mainKeysGrid());
    // The same scaling with halves rounded up: 353 by 53 becomes 529.5 by 79.5, and so 530 by 80.
    EXPECT_EQ(row->sizeThatFits({0, 0}), lines == 720 ? (pf::Size{353, 53}) : (pf::Size{530, 80}));
}

INSTANTIATE_TEST_SUITE_P(Heights, KeyboardFrames, testing::Values(720, 1080));

TEST_F(KeyboardsTest, NumbersActionKeysStandUnderTheKeypadColumns) {
    shipLayouts();
    auto numbers = pf::make<GXKeyboardNumbers>();
    GXKeyboardControl* control = numbers->keyboardControl();
    ASSERT_NE(control, nullptr);
    auto view = GXControl::control();
    view->setFrame({0, 0, 1280, 720});
    control->setFrame({400, 100, 353, 248});
    view->addSubview(pf::Ref<GXControl>(control));
    GXControl* row = numbers->actionKeysContainer();
    // Before the keypad has loaded its rows the action row waits a turn.
    row->setBounds({0, 0, 353, 53});
    // The layout is asked for while the view is on no screen yet, which makes the row meet a grid
    // without cells. It has to get through this and still end up aligned after the screen has
    // settled.
    row->layoutSubcontrols();
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    GXGridView* grid = numbers->mainKeysGrid();
    for (int i = 0; i < 3; ++i) {
        // The nine main keys stand in three columns, so cells 6, 7 and 8 are the last row and cell
        // 6 + i belongs to the action key i.
        GXControl* cell = grid->visibleControlAtIndex(6 + i);
        ASSERT_NE(cell, nullptr);
        const pf::Rect key = row->subviews()[size_t(i)]->frame();
        // Half the key's width is added on both sides, so this in effect compares left edges.
        // Flooring the margin keeps it whole: a cell 118 wide over a key 115 wide would give 1
        // rather than 1.5.
        EXPECT_DOUBLE_EQ(key.origin.x + key.size.width / 2,
                         grid->frame().origin.x + cell->frame().origin.x + std::floor((cell->frame().size.width - key.size.width) / 2) +
                             key.size.width / 2);
        EXPECT_EQ(key.origin.y, 0);
    }
}

}  // namespace
