/*
 * Runs option dialogs in two ways: pushed onto the controller stack, where a choice goes to a
 * target or pops the dialog, and run modally, where the call returns the chosen row. A modal call
 * blocks its caller, so whileModal() has to queue the key presses before that call is made. The
 * presses then run inside the modal loop, and the returned index is checked after it has ended.
 * The sounds recorded by the harness tell choosing, cancelling and refusal apart.
 */
#include "ui/controls/GXOptionAlertControlInterface.h"
#include "ui/controls/GXOptionDialog.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing::Contains;
using testing::ElementsAre;

namespace {

// Collects what an option dialog's action was told.
class Target final : public pf::Object {
public:
    // Row indexes in the order the action was called, so a double call would show as two entries.
    std::vector<int64_t> chosen;
    void choose(GXOptionDialog& dialog) { chosen.push_back(dialog.selectedIndex()); }

private:
    // Private because the object is reference counted and goes when its last reference does; a
    // target on the stack would not compile.
    ~Target() override = default;
};

class GXOptionDialogTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // A plain controller lies at the bottom, so a dialog that pops itself uncovers something
        // else.
        ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(GXControl::control())));
    }

    // Runs the steps once the next modal loop has started. The harness runs the steps' work in
    // runs of its own, which take the stop a dismissal makes; the modal loop is stopped again
    // afterwards so that it looks at its dialog. A dialog still up then is a failure, and its
    // loop is ended.
    void whileModal(std::function<void()> steps, bool mustClose = true) {
        // Nothing runs here yet: perform() queues the block, which takes ownership of the steps
        // because the caller's temporary is gone by the time they run.
        pf::RunLoop::current()->perform([this, steps = std::move(steps), mustClose] {
            ui().settle();
            steps();
            ui().settle();
            // A nested dialog leaves the outer one up when it closes, so the flag still being set
            // is no failure while outerLoops is above zero.
            if (mustClose && GXDialog::isInModalLoop() && !outerLoops) {
                ADD_FAILURE() << "the dialog is still up";
                GXDialog::setIsInModalLoop(false);
            }
            pf::RunLoop::current()->stop();
        });
    }
    // Raised by a test around a modal call it makes from inside another.
    int outerLoops = 0;

    // Falls back to a fixed text when the focus is elsewhere, so a comparison fails instead of
    // touching null.
    std::string focusedRowText() {
        auto* item = dynamic_cast<GXMenuItem*>(ui().focusedControl());
        return item ? item->text() : "(not a row)";
    }
};

pf::Ref<GXOptionDialog> dialogWith(std::initializer_list<const char*> options) {
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTitle("Choose");
    for (const char* option : options) dialog->addOptionText(option);
    return dialog;
}

}  // namespace

TEST_F(GXOptionDialogTest, ChoosingARowSendsTheActionWithASound) {
    auto dialog = dialogWith({"One", "Two", "Three"});
    auto target = pf::make<Target>();
    dialog->setActionSelectorTarget(&Target::choose, target.get());
    ui().pushController(dialog);
    ui().settle();
    EXPECT_EQ(focusedRowText(), "One");
    ui().press(kGXRemoteDownButton);
    ui().advance(0.25);  // the focus enters the row once the lozenge's glide has ended
    EXPECT_EQ(focusedRowText(), "Two");
    auto* row = dynamic_cast<GXMenuItem*>(ui().focusedControl());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textAttributes()[GXTextAlignmentKey].intValue(), kGXStoredTextAlignmentCenter);
    // Forgets the sound of the move, so that the single sound left belongs to the choice.
    ui().clearRecords();
    ui().press(kGXRemotePlayPauseSelectButton);
    EXPECT_THAT(target->chosen, ElementsAre(1));
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(1));
    EXPECT_EQ(dialog->selectedText(), std::optional<std::string>("Two"));
    // With a target set, choosing does not pop the dialog; that is left to the action.
    EXPECT_EQ(ui().stack().peekController(), dialog.get());
}

TEST_F(GXOptionDialogTest, WithoutATargetChoosingPopsTheDialog) {
    auto dialog = dialogWith({"One", "Two"});
    ui().pushController(dialog);
    ui().settle();
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_NE(ui().stack().peekController(), dialog.get());
    EXPECT_EQ(dialog->selectedIndex(), 0);
}

TEST_F(GXOptionDialogTest, TheListStartsLowerWithoutInformationTexts) {
    auto dialog = dialogWith({"One"});
    // The offset is 60 without an information text and 0 with one. Setting nullopt removes the
    // text's control, which brings 60 back.
    EXPECT_FLOAT_EQ(dialog->listVerticalOffset(), 60);
    dialog->setSecondaryInfoText("Why");
    EXPECT_FLOAT_EQ(dialog->listVerticalOffset(), 0);
    dialog->setSecondaryInfoText(std::nullopt);
    EXPECT_EQ(dialog->secondaryInfoTextControl(), nullptr);
    EXPECT_FLOAT_EQ(dialog->listVerticalOffset(), 60);
}

TEST_F(GXOptionDialogTest, TheLastDefaultWinsAndSelectedTextStaysInsideTheRows) {
    auto dialog = pf::make<GXOptionDialog>();
    dialog->addOptionTextIsDefault("A", true);
    dialog->addOptionText("B");
    dialog->addOptionTextIsDefault("C", true);
    EXPECT_EQ(dialog->selectedIndex(), 2);
    EXPECT_EQ(dialog->list()->selection(), 2);
    EXPECT_EQ(dialog->selectedText(), std::optional<std::string>("C"));
    // Neither -1 nor 3, one past the rows 0 to 2, names a row, so both lookups give nothing
    // instead of reading outside the options.
    dialog->_setSelectedIndex(-1);
    EXPECT_EQ(dialog->selectedText(), std::nullopt);
    EXPECT_EQ(dialog->titleForRow(3), std::nullopt);

    // Pushed, the dialog keeps the default row selected.
    auto pushed = pf::make<GXOptionDialog>();
    pushed->addOptionText("A");
    pushed->addOptionTextIsDefault("B", true);
    ui().pushController(pushed);
    ui().settle();
    EXPECT_EQ(pushed->list()->selection(), 1);
}

TEST_F(GXOptionDialogTest, AnOptionAlertReturnsTheChosenRow) {
    struct Case {
        const char* name;
        std::optional<std::string> first, second, third;
        int downs;
        int64_t expected;
    };
    // The result counts the rows shown, not the parameters: without a first button "B" is row 0
    // and "C" is row 1, so one Down returns 1.
    const Case cases[] = {
        {"second of three", "A", "B", "C", 1, 1},
        {"third without a first", std::nullopt, "B", "C", 1, 1},  // the later buttons move up
    };
    for (const auto& c : cases) {
        whileModal([&] {
            for (int i = 0; i < c.downs; ++i) ui().press(kGXRemoteDownButton);
            ui().clearRecords();
            ui().press(kGXRemotePlayPauseSelectButton);
            EXPECT_THAT(ui().soundsPlayed(), Contains(1)) << c.name;
        });
        int64_t result = GXOptionAlertControl::
            postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
                "Title", "Primary", "Secondary", c.first, c.second, c.third, 0, std::nullopt);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted()) << c.name;
    }
}

TEST_F(GXOptionDialogTest, OtherPartsPostTheAlertThroughItsInterface) {
    ui();
    ASSERT_TRUE(GXOptionAlertControlInterface::shared());
    whileModal([&] {
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    EXPECT_EQ(GXOptionAlertControlInterface::postAlert("Title", "Primary", std::nullopt, "A", "B", std::nullopt, 0, "store"), 1);
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
}

TEST_F(GXOptionDialogTest, MenuIsRefusedWithoutACancelIndex) {
    whileModal([&] {
        ui().clearRecords();
        ui().press(kGXRemoteMenuButton);
        // 18 is the sound of the refusal. The modal loop goes on, so the dialog needs a choice to
        // end.
        EXPECT_THAT(ui().soundsPlayed(), ElementsAre(18));
        EXPECT_TRUE(GXDialog::isInModalLoop());
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    // The default focus is 1, so the select press without a move answers "No".
    int64_t result = GXOptionAlertControl::
        postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
            std::nullopt, "Sure?", std::nullopt, "Yes", "No", std::nullopt, 1, "question");
    EXPECT_EQ(result, 1);
}

TEST_F(GXOptionDialogTest, AnErrorAlertClosesOnMenu) {
    auto error = errorWithGXErrorWithDescriptionWithReasonAndSuggestion(1, "D", "Reason", "Try later");
    whileModal([&] {
        ui().clearRecords();
        ui().press(kGXRemoteMenuButton);
        // Here Menu is accepted, with sound 2, and no choice is needed to end the loop.
        EXPECT_THAT(ui().soundsPlayed(), ElementsAre(2));
    });
    GXOptionAlertControl::postError(*error);
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
}

TEST_F(GXOptionDialogTest, ADeleteConfirmationIsNamedAfterWhatItDeletes) {
    // Starts at a value that neither answer gives, so an inner call that did not run cannot pass
    // for 0.
    int64_t inner = -5;
    whileModal([&] {
        EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("Photo"));
        // Asked for autodismissal, the confirmation stays.
        GXDialog::autoDismissAllDialogs();
        EXPECT_TRUE(GXDialog::isInModalLoop());
        // Queued for the second confirmation: its Menu press ends that one with 0, and the outer
        // dialog then goes on to Down and select, which gives 1.
        whileModal([&] { ui().press(kGXRemoteMenuButton); });
        // Raised while the inner call runs, since its block still finds the outer dialog modal
        // when it checks, and lowered again before the outer block reaches the same check.
        ++outerLoops;
        inner = GXOptionAlertControl::postDeleteConfirmationWithName("Photo");
        --outerLoops;
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    int64_t outer = GXOptionAlertControl::postDeleteConfirmationWithName("Photo");
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(outer, 1);
}

TEST_F(GXOptionDialogTest, AModalDialogEndsWithItsCancelOrAutoDismissIndex) {
    auto menu = pf::make<GXModalOptionDialog>();
    menu->addOptionText("A");
    whileModal([&] { ui().press(kGXRemoteMenuButton); });
    EXPECT_EQ(menu->runModal(), -1);

    auto dismissed = pf::make<GXModalOptionDialog>();
    dismissed->addOptionText("A");
    // The 4 is returned as given, although the dialog has a single row. Menu above ended with -1,
    // which is no row either.
    dismissed->setAllowAutoDismissWithResult(true, 4);
    whileModal([] { GXDialog::autoDismissAllDialogs(); });
    EXPECT_EQ(dismissed->runModal(), 4);

    // Without the Menu button, Menu reaches the option dialog's own handling and stays.
    auto stubborn = pf::make<GXModalOptionDialog>(false);
    stubborn->addOptionText("A");
    stubborn->addOptionText("B");
    whileModal([&] {
        ui().press(kGXRemoteMenuButton);
        // Still modal after Menu; the Down and select that follow choose "B", row 1, and that ends
        // the loop.
        EXPECT_TRUE(GXDialog::isInModalLoop());
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    EXPECT_EQ(stubborn->runModal(), 1);
}
