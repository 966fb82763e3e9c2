/*
 * Drives a settings page of three sections against a scripted cloud sign-in and checks what its
 * rows show and open. SetUp registers the scripted manager and writes the privacy bundle before it
 * makes the page, and TearDown takes back the shared state that tests touch: the account, the
 * manager, the photos screen and the demo preference. Tests act through selectRow, which presses
 * Select on a row, or through postActivity, which sends the manager's notification, and then read
 * the rows again through item.
 */
#include "apps/settings/SettingsParvelOptionsViewController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "apps/settings/SettingsScreens.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "tests/apps/settings/SettingsCloudSignIn.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/system/setup/OnboardingBundleFixture.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = pf::Value;

using CloudAccounts = settingstest::ScriptedCloudSignIn;

class SettingsParvelOptionsTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        GXAuthenticationManager::registerManager(pf::Ref<GXAuthenticationManager>(cloud));
        // The button title is a key, not a text: BT is looked up in the strings written beside it,
        // and the result is what the third row has to show.
        bundles.write(SettingsParvelOptionsViewController::kPrivacyBundle, V::dictionary({{"ButtonTitle", "BT"}}),
                      {{"BT", "About Cloud Account & Privacy"}});
        page = pf::make<SettingsParvelOptionsViewController>();
        open(page);
    }
    void TearDown() override {
        // Only storeAccount fills this, so tests without an account have nothing to remove.
        if (stored) GXAccountManager::sharedInstance()->removeAccount(stored.get());
        GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::halvern().get());
        SettingsScreens::registerScreen("KRXHalvernSettingsController", nullptr);
        KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain)->setObjectForKey(V(), "StoreDemoMode");
        page = nullptr;
        settingstest::SettingsScreenTest::TearDown();
    }
    // Puts one account in two places, the shared account manager and the scripted sign-in. It
    // posts no activity itself; a test tells the page through postActivity.
    void storeAccount(const std::string& name) {
        stored = pf::make<GXAccount>(name);
        stored->setType(GXAccountType::halvern());
        stored->markAccountOptionsAsSet();
        GXAccountManager::sharedInstance()->manageAccount(stored.get());
        cloud->account = stored;
    }
    GXListView& list() { return *page->mediaMenuView()->list(); }
    GXMenuItem* item(int32_t section) {
        // Pending work runs first, so that a reload already asked for has replaced the row before
        // it is read. The section must be on screen, because the lookup goes through the visible
        // rows.
        ui().runUntilIdle();
        return dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(section, 0)));
    }
    void selectRow(int32_t section) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, 0));
        // The selection has to settle before the press, so that Select reaches this row and not
        // the one that had the focus before.
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    void postActivity(int64_t activity) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kGXAuthenticationManagerAccountActivityNotification, cloud.get(),
            V::dictionary({{kGXAuthenticationManagerAccountActivityKey, activity}}));
        ui().settle();
    }

    pf::Ref<CloudAccounts> cloud = pf::make<CloudAccounts>();
    ztest::OnboardingBundles bundles{root()};
    pf::Ref<GXAccount> stored;
    pf::Ref<SettingsParvelOptionsViewController> page;
};

TEST_F(SettingsParvelOptionsTest, ThreeSectionsWithDividersBelowTheAccount) {
    EXPECT_EQ(page->mediaMenuView()->title(), text("WQUSettingParvel"));
    EXPECT_EQ(item(0)->text(), text("WQUSettingMusicStoreAccountSignIn"));
    EXPECT_EQ(item(1)->text(), text("WQUSettingFotorillSettings"));
    EXPECT_EQ(item(2)->text(), "About Cloud Account & Privacy");
    for (int32_t section = 0; section < 3; ++section) {
        // The outer result must be present for each section, while the control inside may be null:
        // section 0 has no divider, 1 and 2 have one.
        auto header = page->listSectionHeaderForSection(list(), section);
        ASSERT_TRUE(header);
        auto* divider = *header ? dynamic_cast<GXHorizontalDividerControl*>(header->get()) : nullptr;
        EXPECT_EQ(divider != nullptr, section > 0) << section;
    }
}

TEST_F(SettingsParvelOptionsTest, OnlyAnEndedActivityReloadsTheAccountRow) {
    storeAccount("ann@example.com");
    struct Case {
        int64_t activity;
        std::string text;
        // The account is stored before either notification, so both cases see the same data.
        // Activity 2 must leave the sign-in text standing and 0 must bring the sign-out row. This
        // order matters: once 0 has reloaded the row, 2 could no longer prove that it is ignored.
        std::string right;
    } cases[] = {{2, text("WQUSettingMusicStoreAccountSignIn"), ""}, {0, text("WQUSignOut"), "ann@example.com"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity);
        postActivity(c.activity);
        EXPECT_EQ(item(0)->text(), c.text);
        EXPECT_EQ(item(0)->rightJustifiedText(), c.right);
    }
    EXPECT_EQ(item(0)->identifier(), "KRXHalvernActionItemSignOut");
    EXPECT_TRUE(item(0)->selectionHandler());
}

TEST_F(SettingsParvelOptionsTest, SignInOpensTheCloudSignInUnlessInStoreDemoMode) {
    selectRow(0);
    EXPECT_EQ(cloud->signInScreens, 1);
    EXPECT_TRUE(dynamic_cast<GXAuthenticationController*>(top()));
    // The page has to be on top again, or the second selection would not reach its row.
    ui().stack().popController();
    ui().settle();

    KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain)->setBoolForKey(true, "StoreDemoMode");
    ui().clearRecords();
    selectRow(0);
    // Still 1 from the first half: in demo mode the press opens no sign-in and only plays a sound.
    EXPECT_EQ(cloud->signInScreens, 1);
    EXPECT_EQ(ui().soundsPlayed().back(), 17);
}

TEST_F(SettingsParvelOptionsTest, ThePhotosRowOpensTheirSettingsWhenTheyAreRegistered) {
    ui().clearRecords();
    selectRow(1);
    EXPECT_EQ(top(), page.get());
    EXPECT_EQ(ui().soundsPlayed().back(), 18);
    // The page is already open when the screen gets registered, so the next selection can only
    // succeed if the name is looked up at the press and not when the page is made.
    SettingsScreens::registerScreen("KRXHalvernSettingsController", [] {
        auto screen = pf::make<GXViewController>();
        screen->setView(GXControl::control());
        screen->setIdentifier("photos");
        return pf::Ref<GXController>(screen);
    });
    selectRow(1);
    EXPECT_EQ(top()->identifier(), "photos");
    ui().stack().popController();
    ui().settle();
    selectRow(2);
    EXPECT_TRUE(dynamic_cast<ZQPrivacySplashController*>(top()));
}

}  // namespace
