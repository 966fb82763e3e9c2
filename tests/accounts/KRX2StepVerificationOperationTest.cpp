/*
 * Drives the prompts of a two-step verification operation and checks what each shows and what it
 * reports back: the choice of a device, the entry of a code, and a failure message. The device
 * prompt runs through the fixture's dialogs and remote presses, while the other two meet doubles
 * that register themselves as the shared dialog or alert and record what they are given. The
 * operation's prompts are posted to the user interface's loop, so a test calls a prompt, runs the
 * loop until idle, and only then looks at the results.
 */
#include "accounts/KRX2StepVerificationOperation.h"

#include "tests/accounts/SignInScreenSupport.h"
#include "ui/controls/GXOptionAlertControlInterface.h"

#include <gmock/gmock.h>

#include <thread>

using testing::ElementsAre;

namespace {

// The code dialog as the user drives it: notes what it was set up with and the button titles its
// delegate gives, presses the buttons of `pressed` in order and ends with `typed`.
class ButtonsDialogDouble final : public GXTextEntryButtonsDialogInterface {
public:
    // Registering on construction puts the double in place of the shared dialog, so it has to
    // exist before the operation presents its prompt.
    ButtonsDialogDouble() { setShared(this); }
    // Clears the shared pointer, which would otherwise point to a destroyed object after the test.
    ~ButtonsDialogDouble() override { setShared(nullptr); }
    std::optional<std::string> runModal(const GXTextEntryButtonsDialogSettings& given,
                                        GXTextEntryButtonsDialogDelegate& delegate) override {
        settings = given;
        // Asks for one title more than the prompt has buttons, so that the end of the list is
        // recorded too, as an empty optional.
        for (int64_t i = 0; i < 3; ++i) titles.push_back(delegate.textEntryTitleForButton(i));
        for (int64_t button : pressed) {
            // The delegate hears of the press first and is asked about closing second. A button
            // can thus do its work, such as requesting a new code, while the dialog stays open.
            delegate.textEntryDidSelectButton(button);
            if (delegate.textEntryShouldDismissOnButton(button)) return typed;
            stayedOpen.push_back(button);
        }
        // Reached when no press closed the dialog, or when there were none; the typed text is
        // returned all the same.
        return typed;
    }
    GXTextEntryButtonsDialogSettings settings;
    std::vector<std::optional<std::string>> titles;
    std::vector<int64_t> pressed;
    std::vector<int64_t> stayedOpen;
    std::optional<std::string> typed;
};

// Stands in for the shared alert control and flattens each alert into one line that a test can
// compare whole.
class AlertDouble final : public GXOptionAlertControlInterface {
public:
    AlertDouble() { setShared(this); }
    ~AlertDouble() override { setShared(nullptr); }
    int32_t postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& primary,
        const std::optional<std::string>& secondary, const std::optional<std::string>& first,
        const std::optional<std::string>& second, const std::optional<std::string>&, int32_t,
        const std::string& identifier) override {
        // The fields are title, primary text, secondary text, first button, second button and
        // identifier, with bars between. The secondary text and the second button are noted only
        // as present or absent, so an alert without them reads "Title|Text||OK||Identifier".
        posted.push_back(title.value_or("") + "|" + primary.value_or("") + "|" + (secondary ? "secondary" : "") + "|" +
                         first.value_or("") + "|" + (second ? "second" : "") + "|" + identifier);
        return 0;
    }
    std::vector<std::string> posted;
};

class KRX2StepVerificationOperationTest : public signintest::SignInScreenTest {
protected:
    pf::Ref<KRX2StepVerificationOperation> operation = pf::make<KRX2StepVerificationOperation>();
};

TEST_F(KRX2StepVerificationOperationTest, TheDevicePromptAnswersTheDialogsIndex) {
    struct Case {
        const char* name;
        // Number of Down presses before Select, so 1 lands on the second option, which has index
        // 1.
        int32_t downs;  // -1: Menu
        int64_t index;
        std::optional<std::string> label;
    };
    const Case cases[] = {{"second device", 1, 1, "Tablet"},
                          {"left with Menu", -1, KRX2StepVerificationOperation::kNoIndex, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialogs recorded for the previous case are dropped, since each case expects exactly
        // one.
        dialogs.clear();
        // The answer is set up before the prompt is presented. The count is captured by value, so
        // the presses do not depend on the loop variable.
        answerDialog([this, downs = c.downs] {
            if (downs < 0) {
                ui().press(kGXRemoteMenuButton);
                return;
            }
            for (int i = 0; i < downs; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemotePlayPauseSelectButton);
        });
        std::optional<int64_t> answered;
        // From another thread, as the platform operation calls it.
        std::thread([&] {
            operation->presentDevicesAlertWithTitleMessageDeviceListCompletion(
                "Verify", "Choose a device", {"Phone", "Tablet"}, [&](int64_t index) { answered = index; });
        }).join();
        // The thread has already been joined here, so the call must return without waiting for the
        // user; the dialog is answered and the completion run from this loop.
        ui().runUntilIdle();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, "Verify");
        EXPECT_EQ(dialogs[0].primary, "Choose a device");
        EXPECT_THAT(dialogs[0].options, ElementsAre("Phone", "Tablet"));
        EXPECT_EQ(answered, c.index);
        // The label follows the index: index 1 gives "Tablet", while leaving with Menu gives
        // kNoIndex and no label.
        EXPECT_EQ(operation->selectedDeviceLabel(), c.label);
    }
}

TEST_F(KRX2StepVerificationOperationTest, TheCodePromptNamesItsButtonsAndAsksForNewCodesWithoutClosing) {
    ButtonsDialogDouble dialog;
    // Button 1 asks for a new code and keeps the dialog open, and button 0 submits. The sequence
    // 1, 1, 0 therefore gives two requests, two entries in stayedOpen and then the typed text.
    dialog.pressed = {1, 1, 0};
    dialog.typed = "123456";
    int newCodes = 0;
    std::optional<std::string> entered;
    // The empty title, message and new-code label make the operation fall back to its own text
    // keys, while the submit label "Verify" is given and used as it is.
    operation->presentCodeEntryAlertWithTitleMessageNewCodeLabelSubmitLabelNewCodeRequestHandlerCompletion(
        "", "", "", "Verify", [&] { ++newCodes; }, [&](const std::optional<std::string>& text) { entered = text; });
    ui().runUntilIdle();
    EXPECT_EQ(dialog.settings.title, "ZVA_CodeEntryTitle");
    EXPECT_EQ(dialog.settings.primaryText, "ZVA_CodeEntryMessage");
    EXPECT_EQ(dialog.settings.textEntryStyle, 3);
    EXPECT_FALSE(dialog.settings.displayTextEntryHistory);
    EXPECT_FALSE(dialog.settings.allowAutoDismiss);
    EXPECT_THAT(dialog.titles, ElementsAre(std::optional<std::string>("Verify"),
                                           std::optional<std::string>("ZVA_CodeEntrySendNewCode"), std::nullopt));
    EXPECT_EQ(newCodes, 2);
    EXPECT_THAT(dialog.stayedOpen, ElementsAre(1, 1));
    EXPECT_EQ(entered, "123456");

    // A title and a message of the service's own are used as they stand.
    dialog.pressed = {0};
    operation->presentCodeEntryAlertWithTitleMessageNewCodeLabelSubmitLabelNewCodeRequestHandlerCompletion(
        "Code", "Sent to your phone", "Again", "OK", [] {}, [](const std::optional<std::string>&) {});
    ui().runUntilIdle();
    EXPECT_EQ(dialog.settings.title, "Code");
    EXPECT_EQ(dialog.settings.primaryText, "Sent to your phone");
    EXPECT_EQ(operation->sendNewCodeButtonTitle(), "Again");
}

TEST_F(KRX2StepVerificationOperationTest, TheFailurePromptCompletesAtOnceAndPostsItsAlert) {
    AlertDouble alerts;
    std::vector<std::string> order;
    operation->presentFailureAlertWithTitleMessageCompletion("Too Many Codes", "Try again later.", [&] {
        // Notes whether the alert was already posted at the moment of completion, which the final
        // state alone could not show.
        order.push_back(alerts.posted.empty() ? "completed before the alert" : "completed after the alert");
    });
    ui().runUntilIdle();
    // A single entry also proves that the completion ran once and was not held back until the
    // alert is dismissed.
    EXPECT_THAT(order, ElementsAre("completed before the alert"));
    EXPECT_THAT(alerts.posted, ElementsAre("Too Many Codes|Try again later.||OK||Invalid2SVModalIdentifier"));
}

}  // namespace
