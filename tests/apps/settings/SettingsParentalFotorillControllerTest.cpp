/*
 * Checks a two-row settings screen, one row for a channel and one for its invitations, against the
 * modes the shared GXParentalControlManager stores for them. SetUp opens the screen with
 * restrictions off, and a test turns them on later with restrict, so the open screen has to follow
 * the change. The channel's mode governs the second row: once the channel is hidden, its
 * invitations can't be changed. Presses here act at once, with no passcode step between.
 */
#include "apps/settings/SettingsParentalFotorillController.h"

#include "apps/settings/SettingsUtilities.h"
#include "merchants/GXMerchant.h"
#include "settings/parental/GXParentalControlManager.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

// Row numbers within section 0, the one section that has rows.
constexpr int32_t kChannel = 0, kInvitations = 1;

class SettingsParentalFotorillControllerTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        // Restrictions left on by another test would change both the text and the order of modes
        // that the first test expects.
        if (manager()->accessControlEnabled()) (void)manager()->setPin(std::nullopt);
        screen = pf::make<SettingsParentalFotorillController>(GXMerchant::initWithIdentifier("fotorill"));
        open(screen);
    }
    static pf::Ref<GXParentalControlManager> manager() { return GXParentalControlManager::sharedInstance(); }
    static void restrict() {
        ASSERT_TRUE(manager()->setPin("1234"));
        manager()->setAccessControlEnabled(true);
        // Checked because the expected walks depend on it: the channel stops at 2 only while
        // restrictions are on.
        ASSERT_TRUE(manager()->accessControlEnabled());
    }
    static int32_t stored(const char* category) {
        return manager()->accessModeForApplianceCategoryIdentifier(kSettingsInternetApplianceIdentifier, category);
    }
    static void store(int32_t mode, const char* category) {
        manager()->setAccessModeForApplianceCategoryIdentifier(mode, kSettingsInternetApplianceIdentifier, category);
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // The answer is dereferenced without a check, so ask for row 0 or 1 only.
    pf::Ref<GXMenuItem> item(int32_t row) {
        return pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(0, row)));
    }
    void press(int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    static std::string modeText(int32_t mode) { return SettingsUtilities::localizedStringForPCAccessMode(mode); }
    pf::Ref<SettingsParentalFotorillController> screen;
};

TEST_F(SettingsParentalFotorillControllerTest, TheChannelWalksItsModesAndAStoredAskReadsAsShowWhileOff) {
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(), 0), 2);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(), 1), 0);
    EXPECT_EQ(screen->invitationCategory(), "fotorill.invitation");
    EXPECT_EQ(item(kInvitations)->text(), text("WQUSettingParentalControlFotorillInvitationsMenuItem"));

    // With restrictions off, a stored 2 is drawn as mode 0, and a press also moves on as if from
    // 0, to 1. The next press returns to 0, so 2 is never reached.
    store(2, "fotorill");
    EXPECT_EQ(item(kChannel)->rightJustifiedText(), modeText(0)) << "restrictions are off";
    press(kChannel);
    EXPECT_EQ(stored("fotorill"), 1);
    press(kChannel);
    EXPECT_EQ(stored("fotorill"), 0);

    // The same row now takes three steps from 0: to 2, 1 and back to 0.
    restrict();
    std::vector<int32_t> walked;
    for (int i = 0; i < 3; ++i) {
        press(kChannel);
        walked.push_back(stored("fotorill"));
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{2, 1, 0}));
    store(2, "fotorill");
    ui().settle();
    EXPECT_EQ(item(kChannel)->rightJustifiedText(), modeText(2));
}

TEST_F(SettingsParentalFotorillControllerTest, InvitationsAlternateAndAreInertWhileTheChannelIsHidden) {
    restrict();
    std::vector<int32_t> walked;
    for (int i = 0; i < 2; ++i) {
        press(kInvitations);
        walked.push_back(stored("fotorill.invitation"));
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 0})) << "never ask";
    // A press never leads to 2 on this row, so it is stored by hand to show that the row still
    // moves on from it, to 1.
    store(2, "fotorill.invitation");
    press(kInvitations);
    EXPECT_EQ(stored("fotorill.invitation"), 1);

    // Mode 1 hides the channel. Its own row stays undimmed, or there would be no way to show it
    // again from here.
    store(1, "fotorill");
    EXPECT_TRUE(item(kInvitations)->isDimmed());
    EXPECT_FALSE(item(kChannel)->isDimmed());
    press(kInvitations);
    // The press would have given 0 on a live row, as in the walk above, so an unchanged 1 proves
    // that it was ignored.
    EXPECT_EQ(stored("fotorill.invitation"), 1) << "a hidden channel's invitations stay";
}

}  // namespace
