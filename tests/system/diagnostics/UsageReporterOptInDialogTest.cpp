/*
 * Shows the diagnostics opt-in dialog and checks that only an answer changes the stored setting.
 * showAndSetPreference() returns once the dialog has ended, so each test first hands its steps to
 * whileModal(), which runs them while the dialog is up, and reads the setting afterwards.
 */
#include "system/diagnostics/GXUsageReporterOptInDialog.h"

#include "platform/services/KRXConfigurationProfileService.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEventTypes.h"

namespace {

class UsageReporterOptInDialogTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui().pushController(pf::make<GXController>());
        ui().settle();
    }
    // An empty value equals neither true nor false, so a setting that was lost fails the
    // comparisons too.
    static std::optional<bool> setting() {
        return KRXConfigurationProfileService::effectiveBoolValueForSetting(
            KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission);
    }
    // Returns void because ASSERT_TRUE needs that; a failure leaves this helper, not the calling
    // test.
    static void setSetting(bool allowed) {
        ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
            allowed, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission));
    }
    // The dialog on screen, found from the focus.
    GXModalOptionDialog* shownDialog() {
        // Gives null when no such dialog is in the focus chain, so callers assert before using it.
        for (GXControl* control : ui().focusChain())
            if (auto* dialog = dynamic_cast<GXModalOptionDialog*>(control)) return dialog;
        return nullptr;
    }
};

TEST_F(UsageReporterOptInDialogTest, TheAnswerSetsTheDiagnosticsSetting) {
    struct Case {
        bool before;
        int downs;
        bool after;
    };
    // Each case starts from the opposite of its expected answer, so a dialog that writes nothing
    // fails. No press down selects the first option, allow; one press selects the second, don't
    // allow.
    const Case cases[] = {{false, 0, true}, {true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        setSetting(c.before);
        // Filled inside the modal loop and checked after it, when the dialog has ended.
        std::string title;
        std::vector<std::string> options;
        whileModal([&] {
            GXModalOptionDialog* dialog = shownDialog();
            ASSERT_TRUE(dialog);
            title = dialog->title();
            options = dialog->options();
            // Menu does not end it: only an answer does.
            ui().press(kGXRemoteMenuButton);
            EXPECT_TRUE(GXDialog::isInModalLoop());
            for (int i = 0; i < c.downs; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemotePlayPauseSelectButton);
        });
        GXUsageReporterOptInDialog::showAndSetPreference();
        EXPECT_EQ(title, "CrashReportPermissionTitle");
        EXPECT_EQ(options, (std::vector<std::string>{"CrashReportAllowSendToZelto", "CrashReportDontAllowSendToZelto"}));
        EXPECT_EQ(setting(), c.after);
    }
}

TEST_F(UsageReporterOptInDialogTest, ADialogEndedWithoutAnAnswerChangesNothing) {
    // Both starting values are tried, since a dialog that wrote a fixed default would pass with
    // one of them.
    for (bool before : {false, true}) {
        setSetting(before);
        whileModal([&] {
            // Dialogs that may be dismissed automatically go; this one stays.
            GXDialog::autoDismissAllDialogs();
            EXPECT_TRUE(GXDialog::isInModalLoop());
            GXModalOptionDialog* dialog = shownDialog();
            ASSERT_TRUE(dialog);
            // Ends the dialog by its identifier with no option chosen, which lets
            // showAndSetPreference() return.
            GXDialog::dismissDialogWithIdentifier(dialog->tagString());
        });
        GXUsageReporterOptInDialog::showAndSetPreference();
        EXPECT_EQ(setting(), before);
    }
}

}  // namespace
