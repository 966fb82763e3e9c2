/*
 * Exercises the settings screens for Lanshare: the row that turns it on or off, the service screen
 * with its three tests, and the browser that runs them. Accounts and the group preference are real
 * shared state, so the fixtures and the looped cases undo what they set. Computers come from a
 * scripted DNS-SD network, whose answers can be delayed or withdrawn, or in one fixture from a
 * private Avahi daemon. A browsing test publishes computers, signs in if needed, opens the browser
 * and then reads its rows, its count of pending resolutions and its spinner.
 */
#include "apps/settings/SettingsComputersController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/KRXLanshareEnablingInterface.h"
#include "accounts/VQLumoraLanshareAuthenticationManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "apps/settings/SettingsComputersDiagnosticsBrowserController.h"
#include "apps/settings/SettingsComputersDiagnosticsController.h"
#include "apps/settings/SettingsComputersDiagnosticsView.h"
#include "sharing/library/KRXLNSManager.h"
#include "sharing/library/KRXLanshareAccountCreationController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/support/LibraryClients.h"
#include "tests/support/dnssd/FakeDNSSD.h"
#include "tests/support/dnssd/PrivateAvahiDaemon.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

namespace {

using settingstest::SettingsScreenTest;
// The group stored at sign-in. The scripted and published computers name theirs in a TXT entry, so
// "hG=G-1" marks a member and "hG=G-2" a stranger.
constexpr const char* kGroup = "G-1";

// The Lanshare screens over the real Lanshare manager, a Lanshare account kept by the account
// manager and a scripted DNS-SD network (unless a fixture brings a real one).
class SettingsComputersControllerTest : public SettingsScreenTest {
protected:
    // Without the scripted network the pointer stays null, so a fixture that passes false must not
    // call dnssd().
    explicit SettingsComputersControllerTest(bool scripted = true) {
        if (scripted) _scripted = std::make_unique<vtest::FakeDNSSD>();
    }
    void SetUp() override {
        SettingsScreenTest::SetUp();
        accounts = pf::make<VQLumoraLanshareAuthenticationManager>();
        GXAuthenticationManager::registerManager(accounts);
    }
    // The screen is released before the account it shows, and the account is removed while its
    // manager is still registered. The group preference is cleared because it would otherwise
    // outlast the test and make the next one start with a group.
    void TearDown() override {
        screen = nullptr;
        if (account) GXAccountManager::sharedInstance()->removeAccount(account.get());
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kKRXLanshareGroupIDPreference);
        GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::lanshare().get());
        SettingsScreenTest::TearDown();
    }

    // Without a group the account exists but is not ready, the state in which the Lanshare row
    // still offers to connect and shows a spinner.
    void signIn(bool withGroup) {
        account = pf::make<GXAccount>("alice");
        account->setType(GXAccountType::lanshare());
        account->markAccountOptionsAsSet();
        GXAccountManager::sharedInstance()->manageAccount(account.get());
        GXAccountManager::sharedInstance()->markAsPreferredAccount(account.get());
        if (withGroup) sharedDorvanePreferences()->setObjectForKey(pf::Value(std::string(kGroup)), kKRXLanshareGroupIDPreference);
    }
    // The preference is written for false as well as true, so a case without diagnostics does not
    // inherit the setting of the one before it. It is in place before the screen is built.
    void openScreen(bool diagnostics) {
        sharedDorvanePreferences()->setBoolForKey(diagnostics, "LNSDiagnosticsEnabled");
        screen = pf::make<SettingsComputersController>();
        open(screen);
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Lets pending work finish and then reads the row on display. The result is null when the row
    // is not visible or is not a menu item, so callers check it or count on it being shown.
    GXMenuItem* shownRow(int32_t row) {
        ui().runUntilIdle();
        return dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, row)));
    }
    // Focus and key press are settled separately, so the press reaches the row only once the list
    // has finished moving to it.
    void selectRow(int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }

    vtest::FakeDNSSD& dnssd() { return *_scripted; }

    std::unique_ptr<vtest::FakeDNSSD> _scripted;
    pf::Ref<GXAuthenticationManager> accounts;
    pf::Ref<GXAccount> account;
    pf::Ref<SettingsComputersController> screen;
};

TEST_F(SettingsComputersControllerTest, TheLanshareRowFollowsTheAccountAndTheGroup) {
    struct Case {
        const char* name;
        bool diagnostics;
        bool account;
        bool group;
        int32_t rows;
        const char* text;
        bool spinner;
    };
    // The diagnostics setting alone adds the second row. The text turns to TurnOffLanshare only
    // with both an account and a group; an account still waiting for its group keeps the connect
    // text and gains the spinner.
    const Case cases[] = {
        {"off, no diagnostics", false, false, false, 1, "ConnectToLanshare", false},
        {"on, with diagnostics", true, true, true, 2, "TurnOffLanshare", false},
        {"account waiting for its group", false, true, false, 1, "ConnectToLanshare", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openScreen(c.diagnostics);
        // The account is made after the screen, as a sign-in in progress makes it.
        if (c.account) signIn(c.group);
        // Posted in every case, even where no account was made, so that all of them go through the
        // same refresh before the rows are read.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(LNSAccountsChangedNotification, nullptr);
        ASSERT_EQ(screen->listNumberOfRowsInSection(list(), 0), c.rows);
        GXMenuItem* row = shownRow(0);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(), GXLocalizedString(c.text));
        EXPECT_EQ(row->accessories().count(kGXMenuItemAccessorySpinner), c.spinner ? 1u : 0u);
        if (c.account && !c.group) {
            // The account creation asks for the sign-in at once; Menu leaves it. Watched from the
            // modal loop, not as a block that queues itself again: the row's spinner keeps the
            // settles before the press stepping to their limit, and such a block went round the
            // main loop at every turn of each of their steps (minutes of a loaded machine).
            bool creating = false;
            // The condition is true at once, so the action runs as soon as there is a modal loop
            // to run it. It notes whether the top screen is something other than the option
            // dialog, then leaves by Menu so that selectRow() can return.
            onceModalWhen([] { return true; }, [&] {
                creating = !dynamic_cast<GXOptionDialog*>(top());
                ui().press(kGXRemoteMenuButton);
            });
            selectRow(SettingsComputersController::kLanshareRow);
            EXPECT_TRUE(creating) << "without a group the account is made again, not turned off";
            EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(SettingsComputersController::kInspectDialogTag));
        }
        // The cases share one fixture, so screen, account and group are all cleared before the
        // next one; a group left behind would change its row.
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        if (account) GXAccountManager::sharedInstance()->removeAccount(account.get());
        account = nullptr;
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kKRXLanshareGroupIDPreference);
    }
}

TEST_F(SettingsComputersControllerTest, TheTurnOffDialogKeepsLanshareOnCancelAndTurnsItOff) {
    signIn(true);
    openScreen(false);
    // Set up after the sign-in and the opening of the screen, so it records only what the dialog
    // causes: no post after Cancel and one after turning off.
    setuptest::PostRecorder changes(LNSAccountsChangedNotification);

    selectRow(SettingsComputersController::kLanshareRow);
    auto* dialog = dynamic_cast<GXOptionDialog*>(top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tagString(), SettingsComputersController::kInspectDialogTag);
    ui().press(kGXRemoteSelectButton);  // "Cancel", the default
    ui().settle();
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(KRXLNSManager::sharedInstance()->lnsGroupID(), std::optional<std::string>(kGroup));
    EXPECT_TRUE(changes.posts().empty());

    selectRow(SettingsComputersController::kLanshareRow);
    // Cancel has the focus when the dialog opens, so one step down reaches the action that turns
    // Lanshare off.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ui().press(kGXRemoteSelectButton);  // "TurnOffAction"
    ui().settle();
    EXPECT_EQ(top(), screen.get());
    EXPECT_FALSE(KRXLNSManager::sharedInstance()->lnsGroupID());
    EXPECT_FALSE(KRXLNSManager::sharedInstance()->lnsAccount()) << "the account is removed";
    EXPECT_EQ(changes.posts().size(), 1u);
    EXPECT_EQ(shownRow(0)->text(), GXLocalizedString("ConnectToLanshare"));
}

TEST_F(SettingsComputersControllerTest, TheServiceScreenOffersThreeTestsAndShowsTheIdentity) {
    struct Case {
        const char* name;
        bool lanshareOn;
        std::string groupRow;
        std::string accountValue;
    };
    // With Lanshare off the group row is present but blank, while the account row says in words
    // that it is not on.
    const Case cases[] = {
        {"Lanshare on", true, kGroup, "alice"},
        {"Lanshare off", false, "", SettingsLocalizedString("WQUComputersDiagnosticsInfoAccountNotOn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lanshareOn) signIn(true);
        auto diagnostics = pf::make<SettingsComputersDiagnosticsController>();
        open(diagnostics);
        GXListView& rows = *diagnostics->menuView()->list();
        ASSERT_EQ(diagnostics->numberOfSectionsInList(rows), 2);
        // Asks the controller for the item rather than the list, so a row can be checked without
        // being scrolled into view.
        auto row = [&](int32_t section, int32_t index) {
            return pf::dynamicCast<GXMenuItem>(
                *diagnostics->listMenuItemForRowAtIndexPath(rows, *pf::IndexPath::make(section, index)));
        };
        EXPECT_EQ(row(0, 1)->text(), SettingsLocalizedString("WQUComputersDiagnosticsBrowseSpecific"));
        EXPECT_EQ(row(1, 1)->text(), c.groupRow);
        EXPECT_EQ(row(1, 2)->rightJustifiedText(), c.accountValue);

        // The third row of the first section opens the state test, which shows states and must not
        // be searching the network.
        rows.selectRowAtIndexPath(*pf::IndexPath::make(0, 2));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        auto* test = dynamic_cast<SettingsComputersDiagnosticsBrowserController*>(top());
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->state(), SettingsComputersDiagnosticsBrowserController::kShowStates);
        EXPECT_FALSE(test->isSearching());
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        if (account) GXAccountManager::sharedInstance()->removeAccount(account.get());
        account = nullptr;
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kKRXLanshareGroupIDPreference);
    }
}

// The tests of the service screen over the scripted network.
class SettingsComputersDiagnosticsBrowserControllerTest : public SettingsComputersControllerTest {
protected:
    // Passes the choice of network on, so that the Avahi fixture can share these helpers without a
    // scripted network being made.
    explicit SettingsComputersDiagnosticsBrowserControllerTest(bool scripted = true)
        : SettingsComputersControllerTest(scripted) {}
    // Builds the DNS-SD TXT format, in which a length byte precedes each entry: "hG=G-1" becomes 6
    // followed by its six characters. An entry must fit in 255 bytes for its length to be right.
    // No entries give a single zero byte, as a TXT record may not be empty.
    static std::vector<uint8_t> txt(const std::vector<std::string>& entries) {
        std::vector<uint8_t> bytes;
        for (const auto& entry : entries) {
            bytes.push_back(uint8_t(entry.size()));
            bytes.insert(bytes.end(), entry.begin(), entry.end());
        }
        if (bytes.empty()) bytes.push_back(0);
        return bytes;
    }
    // Each interface index adds one IPv4 sighting, so {4, 7} makes the same computer appear twice.
    // Host, port and address are the same for all, which leaves the name and the TXT entries to
    // tell computers apart.
    static vtest::FakeDNSSD::Instance computer(const std::string& name, std::vector<std::string> entries,
                                               std::vector<uint32_t> interfaces = {4}) {
        vtest::FakeDNSSD::Instance instance;
        instance.name = name;
        instance.type = "_lanshare._tcp";
        for (uint32_t index : interfaces) instance.sightings.push_back({index, vtest::FakeDNSSD::Family::IPv4});
        instance.host = "computer.local.";
        instance.port = 3689;
        instance.txt = txt(entries);
        instance.ipv4 = {10, 77, 0, 9};
        return instance;
    }
    // Keeps the browser in the fixture as well as returning it, because spinning() reads it from
    // there and needs a test to have been run first.
    pf::Ref<SettingsComputersDiagnosticsBrowserController> runTest(SettingsComputersDiagnosticsBrowserController::State state) {
        browser = SettingsComputersDiagnosticsBrowserController::initWithDiagnosticState(state);
        open(browser);
        ui().runUntilIdle();
        return browser;
    }
    bool spinning() { return !browser->diagnosticsBrowserView()->progressSpinner()->isHidden(); }

    pf::Ref<SettingsComputersDiagnosticsBrowserController> browser;
};

TEST_F(SettingsComputersDiagnosticsBrowserControllerTest, BrowsingAllListsEveryServiceObject) {
    // Seen on two interfaces, Den takes two of the four expected rows.
    dnssd().addRemote(computer("Den", {"hG=G-1"}, {4, 7}));
    dnssd().addRemote(computer("Attic", {"hG=G-2"}));
    dnssd().addRemote(computer("Shed", {}));
    runTest(SettingsComputersDiagnosticsBrowserController::kBrowseAll);
    auto rows = browser->rowTexts();
    // Sorted because the rows are compared as a set with repeats; the order in which finds arrive
    // is not under test.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Attic", "Den", "Den", "Shed"})) << "Lanshare off lists them all";
    EXPECT_FALSE(spinning());

    // Withdraws the sighting on interface 7 only. The one on interface 4 remains, so a browser
    // that removed rows by name alone would fail here.
    dnssd().removeRemoteSighting("Den", "_lanshare._tcp", {7, vtest::FakeDNSSD::Family::IPv4});
    ui().runUntilIdle();
    rows = browser->rowTexts();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Den"), 1) << "only that interface's row goes";
}

TEST_F(SettingsComputersDiagnosticsBrowserControllerTest, BrowsingTheGroupListsOnlyItsComputers) {
    struct Case {
        const char* name;
        bool lanshareOn;
        std::vector<std::string> listed;
    };
    // Only Den carries the group of the signed-in account. Without an account there is no group to
    // match, and the list must stay empty rather than show everything, unlike browsing all.
    const Case cases[] = {{"Lanshare on", true, {"Den"}}, {"Lanshare off", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dnssd().addRemote(computer("Den", {"hG=G-1"}));
        dnssd().addRemote(computer("Attic", {"hG=G-2"}));
        // Has a TXT record but no group entry in it, so it must be turned down just like a
        // computer of another group.
        dnssd().addRemote(computer("Shed", {"other=1"}));
        if (c.lanshareOn) signIn(true);
        runTest(SettingsComputersDiagnosticsBrowserController::kBrowseGroup);
        // Gives the resolutions time to be answered, since a computer is judged by its TXT record
        // and not by its name.
        ui().advance(1);
        EXPECT_EQ(browser->rowTexts(), c.listed);
        EXPECT_EQ(browser->resolvingCount(), 0u);
        EXPECT_FALSE(spinning());
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        browser = nullptr;
        // The next case publishes the same three names again, so the network is emptied first.
        for (const char* name : {"Den", "Attic", "Shed"}) dnssd().removeRemote(name, "_lanshare._tcp");
        if (account) GXAccountManager::sharedInstance()->removeAccount(account.get());
        account = nullptr;
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kKRXLanshareGroupIDPreference);
    }
}

TEST_F(SettingsComputersDiagnosticsBrowserControllerTest, AFailedResolutionClearsTheSpinner) {
    signIn(true);
    dnssd().addRemote(computer("Den", {"hG=G-1"}));
    // Every answer takes longer than the resolution may: the find arrives, its resolution times out.
    constexpr double kSlow = 2 * SettingsComputersDiagnosticsBrowserController::kResolveTimeout;
    dnssd().setReplyDelay(kSlow);
    runTest(SettingsComputersDiagnosticsBrowserController::kBrowseGroup);
    // With T for the timeout, answers take 2T. The find is in at about 2T, so half a second later
    // its resolution is still open and the spinner shows.
    ui().advance(kSlow + 0.5);
    ASSERT_EQ(browser->resolvingCount(), 1u);
    EXPECT_TRUE(spinning());
    // The clock is now at about 3T + 1. The resolution began at about 2T and has outlived its
    // limit of T, while its answer would come only at about 4T, so giving up is what clears the
    // spinner.
    ui().advance(SettingsComputersDiagnosticsBrowserController::kResolveTimeout + 0.5);
    EXPECT_EQ(browser->resolvingCount(), 0u);
    EXPECT_FALSE(spinning());
    EXPECT_TRUE(browser->rowTexts().empty());
}

// A player whose media is the given item.
class PlayingPlayer final : public GXMediaPlayer {
public:
    // Unset means that nothing is playing; the test fills it only for the case that plays from
    // Den.
    pf::IRef<GXMediaAsset> media() const override { return asset; }
    pf::IRef<GXMediaAsset> asset;
};

// Leaving the state test closes the library connections of every computer, but not that of the
// library the player is playing from, nor the clients that are no libraries.
TEST_F(SettingsComputersDiagnosticsBrowserControllerTest, LeavingTheStateTestDisconnectsAllButThePlayingLibrary) {
    using Connect = vtest::ConnectingLibraryClient::Connect;
    struct Computer {
        pf::Ref<KRXDataServer> server;
        pf::Ref<KRXDataClient> library, photos;
    };
    // Gives each server two connecting clients: the library under test and a photo client beside
    // it. The latter is not a library and must stay connected in every case.
    auto computer = [](const char* name, uint32_t libraryType, uint32_t serverType) {
        Computer made{pf::make<KRXDataServer>(name, pf::Value(std::string(name)), serverType), nullptr, nullptr};
        made.library = pf::make<vtest::ConnectingLibraryClient>(name, libraryType, pf::make<KRXDataLibrary>(), Connect::now);
        made.photos = pf::make<vtest::ConnectingLibraryClient>(name, kKRXDataClientTypePhotoApp, pf::make<KRXDataLibrary>(),
                                                               Connect::now);
        made.server->registerDataClient(made.library);
        made.server->registerDataClient(made.photos);
        made.server->setServerStatus(kKRXDataServerStatusAvailable);
        return made;
    };
    struct Case {
        const char* name;
        bool denPlaying;
        std::vector<int32_t> libraries;  // Den, Attic (a newer sharing version), a channel's feed server
    };
    // The expected statuses follow the order in which the servers are made. Den's library is
    // closed unless it is playing, Attic's is closed in both cases, and the feed's stays open
    // because its server is a channel, even though its client has the shared library type.
    const Case cases[] = {
        {"nothing playing", false, {kKRXDataClientStatusNotConnected, kKRXDataClientStatusNotConnected, kKRXDataClientStatusConnected}},
        {"playing from Den", true, {kKRXDataClientStatusConnected, kKRXDataClientStatusNotConnected, kKRXDataClientStatusConnected}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Computer> computers = {computer("Den", kKRXDataClientTypeSharedLibrary, kKRXDataServerTypeLibrary),
                                           computer("Attic", 6, kKRXDataServerTypeLibrary),
                                           computer("Feed", kKRXDataClientTypeSharedLibrary, kKRXDataServerTypeChannel)};
        for (const Computer& one : computers) {
            KRXDataServer::addServer(one.server);
            one.library->connect();
            one.photos->connect();
        }
        ui().runUntilIdle();
        auto player = pf::make<PlayingPlayer>();
        if (c.denPlaying)
            player->asset = pf::IRef<GXMediaAsset>(
                pf::make<DataBackedAsset>(GXMediaType::song(), pf::make<KRXDataItem>(computers[0].library)));
        // Lives until the end of this turn of the loop, so the player is still in place when the
        // browser is removed and the playing library is looked up.
        OnePlayerManager<PlayingPlayer> players(player);
        runTest(SettingsComputersDiagnosticsBrowserController::kShowStates);
        // Removing the browser is the step under test. The statuses are read only after the screen
        // has settled, when the disconnecting is done.
        ui().stack().removeController(pf::Ref<GXController>(browser));
        ui().settle();
        std::vector<int32_t> libraries;
        for (const Computer& one : computers) {
            libraries.push_back(one.library->status());
            EXPECT_EQ(one.photos->status(), kKRXDataClientStatusConnected) << one.server->name();
        }
        EXPECT_EQ(libraries, c.libraries);
        // The next case makes servers with the same names, so these leave the shared list first.
        for (const Computer& one : computers) KRXDataServer::removeServer(one.server);
        browser = nullptr;
    }
}

// The two browsing tests against a real mDNS daemon of the test's own, with computers of two groups
// and one that names none published beside it.
class SettingsComputersDiagnosticsOnAvahiTest : public SettingsComputersDiagnosticsBrowserControllerTest {
protected:
    SettingsComputersDiagnosticsOnAvahiTest() : SettingsComputersDiagnosticsBrowserControllerTest(false) {}
    // The daemon is started here rather than in the constructor, once the account manager of the
    // base fixture is in place.
    void SetUp() override {
        SettingsComputersDiagnosticsBrowserControllerTest::SetUp();
        VTEST_START_PRIVATE_AVAHI(daemon);
    }
    vtest::PrivateAvahiDaemon daemon;
};

TEST_F(SettingsComputersDiagnosticsOnAvahiTest, TheGroupTestListsOnlyTheGroupsComputers) {
    // One process per computer, each on a port of its own, with the same group entries as in the
    // scripted tests: the account's group, another group, and none.
    for (const std::vector<std::string>& publish :
         {std::vector<std::string>{"avahi-publish", "-s", "Den", "_lanshare._tcp", "3689", "hG=G-1"},
          std::vector<std::string>{"avahi-publish", "-s", "Attic", "_lanshare._tcp", "3690", "hG=G-2"},
          std::vector<std::string>{"avahi-publish", "-s", "Shed", "_lanshare._tcp", "3691", "other=1"}})
        ASSERT_GT(daemon.startPeer(publish), 0);
    // Signed in for both cases, so the first also shows that browsing all ignores the group.
    signIn(true);
    struct Case {
        SettingsComputersDiagnosticsBrowserController::State state;
        std::vector<std::string> listed;
    };
    const Case cases[] = {{SettingsComputersDiagnosticsBrowserController::kBrowseAll, {"Attic", "Den", "Shed"}},
                          {SettingsComputersDiagnosticsBrowserController::kBrowseGroup, {"Den"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        runTest(c.state);
        // A computer may be found on several interfaces, how many depending on the machine, so
        // repeated names are folded: Den, Attic, Den becomes Attic, Den. The sort is needed
        // because unique() only drops neighbours.
        auto listed = [&] {
            std::vector<std::string> rows = browser->rowTexts();
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());  // one row per interface
            return rows;
        };
        // The group test is done once every computer found has been resolved and judged; the
        // browse-all case before it has the daemon know all three, whose finds then come together.
        EXPECT_TRUE(vtest::runMainLoopUntil(
            [&] {
                // The names alone would not do: Den could be listed while Attic is still being
                // resolved. The wait therefore also asks for no open resolutions and a hidden
                // spinner, and gives up after 30 seconds.
                ui().runUntilIdle();
                return listed() == c.listed && browser->resolvingCount() == 0 && !spinning();
            },
            30))
            << testing::PrintToString(listed());
        ui().stack().removeController(pf::Ref<GXController>(browser));
        ui().settle();
        browser = nullptr;
    }
}

TEST(SettingsComputersDiagnosticsImages, TheLibraryStateGivesTheRowsPicture) {
    // A client without a value stands for a server that has no library client, which is not the
    // same as a client with status 0.
    struct Case {
        int32_t server;
        std::optional<int32_t> client;
        std::optional<std::string> image;
    };
    // The client's status makes a difference only with server status 3: there 0 and 4 share a
    // picture, 1, 2 and 3 have their own, and 5 gives the same one as no client. Server status 4
    // has no picture, with or without a client.
    const Case cases[] = {
        {0, std::nullopt, "HarbexBars0"}, {1, std::nullopt, "HarbexBars2"}, {2, 2, "HarbexBars2"},
        {3, std::nullopt, "HarbexBars3"}, {3, 0, "HarbexBars1"}, {3, 4, "HarbexBars1"},
        {3, 1, "HarbexBars4"}, {3, 2, "HarbexBars5"}, {3, 3, "Alert!"},
        {3, 5, "HarbexBars3"}, {4, std::nullopt, std::nullopt}, {4, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        // The -1 appears only in the trace label for a case without a client; the call below still
        // passes the empty optional.
        SCOPED_TRACE(testing::Message() << c.server << "/" << c.client.value_or(-1));
        EXPECT_EQ(SettingsComputersDiagnosticsBrowserController::imageNameForStatus(c.server, c.client), c.image);
    }
}

}  // namespace
