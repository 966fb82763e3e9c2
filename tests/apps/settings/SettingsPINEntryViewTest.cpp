/*
 * Drives a SettingsPINEntryView on a 1280 by 720 screen with typed digits and remote presses, and
 * checks its texts, its layout and what its delegate hears. A view made without arguments shows a
 * code for the user to confirm, while the editable one collects digits and submits them. The
 * fixture records both kinds of delegate call in one list, so their order and number are compared
 * together. Tests settle the UI after a press before they read results.
 */
#include "apps/settings/SettingsPINEntryView.h"

#include "platform/base/Format.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

// Both callbacks write to the same list, so a missing, repeated or wrong call fails one vector
// comparison. The private destructor rules out a stack instance, so hold it through pf::Ref.
class RecordingPINDelegate final : public pf::Object, public SettingsPINEntryViewDelegate {
public:
    void pinEntryComplete(const std::string& code) override { calls.push_back("complete " + code); }
    void pinVerifiedByUser() override { calls.push_back("verified"); }
    std::vector<std::string> calls;

private:
    ~RecordingPINDelegate() override = default;
};

class SettingsPINEntryViewTest : public vtest::SettingsViewTest {
protected:
    // The view on screen with a recording delegate; every event that reaches the view's own
    // handling is counted.
    pf::Ref<SettingsPINEntryView> showView(pf::Ref<SettingsPINEntryView> view) {
        view->setDelegate(pf::IWeak<SettingsPINEntryViewDelegate>(delegate));
        view->setEventHandlerBlock([this](GXEvent& event) {
            // Counting just the button-down makes one press add one, whatever the release does.
            if (event.remoteAction() == kGXRemotePlayPauseSelectButton && event.value() == kGXEventValueButtonDown)
                ++selectsPassedOn;
            return false;
        });
        show(view, {1280, 720});
        return view;
    }
    // The view gets a weak reference, so the fixture must hold this strong one for as long as
    // calls are expected.
    pf::Ref<RecordingPINDelegate> delegate = pf::make<RecordingPINDelegate>();
    int selectsPassedOn = 0;
};

TEST_F(SettingsPINEntryViewTest, AShownCodeIsConfirmedWithSelectAndThePressGoesOn) {
    auto view = showView(pf::make<SettingsPINEntryView>());
    EXPECT_FALSE(view->userEditable());
    EXPECT_EQ(view->prompt(), SettingsLocalizedString("WQUPairWithTapdeckInstructions"));
    view->setTitle("Pair");
    view->setInitialPINCode("4817");
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"verified"}));
    EXPECT_EQ(selectsPassedOn, 1);
    EXPECT_EQ(view->accessibilityLabel(),
              GXAXJoinLabels("Pair", view->prompt(),
                             pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey("PinCodeString"),
                                        "4 8 1 7")));
    // The comparison above would still hold if the localized pattern dropped its argument, as both
    // sides use it. This line proves the digits are there, spaced apart.
    EXPECT_NE(view->accessibilityLabel().find("4 8 1 7"), std::string::npos);
}

TEST_F(SettingsPINEntryViewTest, ATypedCodeIsHandedOverWhenDoneAndNeverConfirmed) {
    auto view = showView(pf::make<SettingsPINEntryView>(4, true, true, "Enter the code"));
    for (const char* digit : {"2", "6", "0", "4"}) ui().typeText(digit);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"complete 2604"}));
    // Play/Select on Done submits again; it never confirms a code.
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"complete 2604", "complete 2604"}));
    // One after two submits, because the first used kGXRemoteSelectButton, which the block does
    // not count.
    EXPECT_EQ(selectsPassedOn, 1);
    EXPECT_EQ(view->prompt(), "Enter the code");

    view->setInitialPINCode("0000");
    view->pinFailedTryAgainWithTitlePrompt("Wrong code", "Try again");
    EXPECT_EQ(view->title(), "Wrong code");
    EXPECT_EQ(view->prompt(), "Try again");
}

TEST_F(SettingsPINEntryViewTest, TheHeaderPromptAndDigitsStandInTheirBands) {
    auto view = showView(pf::make<SettingsPINEntryView>());
    view->setTitle("Pair");
    ui().settle();
    EXPECT_EQ(view->header()->frame().origin.x, 128);
    // 0.82 * 720 is 590.4, so a tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(view->header()->frame().origin.y, 0.82 * 720, 1);
    EXPECT_EQ(view->header()->frame().size.width, 1024);
    EXPECT_NEAR(view->promptControl()->frame().origin.y, 0.72 * 720, 1);
    EXPECT_NEAR(view->editor()->frame().origin.y, 0.4 * 720, 1);
    // Half of the width left over on either side, which centres the digits.
    EXPECT_NEAR(view->editor()->frame().origin.x,
                (1280 - view->editor()->widthOfDigitsFromScreenSize({1280, 720})) / 2, 1);
}

}  // namespace
