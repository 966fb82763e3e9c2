#include "apps/settings/SettingsAccessibilityCaptioningCustomStylesController.h"
#include "apps/settings/SettingsAdTrackingOptionsViewController.h"
#include "apps/settings/SettingsAnalyticsViewController.h"
#include "apps/settings/SettingsCaptionStyleEditorMaker.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsSubtitleLanguageController.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "platform/services/KRXPreferences.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/system/setup/OnboardingBundleFixture.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace MA = KRXMediaAccessibility;
using V = pf::Value;

// A list screen of these pages on the harness, with the rows it shows read back.
class SmallPageTest : public settingstest::SettingsScreenTest {
protected:
    // The list pointer is dropped before the base class empties the controller stack, since the
    // list belongs to a screen on that stack.
    void TearDown() override {
        listed = nullptr;
        settingstest::SettingsScreenTest::TearDown();
    }
    // Takes the list along with its screen because each kind of screen hands it out differently:
    // some through a media menu view, the caption styles screen directly.
    void show(pf::Ref<GXController> screen, GXListView* list) {
        listed = list;
        open(std::move(screen));
    }
    // Lets pending work finish, then looks up the row's control. A row with an action button wraps
    // its menu item, so the item is taken out of the wrapper. The result is null when the list
    // gives no control for the path or the control is of another kind; callers that read it
    // directly rely on the row being in view.
    GXMenuItem* item(int32_t section, int32_t row) {
        ui().runUntilIdle();
        GXControl* control = listed->visibleRowAtIndexPath(*pf::IndexPath::make(section, row));
        if (auto* withButton = dynamic_cast<KRXActionButtonMenuItem*>(control)) return withButton->menuItem();
        return dynamic_cast<GXMenuItem*>(control);
    }
    // Returns the texts of the check-marked rows of section 0, from the top down, so expected
    // lists have to be written in row order. A row without a menu item is passed over as if it
    // were unmarked.
    std::vector<std::string> markedRows(int32_t count) {
        std::vector<std::string> marked;
        for (int32_t row = 0; row < count; ++row)
            if (GXMenuItem* shown = item(0, row); shown && shown->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark))
                marked.push_back(shown->text());
        return marked;
    }
    // Focus is moved and allowed to settle before the press, because the press acts on whatever
    // has focus at that moment.
    void selectRow(int32_t section, int32_t row) {
        listed->selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    // A missing preview, a missing label and an empty label all read as an empty string, so a
    // check against "" means that no instructions are shown, not that a label exists.
    static std::string instructionsOf(SettingsPreviewView* preview) {
        return preview && preview->instructionsLabel() ? preview->instructionsLabel()->text() : std::string();
    }

    // Not owned: it points into the screen last given to show() and is good for as long as that
    // screen lives.
    GXListView* listed = nullptr;
};

// MARK: Subtitle language

class SettingsSubtitleLanguageTest : public SmallPageTest {
protected:
    // Each call builds a new chooser, so a test can choose again after the previous one has taken
    // itself off the stack.
    void showChooser() {
        chooser = pf::make<SettingsSubtitleLanguageController>();
        show(chooser, chooser->mediaMenuView()->list());
    }
    // A key that isn't listed fails the test but doesn't stop it; the number returned is then one
    // past the last row.
    int32_t rowOf(const std::string& key) {
        const auto& keys = chooser->menuItemKeys();
        auto found = std::find(keys.begin(), keys.end(), key);
        EXPECT_NE(found, keys.end()) << key;
        return int32_t(found - keys.begin());
    }
    pf::Ref<SettingsSubtitleLanguageController> chooser;
};

// Mode 0 marks the Off row and mode 1 the Auto row, while a default language marks its own row.
// With mode 1 and "de" both Auto and German are marked.
TEST_F(SettingsSubtitleLanguageTest, TheMarkFollowsTheRenderModeAndTheDefaultLanguage) {
    auto facade = KRXSettingsFacade::sharedInstance();
    struct Case {
        int64_t mode;
        std::optional<std::string> language;
        std::vector<std::string> marked;
    } cases[] = {
        {0, std::nullopt, {GXLocalizedString("GXLanguageOff")}},
        {1, std::nullopt, {GXLocalizedString("GXLanguageAuto")}},
        {2, "de", {GXLocalizedStringManager::localizedLanguageForCode("de")}},
        // The language row keeps its mark while automatic subtitles pick the track.
        {1, "de", {GXLocalizedString("GXLanguageAuto"), GXLocalizedStringManager::localizedLanguageForCode("de")}},
    };
    // The chooser is opened once, before any case is applied, so the marks can come out right only
    // if the open list follows later changes in the facade.
    showChooser();
    const int32_t count = int32_t(chooser->menuItemKeys().size());
    EXPECT_EQ(std::vector<std::string>(chooser->menuItemKeys().begin(), chooser->menuItemKeys().begin() + 2),
              (std::vector<std::string>{"GXLanguageOff", "GXLanguageAuto"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.language.value_or("none"));
        facade->setSubtitleRenderMode(c.mode);
        facade->setDefaultSubtitleLanguage(c.language);
        ui().settle();  // the coalesced notification reloads the list
        EXPECT_EQ(markedRows(count), c.marked);
    }
}

// Picking a language stores mode 2 with its code; Off and Auto store modes 0 and 1 and clear the
// language.
TEST_F(SettingsSubtitleLanguageTest, AChoiceSetsModeAndLanguageInOneNotificationAndRemovesTheScreen) {
    auto facade = KRXSettingsFacade::sharedInstance();
    struct Case {
        std::string key;
        int64_t mode;
        std::optional<std::string> language;
    } cases[] = {{"de", 2, "de"}, {"GXLanguageOff", 0, std::nullopt}, {"GXLanguageAuto", 1, std::nullopt}};
    // Starting from mode 1 makes every case a real change: "de" goes from 1 to 2, Off from 2 to 0
    // and clears "de", Auto from 0 to 1.
    facade->setSubtitleRenderMode(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        showChooser();
        // Taken once the screen has opened and settled, so notifications from the setup or from an
        // earlier case aren't counted.
        const size_t mark = ui().notificationsRecorded();
        selectRow(0, rowOf(c.key));
        EXPECT_EQ(facade->subtitleRenderMode(), c.mode);
        EXPECT_EQ(facade->defaultSubtitleLanguage(), c.language);
        // Mode and language are two settings, yet the choice has to reach observers as a single
        // notification.
        EXPECT_EQ(ui().notificationCount(KRXSettingsFacadeSubtitleSettingsChangedNotification, mark), 1u);
        EXPECT_EQ(top(), opener.get());
    }
    // Opened again after the choices above, to see that Off and Auto still lead the list whatever
    // was picked before.
    showChooser();
    EXPECT_EQ(chooser->menuItemKeys()[0], "GXLanguageOff");
    EXPECT_EQ(chooser->menuItemKeys()[1], "GXLanguageAuto");
}

// MARK: Custom caption styles

class RecordingEditors final : public SettingsCaptionStyleEditorMaker {
public:
    // Notes the title and profile it was asked for and returns a blank screen, so the caller has
    // something real to push and the test can later pop it.
    pf::Ref<GXController> makeEditStyleController(const std::string& title, const std::string& profileID) override {
        opened.push_back(title + " / " + profileID);
        auto editor = pf::make<GXViewController>();
        editor->setView(GXControl::control());
        return editor;
    }
    std::vector<std::string> opened;
};

class SettingsAccessibilityCaptioningCustomStylesTest : public SmallPageTest {
protected:
    // The shared maker may point to a recorder that lived inside the test's body and is gone by
    // now, so the slot is cleared before the screens are taken down.
    void TearDown() override {
        SettingsCaptionStyleEditorMaker::setShared(nullptr);
        screen = nullptr;
        SmallPageTest::TearDown();
    }
    // Writes straight to the profile store, without going through a screen. The order decides
    // where the style stands in the list: a lower number comes first, whichever style was made
    // first.
    static std::string style(const std::string& name, double order) {
        const std::string profile = MA::createCaptionProfile();
        MA::setCaptionProfileName(profile, name);
        MA::setCaptionProfileOrder(profile, order);
        return profile;
    }
    void showStyles() {
        screen = pf::make<SettingsAccessibilityCaptioningCustomStylesController>("Styles", "");
        show(screen, screen->list());
    }
    // Reads the screen's own list of custom styles rather than the visible rows, so the default
    // profile isn't among the names.
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (const auto& profile : screen->customStyleProfiles()) shown.push_back(MA::captionProfileName(profile));
        return shown;
    }
    // Null when the row isn't in view or carries no button. A hidden button is still returned,
    // which lets a test tell hidden from missing.
    GXButtonControl* deleteButton(int32_t row) {
        ui().runUntilIdle();
        auto* withButton = dynamic_cast<KRXActionButtonMenuItem*>(listed->visibleRowAtIndexPath(*pf::IndexPath::make(0, row)));
        return withButton ? dynamic_cast<GXButtonControl*>(withButton->actionButton()) : nullptr;
    }
    const std::string base = "Style";  // the English table's text of "WQUSettingAccessibilityCaptioningStyle"
    pf::Ref<SettingsAccessibilityCaptioningCustomStylesController> screen;
};

// The next number is one above the highest in use, whatever the order of the names: 1 and 3 give
// 4, and the gap at 2 isn't filled. Only a whole name made of the base, a space and digits counts,
// so "My Style 7" and "Style 2b" leave the answer at 1.
TEST_F(SettingsAccessibilityCaptioningCustomStylesTest, ANewStyleTakesTheNextNumberOfItsName) {
    ASSERT_EQ(text("WQUSettingAccessibilityCaptioningStyle"), base);
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {"none", {}, base + " 1"},
        {"1 then 3", {base + " 1", base + " 3"}, base + " 4"},
        {"3 then 1", {base + " 3", base + " 1"}, base + " 4"},
        {"a letter", {base + " A"}, base + " 1"},
        {"another name", {"My " + base + " 7", base + " 2b"}, base + " 1"},
        // A stored name of any length is read in one pass; a number too long to read is none.
        {"a very long number", {base + " 2", base + " " + std::string(100000, '9')}, base + " 3"},
        {"a long name", {base + " 2", base + " " + std::string(100000, '1') + "x"}, base + " 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsAccessibilityCaptioningCustomStylesController::nextStyleName(base, c.existing), c.expected);
    }
    // The base name is a pattern's literal text.
    EXPECT_EQ(SettingsAccessibilityCaptioningCustomStylesController::nextStyleName("S.", {"Sx 4", "S. 2"}), "S. 3");
}

TEST_F(SettingsAccessibilityCaptioningCustomStylesTest, CreatingAStyleMakesItActiveAndOpensItsEditor) {
    RecordingEditors editors;
    // Set before the screen opens and held as a plain pointer; the fixture's teardown clears it.
    SettingsCaptionStyleEditorMaker::setShared(&editors);
    // Made before the harness's clock started: the new style's order, the time, is later.
    style(base + " 1", -20);
    style(base + " 3", -10);
    showStyles();
    EXPECT_EQ(names(), (std::vector<std::string>{base + " 1", base + " 3"}));
    // Section 1 holds the single row that creates a style; the styles themselves are in section 0.
    selectRow(1, 0);
    const std::string created = MA::activeCaptionProfile();
    // Stops here if no new style became active, since the checks below would otherwise read the
    // default profile.
    ASSERT_NE(created, MA::kKRXDefaultCaptionProfile) << testing::PrintToString(MA::captionProfileIdentifiers());
    EXPECT_EQ(MA::captionProfileName(created), base + " 4");
    EXPECT_EQ(MA::captionProfileBackgroundOpacity(created), 0.0);
    EXPECT_EQ(MA::captionProfileWindowOpacity(created), 0.5);
    EXPECT_TRUE(MA::captionProfileIsEditable(created));
    EXPECT_EQ(editors.opened, std::vector<std::string>{base + " 4 / " + created});
    // Back on top, the list holds the new style last (its order is the time of its making).
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(names(), (std::vector<std::string>{base + " 1", base + " 3", base + " 4"}));
    // On return the screen's current profile is the style just made, not one of the two that were
    // there before.
    EXPECT_EQ(screen->profileID(), created);
}

TEST_F(SettingsAccessibilityCaptioningCustomStylesTest, RowsShowNamesOrIdentifiersAndTheDividerOnlyAfterStyles) {
    showStyles();
    // The answer has two layers: the outer one says that the screen gave an answer for this
    // section, the inner one is the header control, null when there is none. Both have to be
    // looked at.
    auto header = screen->listSectionHeaderForSection(*listed, 1);
    ASSERT_TRUE(header);
    EXPECT_FALSE(*header) << "no divider above the only row";
    EXPECT_EQ(item(1, 0)->text(), text("WQUSettingAccessibilityCaptionStyleCreateNewStyleLabel"));
    EXPECT_TRUE(item(1, 0)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));

    // The unnamed style is made first but has order 5, so "Large" with order 1 takes row 0 and the
    // unnamed one follows, showing its identifier in place of a name.
    const std::string unnamed = style("", 5);
    style("Large", 1);
    // The styles were written directly to the store, so the screen is told to read it again.
    screen->_reload();
    ui().settle();
    EXPECT_EQ(item(0, 0)->text(), "Large");
    EXPECT_EQ(item(0, 1)->text(), unnamed);
    header = screen->listSectionHeaderForSection(*listed, 1);
    auto* divider = header && *header ? dynamic_cast<GXHorizontalDividerControl*>(header->get()) : nullptr;
    ASSERT_TRUE(divider);
    EXPECT_TRUE(divider->drawsLine());
    // The full list holds the default profile exactly once, even though the rows leave it out.
    EXPECT_EQ(std::count(screen->styleProfiles().begin(), screen->styleProfiles().end(), MA::kKRXDefaultCaptionProfile), 1);
}

// Both rows own a delete button from the start; moving the focus changes which one is hidden.
TEST_F(SettingsAccessibilityCaptioningCustomStylesTest, TheDeleteButtonShowsOnlyOnTheFocusedRow) {
    style("One", 1);
    style("Two", 2);
    showStyles();
    for (int32_t focused : {0, 1}) {
        SCOPED_TRACE(focused);
        listed->selectRowAtIndexPath(*pf::IndexPath::make(0, focused));
        ui().settle();
        for (int32_t row : {0, 1}) {
            ASSERT_TRUE(deleteButton(row));
            EXPECT_EQ(deleteButton(row)->isHidden(), row != focused) << row;
        }
        EXPECT_EQ(deleteButton(focused)->accessibilityLabel(), GXLocalizedStringManager::accessibilityLocalizedStringForKey("AXDelete"));
    }
}

// The style that takes over is the first of the full ordered list. The orders here are 0 for the
// default profile, 1 for "One" and 2 for "Two", so deleting "Two" activates the default profile,
// not "One".
TEST_F(SettingsAccessibilityCaptioningCustomStylesTest, DeletingTheActiveStyleActivatesTheFirstStyleBeforeItGoes) {
    const std::string first = style("One", 1);
    const std::string second = style("Two", 2);
    MA::setActiveCaptionProfile(second);
    showStyles();
    // The default profile (order 0) leads the ordered list.
    EXPECT_EQ(screen->styleProfiles().front(), MA::kKRXDefaultCaptionProfile);
    // Row 1 is "Two", because the default profile has no row in this section.
    listed->selectRowAtIndexPath(*pf::IndexPath::make(0, 1));
    ui().settle();
    ui().press(kGXRemoteRightButton);  // onto the delete button
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_FALSE(MA::captionProfileExists(second));
    EXPECT_EQ(MA::activeCaptionProfile(), MA::kKRXDefaultCaptionProfile);
    EXPECT_EQ(names(), std::vector<std::string>{"One"});
    EXPECT_TRUE(MA::captionProfileExists(first));
}

// No editor maker is set in this test, so pressing a style has nothing to open: a sound is played
// and the screen stays on top.
TEST_F(SettingsAccessibilityCaptioningCustomStylesTest, WithoutAnEditorAStylePlaysTheLimitSound) {
    style("One", 1);
    showStyles();
    // Drops what was recorded while the screen opened, so the sound checked below comes from the
    // selection.
    ui().clearRecords();
    selectRow(0, 0);
    EXPECT_EQ(ui().soundsPlayed().back(), 18);
    EXPECT_EQ(top(), screen.get());
}

// MARK: Usage data

class SettingsAnalyticsTest : public SmallPageTest {
protected:
    void SetUp() override {
        SmallPageTest::SetUp();
        // The page's second row takes its title from this bundle: ButtonTitle names the key BT,
        // and the string table turns BT into the text the row shows.
        bundles.write(SettingsAnalyticsViewController::kPrivacyBundle, V::dictionary({{"ButtonTitle", "BT"}}),
                      {{"BT", "About Diagnostics & Privacy"}});
    }
    // The build override and the demo key are set outside the page and would outlast it, so both
    // are removed here; the empty value takes the place of the stored flag.
    void TearDown() override {
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain)->setObjectForKey(V(), "StoreDemoMode");
        page = nullptr;
        SmallPageTest::TearDown();
    }
    void showPage() {
        page = pf::make<SettingsAnalyticsViewController>();
        show(page, page->mediaMenuView()->list());
    }
    ztest::OnboardingBundles bundles{root()};
    pf::Ref<SettingsAnalyticsViewController> page;
};

// The switch can be turned only when the build isn't internal and the box isn't in demo mode.
// Otherwise the row is dimmed, a press leaves the setting alone, and a different sound is heard.
TEST_F(SettingsAnalyticsTest, TheSwitchTurnsOverUnlessTheBuildOrDemoFixesIt) {
    struct Case {
        const char* name;
        bool internal;
        bool demo;
        bool changes;
        int32_t sound;
    } cases[] = {
        {"customer box", false, false, true, 1},
        {"internal build", true, false, false, 16},
        {"store demo", false, true, false, 16},
    };
    auto facade = KRXSettingsFacade::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both conditions are in place before the page is made, so it opens already knowing
        // whether the switch is fixed.
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain)->setBoolForKey(c.demo, "StoreDemoMode");
        facade->setCrashReportingEnabled(false);
        // A demonstration box may hold its own answer; the page shows it and leaves it.
        const bool before = facade->crashReportingEnabled();
        // For the customer box the setting goes from false to true; in the fixed cases the
        // expected answer is whatever was read back, not an assumed false.
        const bool after = c.changes ? !before : before;
        showPage();
        EXPECT_EQ(item(0, 0)->rightJustifiedText(), text(before ? "WQUSettingUsageOptedIn" : "WQUSettingUsageOptedOut"));
        EXPECT_EQ(item(0, 0)->isDimmed(), !c.changes);
        ui().clearRecords();
        selectRow(0, 0);
        EXPECT_EQ(facade->crashReportingEnabled(), after);
        EXPECT_EQ(item(0, 0)->rightJustifiedText(), text(after ? "WQUSettingUsageOptedIn" : "WQUSettingUsageOptedOut"));
        // Compares the whole record, so the press has to give exactly one sound.
        EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{c.sound});
        // The page doesn't leave by itself after a press, so it is taken off the stack before the
        // next case builds its own.
        ui().stack().removeController(pf::Ref<GXController>(page));
        ui().settle();
    }
}

TEST_F(SettingsAnalyticsTest, TheSwitchExplainsItselfAndThePrivacyRowOpensTheStatement) {
    showPage();
    listed->selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
    ui().settle();
    EXPECT_EQ(instructionsOf(page->previewView()), text("CrashReportPermissionSettingsText"));
    EXPECT_EQ(item(0, 1)->text(), "About Diagnostics & Privacy");
    selectRow(0, 1);
    EXPECT_TRUE(dynamic_cast<ZQPrivacySplashController*>(top()));
    ui().stack().popController();
    // Focus comes back to the privacy row, which has no instructions, so the text shown for the
    // switch has to be gone.
    ui().settle();
    EXPECT_EQ(instructionsOf(page->previewView()), "");
}

// MARK: Radio advertising

class RecordingAdvertising final : public SettingsAdTrackingOptionsViewController::Advertising {
public:
    // Keeps the opt-in answer in memory and counts resets, so the tests can see what the page
    // asked for without a real advertising service.
    bool admoraOptInStatus() override { return optedIn; }
    void setAdmoraOptInStatus(bool value) override { optedIn = value; }
    void resetAdvertisingIdentifier() override { ++resets; }
    // Starts opted in, so the first press on the toggle has to turn it off.
    bool optedIn = true;
    int resets = 0;
};

class SettingsAdTrackingTest : public SmallPageTest {
protected:
    void SetUp() override {
        SmallPageTest::SetUp();
        // The page gets the same object the test holds, so a change made through the page can be
        // read directly from the test's pointer.
        page = pf::make<SettingsAdTrackingOptionsViewController>(advertising);
        show(page, page->mediaMenuView()->list());
    }
    void TearDown() override {
        page = nullptr;
        SmallPageTest::TearDown();
    }
    std::shared_ptr<RecordingAdvertising> advertising = std::make_shared<RecordingAdvertising>();
    pf::Ref<SettingsAdTrackingOptionsViewController> page;
};

TEST_F(SettingsAdTrackingTest, TheRowsAndTheOptInToggle) {
    const std::vector<std::string> rows = {text("WQUSettingRadioAdSetting"), text("WQUSettingRadioAdTrackingResetButtonTitle"),
                                           text("WQUSettingRadioAdTrackingLearnMore")};
    for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(item(0, row)->text(), rows[size_t(row)]);
    EXPECT_TRUE(item(0, 2)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    EXPECT_EQ(item(0, 0)->rightJustifiedText(), text("WQUSettingRadioAdmoraOptedIn"));
    // Nothing has been selected yet: the page opens with focus on the first row, and the preview
    // already describes it.
    EXPECT_EQ(instructionsOf(page->previewView()), text("WQUSettingRadioAdLimitDescription"));
    selectRow(0, 0);
    EXPECT_FALSE(advertising->optedIn);
    EXPECT_EQ(item(0, 0)->rightJustifiedText(), text("WQUSettingRadioAdmoraOptedOut"));
    // The reset row is focused but not pressed, so no dialog opens; it has no instructions of its
    // own.
    listed->selectRowAtIndexPath(*pf::IndexPath::make(0, 1));
    ui().settle();
    EXPECT_EQ(instructionsOf(page->previewView()), "");
}

// The dialog opens with its cancelling button focused, so pressing select at once resets nothing.
// One step down reaches the confirming button, and the menu button closes the dialog without a
// reset.
TEST_F(SettingsAdTrackingTest, TheIdentifierIsResetOnlyOnConfirmation) {
    struct Case {
        const char* name;
        std::vector<int32_t> presses;
        int resets;
    } cases[] = {
        {"cancel", {kGXRemotePlayPauseSelectButton}, 0},
        {"menu", {kGXRemoteMenuButton}, 0},
        {"confirm", {kGXRemoteDownButton, kGXRemotePlayPauseSelectButton}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one page and one counter, so the count starts again from zero each time.
        advertising->resets = 0;
        selectRow(0, 1);
        // Stops here if the dialog didn't open, as the presses below would then go to the page
        // itself.
        ASSERT_TRUE(GXDialog::isDialogPostedWithIdentifier("ResetAdIdentifier"));
        for (int32_t press : c.presses) ui().press(press);
        ui().settle();
        EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("ResetAdIdentifier"));
        EXPECT_EQ(advertising->resets, c.resets);
    }
}

TEST_F(SettingsAdTrackingTest, LearnMorePostsItsAlert) {
    listed->selectRowAtIndexPath(*pf::IndexPath::make(0, 2));
    ui().settle();
    bool shown = false;
    // Set up before the press that opens the alert, because the check and the dismissal have to
    // happen while the alert is up. The flag is set only inside this callback, so it stays false
    // if no alert ever appears.
    onceModal([&] {
        shown = GXDialog::isDialogPostedWithIdentifier("SettingsAdTrackingLearnMore");
        ui().press(kGXRemoteSelectButton);
    });
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_TRUE(shown);
}

}  // namespace
