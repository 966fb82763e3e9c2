/*
 * Checks the screen saver settings screen and its details screen by pressing rows and then reading
 * the stored settings, the rows, the sounds and the spoken text. A scripted artwork chooser stands
 * in for the real one: its flags decide what the screen offers, and it records each request it
 * gets. The fixture installs three themes that differ in what they can be used for, and many
 * expected row numbers follow from them. Much of this state lives in shared instances, so TearDown
 * puts it back piece by piece. A last parameterized test writes screenshots instead of comparing
 * values.
 */
#include "apps/settings/SettingsScreenSaverController.h"

#include "apps/settings/SettingsChooseAlbumArtworkController.h"
#include "apps/settings/SettingsScreenSaverDetailsController.h"
#include "apps/settings/SettingsScreens.h"
#include "media/images/GXImageManager.h"
#include "photos/GXSlideshowSettingsController.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/ui/QuarterScreens.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The album-artwork chooser as the screen sees it: what it answers, and what it was asked.
class ArtworkChooser final : public SettingsChooseAlbumArtworkController {
public:
    bool isAlbumArtAvailable() override { return available; }
    // The string is an output that this double leaves untouched; only the returned flag is
    // scripted.
    bool hasMultipleOptions(std::string*) override { return multiple; }
    // Notes the request before deciding, so a refused one is counted too. A refusal returns before
    // anything is stored and without calling the completion, and the screen has to cope with that.
    bool handleSelectionUsingStack(GXControllerStack* stack, bool selectDefault, Completion completion) override {
        requests.push_back({stack != nullptr, selectDefault});
        if (!takes) return false;
        // Stored before the completion runs, so a screen that refreshes itself in the completion
        // already reads the new source.
        if (storesCloudLibrary)
            sharedDorvanePreferences()->setObjectForKey(
                pf::Value::dictionary({{KRXScreenSaverArchiverType, "KRXScreenSaverArchiverTypeLumoraMatch"},
                                       {KRXScreenSaverArchiverCollectionName, "Cloud Library"}}),
                "ScreenSaverPrefKey");
        if (completion) completion(*this);
        return true;
    }

    // Keeps only whether a stack was handed over, not the stack itself, so a stored request holds
    // no pointer to it.
    struct Request {
        bool withStack;
        bool selectDefault;
    };
    // By default there is no album art, and a selection is accepted and stores the cloud library.
    // Tests change the flags on the chooser that the open screen already holds.
    bool available = false;
    bool multiple = false;
    bool takes = true;
    bool storesCloudLibrary = true;
    // Grows over the whole test and is not emptied between steps, so later checks count the
    // earlier requests as well.
    std::vector<Request> requests;
};

// Collects what would have been spoken, so a test can compare the last announcement.
class HeardReader final : public GXSayline {
public:
    std::vector<std::string> heard;

protected:
    void speak(const std::string& text) override { heard.push_back(text); }
};

// The spinner is drawn by a control of its own, which the row holds while it shows it.
bool spins(GXMenuItem* item) {
    // Callers pass the result of a lookup and cast that may be null; such a row counts as not
    // spinning.
    if (!item) return false;
    // Looks at the direct subviews only, not at controls nested deeper.
    for (const auto& child : item->subviews())
        if (dynamic_cast<GXWaitSpinnerControl*>(child.get())) return true;
    return false;
}

// Builds a theme whose title key follows from its own key: "A" gets "ATitle", which is the string
// the tests look up. The extra flag both selects the slideshow identifier and announces additional
// settings.
pf::Ref<KRXScreenSaverTheme> theme(const char* key, bool photos, bool artwork, bool extra) {
    KRXScreenSaverTheme::Fields fields;
    fields.screensaverIdentifier = extra ? kKRXScreenSaverSlideshowIdentifier : kKRXScreenSaverPhotoIdentifier;
    fields.slideShowKey = key;
    fields.localizableKey = std::string(key) + "Title";
    fields.usableForPhotos = photos;
    fields.usableForAlbumArtwork = artwork;
    fields.hasExtraSetupInfo = extra;
    return pf::make<KRXScreenSaverTheme>(std::move(fields));
}

// Opens the settings screen around three known themes and the scripted chooser. In the list,
// section 0 holds the general rows (start time, music, preview, source) and section 1 holds the
// themes.
class SettingsScreenSaverTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        KRXDefaultPhotos::setShared(&photos);
        KRXScreenSaverArchiver::installShared();
        // The facade's first look drops themes set before it; look once, then set the fixture's:
        // A photos and album art, B photos with extra settings, C album art only.
        (void)facade().screensaverThemes();
        facade().setSaverThemes(std::vector<pf::Ref<KRXScreenSaverTheme>>{
            theme("A", true, true, false), theme("B", true, false, true), theme("C", false, true, false)});
        // Theme A is the starting selection. It is the one usable for both photos and album art,
        // so tests can switch the source without changing the theme.
        facade().setSelectedScreenSaverTheme(facade().screensaverThemes()[0].get());
        // The reader has to be enabled and shared before a screen opens, so that it hears the
        // whole test.
        reader = pf::make<HeardReader>();
        reader->setEnabled(true);
        GXSayline::setShared(reader);
    }
    // The screen and the controller stack go first, while the managers they use are still in
    // place. After that the shared services are reset, and the base class tears down last.
    void TearDown() override {
        screen = nullptr;
        ui().stack()._removeAllControllersForTesting();
        GXSayline::setShared(nullptr);
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        // The themes' pictures made the process's image caches under this test's root, which
        // goes now; a later test makes its own.
        GXImageManager::_resetSharedManagersForTesting();
        // The factory that a test registers refers to a local variable of its body, so it must not
        // outlive that test.
        SettingsScreens::registerScreen(kSettingsChooseScreenSaverPhotosClassName, nullptr);
        // Clears the fixture's themes from the shared facade, as opposed to storing an empty list.
        facade().setSaverThemes(std::nullopt);
        KRXScreenSaverArchiver::_resetForTesting();
        KRXDefaultPhotos::setShared(nullptr);
        settingstest::SettingsScreenTest::TearDown();
    }

    static KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }
    // Writes the preference directly, without going through the screen. An open list is not told
    // about it, so a test either asks for a newly built row or reloads the list.
    static void storeArchive(const char* type, const char* name) {
        sharedDorvanePreferences()->setObjectForKey(
            pf::Value::dictionary({{KRXScreenSaverArchiverType, type}, {KRXScreenSaverArchiverCollectionName, name}}),
            "ScreenSaverPrefKey");
    }
    // Reads the type back through the facade and the archiver, so it reports what the program
    // would see and not the raw preference.
    static std::string storedType() {
        return KRXScreenSaverArchiver::screenSaverTypeFromArchive(facade().screenSaverCollectionArchive());
    }
    static void setStoreDemo(bool on) {
        KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain)->setObjectForKey(pf::Value(on), "StoreDemoMode");
    }

    // Makes a new controller each time but passes the same chooser, so flags set before or after
    // opening both take effect.
    void openScreen() {
        screen = SettingsScreenSaverController::init(chooser);
        open(screen);
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Has the controller build the row anew. The result is null when the controller has no such
    // row, which lets a test check where a section ends.
    pf::Ref<GXMenuItem> row(int32_t section, int32_t index) {
        auto made = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, index));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    // Selects the row and settles before pressing, so that Select acts on this row; the second
    // settle lets the effects finish before the caller looks.
    void press(int32_t section, int32_t index) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, index));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    std::vector<std::string> themeTitles() {
        std::vector<std::string> titles;
        int32_t count = *screen->listNumberOfRowsInSection(list(), 1);
        for (int32_t i = 0; i < count; ++i) titles.push_back(row(1, i)->text());
        return titles;
    }
    // Returns every marked row instead of the first one, so comparing it with a one-element list
    // also proves that no other row has a check mark.
    std::vector<int32_t> markedThemeRows() {
        std::vector<int32_t> marked;
        int32_t count = *screen->listNumberOfRowsInSection(list(), 1);
        for (int32_t i = 0; i < count; ++i)
            if (row(1, i)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark)) marked.push_back(i);
        return marked;
    }
    // Puts the theme's localized title into the localized pattern, for rows that name both a theme
    // and its target.
    static std::string appended(const char* key, const char* themeKey) {
        return pf::format(text(key), localizedStoreString(themeKey));
    }

    vtest::BuiltInPhotos photos;
    pf::Ref<ArtworkChooser> chooser = pf::make<ArtworkChooser>();
    pf::Ref<HeardReader> reader;
    pf::Ref<SettingsScreenSaverController> screen;
};

TEST_F(SettingsScreenSaverTest, StartAfterCyclesThroughNeverAndTheMusicRowToggles) {
    openScreen();
    EXPECT_EQ(screen->menuView()->title(), text("SETTINGSScreenSaverName"));
    EXPECT_TRUE(screen->labels().count(kSettingsScreenSaverControllerLabel));
    EXPECT_EQ(row(0, 0)->text(), text("ScreenSaverStartAfter"));
    EXPECT_EQ(row(0, 0)->rightJustifiedText(), pf::format(text("WQUSettingScreenSaverTimeoutFormatMinutes"), 5))
        << "nothing stored reads 5 minutes";

    // Six presses go once around the cycle: from 5 minutes to 10, 15, 30, -1 and 2, and back to 5.
    std::vector<int64_t> stored;
    for (int i = 0; i < 6; ++i) {
        size_t sounds = ui().soundsPlayed().size();
        press(0, 0);
        stored.push_back(facade().screenSaverTimeout());
        // Exactly one more sound per press. This is an ASSERT because the next line reads the last
        // entry.
        ASSERT_EQ(ui().soundsPlayed().size(), sounds + 1);
        EXPECT_EQ(ui().soundsPlayed().back(), 10);
        // A timeout of -1 stands for never, so the row must show a word instead of a number of
        // minutes.
        if (stored.back() == -1) {
            EXPECT_EQ(row(0, 0)->rightJustifiedText(), text("WQUSettingScreenSaverTimeoutNever"));
        }
    }
    EXPECT_EQ(stored, (std::vector<int64_t>{10, 15, 30, -1, 2, 5}));
    // 7 is not one of the six steps, so the press cannot find a successor and goes to 2.
    facade().setScreenSaverTimeout(7);
    press(0, 0);
    EXPECT_EQ(facade().screenSaverTimeout(), 2) << "a value outside the cycle starts it again";

    EXPECT_EQ(row(0, 1)->rightJustifiedText(), GXLocalizedString("Yes"));
    press(0, 1);
    EXPECT_FALSE(facade().screenSaverAllowedOverMusic());
    // The default is true, so a false result can only come from a value that was really stored.
    EXPECT_FALSE(sharedDorvanePreferences()->boolForKeyDefaultValue("AllowScreenSaverOverMusic", true));
    EXPECT_EQ(row(0, 1)->rightJustifiedText(), GXLocalizedString("No"));
    EXPECT_EQ(ui().soundsPlayed().back(), 10);
}

TEST_F(SettingsScreenSaverTest, PreviewShowsTheSaverAndThePhotoRowOpensTheRegisteredChooser) {
    openScreen();
    // Stored after the screen opened; the row below is built on request and therefore shows the
    // new name without a reload.
    storeArchive(KRXScreenSaverArchiverTypeDefaultAnimalPhotos, "Animals");
    auto source = row(0, 3);
    EXPECT_EQ(source->text(), text("ScreenSaverPhotos"));
    EXPECT_EQ(source->rightJustifiedText(), "Animals");
    EXPECT_TRUE(source->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));

    press(0, 2);
    EXPECT_EQ(ui().soundsPlayed().back(), 1);
    EXPECT_TRUE(KRXScreenSaverManager::sharedInstance()->isScreenSaverShowing());
    // Takes the screen saver down again, so that the following presses are not made while it is
    // showing.
    KRXScreenSaverManager::sharedInstance()->_resetForTesting();

    size_t sounds = ui().soundsPlayed().size();
    press(0, 3);
    EXPECT_EQ(top(), screen.get()) << "no chooser registered: nothing happens";
    EXPECT_EQ(ui().soundsPlayed().size(), sounds);

    // A bare controller is enough, because the test only compares which object is on top of the
    // stack.
    auto chooserScreen = pf::make<GXViewController>();
    chooserScreen->setView(GXControl::control());
    SettingsScreens::registerScreen(kSettingsChooseScreenSaverPhotosClassName,
                                    [&] { return pf::Ref<GXController>(chooserScreen); });
    press(0, 3);
    EXPECT_EQ(top(), chooserScreen.get());
    // The count is still the one taken before both presses, so neither the ignored press nor the
    // one that opened a screen added a sound here.
    EXPECT_EQ(ui().soundsPlayed().size(), sounds);
}

TEST_F(SettingsScreenSaverTest, PrefetchNoticesShowAndHideTheSpinnerOnTheVisibleSourceRow) {
    openScreen();
    // Looks at the row on display, since the notifications must change that one; a row built on
    // request would not show whether the visible one was updated. It is looked up again for each
    // check in case the list has replaced it.
    auto visible = [&] {
        return dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, 3)));
    };
    ASSERT_TRUE(visible());
    EXPECT_FALSE(spins(visible()));
    // The spinner is expected directly after each post, without a settle, so it must be switched
    // while the notification is delivered.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXScreenSaverPrefetchStartNotification, nullptr);
    EXPECT_TRUE(spins(visible()));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXScreenSaverPrefetchCompleteNotification,
                                                                        nullptr);
    EXPECT_FALSE(spins(visible()));
}

// Which rows appear follows from the fixture's themes. With album art, A takes two rows, B one and
// C one, so there are 4. Without it, C drops out and A keeps a single row with its plain title,
// which leaves 2. Store demo mode puts one more row in front and makes it 3.
TEST_F(SettingsScreenSaverTest, ThemeRowsFollowAlbumArtworkAvailabilityAndStoreDemoMode) {
    struct Case {
        const char* name;
        bool available;
        bool storeDemo;
        std::vector<std::string> titles;
    } cases[] = {
        {"album art available", true, false,
         {appended("ScreenSaverAppendedTitlePhoto", "ATitle"), appended("ScreenSaverAppendedTitleAlbumArtwork", "ATitle"),
          localizedStoreString("BTitle"), appended("ScreenSaverAppendedTitleAlbumArtwork", "CTitle")}},
        {"no album art", false, false, {localizedStoreString("ATitle"), localizedStoreString("BTitle")}},
        {"store demo", false, true,
         {GXLocalizedString("WQUSettingScreenSaverRetailName"), localizedStoreString("ATitle"),
          localizedStoreString("BTitle")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStoreDemo(c.storeDemo);
        chooser->available = c.available;
        openScreen();
        EXPECT_EQ(themeTitles(), c.titles);
        // Rows count from 0, so the number of titles is the first index past the end: with 4
        // titles, index 4 must give no row.
        EXPECT_EQ(row(1, int32_t(c.titles.size())), nullptr);
        auto header = screen->listSectionHeaderForSection(list(), 1);
        ASSERT_TRUE(header);
        auto* divider = dynamic_cast<GXHorizontalDividerControl*>(header->get());
        ASSERT_TRUE(divider);
        EXPECT_EQ(divider->label(), text("ScreenSavers"));
        // The general rows have no header; only the themes get a labelled divider.
        EXPECT_FALSE(screen->listSectionHeaderForSection(list(), 0));
        // B is at index 1 without album art and at index 2 in store demo mode, behind the extra
        // row. With album art, index 1 is A's artwork row instead, which has no arrow. That is why
        // the expected value is the opposite of the availability.
        EXPECT_EQ(row(1, c.storeDemo ? 2 : 1)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow), !c.available)
            << "B, with extra settings, has the arrow";
        // Takes the screen off the stack so that the next case does not open on top of it.
        ui().stack().removeController(pf::Ref<GXController>(screen));
        ui().settle();
    }

    // The store-demo row is marked while no theme is selected, and choosing it selects none.
    setStoreDemo(true);
    openScreen();
    // The store-demo row is at index 0 and pushes A to index 1. A is still selected from SetUp, so
    // it has the mark.
    EXPECT_EQ(markedThemeRows(), (std::vector<int32_t>{1}));
    press(1, 0);
    EXPECT_FALSE(facade().selectedScreenSaverTheme());
    EXPECT_EQ(markedThemeRows(), (std::vector<int32_t>{0}));
    setStoreDemo(false);
}

TEST_F(SettingsScreenSaverTest, OnlyTheRowOfTheSelectedTargetIsMarkedAndTheArtworkRowArrowAsksTheChooser) {
    chooser->available = true;
    openScreen();
    EXPECT_EQ(markedThemeRows(), (std::vector<int32_t>{0})) << "photos stored: A's photo row";
    EXPECT_EQ(row(0, 3)->text(), text("ScreenSaverPhotos"));

    storeArchive("KRXScreenSaverArchiverTypeLumoraMatch", "Cloud Library");
    // The archive was written behind the screen's back, so the list is told to reload before the
    // marks are read. Theme A stays selected; only the kind of source decides which of its two
    // rows is marked.
    list().reload();
    EXPECT_EQ(markedThemeRows(), (std::vector<int32_t>{1})) << "album art stored: A's artwork row";
    auto source = row(0, 3);
    EXPECT_EQ(source->text(), text("ScreenSaverAlbumArtwork"));
    EXPECT_EQ(source->rightJustifiedText(), "Cloud Library");
    EXPECT_FALSE(source->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    // No reload here: building the row asks the chooser again, so the changed flag shows at once.
    chooser->multiple = true;
    EXPECT_TRUE(row(0, 3)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));

    size_t sounds = ui().soundsPlayed().size();
    press(0, 3);
    // The source row hands over the stack, so the chooser can show its own screen, and asks for no
    // default because the person is meant to choose. An ASSERT guards the index used below.
    ASSERT_EQ(chooser->requests.size(), 1u);
    EXPECT_TRUE(chooser->requests[0].withStack);
    EXPECT_FALSE(chooser->requests[0].selectDefault);
    EXPECT_EQ(ui().soundsPlayed().size(), sounds);
}

TEST_F(SettingsScreenSaverTest, ChoosingAThemeSwitchesTheSourceWhereTheTargetDiffers) {
    // With album art the theme rows are A with photos at 0, A with artwork at 1, B at 2 and C at
    // 3. The presses below rely on this order.
    chooser->available = true;
    storeArchive("KRXScreenSaverArchiverTypeLumoraMatch", "Cloud Library");
    openScreen();

    // A's photo row while artwork is selected: the built-in nature photos, focus kept on the row.
    press(1, 0);
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeDefaultNaturePhotos);
    ASSERT_TRUE(list().selectedIndexPath());
    EXPECT_EQ(list().selectedIndexPath()->section(), 1);
    EXPECT_EQ(list().selectedIndexPath()->row(), 0);
    EXPECT_EQ(markedThemeRows(), (std::vector<int32_t>{0}));
    EXPECT_EQ(reader->heard.back(), GXLocalizedStringManager::accessibilityLocalizedStringForKey("AXSelected"));
    // Switching to photos is done without the chooser; only the way to album art asks it.
    EXPECT_TRUE(chooser->requests.empty());

    // A's artwork row while photos are selected: handed over with a default wanted.
    press(1, 1);
    ASSERT_EQ(chooser->requests.size(), 1u);
    EXPECT_TRUE(chooser->requests[0].selectDefault);
    // The scripted chooser wrote this type itself, before it called the completion, so the mark
    // checked below comes from the newly stored source.
    EXPECT_EQ(storedType(), "KRXScreenSaverArchiverTypeLumoraMatch");
    EXPECT_EQ(top(), screen.get()) << "no chooser shown";
    EXPECT_EQ(markedThemeRows(), (std::vector<int32_t>{1})) << "the list was reloaded";

    // A chooser that takes nothing leaves the theme stored and the source as it was.
    storeArchive(KRXScreenSaverArchiverTypeDefaultNaturePhotos, "Nature");
    chooser->takes = false;
    press(1, 3);
    // The refused request is counted as the second one. The theme is stored even so, and the
    // source stays with the nature photos.
    EXPECT_EQ(chooser->requests.size(), 2u);
    EXPECT_EQ(facade().selectedScreenSaverTheme()->slideShowKey(), "C");
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeDefaultNaturePhotos);

    // B opens its details screen under its own title.
    press(1, 2);
    // The details screen belongs to the stack; this pointer is only used while it is on top.
    auto* details = dynamic_cast<SettingsScreenSaverDetailsController*>(top());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->menuView()->title(), localizedStoreString("BTitle"));
    // Opening the details also makes B the selected theme, replacing C from the step before.
    EXPECT_EQ(facade().selectedScreenSaverTheme()->slideShowKey(), "B");
    EXPECT_EQ(ui().soundsPlayed().back(), 1);
}

// Adds the details screen to the themes, photos and reader of the base fixture. Its helpers work
// like those for the main screen but act on the details list, so openDetails has to run first.
class SettingsScreenSaverDetailsTest : public SettingsScreenSaverTest {
protected:
    void openDetails() {
        details = SettingsScreenSaverDetailsController::initWithTitle("Ken Burns");
        open(details);
    }
    GXListView& detailsList() { return *details->menuView()->list(); }
    // Builds the row through the controller and passes on null for a path that has no row.
    pf::Ref<GXMenuItem> detailsRow(int32_t section, int32_t index) {
        auto made = details->listMenuItemForRowAtIndexPath(detailsList(), *pf::IndexPath::make(section, index));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    void pressDetails(int32_t section, int32_t index) {
        detailsList().selectRowAtIndexPath(*pf::IndexPath::make(section, index));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    // Returns the row currently on display, or null. Tests use it after a press to prove that the
    // visible row was refreshed, which a newly built row could not show.
    GXMenuItem* visibleDetailsRow(int32_t section, int32_t index) {
        return dynamic_cast<GXMenuItem*>(detailsList().visibleRowAtIndexPath(*pf::IndexPath::make(section, index)));
    }
    pf::Ref<SettingsScreenSaverDetailsController> details;
};

TEST_F(SettingsScreenSaverDetailsTest, TimePerSlideCyclesAndAStrayValueStartsAgain) {
    // A known starting point: five presses then go from 2 to 3, 5, 10 and 20 and back to 2.
    facade().setScreenSaverSecondsPerSlide(2);
    openDetails();
    EXPECT_EQ(details->menuView()->title(), "Ken Burns");
    std::vector<int64_t> walked;
    for (int i = 0; i < 5; ++i) {
        pressDetails(0, 0);
        walked.push_back(facade().screenSaverSecondsPerSlide());
        EXPECT_EQ(ui().soundsPlayed().back(), 1);
        // An ASSERT, because the next check dereferences the row.
        ASSERT_TRUE(visibleDetailsRow(0, 0));
        EXPECT_EQ(visibleDetailsRow(0, 0)->rightJustifiedText(),
                  pf::format(GXLocalizedString("PhotoSlideshowSettingTimeFormat"), int(walked.back())));
    }
    EXPECT_EQ(walked, (std::vector<int64_t>{3, 5, 10, 20, 2}));
    // 7 is not among the offered times, so the press goes to 2, as it does after 20.
    facade().setScreenSaverSecondsPerSlide(7);
    pressDetails(0, 0);
    EXPECT_EQ(facade().screenSaverSecondsPerSlide(), 2);
    // With no times to choose from there is no next one, and the result is empty instead of the
    // current value.
    EXPECT_EQ(SettingsScreenSaverDetailsController::nextTimePerSlide(3, {}), std::nullopt);
}

TEST_F(SettingsScreenSaverDetailsTest, TransitionRowsMarkTheStoredOneAndOutOfRangeRowsOnlyPlayTheLimitSound) {
    const auto titles = GXSlideshowSettingsController::slideshowTransitionTitles();
    // The test compares rows 0 and 1, so it needs at least two transitions.
    ASSERT_GE(titles.size(), 2u);
    // Stores the first transition, so the later press on row 1 is a real change and has to move
    // the mark.
    facade().setScreenSaverTransition(*GXSlideshowSettingsController::transitionIdentifierForTitle(titles[0]));
    openDetails();
    EXPECT_EQ(details->listNumberOfRowsInSection(detailsList(), 1), int32_t(titles.size()));
    EXPECT_TRUE(detailsRow(1, 0)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark));
    EXPECT_FALSE(detailsRow(1, 1)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark));

    pressDetails(1, 1);
    EXPECT_EQ(ui().soundsPlayed().back(), 1);
    EXPECT_EQ(facade().screenSaverTransition(), *GXSlideshowSettingsController::transitionIdentifierForTitle(titles[1]));
    // Both rows are read from the display: the old mark must be gone and the new one present
    // without opening the screen again.
    ASSERT_TRUE(visibleDetailsRow(1, 0) && visibleDetailsRow(1, 1));
    EXPECT_FALSE(visibleDetailsRow(1, 0)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark));
    EXPECT_TRUE(visibleDetailsRow(1, 1)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark));

    // Remembered before the invalid selections, so the end of the test can show that neither
    // setting was touched.
    const std::string stored = facade().screenSaverTransition();
    const int64_t seconds = facade().screenSaverSecondsPerSlide();
    // Three ways to miss: section 0 has just row 0, a row equal to the number of titles is one
    // past the last, and -1 lies before the first.
    for (auto path : {pf::IndexPath::make(0, 1), pf::IndexPath::make(1, int32_t(titles.size())),
                      pf::IndexPath::make(1, -1)}) {
        EXPECT_FALSE(details->listMenuItemForRowAtIndexPath(detailsList(), *path));
        // Calls the selection method directly, because a path without a row cannot be focused and
        // pressed with the remote.
        details->listDidSelectItemAtIndexPath(detailsList(), path.get());
        EXPECT_EQ(ui().soundsPlayed().back(), 17);
    }
    EXPECT_EQ(facade().screenSaverTransition(), stored);
    EXPECT_EQ(facade().screenSaverSecondsPerSlide(), seconds);
}

// What a person looks at before merging: the screen without and with album artwork on offer, a
// prefetch under way, and the details screen, one quarter each, at both screen sizes.
class SettingsScreenSaverGallery : public SettingsScreenSaverTest, public testing::WithParamInterface<int> {
protected:
    // As the size is set during construction, it is ready before SetUp runs; 720 keeps the
    // inherited size.
    SettingsScreenSaverGallery() {
        if (GetParam() == 1080) screenSize = {1920, 1080};
    }
};

TEST_P(SettingsScreenSaverGallery, TheScreenSaverScreens) {
    const int lines = GetParam();
    storeArchive(KRXScreenSaverArchiverTypeDefaultNaturePhotos, "Nature");
    // Each screen gets a chooser of its own, so turning on album art for one quarter leaves the
    // others without it.
    auto plain = SettingsScreenSaverController::init(pf::make<ArtworkChooser>());
    auto artwork = pf::make<ArtworkChooser>();
    artwork->available = true;
    auto offered = SettingsScreenSaverController::init(artwork);
    auto fetching = SettingsScreenSaverController::init(pf::make<ArtworkChooser>());
    auto details = SettingsScreenSaverDetailsController::initWithTitle(localizedStoreString("BTitle"));

    // The quarters take raw pointers, which the locals above keep valid until the picture is
    // written. The scale is 1.5 for 1080 lines and 1.0 for 720.
    auto view = vtest::quarterScreens({plain.get(), offered.get(), fetching.get(), details.get()}, lines / 720.0);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    // Posted after the first settle, when the rows are laid out and can show a spinner. The second
    // settle draws the change before the screenshot is taken.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXScreenSaverPrefetchStartNotification, nullptr);
    ui().settle();

    std::error_code error;
    // With an error code the call does not throw. If the directory really is missing, the
    // screenshot check below is what fails.
    std::filesystem::create_directories("test-artifacts", error);
    EXPECT_TRUE(ui().writeScreenshot("test-artifacts/settings-screensaver-" + std::to_string(lines) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(ScreenSaver, SettingsScreenSaverGallery, testing::Values(720, 1080));

}  // namespace
