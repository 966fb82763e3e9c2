/*
 * Drives the complete main menu through key presses and a controlled clock: the row of primaries,
 * the shelf above it, the channel grid beneath, their arrangement, and editing or hiding channels.
 * MainMenuTest builds the menu with recording services, either over the demo bundle or over store
 * definitions that must be set before start. Presses act at once while slides, fades and delayed
 * dialogs need the clock, so a test chooses between runUntilIdle, advance and settle according to
 * whether it wants to see a state in between or the end. Sounds, notices and service calls are
 * counted from the last clearRecords or from the test's start.
 */
#include "shell/mainmenu/KRXMainMenuController.h"

#include "app/vimmera/EventScript.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/mainmenu/KRXMainMenuButton.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMediaShelfView.h"
#include "platform/graphics/Animation.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using vtest::MainMenuTest;
using vtest::storeAppliance;

// MARK: The screen with the demo bundle

class MainMenuScreen : public MainMenuTest {
protected:
    // Plays tests/shell/mainmenu.events over the menu: it passes the edit hint and opens the
    // second channel.
    void playTheEventsFile();
};

// Expected frames for one display size; shelf and apps are in the container's coordinates,
// container in the screen's, with y growing upwards.
struct Geometry {
    int width, height;
    pf::Rect container, shelf, apps;
    const char* artifact;
};

class MainMenuGeometry : public MainMenuTest, public testing::WithParamInterface<Geometry> {};

TEST_P(MainMenuGeometry, TheContainerReachesBelowTheScreenWithTheShelfOnTop) {
    const Geometry& g = GetParam();
    // The size is set before start so that the menu is laid out for it from the beginning.
    useSize(g.width, g.height);
    start();
    // At 720 lines the container is 720 + 380 = 1100 high and begins at -380. The shelf at 720
    // inside it therefore shows at 720 - 380 = 340 and fills the screen up to its top edge; the
    // apps area, 484 + 236 = 720, ends where the shelf begins.
    EXPECT_EQ(menu->containerView()->frame(), g.container);
    EXPECT_EQ(menu->shelfBackground()->frame(), g.shelf);
    EXPECT_EQ(menu->appsBackground()->frame(), g.apps);
    EXPECT_EQ(keys(menu->topShelfAppliances()),
              (std::vector<std::string>{"com.zelto.demo.appliance.1", "com.zelto.demo.appliance.2",
                                        "com.zelto.demo.appliance.3", "com.zelto.demo.appliance.4",
                                        "com.zelto.demo.appliance.5"}));
    EXPECT_EQ(menu->otherAppliances().size(), 8u);
    EXPECT_EQ(menu->mainApplicationsGrid()->subviews().size(), 5u);
    EXPECT_EQ(ui().controllerStack(), (std::vector<vtest::ControllerInfo>{{"KRXMainMenuController", ""}}));
    // A person looks at these before the branch is merged.
    std::filesystem::create_directories("test-artifacts");
    EXPECT_TRUE(ui().writeScreenshot(std::string("test-artifacts/") + g.artifact));
}

// The second set is the first one scaled by 1.5: 380 becomes 570, 484 becomes 726 and 236 becomes
// 354.
INSTANTIATE_TEST_SUITE_P(Displays, MainMenuGeometry,
                         testing::Values(Geometry{1280, 720, {0, -380, 1280, 1100}, {0, 720, 1280, 380},
                                                  {0, 484, 1280, 236}, "mainmenu-720.png"},
                                         Geometry{1920, 1080, {0, -570, 1920, 1650}, {0, 1080, 1920, 570},
                                                  {0, 726, 1920, 354}, "mainmenu-1080.png"}));

TEST_F(MainMenuScreen, ChannelsAreNamedFromTheStringTable) {
    start();
    ASSERT_EQ(menu->otherAppliances().size(), 8u);
    std::vector<std::string> names;
    // An appliance without a name gives an empty string here, so a missing name fails the
    // comparison instead of throwing.
    for (const auto& appliance : menu->otherAppliances()) names.push_back(appliance->applianceInfo()->name().value_or(""));
    EXPECT_EQ(names.front(), "Demo Channel 1");
    EXPECT_EQ(names.back(), "Demo Channel 8");
}

TEST_F(MainMenuScreen, DownSlidesToTheGridAndTheHintFollows) {
    start();
    ASSERT_EQ(containerFocus(), menu->mainApplicationsGrid());
    ui().clearRecords();
    ui().press(kGXRemoteDownButton);
    EXPECT_EQ(containerFocus(), menu->gridScrollControl());
    // The container rises from -380 to 0, which takes the shelf above the top of the screen and
    // brings the grid into view.
    EXPECT_EQ(menu->containerView()->frame().origin.y, 0);  // "scrollDistance"
    EXPECT_EQ(soundCount(15), 1u);
    // The hint is not posted together with the press but a short moment later, so both sides of
    // the 0.1 s are checked.
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("EditGridHintDialog"));
    ui().advance(0.1);
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("EditGridHintDialog"));
    // The preference is written as soon as the hint shows, not when it is answered.
    EXPECT_TRUE(pf::PreferenceStore::sharedInstance()->copyAppValue("MainMenuSkipGridEditHint", "com.zelto.dorvane").boolValue());

    // Offered once per box. The hint takes no answer in its first half second.
    ui().advance(0.5);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("EditGridHintDialog"));
    // Menu goes back to the row so that the grid can be entered a second time. One second is well
    // beyond the 0.1 s delay, so a hint that was still due would have appeared.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    ui().press(kGXRemoteDownButton);
    ui().advance(1);
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("EditGridHintDialog"));
}

TEST_F(MainMenuScreen, MenuInTheGridGoesBackToTheFirstPrimaryAndElsewherePlaysOneSound) {
    start();
    ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(menu->focusedTopShelfAppliance(), menu->topShelfAppliances()[1]);
    // Marks the hint as shown; otherwise its dialog would take the Menu press meant for the grid.
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_EQ(containerFocus(), menu->gridScrollControl());
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
    // The focus was on the second primary before Down, so landing on the first shows that Menu
    // resets the row and does not merely return to it.
    EXPECT_EQ(menu->focusedTopShelfAppliance(), menu->topShelfAppliances().front());
    // The container is back at its resting place, with the shelf in view again.
    EXPECT_EQ(menu->containerView()->frame().origin.y, -380);

    // Already on the first primary, Menu has nowhere to go. It plays sound 18 once, posts one
    // notice that the focus did not change, and leaves the menu as the single controller.
    ui().clearRecords();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(soundCount(18), 1u);
    EXPECT_EQ(ui().notificationCount(kGXControlFocusDidNotChangeNotification), 1u);
    EXPECT_EQ(ui().controllerStack().size(), 1u);
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
}

TEST_F(MainMenuScreen, TheGridRemembersOnlyItsFirstFiveItems) {
    start();
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    // The sixth item is the first of the second row.
    struct Case {
        int downs, rights, at;
        size_t back;
    } cases[] = {{2, 0, 5, 0}, {1, 2, 2, 2}};
    for (const auto& c : cases) {
        for (int i = 0; i < c.downs; ++i) {
            ui().press(kGXRemoteDownButton);
            ui().settle();
        }
        for (int i = 0; i < c.rights; ++i) {
            ui().press(kGXRemoteRightButton);
            ui().settle();
        }
        ASSERT_EQ(menu->internetContentGrid()->selectedIndex(), c.at) << c.at;
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        ui().press(kGXRemoteDownButton);
        ui().settle();
        EXPECT_EQ(menu->internetContentGrid()->selectedIndex(), int32_t(c.back)) << c.at;
        ui().press(kGXRemoteMenuButton);
        ui().settle();
    }
}

TEST_F(MainMenuScreen, UpWhileTheShelfIsSwitchingIsRefused) {
    start();
    // No settle follows this press, so the next one arrives while the shelf change is still
    // pending.
    ui().press(kGXRemoteRightButton);
    // The shelf waits 0.2 s after the move before it changes.
    ui().clearRecords();
    ui().press(kGXRemoteUpButton);
    // The refusal is heard as sound 17 and the focus stays in the row; the same press works once
    // the shelf has settled.
    EXPECT_EQ(soundCount(17), 1u);
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
    ui().settle();
    ui().press(kGXRemoteUpButton);
    EXPECT_EQ(containerFocus(), menu->topShelfView());
    ui().press(kGXRemoteDownButton);
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
}

TEST_F(MainMenuScreen, MovingAlongTheRowFoldsTheShelvesAwayFromTheMove) {
    start();
    struct Case {
        int32_t button;
        double oldState;
    } cases[] = {{kGXRemoteRightButton, -1}, {kGXRemoteLeftButton, 1}};
    for (const auto& c : cases) {
        // The reference keeps the old shelf view alive after the menu has replaced it, so that its
        // collapsed state can still be read.
        pf::Ref<GXTopShelfView> before(menu->topShelfView());
        ASSERT_TRUE(before);
        ui().press(c.button);
        // 0.2 s is just the wait before the change: the new view is in place, and both views exist
        // while the transition runs.
        ui().advance(0.2);
        ASSERT_NE(menu->topShelfView(), before.get());
        // The old shelf folds to -1 on a move to the right and to 1 on a move to the left, while
        // the new one stands at 0.
        EXPECT_EQ(before->shelf()->collapsedState(), c.oldState);
        EXPECT_EQ(menu->topShelfView()->shelf()->collapsedState(), 0);
        EXPECT_TRUE(menu->shelfTransitionInFlight());
        ui().settle();
        EXPECT_FALSE(menu->shelfTransitionInFlight());
        // Once the transition has finished the old view must be out of the hierarchy, or the views
        // would pile up with each move.
        EXPECT_FALSE(before->superview());
    }
}

TEST_F(MainMenuScreen, HoldingPlayPauseSleepsOnlyFromTheRemoteAndOffTheShelf) {
    start();
    // Builds the hold event by hand because the originator has to vary; the harness's plain press
    // does not let the test choose it.
    auto hold = [&](uint32_t originator) {
        ui().postEvent(GXEvent::eventWithActionValueAtTimeOriginator(kGXRemotePlayPauseButtonHold, 1, ui().now(), originator));
        ui().runUntilIdle();
    };
    hold(0);
    EXPECT_EQ(services.count("sleep"), 1u);
    // The count is a running total, so staying at 1 means that originator 3 added no sleep. The
    // last hold comes from originator 0 again but with the focus on the shelf, and adds none
    // either.
    hold(3);
    EXPECT_EQ(services.count("sleep"), 1u);
    ui().press(kGXRemoteUpButton);
    ui().settle();
    ASSERT_EQ(containerFocus(), menu->topShelfView());
    hold(0);
    EXPECT_EQ(services.count("sleep"), 1u);
}

TEST_F(MainMenuScreen, SelectOpensTheChannelWithSoundOne) {
    start();
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ui().clearRecords();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    // The channel's screen over the menu (the channel, which has no script, shows its start
    // error above it).
    auto stack = ui().controllerStack();
    // The stack is listed from the top down: back() is the menu and the entry before it is the
    // screen directly above. Counting from the end keeps the check independent of the error that
    // may lie on top.
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2].className, "KRXFeedRootController");
    EXPECT_EQ(stack.back().className, "KRXMainMenuController");
    EXPECT_EQ(soundCount(1), 1u);
    // Down and one Right lead to the second channel, and its launch is noted a single time.
    EXPECT_EQ(services.count("started merchant.demo-2"), 1u);
}

TEST_F(MainMenuScreen, ManyIconsArrivingReloadTheButtonsOnceLater) {
    start();
    // Holding a reference keeps the old button's address from being used again, so the pointer
    // comparisons below really tell an old button from a new one.
    pf::Ref<GXControl> rowButton(menu->mainApplicationsGrid()->subviews().front().get());
    auto center = pf::NotificationCenter::defaultCenter();
    // A hundred rounds over each arranged appliance imitate a burst of icons. The one unknown key
    // belongs to no appliance and must do no harm.
    for (int i = 0; i < 100; ++i) {
        for (const auto& appliance : manager->arrangedApplianceObjects())
            center->postNotificationNameObject(GXApplianceIconDidUpdateNotification,
                                               pf::make<GXApplianceKeyObject>(appliance->applianceInfo()->key()).get());
        if (i == 0) center->postNotificationNameObject(GXApplianceIconDidUpdateNotification,
                                                       pf::make<GXApplianceKeyObject>("unknown.key").get());
    }
    // Nothing is rebuilt while the notices arrive; one pass rebuilds the buttons afterwards.
    EXPECT_EQ(menu->mainApplicationsGrid()->subviews().front().get(), rowButton.get());
    // The rebuild is queued and not run inside the notices, so it happens when the run loop gets
    // its turn.
    ui().runUntilIdle();
    EXPECT_NE(menu->mainApplicationsGrid()->subviews().front().get(), rowButton.get());
}

// The events file walks the demo root as the box shows it: with Movies and TV Shows beside the
// demo bundle's five appliances the row holds seven primaries and wraps onto a second line,
// which must stay on the screen and lead down to the channels.
class MainMenuWithSevenPrimaries : public MainMenuScreen {
protected:
    // Runs after the base set-up and before start, which reads these lists: 5 demo primaries + 2
    // built in make 7.
    void SetUp() override {
        MainMenuScreen::SetUp();
        builtinAppliances = {"Movies.appliance", "TVShows.appliance"};
        applianceClasses.push_back("KRXMoviesAppliance");
        applianceClasses.push_back("KRXTVShowsAppliance");
    }
};

TEST_F(MainMenuWithSevenPrimaries, TheWrappedRowStaysOnTheScreenAndTheEventsFileOpensTheSecondChannel) {
    start();
    ASSERT_EQ(menu->topShelfAppliances().size(), 7u);
    KRXMainMenuButtonGrid* row = menu->mainApplicationsGrid();
    // The bounds are compared with the buttons' frames because both are in the row's own
    // coordinates. A button placed past either side would be cut off by the screen.
    const double width = row->bounds().size.width;
    for (const auto& button : row->subviews()) {
        EXPECT_GE(button->frame().origin.x, 0);
        EXPECT_LE(button->frame().origin.x + button->frame().size.width, width);
    }
    // The same script must work here too, although the row now has a second line that Down has to
    // get through.
    playTheEventsFile();
}

TEST_F(MainMenuScreen, TheEventsFileOpensTheSecondChannelPastTheHint) {
    start();
    playTheEventsFile();
}

// Reads, parses and plays the script, with a message for each way this can fail. An ASSERT leaves
// this helper but not the test that called it, so nothing that depends on its success should
// follow the call.
void MainMenuScreen::playTheEventsFile() {
    auto& stats = pf::AggregateDictionary::shared();
    // The visit count is kept in a shared dictionary and may not start at zero, so the check
    // compares it with this first reading.
    const int64_t visits = stats.scalarValueForKey("com.zelto.vimmera.visit.demo-2");
    std::string message;
    auto text = vimmera::readEventScriptFile(VIMMERA_TEST_MAIN_MENU_EVENTS, &message);
    ASSERT_TRUE(text) << message;
    auto events = vimmera::parseEventScript(*text, &message);
    ASSERT_TRUE(events) << message;
    ui().clearRecords();
    // The whole script is five events; a smaller number would mean that playing it stopped early.
    EXPECT_EQ(vimmera::playEventScript(ui(), *events), 5u);
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("EditGridHintDialog"));
    auto stack = ui().controllerStack();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2].className, "KRXFeedRootController");
    EXPECT_EQ(soundCount(1), 2u);  // the hint's OK, then the channel opening
    EXPECT_EQ(stats.scalarValueForKey("com.zelto.vimmera.visit.demo-2"), visits + 1);
}

TEST_F(MainMenuScreen, WithoutANetworkTheChannelsAlertIsPushedAndRecoveryOpensIt) {
    start();
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    ui().press(kGXRemoteDownButton);
    ui().settle();
    // The network goes away only after the grid has the focus, so that opening the channel is the
    // step that meets the outage.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    ASSERT_EQ(ui().controllerStack().size(), 2u);
    // The alert lies on the menu in place of the channel: two controllers, with the alert on top.
    EXPECT_EQ(ui().controllerStack().front().className, "GXNetworkAlertController");
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    // Recovery is not immediate, so the clock is moved well on before the channel is looked for.
    ui().advance(6);
    ui().settle();
    // The channel may have a screen of its own above it, so the whole stack is searched and not
    // just its top.
    bool opened = false;
    for (const auto& controller : ui().controllerStack()) opened |= controller.className == "KRXFeedRootController";
    EXPECT_TRUE(opened);
}

TEST_F(MainMenuScreen, OtherScreensFocusAPrimaryAndTheShelvesRefreshEverySixHours) {
    start();
    EXPECT_EQ(KRXMainMenuController::mainMenu().get(), menu.get());
    EXPECT_EQ(menu->accessibilityLabel(), "Main Menu");
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    ui().press(kGXRemoteDownButton);
    ui().settle();
    // Asked for from the grid, this both selects the third primary and brings the focus back up
    // into the row.
    menu->focusApplianceWithIdentifier("com.zelto.demo.appliance.3");
    ui().settle();
    EXPECT_EQ(menu->focusedTopShelfAppliance(), menu->topShelfAppliances()[2]);
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
    menu->focusApplianceWithIdentifier("merchant.demo-1");  // not a primary: nothing
    EXPECT_EQ(menu->focusedTopShelfAppliance(), menu->topShelfAppliances()[2]);

    KRXBackgroundTask* task = menu->topShelfRefreshTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->type(), 0);
    // Six hours are 6 * 3600 = 21600 s, and the first run waits just as long as the later ones.
    EXPECT_EQ(task->interval(), 21600);
    EXPECT_EQ(task->delay(), 21600);
    EXPECT_FALSE(task->isAsync());
    EXPECT_TRUE(KRXBackgroundTaskManager::sharedInstance()->isRegistered(task));
    // The cast gives access to the test shelf's counter; a different kind of shelf would stop the
    // test here.
    auto* shelf = dynamic_cast<vtest::TestTopShelf*>(menu->topShelfControllerForApp(menu->focusedTopShelfAppliance()));
    ASSERT_TRUE(shelf);
    const int before = shelf->refreshes;
    // Performing the task by hand stands for the six hours passing. The task is not asynchronous,
    // so the count can be read straight after it.
    task->perform();
    EXPECT_EQ(shelf->refreshes, before + 1);
}

// MARK: Arrangement with the store's appliances

class MainMenuArrangement : public MainMenuTest {
protected:
    // The definitions have to be in place before start, as that is when the menu arranges its
    // appliances.
    void startWith(pf::Value definitions) {
        vtest::TestStoreMerchant::definitions = std::move(definitions);
        start(false, true);
    }
};

// The row gives up appliances until five are left: 7 - 2 = 5. Computers and Settings go first, so
// Music keeps its place although it can be demoted as well, as the next test shows.
TEST_F(MainMenuArrangement, SevenPrimariesGiveUpComputersAndSettings) {
    startWith(pf::Value::array({storeAppliance(kKRXComputersApplianceKey, true, 1),
                                storeAppliance(kKRXSettingsApplianceKey, true, 2),
                                storeAppliance(kKRXMusicApplianceKey, true, 3), storeAppliance("a", true, 4),
                                storeAppliance("b", true, 5), storeAppliance("c", true, 6), storeAppliance("d", true, 7)}));
    EXPECT_EQ(keys(menu->topShelfAppliances()),
              (std::vector<std::string>{kKRXMusicApplianceKey, "a", "b", "c", "d"}));
    auto grid = keys(menu->otherAppliances());
    // The test is about which appliances were demoted, not about their order in the grid, so the
    // keys are sorted before they are compared.
    std::sort(grid.begin(), grid.end());
    EXPECT_EQ(grid, (std::vector<std::string>{kKRXComputersApplianceKey, kKRXSettingsApplianceKey}));
}

TEST_F(MainMenuArrangement, WithOnlyMusicToDemoteTheRowKeepsSevenAndSaysSo) {
    pf::Value list = pf::Value::array({storeAppliance(kKRXMusicApplianceKey, true, 1)});
    // Music and p0 to p6 make eight primaries. Music is the one that may go, which leaves 8 - 1 =
    // 7, still above five, so the menu logs that it ran short.
    for (int i = 0; i < 7; ++i) list.append(storeAppliance("p" + std::to_string(i), true, 2 + i));
    startWith(list);
    EXPECT_EQ(menu->topShelfAppliances().size(), 7u);
    EXPECT_EQ(keys(menu->otherAppliances()), (std::vector<std::string>{kKRXMusicApplianceKey}));
    bool logged = false;
    for (const auto& line : ui().logLines())
        if (line.message == "Too many top shelf appliances, not enough jetsam") logged = line.level == 2;
    EXPECT_TRUE(logged);
}

TEST_F(MainMenuArrangement, SettingsFloatsAtTheFifthPlaceUntilItIsSaved) {
    // With a preferred order of 0.5 Settings would sort before every other grid item; its fixed
    // place, index 4, wins over that.
    pf::Value list = pf::Value::array({storeAppliance("p", true, 1), storeAppliance(kKRXSettingsApplianceKey, false, 0.5)});
    for (int i = 0; i < 7; ++i) list.append(storeAppliance("g" + std::to_string(i), false, 1 + i));
    startWith(list);
    ASSERT_EQ(menu->otherAppliances().size(), 8u);
    EXPECT_EQ(keys(menu->otherAppliances())[4], kKRXSettingsApplianceKey);

    // Ending edit mode saves the order, Settings left out while it stands at its place.
    menu->gridViewDidBeginEditing(*menu->internetContentGrid());
    menu->gridViewDidEndEditing(*menu->internetContentGrid());
    auto facade = KRXSettingsFacade::sharedInstance();
    EXPECT_TRUE(facade->hasCustomOrderedAppIdentifiers());
    auto saved = facade->orderedAppIdentifiers();
    // Eight items less Settings give seven. Leaving it out keeps its place floating, so it can
    // stay fifth when channels come or go.
    EXPECT_EQ(saved.size(), 7u);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), kKRXSettingsApplianceKey), 0);
    EXPECT_EQ(keys(menu->otherAppliances())[4], kKRXSettingsApplianceKey);

    // Moved one place on, it is saved where it went and stays there.
    menu->gridViewDidBeginEditing(*menu->internetContentGrid());
    ASSERT_TRUE(menu->internetContentGrid()->moveItemAtIndex(4, 5));
    menu->gridViewDidEndEditing(*menu->internetContentGrid());
    saved = facade->orderedAppIdentifiers();
    ASSERT_EQ(saved.size(), 8u);
    // Now the user has chosen a place, so Settings is saved with the rest: eight entries, with
    // Settings at index 5.
    EXPECT_EQ(saved[5], kKRXSettingsApplianceKey);
    // Arranging everything anew shows that the saved place is used and that Settings does not
    // drift back to index 4.
    manager->_invalidateArrangedAppliances();
    ui().runUntilIdle();
    EXPECT_EQ(keys(menu->otherAppliances())[5], kKRXSettingsApplianceKey);
}

TEST_F(MainMenuArrangement, SettingsIsLastInAShortGrid) {
    startWith(pf::Value::array({storeAppliance("p", true, 1), storeAppliance(kKRXSettingsApplianceKey, false, 0.5),
                                storeAppliance("g1", false, 1), storeAppliance("g2", false, 2)}));
    // Two other items leave no index 4 to float at, so Settings goes to the end, again despite its
    // order of 0.5.
    EXPECT_EQ(keys(menu->otherAppliances()), (std::vector<std::string>{"g1", "g2", kKRXSettingsApplianceKey}));
}

TEST_F(MainMenuArrangement, DownFromTheRowWithAnEmptyGridIsRefused) {
    startWith(pf::Value::array({storeAppliance("p", true, 1), storeAppliance("q", true, 2)}));
    ASSERT_TRUE(menu->otherAppliances().empty());
    ui().clearRecords();
    ui().press(kGXRemoteDownButton);
    EXPECT_EQ(soundCount(17), 1u);
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
    // Neither has a top shelf of its own: the shelf region shows no view, so Up has nowhere to go
    // either.
    EXPECT_FALSE(menu->topShelfView());
    ui().press(kGXRemoteUpButton);
    // The count runs on from the refused Down, so 2 means that Up added one refusal of its own.
    EXPECT_EQ(soundCount(17), 2u);
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
}

// Appliances without a top shelf of their own leave the shelf region empty, whichever has the focus.
TEST_F(MainMenuArrangement, AnApplianceWithoutATopShelfLeavesTheShelfRegionEmpty) {
    startWith(pf::Value::array({storeAppliance("p", true, 1), storeAppliance("q", true, 2)}));
    // The first pass looks at "p"; the Right at its end moves the focus to "q" for the second.
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(menu->focusedTopShelfAppliance());
        EXPECT_FALSE(menu->topShelfView());
        // The container's children are searched as well, since a shelf view could be left in the
        // hierarchy after the menu has let go of it.
        for (const auto& child : menu->containerView()->subviews())
            EXPECT_FALSE(dynamic_cast<GXTopShelfView*>(child.get()));
        ui().press(kGXRemoteRightButton);
        ui().settle();
    }
}

TEST_F(MainMenuArrangement, AnApplianceWithoutAScreenPlaysNine) {
    // The "test-no-screen" entry makes the test merchant's appliance give no controller. Select
    // then plays sound 9 and pushes nothing.
    startWith(pf::Value::array({storeAppliance("p", true, 1, pf::Value::dictionary({{"test-no-screen", true}}))}));
    ui().clearRecords();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(soundCount(9), 1u);
    EXPECT_EQ(ui().controllerStack().size(), 1u);
}

TEST_F(MainMenuArrangement, APrivacyNoticeComesFirstAndBackingOutLeavesTheMenu) {
    pf::Value privacy = pf::Value::dictionary({{"privacy", pf::Value::dictionary({{"bundle-identifier", "com.x"}})}});
    startWith(pf::Value::array({storeAppliance("p", true, 1, privacy)}));
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto stack = ui().controllerStack();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.front().title, "welcome");
    // The launch is noted when the notice appears, before the user has agreed to anything.
    EXPECT_EQ(services.count("started p"), 1u);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    // The recording services keep the dismissal handler, and the test calls it with false to
    // report that the user backed out. The appliance must not open, so the menu stays alone on the
    // stack.
    ASSERT_TRUE(services.welcomeDismissed);
    services.welcomeDismissed(false);
    ui().settle();
    EXPECT_EQ(ui().controllerStack().size(), 1u);
}

TEST_F(MainMenuArrangement, TheFocusedGridItemKeepsItsPlaceOrTakesTheLast) {
    pf::Value list = pf::Value::array({storeAppliance("p", true, 1)});
    for (int i = 0; i < 6; ++i) list.append(storeAppliance("g" + std::to_string(i), false, 1 + i));
    startWith(list);
    // The items are g0 to g5, so index 3 is g3 at this point.
    menu->setFocusedGridAppliance(menu->otherAppliances()[3]);
    // A new appliance before it: the focus stays at index 3.
    pf::Value more = vtest::TestStoreMerchant::definitions;
    more.append(storeAppliance("g-first", false, 0.1));
    vtest::TestStoreMerchant::definitions = more;
    manager->_invalidateArrangedAppliances();
    ui().runUntilIdle();
    ASSERT_EQ(menu->otherAppliances().size(), 7u);
    // g-first takes index 0 and moves the others on by one, so index 3 now holds g2. The focus
    // keeps its place on the screen and does not follow the appliance.
    EXPECT_EQ(menu->focusedGridAppliance(), menu->otherAppliances()[3]);

    menu->setFocusedGridAppliance(menu->otherAppliances()[6]);
    vtest::TestStoreMerchant::definitions = pf::Value::array({storeAppliance("p", true, 1), storeAppliance("g0", false, 1),
                                                              storeAppliance("g1", false, 2)});
    manager->_invalidateArrangedAppliances();
    ui().runUntilIdle();
    ASSERT_EQ(menu->otherAppliances().size(), 2u);
    // Index 6 is gone from a grid of two, so the focus takes the last index, 1.
    EXPECT_EQ(menu->focusedGridAppliance(), menu->otherAppliances()[1]);

    // The grid empties under the focus: the focus goes back to the row.
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_EQ(containerFocus(), menu->gridScrollControl());
    vtest::TestStoreMerchant::definitions = pf::Value::array({storeAppliance("p", true, 1)});
    manager->_invalidateArrangedAppliances();
    ui().runUntilIdle();
    EXPECT_TRUE(menu->otherAppliances().empty());
    EXPECT_FALSE(menu->focusedGridAppliance());
    EXPECT_EQ(containerFocus(), menu->mainApplicationsGrid());
    // An empty grid must refuse the focus, or Down would lead to a place with nothing to select.
    EXPECT_FALSE(menu->gridScrollControl()->acceptsFocus());
}

TEST_F(MainMenuArrangement, ComputersFollowsThePodcastsChannelUntilAnOrderIsSaved) {
    // The podcasts channel comes from a local bag; computers is a store appliance.
    std::filesystem::create_directories(bundlePath());
    vtest::TestStoreMerchant::definitions = pf::Value::array(
        {storeAppliance("p", true, 1), storeAppliance("g1", false, 1), storeAppliance("g2", false, 2),
         storeAppliance(kKRXComputersApplianceKey, false, 0.2)});
    layDemoBundle(false);
    start(false, true);
    auto list = keys(menu->otherAppliances());
    ASSERT_EQ(list.size(), 3u);
    // Its order of 0.2 would sort it first; the rule about the podcasts channel comes before that
    // order.
    EXPECT_EQ(list.back(), kKRXComputersApplianceKey);  // no podcasts channel: last

    // The podcasts channel arrives: computers goes right after it.
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::array({pf::Value::dictionary({{"merchant", "internet-podcasts"}, {"enabled", true}, {"preferred-order", 9}}),
                          pf::Value::dictionary({{"merchant", "zz-last"}, {"enabled", true}, {"preferred-order", 10}})}),
        bundlePath() + "/AugmentedPartners.plist", pf::PropertyListFormat::XML));
    bool done = false;
    coordinator->_updateMerchants([&] { done = true; });
    // Both conditions are needed: the merchants report that they are done, and the menu has to
    // have taken them in, 3 + 2 = 5.
    ASSERT_TRUE(spin([&] { return done && menu->otherAppliances().size() == 5; }));
    list = keys(menu->otherAppliances());
    auto podcasts = std::find(list.begin(), list.end(), "merchant.internet-podcasts");
    ASSERT_NE(podcasts, list.end());
    // Both iterators are checked before they are read, since a podcasts channel at the very end
    // would have nothing after it.
    ASSERT_NE(podcasts + 1, list.end());
    EXPECT_EQ(*(podcasts + 1), kKRXComputersApplianceKey);
    EXPECT_EQ(list.back(), "merchant.zz-last");

    // A saved order that lacks it puts it last.
    KRXSettingsFacade::sharedInstance()->setOrderedAppIdentifiers({"g2", "g1"});
    // The arranging step is called directly on the current list and its result is read, so the
    // menu's own list does not have to be rebuilt for each saved order.
    list = keys(menu->_arrangeAppliances(menu->otherAppliances()));
    EXPECT_EQ(list.back(), kKRXComputersApplianceKey);
    EXPECT_EQ(list[0], "g2");
    // A saved order that does contain computers is followed as it stands, even in first place and
    // away from the podcasts channel.
    KRXSettingsFacade::sharedInstance()->setOrderedAppIdentifiers({kKRXComputersApplianceKey, "g2", "g1"});
    EXPECT_EQ(keys(menu->_arrangeAppliances(menu->otherAppliances()))[0], kKRXComputersApplianceKey);
}

// MARK: Editing and hiding

class MainMenuEditing : public MainMenuTest {
protected:
    // Down lands on the first channel and each Right goes one further, so `index` stays within the
    // first row. The hint is switched off between start and Down, before it could be offered.
    void enterGridOn(int index) {
        start();
        pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
        ui().press(kGXRemoteDownButton);
        for (int i = 0; i < index; ++i) ui().press(kGXRemoteRightButton);
        ui().settle();
        ASSERT_EQ(menu->internetContentGrid()->selectedIndex(), index);
    }
    // The overlay object exists all the time; having a superview is what makes it visible.
    bool overlayShown() const { return menu->contextualMenuOverlay()->superview() != nullptr; }
    // "Hide" on the third channel's dialog, behind the passcode.
    void chooseHideWithParentalControlsOn() {
        // Set before the menu starts and before "Hide" is chosen, so that the choice leads to the
        // passcode and not straight to hiding.
        parental.on = true;
        enterGridOn(2);
        menu->_displayContextMenuForMerchant(menu->otherAppliances()[2]);
        ui().settle();
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
    }
    std::string client() const { return menu->uniqueIDForPlayPauseRegistration(); }
};

TEST_F(MainMenuEditing, TheOverlayExplainsForFiveSecondsWhileHoldingPlayPause) {
    enterGridOn(2);  // demo-3
    ui().press(kGXRemoteContextMenu);
    ui().runUntilIdle();
    EXPECT_TRUE(menu->isGridViewEditing());
    EXPECT_TRUE(overlayShown());
    // The entry is made under the menu's own identifier, and the matching "unignore" must carry
    // the same one to release it.
    EXPECT_EQ(services.count("ignore YES " + client()), 1u);
    // The cursor is invisible in edit mode and comes back when the mode ends, as the next test
    // checks.
    EXPECT_EQ(menu->cursor()->alpha(), 0);
    EXPECT_EQ(menu->didBeginEditingSaylineStringForGrid(*menu->internetContentGrid()),
              GXLocalizedStringManager::accessibilityLocalizedStringForKey("itemStartedExtendedEditMode"));

    // 4.9 s is still inside the five seconds, and the further 0.1 s completes them.
    ui().advance(4.9);
    EXPECT_EQ(services.count("unignore " + client()), 0u);
    ui().advance(0.1);
    EXPECT_EQ(services.count("unignore " + client()), 1u);
    auto* fade = menu->contextualMenuOverlay()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    // Play/Pause is given back as the 0.6 s fade begins, not when it ends; the overlay leaves the
    // hierarchy after the fade.
    EXPECT_DOUBLE_EQ(fade->duration(), 0.6);
    ui().settle();
    EXPECT_FALSE(overlayShown());

    // Play/pause offers to hide the channel.
    ui().press(kGXRemotePlayPauseButton);
    ui().runUntilIdle();
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("ApplianceIconContextualMenu"));
}

TEST_F(MainMenuEditing, EndingEditModeSavesTheOrderTheUserSees) {
    enterGridOn(0);
    ui().press(kGXRemoteContextMenu);
    // In edit mode Right carries the channel along instead of moving the focus, so demo-1 and
    // demo-2 change places. Select then puts it down and ends the mode.
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_FALSE(menu->isGridViewEditing());
    EXPECT_EQ(menu->cursor()->alpha(), 1);
    auto saved = KRXSettingsFacade::sharedInstance()->orderedAppIdentifiers();
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[0], "merchant.demo-2");
    EXPECT_EQ(saved[1], "merchant.demo-1");
    // The whole visible order is saved, including the channels that did not move.
    EXPECT_EQ(saved, keys(menu->otherAppliances()));
}

TEST_F(MainMenuEditing, HidingAskedWithoutParentalControlsHidesAtOnce) {
    enterGridOn(2);
    ui().press(kGXRemoteContextMenu);
    menu->_displayContextMenuForMerchant(menu->otherAppliances()[2]);
    ui().settle();
    ASSERT_TRUE(GXDialog::isDialogPostedWithIdentifier("ApplianceIconContextualMenu"));
    ui().press(kGXRemotePlayPauseSelectButton);  // "Hide", the first button
    ui().runUntilIdle();
    // The double notes each request as the merchant and its new hidden state, so "demo-3=1" is one
    // request to hide the third channel.
    EXPECT_EQ(parental.set, (std::vector<std::string>{"demo-3=1"}));
    // Hiding happens at once but the dialog stays for a moment; 0.1 s later it has gone.
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("ApplianceIconContextualMenu"));
    ui().advance(0.1);
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("ApplianceIconContextualMenu"));
}

TEST_F(MainMenuEditing, APasscodeSuccessHidesTheChannelItsNoticeNames) {
    chooseHideWithParentalControlsOn();
    ASSERT_EQ(passcodes.made.size(), 1u);
    EXPECT_EQ(passcodes.modes[0], 0);
    EXPECT_TRUE(passcodes.hidden[0]);
    // The channel's identifier travels with the passcode screen in its user info, and the success
    // notice carries it back under the same key.
    EXPECT_EQ(passcodes.userInfos[0]["KRXMainMenuMerchantID"].stringValue(), "demo-3");
    EXPECT_EQ(ui().controllerStack().front().title, "passcode Enter Passcode");
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("ApplianceIconContextualMenu"));

    auto center = pf::NotificationCenter::defaultCenter();
    // The success is heard from whichever screen posts it, and its notice names the channel.
    auto other = pf::make<vtest::ApplianceScreen>("other passcode");
    center->postNotificationNameObjectUserInfo(GXPasscodeSuccessfullyEnteredNotification, other.get(),
                                               pf::Value::dictionary({{"KRXMainMenuMerchantID", "demo-5"}}));
    // Neither the posting screen nor the channel that opened the dialog decides: demo-5 from the
    // notice is hidden, and demo-3 is left alone.
    EXPECT_EQ(parental.set, (std::vector<std::string>{"demo-5=1"}));
    // Heard once.
    center->postNotificationNameObjectUserInfo(GXPasscodeSuccessfullyEnteredNotification, passcodes.made[0].get(),
                                               pf::Value::dictionary({{"KRXMainMenuMerchantID", "demo-3"}}));
    // The first success also ends the listening, so a second notice, even from the real passcode
    // screen, adds nothing.
    EXPECT_EQ(parental.set.size(), 1u);
}

TEST_F(MainMenuEditing, CancellingThePasscodeLeavesTheChannel) {
    chooseHideWithParentalControlsOn();
    ASSERT_EQ(passcodes.made.size(), 1u);
    auto center = pf::NotificationCenter::defaultCenter();
    // Cancelling has to end the listening for a success too. Otherwise the next passcode entered
    // for some other purpose would hide this channel.
    center->postNotificationNameObject(GXPasscodeEntryCanceledNotification, passcodes.made[0].get());
    center->postNotificationNameObject(GXPasscodeSuccessfullyEnteredNotification, passcodes.made[0].get());
    EXPECT_TRUE(parental.set.empty());
}

class MainMenuEditingUnhideable : public MainMenuTest {};

TEST_F(MainMenuEditingUnhideable, SettingsAndDemotedPrimariesMoveButCannotBeHidden) {
    pf::Value list = pf::Value::array({storeAppliance(kKRXSettingsApplianceKey, false, 0.5)});
    for (int i = 0; i < 5; ++i) list.append(storeAppliance("p" + std::to_string(i), true, 1 + i));
    // Computers is the sixth primary and is demoted to bring the row down to five. It joins
    // Settings in the grid, which gives the two items that the loop visits.
    list.append(storeAppliance(kKRXComputersApplianceKey, true, 9));
    vtest::TestStoreMerchant::definitions = list;
    start(false, true);
    ASSERT_EQ(menu->otherAppliances().size(), 2u);
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    // Each pass begins in the row, because the Menu press at the end of the loop leads back there.
    for (size_t index = 0; index < 2; ++index) {
        ui().press(kGXRemoteDownButton);
        if (index) ui().press(kGXRemoteRightButton);
        ui().settle();
        ui().press(kGXRemoteContextMenu);
        ui().runUntilIdle();
        EXPECT_TRUE(menu->isGridViewEditing());
        // Without a choice to hide there is nothing for the overlay to explain, so it stays away
        // and the spoken text is the plainer one.
        EXPECT_FALSE(menu->contextualMenuOverlay()->superview());
        EXPECT_EQ(menu->didBeginEditingSaylineStringForGrid(*menu->internetContentGrid()),
                  GXLocalizedStringManager::accessibilityLocalizedStringForKey("itemStartedEditMode"));
        // Play/Pause would open the hiding dialog for a channel; for these two it must not.
        ui().press(kGXRemotePlayPauseButton);
        ui().runUntilIdle();
        EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("ApplianceIconContextualMenu"));
        // Select leaves edit mode first, so that the Menu press after it goes back to the row.
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        ui().press(kGXRemoteMenuButton);
        ui().settle();
    }
    // The hold on Play/Pause belongs to the overlay, and as no overlay was shown in either pass,
    // none may have been registered.
    EXPECT_EQ(services.count("ignore YES " + menu->uniqueIDForPlayPauseRegistration()), 0u);
}

}  // namespace
