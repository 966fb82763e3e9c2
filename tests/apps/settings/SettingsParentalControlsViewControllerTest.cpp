/*
 * Opens the parental controls screen and checks that its rows agree with the modes and rating
 * limits kept in the shared GXParentalControlManager. A test prepares the manager, calls visit,
 * then selects rows by section and row. While restrictions are on, the first guarded row brings up
 * a passcode screen, and the change it held back is made once the code is accepted. The manager
 * outlives a single test, so SetUp resets its passcode and rating system before anything is drawn.
 */
#include "apps/settings/SettingsParentalControlsViewController.h"

#include "apps/settings/SettingsParentalLocaleController.h"
#include "apps/settings/SettingsScreens.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/settings/parental/ParentalTestSupport.h"
#include "tests/settings/parental/PasscodePictures.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

using Screen = SettingsParentalControlsViewController;
// Section numbers. The row numbers on the next line belong to kStore; rows of kEnabled and kOlvent
// are written as plain 0 and 1.
constexpr int32_t kEnabled = 0, kStore = 1, kOlvent = 2;
constexpr int32_t kPurchase = 0, kRegion = 1, kMovies = 2, kTV = 3, kExplicit = 4;

// Helpers come in two kinds: those that act as a user would through the remote, and those that
// read the screen's items or the manager directly. Comparing the two shows whether a press was
// both stored and drawn.
class SettingsParentalControlsViewControllerTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        ui().captureLog({"settings", "GXLog", kKRXSystemLog}, 5);
        vtest::writePasscodePictures(root().path() + "/Applications/Vimmera.app");
        manager()->installRatingDatabase();
        // The manager is a shared instance, so a passcode left by another test would make the
        // first guarded row ask for it.
        if (manager()->pin()) (void)manager()->setPin(std::nullopt);
        // Zero means that no region has been chosen. The first test relies on it to show that
        // drawing the region row stores nothing.
        manager()->setDefaultRatingSystemID(0);
        // System 1's movies as the screen walks them: G 100, PG 200, PG-13 300.
        tables.movies = {vtest::FixtureRatingTables::row(1, "G", 100), vtest::FixtureRatingTables::row(1, "PG", 200),
                         vtest::FixtureRatingTables::row(1, "PG-13", 300), vtest::FixtureRatingTables::row(2, "U", 100)};
        // visit makes the screen by its name, so the registration has to come before it.
        Screen::registerScreen();
    }
    static pf::Ref<GXParentalControlManager> manager() { return GXParentalControlManager::sharedInstance(); }
    // Call this before visit, so that the screen opens with restrictions already on. A failed
    // ASSERT ends the helper and not the calling test.
    static void restrictWith(const std::string& pin) {
        ASSERT_TRUE(manager()->setPin(pin));
        manager()->setAccessControlEnabled(true);
    }
    // Makes a new screen object on every call, so an unlock from an earlier visit does not carry
    // over.
    void visit() {
        screen = pf::dynamicCast<Screen>(SettingsScreens::makeScreen("SettingsParentalControlsViewController"));
        ASSERT_TRUE(screen);
        open(screen);
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Asks the screen for the item anew, so the text and dimming reflect the manager's present
    // state. Gives nullptr when the screen has no item for the row.
    pf::Ref<GXMenuItem> item(int32_t section, int32_t row) {
        auto made = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    // A missing answer becomes -1, which can't be mistaken for a real row count.
    int32_t rows(int32_t section) { return screen->listNumberOfRowsInSection(list(), section).value_or(-1); }
    // Moves the selection directly and then presses Select. A passcode or chooser screen that the
    // row opens is on top by the time this returns.
    void select(int32_t section, int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    // Null whenever another kind of screen is on top, so it also answers whether a passcode was
    // asked for.
    GXParentalControlsPasscodeController* passcodeScreen() {
        return dynamic_cast<GXParentalControlsPasscodeController*>(top());
    }
    // A digit is reached by pressing Up that many times from 0, then Right moves to the next
    // place. "1234" takes 1 + 2 + 3 + 4 = 10 Ups and 4 Rights, and the closing Select submits it.
    // Pass decimal digits only.
    void dial(const std::string& code) {
        for (char c : code) {
            for (int turns = 0; turns < c - '0'; ++turns) ui().press(kGXRemoteUpButton);
            ui().press(kGXRemoteRightButton);
        }
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    // A new passcode, typed twice, and the confirmation's OK.
    void setPasscode(const std::string& code) {
        // Both rounds end with dial's own Select, so the extra press below goes to the
        // confirmation.
        dial(code);
        dial(code);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    // A guarded row selected, and the passcode it asks for.
    void unlockWith(int32_t section, int32_t row) {
        // The code is fixed, so the test must have called restrictWith("1234") first. The selected
        // row's change happens as part of the unlock: callers find the setting already one step
        // further on return.
        select(section, row);
        ASSERT_TRUE(passcodeScreen());
        EXPECT_EQ(passcodeScreen()->mode(), GXParentalControlsPasscodeController::kModeEnter);
        dial("1234");
        ASSERT_EQ(top(), screen.get());
    }
    int64_t threshold(const pf::Ref<GXMediaType>& type, int64_t system) {
        return manager()->thresholdForMediaTypeWithRatingSystemID(*type, system);
    }
    std::string value(int32_t section, int32_t row) { return item(section, row)->rightJustifiedText(); }

    vtest::FixtureRatingTables tables;
    pf::Ref<Screen> screen;
};

TEST_F(SettingsParentalControlsViewControllerTest, TurningOnSetsAPasscodeAndTurningOffForgetsIt) {
    visit();
    EXPECT_EQ(rows(kEnabled), 1);
    EXPECT_EQ(rows(kStore), 5);
    EXPECT_EQ(rows(kOlvent), 2);
    EXPECT_EQ(item(kEnabled, 0)->text(), text("WQUSettingParentalControlsTurnOn"));
    // Covers the first and last store rows and both rows of the last section.
    for (auto [section, row] : {std::pair{kStore, kPurchase}, {kStore, kExplicit}, {kOlvent, 0}, {kOlvent, 1}})
        EXPECT_TRUE(item(section, row)->isDimmed()) << section << "," << row;
    EXPECT_EQ(value(kStore, kRegion), text("WQUSettingParentalControlsUnitedStates"));
    EXPECT_EQ(manager()->defaultRatingSystemID(), 0) << "drawing stores no rating system";
    select(kStore, kPurchase);
    EXPECT_EQ(top(), screen.get()) << "inert while off";
    EXPECT_EQ(manager()->accessModeForPurchase(), 0);

    select(kEnabled, 0);
    ASSERT_TRUE(passcodeScreen());
    EXPECT_EQ(passcodeScreen()->mode(), GXParentalControlsPasscodeController::kModeSet);
    EXPECT_EQ(passcodeScreen()->header()->title(), GXLocalizedString("GXParentalControlsPasscodeSetTitle"));
    setPasscode("1234");
    ASSERT_EQ(top(), screen.get());
    EXPECT_TRUE(manager()->accessControlEnabled());
    // The second row, which changes the passcode, is there only while restrictions are on.
    EXPECT_EQ(rows(kEnabled), 2);
    EXPECT_EQ(item(kEnabled, 0)->text(), text("WQUSettingParentalControlsTurnOff"));
    EXPECT_EQ(item(kEnabled, 1)->text(), text("WQUSettingParentalControlsChangePasscode"));
    EXPECT_FALSE(item(kStore, kPurchase)->isDimmed());

    // Setting the passcode has unlocked this stay, so turning off goes straight through. It also
    // clears the passcode, which is why the next turn-on opens in kModeSet and not kModeEnter.
    select(kEnabled, 0);
    EXPECT_EQ(top(), screen.get()) << "the passcode was just set";
    EXPECT_FALSE(manager()->accessControlEnabled());
    EXPECT_FALSE(manager()->pin().has_value());
    select(kEnabled, 0);
    ASSERT_TRUE(passcodeScreen());
    EXPECT_EQ(passcodeScreen()->mode(), GXParentalControlsPasscodeController::kModeSet) << "a new passcode again";
}

TEST_F(SettingsParentalControlsViewControllerTest, ChangesNeedThisScreensOwnPasscodeOncePerStay) {
    restrictWith("1234");
    visit();
    select(kStore, kPurchase);
    ASSERT_TRUE(passcodeScreen());
    EXPECT_EQ(passcodeScreen()->mode(), GXParentalControlsPasscodeController::kModeEnter);
    // Another screen's success lets nothing through.
    auto stranger = pf::make<GXViewController>();
    // The notification carries the stranger as its object, not the passcode screen that was opened
    // here. Listening for the name alone would unlock the settings and change the purchase mode.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXPasscodeSuccessfullyEnteredNotification,
                                                                               stranger.get(), pf::Value());
    ui().settle();
    EXPECT_EQ(manager()->accessModeForPurchase(), 0);
    EXPECT_FALSE(screen->correctPIN());
    // Menu leaves every setting as it was.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    ASSERT_EQ(top(), screen.get());
    EXPECT_EQ(manager()->accessModeForPurchase(), 0);
    EXPECT_TRUE(manager()->accessControlEnabled());

    unlockWith(kStore, kPurchase);
    // The first entry is the change that waited for the passcode, 0 to 2. The three presses in the
    // loop then give 1, 0 and 2, a full turn of the cycle.
    std::vector<int32_t> walked{manager()->accessModeForPurchase()};
    for (int i = 0; i < 3; ++i) {
        select(kStore, kPurchase);
        walked.push_back(manager()->accessModeForPurchase());
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{2, 1, 0, 2})) << "one passcode, then no more asking";
    EXPECT_EQ(top(), screen.get());

    // The region chooser on top: its choice shows on return, and the screen is still unlocked.
    select(kStore, kRegion);
    auto* chooser = dynamic_cast<SettingsParentalLocaleController*>(top());
    ASSERT_TRUE(chooser);
    // The row is looked up from the locale ID, so the test does not depend on the order of the
    // chooser's list.
    chooser->list()->setSelection(chooser->localeProvider()->indexOfLocaleID(58));
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_EQ(top(), screen.get());
    EXPECT_EQ(manager()->defaultRatingSystemID(), 58);
    EXPECT_EQ(value(kStore, kRegion), text("WQUSettingParentalControlsHongKong"));
    EXPECT_TRUE(screen->correctPIN());
    select(kStore, kPurchase);
    EXPECT_EQ(top(), screen.get());
    // The walk above ended at 2, so one more press gives 1. Getting there without a passcode shows
    // that the unlock outlasted the chooser.
    EXPECT_EQ(manager()->accessModeForPurchase(), 1);

    // A new visit asks again.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    visit();
    select(kStore, kPurchase);
    EXPECT_TRUE(passcodeScreen());
}

TEST_F(SettingsParentalControlsViewControllerTest, ModesOfPurchasesExplicitContentAndWirelessDisplay) {
    restrictWith("1234");
    manager()->setAccessModeForPurchase(5);
    visit();
    // The manager reads a mode it does not know as hidden, so the screen never sees it.
    EXPECT_EQ(value(kStore, kPurchase), text("WQUSettingParentalControlsHide"));

    unlockWith(kStore, kExplicit);
    // One row stands for these five media types, so a press has to move them together. It
    // alternates between 0 and 2 and never stops at 1, unlike the purchase row.
    const std::vector<pf::Ref<GXMediaType>> types = {GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::podcast(),
                                                     GXMediaType::streamingPodcast(), GXMediaType::podcastSubscription()};
    for (const auto& type : types) EXPECT_EQ(manager()->explicitAccessModeForMediaType(*type), 2) << type->typeString();
    EXPECT_EQ(value(kStore, kExplicit), text("WQUSettingParentalControlsAsk"));
    select(kStore, kExplicit);
    for (const auto& type : types) EXPECT_EQ(manager()->explicitAccessModeForMediaType(*type), 0) << type->typeString();
    EXPECT_EQ(value(kStore, kExplicit), text("WQUSettingParentalControlsAllow"));

    // Reads the stored mode, which shows that a press on a dimmed row changed nothing, even where
    // the text would not tell.
    auto mode = [](const char* category) {
        return manager()->accessModeForApplianceCategoryIdentifier(kSETTINGSApplianceIdentifier, category);
    };
    // The passcode given for the explicit row still holds, so these presses act at once. The first
    // row goes 0, 2, 1, where 1 is hidden.
    std::vector<int32_t> walked;
    for (int i = 0; i < 2; ++i) {
        select(kOlvent, 0);
        walked.push_back(mode(kSettingsOlventCategory));
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(item(kOlvent, 1)->isDimmed()) << "the settings themselves are hidden";
    // The second row is inert while the first is hidden, so its mode stays 0. The next press takes
    // the first row from 1 back to 0 and makes the second usable again.
    select(kOlvent, 1);
    EXPECT_EQ(mode(kSettingsOlventCRDCategory), 0);
    select(kOlvent, 0);
    EXPECT_EQ(mode(kSettingsOlventCategory), 0);
    select(kOlvent, 1);
    EXPECT_EQ(mode(kSettingsOlventCRDCategory), 2);
    EXPECT_EQ(value(kOlvent, 1), text("WQUSettingParentalControlsAsk"));
    // Back to 0 directly from 2: this row has two states, not three.
    select(kOlvent, 1);
    EXPECT_EQ(mode(kSettingsOlventCRDCategory), 0);
}

TEST_F(SettingsParentalControlsViewControllerTest, LimitsStepUpThroughNoLimitAndBack) {
    restrictWith("1234");
    visit();
    unlockWith(kStore, kMovies);
    // The expected limit after every step. A null text marks no limit, where the row changes its
    // wording and has no rating to compare.
    struct Step {
        int64_t rank;
        const char* shown;
    } steps[] = {{100, "G"}, {200, "PG"}, {300, "PG-13"}, {-1, nullptr}, {100, "G"}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        // unlockWith has already taken the first step, to G, so pressing again at i = 0 would skip
        // it.
        if (i > 0) select(kStore, kMovies);
        const Step& step = steps[i];
        // One choice is written to three rating systems and two movie types. System 2 has a single
        // movie row here, U at 100, yet it is expected to follow to 200 and 300, so the steps come
        // from system 1's table.
        for (int64_t system : {int64_t(1), int64_t(2), int64_t(57)}) {
            for (const auto& type : {GXMediaType::storeRentalMovie(), GXMediaType::movie()}) {
                int64_t stored = threshold(type, system);
                // No limit can be stored in either form, so both are accepted.
                if (step.rank == -1)
                    EXPECT_TRUE(stored == -1 || stored == kGXRatingNoLimitRank) << i << " " << stored;
                else
                    EXPECT_EQ(stored, step.rank) << i << " system " << system << " " << type->typeString();
            }
        }
        if (step.shown) {
            EXPECT_EQ(value(kStore, kMovies), step.shown) << i;
            EXPECT_EQ(item(kStore, kMovies)->text(), text("WQUSettingParentalControlsRestrictMoviesTo"));
        } else {
            EXPECT_EQ(item(kStore, kMovies)->text(), text("WQUSettingParentalControlsRestrictMovies")) << i;
        }
    }

    std::vector<int64_t> tv;
    // Six presses climb the TV ranks from 100 to 600 and the seventh lifts the limit. No passcode
    // comes up, as the movie row has already unlocked the screen.
    for (int i = 0; i < 7; ++i) {
        select(kStore, kTV);
        tv.push_back(threshold(GXMediaType::TVShow(), 1));
    }
    ASSERT_EQ(tv.size(), 7u);
    EXPECT_EQ(std::vector<int64_t>(tv.begin(), tv.begin() + 6), (std::vector<int64_t>{100, 200, 300, 400, 500, 600}));
    EXPECT_TRUE(tv[6] == -1 || tv[6] == kGXRatingNoLimitRank) << tv[6];
}

TEST_F(SettingsParentalControlsViewControllerTest, UKTVShowsAlternateBetweenAskAndAllow) {
    restrictWith("1234");
    // Set before the visit because the TV row takes its wording and its two-step behaviour from
    // the chosen system.
    manager()->setDefaultRatingSystemID(2);
    // Kept to prove at the end that the presses left system 1's TV limit alone.
    const int64_t usBefore = threshold(GXMediaType::TVShow(), 1);
    visit();
    EXPECT_EQ(item(kStore, kTV)->text(), text("WQUSettingsParentalControlsUKTVShows"));
    EXPECT_EQ(value(kStore, kTV), text("WQUSettingParentalControlsAllow"));
    EXPECT_EQ(value(kStore, kRegion), text("WQUSettingParentalControlsUnitedKingdom"));
    unlockWith(kStore, kTV);
    // The unlock made the first change, from Allow to Ask. With the threshold at 200, a show
    // ranked 300 lies above it and gets mode 2, which is ask.
    EXPECT_EQ(threshold(GXMediaType::TVShow(), 2), 200);
    EXPECT_EQ(manager()->accessModeForMediaTypeWithRatingSystemIDWithRank(*GXMediaType::TVShow(), 2, 300), 2);
    EXPECT_EQ(value(kStore, kTV), text("WQUSettingParentalControlsAsk"));
    select(kStore, kTV);
    // The second press removes the limit, in either of its two stored forms, and the row reads
    // Allow again.
    int64_t allowed = threshold(GXMediaType::TVShow(), 2);
    EXPECT_TRUE(allowed == -1 || allowed == kGXRatingNoLimitRank) << allowed;
    EXPECT_EQ(value(kStore, kTV), text("WQUSettingParentalControlsAllow"));
    EXPECT_EQ(threshold(GXMediaType::TVShow(), 1), usBefore) << "system 2 only";
}

}  // namespace
