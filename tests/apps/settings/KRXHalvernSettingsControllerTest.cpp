// The cloud photo settings screen: its two feature rows with and without an account and while
// shared albums are locked, what choosing them does, and closing on sign-out.
#include "apps/settings/KRXHalvernSettingsController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXParvelActivateMyZFController.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsCloudSignIn.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kStream = KRXHalvernDataClient::kFeaturePersonalStream;
constexpr int64_t kAlbums = KRXHalvernDataClient::kFeatureSharedAlbums;

// The cloud photo screens find the manager through the framework's lookup, as at start-up.
GXAuthenticationManagerInterface* registered(GXAccountType* type) {
    return GXAuthenticationManager::managerForAccountType(type).get();
}

class KRXHalvernSettingsControllerTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        GXAuthenticationManager::registerManager(pf::Ref<GXAuthenticationManager>(cloud));
        GXAuthenticationManagerInterface::setManagerLookup(&registered);
        settings()->setParvelPhotosFeatureEnabled(kStream, false);
        settings()->setParvelPhotosFeatureEnabled(kAlbums, false);
        settings()->setSharedFotorillEnabledStateCanBeToggled(true);
    }
    void TearDown() override {
        GXAuthenticationManagerInterface::setManagerLookup(nullptr);
        GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::halvern().get());
        SettingsScreens::registerScreen(KRXHalvernSettingsController::kScreenName, nullptr);
        screen = nullptr;
        settingstest::SettingsScreenTest::TearDown();
    }
    static pf::Ref<KRXSettingsFacade> settings() { return KRXSettingsFacade::sharedInstance(); }
    void signIn() {
        auto account = pf::make<GXAccount>("ada@example.com");
        account->setType(GXAccountType::halvern());
        cloud->account = account;
    }
    void show() {
        KRXHalvernSettingsController::registerScreen();
        screen = pf::dynamicCast<KRXHalvernSettingsController>(SettingsScreens::makeScreen(KRXHalvernSettingsController::kScreenName));
        ASSERT_TRUE(screen);
        open(pf::Ref<GXController>(screen));
    }
    pf::Ref<GXMenuItem> row(int32_t index) {
        GXListView& list = *screen->menuView()->list();
        return pf::dynamicCast<GXMenuItem>(screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, index)).value_or(nullptr));
    }
    bool select(int32_t index) {
        bool handled = screen->listDidSelectItemAtIndexPath(*screen->menuView()->list(), pf::IndexPath::make(0, index).get());
        ui().settle();
        return handled;
    }

    pf::Ref<settingstest::ScriptedCloudSignIn> cloud = pf::make<settingstest::ScriptedCloudSignIn>();
    pf::Ref<KRXHalvernSettingsController> screen;
};

TEST_F(KRXHalvernSettingsControllerTest, RowsFollowTheFeaturesTheAccountAndTheLock) {
    struct Row {
        bool account, stream, albums, toggleable;
        const char* streamText;
        const char* albumsText;
        bool streamDimmed, albumsDimmed, spinner;
    } rows[] = {
        {false, false, false, true, "FotorillEnableLegacyFotorill", "FotorillEnableSharedFotorill", true, true, false},
        {true, true, false, true, "FotorillDisableLegacyFotorill", "FotorillEnableSharedFotorill", false, false, false},
        {true, false, true, true, "FotorillEnableLegacyFotorill", "FotorillDisableSharedFotorill", false, false, false},
        {true, true, true, false, "FotorillDisableLegacyFotorill", "FotorillDisableSharedFotorill", false, true, true},
    };
    show();
    EXPECT_EQ(localizedStoreString("FotorillSettingsTitle"), screen->menuView()->title());
    for (const Row& r : rows) {
        cloud->account = nullptr;
        if (r.account) signIn();
        settings()->setParvelPhotosFeatureEnabled(kStream, r.stream);
        settings()->setParvelPhotosFeatureEnabled(kAlbums, r.albums);
        settings()->setSharedFotorillEnabledStateCanBeToggled(r.toggleable);
        ui().settle();
        EXPECT_EQ(localizedStoreString(r.streamText), row(0)->text());
        EXPECT_EQ(localizedStoreString(r.albumsText), row(1)->text());
        EXPECT_EQ(r.streamDimmed, row(0)->isDimmed());
        EXPECT_EQ(r.albumsDimmed, row(1)->isDimmed());
        EXPECT_EQ(r.spinner, row(1)->accessories().count(kGXMenuItemAccessorySpinner) > 0);
        EXPECT_EQ(0u, row(0)->accessories().size());
    }
}

TEST_F(KRXHalvernSettingsControllerTest, ChoosingARowTurnsItsFeatureOffOrOn) {
    signIn();
    settings()->setParvelPhotosFeatureEnabled(kStream, true);
    show();
    // On: off without a question.
    EXPECT_TRUE(select(0));
    EXPECT_FALSE(settings()->isParvelPhotosFeatureEnabled(kStream));
    EXPECT_EQ(screen.get(), ui().stack().peekController());
    // Off: the personal stream's own screen turns it on and asks.
    onceModal([&] { ui().press(kGXRemoteDownButton); ui().press(kGXRemoteSelectButton); });
    EXPECT_TRUE(select(0));
    EXPECT_TRUE(settings()->isParvelPhotosFeatureEnabled(kStream));
    EXPECT_EQ(screen.get(), ui().stack().peekController());
    // Shared albums flip.
    EXPECT_TRUE(select(1));
    EXPECT_TRUE(settings()->isParvelPhotosFeatureEnabled(kAlbums));
    EXPECT_TRUE(select(1));
    EXPECT_FALSE(settings()->isParvelPhotosFeatureEnabled(kAlbums));
}

TEST_F(KRXHalvernSettingsControllerTest, FocusShowsWhatARowIsFor) {
    signIn();
    show();
    GXListView& list = *screen->menuView()->list();
    for (int32_t index : {0, 1}) {
        screen->listDidFocusItemAtIndexPath(list, pf::IndexPath::make(0, index).get());
        auto* preview = dynamic_cast<SettingsPreviewView*>(screen->menuView()->preview());
        ASSERT_TRUE(preview) << index;
    }
    screen->listDidFocusItemAtIndexPath(list, pf::IndexPath::make(1, 0).get());
    EXPECT_FALSE(screen->menuView()->preview());
}

TEST_F(KRXHalvernSettingsControllerTest, SigningOutClosesTheScreen) {
    signIn();
    show();
    const size_t shown = ui().stack().count();
    ASSERT_EQ(screen.get(), ui().stack().peekController());
    // An activity that leaves the account signed in changes nothing.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kGXAuthenticationManagerAccountActivityNotification, cloud.get(),
        pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, int64_t(0)}}));
    ui().settle();
    EXPECT_EQ(shown, ui().stack().count());
    cloud->account = nullptr;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kGXAuthenticationManagerAccountActivityNotification, cloud.get(),
        pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, int64_t(0)}}));
    ui().settle();
    EXPECT_EQ(shown - 1, ui().stack().count());
    EXPECT_NE(screen.get(), ui().stack().peekController());
}

}  // namespace
