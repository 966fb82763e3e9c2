// The Computers appliance as the program ships it (its descriptor from the built bundle) on the
// real main menu, over a Lanshare manager double listing the libraries, with the root screen.
#include "apps/computers/COMPUTERSAppliance.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/NetworkUtilities.h"
#include "apps/computers/COMPUTERSApplianceController.h"
#include "apps/computers/COMPUTERSTopShelfController.h"
#include "apps/computers/ComputersBrowsersInterface.h"
#include "apps/computers/ComputersController.h"
#include "sharing/library/KRXLanshareAccountCreationController.h"
#include "tests/apps/computers/ComputersTestSupport.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Stands in for the manager behind KRXLNSManagerInterface. Its answers come from plain fields that
// a test may change at any time, so the appliance sees the new values the next time it asks.
// Changing a field announces nothing; a test that wants a reload posts the notification or changes
// a server's status itself.
class FakeLanshare final : public KRXLNSManagerInterface {
public:
    std::optional<std::string> lnsGroupID() override { return "G1"; }
    void cleanUpOrEnableLanshareState() override {}
    bool connectToServer(KRXDataServer*) override { return false; }
    // The type mask is ignored, so a photo application put in servers is returned along with the
    // libraries.
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t) override { return servers; }
    int32_t sharingState() override { return state; }
    std::optional<std::string> lnsAccountName() override { return account; }

    // The order matters: the appliance's categories and the root's rows follow it.
    std::vector<pf::Ref<KRXDataServer>> servers;
    // The tests that list libraries leave this at 2; those for the empty root and the account
    // screen set 0, 1 or 3 to choose what is shown instead.
    int32_t state = 2;
    std::optional<std::string> account = "ann@example.com";
};

// Records what the photo browser was asked for; the library browsers are not there.
class RecordingBrowsers final : public computerstest::NoBrowsers {
public:
    // Both vectors grow by one entry per call, so the same index in each describes the same
    // request. The returned screen is only a named placeholder, which lets callers check for
    // non-null.
    pf::Ref<GXController> photoQueryControllerWithModeDataServerID(int32_t mode, const pf::Value& serverID) override {
        photoModes.push_back(mode);
        photoServerIDs.push_back(serverID);
        return pf::make<vtest::ApplianceScreen>("photos");
    }
    std::vector<int32_t> photoModes;
    std::vector<pf::Value> photoServerIDs;
};

// Takes the database ID before the machine ID, the order in which the key prints them, while
// KRXLNSDataServerID takes the machine first. Keys are decimal: database 7 on machine 0x1234 gives
// "7-4660". Type 2 is what the tests use for a library and 8 for a photo application.
pf::Ref<KRXDataServer> library(const std::string& name, uint64_t databaseID, uint64_t machineID, uint32_t type = 2) {
    auto server = pf::make<KRXDataServer>(name, pf::Value(pf::make<KRXLNSDataServerID>(machineID, databaseID, name)), type);
    server->setServerStatus(kKRXDataServerStatusAvailable);
    return server;
}

class COMPUTERSApplianceTest : public vtest::MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        // The shared pointers are raw and refer to members of this fixture, so they must be in
        // place before startMenu() creates an appliance that asks for them.
        KRXLNSManagerInterface::setShared(&lanshare);
        ComputersBrowsersInterface::setShared(&browsers);
    }
    void TearDown() override {
        // The doubles die with the fixture, just after this method, so the shared pointers are
        // cleared first and nothing can reach them later.
        KRXLNSManagerInterface::setShared(nullptr);
        ComputersBrowsersInterface::setShared(nullptr);
        MainMenuTest::TearDown();
        // The appliance made the one shelf; the next test's appliance makes its own.
        COMPUTERSTopShelfController::setSingleton(nullptr);
    }

    // Called by each test after it has set up the libraries it wants present at launch. The
    // descriptor is laid out and the class registered before the menu starts, because the menu
    // needs both to create the appliance.
    void startMenu() {
        layBuiltinAppliances();
        COMPUTERSAppliance::registerApplianceClass();
        MainMenuTest::start(false);
    }

    // Looks the appliance up by its type among those the menu loaded. The pointer is borrowed from
    // the menu, and null means that Computers was not loaded.
    COMPUTERSAppliance* appliance() {
        for (const auto& object : menu->topShelfAppliances())
            if (auto* computers = dynamic_cast<COMPUTERSAppliance*>(object.object().get())) return computers;
        return nullptr;
    }

    GXController* top() { return ui().stack().peekController(); }
    // "content <key>" for a library's content menu, else the screen's name.
    std::string topName() { return nameOf(top()); }
    // Content menus are told apart by the key of their server ID, so two libraries give different
    // names. A controller of some other type, or a null one, gives an empty string.
    static std::string nameOf(GXController* controller) {
        if (auto* content = dynamic_cast<ComputersController*>(controller))
            return "content " + COMPUTERSAppliance::keyForServerID(content->serverID()).value_or("?");
        auto* screen = dynamic_cast<vtest::ApplianceScreen*>(controller);
        return screen ? screen->name : "";
    }

    // The root screen pushed as the main menu pushes it when Computers is chosen.
    COMPUTERSApplianceController* openRoot() {
        // The local reference ends with this method; afterwards the stack keeps the screen alive,
        // so the returned pointer is good only while the screen is still on the stack. Settling
        // may already have put another screen above it, as happens with a single library.
        pf::Ref<GXController> root = appliance()->applianceController();
        auto* controller = dynamic_cast<COMPUTERSApplianceController*>(root.get());
        ui().stack().pushController(root);
        ui().settle();
        return controller;
    }

    // Posts the change as the services would, with the server in the user info, and lets the menu
    // react. Set lanshare.servers first, since a reload reads the list from there.
    void announce(const pf::Ref<KRXDataServer>& server) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXDataServersChangedNotification, nullptr, pf::Value::dictionary({{kKRXDataServersChangedServer, server}}));
        ui().settle();
    }

    // Gives null when the visible row is not a GXMenuItem, so callers that could meet one check
    // before reading the text.
    static GXMenuItem* row(COMPUTERSApplianceController& root, int32_t at) {
        return dynamic_cast<GXMenuItem*>(root.menuView()->list()->visibleRowAtIndexPath(*pf::IndexPath::make(0, at)));
    }

    FakeLanshare lanshare;
    RecordingBrowsers browsers;
};

TEST_F(COMPUTERSApplianceTest, TwoLibrariesAreListedWithArrowsAndChoosingOneOpensItsContentMenu) {
    lanshare.servers = {library("Den Library", 7, 0x1234), library("Attic", 8, 0x99)};
    startMenu();
    ASSERT_NE(appliance(), nullptr);
    auto categories = appliance()->applianceCategories();
    ASSERT_EQ(categories.size(), 2u);
    // 0x1234 is 4660 and 0x99 is 153, so the identifiers are the database ID, a dash and the
    // machine ID in decimal.
    EXPECT_EQ(categories[0]->identifier(), "7-4660");
    EXPECT_EQ(categories[1]->identifier(), "8-153");

    auto* root = openRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->menuView(), nullptr);
    EXPECT_EQ(root->menuView()->title(), "Computers");
    EXPECT_EQ(root->menuView()->list()->identifier(), appliance()->applianceInfo()->key());
    for (int32_t at : {0, 1}) {
        GXMenuItem* item = row(*root, at);
        ASSERT_NE(item, nullptr) << at;
        EXPECT_EQ(item->text(), at == 0 ? "Den Library" : "Attic");
        EXPECT_EQ(item->accessories().count(kGXMenuItemAccessoryMenuArrow), 1u);
        EXPECT_EQ(root->listItemIDForIndexPath(*root->menuView()->list(), *pf::IndexPath::make(0, at)),
                  at == 0 ? "7-4660" : "8-153");
    }

    // Row 1 is chosen rather than row 0, so that a root which opened its first library regardless
    // of the selection would fail here.
    root->menuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, 1));
    ui().settle();
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(topName(), "content 8-153");
}

TEST_F(COMPUTERSApplianceTest, TheOnlyLibraryOpensAtOnceAndMenuFromItReachesTheMainMenu) {
    lanshare.servers = {library("Den Library", 7, 0x1234)};
    startMenu();
    auto* root = openRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(topName(), "content 7-4660");
    // With a single library the root passes straight on to the content menu and builds no list of
    // its own, though it stays beneath on the stack.
    EXPECT_EQ(root->menuView(), nullptr);

    ui().press(kGXRemoteMenuButton);
    ui().settle();
    // The root does not leave in the same turn in which it is uncovered, so the clock has to move
    // on before the main menu is back on top.
    ui().advance(0.2);
    ui().settle();
    EXPECT_EQ(top(), menu.get()) << "the root screen left once exhumed";
}

TEST_F(COMPUTERSApplianceTest, ANewLibraryKeepsTheSelectionAndLosingTheSelectedOneSelectsRowZero) {
    auto den = library("Den Library", 7, 0x1234);
    auto attic = library("Attic", 8, 0x99);
    lanshare.servers = {den, attic};
    startMenu();
    auto* root = openRoot();
    ASSERT_NE(root, nullptr);
    GXListView* list = root->menuView()->list();
    // Attic, at row 1, is selected so that inserting a library above it and later removing it both
    // have a visible effect on the selection.
    list->selectRowAtIndexPath(*pf::IndexPath::make(0, 1));
    ui().settle();

    auto study = library("Study", 9, 0x5);
    // The new library goes in front, moving Attic from row 1 to row 2. A list that kept the row
    // number instead of the item would end up on Den Library.
    lanshare.servers = {study, den, attic};
    announce(study);
    ASSERT_EQ(root->menuView()->list(), list) << "the same list, reloaded";
    EXPECT_EQ(list->selection(), 2) << "Attic stays selected";
    EXPECT_EQ(row(*root, 0)->text(), "Study");

    // The list is shortened before the status changes, because the reload set off by the status
    // change reads it. Attic was the selected row, so the selection falls back to 0.
    lanshare.servers = {study, den};
    // A server that is gone (status 0) announces no reload; its state change does.
    attic->setServerStatus(0);
    ui().settle();
    EXPECT_EQ(list->selection(), 0);
    EXPECT_EQ(appliance()->applianceCategories().size(), 2u);

    // A photo application's own announcement reloads nothing.
    lanshare.servers = {study, den, library("Photos", 10, 0x6, 8)};
    announce(lanshare.servers.back());
    EXPECT_EQ(appliance()->applianceCategories().size(), 2u);
}

TEST_F(COMPUTERSApplianceTest, WithNothingToListTheRootShowsWhy) {
    struct Case {
        int32_t state;
        bool network;
        std::string title;
        std::string secondary;
    };
    // The first case has a network but no libraries, and its text includes the account name from
    // the double. The second has neither, and the network message is shown without mentioning the
    // account.
    const Case cases[] = {
        {3, true, "No shared libraries were found.",
         "Turn on Lanshare on your computers with the account “ann@example.com”, and make sure they are on the same network."},
        {0, false, "You are not connected to a network.", "Check your network settings and try again."},
    };
    startMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        lanshare.state = c.state;
        pf::NetworkUtilities::setAvailabilityForTesting(c.network, c.network);
        ui().settle();
        EXPECT_EQ(appliance()->applianceCategories().empty(), true);
        auto* root = openRoot();
        ASSERT_NE(root, nullptr);
        auto* alert = dynamic_cast<GXAlertControl*>(root->view());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->secondaryText(), c.secondary);
        // The root is popped so that the next case builds a new one from the changed state,
        // instead of stacking it on the old screen.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(COMPUTERSApplianceTest, IdentifiersOpenTheirScreens) {
    auto photos = library("Photos", 10, 0x6, 8);
    lanshare.servers = {library("Den Library", 7, 0x1234), photos};
    startMenu();
    COMPUTERSAppliance* computers = appliance();
    ASSERT_NE(computers, nullptr);
    EXPECT_NE(dynamic_cast<KRXLanshareAccountCreationController*>(
                  computers->controllerForIdentifierArgs("add-lanshare-account", pf::Value()).get()),
              nullptr);
    EXPECT_NE(computers->controllerForIdentifierArgs("photos-screen-saver", pf::Value::array()), nullptr);
    EXPECT_NE(computers->controllerForIdentifierArgs("10-6", pf::Value()), nullptr);
    // The screen saver asks for mode 1 with a null server ID, and the photo application's key for
    // mode 0 with its own ID. The two requests come in the order of the calls above.
    ASSERT_EQ(browsers.photoModes, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(browsers.photoServerIDs[0].isNull());
    EXPECT_EQ(COMPUTERSAppliance::keyForServerID(browsers.photoServerIDs[1]), "10-6");
    EXPECT_EQ(nameOf(computers->controllerForIdentifierArgs("7-4660", pf::Value()).get()), "content 7-4660");
    // An identifier that is neither a known name nor a library's key gives no controller.
    EXPECT_EQ(computers->controllerForIdentifierArgs("settings-general", pf::Value()), nullptr);
    // A library no longer shared still opens its screen, which says it cannot be reached.
    pf::Ref<GXController> gone = computers->controllerForIdentifierArgs("1-1", pf::Value());
    ASSERT_EQ(nameOf(gone.get()), "content 1-1");
    // The screen is pushed and settled before its view is read, since the alert is what it shows
    // once it is on the stack and finds no library.
    ui().pushController(gone);
    ui().settle();
    auto* screen = dynamic_cast<ComputersController*>(gone.get());
    auto* alert = screen ? dynamic_cast<GXAlertControl*>(screen->view()) : nullptr;
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->secondaryText(), GXLocalizedString("LanshareFailedToConnectDesc"));
    // Guards the comparison above, which would also hold if the string were missing and both sides
    // were empty.
    EXPECT_FALSE(alert->secondaryText().empty());
    ui().stack().popController();
    ui().settle();
}

TEST_F(COMPUTERSApplianceTest, LanshareNeverSetUpOpensTheAccountScreenAndTheRootLeavesAfter) {
    lanshare.state = 1;
    lanshare.account = std::nullopt;
    startMenu();
    // The account screen confirms in a modal alert; the user answers it.
    bool asked = false;
    // Has to be registered before openRoot(), because the alert comes up while the root settles.
    // The flag is checked afterwards, so the test fails if no such alert was posted.
    onceModal([&] {
        asked = GXDialog::isDialogPostedWithIdentifier(KRXLanshareModalIdentifier);
        EXPECT_EQ(ui().focusedControl()->accessibilityLabel(), "OK");
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    auto* root = openRoot();
    ASSERT_NE(root, nullptr);
    ui().settle();
    EXPECT_TRUE(asked);
    ui().advance(0.2);
    ui().settle();
    EXPECT_EQ(top(), menu.get()) << "back from the account screen with Lanshare still off";
}

}  // namespace
