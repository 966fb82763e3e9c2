// The Settings appliance as the program ships it: its descriptor and string table from the built
// bundle, reached from the main menu, with its root list and the screens features register.
#include "apps/settings/SETTINGSAppliance.h"

#include "media/model/GXAuthenticationManagerInterface.h"
#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "apps/settings/SETTINGSApplianceController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Records what it guards and hands back a passcode screen of its own.
class RecordingGuard final : public GXParentalControlsPasscodeControllerInterface {
public:
    // The returned screen has the title "passcode", which lets a test tell it from the guarded
    // screen. The guarded one is kept in the list, so its title can be checked too.
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded, bool hide) override {
        this->guarded.push_back(guarded);
        hidden.push_back(hide);
        return pf::make<vtest::ApplianceScreen>("passcode");
    }
    pf::Ref<GXController> passcodeControllerWithTitlePromptModeHideDigitsUserInfo(const std::string&, const std::string&,
                                                                                int32_t, bool, const pf::Value&) override {
        return nullptr;
    }
    std::vector<pf::Ref<GXController>> guarded;
    std::vector<bool> hidden;
};

// The cloud-photo account's manager, with the account it signs in now.
class CloudAccountManager final : public GXAuthenticationManagerInterface {
public:
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override { return nullptr; }
    pf::Ref<GXAccount> currentAccount() override { return account; }
    // The sender is a plain object used only for its identity: a notification counts as this
    // manager's when it is posted with this pointer.
    const pf::Object* notificationObject() const override { return sender.get(); }
    pf::Ref<GXAccount> account;
    pf::Ref<pf::Object> sender = pf::make<pf::Object>();

    // The lookup is handed over as a plain function pointer and can carry no state, so the manager
    // it answers with is kept in a static.
    static inline CloudAccountManager* installed = nullptr;
    // Answers for the one cloud-photo account type. Other types get null, and so does that type
    // while no manager is installed.
    static GXAuthenticationManagerInterface* lookup(GXAccountType* type) {
        return type == GXAccountType::halvern().get() ? installed : nullptr;
    }
};

// The screens the tests register, taken away again after each.
constexpr const char* kRegisteredScreens[] = {"SettingsGeneralViewController", "SettingsMainMenuViewController",
                                              "SettingsScreenSaverController"};

// The expected order of the root list. The row helpers turn an identifier into its position here,
// so a category added or moved in the descriptor must be changed here as well, or they will
// address the wrong row.
const std::vector<std::string>& descriptorOrder() {
    static const std::vector<std::string> identifiers = {
        "settings-general", "settings-mainmenu", "settings-screensaver", "settings-store", "settings-parvel",
        "settings-audio-video", "settings-melvira", "settings-computers", "settings-sleep"};
    return identifiers;
}

class SETTINGSApplianceTest : public vtest::MainMenuTest {
protected:
    // Undoes state held outside the fixture: registered screens, the active store account, the
    // sleep state and the manager lookup. The sleep test also calls this itself between its
    // passes, so it runs more than once there.
    void TearDown() override {
        // An empty maker stands for no screen. A test that registers another name must add it to
        // kRegisteredScreens, or the screen stays registered for later tests.
        for (const char* name : kRegisteredScreens) SettingsScreens::registerScreen(name, {});
        QVAccountStore::defaultStore()->setActiveAccount(nullptr);
        KRXPowerManager::resetForTesting();
        GXAuthenticationManagerInterface::setManagerLookup(nullptr);
        CloudAccountManager::installed = nullptr;
        MainMenuTest::TearDown();
    }

    // The main menu over the program's resources with the Settings appliance alone registered.
    void startMenu() {
        layBuiltinAppliances();
        SETTINGSAppliance::registerApplianceClass();
        for (const char* name : {"SettingsGeneralViewController", "SettingsMainMenuViewController"})
            SettingsScreens::registerScreen(name, [name] { return pf::make<vtest::ApplianceScreen>(name); });
        MainMenuTest::start(false);
        GXParentalControlsPasscodeControllerInterface::setShared(&guard);
    }

    // Select on the focused main-menu entry (Settings, the only one): the root list.
    SETTINGSApplianceController* openRootList() {
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
        // Null when the top of the stack is some other screen, so callers check the result before
        // using it.
        return dynamic_cast<SETTINGSApplianceController*>(ui().stack().peekController());
    }

    // Null when the menu holds no appliance or the first one is of another type. Looking only at
    // the front is enough because startMenu registers Settings alone.
    SETTINGSAppliance* appliance() {
        auto appliances = menu->topShelfAppliances();
        if (appliances.empty()) return nullptr;
        return dynamic_cast<SETTINGSAppliance*>(appliances.front().object().get());
    }

    static GXMenuItem* row(SETTINGSApplianceController& list, const std::string& identifier) {
        const auto& order = descriptorOrder();
        // "settings-store" is at position 3, which gives index path (0, 3). An unknown identifier
        // gives 9, one past the last row.
        auto at = std::find(order.begin(), order.end(), identifier) - order.begin();
        return dynamic_cast<GXMenuItem*>(list.menuView()->list()->visibleRowAtIndexPath(*pf::IndexPath::make(0, int32_t(at))));
    }

    // Moves the list's selection to the row and presses Select.
    void choose(SETTINGSApplianceController& list, const std::string& identifier) {
        const auto& order = descriptorOrder();
        auto at = std::find(order.begin(), order.end(), identifier) - order.begin();
        list.menuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, int32_t(at)));
        // Settles once so the selection is in place before Select is pressed, and again afterwards
        // so callers can look at the stack straight away.
        ui().settle();
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
    }

    // Writes the device property list under the test's own root. It is called before startMenu, so
    // the setting is on disk when the menu and its appliance come up.
    void demoMode(bool on) {
        std::string folder = root().path() + "/etc/vimmera";
        std::filesystem::create_directories(folder);
        // A fatal assertion in a helper ends only the helper; the calling test goes on and has the
        // failure recorded.
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoMode", on}}), folder + "/device.plist",
                                                pf::PropertyListFormat::XML));
    }

    RecordingGuard guard;
};

TEST_F(SETTINGSApplianceTest, SelectOpensTheRootListOfTheDescriptorsCategories) {
    startMenu();
    ASSERT_NE(appliance(), nullptr);
    EXPECT_EQ(appliance()->noContentGXError(), 900);
    auto* list = openRootList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->menuView()->title(), "Settings");
    EXPECT_NE(list->menuView()->preview(), nullptr);
    // The preview the menu view shows must be the very object the controller hands out, not just
    // one of the same type.
    EXPECT_EQ(dynamic_cast<SettingsPreviewView*>(list->menuView()->preview()), list->preview());
    EXPECT_EQ(list->menuView()->list()->selection(), 0);
    auto categories = appliance()->applianceCategories();
    ASSERT_EQ(categories.size(), descriptorOrder().size());
    for (size_t i = 0; i < categories.size(); ++i) {
        const std::string& identifier = descriptorOrder()[i];
        SCOPED_TRACE(identifier);
        EXPECT_EQ(categories[i]->identifier(), identifier);
        GXMenuItem* item = row(*list, identifier);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->identifier(), identifier);
        // A category without a name would compare equal to an empty row text here; the next check
        // rejects that case.
        EXPECT_EQ(item->text(), categories[i]->name().value_or(""));
        EXPECT_NE(item->text(), "");
        // Eight of the nine rows lead to a screen and carry the arrow. Sleep acts on the spot, so
        // it has none.
        EXPECT_EQ(item->accessories().count(kGXMenuItemAccessoryMenuArrow), identifier == "settings-sleep" ? 0u : 1u);
    }
}

TEST_F(SETTINGSApplianceTest, TheStoreRowFollowsTheStoreAccountAndACloudAccountChangeReloads) {
    auto account = pf::make<QVAccount>("ann@example.com", 7);
    // Set before the menu starts, so the first load of the list already finds the account.
    QVAccountStore::defaultStore()->setActiveAccount(account);
    startMenu();
    auto* list = openRootList();
    ASSERT_NE(list, nullptr);
    GXMenuItem* store = row(*list, "settings-store");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->rightJustifiedText(), "ann@example.com");

    // Signing out through the manager is expected to update the row with no reload request from
    // the test, unlike the direct change to the store further down.
    KRXStoreAccountManager::sharedInstance()->signOutAccount(account);
    ui().settle();
    EXPECT_EQ(row(*list, "settings-store"), store) << "the same row, not a reopened list";
    EXPECT_EQ(store->rightJustifiedText(), "");

    // An account set without a word shows only once the list is reloaded: a cloud-account change
    // reloads it, another activity does not.
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("bob@example.com", 8));
    auto center = pf::NotificationCenter::defaultCenter();
    // The activity that must not reload comes first. After a reload bob's address would stay in
    // the row, and the other activity could no longer be shown to have no effect.
    for (int activity : {kGXAuthenticationManagerAccountActivityEnded, kGXAuthenticationManagerAccountActivityAccountChanged}) {
        center->postNotificationNameObjectUserInfo(kGXAuthenticationManagerAccountActivityNotification, nullptr,
                                                   pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, activity}}));
        ui().settle();
        GXMenuItem* now = row(*list, "settings-store");
        ASSERT_NE(now, nullptr);
        // Zero is taken as the account change, so the first pass expects an empty text and the
        // second expects bob's address.
        EXPECT_EQ(now->rightJustifiedText(), activity == 0 ? "bob@example.com" : "") << "activity " << activity;
    }
}

TEST_F(SETTINGSApplianceTest, TheCloudAccountRowNamesTheAccountAndFollowsItsManagerOnly) {
    CloudAccountManager cloud;
    cloud.account = pf::make<GXAccount>("carol@example.com");
    CloudAccountManager::installed = &cloud;
    // Both the manager and the lookup are in place before the menu starts, because the row must
    // name carol as soon as the list opens.
    GXAuthenticationManagerInterface::setManagerLookup(&CloudAccountManager::lookup);
    startMenu();
    auto* list = openRootList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(row(*list, "settings-parvel"), nullptr);
    EXPECT_EQ(row(*list, "settings-parvel")->rightJustifiedText(), "carol@example.com");

    // Clearing the account posts nothing. The row keeps carol's address until a notification makes
    // it read the manager again.
    cloud.account = nullptr;
    auto center = pf::NotificationCenter::defaultCenter();
    // The same payload is posted twice below, so the sender is the only thing that can make the
    // outcomes differ.
    pf::Value changed = pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, 0}});
    // Another manager's change is not the cloud account's.
    auto other = pf::make<pf::Object>();
    center->postNotificationNameObjectUserInfo(kGXAuthenticationManagerAccountActivityNotification, other.get(), changed);
    ui().settle();
    EXPECT_EQ(row(*list, "settings-parvel")->rightJustifiedText(), "carol@example.com");
    center->postNotificationNameObjectUserInfo(kGXAuthenticationManagerAccountActivityNotification, cloud.sender.get(),
                                               changed);
    ui().settle();
    EXPECT_EQ(row(*list, "settings-parvel")->rightJustifiedText(), "");
}

TEST_F(SETTINGSApplianceTest, SleepPutsTheBoxToSleepOutsideStoreDemoMode) {
    // The ordinary case runs first and leaves the box asleep; the demo case must then end with it
    // awake.
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "store demo mode" : "at home");
        demoMode(demo);
        startMenu();
        auto* list = openRootList();
        ASSERT_NE(list, nullptr);
        choose(*list, "settings-sleep");
        EXPECT_EQ(KRXPowerManager::isDeviceAsleep(), !demo);
        // Two controllers are the main menu and the root list. A row that opened a screen would
        // make it three.
        EXPECT_EQ(ui().controllerStack().size(), 2u) << "Sleep opens no screen";
        // Resets the sleep state and the menu by hand, so the demo pass is not judged by what the
        // first pass left behind.
        TearDown();
    }
}

TEST_F(SETTINGSApplianceTest, WithAccessControlOnTheMainMenuScreenIsBehindAPasscodeWithHiddenDigits) {
    startMenu();
    auto* list = openRootList();
    ASSERT_NE(list, nullptr);
    choose(*list, "settings-mainmenu");
    // Main menu, root list and the opened screen. The front of the reported stack is the topmost
    // controller.
    ASSERT_EQ(ui().controllerStack().size(), 3u);
    EXPECT_EQ(ui().controllerStack().front().title, "SettingsMainMenuViewController");
    EXPECT_TRUE(guard.guarded.empty());
    ui().stack().popController();
    ui().settle();

    // Switched on while the list is already open, so access control has to be looked up when the
    // row is chosen, not when the list is built.
    parental.on = true;
    choose(*list, "settings-mainmenu");
    ASSERT_EQ(ui().controllerStack().size(), 3u);
    EXPECT_EQ(ui().controllerStack().front().title, "passcode");
    // One entry, because the earlier visit without access control did not go through the guard.
    ASSERT_EQ(guard.guarded.size(), 1u);
    EXPECT_EQ(guard.guarded[0]->title(), "SettingsMainMenuViewController");
    EXPECT_EQ(guard.hidden, (std::vector<bool>{true}));
    // Only the main-menu screen is guarded.
    EXPECT_EQ(appliance()->controllerForIdentifierArgs("settings-general", pf::Value())->title(),
              "SettingsGeneralViewController");
}

TEST_F(SETTINGSApplianceTest, AnIdentifierWithoutARegisteredScreenGivesNoneAndItsRowDoesNothing) {
    startMenu();
    // Four ways to have no screen: a category whose screen is not registered, one that acts
    // without a screen, an identifier missing from the descriptor, and an empty one.
    for (const char* identifier : {"settings-screensaver", "settings-sleep", "settings-nowhere", ""})
        EXPECT_FALSE(appliance()->controllerForIdentifierArgs(identifier, pf::Value())) << identifier;
    auto* list = openRootList();
    ASSERT_NE(list, nullptr);
    choose(*list, "settings-screensaver");
    EXPECT_EQ(ui().controllerStack().size(), 2u);
    // The size alone would not notice one controller replacing another, so the top is also
    // compared with the list opened before.
    EXPECT_EQ(ui().stack().peekController(), static_cast<GXController*>(list));

    // A feature that registers its screen later is reached without anything else changing.
    SettingsScreens::registerScreen("SettingsScreenSaverController",
                                    [] { return pf::make<vtest::ApplianceScreen>("saver"); });
    // The list is the one opened before the registration, so the screen must be looked up at the
    // moment of choosing.
    choose(*list, "settings-screensaver");
    EXPECT_EQ(ui().controllerStack().front().title, "saver");
}

TEST_F(SETTINGSApplianceTest, TheTopShelfIsOneProductPictureView) {
    startMenu();
    // Holding the reference keeps the shelf controller alive for the raw pointers taken from it
    // below.
    pf::Ref<pf::Object> object = appliance()->topShelfController();
    auto* shelf = dynamic_cast<GXTopShelfController*>(object.get());
    ASSERT_NE(shelf, nullptr);
    GXTopShelfView* view = shelf->mainMenuShelfView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state(), GXTopShelfView::kStateProductLogo);
    // Asking again must return the same view rather than build another.
    EXPECT_EQ(shelf->mainMenuShelfView(), view);
    EXPECT_EQ(shelf->appliance().get(), static_cast<GXAppliance*>(appliance()));
}

}  // namespace

namespace {

TEST_F(SETTINGSApplianceTest, TheRootListFillsA1080Screen) {
    // The size has to be set before the menu starts, so that the screens are laid out for it from
    // the beginning.
    useSize(1920, 1080);
    startMenu();
    auto* list = openRootList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->view()->frame(), pf::Rect(0, 0, 1920, 1080));
    EXPECT_EQ(list->menuView()->title(), "Settings");
    // The lookup asks for visible rows, so all nine must be on screen at this height without
    // scrolling.
    for (const auto& identifier : descriptorOrder()) EXPECT_NE(row(*list, identifier), nullptr) << identifier;
}

}  // namespace
