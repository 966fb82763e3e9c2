#include "apps/settings/SettingsMainMenuViewController.h"

#include "apps/settings/SettingsAppViewController.h"
#include "apps/settings/SettingsMainMenuAppliancesInterface.h"
#include "apps/settings/SettingsParentalFotorillController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsUtilities.h"
#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXVendorBag.h"
#include "settings/parental/GXParentalControlManager.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The main menu as the screen sees it: a list the test changes, icons and channels by key.
class MainMenuDouble final : public SettingsMainMenuAppliancesInterface {
public:
    // The screen is made without arguments and reaches the double through this shared pointer, so
    // a double has to exist before the screen does. The destructor clears the pointer so that it
    // does not dangle.
    MainMenuDouble() { setShared(this); }
    ~MainMenuDouble() override { setShared(nullptr); }

    // The handler is stored and then called before the caller has its binding number, as the first
    // list is delivered during the bind. Numbers start at 1 because the counter is raised first,
    // so 0 is never handed out.
    uint64_t bindMerchantEnabledAppliances(Handler handler) override {
        handlers[++lastBinding] = handler;
        handler(appliances);
        return lastBinding;
    }
    void unbindMerchantEnabledAppliances(uint64_t binding) override { handlers.erase(binding); }
    void cacheImageForAppliance(const std::string& key) override { cached.push_back(key); }
    // Uses find rather than the map's index operator, so asking for an unknown key gives null and
    // does not leave an empty entry behind.
    pf::Ref<KRXImage> menuIconForAppliance(const std::string& key) override {
        auto found = icons.find(key);
        return found == icons.end() ? nullptr : found->second;
    }
    pf::Ref<GXMerchant> merchantWithIdentifier(const std::string& identifier) override {
        auto found = merchants.find(identifier);
        return found == merchants.end() ? nullptr : found->second;
    }

    // Goes through a copy of the handlers, so one that binds or unbinds while being called does
    // not upset the loop. A handler removed during the round is still called in that round. The
    // calls are made before change() returns.
    void change(std::vector<pf::Ref<GXApplianceInfo>> list) {
        appliances = std::move(list);
        auto bound = handlers;
        for (const auto& [binding, handler] : bound) handler(appliances);
    }

    std::vector<pf::Ref<GXApplianceInfo>> appliances;
    std::map<uint64_t, Handler> handlers;
    uint64_t lastBinding = 0;
    // Keeps the order of the requests and any repeats, so a test can check both.
    std::vector<std::string> cached;
    std::map<std::string, pf::Ref<KRXImage>> icons;
    std::map<std::string, pf::Ref<GXMerchant>> merchants;
};

// The tests fill this by position, so the order of the fields matters: {"Photos", "", true,
// "KRXPhotosAppliance", true} sets primary, the principal class and privacy. An empty merchant or
// a null class means that the appliance has none.
struct Appliance {
    std::string name;
    std::string merchant;
    bool primary = false;
    const char* principalClass = nullptr;
    bool privacy = false;
    const char* settingsClass = nullptr;
};

// Optional entries are left out of the dictionary altogether instead of being stored empty. The
// identifier is built from the name, so "banana" becomes "com.test.banana", the same string under
// which show() files the icon.
pf::Ref<GXApplianceInfo> makeAppliance(const Appliance& a) {
    pf::Value info = pf::Value::dictionary({{"DVApplianceIdentifier", "com.test." + a.name},
                                            {"DVApplianceName", a.name},
                                            {"DVPrimaryAppliance", a.primary}});
    if (!a.merchant.empty()) info.setObjectForKey(a.merchant, "DVMerchantIdentifier");
    if (a.principalClass) info.setObjectForKey(a.principalClass, "DVPrincipalClass");
    if (a.privacy) info.setObjectForKey(pf::Value::dictionary({{"bundle-identifier", "com.test.privacy"}}), "privacy");
    if (a.settingsClass) info.setObjectForKey(a.settingsClass, "DVSettingsControllerClass");
    return pf::make<GXApplianceInfo>(std::move(info));
}

// A channel's own settings screen: a list with a preview, remembering what it was made for.
class ChannelSettings final : public GXViewController {
public:
    // Inside the parentheses madeFor is the parameter, not the field. The menu is kept in a field
    // of its own as well as being set as the view, so that a test can look at its preview.
    explicit ChannelSettings(std::string madeFor) : madeFor(std::move(madeFor)) {
        menu = pf::make<GXMediaMenuView>();
        setView(menu);
    }
    std::string madeFor;
    pf::Ref<GXMediaMenuView> menu;
};

class SettingsMainMenuViewControllerTest : public settingstest::SettingsScreenTest {
protected:
    // The manager is shared, and with access control on a press steps through a different cycle of
    // modes. Clearing a PIN that is still set lets each test start without restrictions.
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        if (manager()->accessControlEnabled()) (void)manager()->setPin(std::nullopt);
    }
    void TearDown() override {
        // Registrations are kept by name beyond the test, so each name is cleared for both kinds
        // of screen, whichever kind a test registered.
        for (const char* name : {"ChannelMerchantSettings", "ChannelApplianceSettings", "SettingsAppViewController"}) {
            SettingsScreens::registerMerchantScreen(name, nullptr);
            SettingsScreens::registerApplianceScreen(name, nullptr);
        }
        // Lets go of the fixture's reference before the base class takes its environment down.
        screen = nullptr;
        settingstest::SettingsScreenTest::TearDown();
    }

    // The double is filled before the screen is made, so the first list the screen receives on
    // binding is already complete. Every appliance gets an icon under its key; those passed to
    // change() later get none.
    void show(std::initializer_list<Appliance> appliances) {
        for (const Appliance& a : appliances) {
            mainMenu.appliances.push_back(makeAppliance(a));
            mainMenu.icons["com.test." + a.name] = solidImage(8, 8);
        }
        screen = pf::make<SettingsMainMenuViewController>();
        open(screen);
    }
    void addChannel(const std::string& identifier, pf::Value bag) {
        bag.setObjectForKey(identifier, "merchant");
        mainMenu.merchants[identifier] = GXMerchant::initWithVendorBag(KRXVendorBag::vendorBagWithDictionary(bag));
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(mainMenu.merchants[identifier]);
    }

    static pf::Ref<GXParentalControlManager> manager() { return GXParentalControlManager::sharedInstance(); }
    // Sets the PIN before switching access control on, then confirms that the switch took effect,
    // since the modes a test expects depend on it.
    static void restrict() {
        ASSERT_TRUE(manager()->setPin("1234"));
        manager()->setAccessControlEnabled(true);
        ASSERT_TRUE(manager()->accessControlEnabled());
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // The screen orders its list itself, so a row is looked up by name rather than by its place in
    // show(). An unknown name fails the test but still returns 0, so the caller carries on with
    // the first row.
    int32_t rowOf(const std::string& name) {
        for (size_t i = 0; i < screen->appliances().size(); ++i)
            if (screen->appliances()[i]->name() == name) return int32_t(i);
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    // Asks the screen for the item directly instead of reading a row already on display, so the
    // text reflects the modes stored at the moment of the call, with no reload needed.
    pf::Ref<GXMenuItem> item(const std::string& name) {
        return pf::dynamicCast<GXMenuItem>(
            *screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(0, rowOf(name))));
    }
    void press(const std::string& name) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, rowOf(name)));
        // Settling here lets the selection land before the button goes down; settling again
        // afterwards lets an opened screen or a changed mode arrive before the test looks.
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    std::vector<std::string> names() {
        std::vector<std::string> listed;
        for (const auto& appliance : screen->appliances()) listed.push_back(appliance->name().value_or(""));
        return listed;
    }
    static std::string modeText(int32_t mode) { return SettingsUtilities::localizedStringForPCAccessMode(mode); }

    // Declared before screen because members are destroyed in reverse order: the screen unbinds
    // when it goes and needs the double to be there still.
    MainMenuDouble mainMenu;
    pf::Ref<SettingsMainMenuViewController> screen;
};

TEST_F(SettingsMainMenuViewControllerTest, ListsTheBoundAppliancesByNameWithoutTheBuiltInOnes) {
    show({{"banana", "banana"},
          {"Avocado", "avocado"},
          {"cherry", "cherry"},
          {"Settings", "", true, "SETTINGSAppliance"},
          {"Photos", "", true, "KRXPhotosAppliance", true},
          {"Movies", "", true}});
    // The order ignores case: comparing bytes would put "banana" and "cherry" after "Photos". The
    // appliance with the class SETTINGSAppliance is dropped, while Photos, with another class, and
    // Movies, with none, stay although they are primary too.
    EXPECT_EQ(names(), (std::vector<std::string>{"Avocado", "banana", "cherry", "Movies", "Photos"}));
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(), 0), 5);
    // Each listed appliance is cached once, in the order of the rows, and the dropped one is not
    // cached at all.
    EXPECT_EQ(mainMenu.cached, (std::vector<std::string>{"com.test.Avocado", "com.test.banana", "com.test.cherry",
                                                       "com.test.Movies", "com.test.Photos"}));
    EXPECT_EQ(screen->menuView()->title(), text("SETTINGSMainMenuName"));

    // No settling is needed, as change() calls the screen's handler directly. The two new
    // appliances have no icon in the double, so this also covers rows whose icon is null.
    mainMenu.change({makeAppliance({"durian", "durian"}), makeAppliance({"Elderberry", "elderberry"})});
    EXPECT_EQ(names(), (std::vector<std::string>{"durian", "Elderberry"}));
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(), 0), 2);
    EXPECT_EQ(item("durian")->text(), "durian");

    screen->menuView()->list()->reload();
    // Both the controller stack and the fixture hold the screen, so both must release it before it
    // can be destroyed and unbind.
    ui().stack()._removeAllControllersForTesting();
    screen = nullptr;
    ui().settle();
    EXPECT_TRUE(mainMenu.handlers.empty()) << "a screen that goes unbinds";
}

TEST_F(SettingsMainMenuViewControllerTest, SelectCyclesAPlainRowsModeAndAStoredAskReadsAsShownWhileOff) {
    show({{"banana", "banana"}});
    // Returns the mode stored after each press, so a whole cycle can be compared in one go.
    auto walk = [&](int presses) {
        std::vector<int32_t> walked;
        for (int i = 0; i < presses; ++i) {
            press("banana");
            walked.push_back(manager()->accessModeForMerchantIdentifier("banana"));
        }
        return walked;
    };
    EXPECT_FALSE(item("banana")->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    EXPECT_EQ(walk(2), (std::vector<int32_t>{1, 0})) << "restrictions off: show and hide";

    // Mode 2 is stored but shown as mode 0 while restrictions are off. The next press therefore
    // steps from 0 to 1, as it would have without the stored 2.
    manager()->setAccessModeForMerchantIdentifier(2, "banana");
    EXPECT_EQ(item("banana")->rightJustifiedText(), modeText(0));
    EXPECT_EQ(walk(1), (std::vector<int32_t>{1})) << "the stored ask counts as shown";

    // The walk above left 1 stored; going back to 0 gives the next one a known start. With
    // restrictions on, three presses give 2, 1 and 0, so the cycle closes.
    manager()->setAccessModeForMerchantIdentifier(0, "banana");
    restrict();
    EXPECT_EQ(walk(3), (std::vector<int32_t>{2, 1, 0})) << "restrictions on: show, ask, hide";
    manager()->setAccessModeForMerchantIdentifier(2, "banana");
    EXPECT_EQ(item("banana")->rightJustifiedText(), modeText(2));
}

TEST_F(SettingsMainMenuViewControllerTest, TrailersAreAMoviesCategoryAndInternetRadioAlsoLimitsItsMediaTypes) {
    show({{"Trailers", "movie-trailers"}, {"Radio", "internet-radio-stations"}});
    press("Trailers");
    // The press takes the mode from 0 to 1 under the movies appliance, with the channel's
    // identifier as the category. The same category under the internet appliance has to stay at 0.
    EXPECT_EQ(manager()->accessModeForApplianceCategoryIdentifier(kSettingsMoviesApplianceIdentifier,
                                                                  "movie-trailers"),
              1);
    EXPECT_EQ(manager()->accessModeForApplianceCategoryIdentifier(kSettingsInternetApplianceIdentifier,
                                                                  "movie-trailers"),
              0)
        << "not stored as a channel";
    EXPECT_EQ(item("Trailers")->rightJustifiedText(), modeText(1));

    press("Radio");
    EXPECT_EQ(manager()->accessModeForMerchantIdentifier("internet-radio-stations"), 1);
    // Hiding the radio channel reaches both media types: each gets a threshold of -1 and reads as
    // mode 1 even at rank 0. The second press further down brings the mode back to 0, so the limit
    // is lifted along with the channel's.
    for (const auto& type : {GXMediaType::internetRadioStation(), GXMediaType::syncedInternetRadioStation()}) {
        EXPECT_EQ(manager()->thresholdForMediaTypeWithRatingSystemID(*type, 1), -1) << type->typeString();
        EXPECT_EQ(manager()->accessModeForMediaTypeWithRatingSystemIDWithRank(*type, 1, 0), 1) << type->typeString();
    }
    press("Radio");
    EXPECT_EQ(manager()->accessModeForMediaTypeWithRatingSystemIDWithRank(*GXMediaType::internetRadioStation(), 1, 0),
              0);
}

TEST_F(SettingsMainMenuViewControllerTest, ChannelsWithSettingsOfTheirOwnOpenThemAndLeaveTheModeAlone) {
    // The factory is found by the class name in a channel's bag. Each factory puts its kind and
    // the identifier into madeFor, so the test can tell which one ran and for what.
    SettingsScreens::registerMerchantScreen("ChannelMerchantSettings", [](const pf::Ref<GXMerchant>& merchant) {
        return pf::Ref<GXController>(pf::make<ChannelSettings>("merchant " + merchant->identifier().value_or("")));
    });
    SettingsScreens::registerApplianceScreen("ChannelApplianceSettings", [](const pf::Ref<GXApplianceInfo>& info) {
        return pf::Ref<GXController>(pf::make<ChannelSettings>("appliance " + info->key()));
    });
    addChannel("fotorill", pf::Value::dictionary({{"menu-title", "Fotorill"}}));
    addChannel("owned", pf::Value::dictionary({{"DVSettingsControllerClassName", "ChannelMerchantSettings"}}));
    // No factory is registered under this name, so the row has an arrow but a press leaves the
    // screen on top.
    addChannel("unmade", pf::Value::dictionary({{"DVSettingsControllerClassName", "NobodysSettings"}}));
    show({{"Fotorill", "fotorill"},
          {"Owned", "owned"},
          {"Unmade", "unmade"},
          {"Private", "private", false, nullptr, true, "ChannelApplianceSettings"}});

    struct Case {
        const char* row;
        // For the Fotorill row this is compared with the channel category, for the others with
        // madeFor.
        const char* opens;  // null: a screen that cannot be made, so nothing opens
    } cases[] = {{"Fotorill", "fotorill"},
                 {"Owned", "merchant owned"},
                 {"Private", "appliance com.test.Private"},
                 {"Unmade", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Read before the press, while the screen is known to be on top; a row that opens
        // something must leave the mode under this identifier at 0.
        const std::string merchant = screen->appliances()[size_t(rowOf(c.row))]->merchantIdentifier().value_or("");
        EXPECT_TRUE(item(c.row)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
        press(c.row);
        EXPECT_EQ(manager()->accessModeForMerchantIdentifier(merchant), 0) << "a settings row never cycles";
        if (!c.opens) {
            EXPECT_EQ(top(), screen.get());
            continue;
        }
        ASSERT_NE(top(), screen.get());
        // The Fotorill row opens a controller of its own that needs no registration here, so the
        // type on top decides which checks apply.
        if (auto* fotorill = dynamic_cast<SettingsParentalFotorillController*>(top())) {
            EXPECT_EQ(fotorill->channelCategory(), c.opens);
        } else {
            auto* opened = dynamic_cast<ChannelSettings*>(top());
            ASSERT_TRUE(opened);
            EXPECT_EQ(opened->madeFor, c.opens);
            auto* preview = dynamic_cast<SettingsPreviewView*>(opened->menu->preview());
            ASSERT_TRUE(preview) << "the channel's screen previews its icon";
            // Compares pointers: the preview has to show the very image the double handed out for
            // this row's key.
            EXPECT_EQ(preview->image()->image(), mainMenu.icons["com.test." + std::string(c.row)].get());
        }
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        // The next row can only be pressed from this screen, so a failed return ends the test
        // here.
        ASSERT_EQ(top(), screen.get());
    }

    // Without a class of its own, a channel with onboarding opens the generic channel settings.
    SettingsScreens::registerMerchantScreen("SettingsAppViewController", [](const pf::Ref<GXMerchant>& merchant) {
        return pf::Ref<GXController>(pf::make<ChannelSettings>("generic " + merchant->identifier().value_or("")));
    });
    screen->menuView()->list()->reload();
    EXPECT_TRUE(item("Unmade")->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    // The bag still names a class that has no factory. The same row that opened nothing in the
    // loop now reaches the factory registered as SettingsAppViewController, which shows that this
    // name is tried as a fallback.
    press("Unmade");
    auto* generic = dynamic_cast<ChannelSettings*>(top());
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->madeFor, "generic unmade");
    ui().press(kGXRemoteMenuButton);
    ui().settle();
}

TEST_F(SettingsMainMenuViewControllerTest, AnApplianceWhoseChannelIsGoneKeepsItsArrowAndOpensNothing) {
    // The generic settings screen the program registers makes nothing without the channel.
    SettingsAppViewController::registerScreen();
    // No channel was added, so the double returns null for "gone". The appliance has a privacy
    // entry but names no settings class.
    show({{"Orphan", "gone", false, nullptr, true}});
    EXPECT_TRUE(item("Orphan")->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    press("Orphan");
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(manager()->accessModeForMerchantIdentifier("gone"), 0);
}

TEST_F(SettingsMainMenuViewControllerTest, FocusPreviewsTheAppliancesIcon) {
    show({{"banana", "banana"}, {"cherry", "cherry"}});
    // The names sort to banana in row 0 and cherry in row 1, so focus goes to the second row and
    // then back. The preview has to change on the way back too, not just on the first move.
    for (const char* name : {"cherry", "banana"}) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, rowOf(name)));
        ui().settle();
        EXPECT_EQ(screen->preview()->image()->image(), mainMenu.icons[std::string("com.test.") + name].get()) << name;
    }
}


TEST_F(SettingsMainMenuViewControllerTest, TheFotorillRowWithoutItsChannelKeepsTheModesUnderTheChannelsCategories) {
    // addChannel() is not called, so the double has no merchant to offer and the categories have
    // to come from the appliance's own merchant identifier.
    show({{"Fotorill", "fotorill"}});
    press("Fotorill");
    auto* fotorill = dynamic_cast<SettingsParentalFotorillController*>(top());
    ASSERT_TRUE(fotorill);
    EXPECT_EQ(fotorill->channelCategory(), "fotorill");
    EXPECT_EQ(fotorill->invitationCategory(), "fotorill.invitation");
    // Each row is pressed once, which takes its mode from 0 to 1. The rows are taken from the
    // bottom up, and both modes are read after the loop, so the second press must not disturb what
    // the first one stored.
    for (int32_t row : {1, 0}) {  // invitations, then the channel
        fotorill->menuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    auto stored = [](const char* category) {
        return GXParentalControlManager::sharedInstance()->accessModeForApplianceCategoryIdentifier(
            kSettingsInternetApplianceIdentifier, category);
    };
    EXPECT_EQ(stored("fotorill.invitation"), 1);
    EXPECT_EQ(stored("fotorill"), 1);
    // Had the identifier been lost, the two modes would have been stored under "" and
    // ".invitation" instead, so both of those must still read 0.
    EXPECT_EQ(stored(""), 0);
    EXPECT_EQ(stored(".invitation"), 0);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
}

}  // namespace
