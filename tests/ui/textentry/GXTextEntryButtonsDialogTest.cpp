/*
 * Drives a text entry dialog with a Submit button and an optional second button through simulated
 * remote presses, and checks its titles, layout, focus and closing. Most tests fill the maps of a
 * delegate, connect it to the dialog, register their steps with whileModal and then call runModal,
 * which comes back once those steps have closed the dialog. The steps must therefore end in a
 * press that closes it, or the run would not return. The last test reaches the dialog through the
 * installed interface, whose delegate is simpler and gets no dialog argument.
 */
#include "ui/textentry/GXTextEntryButtonsDialog.h"

#include "tests/ui/textentry/TextEntryFixture.h"
#include "ui/controls/GXTextControl.h"
#include "ui/textentry/GXTextControlWithWiderFocusFrame.h"
#include "ui/textentry/GXTextEntryButtonsDialogInterface.h"
#include "ui/textentry/GXTextFieldBackgroundLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace textentrytest;

// A delegate that names the buttons it is given titles for and answers the dismissals it is
// given; every other question it leaves unanswered.
class Buttons final : public pf::Object, public GXTextEntryDelegate {
public:
    // Keyed by button index: 0 is Submit, 1 the other button. An index without an entry becomes
    // nullopt, which leaves Submit's title alone and keeps the other button off the dialog.
    std::map<int64_t, std::string> titles;
    // A missing entry is not the same as false: it leaves the decision to the dialog, which closes
    // for Submit and stays up for the other button.
    std::map<int64_t, bool> dismissals;
    std::vector<int64_t> chosen;

    std::optional<std::string> textEntryTitleForButton(GXTextEntryButtonsDialog&, int64_t index) override {
        auto title = titles.find(index);
        return title == titles.end() ? std::nullopt : std::optional<std::string>(title->second);
    }
    void textEntryDidSelectButton(GXTextEntryButtonsDialog&, int64_t index) override { chosen.push_back(index); }
    std::optional<bool> textEntryShouldDismissOnButton(GXTextEntryButtonsDialog&, int64_t index) override {
        auto answer = dismissals.find(index);
        return answer == dismissals.end() ? std::nullopt : std::optional<bool>(answer->second);
    }
};

class GXTextEntryButtonsDialogTest : public TextEntryTest {
protected:
    void SetUp() override {
        TextEntryTest::SetUp();
        pushScreenUnderTheDialog();
        buttons = pf::make<Buttons>();
        // The delegate is not connected here, because tests fill the maps first and the dialog
        // takes up the titles when setDelegate is called.
        dialog = GXTextEntryButtonsDialog::initWithTextEntryStyle(2);
    }
    void TearDown() override {
        // Lets go of the dialog while the base fixture is still up, so that it is not released
        // after the teardown.
        dialog = nullptr;
        TextEntryTest::TearDown();
    }
    // The button object is there even while hidden, so being shown is judged by its parent and not
    // by a null check.
    bool showsOtherButton() const { return dialog->otherButton()->superview() == dialog.get(); }
    // Types a code, which brings the focus to Submit, and goes down to the other button.
    void focusOtherButton() {
        dialog->setInitialTextEntryText("123");
        ui().press(kGXRemoteDownButton);
        // A failed assertion returns from this helper only; the caller goes on with its remaining
        // steps, among them the press that closes the dialog.
        ASSERT_EQ(ui().focusedControl(), dialog->otherButton());
    }

    pf::Ref<Buttons> buttons;
    pf::Ref<GXTextEntryButtonsDialog> dialog;
};

TEST_F(GXTextEntryButtonsDialogTest, TheDelegateNamesTheButtons) {
    dialog->setDelegate(pf::IWeak<GXTextEntryDelegate>(buttons));
    EXPECT_EQ(dialog->submitButton()->text(), "Submit");
    EXPECT_FALSE(showsOtherButton());

    buttons->titles = {{0, "Verify"}, {1, "Send a New Code"}};
    // The delegate is the same object as before, yet the setter has to take up the new titles, so
    // it must not skip an unchanged delegate.
    dialog->setDelegate(pf::IWeak<GXTextEntryDelegate>(buttons));
    EXPECT_EQ(dialog->submitButton()->text(), "Verify");
    ASSERT_TRUE(showsOtherButton());
    EXPECT_EQ(dialog->otherButton()->text(), "Send a New Code");
    // Being on the dialog is not enough to take the focus, which has not reached the buttons here.
    EXPECT_FALSE(dialog->otherButton()->acceptsFocus());

    // Without a delegate the other button goes; Submit keeps its title.
    dialog->setDelegate(nullptr);
    EXPECT_FALSE(showsOtherButton());
    EXPECT_EQ(dialog->submitButton()->text(), "Verify");
}

TEST_F(GXTextEntryButtonsDialogTest, TheOtherButtonSitsCentredUnderSubmit) {
    buttons->titles = {{1, "Send a New Code"}};
    dialog->setDelegate(pf::IWeak<GXTextEntryDelegate>(buttons));
    whileModal([&] {
        const pf::Rect background = dialog->textFieldBackground()->frame();
        const pf::Rect submit = dialog->submitButton()->frame();
        const pf::Size size = dialog->otherButton()->sizeThatFits({0, 0});
        EXPECT_EQ(background.origin, (pf::Point{618, 320}));
        EXPECT_EQ(background.size.width, 534);
        // A button 200 wide would start at 618 + (534 - 200) / 2 = 785. Its y lies below that of
        // Submit by its own height plus 30, as y grows upwards. An odd width such as 201 gives
        // 784.5, which is why the expected frame goes through integral() and the centre check
        // below allows a difference of 1.
        EXPECT_EQ(dialog->otherButton()->frame(),
                  (pf::Rect{background.origin.x + (background.size.width - size.width) / 2, submit.origin.y - size.height - 30,
                            size.width, size.height}
                       .integral()));
        // Centred on the field, as Submit is.
        EXPECT_NEAR(dialog->otherButton()->frame().origin.x + size.width / 2, submit.origin.x + submit.size.width / 2, 1);
        ui().press(kGXRemoteMenuButton);
    });
    EXPECT_EQ(dialog->runModal(), std::nullopt);
}

TEST_F(GXTextEntryButtonsDialogTest, OnlyTheChoicesTheDelegateAllowsCloseTheDialog) {
    struct Case {
        const char* name;
        std::map<int64_t, bool> dismissals;
        bool other;  // else Submit
        bool closes;
    };
    // The defaults differ by button: unanswered, Submit closes and the other button does not. Both
    // opposite answers are tried, so a dialog that ignored the delegate would fail the second and
    // fourth case.
    const Case cases[] = {
        {"Submit, no answer", {}, false, true},
        {"Submit, answered no", {{0, false}}, false, false},
        {"other, no answer", {}, true, false},
        {"other, answered yes", {{1, true}}, true, true},
        {"other, answered no", {{1, false}}, true, false},
    };
    for (const Case& c : cases) {
        // A fresh delegate starts with an empty chosen list, so the check below sees the press of
        // this case alone.
        buttons = pf::make<Buttons>();
        buttons->titles = {{1, "Send a New Code"}};
        buttons->dismissals = c.dismissals;
        dialog = GXTextEntryButtonsDialog::initWithTextEntryStyle(2);
        dialog->setDelegate(pf::IWeak<GXTextEntryDelegate>(buttons));
        bool stillUp = false;
        whileModal([&] {
            if (c.other) {
                focusOtherButton();
            } else {
                // Setting the text puts the focus on Submit, so Select lands there without a move.
                dialog->setInitialTextEntryText("123");
            }
            ui().press(kGXRemoteSelectButton);
            ui().settle();
            // Read after settle(), so that a dismissal taking effect later than the press still
            // counts as closed.
            stillUp = GXDialog::isInModalLoop();
            // Menu is pressed only while the dialog is up; otherwise the press would go to the
            // screen below it.
            if (stillUp) ui().press(kGXRemoteMenuButton);
        });
        const std::optional<std::string> answer = dialog->runModal();
        // The choice is reported once whether or not the dialog closes. The braces make a list
        // holding the index, not a vector of that length.
        EXPECT_EQ(buttons->chosen, std::vector<int64_t>{c.other ? 1 : 0}) << c.name;
        EXPECT_EQ(stillUp, !c.closes) << c.name;
        EXPECT_EQ(answer, c.closes ? std::optional<std::string>("123") : std::nullopt) << c.name;
    }
}

TEST_F(GXTextEntryButtonsDialogTest, TheOtherButtonTakesTheFocusOnlyFromTheButtons) {
    buttons->titles = {{1, "Send a New Code"}};
    dialog->setDelegate(pf::IWeak<GXTextEntryDelegate>(buttons));
    whileModal([&] {
        // The keyboard has the focus: the other button cannot take it.
        EXPECT_FALSE(dialog->otherButton()->acceptsFocus());
        ui().press(kGXRemoteDownButton);
        EXPECT_NE(ui().focusedControl(), dialog->otherButton());

        focusOtherButton();
        // From the other button Left goes back to the keyboard, as from Submit.
        ui().press(kGXRemoteLeftButton);
        // Both buttons refuse the focus again once it is back on the keyboard, so the way to the
        // other button leads through Submit.
        EXPECT_FALSE(dialog->otherButton()->acceptsFocus());
        EXPECT_FALSE(dialog->submitButton()->acceptsFocus());
        EXPECT_NE(ui().focusedControl(), dialog->otherButton());
        ui().press(kGXRemoteMenuButton);
    });
    EXPECT_EQ(dialog->runModal(), std::nullopt);
}

// The sign-in's side of it: a delegate of the interface, through the installed dialog.
class CodeEntry final : public GXTextEntryButtonsDialogDelegate {
public:
    std::optional<std::string> textEntryTitleForButton(int64_t index) override {
        return index == 1 ? std::optional<std::string>("Send a New Code") : std::nullopt;
    }
    // A plain bool has no "no answer", so this delegate must state both outcomes: 0 closes, 1
    // stays.
    bool textEntryShouldDismissOnButton(int64_t index) override { return index == 0; }
    void textEntryDidSelectButton(int64_t index) override { chosen.push_back(index); }
    std::vector<int64_t> chosen;
};

TEST_F(GXTextEntryButtonsDialogTest, OtherPartsAskThroughTheInstalledDialog) {
    // Has to come before runModalDialog, which goes through the shared instance;
    // setShared(nullptr) at the end keeps the installation from reaching other tests.
    GXTextEntryButtonsDialog::install();
    GXTextEntryButtonsDialogSettings settings;
    settings.textEntryStyle = 3;
    settings.title = "Enter the Code";
    settings.primaryText = "Sent to your phone";
    settings.displayTextEntryHistory = false;
    CodeEntry code;
    whileModal([&] {
        GXTextEntryButtonsDialog* shown = nullptr;
        // The interface makes the dialog itself, so the test finds it by climbing from the focused
        // control to the first parent of that type.
        for (GXControl* control = ui().focusedControl(); control && !shown; control = control->superview())
            shown = dynamic_cast<GXTextEntryButtonsDialog*>(control);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->otherButton()->text(), "Send a New Code");
        ASSERT_NE(shown->primaryInfoTextControl(), nullptr);
        EXPECT_EQ(shown->primaryInfoTextControl()->text(), "Sent to your phone");
        ui().typeText("424242");
        // The typed code has left the focus on Submit, so Down reaches the other button and the
        // later Up returns to Submit.
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);  // a new code, the dialog stays
        EXPECT_TRUE(GXDialog::isInModalLoop());
        ui().press(kGXRemoteUpButton);
        ui().press(kGXRemoteSelectButton);
    });
    EXPECT_EQ(GXTextEntryButtonsDialogInterface::runModalDialog(settings, code), std::optional<std::string>("424242"));
    EXPECT_EQ(code.chosen, (std::vector<int64_t>{1, 0}));
    // The same settings and delegate serve a second run, which Menu ends without an answer
    // although the first one returned the code.
    whileModal([&] { ui().press(kGXRemoteMenuButton); });
    EXPECT_EQ(GXTextEntryButtonsDialogInterface::runModalDialog(settings, code), std::nullopt);
    GXTextEntryButtonsDialogInterface::setShared(nullptr);
}

}  // namespace
