/*
 * Opens the text entry screen and its modal dialog in a simulated UI and checks layout, focus
 * moves, sounds and the answer a caller gets. Screen tests push a controller, settle the UI, then
 * press remote buttons or type and read the focused control or the text. Dialog tests reuse that
 * fixture with another screen pushed beneath. Since runModal returns once the dialog has gone, the
 * key presses are handed to whileModal beforehand and run while runModal is waiting.
 */
#include "tests/ui/textentry/TextEntryFixture.h"

#include "platform/foundation/RunLoop.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/textentry/GXKeyboardHistory.h"
#include "ui/textentry/GXTextControlWithWiderFocusFrame.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextEntryDialogInterface.h"
#include "ui/textentry/GXTextFieldBackgroundLayer.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using namespace textentrytest;

class GXTextEntryControllerTest : public TextEntryTest {
protected:
    // Settling comes before the editor is fetched, so a test starts with the push finished and its
    // focus and frames in place. The reference returned stays good because the fixture's own Ref
    // keeps the controller alive; a second call in one test would replace it.
    GXTextEntryController& push(int32_t style = 2) {
        controller = GXTextEntryController::initWithTextEntryStyle(style);
        ui().pushController(controller);
        ui().settle();
        shown = pf::Ref<GXTextEntryControl>(controller->editor());
        return *controller;
    }
    pf::Ref<GXTextEntryController> controller;
};

TEST_F(GXTextEntryControllerTest, TheScreenIsLaidOutAroundTheDivider) {
    GXTextEntryController& screen = push();
    screen.setTextEntryTextFieldLabel(std::string("Network name"));
    screen.setFootnoteTextWithAttributes("Your network's name", pf::Value());
    ui().settle();

    // An assertion, not an expectation, because the lines after it dereference the pointer.
    ASSERT_NE(screen.verticalDividerImage(), nullptr);
    EXPECT_EQ(screen.verticalDividerImage()->frame(), (pf::Rect{571, 74, 1, 492}));
    EXPECT_EQ(screen.verticalDividerImage()->alpha(), 0.5);
    // The expected frames are built from sizeThatFits rather than fixed numbers, so a change of
    // font or glyph size doesn't break them. The editor ends 31 short of the divider at 571 and is
    // centred on the divider's height; an editor wider than 540 is held at x 0 instead of going
    // negative.
    const pf::Size editor = screen.editor()->sizeThatFits({0, 0});
    EXPECT_EQ(screen.editor()->frame(),
              (pf::Rect{std::max(0.0, 571 - editor.width - 31), std::floor(74 + (492 - editor.height) / 2), editor.width, editor.height}));
    EXPECT_EQ(screen.textFieldLabel()->frame().origin, (pf::Point{618, 374}));

    // The text field sits inside its background: 10 in from either side (618 + 10 = 628, 534 - 20
    // = 514) and 9 from the top and the bottom, as h + 20 less h + 2 leaves 18.
    const pf::Rect background = screen.textFieldBackground()->frame();
    const double h = screen.textField()->sizeThatFits({0, 0}).height;
    EXPECT_EQ(background, (pf::Rect{618, 320, 534, h + 20}));
    EXPECT_EQ(screen.textField()->frame(), (pf::Rect{628, 329, 514, h + 2}));

    // The button is centred on the background's width with a gap of 30 between the two. With a
    // button 100 wide, x is 618 + (534 - 100) / 2 = 835.
    const pf::Rect submit = screen.submitButton()->frame();
    const pf::Size s = screen.submitButton()->sizeThatFits({0, 0});
    EXPECT_EQ(submit, (pf::Rect{std::round(618 + (534 - s.width) / 2), std::round(320 - s.height - 30), std::round(s.width),
                                std::round(s.height)}));
    // The focus cursor is wider than the button by 25 on both sides but has the same height.
    EXPECT_EQ(screen.submitButton()->focusCursorFrame(),
              (pf::Rect{submit.origin.x - 25, submit.origin.y, submit.size.width + 50, submit.size.height}));
    EXPECT_EQ(screen.submitButton()->accessibilityTraitsList(), std::vector<std::string>{"Button"});

    // The footnote is centred on the text field, not on its background. A footnote 101 wide starts
    // at 628 + floor(413 / 2) = 834.
    const pf::Rect footnote = screen.footnoteText()->frame();
    EXPECT_EQ(footnote.origin.x, 628 + std::floor((514 - footnote.size.width) / 2));
    EXPECT_EQ(footnote.origin.y, 49);
    EXPECT_LE(footnote.size.height, 72);
    EXPECT_EQ(screen.accessibilityScreenContent(), screen.footnoteText()->accessibilityLabel());
}

// Right from the keyboard's edge and Left from the submit button are a pair: the first enables the
// way back that the second uses. Each move plays one sound.
TEST_F(GXTextEntryControllerTest, RightAtTheEdgeGoesToSubmitAndLeftComesBack) {
    GXTextEntryController& screen = push();
    GXTextEntryControl& editor = *screen.editor();
    // An empty initial text leaves the focus on the keyboard.
    screen.setInitialTextEntryText("");
    EXPECT_NE(ui().focusedControl(), screen.submitButton());
    ASSERT_TRUE(editor.setFocusToGlyphNamed("f"));  // the right end of the top row
    ASSERT_TRUE(editor.focusIsAtRightEdge());
    EXPECT_EQ(soundsDuring([&] { ui().press(kGXRemoteRightButton); }), (std::vector<int32_t>{12}));
    EXPECT_EQ(ui().focusedControl(), screen.submitButton());
    EXPECT_TRUE(application->spaces);
    // Moves the keyboard's own focus to another key, so the later Left shows that it returns to
    // the key last focused and not to the "f" that Right was pressed on.
    ASSERT_TRUE(editor.setFocusToGlyphNamed("b"));
    // "Done" names the submit button here, though the call is otherwise used for keyboard glyphs.
    screen.setFocusToGlyphNamed("Done");
    EXPECT_EQ(ui().focusedControl(), screen.submitButton());
    // Right was used once, so Left returns to where the keyboard was.
    EXPECT_EQ(soundsDuring([&] { ui().press(kGXRemoteLeftButton); }), (std::vector<int32_t>{12}));
    EXPECT_EQ(ui().focusedControl()->name(), "b");
    // Once the focus is back on the keyboard the button refuses it again, so ordinary moves
    // between keys can't land there.
    EXPECT_FALSE(screen.submitButton()->acceptsFocus());
}

TEST_F(GXTextEntryControllerTest, AGivenTextOrHardwareTypingMovesTheFocusToSubmit) {
    GXTextEntryController& screen = push();
    screen.setInitialTextEntryText("abc");
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(ui().focusedControl(), screen.submitButton());
    ui().press(kGXRemoteLeftButton);
    EXPECT_EQ(ui().focusedControl()->name(), "Clear");  // Right was never used

    // The focus is on the keyboard at this point, so the check below proves that typing itself
    // moved it.
    ui().typeText("d");
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(ui().focusedControl(), screen.submitButton());

    // An entry chosen from the history moves there too.
    ui().press(kGXRemoteLeftButton);
    // The notification carries no object and an empty dictionary, so the move of focus can't
    // depend on which entry was chosen.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kGXKeyboardHistoryItemSelectedNotification, nullptr,
                                                                                pf::Value::dictionary());
    EXPECT_EQ(ui().focusedControl(), screen.submitButton());
}

// MARK: The modal dialog

class GXTextEntryDialogTest : public GXTextEntryControllerTest {
protected:
    // The base set-up comes first, because pushing the lower screen needs the UI it prepares.
    void SetUp() override {
        GXTextEntryControllerTest::SetUp();
        pushScreenUnderTheDialog();
    }
};

// An empty optional means the user gave no answer, while an empty string is a real answer. The
// "Submit empty" case holds the two apart: its text is "" and it must not be reported as none.
TEST_F(GXTextEntryDialogTest, TheAnswerIsTheTextOnlyWhenTheEntryEnded) {
    struct Case {
        const char* name;
        std::function<void(GXTextEntryDialog&)> steps;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"Menu", [&](GXTextEntryDialog& d) { d.setInitialTextEntryText("abc"); ui().press(kGXRemoteMenuButton); }, std::nullopt},
        {"Submit", [&](GXTextEntryDialog& d) { d.setInitialTextEntryText("abc"); ui().press(kGXRemoteSelectButton); }, "abc"},
        {"Submit empty", [&](GXTextEntryDialog& d) { d.setFocusToGlyphNamed("Done"); ui().press(kGXRemoteSelectButton); }, ""},
        {"closed without the user",
         [&](GXTextEntryDialog& d) { d.setInitialTextEntryText("abc"); GXDialog::autoDismissAllDialogs(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto dialog = GXTextEntryDialog::initWithTextEntryStyle(2);
        // The closure captures the dialog and the case by reference, which holds because runModal
        // finishes within the same pass of the loop.
        whileModal([&] { c.steps(*dialog); });
        EXPECT_EQ(dialog->runModal(), c.answer) << c.name;
        EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted()) << c.name;
    }
}

TEST_F(GXTextEntryDialogTest, ItHidesTheScreenBeneathOnlyWhenOpaque) {
    for (bool opaque : {false, true}) {
        auto dialog = GXTextEntryDialog::initWithTextEntryStyle(4);
        dialog->setOpaque(opaque);
        // Stays empty if no window is found to hold the dialog. An empty optional equals neither
        // true nor false, so that failure can't pass for a window that isn't opaque.
        std::optional<bool> windowOpaque;
        whileModal([&] {
            // The dialog's window is found by climbing from the editor through its superviews
            // until one of them is a window's content.
            for (const auto& window : GXWindow::windowList())
                for (GXControl* up = dialog->editor(); up; up = up->superview())
                    if (up == window->content()) windowOpaque = window->isOpaque();
            ui().press(kGXRemoteMenuButton);
        });
        EXPECT_EQ(dialog->runModal(), std::nullopt);
        EXPECT_EQ(windowOpaque, opaque);
    }
}

TEST_F(GXTextEntryDialogTest, AnErrorDialogShowsFirst) {
    auto dialog = GXTextEntryDialog::initWithTextEntryStyle(2);
    auto error = pf::make<GXOptionDialog>();
    error->setTitle("Wrong code");
    error->addOptionText("OK");
    // Set before runModal, so that the error is already on top when the steps run.
    dialog->setErrorDialog(error);
    whileModal([&] {
        EXPECT_TRUE(error->topOfStack());
        ui().press(kGXRemoteMenuButton);  // leaves the error
        EXPECT_TRUE(dialog->topOfStack());
        // The first Menu press closed the error alone. The entry goes on, and its text is still
        // the final answer.
        dialog->setInitialTextEntryText("1234");
        ui().press(kGXRemoteSelectButton);
    });
    EXPECT_EQ(dialog->runModal(), std::optional<std::string>("1234"));
}

// Through the interface the answer is a plain string, so leaving with Menu gives "" and can't be
// told from submitting an empty text.
TEST_F(GXTextEntryDialogTest, OtherPartsTypeIntoTheInstalledDialog) {
    GXTextEntryDialog::install();
    GXTextEntryDialogSettings settings;
    settings.textEntryStyle = 3;
    settings.title = "Card code";
    whileModal([&] { ui().press(kGXRemoteMenuButton); });
    EXPECT_EQ(GXTextEntryDialogInterface::runModalDialog(settings), "");
    whileModal([&] {
        ui().typeText("42");
        ui().press(kGXRemoteSelectButton);
    });
    EXPECT_EQ(GXTextEntryDialogInterface::runModalDialog(settings), "42");
    // The shared dialog outlives the test body, so it is cleared here to keep it from reaching
    // later tests.
    GXTextEntryDialogInterface::setShared(nullptr);
}

}  // namespace
